/*
 * Checks a machine view as one object over a processor fixture: how its children are stacked, what
 * it shares with other views in the process, what remains once it is destroyed and what a timer
 * tick does. The plain tests build their own processor and view, while the MachineViewTimer tests
 * use the view their fixture holds and call timerCallback by hand, so that a tick falls at a known
 * point. Changes that arrive through the message loop, such as button states after a history
 * change, are waited for with pumpUntil before they are read.
 */
#include "ui/machine/MachineView.h"

#include "MachineViewTestSupport.h"
#include "edit/MidiAssignController.h"
#include "edit/Recorder.h"
#include "engine/sequencer/SequencerScheduler.h"
#include "support/AllocationCounter.h"
#include "support/MessagePump.h"
#include "ui/face/EditorLauncherComponent.h"
#include "ui/face/FaceplateComponent.h"
#include "ui/face/HeaderComponent.h"
#include "ui/face/assets/MachineAssets.h"
#include "ui/machine/IncomingFiles.h"
#include "ui/plugins/EmbeddedPluginEditorOverlay.h"
#include "ui/plugins/HostedEditorWindowManager.h"
#include "ui/plugins/PluginBrowserComponent.h"
#include "ui/waveform/WaveformEditorComponent.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <optional>

namespace
{
// JUCE keeps the wrapper type for the next processor outside that processor, so it has to be set
// before the construction starts. The destructor puts back the undefined type, so a processor
// built later does not inherit this one.
struct WrapperScope
{
    explicit WrapperScope (juce::AudioProcessor::WrapperType type) { juce::AudioProcessor::setTypeOfNextNewPlugin (type); }
    ~WrapperScope() { juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined); }
};

// An edit that changes nothing but reports success both ways. The return values matter: JUCE's
// UndoManager does not record an action whose perform fails, and it clears its history when an
// undo fails.
struct Step final : juce::UndoableAction
{
    bool perform() override { return true; }
    bool undo() override { return true; }
};

/** A second of noise in a WAV file, big enough that its load is still running while views
    come and go. */
juce::File writeNoiseFile (const juce::File& folder)
{
    const auto file = folder.getChildFile ("noise.wav");
    // 44100 * 4 is 176400 frames per channel, four seconds at the rate given to the writer. With
    // two channels of 16 bits that makes 705600 bytes of samples to load.
    juce::AudioBuffer<float> buffer (2, 44100 * 4);
    // The fixed seed gives the same noise on every run.
    juce::Random random (7);
    // nextFloat lies in [0, 1), so halving it and taking off 0.25 keeps the samples from -0.25 up
    // to just under 0.25, well clear of clipping.
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (channel, i, random.nextFloat() * 0.5f - 0.25f);
    juce::WavAudioFormat wav;
    // The writer owns the stream. Both go at the end of this function, which completes the WAV
    // header and closes the file before the caller hands it to the engine.
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), 44100.0, 2, 16, {}, 0));
    writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
    return file;
}

/** Restores the shared face colour slots, so other tests see the base images. */
struct TintSlotsReset
{
    ~TintSlotsReset()
    {
        for (int slot = 0; slot < 3; ++slot)
            MachineAssets::setSkinColour (slot, std::nullopt);
    }
};

TEST (MachineViewObject, BuildsTheFaceAndItsNeighboursInTheirPlaces)
{
    tulo::test::ProcessorFixture f;
    MachineView view (f.p());
    EXPECT_EQ (view.getComponentID(), "machineView");
    auto& content = view.getContentContainer();
    EXPECT_EQ (content.getComponentID(), "contentContainer");
    EXPECT_EQ (content.getParentComponent(), &view);
    EXPECT_TRUE (content.isVisible());

    // The face parts sit in the container in this order; the help toggle waits hidden.
    ASSERT_EQ (content.getNumChildComponents(), 4);
    // The comparisons are by address, and the index is also the stacking order: JUCE paints child
    // 0 first and the later ones over it.
    EXPECT_EQ (content.getChildComponent (0), &view.getHeader());
    EXPECT_EQ (content.getChildComponent (1), view.getFaceplate());
    EXPECT_EQ (content.getChildComponent (2), view.getFooter());
    EXPECT_EQ (view.getFooter()->getComponentID(), "footer");
    EXPECT_EQ (content.getChildComponent (3), view.getHelpToggle());
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE (content.getChildComponent (i)->isVisible()) << i;
    EXPECT_FALSE (view.getHelpToggle()->isVisible());

    // Parts that are dereferenced next get an ASSERT, so a missing one ends the test instead of
    // crashing it. The two services below are only checked for presence.
    ASSERT_NE (view.getEditorLauncher(), nullptr);
    EXPECT_TRUE (view.getEditorLauncher()->isVisible());
    ASSERT_NE (view.getPluginBrowser(), nullptr);
    EXPECT_FALSE (view.getPluginBrowser()->isVisible());
    ASSERT_NE (view.getEmbeddedEditorOverlay(), nullptr);
    EXPECT_FALSE (view.getEmbeddedEditorOverlay()->isVisible());
    EXPECT_NE (view.getHostedEditorWindows(), nullptr);
    EXPECT_NE (view.getResampleService(), nullptr);
    EXPECT_FALSE (view.getToast().isVisible());
    // The toast belongs to the view and not to the content container, so it can still show while
    // an open editor keeps the container hidden.
    EXPECT_EQ (view.getToast().getParentComponent(), &view);

    // An open view stands in front of the launcher.
    ASSERT_TRUE (view.openView (9, 0, nullptr));
    // A higher child index means nearer the front.
    EXPECT_GT (view.getIndexOfChildComponent (view.getWaveformEditor()), view.getIndexOfChildComponent (view.getEditorLauncher()));
    view.showOnly (nullptr);
    EXPECT_TRUE (view.isTimerRunning());
}

TEST (MachineViewObject, TheHeaderHelpButtonAndTheHelpToggleShareTheOneHelpMode)
{
    tulo::test::ProcessorFixture f;
    MachineView view (f.p());
    auto& helpMode = *view.getHelpModeViewModel();
    EXPECT_FALSE (helpMode.isEnabled());
    // triggerClick only posts the click, so the mode cannot change until the message loop has run.
    view.getHeader().getHelpButton().triggerClick();
    tulo::test::pumpUntil ([&helpMode]
                           { return helpMode.isEnabled(); });
    EXPECT_TRUE (helpMode.isEnabled());
    // The mode was switched on by the header's button and is switched off by the other one, which
    // works only if both act on the same model.
    view.getHelpToggle()->triggerClick();
    tulo::test::pumpUntil ([&helpMode]
                           { return ! helpMode.isEnabled(); });
    EXPECT_FALSE (helpMode.isEnabled());
}

TEST (MachineViewObject, AHundredViewsComeAndGoWhileASampleLoadsAndLeaveNothingBehind)
{
    for (const auto type : { juce::AudioProcessor::wrapperType_Standalone, juce::AudioProcessor::wrapperType_VST3 })
    {
        SCOPED_TRACE (juce::AudioProcessor::getWrapperTypeDescription (type));
        // Declared outside the inner block so that the processor outlives the WrapperScope, which
        // is needed only during construction.
        std::unique_ptr<tulo::test::ProcessorFixture> f;
        {
            WrapperScope scope (type);
            f = std::make_unique<tulo::test::ProcessorFixture>();
        }
        auto& engine = f->engine();
        f->p().prepareToPlay (44100.0, 512);

        const auto file = writeNoiseFile (juce::File::getSpecialLocation (juce::File::userHomeDirectory));
        // Empty means the load has not finished, false means it failed. The callback shares
        // ownership, so it still has somewhere to write if a failed ASSERT leaves the test before
        // the load ends.
        auto loaded = std::make_shared<std::optional<bool>>();
        engine.assignSampleToPadAsync (5, file, [loaded] (tulo::LoadResult result)
                                       { *loaded = result.ok; });

        // Views 0, 10, 20 and so on to 90 get a size and some message loop time. The other ninety
        // are destroyed without either, so whatever they posted is still queued when they go.
        for (int i = 0; i < 100; ++i)
        {
            auto view = std::make_unique<MachineView> (f->p());
            if (i % 10 == 0)
                view->setSize (1280, 800);
            // Each view is destroyed just after its toast was told to show, so any work the toast
            // has under way must end with it.
            view->getToast().show ("Hello");
            if (i % 10 == 0)
                tulo::test::pumpFor (2);
        }
        // The load was started before the first view and must complete although all hundred have
        // gone.
        ASSERT_TRUE (tulo::test::pumpUntil ([loaded]
                                            { return loaded->has_value(); },
                                            10000));
        EXPECT_TRUE (loaded->value_or (false));
        EXPECT_FALSE (engine.hasHostedPluginsListeners());
        EXPECT_FALSE (incomingFiles::accepts ("/tmp/kit.sp12")); // no view's file test is left

        // What the views listened to speaks again into nothing (the sanitizer build catches a
        // call into a deleted view).
        f->p().getEditHistory().perform (new Step(), -1, "Step");
        f->p().getEditHistory().undo();
        engine.setMasterFaderGain (0.25f);
        f->p().getMidiAssign().notifyListeners();
        f->p().runHousekeeping();
        // Gives the messages posted by the calls above time to be delivered, since a stale
        // listener may be reached only then.
        tulo::test::pumpFor (30);
        f->p().releaseResources();
    }
}

TEST (MachineViewObject, EachViewSetsTheSharedTintSlotsFromItsSettings)
{
    // Declared first and so destroyed last, after the views that set the slots, even when an
    // ASSERT leaves the test early.
    const TintSlotsReset reset;
    tulo::test::ProcessorFixture f;
    auto& settings = f.p().getSettingsStore();
    settings.set (tulo::ids::buttonColor, "FF0000");
    settings.set (tulo::ids::padColor, "80FF0000");
    settings.set (tulo::ids::redButtonColor, "#00FF00");
    // The view lives only inside this lambda, so the checks below also show that the slots keep
    // their colours after it is gone. Copies of a juce::Image share their pixels, hence
    // createCopy, which keeps the tinted pad apart from later changes.
    const auto tintedPad = [&]
    {
        MachineView view (f.p());
        return MachineAssets::pad().createCopy();
    }();
    ASSERT_TRUE (MachineAssets::skinOverride (0).has_value());
    // Six digits are read as an opaque colour, so FF0000 becomes 0xffff0000, while eight digits
    // bring their own alpha, as 80FF0000 does in slot 2. Slot 1 stays empty although a red button
    // colour is stored.
    EXPECT_EQ (MachineAssets::skinOverride (0)->getARGB(), 0xffff0000u);
    EXPECT_FALSE (MachineAssets::skinOverride (1).has_value());
    ASSERT_TRUE (MachineAssets::skinOverride (2).has_value());
    EXPECT_EQ (MachineAssets::skinOverride (2)->getARGB(), 0x80ff0000u);

    // A view without the settings clears what an earlier view of the process set.
    settings.set (tulo::ids::buttonColor, "");
    settings.set (tulo::ids::padColor, "");
    MachineView plain (f.p());
    EXPECT_FALSE (MachineAssets::skinOverride (0).has_value());
    EXPECT_FALSE (MachineAssets::skinOverride (2).has_value());
    const auto& basePad = MachineAssets::pad();
    ASSERT_TRUE (basePad.isValid());
    const auto centre = juce::Point<int> (basePad.getWidth() / 2, basePad.getHeight() / 2);
    EXPECT_NE (tintedPad.getPixelAt (centre.x, centre.y), basePad.getPixelAt (centre.x, centre.y));
}

TEST (MachineViewObject, MidiAssignResultsShowInTheToast)
{
    tulo::test::ProcessorFixture f;
    MachineView view (f.p());
    view.midiAssignResult ("Assigned CC 7", true);
    // Read with no pumping in between: the text has to be set by the time midiAssignResult
    // returns.
    EXPECT_EQ (view.getToast().getText(), "Assigned CC 7");
}

TEST (MachineViewObject, TheUndoAndRedoButtonsFollowTheHistory)
{
    tulo::test::ProcessorFixture f;
    MachineView view (f.p());
    auto& history = f.p().getEditHistory();
    auto& undo = view.getHeader().getUndoButton();
    auto& redo = view.getHeader().getRedoButton();
    EXPECT_FALSE (undo.isEnabled());
    history.perform (new Step(), -1, "Step");
    EXPECT_TRUE (tulo::test::pumpUntil ([&undo]
                                        { return undo.isEnabled(); }));
    EXPECT_FALSE (redo.isEnabled());
    history.undo();
    EXPECT_TRUE (tulo::test::pumpUntil ([&redo]
                                        { return redo.isEnabled(); }));
    // Read without a wait of its own: once Redo has come on, Undo must already be off.
    EXPECT_FALSE (undo.isEnabled());
}

//==============================================================================
using MachineViewTimer = tulo::test::MachineViewFixture;

TEST_F (MachineViewTimer, TheLastPadStruckSinceTheLastTickIsSelected)
{
    auto& pads = p().getPadManager();
    pads.selectPad (0);
    view->timerCallback();
    EXPECT_EQ (pads.getSelectedPad(), 0); // no trigger yet: the engine's -1 leaves it

    // Two strikes fall between two ticks, and only the later one, pad 7, may win.
    engine().pressPad (3, 1.0f);
    engine().pressPad (7, 1.0f);
    view->timerCallback();
    EXPECT_EQ (pads.getSelectedPad(), 7);

    // Both strikes hit the pad that is already selected, so the selection has to stay at 2.
    pads.selectPad (2);
    engine().pressPad (2, 1.0f);
    engine().pressPad (2, 1.0f);
    view->timerCallback();
    EXPECT_EQ (pads.getSelectedPad(), 2);

    // The tick does not take the selection back while nothing new was struck.
    pads.selectPad (9);
    view->timerCallback();
    EXPECT_EQ (pads.getSelectedPad(), 9);

    // Strikes before the view existed do not move the selection.
    engine().pressPad (12, 1.0f);
    // Pad 12 was struck with no tick after it, so the new view finds an unhandled strike in the
    // engine. It must take that as its starting point and leave pad 9 selected.
    reopenView();
    view->timerCallback();
    EXPECT_EQ (pads.getSelectedPad(), 9);
}

TEST_F (MachineViewTimer, AnIdleTickAllocatesNothing)
{
    view->setSize (1280, 800);
    engine().pressPad (4, 1.0f);
    // The first tick deals with the strike and may allocate. The second is already idle, so the
    // counter below starts from a settled view.
    view->timerCallback();
    view->timerCallback();
    const tulo::test::AllocationCounter counter;
    // Two hundred ticks also catch an allocation that happens only on some of them.
    for (int i = 0; i < 200; ++i)
        view->timerCallback();
    EXPECT_EQ (counter.allocations(), 0u);
}

TEST_F (MachineViewTimer, AnOpenEditorViewHidesTheFaceUntilItCloses)
{
    view->setSize (1280, 800);
    auto& face = view->getContentContainer();
    ASSERT_TRUE (view->openView (9, 0, nullptr));
    EXPECT_FALSE (face.isVisible());
    EXPECT_TRUE (view->isAnyEditorShowing());
    // The editor is hidden directly and not through the view, so the view has to notice the change
    // itself, here without a tick or a pumped message.
    view->getWaveformEditor()->setVisible (false);
    EXPECT_TRUE (face.isVisible());

    // A shown toast is no editor view: the face stays.
    view->getToast().show ("Saved");
    EXPECT_TRUE (face.isVisible());
}
} // namespace

namespace
{
TEST_F (MachineViewTimer, AHistoryChangeRecompilesUnlessItIsAHitRecordedLive)
{
    auto& scheduler = engine().getScheduler();
    auto& history = p().getEditHistory();
    auto& undo = view->getHeader().getUndoButton();
    // Waits for the Undo button to show that the history change has arrived, then pumps a little
    // longer so that a recompile started by the same change can land before the playback is
    // compared.
    const auto settle = [&undo] (bool undoEnabled)
    {
        tulo::test::pumpUntil ([&undo, undoEnabled]
                               { return undo.isEnabled() == undoEnabled; });
        tulo::test::pumpFor (20);
    };

    auto before = scheduler.getCurrentPlayback();
    history.perform (new Step(), -1, "Step");
    settle (true);
    EXPECT_NE (scheduler.getCurrentPlayback(), before);

    p().getRecorder().startRecording();
    ASSERT_TRUE (p().getRecorder().isRecording());
    tulo::test::pumpFor (20);
    // Takes the first step back so that Undo is off again. Otherwise settle (true) would find it
    // already on after the next perform and stop waiting too early.
    history.undo();
    settle (false);
    // Taken again here because the undo above may itself have replaced the playback.
    before = scheduler.getCurrentPlayback();
    // The same empty action as before, now performed as "Record" during a recording, must leave
    // the playback alone.
    history.perform (new Step(), -1, "Record");
    settle (true);
    EXPECT_EQ (scheduler.getCurrentPlayback(), before);

    // An undo while recording recompiles all the same.
    history.undo();
    settle (false);
    EXPECT_NE (scheduler.getCurrentPlayback(), before);
    p().getRecorder().stopRecording();
}
} // namespace
