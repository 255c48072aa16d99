// A user's first beat in the standalone program's window on the display, every step taken
// through the window's peer as the X server hands it clicks, drags, drops and keys: a sound
// from disk and one from the library onto pads, a trim, two segments clicked in on the drum
// grid, a song of them, a mixer strip's knob and fader, an effect and its knob, the save, the
// program started again on the saved project, and the song exported.
#include "app/PluginEditor.h"
#include "app/StandaloneWindow.h"

#include "MachineWindowFixture.h"
#include "PluginEditorTestSupport.h"
#include "ScriptedPrompts.h"
#include "edit/EditHistory.h"
#include "edit/effects/EffectsController.h"
#include "effects/EffectType.h"
#include "library/ImportThreadWrite.h"
#include "library/LibraryImportService.h"
#include "library/LibraryStore.h"
#include "processor/SettingsStore.h"
#include "processor/TemporaryHome.h"
#include "project/document/ProjectDocument.h"
#include "state/Identifiers.h"
#include "state/PadManager.h"
#include "state/PadParameters.h"
#include "state/SegmentModel.h"
#include "state/SequencerModel.h"
#include "state/SongModel.h"
#include "support/MessagePump.h"
#include "support/SignalAnalysis.h"
#include "ui/face/FaceBottomComponent.h"
#include "ui/face/FaceTopComponent.h"
#include "ui/face/FaceplateComponent.h"
#include "ui/face/PadComponent.h"
#include "ui/face/PadGridComponent.h"
#include "ui/face/ProgrammingComponent.h"
#include "ui/face/help/HelpBubbleOverlay.h"
#include "ui/face/help/HelpIntroBubble.h"
#include "ui/library/LibraryBrowserComponent.h"
#include "ui/machine/MachineView.h"
#include "ui/machine/MachineViewSwitcher.h"
#include "ui/mixer/MixerDeskComponent.h"
#include "ui/mixer/MixerStripComponent.h"
#include "ui/mixer/MixerViewModel.h"
#include "ui/rack/EffectFaceplateComponent.h"
#include "ui/rack/EffectPickerComponent.h"
#include "ui/rack/EffectsRackComponent.h"
#include "ui/rack/RackBay.h"
#include "ui/sequencer/DrumGridEditorComponent.h"
#include "ui/sequencer/DrumGridGeometry.h"
#include "ui/sequencer/SongTrackerComponent.h"
#include "ui/sequencer/SongTrackerViewModel.h"
#include "ui/waveform/WaveformEditorComponent.h"

#include <gtest/gtest.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace tulo::test
{
namespace
{
    constexpr double deviceRate = 48000.0;
    constexpr int deviceBlock = 512;

    /** A mono WAV at 44.1 kHz: `silence` seconds of nothing, then a hit of `seconds` that
        decays from `level`: noise, or a tone when `frequency` is above 0. */
    juce::File writeHit (const juce::File& file, double silence, double seconds, float level, double frequency)
    {
        constexpr double rate = 44100.0;
        const auto lead = static_cast<int> (silence * rate);
        const auto body = static_cast<int> (seconds * rate);
        juce::AudioBuffer<float> audio (1, lead + body);
        audio.clear();
        const auto noise = makeNoise (body, 1.0f, 7);
        for (int i = 0; i < body; ++i)
        {
            const auto decay = static_cast<float> (std::exp (-5.0 * i / body));
            const auto source = frequency > 0.0 ? static_cast<float> (std::sin (juce::MathConstants<double>::twoPi * frequency * i / rate)) : noise[(size_t) i];
            audio.setSample (0, lead + i, level * decay * source);
        }
        EXPECT_TRUE (file.getParentDirectory().createDirectory());
        EXPECT_TRUE (writeWav (file, audio, rate)) << file.getFullPathName();
        return file;
    }

    /** The audio of a WAV file and its rate; an empty buffer when it does not read. */
    juce::AudioBuffer<float> readWav (const juce::File& file, double& rate)
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
        if (reader == nullptr)
            return {};
        rate = reader->sampleRate;
        juce::AudioBuffer<float> audio (static_cast<int> (reader->numChannels), static_cast<int> (reader->lengthInSamples));
        reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
        return audio;
    }

    /** Where sound starts after at least `gap` seconds below the threshold, in seconds. */
    std::vector<double> onsets (const juce::AudioBuffer<float>& audio, double rate, float threshold, double gap)
    {
        std::vector<double> found;
        const auto quietNeeded = static_cast<int> (gap * rate);
        int quiet = quietNeeded;
        for (int i = 0; i < audio.getNumSamples(); ++i)
        {
            float level = 0.0f;
            for (int c = 0; c < audio.getNumChannels(); ++c)
                level = juce::jmax (level, std::abs (audio.getSample (c, i)));
            if (level >= threshold)
            {
                if (quiet >= quietNeeded)
                    found.push_back (i / rate);
                quiet = 0;
            }
            else
                ++quiet;
        }
        return found;
    }

    /** The standalone program as it starts with an audio device, its window on the display
        and its prompts scripted; started again on the same HOME, as a user starts it again. */
    struct Program
    {
        Program (juce::PropertiesFile& settingsFile, ScriptedPrompts& shellPrompts)
        {
            {
                WrapperKindScope kind (juce::AudioProcessor::wrapperType_Standalone);
                processor = std::make_unique<PluginProcessor>();
            }
            auto& settings = processor->getSettingsStore();
            // Pads without the stock kit, so that what the user loads is all there is; the beat
            // exported offline, as the Settings view's real-time capture switch sets it.
            settings.set (ids::loadStockSamplesOnStartup, false);
            settings.set (ids::exportRealtimeCapture, false);
            processor->prepareToPlay (deviceRate, deviceBlock);
            if (auto* service = processor->getLibraryImportService())
            {
                EXPECT_TRUE (pumpUntil ([service]
                                        { return ! service->isBatchActive(); },
                                        10000));
            }

            StandaloneWindow::Services services;
            services.processor = processor.get();
            services.properties = &settingsFile;
            services.prompts = &shellPrompts;
            services.quitApplication = [] {};
            // The display's own pointer stays off the window, so that no crossing or motion of
            // its own reaches the simulated gestures.
            juce::Desktop::setMousePosition ({ 1270, 790 });
            window = std::make_unique<StandaloneWindow> (services);
            window->setBounds (0, 0, 1200, 740);
            EXPECT_TRUE (pumpUntil ([this]
                                    { return window->getPeer() != nullptr && window->isShowing(); },
                                    5000));
            pumpFor (200);
            dismissTheIntro();
        }

        /** On a first start the help intro points at the help button; the user reads it and
            clicks Got it, as a new user does before the first beat. */
        void dismissTheIntro()
        {
            if (static_cast<bool> (processor->getSettingsStore().get (ids::helpIntroSeen)))
                return;
            auto& overlay = editor().getHelpOverlay();
            ASSERT_TRUE (pumpUntil ([&overlay]
                                    { return overlay.getIntroBubble() != nullptr && overlay.getIntroBubble()->isShowing(); },
                                    5000))
                << "the intro shows on a first start";
            auto& gotIt = overlay.getIntroBubble()->getGotItButton();
            EXPECT_TRUE (click (gotIt, gotIt.getLocalBounds()));
            EXPECT_TRUE (pumpUntil ([&overlay]
                                    { return overlay.getIntroBubble() == nullptr || ! overlay.getIntroBubble()->isShowing(); },
                                    2000))
                << "Got it puts the intro away";
        }

        ~Program()
        {
            juce::PopupMenu::dismissAllActiveMenus();
            window = nullptr;
            processor->releaseResources();
            pumpFor (50);
            processor = nullptr;
        }

        PluginEditor& editor() { return *dynamic_cast<PluginEditor*> (window->getContentComponent()); }
        MachineView& view() { return editor().getMachineView(); }
        PadParameters& pad (int index) { return *processor->getPadManager().getPadParametersByIndex (index); }
        PadComponent& padOnFace (int slot) { return *view().getFaceplate()->getBottom().getPadGrid().getPad (slot); }
        SequencerModel& sequencer() { return processor->getSequencerModel(); }
        project::ProjectDocument& document() { return *processor->getProjectDocument(); }

        //==============================================================================
        // What the peer is handed.

        juce::Point<float> inWindow (juce::Component& target, juce::Point<float> local)
        {
            return window->getLocalPoint (&target, local);
        }

        /** The pointer at a point of the window, the left button down or up; the messages
            that follow are handled unless told otherwise. */
        void pointer (juce::Point<float> at, bool down, bool settle = true)
        {
            eventTime = juce::jmax (eventTime + 20, juce::Time::currentTimeMillis());
            window->getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at,
                                                 down ? juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier) : juce::ModifierKeys(),
                                                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, eventTime);
            if (settle)
                pumpFor (15);
        }

        /** A click where the user sees `target` at `local`; fails, naming what lies on top
            there, when something else does. Press and release come together: a loaded
            machine's slow repaint between them would otherwise outlast the long press some
            lists and pads time with a timer. */
        ::testing::AssertionResult click (juce::Component& target, juce::Point<float> local)
        {
            const auto at = inWindow (target, local);
            auto* hit = window->getComponentAt (at.roundToInt());
            const auto reaches = hit == &target || target.isParentOf (hit);
            // Named before the click, which may take the covering component away.
            const auto covering = reaches ? juce::String()
                                  : hit == nullptr
                                      ? juce::String ("nothing")
                                      : juce::String (typeid (*hit).name()) + " \"" + hit->getName() + "\" (id \"" + hit->getComponentID()
                                            + "\") at " + window->getLocalArea (hit, hit->getLocalBounds()).toString();
            pointer (at, false);
            pointer (at, true, false);
            pointer (at, false);
            pumpFor (30);
            if (reaches)
                return ::testing::AssertionSuccess();
            return ::testing::AssertionFailure() << "the click at " << at.toString() << " meant for " << typeid (target).name() << " \""
                                                 << target.getName() << "\" reaches " << covering;
        }

        ::testing::AssertionResult click (juce::Component& target, juce::Rectangle<int> area)
        {
            return click (target, area.toFloat().getCentre());
        }

        /** The left button pressed at `from`, moved to `to` in steps, and let go there; the
            first step comes with the press, for the same reason as a click's release. */
        void drag (juce::Point<float> from, juce::Point<float> to, int steps = 12)
        {
            pointer (from, false);
            pointer (from, true, false);
            for (int i = 1; i <= steps; ++i)
                pointer (from + (to - from) * (static_cast<float> (i) / static_cast<float> (steps)), true);
            pumpFor (50);
            draggingAtRelease = view().isDragAndDropActive() ? view().getCurrentDragDescription().toString() : juce::String();
            pointer (to, false);
            pumpFor (50);
        }

        /** Files dropped from a file manager at a point of the window, as XDND hands them over. */
        bool dropFiles (const juce::StringArray& files, juce::Point<float> at)
        {
            juce::ComponentPeer::DragInfo info;
            info.files = files;
            info.position = at.roundToInt();
            auto& peer = *window->getPeer();
            peer.handleDragMove (info);
            pumpFor (20);
            const auto taken = peer.handleDragDrop (info);
            pumpFor (20);
            return taken;
        }

        /** A key as the Linux peer builds it: Ctrl with a letter carries its control character. */
        void press (int code, juce::ModifierKeys mods = {}, juce::juce_wchar text = 0)
        {
            if (mods.isCtrlDown() && code >= 'a' && code <= 'z')
                text = static_cast<juce::juce_wchar> (code & 0x1f);
            window->getPeer()->handleKeyPress (juce::KeyPress (code, mods, text));
            pumpFor (40);
        }

        void ctrl (char letter) { press (juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) letter), juce::ModifierKeys::ctrlModifier); }

        EditorFactoryScope factory;
        std::unique_ptr<PluginProcessor> processor;
        std::unique_ptr<StandaloneWindow> window;
        juce::int64 eventTime = 0;
        /** What the last drag carried as it was let go; empty when nothing was dragged. */
        juce::String draggingAtRelease;
    };

    struct StandaloneFirstBeatDisplay : ::testing::Test
    {
        void SetUp() override
        {
            if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
                GTEST_SKIP() << "puts the program's window on a display (the suite runs under Xvfb)";
        }

        /** A sound in the library, as a scan of the user's folder leaves it: analysed, on disk. */
        juce::int64 addToLibrary (Program& program, const juce::File& file)
        {
            library::LibraryStore::FileRecord record;
            record.path = file.getFullPathName();
            record.name = file.getFileName();
            record.format = "wav";
            record.fileSize = file.getSize();
            record.mtime = file.getLastModificationTime().toMilliseconds();
            library::LibraryStore::AnalysisUpdate update;
            update.analysisStatus = "done";
            update.durationSeconds = 0.12;
            update.sampleRate = 44100;
            update.numChannels = 1;
            update.hash = 4242;
            juce::int64 id = 0;
            auto written = library::LibraryStore::WriteStatus::Failed;
            EXPECT_TRUE (writeOnImportThread (*program.processor->getLibraryImportService(), [&] (library::LibraryStore& target)
                                              {
                id = target.insertPending (record);
                written = target.updateAnalysis (id, update); }));
            EXPECT_EQ (written, library::LibraryStore::WriteStatus::Ok);
            return id;
        }

        TemporaryHome home;
        juce::PropertiesFile properties { SettingsStore::makeOptions() };
        ScriptedPrompts prompts;
    };
} // namespace

TEST_F (StandaloneFirstBeatDisplay, AFirstBeatMadeSavedReopenedAndExportedPlaysEveryHitWhereItWasClicked)
{
    const auto music = home.getFolder().getChildFile ("Music");
    // The kick starts after 150 ms of silence, which the trim takes away.
    const auto kickFile = writeHit (music.getChildFile ("kick.wav"), 0.15, 0.12, 0.8f, 0.0);
    const auto snareFile = writeHit (music.getChildFile ("Library/snare.wav"), 0.0, 0.12, 0.6f, 330.0);

    auto program = std::make_unique<Program> (properties, prompts);
    const auto snareId = addToLibrary (*program, snareFile);
    auto& history = program->processor->getEditHistory();

    // The kick dropped from the file manager onto pad A1.
    auto& a1 = program->padOnFace (0);
    ASSERT_TRUE (program->dropFiles ({ kickFile.getFullPathName() }, program->inWindow (a1, a1.getLocalBounds().toFloat().getCentre())));
    ASSERT_TRUE (pumpUntil ([&]
                            { return program->padOnFace (0).getDisplayText() == "kick"; },
                            10000))
        << "the dropped file loads and names the pad";

    // The snare dragged from the library panel, opened with Ctrl+L, onto pad A2.
    program->ctrl ('L');
    ASSERT_TRUE (program->view().getViewSwitcher().isLibraryPanelOpen());
    auto& library = *program->view().getLibraryBrowser();
    auto& list = library.getList();
    const auto rowOf = [&library] (library::LibraryBrowserViewModel::RowKind kind, juce::int64 id)
    {
        const auto& rows = library.getViewModel().rows;
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].kind == kind && ! rows[i].isMessage && (id < 0 || rows[i].record.id == id))
                return static_cast<int> (i);
        return -1;
    };
    const auto allSamples = rowOf (library::LibraryBrowserViewModel::allSamples, -1);
    ASSERT_GE (allSamples, 0);
    EXPECT_TRUE (program->click (list, list.getRowPosition (allSamples, true)));
    ASSERT_TRUE (pumpUntil ([&]
                            { return rowOf (library::LibraryBrowserViewModel::sample, snareId) >= 0; },
                            5000))
        << "one click opens All Samples";
    const auto snareRow = list.getRowPosition (rowOf (library::LibraryBrowserViewModel::sample, snareId), true);
    auto& a2 = program->padOnFace (1);
    const auto dropAt = program->inWindow (a2, a2.getLocalBounds().toFloat().getCentre());
    program->drag (program->inWindow (list, snareRow.getCentre().toFloat()), dropAt);
    EXPECT_TRUE (program->draggingAtRelease.startsWith ("librarySample:")) << "dragging \"" << program->draggingAtRelease << "\"";
    ASSERT_TRUE (pumpUntil ([&]
                            { return program->padOnFace (1).getDisplayText() == "snare"; },
                            10000))
        << "the dragged sound lands on A2; under the drop: "
        << (program->window->getComponentAt (dropAt.roundToInt()) != nullptr ? program->window->getComponentAt (dropAt.roundToInt())->getName() : "nothing")
        << ", A2 at " << program->window->getLocalArea (&a2, a2.getLocalBounds()).toString() << ", drop at " << dropAt.toString();
    program->ctrl ('L');
    EXPECT_FALSE (program->view().getViewSwitcher().isLibraryPanelOpen());

    // A1's leading silence trimmed away in the waveform editor (Ctrl+E opens it on the selected pad).
    EXPECT_TRUE (program->click (a1, a1.getLocalBounds()));
    EXPECT_EQ (program->processor->getPadManager().getSelectedPad(), 0);
    program->ctrl ('E');
    auto& waveform = *program->view().getWaveformEditor();
    ASSERT_TRUE (waveform.isShowing());
    EXPECT_TRUE (program->click (waveform, waveform.getControlBounds (WaveformControl::trimSilence)));
    EXPECT_EQ (history.getUndoManager().getUndoDescription(), "Trim Silence");
    program->press (juce::KeyPress::escapeKey);
    EXPECT_FALSE (waveform.isShowing());

    // Two segments clicked in on the drum grid (Ctrl+G), left to right, each click one hit:
    // quarter notes of two bars, segment 1 then, after its Next key, segment 2.
    program->ctrl ('G');
    auto& grid = *program->view().getDrumGridEditor();
    ASSERT_TRUE (grid.isShowing());
    const auto rowOfPad = [&grid] (int pad)
    {
        for (int row = 0; row < grid.rowCount(); ++row)
            if (grid.padForRow (row) == pad)
                return row;
        return -1;
    };
    struct Hit
    {
        int pad, quarter;
    };
    const std::vector<std::vector<Hit>> segments { { { 0, 0 }, { 1, 2 }, { 0, 4 }, { 1, 6 } },
                                                   { { 0, 0 }, { 1, 2 }, { 0, 3 }, { 0, 4 }, { 1, 6 } } };
    std::vector<int> segmentNumbers;
    for (size_t s = 0; s < segments.size(); ++s)
    {
        SCOPED_TRACE ("segment " + juce::String ((int) s + 1));
        if (s > 0)
        {
            EXPECT_TRUE (program->click (grid, grid.getViewState().areas.segmentNext));
        }
        const auto number = readActiveSegment (program->sequencer());
        segmentNumbers.push_back (number);
        auto& segment = program->sequencer().getSegment (number);
        const auto quarter = grid.segmentTicks() / (4 * segment.getLengthBars());
        ASSERT_GT (quarter, 0);
        for (const auto& hit : segments[s])
        {
            const auto before = segment.getNumEvents();
            const auto row = rowOfPad (hit.pad);
            ASSERT_GE (row, 0);
            const juce::Point<float> cell (grid.tickToX (hit.quarter * quarter) + 3.0f, static_cast<float> (grid.rowBounds (row).getCentreY()));
            ASSERT_TRUE (grid.getViewState().areas.lane.toFloat().contains (cell)) << "quarter " << hit.quarter << " shows";
            EXPECT_TRUE (program->click (grid, cell));
            ASSERT_EQ (segment.getNumEvents(), before + 1) << "one click, one hit: pad " << hit.pad << ", quarter " << hit.quarter;
            const auto added = segment.getEvent (segment.getNumEvents() - 1);
            EXPECT_EQ (added.eventPad, hit.pad);
            EXPECT_EQ (added.tick, hit.quarter * quarter);
        }
    }
    EXPECT_NE (segmentNumbers[0], segmentNumbers[1]);
    program->press (juce::KeyPress::escapeKey);
    EXPECT_FALSE (grid.isShowing());

    // The song in the tracker (Ctrl+K): a click on its end row adds a step, the segment's
    // number typed and Return set it.
    program->ctrl ('K');
    auto& tracker = *program->view().getSongTracker();
    ASSERT_TRUE (tracker.isShowing());
    auto& songs = program->processor->getSongModel();
    for (size_t s = 0; s < segmentNumbers.size(); ++s)
    {
        auto& song = songs.getOrCreateSong (readActiveSong (songs));
        EXPECT_TRUE (program->click (tracker, tracker.cellBounds (2, song.stepCount())));
        ASSERT_EQ (song.stepCount(), static_cast<int> (s) + 1) << "the end row's click adds one step";
        for (const auto digit : juce::String (segmentNumbers[s]))
            program->press (static_cast<int> (digit), {}, digit);
        program->press (juce::KeyPress::returnKey);
        EXPECT_EQ (song.getStep (static_cast<int> (s)).segmentRef, segmentNumbers[s]);
    }
    program->press (juce::KeyPress::escapeKey);
    EXPECT_FALSE (tracker.isShowing());

    // The mixer (Ctrl+M): A1's EQ Hi knob turned up and A2's fader pulled down.
    program->ctrl ('M');
    auto* desk = program->view().getMixerDesk();
    ASSERT_TRUE (desk != nullptr && desk->isShowing());
    auto& mixer = *program->view().getMixerModel();
    const MixerStripRef a1Strip { MixerStripRef::pad, 0 }, a2Strip { MixerStripRef::pad, 1 };
    const auto eqBefore = mixer.stripValues (a1Strip).get (StripField::eqHi);
    const auto faderBefore = mixer.stripValues (a2Strip).get (StripField::fader);
    auto* a1Channel = desk->findStrip (a1Strip);
    auto* a2Channel = desk->findStrip (a2Strip);
    ASSERT_TRUE (a1Channel != nullptr && a2Channel != nullptr);
    auto& eqKnob = *a1Channel->findKnob (StripField::eqHi);
    const auto knobCentre = program->inWindow (eqKnob, eqKnob.getLocalBounds().toFloat().getCentre());
    program->drag (knobCentre, knobCentre - juce::Point<float> (0.0f, 60.0f));
    auto& fader = a2Channel->getFader();
    const auto faderCentre = program->inWindow (fader, fader.getLocalBounds().toFloat().getCentre());
    program->drag (faderCentre, faderCentre + juce::Point<float> (0.0f, fader.getHeight() * 0.05f));
    const auto eqSet = mixer.stripValues (a1Strip).get (StripField::eqHi);
    const auto faderSet = mixer.stripValues (a2Strip).get (StripField::fader);
    EXPECT_GT (eqSet, eqBefore + 1.0f) << "the knob dragged up raises A1's EQ Hi";
    EXPECT_LT (faderSet, faderBefore * 0.7f) << "the fader pulled down lowers A2";
    program->press (juce::KeyPress::escapeKey);
    EXPECT_FALSE (desk->isShowing());

    // The effects rack (Ctrl+F), first shown on the master chain: a click on its first bay
    // opens the picker, the Gain effect is picked from Utility and added, and its knob turned
    // down.
    program->ctrl ('F');
    auto& rack = *program->view().getEffectsRack();
    ASSERT_TRUE (rack.isShowing());
    EXPECT_TRUE (program->click (rack.getStrip(), rack.getBayBounds (0)));
    auto& picker = rack.getPicker();
    ASSERT_TRUE (picker.isShowing());
    const auto gainRow = [&picker]() -> const EffectPickerComponent::DisplayRow*
    {
        for (const auto& row : picker.getRows())
            if (row.kind == 2 && ! row.isPlugin && row.effectType == static_cast<int> (EffectType::gain))
                return &row;
        return nullptr;
    };
    auto& pickerRows = picker.getRowsComponent();
    const auto utility = std::find_if (picker.getRows().begin(), picker.getRows().end(), [] (const auto& row)
                                       { return row.kind == 1 && row.label == "Utility"; });
    ASSERT_NE (utility, picker.getRows().end());
    EXPECT_TRUE (program->click (pickerRows, utility->bounds));
    ASSERT_NE (gainRow(), nullptr) << "the Utility group opens on one click";
    EXPECT_TRUE (program->click (pickerRows, gainRow()->bounds.getCentre().withX (gainRow()->bounds.getX() + 80).toFloat()));
    ASSERT_NE (gainRow(), nullptr);
    EXPECT_TRUE (program->click (pickerRows, picker.addButtonBounds (*gainRow())));
    pumpFor (50);
    ASSERT_EQ (rack.slotEffectType (0), static_cast<int> (EffectType::gain)) << "the pick fills the bay clicked";
    const auto rackTarget = static_cast<EffectChainTarget> (rack.getTargetKind());
    const auto rackIndex = rack.getTargetIndex();
    auto& effects = program->processor->getEffectsController();
    const auto storedGain = [&effects, rackTarget, rackIndex]
    {
        return static_cast<float> (effects.slotTree (rackTarget, rackIndex, 0).getChildWithName ("effectParams").getProperty ("gain", -999.0f));
    };
    const auto gainBefore = storedGain();
    auto* gainKnob = rack.getBay (0).getFaceplate().getKnob (0);
    ASSERT_NE (gainKnob, nullptr);
    const auto gainCentre = program->inWindow (*gainKnob, gainKnob->getLocalBounds().toFloat().getCentre());
    program->drag (gainCentre, gainCentre + juce::Point<float> (0.0f, 12.0f));
    pumpFor (50);
    const auto gainSet = storedGain();
    EXPECT_LT (gainSet, gainBefore - 1.0f) << "the knob dragged down lowers the gain";
    program->press (juce::KeyPress::escapeKey);
    EXPECT_FALSE (rack.isShowing());

    // Saved with Ctrl+S, which asks where the untitled project goes.
    const auto projectFile = home.getFolder().getChildFile ("First Beat.tulo");
    program->ctrl ('S');
    ASSERT_EQ (prompts.choosers.size(), 1u) << "Ctrl+S asks for the file";
    prompts.choose (projectFile);
    ASSERT_TRUE (pumpUntil ([&]
                            { return ! program->document().isSaving() && ! program->document().isModified(); },
                            20000));
    ASSERT_TRUE (projectFile.exists());
    EXPECT_TRUE (prompts.boxes.empty()) << prompts.boxes.front().box.message;

    // The program quit and started again, the project opened with Ctrl+O.
    program = nullptr;
    program = std::make_unique<Program> (properties, prompts);
    program->ctrl ('O');
    ASSERT_EQ (prompts.choosers.size(), 1u) << "Ctrl+O asks for the file";
    prompts.choose (projectFile);
    ASSERT_TRUE (pumpUntil ([&]
                            { return ! program->document().isLoading() && program->pad (1).getSampleId().isNotEmpty(); },
                            20000));
    pumpFor (100);
    EXPECT_TRUE (prompts.boxes.empty()) << prompts.boxes.front().box.message;
    EXPECT_EQ (program->padOnFace (0).getDisplayText(), "kick");
    EXPECT_EQ (program->padOnFace (1).getDisplayText(), "snare");

    // Every control where it was left.
    {
        program->ctrl ('M');
        auto& reopenedMixer = *program->view().getMixerModel();
        EXPECT_NEAR (reopenedMixer.stripValues (a1Strip).get (StripField::eqHi), eqSet, 1.0e-3f);
        EXPECT_NEAR (reopenedMixer.stripValues (a2Strip).get (StripField::fader), faderSet, 1.0e-3f);
        program->press (juce::KeyPress::escapeKey);
        EXPECT_NEAR (static_cast<float> (program->processor->getEffectsController()
                                             .slotTree (rackTarget, rackIndex, 0)
                                             .getChildWithName ("effectParams")
                                             .getProperty ("gain", -999.0f)),
                     gainSet, 1.0e-3f);
        auto& reopenedSongs = program->processor->getSongModel();
        auto& song = reopenedSongs.getOrCreateSong (readActiveSong (reopenedSongs));
        ASSERT_EQ (song.stepCount(), 2);
        for (size_t s = 0; s < segments.size(); ++s)
        {
            EXPECT_EQ (song.getStep (static_cast<int> (s)).segmentRef, segmentNumbers[s]);
            EXPECT_EQ (program->sequencer().getSegment (segmentNumbers[s]).getNumEvents(), static_cast<int> (segments[s].size()));
        }
    }

    // Song mode from the face's Song/Segment key, then File > Export Mixdown.
    auto& songKey = program->view().getFaceplate()->getTop().getProgramming().getSongSegmentButton();
    EXPECT_TRUE (program->click (songKey, songKey.getLocalBounds()));
    ASSERT_TRUE (program->processor->isSongMode()) << "the key turns song mode on";
    const auto exported = home.getFolder().getChildFile ("First Beat.wav");
    program->window->getMenuModel().menuItemSelected (AppMenuBarModel::exportMixdownId, 0);
    ASSERT_EQ (prompts.choosers.size(), 1u) << "Export Mixdown asks for the file";
    prompts.choose (exported);
    ASSERT_TRUE (pumpUntil ([&]
                            { return ! program->document().isExporting(); },
                            30000));
    pumpFor (100);
    EXPECT_TRUE (prompts.boxes.empty()) << prompts.boxes.front().box.message;

    // The song as heard: every hit once, where it was clicked, the kick without its silence.
    double rate = 0.0;
    const auto audio = readWav (exported, rate);
    ASSERT_GT (audio.getNumSamples(), 0) << "written";
    const auto bpm = program->processor->getProjectBpm();
    const auto quarterSeconds = 60.0 / bpm;
    struct Heard
    {
        double seconds;
        int pad;
    };
    std::vector<Heard> expected;
    double start = 0.0;
    for (size_t s = 0; s < segments.size(); ++s)
    {
        auto hits = segments[s];
        std::sort (hits.begin(), hits.end(), [] (const Hit& a, const Hit& b)
                   { return a.quarter < b.quarter; });
        for (const auto& hit : hits)
            expected.push_back ({ start + hit.quarter * quarterSeconds, hit.pad });
        start += 4 * program->sequencer().getSegment (segmentNumbers[s]).getLengthBars() * quarterSeconds;
    }
    EXPECT_GE (audio.getNumSamples() / rate, start - 0.01) << "the whole song";
    EXPECT_LT (audio.getNumSamples() / rate, start + 0.25) << "and no more than its tail";
    const auto heard = onsets (audio, rate, 0.005f, 0.1);
    ASSERT_EQ (heard.size(), expected.size()) << "hits heard";
    float loudestKick = 0.0f, loudestSnare = 0.0f, softestKick = 1.0f;
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_NEAR (heard[i], expected[i].seconds, 0.006) << "hit " << i;
        const auto level = peak (audio, 0, static_cast<int> (heard[i] * rate), static_cast<int> (0.1 * rate));
        if (expected[i].pad == 0)
        {
            loudestKick = juce::jmax (loudestKick, level);
            softestKick = juce::jmin (softestKick, level);
        }
        else
            loudestSnare = juce::jmax (loudestSnare, level);
    }
    // The mix as it was set: A2's lowered fader keeps the snare far below the kick (on disk
    // the snare is three quarters of the kick), and the master's lowered gain keeps the kick
    // below the level it has on disk.
    EXPECT_LT (loudestSnare, softestKick * 0.2f);
    EXPECT_LT (loudestKick, 0.7f);
}
} // namespace tulo::test
