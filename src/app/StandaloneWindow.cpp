#include "StandaloneWindow.h"

#include "AboutPanel.h"
#include "PluginEditor.h"
#include "StandaloneMenuBar.h"
#include "WindowPlacement.h"

#include "diskimage/import/DiskImport.h"
#include "edit/EditHistory.h"
#include "processor/PluginProcessor.h"
#include "processor/SettingsStore.h"
#include "project/document/AutosaveController.h"
#include "project/document/ExportPlan.h"
#include "project/document/ProjectFileNames.h"
#include "project/document/ProjectFolders.h"
#include "state/Identifiers.h"
#include "state/PadManager.h"
#include "state/PadParameters.h"
#include "ui/face/MasterControlComponent.h"
#include "ui/machine/ExportVerbs.h"
#include "ui/machine/MachineView.h"
#include "ui/machine/ProjectVerbs.h"
#if JUCE_LINUX
#include "ui/face/X11Keyboard.h"
#endif

#include <juce_audio_utils/juce_audio_utils.h>

#include <cstdint>

namespace
{
constexpr const char* windowXKey = "windowX";
constexpr const char* windowYKey = "windowY";
constexpr const char* windowWidthKey = "windowWidth";
constexpr const char* windowHeightKey = "windowHeight";
constexpr const char* windowFullscreenKey = "windowFullscreen";
constexpr const char* recentProjectsKey = "recentProjects";
constexpr const char* programName = "Tulo Studio";
constexpr const char* versionText = "3.0.0";
// The maker's web service has no address here yet: the manual link opens nothing until one is set.
constexpr const char* manualSite = "";

// The framework chooser flags the commands use.
constexpr int openFlags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;
constexpr int saveFlags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                          | juce::FileBrowserComponent::warnAboutOverwriting;

/** Holds the settings store's two locks around a reload, change and write of the properties
    file, which the store and every other instance write too. */
void updatePropertiesFile (juce::PropertiesFile& file, const std::function<void (juce::PropertiesFile&)>& change)
{
    const juce::ScopedLock fileLock (tulo::SettingsStore::fileLock());
    const juce::InterProcessLock::ScopedLockType processLock (tulo::SettingsStore::processLock());
    file.reload();
    change (file);
    file.saveIfNeeded();
}

/** Lets the machine view ask through the window's prompts, which outlive it. */
struct ForwardedPrompts final : MachinePrompts
{
    explicit ForwardedPrompts (ShellPrompts& target) : prompts (target) {}

    void showBox (const Box& box, juce::Component* associatedWith, std::function<void (int)> onAnswer) override
    {
        prompts.showBox (box, associatedWith, std::move (onAnswer));
    }

    void chooseFile (const Chooser& chooser, std::function<void (const juce::File&)> onChosen) override
    {
        prompts.chooseFile (chooser, std::move (onChosen));
    }

    ShellPrompts& prompts;
};

juce::File startFolder()
{
    const auto projects = tulo::project::ensureFolder (tulo::project::projectsFolder());
    return projects != juce::File() ? projects : tulo::project::documentsFolder();
}
} // namespace

StandaloneWindow::StandaloneWindow (Services services)
    : juce::DocumentWindow (programName, juce::Colour (0xff000000), juce::DocumentWindow::allButtons, services.onDesktop),
      processor (services.processor),
      deviceManager (services.deviceManager),
      inputChannels (services.inputChannels),
      appProperties (services.properties),
      prompts (*services.prompts),
      quitFunction (std::move (services.quitApplication))
{
    setUsingNativeTitleBar (true);
    setResizable (true, false);
    setResizeLimits (minWidth, minHeight, maxWidth, maxHeight);
    menuModel.addListener (this);

    if (processor != nullptr)
    {
        auto& history = processor->getEditHistory();
        menuModel.undoStateProvider = [&history]
        { return AppMenuBarModel::makeUndoState (history.getUndoManager()); };
        history.addChangeListener (this);

        document = processor->getProjectDocument();
        menuModel.projectStateProvider = [this]
        {
            AppMenuBarModel::ProjectMenuState state;
            if (document != nullptr)
            {
                state.projectName = document->getName();
                state.isUntitled = document->getCurrentFile() == juce::File();
                state.isBusy = document->isSaving() || document->isExporting();
            }
            return state;
        };
        if (document != nullptr)
        {
            document->addListener (this);
            refreshTitle();
        }
    }
    menuModel.recentProjectsProvider = [this]
    { return getRecentProjects(); };
    menuModel.viewAvailableProvider = [this] (int viewIndex)
    {
        const auto* machineEditor = dynamic_cast<const PluginEditor*> (editor);
        return machineEditor != nullptr && machineEditor->canShowMenuView (viewIndex);
    };
    setMenuBar (&menuModel);
    setMenuBarComponent (new StandaloneMenuBar (&menuModel));

    if (processor != nullptr)
    {
        editor = processor->createEditorIfNeeded();
        if (editor != nullptr)
            setContentOwned (editor, true);
        installMachineOverrides();
    }

    restoreWindowState();
    setVisible (true);
}

StandaloneWindow::~StandaloneWindow()
{
    if (processor != nullptr)
        processor->getEditHistory().removeChangeListener (this);
    if (document != nullptr)
        document->removeListener (this);
    saveWindowState();
    setMenuBar (nullptr);
    menuModel.removeListener (this);
    if (editor != nullptr && processor != nullptr)
        processor->editorBeingDeleted (editor);
    clearContentComponent();
}

void StandaloneWindow::quitApplication()
{
    if (quitFunction)
        quitFunction();
    else if (auto* app = juce::JUCEApplicationBase::getInstance())
        app->quit();
}

//==============================================================================
void StandaloneWindow::saveWindowState()
{
    if (appProperties == nullptr)
        return;
    const auto bounds = getBounds();
    updatePropertiesFile (*appProperties, [this, bounds] (juce::PropertiesFile& file)
                          {
                              file.setValue (windowXKey, bounds.getX());
                              file.setValue (windowYKey, bounds.getY());
                              file.setValue (windowWidthKey, bounds.getWidth());
                              file.setValue (windowHeightKey, bounds.getHeight());
                              file.setValue (windowFullscreenKey, isFullscreen); });
}

void StandaloneWindow::restoreWindowState()
{
    if (appProperties == nullptr)
    {
        centreWindow (defaultWidth, defaultHeight);
        return;
    }

    const auto x = appProperties->getIntValue (windowXKey, -1);
    const auto y = appProperties->getIntValue (windowYKey, -1);
    const auto w = juce::jlimit (minWidth, maxWidth, appProperties->getIntValue (windowWidthKey, defaultWidth));
    const auto h = juce::jlimit (minHeight, maxHeight, appProperties->getIntValue (windowHeightKey, defaultHeight));
    const auto storedFullscreen = appProperties->getBoolValue (windowFullscreenKey, false);

    // Kept only where its title and menu bar can be reached; else moved onto a display.
    if (const auto displays = WindowPlacement::currentDisplays(); displays.isEmpty())
        centreWindow (w, h);
    else
        setBounds (WindowPlacement::place ({ x, y, w, h }, displays, titleHeight()));

    if (storedFullscreen)
        toggleFullscreen();
}

void StandaloneWindow::centreWindow (int width, int height)
{
    // Off a display (a window kept off the desktop) there is nothing to centre on.
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        setBounds (WindowPlacement::centredIn (display->userArea, width, height, titleHeight()));
    else
        setSize (width, height);
}

int StandaloneWindow::titleHeight() const
{
    // The window manager's frame once it has told it; before that the room a title bar takes.
    if (auto* peer = getPeer())
        if (const auto frame = peer->getFrameSizeIfPresent(); frame && frame->getTop() > 0)
            return frame->getTop();
    return WindowPlacement::titleAllowance;
}

void StandaloneWindow::toggleFullscreen()
{
    if (isFullscreen)
    {
        isFullscreen = false;
        if (isOnDesktop())
            setFullScreen (false);
        setBounds (savedBounds);
    }
    else
    {
        savedBounds = getBounds();
        isFullscreen = true;
        if (isOnDesktop())
            setFullScreen (true);
    }
}

void StandaloneWindow::closeButtonPressed()
{
    saveWindowState();
    requestQuit();
}

void StandaloneWindow::focusGained (FocusChangeType cause)
{
    // The window's peer may hand the keyboard to the window itself over a field just clicked.
    if (auto* machineEditor = dynamic_cast<PluginEditor*> (editor))
        machineEditor->windowFocusMoved (cause);
}

bool StandaloneWindow::keyPressed (const juce::KeyPress& key)
{
    const auto modifiers = key.getModifiers();
    if (key.getKeyCode() == juce::KeyPress::F11Key && ! modifiers.isShiftDown() && ! modifiers.isCtrlDown() && ! modifiers.isAltDown())
    {
        toggleFullscreen();
        return true;
    }
    // The menu's shortcut: the same flow as its Quit item, unsaved changes asked about first.
    const auto upper = juce::CharacterFunctions::toUpperCase (static_cast<juce::juce_wchar> (key.getKeyCode()));
    if (upper == 'Q' && modifiers.isCtrlDown() && ! modifiers.isShiftDown() && ! modifiers.isAltDown())
    {
        quitRequested();
        return true;
    }
    // A shortcut the window itself is given came while nothing inside it had the keyboard: a
    // dialog that just closed gave the window the X focus before the framework gave the keyboard
    // back to the editor. The editor takes the keyboard, and the shortcut. A plain key then may
    // be one meant for the dialog that has gone (its Escape): it plays nothing.
    const auto* focused = juce::Component::getCurrentlyFocusedComponent();
    if (editor != nullptr && modifiers.isCtrlDown() && (focused == nullptr || focused == this) && ! isCurrentlyBlockedByAnotherModalComponent())
    {
        if (isShowing())
            editor->grabKeyboardFocus();
        return editor->keyPressed (key);
    }
    return false;
}

//==============================================================================
void StandaloneWindow::changeListenerCallback (juce::ChangeBroadcaster*)
{
    menuModel.menuItemsChanged();
}

void StandaloneWindow::stateChanged()
{
    if (document == nullptr)
        return;
    const auto path = document->getCurrentFile().getFullPathName();
    if (path.isNotEmpty() && path != lastRecentPath)
        addRecentProject (path);
    menuModel.menuItemsChanged();
    refreshTitle();
}

void StandaloneWindow::saveFinished (const tulo::project::LoadResult& result)
{
    flow.saveFinished (result);
}

void StandaloneWindow::refreshTitle()
{
    if (document != nullptr)
        setName (AppMenuBarModel::makeWindowTitle (document->getName(), document->isModified()));
}

//==============================================================================
void StandaloneWindow::addRecentProject (const juce::String& path)
{
    lastRecentPath = path;
    if (appProperties == nullptr)
        return;
    updatePropertiesFile (*appProperties, [&path] (juce::PropertiesFile& file)
                          {
                              const auto list = tulo::project::addRecentPath (tulo::project::parseRecentList (file.getValue (recentProjectsKey)), path);
                              file.setValue (recentProjectsKey, tulo::project::joinRecentList (list)); });
}

juce::Array<juce::File> StandaloneWindow::getRecentProjects() const
{
    const auto stored = appProperties != nullptr ? tulo::project::parseRecentList (appProperties->getValue (recentProjectsKey)) : juce::StringArray();
    juce::Array<juce::File> files;
    for (const auto& path : tulo::project::mergeRecentLists (stored, tulo::project::listProjectFiles()))
        files.add (juce::File (path));
    return files;
}

//==============================================================================
void StandaloneWindow::showWarning (const juce::String& title, const juce::String& message)
{
    prompts.showBox ({ ShellPrompts::Icon::warning, title, message, {} }, this, nullptr);
}

juce::String StandaloneWindow::baseName() const
{
    const auto name = document != nullptr ? tulo::project::sanitiseFileName (document->getName()) : juce::String();
    return name.isEmpty() ? juce::String ("Untitled") : name;
}

void StandaloneWindow::confirmTargetFile (const juce::File& chosen, const juce::String& extension, std::function<void (const juce::File&)> then)
{
    const auto target = chosen.withFileExtension (extension);
    // The chooser warned about the name typed, not about the one the extension makes of it.
    if (target == chosen || ! target.exists())
    {
        then (target);
        return;
    }

    ShellPrompts::Box box { ShellPrompts::Icon::question,
                            "File already exists",
                            "\"" + target.getFileName() + "\" already exists. Do you want to replace it?",
                            { "Replace", "Cancel" } };
    juce::WeakReference<StandaloneWindow> weak (this);
    prompts.showBox (box, this, [weak, target, then = std::move (then)] (int button)
                     {
                         if (weak.get() != nullptr)
                             then (button == 0 ? target : juce::File()); });
}

//==============================================================================
void StandaloneWindow::applyExplicitSaveMark()
{
    if (processor == nullptr || document == nullptr || processor->getExplicitSaveMarker())
        return;
    processor->setExplicitSaveMarker (true);
    document->markExternalEdit();
}

StandaloneWindow::SaveStart StandaloneWindow::save()
{
    if (document == nullptr || document->isSaving() || ! leaveLcdEntry())
        return SaveStart::none;
    if (document->getCurrentFile() == juce::File())
        return saveAs();

    applyExplicitSaveMark();
    juce::WeakReference<StandaloneWindow> weak (this);
    return runExplicitSave ({}, [weak]
                            {
                                auto* window = weak.get();
                                if (window == nullptr || window->document == nullptr)
                                    return tulo::project::LoadResult::failure ("No project");
                                return window->document->saveToCurrentFile(); });
}

StandaloneWindow::SaveStart StandaloneWindow::runExplicitSave (std::optional<juce::String> target, std::function<tulo::project::LoadResult()> start)
{
    juce::WeakReference<StandaloneWindow> weak (this);
    auto begin = [weak, start = std::move (start)]
    {
        auto* window = weak.get();
        if (window == nullptr)
            return false;
        window->flow.ownSaveStarting();
        const auto result = start();
        if (auto* w = weak.get(); w != nullptr && ! result.ok)
        {
            // Refused at the document's gate: no completion will come.
            w->flow.cancelPendingDiscardFlow();
            w->showWarning ("Could not save project", result.message);
        }
        return result.ok;
    };

    auto* view = machineView();
    if (view == nullptr)
        return begin() ? SaveStart::queued : SaveStart::none;
    // An autosave holds the document's save gate for a moment: the save waits for it to end
    // instead of being refused.
    juce::Component::SafePointer<MachineView> safeView (view);
    view->getProjectVerbs().runWhenAutosaveIdle ([safeView, target, begin]
                                                 {
                                   if (safeView != nullptr)
                                       safeView->getProjectVerbs().guardExplicitSave (target, [begin]
                                                                    { begin(); }); });
    return SaveStart::queued;
}

void StandaloneWindow::saveProjectRequested()
{
    save();
}

void StandaloneWindow::saveProjectAsRequested()
{
    saveAs();
}

StandaloneWindow::SaveStart StandaloneWindow::saveAs()
{
    if (document == nullptr || editor == nullptr || document->isSaving() || ! leaveLcdEntry())
        return SaveStart::none;

    auto initial = document->getCurrentFile();
    if (initial == juce::File())
    {
        const auto name = document->getName().isEmpty() ? juce::String ("Untitled") : document->getName();
        initial = startFolder().getChildFile (name + ".tulo");
    }

    juce::WeakReference<StandaloneWindow> weak (this);
    prompts.chooseFile ({ "Save Project", initial, tulo::project::projectFilePattern() + ";*.sp12;*.hfe", saveFlags },
                        [weak] (const juce::File& chosen)
                        {
                            auto* window = weak.get();
                            if (window == nullptr || window->document == nullptr)
                                return;
                            auto& doc = *window->document;
                            if (chosen == juce::File())
                            {
                                window->flow.cancelPendingDiscardFlow();
                                return;
                            }
                            if (chosen.hasFileExtension ("sp12;hfe"))
                            {
                                window->flow.cancelPendingDiscardFlow();
                                const auto result = chosen.hasFileExtension ("hfe") ? doc.exportHfe (chosen) : doc.exportSp12 (chosen);
                                if (! result.ok)
                                    window->showWarning ("Could not export", result.message);
                                window->refocusMachineView();
                                return;
                            }
                            const auto name = tulo::project::sanitiseFileName (chosen.getFileNameWithoutExtension());
                            if (name.isEmpty())
                            {
                                window->showWarning ("Name required", "Please choose a project name.");
                                window->flow.cancelPendingDiscardFlow();
                                return;
                            }
                            window->confirmTargetFile (chosen, ".tulo", [weak, name] (const juce::File& target)
                                                       {
                                                           auto* w = weak.get();
                                                           if (w == nullptr)
                                                               return;
                                                           if (target == juce::File())
                                                               w->flow.cancelPendingDiscardFlow();
                                                           else
                                                               w->namedSave (target, name); });
                        });
    return SaveStart::chooser;
}

void StandaloneWindow::namedSave (const juce::File& file, const juce::String& name)
{
    if (document == nullptr)
        return;
    applyExplicitSaveMark();
    juce::WeakReference<StandaloneWindow> weak (this);
    runExplicitSave (file.getFullPathName(), [weak, file, name]
                     {
                         auto* window = weak.get();
                         if (window == nullptr || window->document == nullptr)
                             return tulo::project::LoadResult::failure ("No project");
                         return window->document->saveAsNamed (file, name); });
}

//==============================================================================
void StandaloneWindow::newProjectRequested()
{
    juce::WeakReference<StandaloneWindow> weak (this);
    flow.confirmDiscardThen (Verb::New, "creating a new project", [weak]
                             {
                                 if (auto* window = weak.get())
                                     if (window->document != nullptr)
                                         window->document->newProject (true); });
}

void StandaloneWindow::newSp1200ProjectRequested (int variant)
{
    juce::WeakReference<StandaloneWindow> weak (this);
    flow.confirmDiscardThen (Verb::New, "creating a new project", [weak, variant]
                             {
                                 // The machine view sets up the SP-1200 variant; without one nothing happens.
                                 if (auto* window = weak.get())
                                     if (auto* view = window->machineView())
                                         view->getProjectVerbs().startFreshProject (variant); });
}

void StandaloneWindow::openProjectRequested()
{
    juce::WeakReference<StandaloneWindow> weak (this);
    flow.confirmDiscardThen (Verb::Open, "opening a project", [weak]
                             {
                                 if (auto* window = weak.get())
                                     window->launchOpenChooser(); });
}

void StandaloneWindow::openRecentProjectRequested (const juce::File& file)
{
    openDocumentFromOS (file);
}

void StandaloneWindow::openDocumentFromOS (const juce::File& file)
{
    juce::WeakReference<StandaloneWindow> weak (this);
    flow.confirmDiscardThen (Verb::Open, "opening a project", [weak, file]
                             {
                                 if (auto* window = weak.get())
                                     window->openProjectFile (file, nullptr); });
}

void StandaloneWindow::launchOpenChooser()
{
    juce::WeakReference<StandaloneWindow> weak (this);
    prompts.chooseFile ({ "Open Project", startFolder(), tulo::project::projectFilePattern() + ";*.sp12;*.hfe", openFlags },
                        [weak] (const juce::File& chosen)
                        {
                            auto* window = weak.get();
                            if (window == nullptr)
                                return;
                            if (chosen == juce::File())
                                window->refocusMachineView();
                            else
                                window->openProjectFile (chosen, nullptr); });
}

void StandaloneWindow::openProjectFile (const juce::File& file, std::function<void()> then)
{
    const auto runThen = [then]
    {
        if (then)
            then();
    };

    if (document == nullptr)
    {
        runThen();
        return;
    }
    if (tulo::project::isLegacyProjectFile (file))
    {
        importLegacyProjectFile (file, then);
        return;
    }
    if (auto* view = machineView())
    {
        // The machine view converts, loads or refuses the file and reports on its LCD.
        if (tulo::sp1200::isSp12ImageFile (file) || tulo::sp1200::isHfeImageFile (file))
            view->getProjectVerbs().beginSp12Import (file);
        else
            view->getProjectVerbs().importSp1200Image (file);
        view->setOnLoadReportDismissedOnce (then);
        return;
    }
    if (tulo::sp1200::isSp12ImageFile (file) || tulo::sp1200::isHfeImageFile (file))
    {
        runThen(); // a disk image needs the machine view to become a project
        return;
    }
    if (file.hasFileExtension ("sp12;hfe"))
    {
        const auto badHeader = file.hasFileExtension ("hfe") && file.getSize() == 2540544;
        showWarning ("Could not import project", juce::String ("Not an SP-1200 image ") + (badHeader ? "(bad HFE header)" : "(wrong size)"));
        runThen();
        return;
    }

    const auto result = document->loadFileNow (file);
    if (! result.ok)
    {
        showWarning ("Could not open project", result.message);
        runThen();
        return;
    }
    const auto& report = document->getLastReadReport();
    if (report.newerFormat)
    {
        prompts.showBox ({ ShellPrompts::Icon::info,
                           "Newer project format",
                           "\"" + file.getFileNameWithoutExtension() + "\" was saved by Tulo " + report.savedByVersion
                               + ". Features from that newer version were kept in the file but not applied by this build. Saving keeps them.",
                           {} },
                         this,
                         [runThen] (int)
                         { runThen(); });
        return;
    }
    runThen();
}

void StandaloneWindow::importLegacyProjectRequested()
{
    importLegacyWithContinuation (nullptr);
}

void StandaloneWindow::importLegacyWithContinuation (std::function<void()> then)
{
    juce::WeakReference<StandaloneWindow> weak (this);
    flow.confirmDiscardThen (Verb::Open, "importing a project", [weak, then]
                             {
                                 if (auto* window = weak.get())
                                     window->launchImportChooser (then); });
}

void StandaloneWindow::launchImportChooser (std::function<void()> then)
{
    juce::WeakReference<StandaloneWindow> weak (this);
    prompts.chooseFile ({ "Import Legacy Project", startFolder(), tulo::project::projectFilePattern(), openFlags },
                        [weak, then] (const juce::File& chosen)
                        {
                            auto* window = weak.get();
                            if (window != nullptr && chosen != juce::File())
                            {
                                window->importLegacyProjectFile (chosen, then);
                                return;
                            }
                            if (window != nullptr)
                                window->refocusMachineView();
                            if (then)
                                then(); });
}

void StandaloneWindow::importLegacyProjectFile (const juce::File& file, std::function<void()> then)
{
    if (auto* view = machineView(); view != nullptr && document != nullptr)
    {
        view->getProjectVerbs().reportImportResult (file);
        view->setOnLoadReportDismissedOnce (then);
        return;
    }
    if (document != nullptr)
    {
        const auto result = document->importLegacyFile (file);
        if (! result.ok)
            showWarning ("Could not import project", result.message);
    }
    if (then)
        then();
}

void StandaloneWindow::recoverUnsavedProject (const juce::File& autosaveFile, const juce::File& projectFile, const juce::String&, std::function<void()> then)
{
    if (processor != nullptr && document != nullptr)
    {
        const auto result = document->loadRecoveredFile (autosaveFile, projectFile);
        if (result.ok)
        {
            if (auto* autosave = processor->getAutosaveController())
                autosave->adoptFile (autosaveFile);
        }
        else
        {
            showWarning ("Could not recover project", result.message);
        }
    }
    if (then)
        then();
}

//==============================================================================
void StandaloneWindow::importSp12ProjectRequested()
{
    juce::WeakReference<StandaloneWindow> weak (this);
    flow.confirmDiscardThen (Verb::Open, "importing an SP-1200 disk", [weak]
                             {
                                 if (auto* window = weak.get())
                                     window->launchImportSp12Chooser (nullptr); });
}

void StandaloneWindow::launchImportSp12Chooser (std::function<void()> then)
{
    juce::WeakReference<StandaloneWindow> weak (this);
    prompts.chooseFile ({ "Import SP-1200 Disk", startFolder(), "*.sp12;*.hfe", openFlags },
                        [weak, then] (const juce::File& chosen)
                        {
                            auto* window = weak.get();
                            auto* view = window != nullptr ? window->machineView() : nullptr;
                            if (view != nullptr && chosen != juce::File())
                            {
                                // The machine view checks and converts the image and reports it.
                                view->getProjectVerbs().beginSp12Import (chosen);
                                view->setOnLoadReportDismissedOnce (then);
                                return;
                            }
                            if (window != nullptr && chosen == juce::File())
                                window->refocusMachineView();
                            if (then)
                                then(); });
}

bool StandaloneWindow::exportDialogMayOpen()
{
    if (document == nullptr || ! leaveLcdEntry())
        return false;
    if (auto* view = machineView())
    {
        auto& verbs = view->getExportVerbs();
        if (const auto refusal = verbs.dialogRefusal(); refusal.isNotEmpty())
        {
            verbs.refuseDialog ("Cannot export", refusal);
            return false;
        }
        return true;
    }
    if (const auto gate = document->checkExportAllowed(); ! gate.ok)
    {
        showWarning ("Could not export", gate.message);
        return false;
    }
    return true;
}

void StandaloneWindow::whenJobsIdle (std::function<void()> start)
{
    if (auto* view = machineView())
        view->getExportVerbs().whenJobsIdle (std::move (start));
    else if (start)
        start();
}

void StandaloneWindow::runExport (const ExportKind& kind, const juce::String& proposedName, std::function<tulo::project::LoadResult (const juce::File&)> operation)
{
    if (! exportDialogMayOpen())
        return;

    auto folder = tulo::project::ensureFolder (tulo::project::exportsKindFolder (kind.folderKind));
    if (folder == juce::File())
        folder = tulo::project::documentsFolder();

    juce::WeakReference<StandaloneWindow> weak (this);
    prompts.chooseFile ({ kind.title, folder.getChildFile (proposedName + "." + kind.extension), "*." + kind.extension, saveFlags },
                        [weak, kind, operation = std::move (operation)] (const juce::File& chosen)
                        {
                            auto* window = weak.get();
                            if (window == nullptr || window->document == nullptr)
                                return;
                            if (chosen != juce::File())
                            {
                                window->confirmTargetFile (chosen, kind.extension, [weak, operation] (const juce::File& target)
                                                           {
                                                               auto* w = weak.get();
                                                               if (w == nullptr || w->document == nullptr || target == juce::File())
                                                                   return;
                                                               // An export or save that was running when the dialog opened ends first.
                                                               w->whenJobsIdle ([weak, operation, target]
                                                                                {
                                                                                    auto* idle = weak.get();
                                                                                    if (idle == nullptr || idle->document == nullptr)
                                                                                        return;
                                                                                    const auto result = operation (target);
                                                                                    if (! result.ok)
                                                                                        idle->showWarning ("Could not export", result.message); }); });
                            }
                            if (kind.refocusAfter)
                                window->refocusMachineView(); });
}

bool StandaloneWindow::audioReadyForExport()
{
    // Said before a file is asked for: without a device nothing could be written to it.
    if (document == nullptr || ! leaveLcdEntry())
        return false;
    const auto audio = document->checkAudioReady();
    if (! audio.ok)
        showWarning ("Could not export", audio.message);
    return audio.ok;
}

void StandaloneWindow::exportMixdownRequested()
{
    if (! audioReadyForExport())
        return;
    runExport ({ 1, "Export Mixdown", "wav", false }, baseName(), [this] (const juce::File& f)
               { return document->recordBeat (f); });
}

void StandaloneWindow::exportStemsRequested()
{
    if (document != nullptr && audioReadyForExport())
        runExport ({ 2, "Export Stems", "zip", false }, document->defaultStemsName(), [this] (const juce::File& f)
                   { return document->exportStems (f); });
}

void StandaloneWindow::exportPadRequested()
{
    if (processor == nullptr || ! exportDialogMayOpen())
        return;

    const auto pad = processor->getPadManager().getSelectedPad();
    const auto* parameters = processor->getPadManager().getPadParametersByIndex (pad);
    if (parameters == nullptr || parameters->getSampleId().isEmpty())
    {
        prompts.showBox ({ ShellPrompts::Icon::info, "Could not export", "No sample on pad", {} }, this, nullptr);
        return;
    }

    auto name = tulo::project::sanitiseFileName (parameters->getTree().getProperty (tulo::ids::padName).toString());
    if (name.isEmpty())
        name = tulo::project::padSlotName (pad);
    runExport ({ 0, "Export Pad", "wav", false }, name, [this, pad] (const juce::File& f)
               { return document->exportPad (pad, f); });
}

void StandaloneWindow::exportSp12Requested()
{
    runExport ({ 3, "Save as SP1200 Disk (.sp12)", "sp12", true }, baseName(), [this] (const juce::File& f)
               { return document->exportSp12 (f); });
}

void StandaloneWindow::exportHfeRequested()
{
    runExport ({ 4, "Save as SP1200 Disk (.HFE)", "hfe", true }, baseName(), [this] (const juce::File& f)
               { return document->exportHfe (f); });
}

//==============================================================================
void StandaloneWindow::quitRequested()
{
    closeButtonPressed();
}

void StandaloneWindow::toggleFullscreenRequested()
{
    toggleFullscreen();
}

void StandaloneWindow::undoRequested()
{
    undoStepsRequested (1);
}

void StandaloneWindow::redoRequested()
{
    redoStepsRequested (1);
}

void StandaloneWindow::undoStepsRequested (int steps)
{
    // Without the machine's waveform editor the history is stepped directly.
    if (processor != nullptr)
        for (int i = 0; i < steps && processor->getEditHistory().getUndoManager().canUndo(); ++i)
            processor->getEditHistory().undo();
}

void StandaloneWindow::redoStepsRequested (int steps)
{
    if (processor != nullptr)
        for (int i = 0; i < steps && processor->getEditHistory().getUndoManager().canRedo(); ++i)
            processor->getEditHistory().redo();
}

void StandaloneWindow::makeAudioSettingsDialog (juce::DialogWindow::LaunchOptions& options, juce::AudioDeviceManager& manager, int inputs)
{
    auto selector = std::make_unique<juce::AudioDeviceSelectorComponent> (manager, inputs, inputs, 2, 64, false, false, true, false);
    selector->setSize (500, 550);

    options.content.setOwned (selector.release());
    options.dialogTitle = "Audio/MIDI Settings";
    options.dialogBackgroundColour = juce::Colour (0xff555555);
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = false;
}

void StandaloneWindow::audioSettingsRequested()
{
    if (deviceManager != nullptr)
    {
        juce::DialogWindow::LaunchOptions options;
        makeAudioSettingsDialog (options, *deviceManager, inputChannels);
        options.launchAsync();
    }
}

void StandaloneWindow::aboutRequested()
{
    juce::DialogWindow::LaunchOptions options;
    options.content.setOwned (new AboutPanel (versionText));
    options.dialogTitle = "About Tulo Studio";
    options.dialogBackgroundColour = juce::Colour (0xff1e1e1e);
    options.componentToCentreAround = this;
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = false;
    options.launchAsync();
}

MachineView* StandaloneWindow::machineView() const
{
    auto* machineEditor = dynamic_cast<PluginEditor*> (editor);
    return machineEditor != nullptr ? &machineEditor->getMachineView() : nullptr;
}

bool StandaloneWindow::leaveLcdEntry()
{
    // A page that waits for keypad input would take keys meant for the command's box or
    // chooser, or act on the project the command replaces: it is left as its exit leaves it.
    auto* view = machineView();
    auto* panel = view != nullptr ? view->getMasterControl() : nullptr;
    return panel == nullptr || panel->leaveEntryForCommand();
}

void StandaloneWindow::whenLoadReportDismissed (std::function<void()> then)
{
    if (auto* view = machineView())
        view->setOnLoadReportDismissedOnce (std::move (then));
    else if (then)
        then();
}

void StandaloneWindow::holdHelpIntro (bool held)
{
    if (auto* machineEditor = dynamic_cast<PluginEditor*> (editor))
        machineEditor->holdIntroBack (held);
}

void StandaloneWindow::regainKeyboardFocus()
{
    if (! isShowing())
        return;
    if (auto* peer = getPeer())
    {
#if JUCE_LINUX
        x11keyboard::giveFocusTo (static_cast<unsigned long> (reinterpret_cast<std::uintptr_t> (peer->getNativeHandle())));
#else
        peer->grabFocus();
#endif
    }
    refocusMachineView();
}

void StandaloneWindow::refocusMachineView()
{
    if (auto* view = machineView(); view != nullptr && view->isShowing())
        view->grabKeyboardFocus();
}

void StandaloneWindow::loadSampleRequested()
{
    if (auto* view = machineView())
        view->getProjectVerbs().launchSampleFromFilePicker();
}

void StandaloneWindow::installMachineOverrides()
{
    // The machine's own project commands run the window's flows, which guard unsaved work,
    // and its questions and choosers are the window's.
    auto* machineEditor = dynamic_cast<PluginEditor*> (editor);
    if (machineEditor == nullptr)
        return;
    auto& view = machineEditor->getMachineView();
    view.setPrompts (std::make_unique<ForwardedPrompts> (prompts));
    MachineHostFlows flows;
    flows.hostSaveOverride = [this] (bool saveAsNew)
    {
        if (saveAsNew)
            saveAs();
        else
            save();
    };
    flows.hostNewProjectOverride = [this]
    { newProjectRequested(); };
    flows.hostOpenProjectOverride = [this]
    { openProjectRequested(); };
    flows.hostImportDiskOverride = [this]
    { importSp12ProjectRequested(); };
    flows.openProjectHook = [this]
    { openProjectRequested(); };
    view.setHostFlows (std::move (flows));
}

void StandaloneWindow::showViewRequested (int viewIndex)
{
    if (auto* machineEditor = dynamic_cast<PluginEditor*> (editor))
        machineEditor->showMenuView (viewIndex);
}

void StandaloneWindow::settingsRequested()
{
    if (auto* view = machineView())
        view->showSettings();
}

void StandaloneWindow::newsRequested()
{
    if (auto* machineEditor = dynamic_cast<PluginEditor*> (editor))
        machineEditor->showNews();
}

void StandaloneWindow::storeRequested()
{
    if (auto* machineEditor = dynamic_cast<PluginEditor*> (editor))
        machineEditor->openStore (1, nullptr);
}

void StandaloneWindow::userManualRequested()
{
    if (auto* machineEditor = dynamic_cast<PluginEditor*> (editor))
    {
        machineEditor->openUserManual();
        return;
    }
    const auto site = juce::String (manualSite).trimCharactersAtEnd ("/");
    if (site.isNotEmpty())
        juce::URL (site + "/en/manuals/tulo/").launchInDefaultBrowser();
}
