#include "ui/machine/MachineView.h"

#include "ui/face/DrumGridEditorComponent.h"
#include "ui/face/EditorLauncherComponent.h"
#include "ui/face/TurntableComponent.h"
#include "ui/face/WaveformEditorComponent.h"
#include "ui/plugins/EmbeddedPluginEditorOverlay.h"
#include "ui/plugins/PluginBrowserComponent.h"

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

    // The plug-in editor overlay hides the face but leaves the face's keys working.
    rows.push_back ({ .component = [this]
                      { return static_cast<juce::Component*> (embeddedEditorOverlay.get()); },
                      .place = Place::overFace,
                      .close = [this]
                      { embeddedEditorOverlay->close(); },
                      .showing = [this]
                      { return embeddedEditorOverlay->isOpen(); },
                      .statusNumber = 10 });
    // Opened again while it shows, it follows the selected pad.
    rows.push_back ({ .id = ViewId::waveformEditor,
                      .component = [this]
                      { return static_cast<juce::Component*> (waveformEditor.get()); },
                      .reopens = true,
                      .statusNumber = 1,
                      .menu = launcherMenuEntry (Editor::waveformEditor, 2) });
    rows.push_back ({ .id = ViewId::sequencer,
                      .component = [this]
                      { return static_cast<juce::Component*> (drumGridEditor.get()); },
                      .repaintsOnEdit = true,
                      .statusNumber = 2,
                      .menu = launcherMenuEntry (Editor::sequencer, 0) });
    // The views not built yet have no component: the menu lists them, nothing opens them.
    // The step grid has no piano-roll mode yet.
    rows.push_back ({ .id = ViewId::pianoRoll,
                      .menu = launcherMenuEntry (Editor::pianoRoll, 1) });
    rows.push_back ({ .id = ViewId::songTimeline,
                      .repaintsOnEdit = true,
                      .statusNumber = 4,
                      .menu = launcherMenuEntry (Editor::songTimeline, 3) });
    rows.push_back ({ .id = ViewId::songTracker,
                      .repaintsOnEdit = true,
                      .statusNumber = 5,
                      .menu = launcherMenuEntry (Editor::songTracker, 4) });
    // Set from outside (setMixerDesk), which registers it; it lets the Bank key through.
    rows.push_back ({ .id = ViewId::mixer,
                      .component = [this]
                      { return mixerDesk.getComponent(); },
                      .statusNumber = 6,
                      .menu = launcherMenuEntry (Editor::mixer, 5) });
    rows.push_back ({ .id = ViewId::turntable,
                      .component = [this]
                      { return static_cast<juce::Component*> (turntable.get()); },
                      .statusNumber = 7,
                      .menu = launcherMenuEntry (Editor::turntable, 7) });
    rows.push_back ({ .id = ViewId::effects,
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
    // No library browser exists yet; its tick follows its panel, not the launcher.
    auto library = launcherMenuEntry (Editor::library, 8);
    library.standaloneOnly = true;
    library.tickedWhileShowing = true;
    rows.push_back ({ .id = ViewId::library,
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
    viewRows.push_back (std::move (row));
    adoptViewRow (viewRows.back());
    watchViewRow (viewRows.back(), true);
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
    return ! row.menu.standaloneOnly || isStandaloneHost();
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
