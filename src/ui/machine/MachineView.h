#pragma once

#include "diskimage/SpModeBudget.h"
#include "edit/MidiAssignController.h"
#include "effects/chain/EffectChainTarget.h"
#include "engine/HostedPluginsListener.h"
#include "library/LibraryStore.h"
#include "project/format/LoadResult.h"
#include "state/TreeChangeFlag.h"
#include "ui/dialogs/ToastComponent.h"
#include "ui/face/DefaultLookAndFeel.h"
#include "ui/face/assets/ScaledImageCache.h"
#include "ui/face/help/HelpModeHost.h"
#include "ui/face/help/HelpModeViewModel.h"
#include "ui/face/help/HelpTopicEntry.h"
#include "ui/lcd/ISampleLoadUI.h"
#include "ui/lcd/ProjectLcd.h"
#include "ui/machine/MachinePrompts.h"
#include "ui/machine/MachineViewTable.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class LCDDisplayComponent;
class PadGridComponent;
class PluginProcessor;

namespace tulo
{
struct CompiledPlayback;
class ConfirmDialog;
class ControllerWatch;
class ExportVerbs;
class ProjectVerbs;
class CopySwapPadDialog;
class DrumGridEditorComponent;
class EditHistory;
class EditorLauncherComponent;
class EffectPickerComponent;
class EffectsRackComponent;
class EmbeddedPluginEditorOverlay;
class HostedEffect;
class FaceplateComponent;
class FooterComponent;
class HeaderComponent;
class HostedEditorWindowManager;
class MidiAssignToggle;
class IEditableHostedPlugin;
class LibraryBrowserComponent;
class MachineFaceServices;
class MachineSampling;
class MachineViewSwitcher;
class CustomImageLibrary;
struct LibraryImageCache;
class PluginBrowserComponent;
class ResampleService;
class SongTimelineComponent;
class SongTimelineViewModel;
class SongTrackerComponent;
class SongTrackerViewModel;
class SongViewPlayback;
class MasterControlComponent;
class MixerDeskBinder;
class MixerDeskComponent;
class MixerViewModel;
class PerformanceComponent;
class PerformanceModeManager;
class PadMidiDialog;
class ProjectLoadDialog;
class LoadSoundSourceDialog;
class RenamePadDialog;
class SettingsView;
class TurntableComponent;
class TurntableViewModel;
class WaveformEditorComponent;
struct PadMidiValues;
} // namespace tulo

namespace tulo::help
{
class HelpToggleButton;
} // namespace tulo::help

namespace tulo::project
{
class ProjectDocument;
struct ExportOutcome;
} // namespace tulo::project

/** The main screen: the machine face (header, faceplate, footer) scaled beside the editor
    launcher or a side panel, the editor views, overlays and the toast over it, the hooks
    through which the window around it serves the header and the views, and the project verbs
    that the menus, keys and face controls share. Message thread. */
class MachineView final : public juce::Component, public juce::ChangeListener, public juce::ComponentListener, public juce::DragAndDropContainer, public juce::Timer, public tulo::MidiAssignController::Listener, public tulo::help::HelpModeHost, private tulo::HostedPluginsListener
{
public:
    explicit MachineView (PluginProcessor& processor);
    ~MachineView() override;

    //==============================================================================
    // What the window around the machine installs, each set as a whole (unset hooks are not
    // called).

    /** The editor window's store, manual and news. */
    struct WindowHooks
    {
        /** The store: handed an origin code and the component it was opened from, or none. */
        std::function<void (int origin, juce::Component* anchor)> storeHook;
        std::function<void()> userManualHook;
        std::function<void()> newsHook;
    };
    void setWindowHooks (WindowHooks hooks) { windowHooks = std::move (hooks); }
    const WindowHooks& getWindowHooks() const noexcept { return windowHooks; }

    /** The standalone window's own flows, which replace the machine's when set. */
    struct HostFlows
    {
        /** The standalone window's open command for Ctrl+O. */
        std::function<void()> openProjectHook;
        std::function<void (bool saveAs)> hostSaveOverride;
        std::function<void()> hostNewProjectOverride;
        std::function<void()> hostOpenProjectOverride;
        std::function<void()> hostImportDiskOverride;
    };
    void setHostFlows (HostFlows flows) { hostFlows = std::move (flows); }
    const HostFlows& getHostFlows() const noexcept { return hostFlows; }

    /** The questions and choosers of the project verbs; the framework's unless replaced. */
    void setPrompts (std::unique_ptr<MachinePrompts> replacement);
    /** The LCD that shows the verbs' reports, or none (then they show nothing there). */
    void setProjectLcd (tulo::IProjectLcd* lcd) noexcept { projectLcd = lcd; }
    tulo::IProjectLcd* masterControl() const noexcept { return projectLcd; }

    /** What the header's menu button calls with itself. */
    void setHeaderMenuHandler (std::function<void (juce::Component&)> handler);
    /** Gives the settings view its news entry, which closes the view and calls the news hook. */
    void setNewsAvailable (bool available);
    bool isNewsAvailable() const noexcept { return newsAvailable; }

    //==============================================================================
    // Parts reached from outside; absent ones are null.

    /** Where the scaled machine face is drawn, in this view's coordinates. */
    juce::Rectangle<float> getMachineArea() const noexcept { return faceArea; }
    tulo::HeaderComponent& getHeader() noexcept { return *header; }
    juce::Component* getFooter() noexcept;
    tulo::ToastComponent& getToast() noexcept { return toast; }
    /** The MIDI-learn banner over the whole view. */
    tulo::MidiAssignToggle* getMidiAssignToggle() noexcept { return midiAssignToggle.get(); }
    /** The help mode of the machine and its views; never null. */
    tulo::help::HelpModeViewModel* getHelpModeViewModel() override { return &helpMode; }
    /** What the face is doing, for the help bubbles: the home screen until the face exists. */
    tulo::help::HelpContext makeStatusSnapshot() const;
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
    tulo::PerformanceModeManager* getPerformanceModeManager() noexcept;
    tulo::WaveformEditorComponent* getWaveformEditor() noexcept { return waveformEditor.get(); }
    tulo::DrumGridEditorComponent* getDrumGridEditor() noexcept { return drumGridEditor.get(); }
    tulo::TurntableComponent* getTurntable() noexcept { return turntable.get(); }
    tulo::TurntableViewModel* getTurntableModel() noexcept { return turntableModel.get(); }
    /** The mixer desk covers the face too, but lets the Bank key through. */
    tulo::MixerDeskComponent* getMixerDesk() noexcept;
    tulo::MixerViewModel* getMixerModel() noexcept;
    /** The desk's verbs: stored mixes, mute, solo, groups, strip edits and its assignable controls. */
    tulo::MixerDeskBinder& getMixerDeskBinder() noexcept { return *mixerDeskBinder; }

    // The song views: the timeline and the tracker over their own models of the one song.
    tulo::SongTimelineComponent* getSongTimeline() noexcept { return songTimeline.get(); }
    tulo::SongTimelineViewModel* getSongTimelineModel() noexcept { return songTimelineModel.get(); }
    tulo::SongTrackerViewModel* getSongTrackerModel() noexcept { return songTrackerModel.get(); }
    tulo::SongTrackerComponent* getSongTracker() noexcept { return songTracker.get(); }
    void openSongTimeline();
    void openSongTracker();
    /** Song playback from a song view: forces song mode, which closing the view restores. */
    void togglePlay();
    void playFromStep (int step);
    bool isMixerDeskVisible() const;
    /** A view other than the mixer desk covers the face. */
    bool isEditorViewOpen() const;

    /** One of the machine's dialogs is up. */
    bool isOverlayShowing() const;
    /** Hands a key that reached the window elsewhere to the topmost dialog that shows; false
        when none shows or it does not take the key. */
    bool passKeyToShowingOverlay (const juce::KeyPress& key);
    // The machine's dialogs, hidden children covering the view; each is shown by its verbs.
    tulo::RenamePadDialog* getRenamePadDialog() noexcept { return renamePadDialog.get(); }
    tulo::PadMidiDialog* getPadMidiDialog() noexcept { return padMidiDialog.get(); }
    /** Laid out and counted with the others, but never shown by the view. */
    tulo::ConfirmDialog* getConfirmDialog() noexcept { return confirmDialog.get(); }
    tulo::CopySwapPadDialog* getCopySwapPadDialog() noexcept { return copySwapPadDialog.get(); }
    tulo::ProjectLoadDialog* getProjectLoadDialog() noexcept { return projectLoadDialog.get(); }
    tulo::LoadSoundSourceDialog* getLoadSoundSourceDialog() noexcept { return loadSoundDialog.get(); }
    /** Shows the load-sound chooser for the pad: the library opens the sample library
        browser, files the sample file chooser, photos nothing. */
    void openLoadSoundSourceDialog (int pad);
    /** The first showing one of the header and its buttons, for the help intro. */
    juce::Component* findShowingAnchor();

    /** Opens the editor view `viewId` (0 drum grid ... 9 waveform editor); false while the
        view does not exist. */
    bool openView (int viewId, int origin, juce::Component* anchor);
    /** Opens the library panel, or closes it while it shows; nothing without the panel. */
    void toggleSampleLibrary();
    /** Shows the settings view over the face, its current tab built afresh. */
    void showSettings();
    tulo::SettingsView* getSettingsView() noexcept { return settingsView.get(); }
    tulo::CustomImageLibrary* getBackgroundLibrary() noexcept { return backgroundLibrary.get(); }
    tulo::CustomImageLibrary* getTextureLibrary() noexcept { return textureLibrary.get(); }
    const tulo::ui::ScaledImageCache& getBackgroundImageCache() const noexcept { return backgroundImageCache; }
    const tulo::LibraryImageCache* getChromeImageCache() const noexcept { return chromeImageCache.get(); }

    void performUndo();
    void performRedo();

    //==============================================================================
    // Project verbs: new, save, open and import (ProjectVerbs.h); the shortcuts first ask the
    // window's overrides.

    tulo::ProjectVerbs& getProjectVerbs() noexcept { return *projectVerbs; }
    // The machine view's file verbs, carried out by its project verbs (MachineViewFileVerbs.cpp).
    void startFreshProject (int variant);
    void guardExplicitSave (std::optional<juce::String> label, std::function<void()> action, std::function<void()> notSavedAction = {}, std::function<void()> otherAction = {});
    void requestSaveProjectToDisk();
    void saveProjectAsName (const juce::String& name);
    void saveProjectCopyTo (const juce::File& file, std::function<void()> onFailure);
    void runWhenAutosaveIdle (std::function<void()> action);
    void requestOpenProjectFromDisk (const juce::String& title, const juce::String& patterns);
    void openProjectFile (const juce::File& file);
    void importSp1200Image (const juce::File& file);
    void handleIncomingProjectFile (const juce::File& file);
    void openFileNow (const juce::File& file);
    void beginSp12Import (const juce::File& file);
    void reportImportResult (const juce::File& file);
    void announceImportResult (const tulo::project::LoadResult& result, const juce::String& name, const juce::StringArray& reportLines);
    void launchSampleFromFilePicker();
    void showLoadReport (const tulo::project::LoadResult& result, const juce::File& file);
    void rememberRecentProject (const juce::File& file);
    void handleSaveShortcut (bool saveAs);
    void handleNewShortcut();
    /** 0 plain new project, 1 SP-1200 Original, 2 SP-1200 Reissue; asks first when the
        project has unsaved changes. */
    void beginFreshProjectWithPrompt (int variant);
    void applySp1200Mode (int variant);
    void saveProjectInPlace();
    void openSaveProjectNameDialog (const juce::String& name);

    // What the document tells the view. `loadFinished` may come on any thread.
    void loadFinished (const tulo::project::LoadResult& result);
    void saveStarted();
    void saveFinished (const tulo::project::LoadResult& result);
    /** The load dialog's progress form; a progress that shows is not restarted. */
    void showLoadDialogProgress (int kind, const juce::String& name);
    /** The load dialog's report of a finished load or import; skipped while a progress shows
        when asked. */
    void showLoadDialogReport (const tulo::project::LoadResult& result, int kind, const juce::String& name, const juce::StringArray& reportLines, bool skipWhileProgress);
    /** Runs the action once the load report is dismissed, at once when none shows; actions
        given while it shows run in their order. */
    void setOnLoadReportDismissedOnce (std::function<void()> action);
    /** The plug-in's offer to bring back an unsaved project from its recovery copy. */
    void maybeOfferPluginRecovery();
    /** The recent project files kept under "recentProjects", most recent first, then the
        projects folder. */
    static juce::Array<juce::File> recentProjects();

    /** Record Beat, stems, pad and SP-1200 disk exports (ExportVerbs.h). */
    tulo::ExportVerbs& getExportVerbs() noexcept { return *exportVerbs; }
    // The machine view's export verbs, carried out by its export verbs.
    void exportMixdownVerb();
    void exportStemsVerb();
    void exportPadVerb();
    void exportSp12Verb();
    void exportHfeVerb();

    //==============================================================================
    //==============================================================================
    // Pad copy, swap, library drops and MIDI values (MachineViewPads.cpp).

    void copyPad (int fromPad, int toPad);
    void swapPads (int fromPad, int toPad);
    /** True when at least one pad was given a sample to load. */
    bool loadLibrarySamplesOntoPads (int pad, const std::vector<juce::int64>& sampleIds);
    /** The same with the library rows already read (rows without a path are skipped). */
    bool loadLibraryRowsOntoPads (int pad, const std::vector<tulo::library::LibraryStore::Record>& rows);
    /** Where the drop reports on the LCD; none until the face has its master control. */
    void setSampleLoadUI (tulo::ISampleLoadUI* ui) noexcept { sampleLoadUI = ui; }
    /** The pad MIDI dialog's apply: one step per field that differs from `before`. */
    void applyPadMidiValues (int pad, const tulo::PadMidiValues& before, const tulo::PadMidiValues& values);
    /** The pad's note, channel and fixed velocity as the dialog opens with them. */
    tulo::PadMidiValues readPadMidiValues (int pad) const;

    //==============================================================================
    // The face's services (MachineViewServices.cpp, MachineFaceServices.h), for the pad grid,
    // the LCD and the master control to call.

    /** What the face's parts call, carried out over the processor's parts (MachineFaceServices.h). */
    tulo::MachineFaceServices& getFaceServices() noexcept { return *faceServices; }
    bool onHostedInstrumentDropped (int pad, const juce::String& pluginId);
    bool onHostedEffectDropped (int pad, const juce::String& pluginId);
    /** Asks whether a pad dropped on another is copied or swapped there. */
    void offerPadCopySwap (int fromPad, int toPad);
    /** Selects the pad and shows the waveform editor alone. */
    void editPadWaveform (int pad);
    /** The instrument picker for pad 0..31; the instrument chosen in it goes to that pad. */
    void openEffectPicker (int pad);
    /** The pad the instrument picker is open for; -1 while it is closed. */
    int getEffectPickerPad() const noexcept { return effectPickerPad; }
    tulo::EffectPickerComponent* getInstrumentPicker() const noexcept { return instrumentPicker.get(); }
    // Carried out by the face services, which say what each does.
    void showBluetoothMidiNotice();
    void clearPadInstrument (int pad);
    bool isPadInstrumentReady (int pad) const;
    juce::String padInstrumentStatus (int pad) const;
    void assignPadMidi (int pad);
    void toggleMidiAssign();
    juce::String clockSyncSource() const;
    void setClockSyncSource (const juce::String& source);
    bool clockSendEnabled() const;
    void setClockSendEnabled (bool enabled);
    bool isTempoExternal() const;
    double currentEngineTempo() const;

    //==============================================================================
    // Export, clear, SP-1200, history and memory services of the master control panel
    // (MachineViewMemory.cpp).

    /** Where the memory readout goes (the header's `setRemReadout` fits); unset shows nothing. */
    using RemReadoutSink = std::function<void (const juce::String& text, juce::Colour colour, bool visible, float fraction)>;
    void setRemReadoutSink (RemReadoutSink sink) { remReadoutSink = std::move (sink); }

    /** The LCD follows an export or Record Beat job, whoever started it. */
    void exportStarted (const juce::String& title, const juce::String& detail);
    /** Reports an export that ended, whoever started it. */
    void exportFinished (const tulo::project::ExportOutcome& outcome);

    /** Each returns whether it cleared: an export in progress refuses it. */
    bool clearBank (int bank);
    bool clearAllBanks();
    bool clearSegmentsAndSongs();

    void requestSp1200Mode (int mode);
    bool sp1200KitFitsOriginal();
    void updateRemReadout();
    /** Seconds the sampling target may still take; -1 while SP-1200 mode is off. */
    double padAllowanceSeconds();
    /** What the LCD shows once SP-1200 mode came on and the project's values were snapped. */
    static juce::StringArray sp1200ModeAppliedLines (int padsDecayReset);
    void setSamplingTargetPad (int pad) noexcept;
    /** The live and file takes, the room left for them and the resample service (MachineSampling.h). */
    tulo::MachineSampling& getSampling() noexcept { return *sampling; }

    static bool songTimeOf (const tulo::CompiledPlayback* song, juce::int64 tick, double& elapsed, double& total);

    //==============================================================================
    // The view object, its layout, painting and tick (MachineView.cpp, MachineViewLayout.cpp).

    // Design sizes, fills and edge margins are the layout's (MachineLayout.h).
    static juce::Rectangle<float> faceAreaWithMargins (juce::Rectangle<float> face);
    /** A side panel's width: at least 200, and at most what leaves the face 420 pixels. */
    static int sidePanelWidth (int preferred, int viewWidth);

    /** Scales an editor view down and centres it below 894 x 671; else it fills the view. */
    void fitEditorToView (juce::Component* editor);

    juce::Component& getContentContainer() noexcept { return contentContainer; }
    tulo::EditorLauncherComponent* getEditorLauncher() noexcept { return editorLauncher.get(); }
    tulo::PluginBrowserComponent* getPluginBrowser() noexcept { return pluginBrowser.get(); }
    /** The library panel: the standalone program's only, null in the plug-in. */
    tulo::LibraryBrowserComponent* getLibraryBrowser() noexcept { return libraryBrowser.get(); }
    tulo::HostedEditorWindowManager* getHostedEditorWindows() noexcept { return hostedEditorWindows.get(); }
    tulo::EmbeddedPluginEditorOverlay* getEmbeddedEditorOverlay() noexcept { return embeddedEditorOverlay.get(); }
    tulo::help::HelpToggleButton* getHelpToggle() noexcept { return helpToggle.get(); }
    tulo::ResampleService* getResampleService() noexcept;
    bool isFirstLayoutDone() const noexcept { return firstLayoutDone; }
    int getPluginPanelWidth() const noexcept { return pluginPanelWidth; }

    /** Any editor view or the mixer desk shows; the face is hidden meanwhile. */
    bool isAnyEditorShowing() const;

    // The controller watch and its connect prompt (ControllerWatch.h).

    /** About once a second in the standalone program: offers newly plugged controllers a
        mapping, loads the remembered ones' saved mappings and reports disconnections. */
    void pollMidiControllers();
    tulo::ControllerWatch& getControllerWatch() noexcept { return *controllerWatch; }
    /** MIDI notes reach the pad: every pad in absolute mapping, else the router's bank. */
    bool isPadReachedByMidi (int pad);

    //==============================================================================
    // View switching, side panels and the views menu (MachineViewSwitcher.h), with one-line
    // forwards in MachineViewSwitching.cpp; the hosted plug-in editors (MachineViewHookups.cpp).

    /** The editor views that `openView` opens. */
    using ViewId = tulo::ViewId;
    tulo::MachineViewSwitcher& getViewSwitcher() noexcept { return *switcher; }
    const tulo::MachineViewSwitcher& getViewSwitcher() const noexcept { return *switcher; }
    void openView (ViewId view);
    void showOnly (juce::Component* keep);
    void openEffectsRackFor (int pad, juce::int64 instanceId = 0);
    tulo::EffectsRackComponent* getEffectsRack() noexcept { return effectsRack.get(); }
    void openPluginBrowser();
    void closePluginBrowser();
    void openLibraryBrowser();
    void closeLibraryBrowser();

    /** The hosted effect in the chain's slot with that instance id; null when the slot has
        gone or holds no hosted plug-in. */
    tulo::HostedEffect* findHostedEffect (tulo::EffectChainTarget target, int index, juce::int64 instanceId);
    /** The pad's hosted instrument; null for pads outside 0..31 and pads without one. */
    tulo::IEditableHostedPlugin* padInstrument (int pad);
    /** The engine's device rate, for plug-in latencies in milliseconds. */
    double sampleRate() const;
    /** Opens the pad's hosted instrument's editor in a window of its own, or raises it. */
    void openPadInstrumentEditor (int pad);

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void componentVisibilityChanged (juce::Component& component) override;
    void midiAssignResult (const juce::String& text, bool success) override;

private:
    // Reached only from the view's own files.
    void documentChanged();
    /** The load dialog's dismissal: the view takes the keyboard, then the stored action runs once. */
    void runLoadReportDismissedHook();
    /** An import's second step on the load dialog, while it shows that import's progress. */
    void advanceLoadDialogImport (int kind);
    bool isStandaloneHost() const;
    /** The rename dialog for the pad, starting from its name or its sample's. */
    void renamePadFlow (int pad);
    /** The dialog's commit: nothing for the text it opened with, else one "Rename Pad" step
        when the name differs from the stored one; the LCD follows either way. */
    void commitPadRename (int pad, const juce::String& startingText, const juce::String& name);
    /** The pad MIDI dialog for pad 0..31, its derived notes numbered as the output numbers them. */
    void openPadMidiDialog (int pad);
    void showMemoryFull();
    void fitDialogToView (juce::Component* dialog);
    void layoutContentContainer();
    /** Draws the face texture; false (the faceplate paints its own) without a texture library. */
    bool drawTexture (juce::Graphics& g, juce::Rectangle<int> bounds);
    int getLibraryPanelWidth() const noexcept { return libraryPanelWidth; }
    void updateUndoRedoButtons();
    void updateSidePanels();
    /** Fills the panel's sampling, transport, mix, mode and disk records and the resample
        service; nothing without a face. */
    void installPanelServices();
    /** Offers every launcher view that exists, the library only in the standalone program. */
    void enableLauncherViews();
    void showViewsMenu();

    // The view table (MachineViewTable.cpp): every editor view and side panel, in the order
    // the status snapshot tests them. Each view's binder gives it its hookups and its row.
    /** Makes the editor views and side panels, binds them and hands the table to the switcher. */
    void makeFaceAndViews();
    /** Lets go of the views' hookups that could still call into the machine in teardown. */
    void unbindViews();
    std::vector<tulo::ViewRow> makeViewRows();
    void makeViewSwitcher();
    struct SwitcherHost;
    std::unique_ptr<SwitcherHost> switcherHost;
    std::unique_ptr<tulo::MachineViewSwitcher> switcher;
    void report (const tulo::project::LoadResult& result, const juce::String& successText);
    void chooseFile (const juce::String& title, const juce::File& initial, const juce::String& patterns, bool saving, std::function<void (const juce::File&)> then);
    tulo::project::ProjectDocument* document() const;

    void transferPads (int fromPad, int toPad, int mode);
    void performPadMidiChange (int pad, int kind, int oldValue, int newValue);

    PluginProcessor& processor;
    // First, so the process's default look (its alert windows among it) outlives every child.
    juce::SharedResourcePointer<tulo::ui::DefaultLookAndFeel> defaultLook;
    tulo::ToastComponent toast;
    tulo::help::HelpModeViewModel helpMode;
    std::vector<juce::Component::SafePointer<juce::Component>> coveringViews;
    std::unique_ptr<juce::FileChooser> chooser;
    bool newsAvailable = false;
    WindowHooks windowHooks;
    HostFlows hostFlows;
    // Declared before the face, whose parts call them until it goes.
    struct FaceServicesHost;
    std::unique_ptr<FaceServicesHost> faceServicesHost;
    std::unique_ptr<tulo::MachineFaceServices> faceServices;

    // The project verbs (ProjectVerbs.h), what they ask of the view, and the document's notices.
    struct DocumentListener;
    struct ProjectVerbsHost;
    void attachProjectVerbs();
    void detachProjectVerbs();
    void showLcdLines (const juce::StringArray& lines, int durationMs);
    void takeFocusIfShowing();
    std::unique_ptr<DocumentListener> documentListener;
    std::unique_ptr<MachinePrompts> prompts;
    std::unique_ptr<ProjectVerbsHost> projectVerbsHost;
    std::unique_ptr<tulo::ProjectVerbs> projectVerbs;
    struct ExportVerbsHost;
    std::unique_ptr<ExportVerbsHost> exportVerbsHost;
    std::unique_ptr<tulo::ExportVerbs> exportVerbs;

    // The controller watch (ControllerWatch.h) and what it asks of the view.
    struct ControllerWatchHost;
    std::unique_ptr<ControllerWatchHost> controllerWatchHost;
    std::unique_ptr<tulo::ControllerWatch> controllerWatch;
    tulo::IProjectLcd* projectLcd = nullptr;

    // The view object: children, layout state and the tick's memory.
    void applyFaceTints();
    void wireHeaderButtons();
    /** Windows whose plug-in is gone close; the embedded editor's header follows. */
    void hostedPluginsChanged() override;
    /** Creates the dialogs hidden and sets their closing hooks, once. */
    void makeDialogs();
    /** The dialogs the view lays out over itself and counts as its overlays; null until made. */
    std::array<juce::Component*, 6> dialogComponents() const;
    /** The name dialog with its title, text and commit; the face's Enter and Tempo keys commit
        and dismiss it while it is open; `afterClose` runs once when it closes. */
    void showNameDialog (const juce::String& title, const juce::String& text, std::function<void (juce::String)> commit, std::function<void()> afterClose = {});
    void nameDialogClosed();
    void showPendingProcessorNotice();
    void repaintShadedFace (juce::Rectangle<float> face);
    bool firstLayoutDone = false;
    tulo::EditHistory* editHistory = nullptr;
    juce::Component contentContainer;
    juce::Rectangle<float> faceArea;
    tulo::ui::ScaledImageCache backgroundImageCache;
    juce::Rectangle<int> defaultBackgroundSize; // the stock background's, learnt from its first decode
    // Declared before the settings view, which lists them, so they outlive it.
    std::unique_ptr<tulo::CustomImageLibrary> backgroundLibrary;
    std::unique_ptr<tulo::CustomImageLibrary> textureLibrary;
    std::unique_ptr<tulo::LibraryImageCache> chromeImageCache;
    std::unique_ptr<tulo::HostedEditorWindowManager> hostedEditorWindows;
    std::unique_ptr<tulo::EmbeddedPluginEditorOverlay> embeddedEditorOverlay;
    std::unique_ptr<tulo::EditorLauncherComponent> editorLauncher;
    std::unique_ptr<tulo::PluginBrowserComponent> pluginBrowser;
    std::unique_ptr<tulo::LibraryBrowserComponent> libraryBrowser;
    std::unique_ptr<tulo::RenamePadDialog> renamePadDialog;
    std::unique_ptr<tulo::PadMidiDialog> padMidiDialog;
    std::unique_ptr<tulo::ConfirmDialog> confirmDialog;
    std::unique_ptr<tulo::CopySwapPadDialog> copySwapPadDialog;
    std::unique_ptr<tulo::ProjectLoadDialog> projectLoadDialog;
    std::unique_ptr<tulo::LoadSoundSourceDialog> loadSoundDialog;
    /** Run once when the load report is dismissed. */
    std::function<void()> loadReportDismissedAction;
    /** Run once, then dropped, when the name dialog closes. */
    std::function<void()> nameDialogClosedAction;
    std::unique_ptr<tulo::EffectPickerComponent> instrumentPicker;
    int effectPickerPad = -1;
    bool deckIndicator = false;
    int lastTriggerSerial = 0;
    int slowTickCountdown = 0;
    int pluginPanelWidth = 0;
    int libraryPanelWidth = 0;
    std::unique_ptr<tulo::HeaderComponent> header;
    std::unique_ptr<tulo::FaceplateComponent> faceplate;
    std::unique_ptr<tulo::FooterComponent> footer;
    std::unique_ptr<tulo::help::HelpToggleButton> helpToggle;
    struct SamplingHost;
    std::unique_ptr<SamplingHost> samplingHost;
    std::unique_ptr<tulo::MachineSampling> sampling;
    std::unique_ptr<tulo::WaveformEditorComponent> waveformEditor;
    std::unique_ptr<tulo::DrumGridEditorComponent> drumGridEditor;
    std::unique_ptr<tulo::TurntableViewModel> turntableModel;
    std::unique_ptr<tulo::TurntableComponent> turntable;
    std::unique_ptr<tulo::EffectsRackComponent> effectsRack;
    std::unique_ptr<tulo::SettingsView> settingsView;
    std::unique_ptr<tulo::MixerDeskBinder> mixerDeskBinder;

    // The song views (MachineViewSongViews.cpp). The models are declared first so that the
    // views, which listen to them, go first.
    std::unique_ptr<tulo::SongViewPlayback> songViewPlayback;
    std::unique_ptr<tulo::SongTimelineViewModel> songTimelineModel;
    std::unique_ptr<tulo::SongTrackerViewModel> songTrackerModel;
    std::unique_ptr<tulo::SongTimelineComponent> songTimeline;
    std::unique_ptr<tulo::SongTrackerComponent> songTracker;

    // The drop's LCD.
    juce::WeakReference<tulo::ISampleLoadUI> sampleLoadUI;

    // Export, clear, SP-1200 and memory services.
    /** Fills the services of the pad grid, the LCD, the master control and the header. */
    void attachFaceServices();
    void attachServices();
    /** Hands the assign controller to the face's panels (null in teardown). */
    void setFaceAssignController (tulo::MidiAssignController* controller);
    /** The master control follows the project's tempo from its `metadata` node. */
    void watchProjectMetadata();
    void chooseInstrument (const juce::String& identifier);
    void dismissInstrumentPicker();
    bool runClear (const juce::String& checkpointLabel, const juce::String& stepName, std::unique_ptr<juce::UndoableAction> command);
    RemReadoutSink remReadoutSink;
    struct RemReadout
    {
        juce::String text;
        juce::uint32 colour = 0;
        float fraction = 0.0f;
        bool showing = false;
    } lastReadout;
    struct SequenceMeasure
    {
        int segmentsEnd = 0, songsStart = 0;
        bool fits = true, valid = false;
    } sequenceMeasure;
    int sequenceCountdown = 0;
    /** Raised by any edit of the project, a new tempo or another kit: the sequence is encoded
        again only then. */
    tulo::TreeChangeFlag sequenceInputs;
    double sequenceTempo = 0.0;
    /** The kit of this tick and the kit the readout shows, kept between ticks. */
    struct ReadoutKits
    {
        tulo::sp1200::KitSoundList current, measured;
        int mode = 0;
    } readoutKits;

    // Transport and disk services; the panel calls them through its members.
    /** Disk item 3 the pad's name or slot, 13 and 14 the SP-1200 losses, else the segment or song. */
    juce::String exportSubject (int item);
    void clearHistory();
    void cancelExport();
    /** The internal transport's time signature; a part of 0 or less counts as 4. */
    void setTimeSignature (int numerator, int denominator);
    /** Seconds into and of the compiled song at `tick`; false (outputs untouched) without one. */
    bool songTime (juce::int64 tick, double& elapsed, double& total) const;
    /** After a resample: the faders reread the pad, the LCD page is drawn again. */
    void refreshFaceAfterResample();

    // The MIDI-learn banner lies over every child; it goes first in teardown.
    std::unique_ptr<tulo::MidiAssignToggle> midiAssignToggle;
    void bringMidiAssignToggleToFront();

    JUCE_DECLARE_WEAK_REFERENCEABLE (MachineView)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MachineView)
};
