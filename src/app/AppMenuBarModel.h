#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

/** The one description of the program's menus: the standalone window shows it as its menu bar,
    the plug-in editor as a pop-up. Menus are built each time they open from three providers
    that the owner installs; a chosen item becomes one call on the listeners. `pluginMode`
    leaves out what only the standalone program can do and blanks most shortcut texts.

    Message thread only. */
class AppMenuBarModel : public juce::MenuBarModel
{
public:
    struct UndoState
    {
        bool canUndo = false;
        bool canRedo = false;
        juce::String undoDescription;
        juce::String redoDescription;
        juce::StringArray undoDescriptions; // most recent first
        juce::StringArray redoDescriptions; // next first
    };

    struct ProjectMenuState
    {
        juce::String projectName;
        bool isUntitled = true;
        bool isBusy = false; // a save or an export runs
    };

    /** Every operation does nothing unless overridden. */
    struct Listener
    {
        virtual ~Listener() = default;
        virtual void audioSettingsRequested() {}
        virtual void saveProjectRequested() {}
        virtual void saveProjectAsRequested() {}
        virtual void newProjectRequested() {}
        virtual void openProjectRequested() {}
        virtual void openRecentProjectRequested (const juce::File&) {}
        virtual void newSp1200ProjectRequested (int /*variant: 1 Original, 2 Reissue*/) {}
        virtual void importLegacyProjectRequested() {}
        virtual void importSp12ProjectRequested() {}
        virtual void exportMixdownRequested() {}
        virtual void exportStemsRequested() {}
        virtual void exportPadRequested() {}
        virtual void exportSp12Requested() {}
        virtual void exportHfeRequested() {}
        virtual void quitRequested() {}
        virtual void aboutRequested() {}
        virtual void userManualRequested() {}
        virtual void newsRequested() {}
        virtual void undoRequested() {}
        virtual void redoRequested() {}
        virtual void undoStepsRequested (int /*steps*/) {}
        virtual void redoStepsRequested (int /*steps*/) {}
        virtual void loadSampleRequested() {}
        virtual void toggleFullscreenRequested() {}
        virtual void showViewRequested (int /*viewIndex*/) {}
        virtual void storeRequested() {}
        virtual void settingsRequested() {}
    };

    /** Menu item ids; the recent, view and history ranges start at their first entry. */
    enum ItemId
    {
        audioSettingsId = 4097,
        quitId = 4100,
        undoId = 4101,
        redoId = 4102,
        aboutId = 4103,
        newProjectId = 4104,
        openProjectId = 4105,
        saveProjectId = 4106,
        saveProjectAsId = 4107,
        loadSampleId = 4108,
        toggleFullscreenId = 4109,
        settingsId = 4110,
        noRecentProjectsId = 4111,
        currentHistoryId = 4112,
        noEditsId = 4113,
        importLegacyId = 4114,
        exportMixdownId = 4115,
        exportStemsId = 4116,
        exportPadId = 4117,
        importSp12Id = 4118,
        exportSp12Id = 4119,
        exportHfeId = 4120,
        newSp1200OriginalId = 4123,
        newSp1200ReissueId = 4124,
        userManualId = 4125,
        newsId = 4126,
        storeId = 4127,
        firstViewId = 4352,
        firstRecentId = 4608,
        firstUndoStepId = 8192,
        firstRedoStepId = 8448
    };

    static constexpr int maxMenuEntries = 10;
    static constexpr int numViews = 10;

    AppMenuBarModel();
    ~AppMenuBarModel() override;

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    std::function<UndoState()> undoStateProvider;
    std::function<ProjectMenuState()> projectStateProvider;
    std::function<juce::Array<juce::File>()> recentProjectsProvider;
    /** Whether a view index of the View menu opens anything; empty: every one does. */
    std::function<bool (int viewIndex)> viewAvailableProvider;
    bool pluginMode = false;

    juce::StringArray getMenuBarNames() override;
    juce::PopupMenu getMenuForIndex (int topLevelMenuIndex, const juce::String& menuName) override;
    void menuItemSelected (int menuItemID, int topLevelMenuIndex) override;

    static UndoState makeUndoState (const juce::UndoManager& undoManager);
    /** "Untitled" for an empty name, "*" for unsaved changes, then " - Tulo Studio". */
    static juce::String makeWindowTitle (const juce::String& projectName, bool hasUnsavedChanges);

private:
    juce::PopupMenu makeFileMenu();
    juce::PopupMenu makeEditMenu() const;
    juce::PopupMenu makeViewMenu() const;
    juce::PopupMenu makeOptionsMenu() const;
    juce::PopupMenu makeHelpMenu() const;
    static void addHistoryMenu (juce::PopupMenu& menu, const UndoState& state);
    void addViewItem (juce::PopupMenu& menu, int viewIndex, const juce::String& text) const;
    /** "Ctrl+" and the key, blank in plug-in mode. */
    juce::String shortcutText (const juce::String& key) const;

    /** Calls every listener in registration order; one removed meanwhile is skipped. */
    void callListeners (const std::function<void (Listener&)>& call);

    std::vector<Listener*> listeners;
    juce::Array<juce::File> recentProjects; // the list the File menu last showed

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AppMenuBarModel)
};
