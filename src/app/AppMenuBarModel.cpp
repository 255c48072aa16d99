/*
 * Builds each menu from state fetched at that moment and turns the id of a chosen item back into a
 * listener call. Both directions share the ItemId numbers: a builder adds an offset to the start
 * of a range, and menuItemSelected subtracts it again. The File menu also stores its recent list
 * in a member, so opening a recent project depends on that menu having been built first. The other
 * builders are const and keep nothing.
 */
#include "AppMenuBarModel.h"

#include <algorithm>

namespace
{
// The shortcut is only text shown beside the item; adding it here makes no key work.
void addItem (juce::PopupMenu& menu, int id, const juce::String& text, bool enabled, const juce::String& shortcut = {})
{
    juce::PopupMenu::Item item (text);
    item.itemID = id;
    item.isEnabled = enabled;
    item.shortcutKeyDescription = shortcut;
    menu.addItem (std::move (item));
}

// The character of each view index in its shortcut text.
constexpr const char* viewShortcutKeys = "GPETKDFBLM";
} // namespace

AppMenuBarModel::AppMenuBarModel() = default;

AppMenuBarModel::~AppMenuBarModel()
{
    undoStateProvider = nullptr;
    projectStateProvider = nullptr;
    recentProjectsProvider = nullptr;
    viewAvailableProvider = nullptr;
    // The model does not own its listeners, so this drops the pointers and deletes nothing.
    listeners.clear();
}

void AppMenuBarModel::addListener (Listener* listener)
{
    // Null and already registered listeners are ignored, so one listener gets a single call per
    // chosen item.
    if (listener != nullptr && std::find (listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back (listener);
}

void AppMenuBarModel::removeListener (Listener* listener)
{
    listeners.erase (std::remove (listeners.begin(), listeners.end(), listener), listeners.end());
}

void AppMenuBarModel::callListeners (const std::function<void (Listener&)>& call)
{
    // The loop runs over a copy because a listener may add or remove listeners during its call,
    // which would invalidate iterators into the live vector. The search in the live list comes
    // before the pointer is used, so a listener that was removed and destroyed meanwhile is not
    // touched. One added meanwhile is first called for the next item.
    const auto registered = listeners;
    for (auto* listener : registered)
        if (std::find (listeners.begin(), listeners.end(), listener) != listeners.end())
            call (*listener);
}

juce::StringArray AppMenuBarModel::getMenuBarNames()
{
    // The order must match the case numbers in getMenuForIndex, which sees only the position and
    // ignores the name.
    return { "File", "Edit", "View", "Options", "Help" };
}

juce::PopupMenu AppMenuBarModel::getMenuForIndex (int topLevelMenuIndex, const juce::String&)
{
    switch (topLevelMenuIndex)
    {
        case 0:
            return makeFileMenu();
        case 1:
            return makeEditMenu();
        case 2:
            return makeViewMenu();
        case 3:
            return makeOptionsMenu();
        case 4:
            return makeHelpMenu();
        default:
            return {};
    }
}

juce::String AppMenuBarModel::shortcutText (const juce::String& key) const
{
    return pluginMode ? juce::String() : "Ctrl+" + key;
}

juce::PopupMenu AppMenuBarModel::makeFileMenu()
{
    // Without a provider the defaults apply: an untitled project with no job running.
    const auto project = projectStateProvider ? projectStateProvider() : ProjectMenuState {};
    // The commands that ask for a file stay open while a job runs: the dialog opens and what is
    // chosen in it waits for the job, or the command says why it cannot run.
    const auto idle = ! project.isBusy;

    juce::PopupMenu recent;
    // Kept in the member because a chosen id carries only an index. Looking it up in this same
    // list opens the file that was shown, even if the provider's list has changed since.
    recentProjects = recentProjectsProvider ? recentProjectsProvider() : juce::Array<juce::File> {};
    if (recentProjects.isEmpty())
        addItem (recent, noRecentProjectsId, "No Recent Projects", false);
    // The cap keeps the ids inside the range menuItemSelected accepts: ten entries use 4608 to
    // 4617, and an eleventh would match nothing.
    for (int i = 0; i < juce::jmin (recentProjects.size(), maxMenuEntries); ++i)
        addItem (recent, firstRecentId + i, recentProjects[i].getFileNameWithoutExtension(), true);

    // A named project shows its name in quotes, so "Beat" gives Save "Beat". An empty name falls
    // back to the plain label even when the project is not marked untitled.
    const auto saveLabel = project.isUntitled || project.projectName.isEmpty()
                               ? juce::String ("Save Project")
                               : "Save \"" + project.projectName + "\"";

    juce::PopupMenu menu;
    addItem (menu, newProjectId, "New Project", idle, shortcutText ("N"));
    addItem (menu, newSp1200OriginalId, "New SP1200 Project (Original)", idle);
    addItem (menu, newSp1200ReissueId, "New SP1200 Project (Reissue)", idle);
    addItem (menu, openProjectId, "Open Project...", idle, shortcutText ("O"));
    menu.addSubMenu ("Open Recent", recent);
    addItem (menu, importLegacyId, "Import Legacy Project...", idle);
    addItem (menu, importSp12Id, "Import SP-1200 Disk...", idle);
    menu.addSeparator();
    addItem (menu, saveProjectId, saveLabel, idle, shortcutText ("S"));
    addItem (menu, saveProjectAsId, "Save Project As...", true, shortcutText ("Shift+S"));
    addItem (menu, exportSp12Id, "Save as SP1200 Disk (.sp12)...", true);
    addItem (menu, exportHfeId, "Save as SP1200 Disk (.HFE)...", true);
    menu.addSeparator();
    addItem (menu, exportMixdownId, "Export Mixdown...", true);
    addItem (menu, exportStemsId, "Export Stems...", true);
    addItem (menu, exportPadId, "Export Pad...", true);
    menu.addSeparator();
    addItem (menu, loadSampleId, "Load Sample...", true);
    menu.addSeparator();
    if (! pluginMode)
        addItem (menu, quitId, "Quit", true, "Ctrl+Q");
    return menu;
}

juce::PopupMenu AppMenuBarModel::makeEditMenu() const
{
    const auto state = undoStateProvider ? undoStateProvider() : UndoState {};

    juce::PopupMenu menu;
    // The shortcut texts here are literals that bypass shortcutText, so they also show in plug-in
    // mode.
    addItem (menu, undoId, state.undoDescription.isEmpty() ? juce::String ("Undo") : "Undo " + state.undoDescription, state.canUndo, "Ctrl+Z");
    addItem (menu, redoId, state.redoDescription.isEmpty() ? juce::String ("Redo") : "Redo " + state.redoDescription, state.canRedo, "Ctrl+Y");
    menu.addSeparator();
    juce::PopupMenu history;
    addHistoryMenu (history, state);
    menu.addSubMenu ("History", history);
    return menu;
}

void AppMenuBarModel::addHistoryMenu (juce::PopupMenu& menu, const UndoState& state)
{
    // With nothing to undo or redo, a single disabled line stands in for the list.
    const auto undos = state.undoDescriptions.size();
    const auto redos = state.redoDescriptions.size();
    if (undos == 0 && redos == 0)
    {
        addItem (menu, noEditsId, "No Edits", false);
        return;
    }

    // The oldest shown step on top, the most recent one right above "- Current -".
    for (int k = juce::jmin (undos, maxMenuEntries); k >= 1; --k)
        addItem (menu, firstUndoStepId - 1 + k, state.undoDescriptions[k - 1], true);
    // Counting outwards from this disabled line, the offset of an entry is its distance from the
    // current state minus one. The third undo entry above it has id 8192 - 1 + 3 = 8194, which
    // menuItemSelected turns back into 3 steps.
    addItem (menu, currentHistoryId, "- Current -", false);
    for (int i = 0; i < juce::jmin (redos, maxMenuEntries); ++i)
        addItem (menu, firstRedoStepId + i, state.redoDescriptions[i], true);
}

void AppMenuBarModel::addViewItem (juce::PopupMenu& menu, int viewIndex, const juce::String& text) const
{
    // The index is used unchecked, so it must stay below the ten characters of viewShortcutKeys.
    // Index 8 gives "L", shown as "Ctrl+L" in the standalone program.
    const auto key = juce::String::charToString ((juce::juce_wchar) viewShortcutKeys[viewIndex]);
    // The drum grid keeps its shortcut text in the plug-in too.
    const auto shortcut = viewIndex == 0 ? "Ctrl+" + key : shortcutText (key);
    const auto available = ! viewAvailableProvider || viewAvailableProvider (viewIndex);
    addItem (menu, firstViewId + viewIndex, text, available, shortcut);
}

juce::PopupMenu AppMenuBarModel::makeViewMenu() const
{
    juce::PopupMenu menu;
    if (! pluginMode)
    {
        addItem (menu, toggleFullscreenId, "Toggle Fullscreen", true, "F11");
        menu.addSeparator();
    }
    // The numbers are view indices, not menu positions: they select the shortcut character, the
    // item id and the value listeners receive. Lines can be reordered freely as long as each keeps
    // its number.
    addViewItem (menu, 8, "Sample Library");
    addViewItem (menu, 2, "Waveform Editor");
    addViewItem (menu, 0, "Drum Grid");
    addViewItem (menu, 1, "Piano Roll");
    addViewItem (menu, 3, "Song Timeline");
    addViewItem (menu, 4, "Tracker");
    addViewItem (menu, 6, "Effects Rack");
    addViewItem (menu, 7, "Plugin Browser");
    addViewItem (menu, 9, "Mixer");
    addViewItem (menu, 5, "Turntable");
    menu.addSeparator();
    addItem (menu, storeId, "Store...", true);
    return menu;
}

juce::PopupMenu AppMenuBarModel::makeOptionsMenu() const
{
    juce::PopupMenu menu;
    addItem (menu, settingsId, "Settings...", true);
    if (! pluginMode)
        addItem (menu, audioSettingsId, "Audio Device Setup...", true);
    return menu;
}

juce::PopupMenu AppMenuBarModel::makeHelpMenu() const
{
    juce::PopupMenu menu;
    addItem (menu, userManualId, "Tulo User Manual", true);
    addItem (menu, newsId, "News", true);
    menu.addSeparator();
    addItem (menu, aboutId, "About Tulo Studio", true);
    return menu;
}

void AppMenuBarModel::menuItemSelected (int id, int)
{
    using Call = void (Listener::*)();
    // Items whose listener call takes no argument. A new item of that kind needs a row here as
    // well as its line in a builder, otherwise choosing it does nothing.
    static const std::pair<int, Call> plainItems[] = {
        { audioSettingsId, &Listener::audioSettingsRequested },
        { quitId, &Listener::quitRequested },
        { undoId, &Listener::undoRequested },
        { redoId, &Listener::redoRequested },
        { aboutId, &Listener::aboutRequested },
        { newProjectId, &Listener::newProjectRequested },
        { openProjectId, &Listener::openProjectRequested },
        { saveProjectId, &Listener::saveProjectRequested },
        { saveProjectAsId, &Listener::saveProjectAsRequested },
        { loadSampleId, &Listener::loadSampleRequested },
        { toggleFullscreenId, &Listener::toggleFullscreenRequested },
        { settingsId, &Listener::settingsRequested },
        { importLegacyId, &Listener::importLegacyProjectRequested },
        { exportMixdownId, &Listener::exportMixdownRequested },
        { exportStemsId, &Listener::exportStemsRequested },
        { exportPadId, &Listener::exportPadRequested },
        { importSp12Id, &Listener::importSp12ProjectRequested },
        { exportSp12Id, &Listener::exportSp12Requested },
        { exportHfeId, &Listener::exportHfeRequested },
        { userManualId, &Listener::userManualRequested },
        { newsId, &Listener::newsRequested },
        { storeId, &Listener::storeRequested },
    };

    for (const auto& [itemId, operation] : plainItems)
    {
        if (itemId == id)
        {
            // The init capture copies the member pointer under its own name, since C++17 lambdas
            // cannot capture a structured binding directly.
            callListeners ([operation = operation] (Listener& l)
                           { (l.*operation)(); });
            return;
        }
    }

    if (id == newSp1200OriginalId || id == newSp1200ReissueId)
    {
        const auto variant = id == newSp1200OriginalId ? 1 : 2;
        callListeners ([variant] (Listener& l)
                       { l.newSp1200ProjectRequested (variant); });
    }
    else if (id >= firstViewId && id < firstViewId + numViews)
    {
        // The id carries the view index: 4360 - 4352 = 8 asks for the sample library.
        callListeners ([id] (Listener& l)
                       { l.showViewRequested (id - firstViewId); });
    }
    else if (id >= firstRecentId && id < firstRecentId + maxMenuEntries)
    {
        const auto index = id - firstRecentId;
        // Rejects an id beyond the stored list, which is empty until the File menu has been built.
        if (index < recentProjects.size())
        {
            // A copy, because a listener may cause the File menu to be rebuilt during the call,
            // which replaces recentProjects. The lambda's reference stays valid since
            // callListeners finishes before this scope ends.
            const auto file = recentProjects[index];
            callListeners ([&file] (Listener& l)
                           { l.openRecentProjectRequested (file); });
        }
    }
    else if (id >= firstUndoStepId && id < firstUndoStepId + maxMenuEntries)
    {
        // Offsets start at zero but step counts at one, so the entry next to "- Current -" means
        // one step.
        callListeners ([id] (Listener& l)
                       { l.undoStepsRequested (id - firstUndoStepId + 1); });
    }
    else if (id >= firstRedoStepId && id < firstRedoStepId + maxMenuEntries)
    {
        callListeners ([id] (Listener& l)
                       { l.redoStepsRequested (id - firstRedoStepId + 1); });
    }
}

// Copies everything the Edit menu needs out of the undo manager, so the result does not change
// with later edits.
AppMenuBarModel::UndoState AppMenuBarModel::makeUndoState (const juce::UndoManager& undoManager)
{
    const auto& manager = undoManager;
    UndoState state;
    state.canUndo = manager.canUndo();
    state.canRedo = manager.canRedo();
    state.undoDescription = manager.getUndoDescription();
    state.redoDescription = manager.getRedoDescription();
    state.undoDescriptions = manager.getUndoDescriptions();
    state.redoDescriptions = manager.getRedoDescriptions();
    return state;
}

juce::String AppMenuBarModel::makeWindowTitle (const juce::String& projectName, bool hasUnsavedChanges)
{
    // "Beat" with unsaved changes gives "Beat* - Tulo Studio".
    return (projectName.isEmpty() ? juce::String ("Untitled") : projectName) + (hasUnsavedChanges ? "*" : "") + " - Tulo Studio";
}
