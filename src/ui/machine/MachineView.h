#pragma once

#include "project/format/LoadResult.h"
#include "sampleproc/help/HelpTopicEntry.h"
#include "ui/face/ToastComponent.h"
#include "ui/face/help/HelpModeHost.h"
#include "ui/face/help/HelpModeViewModel.h"
#include "ui/lcd/ProjectLcd.h"
#include "ui/machine/MachineHeader.h"
#include "ui/machine/MachinePrompts.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class PluginProcessor;

namespace tulo
{
class DrumGridEditorComponent;
class FaceplateComponent;
class MasterControlComponent;
class PerformanceComponent;
class PerformanceModeManager;
class TurntableComponent;
class WaveformEditorComponent;
} // namespace tulo

namespace tulo::project
{
class ProjectDocument;
} // namespace tulo::project

/** The machine screen: the header with its menu button above the scaled machine, the hooks
    through which the window around it serves the header and the views, and the project verbs
    that the menus, keys and face controls share. The face and the views arrive later; until
    then the machine area stays empty and no view opens. Message thread. */
class MachineView final : public juce::Component, public tulo::help::HelpModeHost
{
public:
    /** The machine's own size, which the machine area keeps in proportion. */
    static constexpr int machineWidth = 894;
    static constexpr int machineHeight = 643;

    explicit MachineView (PluginProcessor& processor);
    ~MachineView() override;

    //==============================================================================
    // What the window around the machine installs (unset hooks are not called).

    /** The store: handed an origin code and the component it was opened from, or none. */
    std::function<void (int origin, juce::Component* anchor)> storeHook;
    std::function<void()> userManualHook;
    std::function<void()> newsHook;
    /** The standalone window's open command for Ctrl+O. */
    std::function<void()> openProjectHook;

    // The standalone window's own flows, which replace the machine's when set.
    std::function<void (bool saveAs)> hostSaveOverride;
    std::function<void()> hostNewProjectOverride;
    std::function<void()> hostOpenProjectOverride;
    std::function<void()> hostImportDiskOverride;

    /** The questions and choosers of the project verbs; the framework's unless replaced. */
    void setPrompts (std::unique_ptr<MachinePrompts> replacement);
    /** The LCD that shows the verbs' reports, or none (then they show nothing there). */
    void setProjectLcd (tulo::IProjectLcd* lcd) noexcept { projectLcd = lcd; }
    tulo::IProjectLcd* masterControl() const noexcept { return projectLcd; }

    /** What the header's menu button calls with itself. */
    void setHeaderMenuHandler (std::function<void (juce::Component&)> handler);
    /** Gives the settings view its news entry, which calls the news hook. */
    void setNewsAvailable (bool available) noexcept { newsAvailable = available; }
    bool isNewsAvailable() const noexcept { return newsAvailable; }

    //==============================================================================
    // Parts reached from outside; absent ones are null.

    /** Where the scaled machine is drawn, in this view's coordinates. */
    juce::Rectangle<float> getMachineArea() const noexcept { return machineArea; }
    MachineHeader& getHeader() noexcept { return header; }
    juce::Component* getFooter() noexcept { return nullptr; }
    tulo::ToastComponent& getToast() noexcept { return toast; }
    /** The help mode of the machine and its views; never null. */
    tulo::help::HelpModeViewModel* getHelpModeViewModel() override { return &helpMode; }
    /** What the face is doing, for the help bubbles: the home screen until the face exists. */
    tulo::help::HelpContext makeStatusSnapshot() const { return {}; }
    /** The processor's undo steps, for the menus. */
    const juce::UndoManager& getUndoManager() const noexcept;

    /** A view or desk that covers the face registers here; the face counts as covered while
        one of them is visible. */
    void addFaceCoveringView (juce::Component& view);
    void removeFaceCoveringView (juce::Component& view);
    bool isEditorViewOrMixerOpen() const;

    //==============================================================================
    // The face and the views the computer keys reach; absent ones are null.

    tulo::FaceplateComponent* getFaceplate() noexcept { return faceplate.get(); }
    tulo::MasterControlComponent* getMasterControl() noexcept;
    tulo::PerformanceComponent* getPerformance() noexcept;
    tulo::PerformanceModeManager* getPerformanceModeManager() noexcept { return performanceModes.get(); }
    tulo::WaveformEditorComponent* getWaveformEditor() noexcept { return waveformEditor.get(); }
    tulo::DrumGridEditorComponent* getDrumGridEditor() noexcept { return drumGridEditor.get(); }
    tulo::TurntableComponent* getTurntable() noexcept { return turntable.get(); }
    /** The mixer desk covers the face too, but lets the Bank key through. */
    juce::Component* getMixerDesk() noexcept { return mixerDesk.getComponent(); }
    void setMixerDesk (juce::Component* desk);
    bool isMixerDeskVisible() const;
    /** A view other than the mixer desk covers the face. */
    bool isEditorViewOpen() const;

    /** One of the machine's dialogs is up (none exist yet). */
    bool isOverlayShowing() const noexcept { return false; }
    /** The first showing one of the header and its buttons, for the help intro. */
    juce::Component* findShowingAnchor();

    /** Opens the editor view `viewId` (0 drum grid ... 9 waveform editor); false while the
        view does not exist. */
    bool openView (int viewId, int origin, juce::Component* anchor);
    void toggleSampleLibrary() {}
    void showSettings() {}

    void performUndo();
    void performRedo();

    //==============================================================================
    // Project verbs (MachineViewProjects.cpp, MachineViewImports.cpp).

    void handleSaveShortcut (bool saveAs);
    void handleNewShortcut();
    /** 0 plain new project, 1 SP-1200 Original, 2 SP-1200 Reissue; asks first when the
        project has unsaved changes. */
    void beginFreshProjectWithPrompt (int variant);
    bool isFreshProjectPromptRunning() const noexcept { return newProjectPromptOpen; }
    void startFreshProject (int variant);
    void applySp1200Mode (int variant);
    /** Yes/No/Cancel: `onAnswer` gets 1, 2 or 0. */
    void askUnsavedChanges (const juce::String& title, const juce::String& message, std::function<void (int)> onAnswer);

    /** The gate of every explicit save: runs `action`; the other two are released unrun. */
    void guardExplicitSave (std::optional<juce::String> label, std::function<void()> action, std::function<void()> notSavedAction = {}, std::function<void()> otherAction = {});
    void requestSaveProjectToDisk();
    void saveProjectInPlace();
    /** Without the name dialog nothing opens; `commitSaveProjectName` is its commit. */
    void openSaveProjectNameDialog (const juce::String& name);
    void commitSaveProjectName (const juce::String& text, const juce::String& openedWith);
    void saveProjectAsName (const juce::String& name);
    void performSaveAs (const juce::File& file, const juce::String& name);
    /** A copy of the project; the project keeps its own file and name. */
    void saveProjectCopyTo (const juce::File& file, std::function<void()> onFailure);
    /** Runs the action once no autosave runs, retrying every 100 ms; dropped with the view. */
    void runWhenAutosaveIdle (std::function<void()> action);

    void requestOpenProjectFromDisk (const juce::String& title, const juce::String& patterns);
    void openProjectFile (const juce::File& file);
    /** The file loader: project folders, disk images and project files. */
    void importSp1200Image (const juce::File& file);
    /** The handler of the incoming-file hand-off. */
    void handleIncomingProjectFile (const juce::File& file);
    void openFileNow (const juce::File& file);
    void releaseIncomingFile (const juce::File& file);
    void reportOpenCancelled (const juce::String& reason);

    void beginSp12Import (const juce::File& file);
    void importDiskImageNow (const juce::File& file);
    void reportImportResult (const juce::File& file);
    void startLegacyImport (const juce::File& file);
    void finishLegacyImport (const juce::File& file);
    void announceImportResult (const tulo::project::LoadResult& result, const juce::String& name, const juce::StringArray& reportLines);
    bool isImportInProgress() const noexcept { return importInProgress; }

    // What the document tells the view. `loadFinished` may come on any thread.
    void documentChanged();
    void loadFinished (const tulo::project::LoadResult& result);
    void saveStarted() {}
    void saveFinished (const tulo::project::LoadResult& result);
    void showLoadReport (const tulo::project::LoadResult& result, const juce::File& file);
    void setOnLoadReportDismissedOnce (std::function<void()> action);
    /** The plug-in's offer to bring back an unsaved project from its recovery copy. */
    void maybeOfferPluginRecovery();
    bool isStandaloneHost() const;

    void rememberRecentProject (const juce::File& file);
    /** The recent project files kept under "recentProjects", most recent first, then the
        projects folder. */
    static juce::Array<juce::File> recentProjects();

    void exportMixdownVerb();
    void exportStemsVerb();
    void exportPadVerb();
    void exportSp12Verb();
    void exportHfeVerb();

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void makeFaceAndViews();
    void report (const tulo::project::LoadResult& result, const juce::String& successText);
    void runExport (const juce::String& title, const juce::String& proposedName, const juce::String& extension, std::function<tulo::project::LoadResult (const juce::File&)> operation);
    void chooseFile (const juce::String& title, const juce::File& initial, const juce::String& patterns, bool saving, std::function<void (const juce::File&)> then);
    tulo::project::ProjectDocument* document() const;

    PluginProcessor& processor;
    MachineHeader header;
    tulo::ToastComponent toast;
    tulo::help::HelpModeViewModel helpMode;
    juce::Rectangle<float> machineArea;
    std::vector<juce::Component::SafePointer<juce::Component>> coveringViews;
    std::unique_ptr<juce::FileChooser> chooser;
    bool newsAvailable = false;

    // The project verbs' state.
    struct DocumentListener;
    void attachProjectVerbs();
    void detachProjectVerbs();
    void showLcdLines (const juce::StringArray& lines, int durationMs);
    void onProjectLoaded (bool ok, const juce::String& nameOrMessage, int fixedCount = 0, const juce::String& detail = {}, const juce::String& secondDetail = {});
    void onProjectSaveFinished (bool ok, const juce::String& pathOrMessage);
    void refuseFile (const juce::File& file, const juce::String& message);
    void takeFocusIfShowing();
    void reportLoadEnd (const tulo::project::LoadResult& result, bool calledOnMessageThread);
    /** The first layout with a size makes the recovery offer. */
    void noteLayout();
    std::unique_ptr<DocumentListener> documentListener;
    std::unique_ptr<MachinePrompts> prompts;
    tulo::IProjectLcd* projectLcd = nullptr;
    juce::File pendingLoadFile, pendingIncomingFile, openAfterSaveFile, savedDisplayPath;
    std::function<void()> afterSaveAction;
    juce::String lastRecentPath;
    bool newProjectPromptOpen = false;
    bool importInProgress = false;
    bool recoveryOffered = false;
    bool firstLayoutSeen = false;

    std::unique_ptr<tulo::FaceplateComponent> faceplate;
    std::unique_ptr<tulo::PerformanceModeManager> performanceModes;
    std::unique_ptr<tulo::WaveformEditorComponent> waveformEditor;
    std::unique_ptr<tulo::DrumGridEditorComponent> drumGridEditor;
    std::unique_ptr<tulo::TurntableComponent> turntable;
    juce::Component::SafePointer<juce::Component> mixerDesk;

    JUCE_DECLARE_WEAK_REFERENCEABLE (MachineView)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MachineView)
};
