#pragma once

#include "AppMenuBarModel.h"
#include "ShellPrompts.h"
#include "UnsavedChangesFlow.h"

#include "project/document/ProjectDocument.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

class MachineView;
class PluginProcessor;

/** The standalone program's only top-level window: the menu bar, the processor's editor as its
    content, the project file, disk-image and export commands, the unsaved-changes and quit
    flow, the recent-projects list, and the window's place and size in the properties file.

    Message thread only. */
class StandaloneWindow final : public juce::DocumentWindow, public AppMenuBarModel::Listener, public juce::ChangeListener, public tulo::project::ProjectDocument::Listener, private tulo::project::UnsavedChangesFlow::Host
{
public:
    /** What the window works on; the framework's standalone holder supplies the first two. */
    struct Services
    {
        PluginProcessor* processor = nullptr; // may be null
        juce::AudioDeviceManager* deviceManager = nullptr; // may be null
        int inputChannels = 0; // of the holder's channel configuration
        juce::PropertiesFile* properties = nullptr; // the machine settings file; may be null
        ShellPrompts* prompts = nullptr;
        bool onDesktop = true; // tests keep the window off the desktop
        std::function<void()> quitApplication; // the framework's quit by default
    };

    static constexpr int minWidth = 560;
    static constexpr int minHeight = 420;
    static constexpr int maxWidth = 2234;
    static constexpr int maxHeight = 1678;
    static constexpr int defaultWidth = 894;
    static constexpr int defaultHeight = 671;

    explicit StandaloneWindow (Services services);
    ~StandaloneWindow() override;

    void saveWindowState();
    void restoreWindowState();
    void toggleFullscreen();
    bool isInFullscreen() const noexcept { return isFullscreen; }

    void closeButtonPressed() override;
    bool keyPressed (const juce::KeyPress& key) override;
    void focusGained (FocusChangeType cause) override;

    /** Guarded like Open Project. */
    void openDocumentFromOS (const juce::File& file);
    /** Guarded; `then` is dropped when the guard refuses or its prompt is cancelled. */
    void importLegacyWithContinuation (std::function<void()> then);
    void openProjectFile (const juce::File& file, std::function<void()> then);
    void recoverUnsavedProject (const juce::File& autosaveFile, const juce::File& projectFile, const juce::String& displayName, std::function<void()> then);
    void requestQuit() { flow.requestQuit(); }
    /** Takes the keyboard back after a box of its own closed: without a window manager the
        server leaves the focus nowhere. */
    void regainKeyboardFocus();
    /** Runs `then` once the machine view's load report has been dismissed; at once when none
        shows or there is no machine view. */
    void whenLoadReportDismissed (std::function<void()> then);
    /** While held, the machine editor's first-run help intro waits for the start-up's
        questions. */
    void holdHelpIntro (bool held);

    AppMenuBarModel& getMenuModel() noexcept { return menuModel; }
    tulo::project::UnsavedChangesFlow& getFlow() noexcept { return flow; }
    juce::Array<juce::File> getRecentProjects() const;

    /** Fills in the Audio/MIDI Settings dialog over the device manager, not launched. */
    static void makeAudioSettingsDialog (juce::DialogWindow::LaunchOptions& options, juce::AudioDeviceManager& deviceManager, int inputChannels);

    //==============================================================================
    void audioSettingsRequested() override;
    void saveProjectRequested() override;
    void saveProjectAsRequested() override;
    void newProjectRequested() override;
    void openProjectRequested() override;
    void openRecentProjectRequested (const juce::File& file) override;
    void newSp1200ProjectRequested (int variant) override;
    void importLegacyProjectRequested() override;
    void importSp12ProjectRequested() override;
    void exportMixdownRequested() override;
    void exportStemsRequested() override;
    void exportPadRequested() override;
    void exportSp12Requested() override;
    void exportHfeRequested() override;
    void quitRequested() override;
    void aboutRequested() override;
    void userManualRequested() override;
    void showViewRequested (int viewIndex) override;
    void settingsRequested() override;
    void newsRequested() override;
    void storeRequested() override;
    void undoRequested() override;
    void redoRequested() override;
    void undoStepsRequested (int steps) override;
    void redoStepsRequested (int steps) override;
    void toggleFullscreenRequested() override;
    void loadSampleRequested() override;

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void stateChanged() override;
    void saveFinished (const tulo::project::LoadResult& result) override;

private:
    using SaveStart = tulo::project::UnsavedChangesFlow::SaveStart;
    using Verb = tulo::project::UnsavedChangesFlow::Verb;

    /** One export command's table row. */
    struct ExportKind
    {
        int folderKind;
        juce::String title;
        juce::String extension; // without its full stop
        bool refocusAfter;
    };

    tulo::project::ProjectDocument* flowDocument() override { return document; }
    bool leaveLcdEntry() override;
    SaveStart startSaveForFlow() override { return save(); }
    void quitApplication() override;

    void centreWindow (int width, int height);
    /** The height of the title bar above the window's bounds. */
    int titleHeight() const;
    /** The machine view of the machine editor; null under any other editor. */
    MachineView* machineView() const;
    void installMachineOverrides();
    SaveStart save();
    SaveStart saveAs();
    void applyExplicitSaveMark();
    void namedSave (const juce::File& file, const juce::String& name);
    /** Starts an explicit save once no autosave runs, through the machine view's save gate;
        `start` begins the job. A start that is refused says why and drops a waiting command. */
    SaveStart runExplicitSave (std::optional<juce::String> target, std::function<tulo::project::LoadResult()> start);
    void refreshTitle();
    void addRecentProject (const juce::String& path);
    void refocusMachineView();
    void launchOpenChooser();
    void launchImportChooser (std::function<void()> then);
    void importLegacyProjectFile (const juce::File& file, std::function<void()> then);
    void launchImportSp12Chooser (std::function<void()> then);
    /** False, having said why, while no audio runs for a mixdown or stems. */
    bool audioReadyForExport();
    /** True when an export's dialog may open; else says why (on the LCD). */
    bool exportDialogMayOpen();
    /** Runs `start` once no export job or save runs. */
    void whenJobsIdle (std::function<void()> start);
    void runExport (const ExportKind& kind, const juce::String& proposedName, std::function<tulo::project::LoadResult (const juce::File&)> operation);
    /** `file` with the extension, asking before it replaces an existing file the chooser did
        not warn about; `then` gets the file to write, or nothing when the user declines. */
    void confirmTargetFile (const juce::File& chosen, const juce::String& extension, std::function<void (const juce::File&)> then);
    juce::String baseName() const;
    void showWarning (const juce::String& title, const juce::String& message);

    PluginProcessor* processor;
    juce::AudioDeviceManager* deviceManager;
    int inputChannels;
    juce::PropertiesFile* appProperties;
    ShellPrompts& prompts;
    std::function<void()> quitFunction;

    AppMenuBarModel menuModel;
    juce::AudioProcessorEditor* editor = nullptr;
    tulo::project::ProjectDocument* document = nullptr;
    bool isFullscreen = false;
    juce::Rectangle<int> savedBounds;
    tulo::project::UnsavedChangesFlow flow { *this, prompts, this };
    juce::String lastRecentPath;

    JUCE_DECLARE_WEAK_REFERENCEABLE (StandaloneWindow)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StandaloneWindow)
};
