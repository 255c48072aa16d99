#pragma once

#include "edit/MidiAssignController.h"
#include "effects/chain/EffectChainTarget.h"
#include "engine/HostedPluginsListener.h"
#include "project/format/LoadResult.h"
#include "ui/dialogs/ToastComponent.h"
#include "ui/face/DefaultLookAndFeel.h"
#include "ui/face/help/HelpModeHost.h"
#include "ui/face/help/HelpModeViewModel.h"
#include "ui/face/help/HelpTopicEntry.h"
#include "ui/lcd/ProjectLcd.h"
#include "ui/machine/MachinePrompts.h"
#include "ui/machine/MachineViewTable.h"
#include "ui/machine/MachineWindowHooks.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class PluginProcessor;

namespace tulo
{
class ControllerWatch;
class ExportVerbs;
class ProjectVerbs;
class DrumGridEditorComponent;
class EditHistory;
class EditorLauncherComponent;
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
class MachineDialogs;
class MachineFaceArt;
class MachineFaceServices;
class MachineMemory;
class MachinePads;
class MachineSampling;
class MachineViewSwitcher;
class CustomImageLibrary;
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
    // What the window around the machine installs (MachineWindowHooks.h), each set as a whole.
    void setWindowHooks (MachineWindowHooks hooks) { windowHooks = std::move (hooks); }
    const MachineWindowHooks& getWindowHooks() const noexcept { return windowHooks; }
    void setHostFlows (MachineHostFlows flows) { hostFlows = std::move (flows); }
    const MachineHostFlows& getHostFlows() const noexcept { return hostFlows; }

    /** The questions and choosers of the project verbs; the framework's unless replaced. */
    void setPrompts (std::unique_ptr<MachinePrompts> replacement);
    /** The LCD that shows the verbs' reports, or none (then they show nothing there). */
    void setProjectLcd (tulo::IProjectLcd* lcd) noexcept { projectLcd = lcd; }
    tulo::IProjectLcd* masterControl() const noexcept { return projectLcd; }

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
    tulo::MidiAssignToggle* getMidiAssignToggle() noexcept { return midiAssignToggle.get(); }
    tulo::help::HelpModeViewModel* getHelpModeViewModel() override { return &helpMode; }
    /** What the face is doing, for the help bubbles: the home screen until the face exists. */
    tulo::help::HelpContext makeStatusSnapshot() const;
    const juce::UndoManager& getUndoManager() const noexcept;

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
    tulo::MixerDeskBinder& getMixerDeskBinder() noexcept { return *mixerDeskBinder; }

    tulo::SongTimelineComponent* getSongTimeline() noexcept { return songTimeline.get(); }
    tulo::SongTimelineViewModel* getSongTimelineModel() noexcept { return songTimelineModel.get(); }
    tulo::SongTrackerViewModel* getSongTrackerModel() noexcept { return songTrackerModel.get(); }
    tulo::SongTrackerComponent* getSongTracker() noexcept { return songTracker.get(); }
    void openSongTimeline();
    void openSongTracker();
    /** Song playback from a song view: forces song mode, which closing the view restores. */
    void togglePlay();
    void playFromStep (int step);

    bool isOverlayShowing() const;
    /** Hands a key to the topmost dialog that shows; false when none takes it. */
    bool passKeyToShowingOverlay (const juce::KeyPress& key);
    tulo::MachineDialogs& getDialogs() noexcept { return *dialogs; }
    /** The load-sound dialog for the pad: its sources, or the one it must take. */
    void openLoadSoundSourceDialog (int pad);
    /** The first showing one of the header and its buttons, for the help intro. */
    juce::Component* findShowingAnchor();

    /** Opens view `viewId` (0 drum grid ... 9 waveform editor); false while it does not exist. */
    bool openView (int viewId, int origin, juce::Component* anchor);
    void toggleSampleLibrary();
    void showSettings();
    tulo::SettingsView* getSettingsView() noexcept { return settingsView.get(); }
    // The background, texture and tints the settings choose (MachineFaceArt.h).
    tulo::MachineFaceArt& getFaceArt() noexcept { return *faceArt; }
    tulo::CustomImageLibrary* getBackgroundLibrary() noexcept;
    tulo::CustomImageLibrary* getTextureLibrary() noexcept;

    void performUndo();
    void performRedo();

    //==============================================================================
    // Project verbs: new, save, open and import, carried out by the project verbs
    // (ProjectVerbs.h, forwards in MachineViewFileVerbs.cpp).
    tulo::ProjectVerbs& getProjectVerbs() noexcept { return *projectVerbs; }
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
    void beginFreshProjectWithPrompt (int variant);
    void applySp1200Mode (int variant);
    void saveProjectInPlace();
    void openSaveProjectNameDialog (const juce::String& name);

    // What the document tells the view. `loadFinished` may come on any thread.
    void loadFinished (const tulo::project::LoadResult& result);
    void saveStarted();
    void saveFinished (const tulo::project::LoadResult& result);
    // The load dialog's progress and report, and what runs once it is dismissed (MachineDialogs.h).
    void showLoadDialogProgress (int kind, const juce::String& name);
    void showLoadDialogReport (const tulo::project::LoadResult& result, int kind, const juce::String& name, const juce::StringArray& reportLines, bool skipWhileProgress);
    void setOnLoadReportDismissedOnce (std::function<void()> action);
    void maybeOfferPluginRecovery();
    static juce::Array<juce::File> recentProjects();

    // Record Beat, stems, pad and SP-1200 disk exports (ExportVerbs.h).
    tulo::ExportVerbs& getExportVerbs() noexcept { return *exportVerbs; }
    void exportMixdownVerb();
    void exportStemsVerb();
    void exportPadVerb();
    void exportSp12Verb();
    void exportHfeVerb();

    //==============================================================================
    // Pad copy, swap, library drops, MIDI values and the instrument picker (MachinePads.h).
    tulo::MachinePads& getPads() noexcept { return *padVerbs; }
    void copyPad (int fromPad, int toPad);
    void swapPads (int fromPad, int toPad);
    bool loadLibrarySamplesOntoPads (int pad, const std::vector<juce::int64>& sampleIds);
    void applyPadMidiValues (int pad, const tulo::PadMidiValues& before, const tulo::PadMidiValues& values);
    void openEffectPicker (int pad);

    //==============================================================================
    // What the pad grid, the LCD and the master control call (MachineFaceServices.h).
    tulo::MachineFaceServices& getFaceServices() noexcept { return *faceServices; }
    bool onHostedInstrumentDropped (int pad, const juce::String& pluginId);
    bool onHostedEffectDropped (int pad, const juce::String& pluginId);
    void offerPadCopySwap (int fromPad, int toPad);
    void editPadWaveform (int pad);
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
    // Exports whoever started them, the memory readout, the SP-1200 switch and the clears
    // (MachineMemory.h), and the sampling (MachineSampling.h).
    void exportStarted (const juce::String& title, const juce::String& detail);
    void exportFinished (const tulo::project::ExportOutcome& outcome);
    tulo::MachineMemory& getMemory() noexcept { return *memory; }
    bool clearBank (int bank);
    bool clearAllBanks();
    bool clearSegmentsAndSongs();
    void requestSp1200Mode (int mode);
    bool sp1200KitFitsOriginal();
    void updateRemReadout();
    double padAllowanceSeconds();
    void setSamplingTargetPad (int pad) noexcept;
    tulo::MachineSampling& getSampling() noexcept { return *sampling; }

    //==============================================================================
    // The view object, its layout (MachineLayout.h), painting and tick.
    static juce::Rectangle<float> faceAreaWithMargins (juce::Rectangle<float> face);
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
    void pollMidiControllers();
    tulo::ControllerWatch& getControllerWatch() noexcept { return *controllerWatch; }
    bool isPadReachedByMidi (int pad);

    //==============================================================================
    // View switching, side panels and the views menu (MachineViewSwitcher.h), with one-line
    // forwards in MachineViewSwitching.cpp; the hosted plug-in editors (MachineViewHookups.cpp).

    using ViewId = tulo::ViewId;
    tulo::MachineViewSwitcher& getViewSwitcher() noexcept { return *switcher; }
    const tulo::MachineViewSwitcher& getViewSwitcher() const noexcept { return *switcher; }
    void openView (ViewId view);
    void showOnly (juce::Component* keep);
    void openEffectsRackFor (int pad, juce::int64 instanceId = 0);
    /** The rack on a chain, and on one slot's faceplate; both wait for the message loop. */
    void openEffectsRack (tulo::EffectChainTarget target, int index);
    void openEffectFaceplate (tulo::EffectChainTarget target, int index, int slot);
    /** An editor view covers the face; or it, or the mixer desk. */
    bool isEditorViewOpen() const;
    bool isEditorViewOrMixerOpen() const;
    tulo::EffectsRackComponent* getEffectsRack() noexcept { return effectsRack.get(); }
    void openPluginBrowser();
    void closePluginBrowser();
    void openLibraryBrowser();
    void closeLibraryBrowser();

    // The hosted plug-ins (hostedPluginLookup): null where the slot or pad holds none.
    tulo::HostedEffect* findHostedEffect (tulo::EffectChainTarget target, int index, juce::int64 instanceId);
    tulo::IEditableHostedPlugin* padInstrument (int pad);
    double sampleRate() const;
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
    void advanceLoadDialogImport (int kind);
    bool isStandaloneHost() const;
    void renamePadFlow (int pad);
    void openPadMidiDialog (int pad);
    void showMemoryFull();
    void fitDialogToView (juce::Component* dialog);
    void layoutContentContainer();
    /** Draws the face texture; false (the faceplate paints its own) without a texture library. */
    bool drawTexture (juce::Graphics& g, juce::Rectangle<int> bounds);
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
    // What each part asks of the view (MachineViewHosts.h), with the document's notices: made
    // before any part and declared before every one, so no part outlives its host.
    struct Hosts;
    std::unique_ptr<Hosts> hosts;
    std::unique_ptr<tulo::MachineViewSwitcher> switcher;
    void report (const tulo::project::LoadResult& result, const juce::String& successText);
    tulo::project::ProjectDocument* document() const;

    PluginProcessor& processor;
    // First, so the process's default look (its alert windows among it) outlives every child.
    juce::SharedResourcePointer<tulo::ui::DefaultLookAndFeel> defaultLook;
    tulo::ToastComponent toast;
    tulo::help::HelpModeViewModel helpMode;
    bool newsAvailable = false;
    MachineWindowHooks windowHooks;
    MachineHostFlows hostFlows;
    // Declared before the face, whose parts call them until it goes.
    std::unique_ptr<tulo::MachineFaceServices> faceServices;

    // The project verbs (ProjectVerbs.h) and what they ask of the view.
    void attachProjectVerbs();
    void detachProjectVerbs();
    void showLcdLines (const juce::StringArray& lines, int durationMs);
    void takeFocusIfShowing();
    std::unique_ptr<MachinePrompts> prompts;
    std::unique_ptr<tulo::ProjectVerbs> projectVerbs;
    std::unique_ptr<tulo::ExportVerbs> exportVerbs;

    // The controller watch (ControllerWatch.h) and what it asks of the view.
    std::unique_ptr<tulo::ControllerWatch> controllerWatch;
    tulo::IProjectLcd* projectLcd = nullptr;

    // The view object: children, layout state and the tick's memory.
    void wireHeaderButtons();
    /** Windows whose plug-in is gone close; the embedded editor's header follows. */
    void hostedPluginsChanged() override;
    /** Makes the dialogs and the controller watch's prompt hidden children, once. */
    void makeDialogs();
    /** The dialogs the view lays out over itself and counts as its overlays. */
    std::array<juce::Component*, 6> dialogComponents() const;
    void showPendingProcessorNotice();
    void repaintShadedFace (juce::Rectangle<float> face);
    bool firstLayoutDone = false;
    tulo::EditHistory* editHistory = nullptr;
    juce::Component contentContainer;
    juce::Rectangle<float> faceArea;
    // Declared before the settings view, which lists its libraries, so they outlive it.
    std::unique_ptr<tulo::MachineFaceArt> faceArt;
    std::unique_ptr<tulo::HostedEditorWindowManager> hostedEditorWindows;
    std::unique_ptr<tulo::EmbeddedPluginEditorOverlay> embeddedEditorOverlay;
    std::unique_ptr<tulo::EditorLauncherComponent> editorLauncher;
    std::unique_ptr<tulo::PluginBrowserComponent> pluginBrowser;
    std::unique_ptr<tulo::LibraryBrowserComponent> libraryBrowser;
    std::unique_ptr<tulo::MachineDialogs> dialogs;
    // Where the instrument picker was, so the picker goes in the same place in teardown.
    std::unique_ptr<tulo::MachinePads> padVerbs;
    bool deckIndicator = false;
    int lastTriggerSerial = 0;
    int slowTickCountdown = 0;
    int pluginPanelWidth = 0;
    int libraryPanelWidth = 0;
    std::unique_ptr<tulo::HeaderComponent> header;
    std::unique_ptr<tulo::FaceplateComponent> faceplate;
    std::unique_ptr<tulo::FooterComponent> footer;
    std::unique_ptr<tulo::help::HelpToggleButton> helpToggle;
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

    // Export, clear, SP-1200 and memory services.
    /** Fills the services of the pad grid, the LCD, the master control and the header. */
    void attachFaceServices();
    void attachServices();
    /** Hands the assign controller to the face's panels (null in teardown). */
    void setFaceAssignController (tulo::MidiAssignController* controller);
    /** The master control follows the project's tempo from its `metadata` node. */
    void watchProjectMetadata();
    void chooseInstrument (const juce::String& identifier);
    std::unique_ptr<tulo::MachineMemory> memory;

    /** After a resample: the faders reread the pad, the LCD page is drawn again. */
    void refreshFaceAfterResample();

    // The MIDI-learn banner lies over every child; it goes first in teardown.
    std::unique_ptr<tulo::MidiAssignToggle> midiAssignToggle;
    void bringMidiAssignToggleToFront();

    JUCE_DECLARE_WEAK_REFERENCEABLE (MachineView)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MachineView)
};
