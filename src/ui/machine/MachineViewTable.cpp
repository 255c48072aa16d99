/*
 * Builds the editor views, models and side panels of the machine view, wires them to the processor
 * through their binders, and lists them as the rows from which the switcher works. Construction
 * comes first, then the switcher, then the rows, because most rows take a reference to a view that
 * must already exist. Callbacks capture the machine view and look up their target when called,
 * which lets them name parts made later. Unbinding relies on the waveform editor and the turntable
 * model still being there.
 */
#include "ui/machine/MachinePads.h"
#include "ui/machine/MachineView.h"
#include "ui/machine/MachineViewSwitcher.h"
#include "ui/machine/SongViewPlayback.h"

#include "hosting/HostedEffect.h"
#include "processor/PluginProcessor.h"
#include "state/Identifiers.h"
#include "state/PadManager.h"
#include "ui/face/EditorLauncherComponent.h"
#include "ui/face/FaceplateComponent.h"
#include "ui/library/LibraryBrowserComponent.h"
#include "ui/machine/DrumGridBinder.h"
#include "ui/machine/EffectsRackBinder.h"
#include "ui/machine/HostedEditorsBinder.h"
#include "ui/machine/InstrumentPickerBinder.h"
#include "ui/machine/LibraryBrowserBinder.h"
#include "ui/machine/MachineFaceArt.h"
#include "ui/machine/MixerDeskBinder.h"
#include "ui/machine/PluginBrowserBinder.h"
#include "ui/machine/SettingsViewBinder.h"
#include "ui/machine/SongViewsBinder.h"
#include "ui/machine/TurntableBinder.h"
#include "ui/machine/WaveformEditorBinder.h"
#include "ui/mixer/MixerDeskComponent.h"
#include "ui/plugins/EmbeddedPluginEditorOverlay.h"
#include "ui/plugins/HostedEditorWindowManager.h"
#include "ui/plugins/PluginBrowserComponent.h"
#include "ui/rack/EffectsRackComponent.h"
#include "ui/sequencer/DrumGridEditorComponent.h"
#include "ui/sequencer/SongTimelineComponent.h"
#include "ui/sequencer/SongTimelineViewModel.h"
#include "ui/sequencer/SongTrackerComponent.h"
#include "ui/sequencer/SongTrackerViewModel.h"
#include "ui/settings/CustomImageLibrary.h"
#include "ui/settings/SettingsView.h"
#include "ui/turntable/TurntableComponent.h"
#include "ui/turntable/TurntableViewModel.h"
#include "ui/waveform/WaveformEditorComponent.h"

#include <algorithm>

namespace
{
using Place = tulo::ViewRow::Place;

/** The menu entry of the view that launcher entry `entry` opens, at `position` in the menu. */
tulo::ViewRow::MenuEntry launcherMenuEntry (tulo::EditorLauncherComponent::Editor entry, int position)
{
    // Item ids start at 1 because 0 would keep the row out of the menu: launcher entry 0 gets id
    // 1, entry 4 gets id 5. The label comes from the same entry number, so the menu and the
    // launcher share their wording.
    const auto number = static_cast<int> (entry);
    return { .itemId = number + 1, .label = tulo::EditorLauncherComponent::entryLabel (number), .position = position };
}
} // namespace

//==============================================================================
// The views are made here and handed to their binders, which give each its hookups to the
// machine and its row of the table.

void MachineView::makeFaceAndViews()
{
    // faceplate, padVerbs and mixerDeskBinder are used unchecked between here and the making of
    // the rows, so they have to exist before this runs.
    auto& top = faceplate->getTop();
    waveformEditor = std::make_unique<tulo::WaveformEditorComponent>();
    tulo::WaveformEditorBinder::bind (*waveformEditor, { .processor = processor, .helpMode = helpMode, .faceTop = top, .toast = toast });
    drumGridEditor = std::make_unique<tulo::DrumGridEditorComponent>();
    tulo::DrumGridBinder::bind (*drumGridEditor, { .processor = processor, .helpMode = helpMode, .toast = toast });

    // One set of hookups serves both the model and the deck. Master control is fetched through a
    // call when it is needed, so nothing here holds a pointer to it.
    const tulo::TurntableBinder::Machine deckMachine { .processor = processor, .helpMode = helpMode, .masterControl = [this]
                                                                                                     { return getMasterControl(); } };
    turntableModel = std::make_unique<tulo::TurntableViewModel>();
    tulo::TurntableBinder::bindModel (*turntableModel, deckMachine);
    turntable = std::make_unique<tulo::TurntableComponent>();
    tulo::TurntableBinder::bindDeck (*turntable, *turntableModel, deckMachine);

    // makeInstrumentPicker() has to run before the rows are made: makeViewRows() dereferences the
    // picker that padVerbs then holds.
    tulo::InstrumentPickerBinder::bind (padVerbs->makeInstrumentPicker(), { .processor = processor, .choose = [this] (const juce::String& identifier)
                                                                                                    { chooseInstrument (identifier); },
                                                                            .dismiss = [this]
                                                                            { padVerbs->dismissInstrumentPicker(); } });

    // The rack asks for the hosted editor windows through a callback because they are made further
    // down and may not exist yet at this point.
    effectsRack = std::make_unique<tulo::EffectsRackComponent> (processor);
    // Undo and redo go through the waveform editor, as the header's buttons do.
    tulo::EffectsRackBinder::bind (*effectsRack, { .processor = processor, .helpMode = helpMode, .undo = [this]
                                                                                                 { performUndo(); },
                                                   .redo = [this]
                                                   { performRedo(); },
                                                   .toggleSolo = [this] (const tulo::MixerStripRef& strip)
                                                   { mixerDeskBinder->toggleMixerMuteSolo (strip, false); },
                                                   .hostedEditors = [this]
                                                   { return hostedEditorWindows.get(); } });

    // The art comes before the settings view, whose binding is given its background and texture
    // libraries.
    faceArt = std::make_unique<tulo::MachineFaceArt> (processor.getSettingsStore());
    settingsView = std::make_unique<tulo::SettingsView> (processor);
    tulo::SettingsViewBinder::bind (*settingsView, { .helpMode = helpMode, .face = contentContainer, .faceplate = *faceplate, .backgroundLibrary = faceArt->getBackgroundLibrary(), .textureLibrary = faceArt->getTextureLibrary(), .openManual = [this]
                                                                                                                                                                                                                                    {
                                                         // Tested when called rather than when bound, so a
                                                         // manual hook installed later still works and an
                                                         // unset one does nothing.
                                                         if (windowHooks.userManualHook)
                                                             windowHooks.userManualHook(); },
                                                     .requestSp1200Mode = [this] (int mode)
                                                     { requestSp1200Mode (mode); } });

    songTimelineModel = std::make_unique<tulo::SongTimelineViewModel>();
    tulo::SongViewsBinder::bindModel (*songTimelineModel, processor);
    songTrackerModel = std::make_unique<tulo::SongTrackerViewModel>();
    tulo::SongViewsBinder::bindModel (*songTrackerModel, processor);
    // Both song views get this same set of commands. switchView does not open the other view
    // itself: it hands the opening to songViewPlayback as a callback, with the direction captured
    // by value, so switchSongView() decides when it runs. A true toTracker opens the tracker,
    // false the timeline.
    const tulo::SongViewsBinder::Machine songMachine { .processor = processor, .helpMode = helpMode, .togglePlay = [this]
                                                                                                     { togglePlay(); },
                                                       .playFromStep = [this] (int step)
                                                       { playFromStep (step); },
                                                       .stopPlayback = [this]
                                                       { songViewPlayback->stopSongViewPlayback(); },
                                                       .switchView = [this] (bool toTracker)
                                                       { songViewPlayback->switchSongView ([this, toTracker]
                                                                                           {
                                                                                               if (toTracker)
                                                                                                   openSongTracker();
                                                                                               else
                                                                                                   openSongTimeline(); }); } };
    songTimeline = std::make_unique<tulo::SongTimelineComponent>();
    // Only a raw pointer is handed over; the model stays owned by the machine view and must
    // outlive the component's use of it.
    songTimeline->setViewModel (songTimelineModel.get());
    tulo::SongViewsBinder::bindTimeline (*songTimeline, songMachine);
    songTracker = std::make_unique<tulo::SongTrackerComponent>();
    songTracker->setViewModel (songTrackerModel.get());
    tulo::SongViewsBinder::bindTracker (*songTracker, songMachine);

    // Effects are found again by target, index and instance id whenever the manager asks, so no
    // pointer to a hosted effect is captured here.
    hostedEditorWindows = std::make_unique<tulo::HostedEditorWindowManager> ([this] (tulo::EffectChainTarget target, int index, juce::int64 instanceId)
                                                                             { return findHostedEffect (target, index, instanceId); });
    embeddedEditorOverlay = std::make_unique<tulo::EmbeddedPluginEditorOverlay>();
    embeddedEditorOverlay->setHelpModeViewModel (&helpMode);
    tulo::HostedEditorsBinder::bind (*hostedEditorWindows, *embeddedEditorOverlay, { .processor = processor, .overlayClosed = [this]
                                                                                                             {
                                                                                         // The overlay had hidden the face, so its closing
                                                                                         // calls for a fresh layout and a repaint of what was
                                                                                         // under it.
                                                                                         resized();
                                                                                         repaint(); } });

    // The side panels become children with the launcher, beside the face.
    pluginBrowser = std::make_unique<tulo::PluginBrowserComponent> (processor);
    tulo::PluginBrowserBinder::bind (*pluginBrowser, { .close = [this]
                                                       { closePluginBrowser(); },
                                                       .widthDragged = [this] (int x)
                                                       {
                                                           // The dragged width is stored first because
                                                           // resized() lays the panel out from it.
                                                           pluginPanelWidth = x; // the layout clamps it
                                                           resized(); } });
    // In a plug-in there is no library panel: libraryBrowser stays null, and its row further down
    // is given a pointer rather than a reference so that it can be told so.
    if (processor.isStandaloneWrapper())
    {
        libraryBrowser = std::make_unique<tulo::LibraryBrowserComponent> (processor);
        tulo::LibraryBrowserBinder::bind (*libraryBrowser, { .helpMode = helpMode, .close = [this]
                                                                                   { closeLibraryBrowser(); },
                                                             .widthDragged = [this] (int x)
                                                             {
                                                                 libraryPanelWidth = x; // the layout clamps it
                                                                 resized(); } });
    }

    // The mixer desk is made later and adopted where it is made.
    makeViewSwitcher();
    // The rows come last, once the views they refer to exist. The mixer's row is the exception and
    // looks up its desk at each use.
    switcher->setRows (makeViewRows());
}

void MachineView::unbindViews()
{
    // Both objects are dereferenced without a check, so this may run only after makeFaceAndViews()
    // and while the waveform editor and the turntable model are still alive.
    tulo::WaveformEditorBinder::unbind (*waveformEditor);
    tulo::TurntableBinder::release (*turntableModel, processor);
}

void MachineView::setNewsAvailable (bool available)
{
    // The flag is kept even when there is no settings view yet to receive it.
    newsAvailable = available;
    if (settingsView == nullptr)
        return;
    // With news, the settings view gets a callback that reads newsHook at the time of the call;
    // without news it gets an empty function instead.
    tulo::SettingsViewBinder::offerNews (*settingsView, available ? std::function<void()> ([this]
                                                                                           {
                                                                                               if (windowHooks.newsHook)
                                                                                                   windowHooks.newsHook(); })
                                                                  : std::function<void()>());
}

std::vector<tulo::ViewRow> MachineView::makeViewRows()
{
    using Editor = tulo::EditorLauncherComponent::Editor;
    const auto fit = [this] (juce::Component& view)
    { fitEditorToView (&view); };
    const auto noteSongMode = [this]
    { songViewPlayback->rememberSongMode(); };
    // Two orders meet here. Pushing order is the table's order, while the number given to
    // launcherMenuEntry() is the place in the menu: the turntable is pushed before the effects
    // rack, yet effects at 6 come above the turntable at 7. The numbers 0 to 9 are each used once,
    // so no two of these entries tie.
    std::vector<tulo::ViewRow> rows;
    rows.push_back (tulo::SettingsViewBinder::row (*settingsView, fit));
    rows.push_back (tulo::HostedEditorsBinder::row (*embeddedEditorOverlay));
    // The row and the picker's own binding are given the same dismissal, so both ways out go
    // through padVerbs.
    rows.push_back (tulo::InstrumentPickerBinder::row (*padVerbs->getInstrumentPicker(), [this]
                                                       { padVerbs->dismissInstrumentPicker(); }));
    rows.push_back (tulo::WaveformEditorBinder::row (*waveformEditor, processor, fit, launcherMenuEntry (Editor::waveformEditor, 2)));
    // The piano roll's row comes first, so a grid in piano-roll mode reads as the piano roll;
    // asking for the sequencer while the grid shows changes nothing, while asking for the
    // piano roll switches the showing grid.
    rows.push_back (tulo::DrumGridBinder::row (*drumGridEditor, fit, ViewId::pianoRoll, 1, 3, launcherMenuEntry (Editor::pianoRoll, 1)));
    rows.push_back (tulo::DrumGridBinder::row (*drumGridEditor, fit, ViewId::sequencer, std::nullopt, 2, launcherMenuEntry (Editor::sequencer, 0)));
    rows.push_back (tulo::SongViewsBinder::timelineRow (*songTimeline, fit, noteSongMode, launcherMenuEntry (Editor::songTimeline, 3)));
    rows.push_back (tulo::SongViewsBinder::trackerRow (*songTracker, fit, noteSongMode, launcherMenuEntry (Editor::songTracker, 4)));
    // The binder is asked for the row, since the desk itself may not have been built. The binder
    // must outlive the rows, whose callbacks point back to it.
    rows.push_back (mixerDeskBinder->row (launcherMenuEntry (Editor::mixer, 5)));
    rows.push_back (tulo::TurntableBinder::row (*turntable, fit, launcherMenuEntry (Editor::turntable, 7)));
    rows.push_back (tulo::EffectsRackBinder::row (*effectsRack, fit, launcherMenuEntry (Editor::effects, 6)));
    // The two side panels come last in the menu.
    rows.push_back (tulo::PluginBrowserBinder::row (
        *pluginBrowser, [this]
        { openPluginBrowser(); },
        launcherMenuEntry (Editor::plugins, 9)));
    // The library's verb is a toggle, unlike the plug-in browser's plain open, so this row is also
    // handed the switcher's answer on whether the panel is open.
    rows.push_back (tulo::LibraryBrowserBinder::row (
        libraryBrowser.get(), [this]
        { toggleSampleLibrary(); },
        [this]
        { return switcher->isLibraryPanelOpen(); },
        launcherMenuEntry (Editor::library, 8)));
    return rows;
}
