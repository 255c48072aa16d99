// The verbs that save and replace the project, and what the view does with the document's
// notices.
#include "ui/machine/ProjectVerbs.h"

#include "diskimage/import/DiskImport.h"
#include "processor/PluginProcessor.h"
#include "processor/SettingsStore.h"
#include "project/document/AutosaveController.h"
#include "project/document/ProjectDocument.h"
#include "project/document/ProjectFileNames.h"
#include "project/document/ProjectFolders.h"
#include "state/Identifiers.h"
#include "state/MachineCounts.h"
#include "state/PadManager.h"
#include "state/PadParameters.h"
#include "ui/dialogs/ProjectLoadReport.h"
#include "ui/dialogs/ToastComponent.h"
#include "ui/face/MasterControlComponent.h"
#include "ui/face/MasterControlServices.h"
#include "ui/lcd/ProjectLcd.h"
#include "ui/machine/IncomingFiles.h"

namespace
{
constexpr const char* recentProjectsKey = "recentProjects";
// Counts the newest project too: the list starts with it, so at most nine older paths are kept
// behind it.
constexpr int maxRecentProjects = 10;
// The pause between two checks in runWhenAutosaveIdle.
constexpr int autosaveRetryMs = 100;
constexpr int busyMessageMs = 2000;
constexpr int cancelledMessageMs = 2500;

using tulo::project::LoadResult;
using tulo::project::ProjectDocument;

// The two kinds of save are told apart because callers treat them differently: a running explicit
// save makes a new save request return at once, while a quiet autosave makes it wait its turn.
bool saveRunning (const ProjectDocument& doc) { return doc.isSaving(); }
bool autosaveRunning (const ProjectDocument& doc) { return doc.isSavingQuietly(); }

/** The busy text that stops a project from being replaced now, or empty. */
juce::String replaceBlockedReason (const ProjectDocument& doc)
{
    // The order decides which text is shown when more than one job runs: export comes before
    // saving, and saving before loading.
    if (doc.isExporting())
        return "Export in progress";
    if (saveRunning (doc) || autosaveRunning (doc))
        return "Save in progress";
    if (doc.isLoading())
        return "Load in progress";
    return {};
}

juce::File documentsDirectory()
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
}

/** The projects folder when it exists, else Documents. */
juce::File projectsOrDocuments()
{
    const auto projects = tulo::project::projectsFolder();
    return projects.isDirectory() ? projects : documentsDirectory();
}
} // namespace

//==============================================================================
namespace tulo
{
ProjectVerbs::ProjectVerbs (PluginProcessor& processorToUse, juce::Component& viewToUse, ToastComponent& toastToUse, Host& hostToUse)
    : processor (processorToUse), view (viewToUse), toast (toastToUse), host (hostToUse)
{
}

ProjectVerbs::~ProjectVerbs() = default;

// Installs the callbacks through which files from outside reach this object. They hold weak
// references, so a call that comes after this object is gone finds null instead of a dangling
// pointer. The first two are registered under this as owner, the key that detach() passes to
// unregister.
void ProjectVerbs::attach()
{
    juce::WeakReference<ProjectVerbs> weak (this);
    incomingFiles::setFileHandler ([weak] (const juce::File& file)
                                   {
                                       // Whoever receives the file must dispose of it, so it is
                                       // discarded even when no object is left to open it.
                                       if (auto* verbs = weak.get())
                                           verbs->handleIncomingProjectFile (file);
                                       else
                                           incomingFiles::discard (file); },
                                   this);
    incomingFiles::setAcceptTest ([weak] (const juce::String& path)
                                  {
                                      // Lower-casing first makes the test ignore case: " DISK.HFE
                                      // " is accepted just like "disk.hfe".
                                      const auto trimmed = path.trim().toLowerCase();
                                      return weak != nullptr && (trimmed.endsWith (".sp12") || trimmed.endsWith (".hfe")); },
                                  this);
    incomingFiles::setFailureReporter ([weak] (const juce::String& path)
                                       {
                                           // Only the first 20 characters of the path go to the
                                           // LCD line.
                                           if (auto* verbs = weak.get())
                                               verbs->showLcdLines ({ "Cannot open file", path.substring (0, 20) }, cancelledMessageMs); });
}

void ProjectVerbs::detach()
{
    incomingFiles::unregister (this);
    // A file still waiting for its open is ours to dispose of.
    if (pendingIncomingFile != juce::File())
        incomingFiles::discard (std::exchange (pendingIncomingFile, {}));
}

void ProjectVerbs::showLcdLines (const juce::StringArray& lines, int durationMs)
{
    // The LCD is asked for on each call and may be null, in which case the message is dropped. The
    // three notices below follow the same rule.
    if (auto* lcd = host.getProjectLcd())
        lcd->showLcdLinesTransient (lines, durationMs);
}

void ProjectVerbs::onProjectLoaded (bool ok, const juce::String& nameOrMessage, int fixedCount, const juce::String& detail, const juce::String& secondDetail)
{
    if (auto* lcd = host.getProjectLcd())
        lcd->onProjectLoaded (ok, nameOrMessage, fixedCount, detail, secondDetail);
}

void ProjectVerbs::onProjectSaveFinished (bool ok, const juce::String& pathOrMessage)
{
    if (auto* lcd = host.getProjectLcd())
        lcd->onProjectSaveFinished (ok, pathOrMessage);
}

void ProjectVerbs::saveStarted()
{
    if (auto* lcd = host.getProjectLcd())
        lcd->onProjectSaveStarted();
}

void ProjectVerbs::takeFocusIfShowing()
{
    // JUCE expects a component to be showing when it grabs the keyboard focus, and a dialog may be
    // answered after the view was hidden.
    if (view.isShowing())
        view.grabKeyboardFocus();
}

project::ProjectDocument* ProjectVerbs::document() const
{
    return processor.getProjectDocument();
}

bool ProjectVerbs::isStandaloneHost() const
{
    return processor.isStandaloneWrapper();
}

//==============================================================================
// New project.

void ProjectVerbs::askUnsavedChanges (const juce::String& title, const juce::String& message, std::function<void (int)> onAnswer)
{
    // The box's order is Yes, No, Cancel; the answer is 1, 2, 0.
    MachinePrompts::Box box { MachinePrompts::Icon::warning, title, message, { "Yes", "No", "Cancel" } };
    // Turns the box's button index into the answer code: index 0 (Yes) gives 1, index 1 (No) gives
    // 2, and any other index gives 0, so an unexpected index counts as Cancel.
    host.getPrompts().showBox (box, &view, [onAnswer = std::move (onAnswer)] (int index)
                               {
                          if (onAnswer)
                              onAnswer (index == 0 ? 1 : index == 1 ? 2 : 0); });
}

// Starts a new project, asking about unsaved changes first. Variant 0 is a plain new project; a
// non-zero variant uses the SP-1200 wording, and startFreshProject applies that mode for 1 and 2.
// Saving before the switch has two stages: the follow-up is stored in afterSaveAction, and
// saveFinished runs it once the save has succeeded.
void ProjectVerbs::beginFreshProjectWithPrompt (int variant)
{
    auto* doc = document();
    // While the question is open, a second request is ignored instead of stacking another box over
    // it.
    if (doc == nullptr || newProjectPromptOpen)
        return;
    if (const auto busy = replaceBlockedReason (*doc); busy.isNotEmpty())
    {
        showLcdLines ({ "Cannot switch now", busy }, busyMessageMs);
        return;
    }
    if (! doc->isModified())
    {
        startFreshProject (variant);
        return;
    }

    // Set before the box is shown and cleared as the first step of the answer, before any early
    // return there; otherwise Cancel would block later requests for good.
    newProjectPromptOpen = true;
    const bool sp1200Form = variant != 0;
    const juce::String keptText = sp1200Form ? "Mode unchanged" : "No new project";
    juce::WeakReference<ProjectVerbs> safe (this);
    askUnsavedChanges (sp1200Form ? "Enable SP-1200 Mode" : "New Project",
                       sp1200Form ? "SP-1200 mode starts a new project. Save the current project first?" : "Save the current project before starting a new one?",
                       [safe, variant, keptText] (int answer)
                       {
                           if (safe == nullptr)
                               return;
                           safe->newProjectPromptOpen = false;
                           auto* d = safe->document();
                           if (answer == 0 || d == nullptr)
                               return;
                           if (answer == 2)
                           {
                               safe->startFreshProject (variant);
                               return;
                           }
                           // Yes needs a file to write to. An untitled project stops here with a
                           // hint, and the user repeats the request after naming it.
                           if (d->getCurrentFile() == juce::File())
                           {
                               safe->showLcdLines ({ "Name project first", keptText }, cancelledMessageMs);
                               return;
                           }
                           // Stored before the save begins, so that saveFinished finds it however
                           // soon the notice arrives.
                           safe->afterSaveAction = [safe, variant]
                           {
                               if (safe != nullptr)
                                   safe->startFreshProject (variant);
                           };
                           safe->guardExplicitSave ({}, [safe, keptText]
                                                    {
                                                        auto* project = safe->document();
                                                        const auto file = project->getCurrentFile();
                                                        const auto result = file != juce::File() ? project->saveTo (file) : project::LoadResult::failure ("Untitled");
                                                        // A save that fails right here must also drop the
                                                        // stored follow-up, or the next successful save,
                                                        // made for another reason, would replace the
                                                        // project.
                                                        if (! result.ok && safe != nullptr)
                                                        {
                                                            safe->afterSaveAction = nullptr;
                                                            safe->showLcdLines ({ "Save failed", keptText }, cancelledMessageMs);
                                                        } });
                       });
}

void ProjectVerbs::startFreshProject (int variant)
{
    // Variants 1 and 2 go through the SP-1200 set-up; any other value gives a plain new project.
    if (variant == 1 || variant == 2)
        applySp1200Mode (variant);
    else if (auto* doc = document())
        doc->newProject (true); // a refusal here is not shown
}

void ProjectVerbs::applySp1200Mode (int variant)
{
    auto* doc = document();
    // The new project comes first. If the document refuses it, the function leaves before touching
    // the pads or the setting, so the current project keeps its outputs and the mode stays as it
    // was.
    if (doc == nullptr || ! doc->newProject (false).ok)
        return;
    // The SP-1200's outputs: even pads on channel 7, odd pads on channel 8.
    for (int pad = 0; pad < numPads; ++pad)
        if (auto* parameters = processor.getPadManager().getPadParametersByIndex (pad))
            parameters->setChannelAssignment (pad % 2 == 0 ? 7 : 8);
    // Stores the variant itself, 1 or 2, and not just an on/off flag.
    processor.getSettingsStore().set (ids::sp1200Mode, variant);
}

//==============================================================================
// Saving.

void ProjectVerbs::guardExplicitSave (std::optional<juce::String> label, std::function<void()> action, std::function<void()> notSavedAction, std::function<void()> otherAction)
{
    juce::ignoreUnused (label, notSavedAction, otherAction);
    // The action runs synchronously, before this returns; an empty one is skipped.
    if (action)
        action();
}

// Runs the action at once when no autosave is in progress, or when there is no document; otherwise
// it checks again every 100 ms. With an autosave that ends after 250 ms, the checks at about 100
// and 200 ms wait again and the one at about 300 ms runs the action. The wait has no upper limit.
void ProjectVerbs::runWhenAutosaveIdle (std::function<void()> action)
{
    auto* doc = document();
    if (doc != nullptr && autosaveRunning (*doc))
    {
        juce::WeakReference<ProjectVerbs> safe (this);
        // The delayed call goes through the weak reference, so the action is dropped if this
        // object dies meanwhile. That is why callers may capture a plain this in the actions they
        // pass. The lambda is mutable so that the action can be moved on to the next round.
        juce::Timer::callAfterDelay (autosaveRetryMs, [safe, action = std::move (action)]() mutable
                                     {
                                         if (safe != nullptr)
                                             safe->runWhenAutosaveIdle (std::move (action)); });
        return;
    }
    if (action)
        action();
}

// Saves to the project's own file. An untitled project is sent to the name dialog, a running
// explicit save makes the request a no-op, and a running autosave postpones it.
void ProjectVerbs::saveProjectInPlace()
{
    auto* doc = document();
    if (doc == nullptr)
        return;
    if (doc->getCurrentFile() == juce::File())
    {
        // The dialog leads back through commitSaveProjectName, which sends a project that has no
        // file to saveProjectAsName.
        openSaveProjectNameDialog (doc->getName());
        return;
    }
    if (saveRunning (*doc))
        return;
    if (autosaveRunning (*doc))
    {
        // The whole function is run again, not just its last part, so the document, its file and
        // the running saves are checked afresh after the wait.
        runWhenAutosaveIdle ([this]
                             { saveProjectInPlace(); });
        return;
    }
    // Set before the save starts. performSaveAs does the same, while saveProjectCopyTo leaves the
    // option as it is.
    doc->setEmbedSettings (true);
    guardExplicitSave ({}, [this]
                       {
                           auto* d = document();
                           const auto file = d->getCurrentFile();
                           const auto result = file != juce::File() ? d->saveTo (file) : project::LoadResult::failure ("Untitled");
                           // Only a failure returned by the call is reported here; the successful
                           // end is shown by saveFinished.
                           if (! result.ok)
                               onProjectSaveFinished (false, result.message); });
}

// The opening name is captured beside the typed one, because commitSaveProjectName compares the
// two to tell a plain save from a rename.
void ProjectVerbs::openSaveProjectNameDialog (const juce::String& name)
{
    host.showNameDialog ("Save Project", name, [verbs = juce::WeakReference<ProjectVerbs> (this), name] (juce::String text)
                         {
                             if (verbs != nullptr)
                                 verbs->commitSaveProjectName (text, name); });
}

void ProjectVerbs::commitSaveProjectName (const juce::String& text, const juce::String& openedWith)
{
    const auto name = project::sanitiseFileName (text);
    if (name.isEmpty())
    {
        onProjectSaveFinished (false, "Name required");
        return;
    }
    auto* doc = document();
    // An unchanged name on a project that has a file saves to that file, wherever it lies. Opened
    // with "Beat", typing "Beat" saves in place, while "Beat 2" goes to the projects folder. The
    // typed text is compared after sanitising, so a name that sanitising alters counts as changed.
    if (doc != nullptr && doc->getCurrentFile() != juce::File() && name == openedWith)
        saveProjectInPlace();
    else
        saveProjectAsName (name);
}

// Saves under a name in the projects folder, which is created when needed. The name is sanitised
// here too, so callers may pass raw text; sanitising a second time is the price for those that
// already did.
void ProjectVerbs::saveProjectAsName (const juce::String& requested)
{
    auto* doc = document();
    if (doc == nullptr || saveRunning (*doc))
        return;
    const auto name = project::sanitiseFileName (requested);
    if (name.isEmpty())
    {
        onProjectSaveFinished (false, "Name required");
        return;
    }
    const auto folder = project::ensureFolder (project::projectsFolder());
    // Both an empty result and a path that is no folder mean that there is nowhere to write, so
    // the attempt ends before a file name is built.
    if (folder == juce::File() || ! folder.isDirectory())
    {
        onProjectSaveFinished (false, "Host blocks Docs\nuse the DAW session");
        return;
    }
    const auto fileName = name + ".tulo";
    const auto& current = doc->getCurrentFile();
    // Saving under the project's present name in its present folder is no overwrite of something
    // else, so it takes the in-place route and asks nothing.
    if (current.existsAsFile() && current.getFileName() == fileName && current.getParentDirectory() == folder)
    {
        saveProjectInPlace();
        return;
    }
    const auto target = folder.getChildFile (fileName);
    if (auto* panel = host.getMasterControl(); panel != nullptr && target.existsAsFile())
    {
        juce::WeakReference<ProjectVerbs> safe (this);
        panel->showConfirmPage ("Overwrite?", name, [safe, target, name]
                                {
                                    if (safe != nullptr)
                                        safe->performSaveAs (target, name); });
        return;
    }
    performSaveAs (target, name);
}

// The common last step of the named saves, reached from saveProjectAsName and from the file
// chooser. Any overwrite question has been settled by then, so this function asks none; a new
// caller has to do its own asking.
void ProjectVerbs::performSaveAs (const juce::File& file, const juce::String& name)
{
    auto* doc = document();
    if (doc == nullptr)
        return;
    if (autosaveRunning (*doc))
    {
        // File and name are captured by value, since the caller's references may be gone when the
        // autosave ends.
        runWhenAutosaveIdle ([this, file, name]
                             { performSaveAs (file, name); });
        return;
    }
    doc->setEmbedSettings (true);
    guardExplicitSave (name, [this, file, name]
                       {
                           const auto result = document()->saveAsNamed (file, name);
                           if (! result.ok)
                               onProjectSaveFinished (false, result.message); });
}

void ProjectVerbs::requestSaveProjectToDisk()
{
    auto* doc = document();
    if (doc == nullptr || saveRunning (*doc))
        return;
    auto initial = doc->getCurrentFile();
    // The suggestion is the project's own file if it has one. Otherwise it is built from the name:
    // an unnamed project is offered as "Untitled.tulo" in the projects folder, or in Documents
    // when that folder does not exist.
    if (initial == juce::File())
        initial = projectsOrDocuments().getChildFile ((doc->getName().isNotEmpty() ? doc->getName() : juce::String ("Untitled")) + ".tulo");

    // The chooser's own overwrite warning would name the typed file, not the ".tulo" one that
    // is written: the question is asked here, about the file that is replaced.
    MachinePrompts::Chooser request { "Save Project", initial, project::projectFilePattern(), juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles };
    juce::WeakReference<ProjectVerbs> safe (this);
    host.getPrompts().chooseFile (request, [safe] (const juce::File& chosen)
                                  {
                             if (safe == nullptr)
                                 return;
                             // An empty file means that the chooser was cancelled.
                             if (chosen == juce::File())
                             {
                                 safe->takeFocusIfShowing();
                                 return;
                             }
                             // The extension is replaced, not appended: both "Beat" and "Beat.wav"
                             // become "Beat.tulo". The checks below must therefore use this file
                             // and not the chosen one.
                             const auto file = chosen.withFileExtension ("tulo");
                             const auto name = project::sanitiseFileName (file.getFileNameWithoutExtension());
                             if (name.isEmpty())
                             {
                                 safe->toast.show ("Name required");
                                 return;
                             }
                             // Shared by the direct route and the overwrite box. It checks the
                             // weak reference itself, because the box may be answered much later
                             // than the chooser.
                             auto save = [safe, file, name]
                             {
                                 if (safe == nullptr)
                                     return;
                                 safe->performSaveAs (file, name);
                                 safe->takeFocusIfShowing();
                             };
                             const auto* project = safe->document();
                             // No question is needed for a file that does not exist yet, nor for
                             // the project's own file, which the user expects to be replaced.
                             if (! file.existsAsFile() || (project != nullptr && project->getCurrentFile() == file))
                             {
                                 save();
                                 return;
                             }
                             MachinePrompts::Box box { MachinePrompts::Icon::warning, "Overwrite?", "\"" + file.getFileName() + "\" already exists. Replace it?", { "Replace", "Cancel" } };
                             safe->host.getPrompts().showBox (box, &safe->view, [safe, save] (int answer)
                                                     {
                                                         // Index 0 is Replace. Every other answer leaves the
                                                         // file alone and only returns the keyboard focus.
                                                         if (answer == 0)
                                                             save();
                                                         else if (safe != nullptr)
                                                             safe->takeFocusIfShowing(); }); });
}

// Writes a copy through saveCopyAs. onFailure runs only when that call itself returns a failure; a
// failure that arrives later through saveFinished does not reach it.
void ProjectVerbs::saveProjectCopyTo (const juce::File& file, std::function<void()> onFailure)
{
    auto* doc = document();
    if (doc == nullptr)
        return;
    if (autosaveRunning (*doc))
    {
        runWhenAutosaveIdle ([this, file, onFailure = std::move (onFailure)]() mutable
                             { saveProjectCopyTo (file, std::move (onFailure)); });
        return;
    }
    // Set before the save, so that saveFinished shows the copy's path instead of the current
    // project file.
    savedDisplayPath = file;
    const auto result = doc->saveCopyAs (file);
    if (! result.ok)
    {
        // Cleared on failure, or the next ordinary save would be reported under the path of this
        // copy.
        savedDisplayPath = juce::File();
        onProjectSaveFinished (false, result.message);
        if (onFailure)
            onFailure();
    }
}

//==============================================================================
// Opening.

void ProjectVerbs::requestOpenProjectFromDisk (const juce::String& title, const juce::String& patterns)
{
    MachinePrompts::Chooser request { title, projectsOrDocuments(), patterns, juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles };
    juce::WeakReference<ProjectVerbs> safe (this);
    host.getPrompts().chooseFile (request, [safe] (const juce::File& chosen)
                                  {
                             if (safe == nullptr)
                                 return;
                             if (chosen != juce::File())
                                 safe->openProjectFile (chosen);
                             else
                                 safe->takeFocusIfShowing(); });
}

// Opens a file the user picked. With a master control panel, the panel confirms and loads; without
// one, the file goes straight to the import.
void ProjectVerbs::openProjectFile (const juce::File& file)
{
    if (file == juce::File())
        return;
    auto* panel = host.getMasterControl();
    if (panel == nullptr)
    {
        importSp1200Image (file);
        return;
    }
    // A load the panel started and no report yet, or a save running: the file waits for nothing.
    const auto& isSaving = panel->getServices().disk.isSaving;
    if (panel->isLoading() || (isSaving && isSaving()))
        return;
    // The load page is opened only when it is not already active, and before the confirmation is
    // requested.
    if (! panel->getPageFlags().loadProjectPageActive)
        panel->openLoadProjectPage();
    panel->confirmThenLoad (file);
}

// Takes charge of a file that came from outside. Each path must either pass the file on or discard
// it: a missing document, a busy document and a cancelled question discard it, openFileNow records
// it as pending, and a save in between parks it in openAfterSaveFile.
void ProjectVerbs::handleIncomingProjectFile (const juce::File& file)
{
    auto* doc = document();
    if (doc == nullptr)
    {
        incomingFiles::discard (file);
        return;
    }
    if (const auto busy = replaceBlockedReason (*doc); busy.isNotEmpty())
    {
        showLcdLines ({ "Cannot open now", busy }, busyMessageMs);
        incomingFiles::discard (file);
        return;
    }
    // With nothing to lose, the file replaces the project without a question.
    if (! doc->isModified())
    {
        openFileNow (file);
        return;
    }

    juce::WeakReference<ProjectVerbs> safe (this);
    auto shared = std::make_shared<juce::File> (file);
    askUnsavedChanges ("Unsaved Changes", "Do you want to save before opening another project?", [safe, shared] (int answer)
                       {
                           // The box may outlive this object. The file is then discarded as if the
                           // user had cancelled.
                           auto* d = safe != nullptr ? safe->document() : nullptr;
                           if (d == nullptr || answer == 0)
                           {
                               incomingFiles::discard (*shared);
                               return;
                           }
                           if (answer == 2)
                           {
                               safe->openFileNow (*shared);
                               return;
                           }
                           // Parked before the checks below, because reportOpenCancelled takes the
                           // file from this member. If the save is accepted, it stays there until
                           // saveFinished opens or discards it.
                           safe->openAfterSaveFile = *shared;
                           if (d->getCurrentFile() == juce::File())
                           {
                               safe->reportOpenCancelled ("Name project first");
                               return;
                           }
                           safe->guardExplicitSave ({}, [safe]
                                                    {
                                                        auto* project = safe->document();
                                                        if (! project->saveTo (project->getCurrentFile()).ok)
                                                            safe->reportOpenCancelled ("Save failed"); }); });
}

void ProjectVerbs::reportOpenCancelled (const juce::String& reason)
{
    // The exchange empties the member in the same step, so a later save cannot open a file whose
    // opening was cancelled.
    const auto file = std::exchange (openAfterSaveFile, {});
    showLcdLines ({ reason, "Open cancelled" }, cancelledMessageMs);
    incomingFiles::discard (file);
}

void ProjectVerbs::openFileNow (const juce::File& file)
{
    // Recorded before the file is handed on, so that releaseIncomingFile recognises it when the
    // load ends and detach() can discard it if that never happens.
    pendingIncomingFile = file;
    // The type tests run from the special to the general: disk images first, then legacy projects,
    // and whatever is left goes to the panel's normal load.
    if (sp1200::isSp12ImageFile (file) || sp1200::isHfeImageFile (file))
        beginSp12Import (file);
    else if (project::isLegacyProjectFile (file))
        reportImportResult (file);
    else if (auto* panel = host.getMasterControl())
        panel->startLoad (file);
    else
        importSp1200Image (file);
}

void ProjectVerbs::releaseIncomingFile (const juce::File& file)
{
    // Only the file recorded as pending is discarded. A project the user opened from disk also
    // ends up here after loading, but its path does not match, so it is left in place.
    if (pendingIncomingFile != juce::File() && pendingIncomingFile.getFullPathName() == file.getFullPathName())
        incomingFiles::discard (std::exchange (pendingIncomingFile, {}));
}

//==============================================================================
// The document's notices.

void ProjectVerbs::documentChanged()
{
    if (isStandaloneHost())
        return;
    // The document sends this notice for changes of many kinds; comparing with lastRecentPath
    // keeps the settings file from being opened again while the project file stays the same.
    if (auto* doc = document(); doc != nullptr && doc->getCurrentFile() != juce::File() && doc->getCurrentFile().getFullPathName() != lastRecentPath)
        rememberRecentProject (doc->getCurrentFile());
}

void ProjectVerbs::loadFinished (const project::LoadResult& result)
{
    // A host may restore the state on its own thread: the LCD, the pending files and the
    // follow-up belong to the message thread.
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        reportLoadEnd (result, true);
        return;
    }
    juce::WeakReference<ProjectVerbs> weak (this);
    // The result is captured by value, because the reference ends with this call. The false tells
    // reportLoadEnd that it runs later, outside the document's own call.
    juce::MessageManager::callAsync ([weak, result]
                                     {
                                         if (auto* verbs = weak.get())
                                             verbs->reportLoadEnd (result, false); });
}

void ProjectVerbs::reportLoadEnd (const project::LoadResult& result, bool calledOnMessageThread)
{
    // No pending file means that the load was not recorded in pendingLoadFile, as with a state
    // restored by the host. There is then nothing to report by name, and only the recovery offer
    // is considered.
    if (pendingLoadFile != juce::File())
    {
        // Taken out before the reports, so that the next load to end is not reported under this
        // file's name.
        const auto file = std::exchange (pendingLoadFile, {});
        showLoadReport (result, file);
        host.showLoadDialogReport (result, ProjectLoadKind::load, file.getFileNameWithoutExtension(), {}, false);
        // Released last, after both reports have used the file.
        releaseIncomingFile (file);
    }
    // Called directly, a checkpoint restore is still applying: no offer over it.
    auto* doc = document();
    if (calledOnMessageThread && doc != nullptr && doc->isRestoring())
        return;
    maybeOfferPluginRecovery();
}

// Runs on each layout but acts once, at the first one with a real size. Empty bounds do not count,
// so the recovery box waits until the view has an area to appear over.
void ProjectVerbs::noteLayout()
{
    if (firstLayoutSeen || view.getLocalBounds().isEmpty())
        return;
    firstLayoutSeen = true;
    maybeOfferPluginRecovery();
}

// Ends a save: first it reports the result, then it runs what was waiting for it, an incoming file
// to open or a new project to start. Each waiting item is taken out of its member before use, so a
// save begun by the follow-up does not run it twice. After a failure the items are dropped, not
// kept for another try.
void ProjectVerbs::saveFinished (const project::LoadResult& result)
{
    auto* doc = document();
    // A copy's path wins over the project's own file. It is cleared in the next step, so it serves
    // for one save only.
    const auto path = savedDisplayPath != juce::File() ? savedDisplayPath : (doc != nullptr ? doc->getCurrentFile() : juce::File());
    savedDisplayPath = juce::File();
    onProjectSaveFinished (result.ok, result.ok ? path.getFullPathName() : result.message);

    if (openAfterSaveFile != juce::File())
    {
        const auto file = std::exchange (openAfterSaveFile, {});
        if (result.ok)
        {
            openFileNow (file);
        }
        else
        {
            showLcdLines ({ "Save failed", "Open cancelled" }, cancelledMessageMs);
            // The project was not saved, so the incoming file is given up instead of replacing it.
            incomingFiles::discard (file);
        }
    }
    if (afterSaveAction)
    {
        const auto action = std::exchange (afterSaveAction, {});
        if (result.ok)
            action();
        else
            showLcdLines ({ "Save failed", "Mode unchanged" }, cancelledMessageMs);
    }
}

void ProjectVerbs::showLoadReport (const project::LoadResult& result, const juce::File& file)
{
    takeFocusIfShowing();
    if (! result.ok)
    {
        onProjectLoaded (false, result.message);
        return;
    }
    const auto* doc = document();
    // The details come from the document's last read report; without a document, a default report
    // stands in.
    const auto report = doc != nullptr ? doc->getLastReadReport() : project::ReadReport();
    juce::String detail;
    // There is room for one detail, so the first match wins: a project with two pads missing that
    // was also updated shows "2 pads missing" and not the update.
    if (report.missingPads == 1)
        detail = "1 pad missing";
    else if (report.missingPads > 1)
        detail = juce::String (report.missingPads) + " pads missing";
    else if (report.updated)
        detail = "Updated from v" + juce::String (report.formatVersion);
    else if (report.newerFormat)
        detail = "Newer format kept";
    // Repaired and dropped items are shown as one number: 3 fixed and 1 dropped give 4.
    onProjectLoaded (true, file.getFileNameWithoutExtension(), report.fixedCount + report.droppedCount, detail);
}

//==============================================================================
// Recent projects and recovery.

void ProjectVerbs::rememberRecentProject (const juce::File& file)
{
    // Noted before the settings are touched, so documentChanged does not come back for the same
    // path.
    lastRecentPath = file.getFullPathName();
    // Held from the read to the write, so that another user of the same lock cannot change the
    // list in between and have its entry overwritten.
    const juce::ScopedLock fileLock (SettingsStore::fileLock());
    juce::PropertiesFile settings (SettingsStore::makeOptions());
    const auto before = settings.getValue (recentProjectsKey);
    // The list is rebuilt with the current project in front. From A, B, C, opening B gives B, A,
    // C, since the old B is skipped below.
    juce::StringArray list { lastRecentPath };
    for (const auto& path : project::parseRecentList (before))
    {
        if (list.size() >= maxRecentProjects)
            break;
        const auto entry = path.trim();
        // Entries whose file is gone are dropped for good here. The absolute-path test comes
        // before the File is built, because JUCE asserts on relative paths.
        if (entry.isNotEmpty() && entry != lastRecentPath && juce::File::isAbsolutePath (entry) && juce::File (entry).existsAsFile())
            list.add (entry);
    }
    const auto after = list.joinIntoString ("\n");
    // Reopening the project that already heads the list usually yields the same text, and then the
    // settings file is not written.
    if (after != before)
    {
        settings.setValue (recentProjectsKey, after);
        settings.saveIfNeeded();
    }
}

// Returns the recent files that still exist, in stored order. Unlike rememberRecentProject, it
// skips stale entries without removing them from the settings.
juce::Array<juce::File> ProjectVerbs::recentProjects()
{
    const juce::ScopedLock fileLock (SettingsStore::fileLock());
    juce::PropertiesFile settings (SettingsStore::makeOptions());
    juce::Array<juce::File> files;
    for (const auto& line : project::parseRecentList (settings.getValue (recentProjectsKey)))
    {
        const auto path = line.trim();
        if (path.isEmpty() || ! juce::File::isAbsolutePath (path))
            continue;
        const juce::File file (path);
        if (file.existsAsFile())
            files.addIfNotAlreadyThere (file);
    }
    // The projects folder is added last even when there are no recent files, so the result always
    // has at least one entry, which may be a folder.
    files.addIfNotAlreadyThere (project::projectsFolder());
    return files;
}

// Called both at the first layout and after loads, whichever comes first. A modified project is
// left alone, because recovering would replace its changes.
void ProjectVerbs::maybeOfferPluginRecovery()
{
    auto* doc = document();
    if (recoveryOffered || isStandaloneHost() || doc == nullptr || doc->isModified())
        return;
    auto candidate = project::AutosaveController::findRecoverableAutosave (project::autosaveFolder());
    if (! candidate.has_value())
        return;

    // Set only once a candidate is found, so earlier calls that found none do not use up the
    // single offer. It is set before the box opens, so a load that ends meanwhile cannot open a
    // second one.
    recoveryOffered = true;
    MachinePrompts::Box box { MachinePrompts::Icon::question, "Recover unsaved project", "Recover unsaved project \"" + candidate->displayName + "\"?", { "Recover", "Discard", "Later" } };
    juce::WeakReference<ProjectVerbs> safe (this);
    host.getPrompts().showBox (box, &view, [safe, found = *candidate] (int answer)
                               {
                          auto* d = safe != nullptr ? safe->document() : nullptr;
                          if (d == nullptr)
                              return;
                          if (answer == 0)
                          {
                              if (d->loadRecoveredFile (found.autosaveFile, found.projectFile).ok)
                              {
                                  // Done only after the recovery has succeeded, so that the
                                  // autosave controller takes over the file the project now comes
                                  // from.
                                  if (auto* autosave = safe->processor.getAutosaveController())
                                      autosave->adoptFile (found.autosaveFile);
                                  safe->toast.show ("Recovered " + found.displayName);
                              }
                              else
                              {
                                  safe->toast.show ("Recover failed");
                              }
                          }
                          else if (answer == 1)
                          {
                              // Only Discard removes the file. Later, or any other answer, leaves
                              // it where it is, though this object does not ask again.
                              project::AutosaveController::discardAutosaveFile (found.autosaveFile);
                          } });
}
} // namespace tulo
