#pragma once

#include "edit/EditHistory.h"
#include "edit/MidiAssignController.h"
#include "engine/convert/SampleRateConverter.h"
#include "midi/ControlRegistry.h"
#include "processor/IFaceHost.h"
#include "processor/OutputPath.h"
#include "processor/RenderGate.h"
#include "project/format/EmbeddedSettingsScope.h"
#include "project/format/LoadResult.h"
#include "project/format/ReadSwapGate.h"
#include "state/BankSwitchListener.h"
#include "state/MasterFaderTarget.h"
#include "state/OwnedHook.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace juce
{
class AudioDeviceManager;
} // namespace juce

namespace vyr::news
{
class INewsFetcher;
class INewsStore;
class NewsService;
} // namespace vyr::news

namespace vyr::store_list
{
class IProductListFetcher;
class IProductListStore;
class ProductListService;
} // namespace vyr::store_list

namespace vyr::update
{
class UpdateCheckShare;
} // namespace vyr::update

namespace tulo::effectCatalogue
{
class HostedEffectFactoryInstall;
} // namespace tulo::effectCatalogue

namespace tulo
{
class AudioEngine;
class AudioInputManager;
class BindingEngine;
class ControlSurfaceBinder;
class MidiLearnController;
class ChannelRoutingModel;
class EffectTargetRegistrar;
class EffectsController;
class EngineChainSet;
class HostControlLookup;
class HostParamBridge;
class HostStateDocument;
class InstrumentController;
class ISampleLoader;
class UndoableSampleLoader;
struct HostSlotChange;
class MidiRouter;
class MasterStripModel;
class MidiDeviceManager;
class MidiDeviceBackend;
class MidiConnectAck;
class MidiMappingEditor;
class MidiMappingStore;
class MidiInputDrain;
class MidiOutputPort;
class MidiClockSender;
class MidiClockTransportSource;
class MidiFeedbackPort;
class MuteSoloFollower;
class OutputDeviceFollower;
class SavedOutputDevice;
class PluginBufferMidiOutputPort;
class StandaloneDeviceMidiOutputPort;
class MixesModel;
class PadGroupModel;
class PadManager;
class PluginListStore;
class Recorder;
class RegistryControlLookup;
class SamplingInputPath;
class ScanController;
class SequencerModel;
class SettingsStore;
class SongModel;
} // namespace tulo

namespace tulo::library
{
class LibraryImportService;
class LibraryStore;
} // namespace tulo::library

namespace tulo::project
{
class ProjectBundle;
class ProjectDocument;
class AutosaveController;
struct ReadReport;
} // namespace tulo::project

/** The root of the running machine in both deliverables: it owns the project state, the
    models, the settings store and the engine, cuts every host or device block into chunks
    the engine was prepared for, settles the transport of each chunk and converts the
    engine's rate to the outer one.

    The host's MIDI and the devices' reach the pads through the MIDI router. The standalone
    program opens the MIDI devices itself, in the device manager's slots, and plays what they
    deliver in place of its window's MIDI.

    Everything runs on the message thread unless it says otherwise. */
class PluginProcessor final : public juce::AudioProcessor, public tulo::IFaceHost, private juce::Timer
{
public:
    static constexpr int numOutputBuses = tulo::OutputPath::numOutputBuses;

    PluginProcessor();
    ~PluginProcessor() override;

    //==============================================================================
    // Buses, editor and identity.
    static BusesProperties createBusesProperties();
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    static juce::String auxBusName (int index);

    struct OutputChannelEntry
    {
        int channel = 0; // the processor's logical channel
        int width = 2; // 1 or 2
        juce::String name;

        bool operator== (const OutputChannelEntry&) const = default;
    };
    /** The output choices of the routing settings, for the device's or the processor's
        channel count. */
    std::vector<OutputChannelEntry> outputChannelNames() const;
    int validMainOutputChannel() const;
    /** The mix groups 1..32 that at least one pad belongs to, ascending. */
    std::vector<int> usedMixGroups() const;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    // The editor comes from the layer above: each program installs its factory before a
    // processor's first editor is made; without one a host gets the generic parameter list.
    using EditorFactory = std::function<juce::AudioProcessorEditor*(PluginProcessor&)>;
    static void setEditorFactory (EditorFactory factory);
    /** The standalone program's processor (its editor keeps no size of its own). */
    bool isStandaloneWrapper() const noexcept { return wrapperType == wrapperType_Standalone; }

    const juce::String getName() const override { return "Tulo Studio"; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return true; }
    bool isMidiEffect() const override { return false; }
    double getTailLengthSeconds() const override { return 0.0; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    // A host's validator wants every program named.
    const juce::String getProgramName (int) override { return "Default"; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    //==============================================================================
    // Block processing.
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    /** Ends the clock and every output note, as a host's reset asks. */
    void reset() override;
    /** Audio thread. */
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using AudioProcessor::processBlock;
    /** Audio thread: what a host's bypass plays. The instrument outputs fall silent with the
        latency still reported, so that the host's alignment holds, and the MIDI is used up. */
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    /** Stops rendering for a long message-thread operation: every chunk is silent until
        `resumeRendering`. */
    void suspendRendering();
    void resumeRendering();
    bool isRenderingSuspended() const noexcept { return renderGate.isSuspended(); }
    /** Any thread but the audio thread: waits while rendering is suspended and returns true;
        on the message thread, which alone can resume, it returns false at once instead. */
    bool waitWhileSuspended();

    //==============================================================================
    // Offline renders. An export renders the engine on its own thread while processing is
    // suspended and the render lock is held, so the audio callback outputs silence.

    /** Makes the engine ready for an offline render: the export-cancel flag cleared,
        processing suspended, the transport stopped, previews and auditions ended, every
        effect's state rebuilt from the project and both offline-render flags set. Processing
        stays suspended until `finishOfflineRender`. */
    void prepareOfflineRender();
    /** The render's thread, holding the render lock: the engine's offline flag cleared, the
        output converter reset, the offline-render flag cleared, the lock released and
        processing resumed. */
    void finishOfflineRender();
    /** Any thread but the audio thread: compare-and-exchange of 0 to 1, retried, then
        retried with zero-length sleeps until it succeeds. */
    void acquireRenderLock() noexcept { renderGate.enterSpinning(); }
    void releaseRenderLock() noexcept { renderGate.leave(); }
    bool isRenderLockHeld() const noexcept { return renderGate.isHeld(); }

    /** Any thread: asks a running offline render to stop before its next block. */
    void requestExportCancel() noexcept { exportCancelRequested.store (true, std::memory_order_release); }
    void clearExportCancel() noexcept { exportCancelRequested.store (false, std::memory_order_release); }
    bool isExportCancelRequested() const noexcept { return exportCancelRequested.load (std::memory_order_acquire); }
    bool isOfflineRenderActive() const noexcept { return offlineRenderActive.load (std::memory_order_acquire); }

    /** The mode of the converter to the outer rate; export converters take the same. */
    tulo::SampleRateConverter::Mode getOutputConverterMode() const noexcept { return outputPath->getConverterMode(); }
    /** Host MIDI lost because even the events carried to later chunks were full. */
    std::uint64_t getDroppedMidiEvents() const noexcept { return outputPath->getDroppedMidiEvents(); }

    /** Message thread: the output fades to silence and the render gate is taken, for a swap
        of the live project that the audio thread must not hear half done. Waits at most as
        long as a few blocks take, and not at all while no audio runs. */
    void beginProjectSwap();
    /** Message thread: the gate released and the output fading back in. */
    void endProjectSwap();
    /** What a project read is handed so that the swap runs between the two calls above. */
    tulo::project::ReadSwapGate& getProjectSwapGate() noexcept { return projectSwapGate; }

    /** Where the router reads the device inputs and an offline render empties them; none
        until the MIDI subsystem attaches one. */
    void setMidiInputDrain (tulo::MidiInputDrain* drain) noexcept;
    tulo::MidiInputDrain* getMidiInputDrain() const noexcept { return midiInputDrain.load (std::memory_order_acquire); }
    /** The MIDI input slots; only the standalone program opens devices into them, from its
        first housekeeping tick until the processor goes. */
    tulo::MidiDeviceManager& getMidiDeviceManager() noexcept { return *midiDevices; }

    //==============================================================================
    // MIDI output, clock and the standalone's audio output (PluginProcessorMidiOut.cpp).
    tulo::MidiOutputPort& getMidiOutputPort() noexcept { return *midiOutputPort; }
    /** Null in the plug-in. */
    tulo::StandaloneDeviceMidiOutputPort* getStandaloneMidiOutputPort() noexcept { return standaloneMidiOut; }
    /** Null in the standalone program. */
    tulo::PluginBufferMidiOutputPort* getPluginMidiOutputPort() noexcept { return pluginMidiOut; }
    tulo::MidiClockSender& getMidiClockSender() noexcept { return *midiClockSender; }
    /** Null in the plug-in. */
    tulo::MidiClockTransportSource* getMidiClockFollower() noexcept { return midiClockFollower.get(); }
    /** The standalone window's device manager, asked for at the first housekeeping tick; the
        output device follower is made on it. Tests give their own. */
    void setAudioDeviceManagerProvider (std::function<juce::AudioDeviceManager*()> provider) { audioDeviceManagerProvider = std::move (provider); }
    tulo::OutputDeviceFollower* getOutputDeviceFollower() noexcept { return outputDeviceFollower.get(); }
    /** Sends bound controls' values and lights back to the controller. */
    tulo::MidiFeedbackPort& getMidiFeedbackPort() noexcept { return *midiFeedback; }
    /** The light value for the open output device and the "apcLedColor" setting; a new one
        sends every light again. */
    void updateFeedbackLights();

    //==============================================================================
    // Playback compile, mix and routing push.
    void recompilePlayback();
    /** Any thread: a coalesced `recompilePlayback` on the message thread. */
    void requestRecompile() { songRecompileTrigger.triggerAsyncUpdate(); }
    void pushMixSnapshot (bool immediate);
    void applyChannelRouting();

    //==============================================================================
    // Tempo, swing, time signature and SP-1200 conformance.
    static constexpr double defaultBpm = 90.0;
    static constexpr int swingValues[] = { 50, 54, 58, 63, 67, 71 };

    double getProjectBpm() const;
    void setProjectBpm (double bpm);
    void syncTempoFromProject();
    void applyActiveTimeSignature();
    static int nearestSwingIndex (double percent);
    static int swingPercentForSetting (int percent);
    /** Brings the project into line with SP-1200 mode; returns how many pads' decay changed. */
    int applySwingResolution (bool applyChannelFilters);
    void applyChannelFilters();
    /** SP samples the pad's region may still take beside the other pads' sounds: −1 while
        SP-1200 mode is off, 2147483647 while another pad's sample length is not known. */
    int sp1200RegionAllowanceSpSamples (int pad) const;
    int regionAllowanceEngineSamples (int pad) const override;

    //==============================================================================
    // Settings.
    void wireSettingsBindings();

    //==============================================================================
    // Live sampling input: the standalone program's input device feeds the engine's capture.
    bool openSamplingInput();
    bool cycleSamplingInputDevice (int direction);
    void stopSamplingInput();
    /** Live input is open or a file-sampling run is armed. */
    bool isSamplingInputActive() const noexcept;
    /** Arms a file-sampling run into the selected pad; refused while live input is open. */
    bool armFileSampling();
    void startFileSampling (const juce::File& file, std::function<void (bool, juce::String)> onDone, double speed = 1.0);
    juce::String getSamplingDeviceName() const;
    /** Sizes the input rate converter for the open device and the engine rate. */
    void prepareSamplingInputPath();
    /** The input device's thread: one block into the input ring, never waiting on the render.
        The next rendered chunk takes it into the capture and, at the engine rate, into the
        engine's input monitor. */
    void onSamplingInputBlock (const float* const* channels, int channelCount, int sampleCount) noexcept;
    /** Any thread: input blocks lost because the audio output did not take them in time. */
    int getSamplingInputLostBlocks() const noexcept;
    /** The standalone program gets one over the platform's devices; tests give their own. */
    void setAudioInputManager (std::unique_ptr<tulo::AudioInputManager> manager);
    tulo::AudioInputManager* getAudioInputManager() noexcept;
    tulo::SamplingInputPath& getSamplingInputPath() noexcept { return *samplingInput; }

    /** The sample library and its import service: standalone only, null in the plug-in. */
    tulo::library::LibraryStore* getLibraryStore() noexcept { return libraryStore.get(); }
    tulo::library::LibraryImportService* getLibraryImportService() noexcept { return libraryImportService.get(); }

    //==============================================================================
    // Access for the editor, the views, commands and tests; nothing is handed out as owned.
    juce::ValueTree& getProjectState() noexcept { return projectState; }
    tulo::PadManager& getPadManager() noexcept { return *padManager; }
    tulo::SequencerModel& getSequencerModel() noexcept { return *sequencerModel; }
    tulo::SongModel& getSongModel() noexcept { return *songModel; }
    tulo::MixesModel& getMixesModel() noexcept { return *mixesModel; }
    tulo::PadGroupModel& getPadGroupModel() noexcept { return *padGroupModel; }
    tulo::MasterStripModel& getMasterStripModel() noexcept { return *masterStripModel; }
    tulo::SettingsStore& getSettingsStore() noexcept { return *settingsStore; }
    /** The plug-in lists, kept in the settings file beside the settings store's key. */
    tulo::PluginListStore& getPluginListStore() noexcept { return *pluginListStore; }

    /** Message thread: called each time a hosted instrument or effect has its instance
        ready (views refresh their status and latency from it). */
    std::function<void()> onHostedPluginReady;
    /** Scans run only in the standalone program. */
    tulo::ScanController& getScanController() noexcept { return *scanController; }

    // The maker's services that the editor shows. Each refreshes once, from the first editor on.
    vyr::news::NewsService& getNewsService() noexcept { return *newsService; }
    vyr::store_list::ProductListService& getProductListService() noexcept { return *productListService; }

    /** The news service's log: the delivered program keeps none of its lines. */
    static std::function<void (const juce::String&)> makeNewsLogger();
    tulo::ChannelRoutingModel& getChannelRoutingModel() noexcept { return *channelRoutingModel; }
    tulo::AudioEngine& getAudioEngine() noexcept { return *audioEngine; }
    /** The engine values of the open project's own settings, over the machine's. */
    tulo::project::EmbeddedSettingsScope& getEmbeddedSettingsScope() noexcept { return embeddedSettingsScope; }
    tulo::project::EngineSettingsTarget& getEngineSettingsTarget() noexcept { return *engineSettingsTarget; }
    tulo::EditHistory& getEditHistory() noexcept { return editHistory; }

    //==============================================================================
    // Sample loading: every caller loads and deletes pads through the undoable loader.
    tulo::ISampleLoader& getSampleLoader() noexcept;
    tulo::UndoableSampleLoader& getUndoableSampleLoader() noexcept { return *sampleLoader; }
    tulo::MidiRouter& getMidiRouter() noexcept { return *midiRouter; }
    /** Writes played hits into the active segment while a recording pass runs. */
    tulo::Recorder& getRecorder() noexcept { return *recorder; }
    /** Null only while the processor is being built or destroyed. */
    tulo::InstrumentController* getInstrumentController() noexcept { return instrumentController.get(); }
    /** Null only while the processor is being built or destroyed. */
    tulo::project::ProjectDocument* getProjectDocument() noexcept { return projectDocument.get(); }
    /** Null only while the processor is being built or destroyed. */
    tulo::project::AutosaveController* getAutosaveController() noexcept { return autosaveController.get(); }

    /** A checkpoint of the project before a destructive edit; empty off the message thread
        or while the document is busy. */
    std::optional<int> captureCheckpoint (const juce::String& label) override;
    /** Takes back a checkpoint just captured, while it is still the newest. */
    bool dropCheckpoint (int id);

    /** Whether the open project carries the machine settings in its `settings` child. */
    bool isEmbedSettings() const noexcept { return embedSettings; }
    /** The flag alone; the document removes the child when it switches embedding off. */
    void setEmbedSettingsFlag (bool on) noexcept { embedSettings = on; }

    /** The SP-1200 disk images a project imported from a disk carries; saves keep them. */
    struct SourceDiskImages
    {
        juce::MemoryBlock sp12;
        juce::MemoryBlock hfe;
    };
    SourceDiskImages& getSourceDiskImages() noexcept { return sourceDiskImages; }
    /** The "config.json" of the older-generation project this one was imported from; saves
        keep it. */
    juce::MemoryBlock& getLegacyConfigJson() noexcept { return legacyConfigJson; }

    /** Asks the housekeeping tick for a re-prepare when the engine's rate moved away from
        the prepared one by more than 0.5 Hz. */
    void flagRateChange();

    bool isSongMode() const noexcept override { return songMode; }
    /** Switches between playing the active segment and the active song, recompiling what
        plays when the mode changes. */
    void setSongMode (bool on) override;
    /** False for a project the user never saved; Save and Save As set it before they save. */
    bool getExplicitSaveMarker() const noexcept { return explicitSaveMarker; }
    void setExplicitSaveMarker (bool saved) noexcept { explicitSaveMarker = saved; }
    /** The standalone device's output count, or −1 for the processor's own. */
    void setDeviceOutputChannels (int channels) noexcept { deviceOutputChannels.store (channels, std::memory_order_relaxed); }
    /** The device's output count when set, else the processor's own. */
    int getOutputChannelCount() const { return totalOutputChannels(); }
    /** Any thread: the standalone audio callback reads it at every block. */
    int getMainOutputChannel() const noexcept { return mainOutputChannel.load (std::memory_order_relaxed); }
    bool isFollowingExternalClock() const noexcept { return followExternalClock; }

    double getHostRate() const noexcept { return outputPath->getHostRate(); }
    int getPreparedBlockSize() const noexcept { return outputPath->getPreparedBlockSize(); }
    double getEngineRate() const noexcept { return outputPath->getEngineRate(); }
    /** The host tempo the last plug-in chunk saw; 0 when none. */
    double getLastHostBpm() const noexcept { return lastHostBpm.load (std::memory_order_relaxed); }
    bool isReprepareRequested() const noexcept { return renderGate.isReprepareRequested(); }
    bool isStockKitLoadPending() const noexcept { return loadStockSamplesPending; }
    /** Asks once for the stock kit in the empty pads at the next tick, when the setting wants
        it; the first prepare asks too. The standalone program asks at start, so that a
        machine without an audio device has its sounds. */
    void requestStockKit();
    /** A project or a state put in place of the new machine's: the kit no longer comes, not
        even at a first prepare still to follow, so that the pads it left empty stay empty. */
    void clearStockKitLoadPending() noexcept
    {
        stockKitRequested = true;
        loadStockSamplesPending = false;
    }

    /** Called with the count of pads whose decay changed when SP-1200 mode is switched on. */
    std::function<void (int)> onEnteredSp1200Mode;
    void addSwingListener (SwingListener* listener) override { swingListeners.add (listener); }
    void removeSwingListener (SwingListener* listener) override { swingListeners.remove (listener); }
    bool hasSwingListeners() const noexcept { return ! swingListeners.isEmpty(); }
    /** The room the SP-1200 memory check last found; −1 when it gave no result. */
    int recorderLimit = 2147483647;

    /** The housekeeping tick, normally every 100 ms: frees retired objects, publishes a held
        compile, follows the host's tempo, serves a re-prepare request and loads the kit. */
    void runHousekeeping();

    //==============================================================================
    // Host state (PluginProcessorState.cpp).
    tulo::HostStateDocument& getHostStateDocument() noexcept { return *hostStateDocument; }
    /** Replaces the host-state role the open project document holds (tests give their own). */
    void setHostStateDocument (std::unique_ptr<tulo::HostStateDocument> document);
    /** Any thread: the notice the last restore left, once. */
    std::optional<juce::String> takePendingNotice();
    /** Message thread: puts a decoded bundle in place of the live project. */
    tulo::project::LoadResult applyRestoredState (tulo::project::ProjectBundle& bundle, const void* data, size_t size, bool callerIsMessageThread, bool callerWaits);
    /** The notice after a successful read; empty when there is nothing to say. */
    static juce::String composeRestoreNotice (int sourceFormatVersion, bool migrated, bool savedByNewer, const juce::String& missingAudioSummary, const juce::String& projectName);
    /** True while a restore that arrived when the message thread could not take it waits. */
    bool isRestoreQueued() const;
    /** Asks for a re-prepare when the engine rate setting moved away from the prepared rate. */
    void requestReprepareIfRateChanged();

    //==============================================================================
    // Host automation parameters and macros (PluginProcessorParameters.cpp).
    tulo::HostParamBridge& getHostParamBridge() noexcept { return *hostParamBridge; }
    enum class MacroEdit
    {
        map = 0,
        clear = 1,
        setDefault = 2,
        resetAll = 3
    };
    /** One undoable step of macro mapping changes; false when nothing was done. */
    bool applyHostSlotMappings (std::vector<tulo::HostSlotChange> changes, MacroEdit kind);
    bool mapMacro (int macro, const juce::String& instanceId, const juce::String& paramKey);

    //==============================================================================
    // Effects, control targets and mix overlays (PluginProcessorEffects.cpp).
    tulo::EffectsController& getEffectsController() noexcept { return *effectsController; }
    tulo::ControlRegistry& getControlRegistry() noexcept { return controlRegistry; }
    // Controller bindings (PluginProcessorControls.cpp).
    tulo::BindingEngine& getBindingEngine() noexcept { return *bindingEngine; }
    tulo::MidiLearnController& getMidiLearn() noexcept { return *midiLearn; }
    tulo::ControlSurfaceBinder& getSurfaceBinder() noexcept { return *surfaceBinder; }
    // MIDI mapping files, mapping edits and MIDI assign (PluginProcessorMidiMaps.cpp).
    tulo::MidiMappingStore& getMidiMappingStore() noexcept { return *midiMappingStore; }
    tulo::MidiConnectAck& getMidiConnectAck() noexcept { return *midiConnectAck; }
    tulo::MidiMappingEditor& getMidiMappingEditor() noexcept { return *midiMappingEditor; }
    tulo::MidiAssignController& getMidiAssign() noexcept { return *midiAssign; }
    /** Message thread: the device inputs come from this backend from here on (tests give a
        scripted one); the old inputs close first. */
    void useMidiDeviceBackend (std::unique_ptr<tulo::MidiDeviceBackend> backend);
    tulo::EffectTargetRegistrar& getEffectTargetRegistrar() noexcept { return *effectTargetRegistrar; }
    /** After a project read or a new project: every chain bound to its node of the project
        now in place and rebuilt, and the effect controls registered again. */
    void rebindEffectChains();
    /** The song-step mix overlays of the active song built ahead at the engine's prepared
        rate and block size in song mode; dropped otherwise, so that the next build is whole.
        Called off the message thread, it runs there later. */
    void refreshMixOverlay();

    //==============================================================================
    // Timer and transport verbs (PluginProcessorTimer.cpp).
    /** The housekeeping clock in milliseconds; tests inject their own. */
    void setHousekeepingClock (std::function<juce::int64()> milliseconds) { housekeepingClock = std::move (milliseconds); }
    void followHostTempo();
    bool reprepareIfRequested();
    /** A recording pass ends and the internal transport stops at 0; otherwise the transport
        stops at 0 when it plays, or starts from 0. The stop-all query answering true stops all. */
    void toggleRunStop() override;
    /** Ends a recording pass, stops the internal transport at 0 and cuts every pad. */
    void stopAll() override;
    /** The Rec/Edit action when installed; otherwise the recorder's pass ends or starts. */
    void toggleRecord();
    /** The Rec/Edit lamp query when installed; otherwise whether the recorder records. */
    bool isRecordingActive() const;
    bool isRecorderRecording() const noexcept;
    void setRecEditHandlers (const void* owner, std::function<void()> action, std::function<bool()> litQuery) override;
    bool hasRecEditHandlers() const noexcept { return recEditHandlers.isHeld(); }
    void setStopAllModifierQuery (const void* owner, std::function<bool()> query) override;
    bool hasStopAllModifierQuery() const noexcept { return stopAllModifierQuery.isHeld(); }

private:
    class SongRecompileTrigger : public juce::AsyncUpdater
    {
    public:
        explicit SongRecompileTrigger (PluginProcessor& p) : processor (p) {}
        ~SongRecompileTrigger() override { cancelPendingUpdate(); }
        void handleAsyncUpdate() override { processor.recompilePlayback(); }

    private:
        PluginProcessor& processor;
    };

    /** Keeps the MIDI note-to-pad mapping in step with the active bank and the trigger mode. */
    class MidiMappingPusher : private juce::ValueTree::Listener, private tulo::BankSwitchListener
    {
    public:
        explicit MidiMappingPusher (PluginProcessor& p) : processor (p) {}
        ~MidiMappingPusher() override { detach(); }

        void attach();
        void detach();
        void push();

    private:
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property) override;
        void bankSwitched (int) override {}
        void banksWillReload() override;
        void banksReloaded (int) override;

        PluginProcessor& processor;
        juce::ValueTree padsNode;
        bool attached = false;
    };

    /** The master strip's fader lives in the engine. */
    class MasterFader : public tulo::MasterFaderTarget
    {
    public:
        explicit MasterFader (tulo::AudioEngine& e) : engine (e) {}
        float getMasterFaderGain() const override;
        void setMasterFaderGain (float gain) override;

    private:
        tulo::AudioEngine& engine;
    };

    void timerCallback() override { runHousekeeping(); }

    void prepareLocked (double sampleRate, int samplesPerBlock);
    void takeRenderLockSpinning() noexcept { renderGate.enterSpinning(); }

    /** The processor's side of each chunk: whether it may render, and its transport. */
    class ChunkHost final : public tulo::OutputPath::ChunkHost
    {
    public:
        explicit ChunkHost (PluginProcessor& p) : processor (p) {}
        bool mayRender() noexcept override;
        void beginChunk (int chunkOffset) noexcept override;
        void endChunk (int chunkOffset, int hostSamples, bool rendered) noexcept override;

    private:
        PluginProcessor& processor;
    };
    void settleTransport (int chunkOffset) noexcept;
    int totalOutputChannels() const;
    bool isStandalone() const noexcept { return wrapperType == wrapperType_Standalone; }

    //==============================================================================
    std::atomic<double> lastHostBpm { 0.0 };

    juce::ValueTree projectState;
    std::unique_ptr<tulo::PadManager> padManager;
    std::unique_ptr<tulo::SequencerModel> sequencerModel;
    std::unique_ptr<tulo::SongModel> songModel;
    std::unique_ptr<tulo::MixesModel> mixesModel;
    std::unique_ptr<tulo::PadGroupModel> padGroupModel;
    std::unique_ptr<tulo::MasterStripModel> masterStripModel;
    std::unique_ptr<tulo::SettingsStore> settingsStore;
    std::unique_ptr<tulo::ChannelRoutingModel> channelRoutingModel;

    bool embedSettings = false;
    bool songMode = false;
    bool explicitSaveMarker = false;
    // Written on the message thread, read by the standalone audio callback.
    std::atomic<int> deviceOutputChannels { -1 };
    std::atomic<int> mainOutputChannel { 0 };
    // What the host last asked to prepare for; a re-prepare uses it.
    double requestedRate = 0.0;
    int requestedBlock = 0;

    tulo::RenderGate renderGate;
    ChunkHost chunkHost { *this };

    struct ProjectSwapGate final : tulo::project::ReadSwapGate
    {
        explicit ProjectSwapGate (PluginProcessor& p) : processor (p) {}
        void beginSwap() override { processor.beginProjectSwap(); }
        void endSwap() override { processor.endProjectSwap(); }
        PluginProcessor& processor;
    };
    ProjectSwapGate projectSwapGate { *this };
    std::atomic<bool> exportCancelRequested { false };
    std::atomic<bool> offlineRenderActive { false };
    std::atomic<tulo::MidiInputDrain*> midiInputDrain { nullptr };

    tulo::EditHistory editHistory;

    std::unique_ptr<tulo::MidiRouter> midiRouter;
    std::unique_ptr<tulo::MidiDeviceManager> midiDevices;
    bool midiDevicesOpened = false;
    std::unique_ptr<MidiMappingPusher> midiMappingPusher;
    bool followExternalClock = false;

    // MIDI output: before the engine that calls into it, so that they go after it.
    std::unique_ptr<tulo::MidiOutputPort> midiOutputPort;
    tulo::StandaloneDeviceMidiOutputPort* standaloneMidiOut = nullptr;
    tulo::PluginBufferMidiOutputPort* pluginMidiOut = nullptr;
    std::unique_ptr<tulo::MidiClockSender> midiClockSender;
    std::unique_ptr<tulo::MidiClockTransportSource> midiClockFollower;
    juce::MidiBuffer midiOut; // what the chunks of one host block send, in host positions
    std::function<juce::AudioDeviceManager*()> audioDeviceManagerProvider;
    std::unique_ptr<tulo::SavedOutputDevice> savedOutputDevice;
    std::unique_ptr<tulo::OutputDeviceFollower> outputDeviceFollower;
    bool outputFollowerMade = false;
    void createMidiOutput();
    void wireMidiOutputSettings();
    void makeOutputDeviceFollower();

    // Before the engine, so that the hosted effects it makes are gone when the maker goes.
    std::unique_ptr<tulo::effectCatalogue::HostedEffectFactoryInstall> hostedEffectMaker;
    std::unique_ptr<tulo::AudioEngine> audioEngine;
    // After the engine it renders.
    std::unique_ptr<tulo::OutputPath> outputPath;
    std::unique_ptr<MasterFader> masterFader;
    // After the engine and the sequencer model it copies from; gone before them.
    std::unique_ptr<tulo::MuteSoloFollower> muteSoloFollower;
    // After the engine, which its loads run through; gone before it.
    std::unique_ptr<tulo::UndoableSampleLoader> sampleLoader;
    void createSampleLoader();
    // After the engine and the history it writes into; gone before them.
    std::unique_ptr<tulo::Recorder> recorder;
    void createRecorder();
    // After the engine, so that a project's own settings are put back while the engine lives.
    std::unique_ptr<tulo::project::EngineSettingsTarget> engineSettingsTarget;
    tulo::project::EmbeddedSettingsScope embeddedSettingsScope;
    // After the engine and the history it reaches.
    std::unique_ptr<tulo::InstrumentController> instrumentController;

    // Effects: after the engine and the history they reach, before the host parameters,
    // which find effect controls through the registry and go first.
    tulo::ControlRegistry controlRegistry;
    std::unique_ptr<tulo::EngineChainSet> effectChains;
    std::unique_ptr<tulo::EffectsController> effectsController;
    std::unique_ptr<tulo::EffectTargetRegistrar> effectTargetRegistrar;
    std::unique_ptr<tulo::RegistryControlLookup> registryControls;
    void createEffects();
    /** Hosted plug-ins: pad instruments and chain effects find and create their instances
        through the plug-in list store. */
    void createPluginHosting();
    void createCatalogueServices();
    void startCatalogueServices();

    SongRecompileTrigger songRecompileTrigger { *this };

    bool stockKitRequested = false;
    bool loadStockSamplesPending = false;
    SourceDiskImages sourceDiskImages;
    juce::MemoryBlock legacyConfigJson;

    // Last: it observes the tree, the pad manager and the engine, and goes first.
    std::unique_ptr<tulo::project::ProjectDocument> projectDocument;
    // After the document, so that it goes first: it listens to the document.
    std::unique_ptr<tulo::project::AutosaveController> autosaveController;

    void startDocumentServices();

    // Host state and automation: last, so that they go before what they reach.
    struct HostStateParts;
    std::unique_ptr<HostStateParts> hostState;
    std::unique_ptr<tulo::HostStateDocument> hostStateDocument;
    std::unique_ptr<tulo::HostParamBridge> hostParamBridge;
    // Controller bindings: after the registry, the router and the bridge their ticks reach,
    // so that they stop first.
    std::unique_ptr<tulo::ControlSurfaceBinder> surfaceBinder;
    std::unique_ptr<tulo::BindingEngine> bindingEngine;
    std::unique_ptr<tulo::MidiLearnController> midiLearn;
    void createControls();
    // MIDI mappings: after learn and the router they reach; the assign controller goes first.
    std::unique_ptr<tulo::MidiMappingStore> midiMappingStore;
    std::unique_ptr<tulo::MidiConnectAck> midiConnectAck;
    std::unique_ptr<tulo::MidiMappingEditor> midiMappingEditor;
    std::unique_ptr<tulo::MidiAssignController::MacroSlots> midiMacroSlots;
    std::unique_ptr<tulo::MidiAssignController> midiAssign;
    void createMidiMappings();
    /** The mapping editor's change hook: saves the device on the port (never the host's). */
    void saveMidiMappingOfPort (int port);
    juce::String midiPortName (int port) const;
    std::function<juce::int64()> housekeepingClock;
    // The face's hooks, each held by one owner at a time.
    struct RecEditHandlers
    {
        std::function<void()> action;
        std::function<bool()> litQuery;
    };
    tulo::OwnedHook<RecEditHandlers> recEditHandlers;
    tulo::OwnedHook<std::function<bool()>> stopAllModifierQuery;
    juce::ListenerList<SwingListener> swingListeners;
    // Controller feedback: after the router, the registry and the port it reaches, so that it goes first.
    std::unique_ptr<tulo::MidiFeedbackPort> midiFeedback;
    juce::String apcLedColour;

    void createHostParameters();
    void createHostState();
    /** The open document takes the host-state role; its first chunk is ready at once. */
    void attachHostStateToDocument();
    void releaseHostState();
    /** Message thread: the latency goes to the host now, or waits for the restoring host thread. */
    void reportLatency (int latency);
    void applyQueuedRestore();

    JUCE_DECLARE_WEAK_REFERENCEABLE (PluginProcessor)

    /** Audio thread, under the render lock: the input blocks waiting since the last chunk. */
    void drainSamplingInput() noexcept;
    // The sampling input, after the engine, the settings and the pads it reaches.
    std::unique_ptr<tulo::SamplingInputPath> samplingInput;

    // The plug-in lists and their scans; the controller goes first and stops a running scan.
    std::unique_ptr<tulo::PluginListStore> pluginListStore;
    std::unique_ptr<tulo::ScanController> scanController;

    // The sample library (standalone only): the service goes before the store it writes.
    void startSampleLibrary();
    void stopSampleLibrary();
    std::unique_ptr<tulo::library::LibraryStore> libraryStore;
    std::unique_ptr<tulo::library::LibraryImportService> libraryImportService;

    // Declared so that the catalogue goes first, then its store and fetcher, then the news.
    std::unique_ptr<vyr::news::INewsFetcher> newsFetcher;
    std::unique_ptr<vyr::news::INewsStore> newsStore;
    std::unique_ptr<vyr::news::NewsService> newsService;
    std::unique_ptr<vyr::store_list::IProductListFetcher> productListFetcher;
    std::unique_ptr<vyr::store_list::IProductListStore> productListStore;
    std::unique_ptr<vyr::store_list::ProductListService> productListService;
    std::unique_ptr<vyr::update::UpdateCheckShare> updateCheckShare;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginProcessor)
};
