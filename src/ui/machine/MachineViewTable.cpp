#include "ui/machine/MachineView.h"

#include "processor/PluginProcessor.h"
#include "state/PadManager.h"
#include "ui/face/EditorLauncherComponent.h"
#include "ui/library/LibraryBrowserComponent.h"
#include "ui/mixer/MixerDeskComponent.h"
#include "ui/plugins/EmbeddedPluginEditorOverlay.h"
#include "ui/plugins/PluginBrowserComponent.h"
#include "ui/rack/EffectPickerComponent.h"
#include "ui/rack/EffectsRackComponent.h"
#include "ui/sequencer/DrumGridEditorComponent.h"
#include "ui/sequencer/SongTimelineComponent.h"
#include "ui/sequencer/SongTrackerComponent.h"
#include "ui/settings/SettingsView.h"
#include "ui/turntable/TurntableComponent.h"
#include "ui/waveform/WaveformEditorComponent.h"

#include <algorithm>

namespace
{
using Place = tulo::ViewRow::Place;

/** The menu entry of the view that launcher entry `entry` opens, at `position` in the menu. */
tulo::ViewRow::MenuEntry launcherMenuEntry (tulo::EditorLauncherComponent::Editor entry, int position)
{
    const auto number = static_cast<int> (entry);
    return { .itemId = number + 1, .label = tulo::EditorLauncherComponent::entryLabel (number), .position = position };
}
} // namespace

std::vector<tulo::ViewRow> MachineView::makeViewRows()
{
    using Editor = tulo::EditorLauncherComponent::Editor;
    std::vector<tulo::ViewRow> rows;

    // Only its own verb opens the settings view; closing it stops its tick.
    rows.push_back ({ .component = [this]
                      { return static_cast<juce::Component*> (settingsView.get()); },
                      .open = [this]
                      {
                          fitEditorToView (settingsView.get());
                          settingsView->open(); },
                      .close = [this]
                      { settingsView->close(); },
                      .statusNumber = 13 });
    // The plug-in editor overlay hides the face but leaves the face's keys working.
    rows.push_back ({ .component = [this]
                      { return static_cast<juce::Component*> (embeddedEditorOverlay.get()); },
                      .place = Place::overFace,
                      .close = [this]
                      { embeddedEditorOverlay->close(); },
                      .showing = [this]
                      { return embeddedEditorOverlay->isOpen(); },
                      .statusNumber = 10 });
    // The instrument picker opens only from a pad; closing it leaves no pad waiting for it.
    rows.push_back ({ .component = [this]
                      { return static_cast<juce::Component*> (instrumentPicker.get()); },
                      .close = [this]
                      { dismissInstrumentPicker(); },
                      .statusNumber = 9 });
    // Opened again while it shows, the waveform editor follows the selected pad.
    rows.push_back ({ .id = ViewId::waveformEditor,
                      .component = [this]
                      { return static_cast<juce::Component*> (waveformEditor.get()); },
                      .open = [this]
                      {
                          fitEditorToView (waveformEditor.get());
                          waveformEditor->openForPad (processor.getPadManager().getSelectedPad()); },
                      .close = [this]
                      { waveformEditor->closeEditor(); },
                      .reopens = true,
                      .statusNumber = 1,
                      .menu = launcherMenuEntry (Editor::waveformEditor, 2) });
    // The step grid is both the sequencer and the piano roll. The piano roll's row comes
    // first, so a grid in piano-roll mode reads as the piano roll; the sequencer's row shows
    // in either mode, so asking for it while the grid shows changes nothing, while asking for
    // the piano roll switches the showing grid.
    const auto gridRow = [this] (ViewId id, std::optional<int> mode, int statusNumber, tulo::ViewRow::MenuEntry menu)
    {
        return tulo::ViewRow { .id = id,
                               .component = [this]
                               { return static_cast<juce::Component*> (drumGridEditor.get()); },
                               .open = [this, mode]
                               {
                                   if (! drumGridEditor->isVisible())
                                   {
                                       fitEditorToView (drumGridEditor.get());
                                       drumGridEditor->open();
                                   }
                                   if (mode.has_value())
                                       drumGridEditor->setMode (*mode); },
                               .close = [this]
                               { drumGridEditor->close(); },
                               .showing = [this, mode]
                               { return drumGridEditor->isVisible() && (! mode.has_value() || drumGridEditor->getMode() == *mode); },
                               .repaintsOnEdit = true,
                               .statusNumber = statusNumber,
                               .menu = menu };
    };
    rows.push_back (gridRow (ViewId::pianoRoll, 1, 3, launcherMenuEntry (Editor::pianoRoll, 1)));
    rows.push_back (gridRow (ViewId::sequencer, std::nullopt, 2, launcherMenuEntry (Editor::sequencer, 0)));
    // The song views: opening one records the mode that closing it restores.
    rows.push_back ({ .id = ViewId::songTimeline,
                      .component = [this]
                      { return static_cast<juce::Component*> (songTimeline.get()); },
                      .open = [this]
                      {
                          songModeBeforeSongView = processor.isSongMode();
                          fitEditorToView (songTimeline.get());
                          songTimeline->open(); },
                      .close = [this]
                      { songTimeline->close(); },
                      .repaintsOnEdit = true,
                      .statusNumber = 4,
                      .menu = launcherMenuEntry (Editor::songTimeline, 3) });
    rows.push_back ({ .id = ViewId::songTracker,
                      .component = [this]
                      { return static_cast<juce::Component*> (songTracker.get()); },
                      .open = [this]
                      {
                          songModeBeforeSongView = processor.isSongMode();
                          fitEditorToView (songTracker.get());
                          songTracker->open(); },
                      .close = [this]
                      { songTracker->close(); },
                      .repaintsOnEdit = true,
                      .statusNumber = 5,
                      .menu = launcherMenuEntry (Editor::songTracker, 4) });
    // Built after the table (buildMixerDesk adopts it); it lets the Bank key through.
    rows.push_back ({ .id = ViewId::mixer,
                      .component = [this]
                      { return static_cast<juce::Component*> (mixerDesk.get()); },
                      .open = [this]
                      { openMixerDesk(); },
                      .close = [this]
                      { mixerDesk->close(); },
                      .statusNumber = 6,
                      .menu = launcherMenuEntry (Editor::mixer, 5) });
    // Closing the deck drops its assignable controls and stops its animation.
    rows.push_back ({ .id = ViewId::turntable,
                      .component = [this]
                      { return static_cast<juce::Component*> (turntable.get()); },
                      .open = [this]
                      {
                          fitEditorToView (turntable.get());
                          turntable->openDeck(); },
                      .close = [this]
                      { turntable->closeDeck(); },
                      .statusNumber = 7,
                      .menu = launcherMenuEntry (Editor::turntable, 7) });
    rows.push_back ({ .id = ViewId::effects,
                      .component = [this]
                      { return static_cast<juce::Component*> (effectsRack.get()); },
                      .open = [this]
                      {
                          fitEditorToView (effectsRack.get());
                          effectsRack->open(); },
                      .close = [this]
                      { effectsRack->close(); },
                      .statusNumber = 8,
                      .menu = launcherMenuEntry (Editor::effects, 6) });
    // The two side panels come last in the menu.
    rows.push_back ({ .id = ViewId::plugins,
                      .component = [this]
                      { return static_cast<juce::Component*> (pluginBrowser.get()); },
                      .place = Place::sidePanel,
                      .open = [this]
                      { openPluginBrowser(); },
                      .menu = launcherMenuEntry (Editor::plugins, 9) });
    // Its tick follows its panel, not the launcher.
    auto library = launcherMenuEntry (Editor::library, 8);
    library.standaloneOnly = true;
    library.tickedWhileShowing = true;
    rows.push_back ({ .id = ViewId::library,
                      .component = [this]
                      { return static_cast<juce::Component*> (libraryBrowser.get()); },
                      .place = Place::sidePanel,
                      .open = [this]
                      { toggleSampleLibrary(); },
                      .showing = [this]
                      { return libraryPanelOpen; },
                      .menu = library });
    return rows;
}

void MachineView::addViewRow (tulo::ViewRow row)
{
    const auto same = std::find_if (viewRows.begin(), viewRows.end(), [&row] (const auto& r)
                                    { return row.id.has_value() && r.id == row.id; });
    if (same == viewRows.end())
    {
        viewRows.push_back (std::move (row));
        adoptViewRow (viewRows.back());
        watchViewRow (viewRows.back(), true);
    }
    else
    {
        // A view built later takes the place of its row, keeping the row's menu entry and
        // status number unless it names its own.
        if (row.menu.itemId == 0)
            row.menu = same->menu;
        if (row.statusNumber == 0)
            row.statusNumber = same->statusNumber;
        if (auto* old = componentOf (*same))
        {
            if (isRowShowing (*same))
                showOnly (nullptr);
            watchViewRow (*same, false);
            removeFaceCoveringView (*old);
        }
        *same = std::move (row);
        adoptViewRow (*same);
        watchViewRow (*same, true);
    }
    enableLauncherViews();
}

const tulo::ViewRow* MachineView::findViewRow (ViewId view) const
{
    const auto found = std::find_if (viewRows.begin(), viewRows.end(), [view] (const auto& row)
                                     { return row.id == view; });
    return found != viewRows.end() ? &*found : nullptr;
}

int MachineView::launcherEntryOf (const tulo::ViewRow& row)
{
    if (! row.id.has_value())
        return -1;
    for (int entry = 0; entry < tulo::EditorLauncherComponent::numEntries; ++entry)
        if (viewIdForLauncherEntry (entry) == *row.id)
            return entry;
    return -1;
}

juce::Component* MachineView::componentOf (const tulo::ViewRow& row)
{
    return row.component ? row.component() : nullptr;
}

bool MachineView::isRowShowing (const tulo::ViewRow& row)
{
    const auto* view = componentOf (row);
    return view != nullptr && (row.showing ? row.showing() : view->isVisible());
}

bool MachineView::isRowOffered (const tulo::ViewRow& row) const
{
    // A view that does not exist is not offered: an entry that opened nothing, or an empty
    // panel, would leave the user without the face.
    return componentOf (row) != nullptr && (! row.menu.standaloneOnly || isStandaloneHost());
}

std::optional<MachineView::ViewId> MachineView::showingView() const
{
    for (const auto& row : viewRows)
        if (row.place != Place::sidePanel && isRowShowing (row))
            return row.id;
    return std::nullopt;
}

void MachineView::adoptViewRow (const tulo::ViewRow& row)
{
    auto* view = componentOf (row);
    if (view == nullptr || row.place == Place::sidePanel)
        return;
    if (view->getParentComponent() == nullptr)
        addChildComponent (*view);
    if (row.place == Place::coversFace)
        addFaceCoveringView (*view);
}

void MachineView::watchViewRow (const tulo::ViewRow& row, bool watch)
{
    // A side panel's visibility is the panel layout's own business.
    auto* view = componentOf (row);
    if (view == nullptr || row.place == Place::sidePanel)
        return;
    if (watch)
        view->addComponentListener (this);
    else
        view->removeComponentListener (this);
}
