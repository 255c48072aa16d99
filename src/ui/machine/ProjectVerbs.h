#pragma once

#include "project/format/LoadResult.h"
#include "ui/machine/MachineVerbsHost.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>

class PluginProcessor;

namespace tulo
{
class MasterControlComponent;
class ToastComponent;

namespace project
{
    class ProjectDocument;
} // namespace project

/** The machine view's file verbs: a new project, saving, opening, the SP-1200 and legacy
    imports, the recent projects and the plug-in's recovery offer, and what the view does with
    the document's load and save notices. Message thread, except where a member says so. */
class ProjectVerbs final
{
public:
    /** What the verbs ask of the machine view around them, beyond its prompts and LCD. */
    class Host : public MachineVerbsHost
    {
    public:
        virtual MasterControlComponent* getMasterControl() = 0;
        /** The name dialog with its title, text and commit. */
        virtual void showNameDialog (const juce::String& title, const juce::String& text, std::function<void (juce::String)> commit) = 0;
        /** The load dialog's progress form; a progress that shows is not restarted. */
        virtual void showLoadDialogProgress (int kind, const juce::String& name) = 0;
        virtual void showLoadDialogReport (const project::LoadResult& result, int kind, const juce::String& name, const juce::StringArray& reportLines, bool skipWhileProgress) = 0;
        /** An import's second step on the load dialog, while it shows that import's progress. */
        virtual void advanceLoadDialogImport (int kind) = 0;
    };

    /** `view` is what the questions are asked over and what takes the keyboard back. */
    ProjectVerbs (PluginProcessor& processor, juce::Component& view, ToastComponent& toast, Host& host);
    ~ProjectVerbs();

    /** Takes the incoming-file hand-off; `detach` lets go of it and of a file still waiting. */
    void attach();
    void detach();

    //==============================================================================
    // New project.

    /** 0 plain new project, 1 SP-1200 Original, 2 SP-1200 Reissue; asks first when the
        project has unsaved changes. */
    void beginFreshProjectWithPrompt (int variant);
    bool isFreshProjectPromptRunning() const noexcept { return newProjectPromptOpen; }
    void startFreshProject (int variant);
    void applySp1200Mode (int variant);

    //==============================================================================
    // Saving.

    /** The gate of every explicit save: runs `action`; the other two are released unrun. */
    void guardExplicitSave (std::optional<juce::String> label, std::function<void()> action, std::function<void()> notSavedAction = {}, std::function<void()> otherAction = {});
    void requestSaveProjectToDisk();
    void saveProjectInPlace();
    /** Without the name dialog nothing opens; `commitSaveProjectName` is its commit. */
    void openSaveProjectNameDialog (const juce::String& name);
    void commitSaveProjectName (const juce::String& text, const juce::String& openedWith);
    void saveProjectAsName (const juce::String& name);
    /** A copy of the project; the project keeps its own file and name. */
    void saveProjectCopyTo (const juce::File& file, std::function<void()> onFailure);
    /** Runs the action once no autosave runs, retrying every 100 ms; dropped with the verbs. */
    void runWhenAutosaveIdle (std::function<void()> action);

    //==============================================================================
    // Opening, and the imports (ProjectVerbsImports.cpp).

    void requestOpenProjectFromDisk (const juce::String& title, const juce::String& patterns);
    void openProjectFile (const juce::File& file);
    /** The file loader: project folders, disk images and project files. */
    void importSp1200Image (const juce::File& file);
    /** The handler of the incoming-file hand-off. */
    void handleIncomingProjectFile (const juce::File& file);
    void openFileNow (const juce::File& file);
    void beginSp12Import (const juce::File& file);
    /** The disk image's conversion at once, without the master control's staged display. */
    void importDiskImageNow (const juce::File& file);
    /** The legacy import the standalone window asks for; refused while the master control
        shows a load. */
    void reportImportResult (const juce::File& file);
    void announceImportResult (const project::LoadResult& result, const juce::String& name, const juce::StringArray& reportLines);
    bool isImportInProgress() const noexcept { return importInProgress; }
    /** Asks for a sound file and loads it onto the pad selected when asked, as one undoable
        step; a cancelled chooser loads nothing. */
    void launchSampleFromFilePicker();
    /** The chooser behind it, for any pad (the pad menu's Load Sound). */
    void chooseSampleFileForPad (int pad);

    //==============================================================================
    // What the document tells the view. `loadFinished` may come on any thread.

    void documentChanged();
    void loadFinished (const project::LoadResult& result);
    void saveStarted();
    void saveFinished (const project::LoadResult& result);
    void showLoadReport (const project::LoadResult& result, const juce::File& file);
    /** The plug-in's offer to bring back an unsaved project from its recovery copy. */
    void maybeOfferPluginRecovery();
    /** The view's first layout with a size makes the recovery offer. */
    void noteLayout();
    /** Shows the lines for a while on the LCD; nothing without one. */
    void showLcdLines (const juce::StringArray& lines, int durationMs);

    void rememberRecentProject (const juce::File& file);
    /** The recent project files kept under "recentProjects", most recent first, then the
        projects folder. */
    static juce::Array<juce::File> recentProjects();

private:
    project::ProjectDocument* document() const;
    bool isStandaloneHost() const;
    void takeFocusIfShowing();
    /** Yes/No/Cancel: `onAnswer` gets 1, 2 or 0. */
    void askUnsavedChanges (const juce::String& title, const juce::String& message, std::function<void (int)> onAnswer);
    void performSaveAs (const juce::File& file, const juce::String& name);
    void releaseIncomingFile (const juce::File& file);
    void reportOpenCancelled (const juce::String& reason);
    void startLegacyImport (const juce::File& file);
    void finishLegacyImport (const juce::File& file);
    void refuseFile (const juce::File& file, const juce::String& message);
    void reportLoadEnd (const project::LoadResult& result, bool calledOnMessageThread);
    void onProjectLoaded (bool ok, const juce::String& nameOrMessage, int fixedCount = 0, const juce::String& detail = {}, const juce::String& secondDetail = {});
    void onProjectSaveFinished (bool ok, const juce::String& pathOrMessage);

    PluginProcessor& processor;
    juce::Component& view;
    ToastComponent& toast;
    Host& host;
    juce::File pendingLoadFile, pendingIncomingFile, openAfterSaveFile, savedDisplayPath;
    std::function<void()> afterSaveAction;
    juce::String lastRecentPath;
    bool newProjectPromptOpen = false;
    bool importInProgress = false;
    bool recoveryOffered = false;
    bool firstLayoutSeen = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ProjectVerbs)
    JUCE_DECLARE_NON_COPYABLE (ProjectVerbs)
};
} // namespace tulo
