#pragma once

#include "effects/chain/EffectChain.h"
#include "engine/DeferredReleaseList.h"
#include "engine/HostedPluginsListener.h"
#include "engine/InputStageSwitches.h"
#include "engine/MasterCapture.h"
#include "engine/Metronome.h"
#include "engine/NoteRepeat.h"
#include "engine/PadCommand.h"
#include "engine/RecordedEvent.h"
#include "engine/RenderCounters.h"
#include "engine/SampleAssignmentListener.h"
#include "engine/SidechainBus.h"
#include "engine/TurntableDeck.h"
#include "engine/audition/AuditionOverlaySlot.h"
#include "engine/cache/SampleCache.h"
#include "engine/host/PadVoiceHost.h"
#include "engine/interfaces/ICaptureSwitchSink.h"
#include "engine/interfaces/IEditorPlayback.h"
#include "engine/interfaces/IPadActivitySource.h"
#include "engine/interfaces/IPadAuditionOverlay.h"
#include "engine/interfaces/IPadTrigger.h"
#include "engine/interfaces/IPreviewPlayback.h"
#include "engine/interfaces/ISampleCommitter.h"
#include "engine/interfaces/ISampleLoader.h"
#include "engine/interfaces/ISamplingCapture.h"
#include "engine/meter/MeterTap.h"
#include "engine/midi/MidiIntentSource.h"
#include "engine/mix/ChannelStrip.h"
#include "engine/mix/EffectChainHost.h"
#include "engine/mix/StripParamSnapshot.h"
#include "engine/output/OutputBusState.h"
#include "engine/sampling/InputMonitorRing.h"
#include "engine/sampling/SamplingCapture.h"
#include "engine/sequencer/SequencerTrigger.h"
#include "engine/transport/HostTransportSource.h"
#include "engine/transport/InternalTransportSource.h"
#include "engine/transport/TransportPlayFlag.h"
#include "engine/voice/OfflineVoiceRender.h"
#include "sampleproc/DecoderPool.h"
#include "sampleproc/PadEffectBaker.h"
#include "state/MachineCounts.h"
#include "state/OwnedHook.h"

#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tulo
{
class BankPads;
class MidiClockEmitter;
class MidiIntentSource;
class PadManager;
class PadNoteSink;
class SequencerModel;
class SequencerScheduler;

/** Where one channel's mix group goes: its first output channel and its width. */
struct ChannelRoute
{
    int firstChannel = 0;
    int width = 2; // 1 mono, 2 stereo
};

/** The engine: everything that makes sound at the engine rate. It owns the pad voice host,
    the sample cache, the transports, the sequencer scheduler, the master chain and strip,
    the sidechain bus, the meters, the output stages and the queues between the message
    thread and the audio thread, and plays pads, previews and auditions.

    Views, commands and services reach it through small interfaces; it never touches a voice
    from the caller's thread: it queues a command, publishes a pointer with a generation, or
    reads an atomic. Everything runs on the message thread unless it says "audio thread". */
class AudioEngine : public IPadTrigger, public IEditorPlayback, public IPreviewPlayback, public IPadAuditionOverlay, public IPadActivitySource, public ISampleLoader, public ISampleCommitter
{
public:
    static constexpr int numPads = tulo::numPads;
    static constexpr int commandQueueSize = 256;
    static constexpr int numChannelRoutes = 33;
    static constexpr double defaultRate = 26040.0;
    static constexpr double previewFirstSeconds = 8.0;

    explicit AudioEngine (PadManager& padManager);
    ~AudioEngine() override;

    void prepare (double sampleRate, int maximumBlockSize);
    void release();

    /** Audio thread: one block of the pads alone: the queued commands, the voices' filter and
        routing refresh, the voice host over the whole block, and the preview. Raises the
        render counters around it. The machine's output is `renderBlock`'s. */
    void renderPadBlock (juce::AudioBuffer<float>& buffer, int numSamples) noexcept;

    //==============================================================================
    // Settings. Each setter clamps and stores its value; each has a plain getter.
    void setSp1200SampleRate (int rate);
    int getSp1200SampleRate() const noexcept { return sp1200SampleRate; }
    void setEngineBitDepth (int bits);
    int getEngineBitDepth() const noexcept { return engineBitDepth.load (std::memory_order_relaxed); }
    void setDcRemovalEnabled (bool on);
    bool isDcRemovalEnabled() const noexcept { return dcRemovalEnabled; }
    void setInputStageSwitch (int index, bool on); // InputStageSwitch order
    bool getInputStageSwitch (int index) const noexcept;
    void setOutputStageEnabled (bool on);
    bool isOutputStageEnabled() const noexcept { return outputStageEnabled.load (std::memory_order_relaxed); }
    void setOutputDacInlEnabled (bool on);
    bool isOutputDacInlEnabled() const noexcept { return outputDacInlEnabled.load (std::memory_order_relaxed); }
    void setOutputVcaZipperEnabled (bool on);
    bool isOutputVcaZipperEnabled() const noexcept { return outputVcaZipperEnabled.load (std::memory_order_relaxed); }
    void setOutputSaturationEnabled (bool on) noexcept { outputSaturationEnabled.store (on, std::memory_order_relaxed); }
    bool isOutputSaturationEnabled() const noexcept { return outputSaturationEnabled.load (std::memory_order_relaxed); }
    void setOutputSlewEnabled (bool on) noexcept { outputSlewEnabled.store (on, std::memory_order_relaxed); }
    bool isOutputSlewEnabled() const noexcept { return outputSlewEnabled.load (std::memory_order_relaxed); }
    void setOutputMixPhaseInvertEnabled (bool on) noexcept { outputMixPhaseInvertEnabled.store (on, std::memory_order_relaxed); }
    bool isOutputMixPhaseInvertEnabled() const noexcept { return outputMixPhaseInvertEnabled.load (std::memory_order_relaxed); }
    void setOutputLowMidVoicingEnabled (bool on);
    bool isOutputLowMidVoicingEnabled() const noexcept { return outputLowMidVoicingEnabled.load (std::memory_order_relaxed); }
    void setOutputPresenceDipEnabled (bool on);
    bool isOutputPresenceDipEnabled() const noexcept { return outputPresenceDipEnabled.load (std::memory_order_relaxed); }
    void setMixerStripOrder (bool compressorFirst) noexcept { voiceHost->setCompressorBeforeEq (compressorFirst); }
    bool getMixerStripOrder() const noexcept { return voiceHost->getCompressorBeforeEq(); }
    void setRoutedChannelsStayInMain (bool on) noexcept { voiceHost->setGroupsAlsoToMain (on); }
    bool getRoutedChannelsStayInMain() const noexcept { return voiceHost->getGroupsAlsoToMain(); }
    void setSp1200Mode (int mode) noexcept { sp1200Mode = juce::jlimit (0, 2, mode); }
    int getSp1200Mode() const noexcept { return sp1200Mode; }
    void setSp1200SevenBitPitch (bool on) noexcept;
    bool getSp1200SevenBitPitch() const noexcept { return sp1200SevenBitPitch; }
    void setLoopRepeats (int repeats) noexcept;
    int getLoopRepeats() const noexcept { return loopRepeats; }
    void setLockPitchOnRecord (bool on) noexcept { lockPitchOnRecord = on; }
    bool getLockPitchOnRecord() const noexcept { return lockPitchOnRecord; }
    void setPreviewGain (float gain) noexcept;
    float getPreviewGain() const noexcept { return previewGain.load (std::memory_order_relaxed); }

    /** The output stage runs (and the voices' DAC INL and VCA zipper may) only at 12 bits. */
    bool is12BitOutputStageActive() const noexcept { return isOutputStageEnabled() && engineBitDepth.load (std::memory_order_relaxed) == 12; }
    void applyBitDepthGatedFlags();
    void setInputStageFlags();

    //==============================================================================
    // Transports. The selection runs on the audio thread before each block.
    void useInternalTransport() noexcept;
    void useMidiClockTransport() noexcept;
    void useHostTransport (const juce::AudioPlayHead::PositionInfo& position) noexcept;
    TransportSource& getCurrentTransport() const noexcept { return *currentTransport.load (std::memory_order_acquire); }
    InternalTransportSource& getInternalTransport() noexcept { return internalTransport; }
    HostTransportSource& getHostTransport() noexcept { return hostTransport; }
    /** The standalone program's MIDI clock follower, or none. */
    void setMidiClockTransport (TransportSource* source) noexcept { midiClockTransport = source; }
    /** Any thread: where the selected transport stands, in quarter notes. */
    double getPlayPositionQuarterNotes() const noexcept { return getCurrentTransport().snapshot().positionQuarterNotes; }
    /** Any thread: the last block followed the host's play head or the MIDI clock. */
    bool isFollowingExternalTransport() const noexcept { return followingExternalTransport.load (std::memory_order_relaxed); }

    //==============================================================================
    // Outside parts the processor attaches after construction.
    void setMidiIntentSource (MidiIntentSource* source) noexcept { midiIntentSource = source; }
    void setPadNoteSink (PadNoteSink* sink) noexcept { padNoteSink = sink; }
    void setMidiClockEmitter (MidiClockEmitter* emitter) noexcept { midiClockEmitter = emitter; }
    MidiIntentSource* getMidiIntentSource() const noexcept { return midiIntentSource; }
    MidiClockEmitter* getMidiClockEmitter() const noexcept { return midiClockEmitter; }

    //==============================================================================
    /** Stores the table (entry 0 repeats entry 1) and hands each channel's route to the
        voice host as width + first channel × 65,536. */
    void setChannelRouting (const std::array<ChannelRoute, numChannelRoutes>& routes);
    ChannelRoute getChannelRoute (int index) const noexcept;

    /** max (gain, 0); a change tells the change broadcaster (once per burst) and the hook. */
    void setMasterFaderGain (float gain);
    float getMasterFaderGain() const noexcept { return masterFaderGain.load (std::memory_order_relaxed); }
    void setChangeHook (std::function<void()> hook) { changeHook = std::move (hook); }
    juce::ChangeBroadcaster& getChangeBroadcaster() noexcept { return changeBroadcaster; }

    /** Told on the message thread when hosted plug-in instances may have gone; a listener
        removes itself before it goes. */
    void addHostedPluginsListener (HostedPluginsListener* listener) { hostedPluginsListeners.add (listener); }
    void removeHostedPluginsListener (HostedPluginsListener* listener) { hostedPluginsListeners.remove (listener); }
    bool hasHostedPluginsListeners() const noexcept { return ! hostedPluginsListeners.isEmpty(); }

    /** Where a sample of known content lives in the user's library; installed by the
        standalone program while its library is open. Message thread, never the audio thread:
        the lookup reads a database. */
    using ContentPathResolver = std::function<std::optional<juce::String> (std::uint64_t contentHash)>;
    void setContentPathResolver (ContentPathResolver resolver) { contentPathResolver = std::move (resolver); }
    std::optional<juce::String> resolveContentPath (std::uint64_t contentHash) const
    {
        return contentPathResolver ? contentPathResolver (contentHash) : std::nullopt;
    }

    /** Copies the sequencer mixer's mute and solo flags of every pad. */
    void applyMuteSoloFromMix (const SequencerModel& sequencer);
    bool isPadMuted (int pad) const noexcept override;
    bool isPadSoloed (int pad) const noexcept;

    /** The 100 ms housekeeping: frees what is due in every deferred release list; returns
        how many objects it freed, 0 without touching anything when none is due. */
    int collectRetired (juce::int64 nowMs);

    /** While set, commands are dropped, the preview rests and nothing reaches MIDI out. */
    void setOfflineRendering (bool offline) noexcept { offlineRendering.store (offline, std::memory_order_relaxed); }
    bool isOfflineRendering() const noexcept { return offlineRendering.load (std::memory_order_relaxed); }

    /** While set (the default), an offline render leaves the meters alone: nobody reads them
        then, and the export wipes them when it ends. Clearing it makes an offline render
        meter like a real-time one, which must not change a sample. Any thread. */
    void setOfflineShortcutsEnabled (bool enabled) noexcept { offlineShortcuts.store (enabled, std::memory_order_relaxed); }
    bool areOfflineShortcutsEnabled() const noexcept { return offlineShortcuts.load (std::memory_order_relaxed); }

    //==============================================================================
    PadVoiceHost& getVoiceHost() noexcept { return *voiceHost; }
    SampleCache& getSampleCache() noexcept { return *sampleCache; }
    PadInstrumentHost& instrumentHost() noexcept { return voiceHost->instruments(); }
    SequencerScheduler& getScheduler() noexcept { return *scheduler; }
    EffectChain& padChain (int pad) noexcept;
    EffectChain& groupChain (int group) noexcept;
    EffectChain& getMasterChain() noexcept { return masterChain; }
    ChannelStrip& getMasterStrip() noexcept { return masterStrip; }
    StripParamSnapshot& getStripSnapshot() noexcept { return stripSnapshot; }
    const RenderCounters& getRenderCounters() const noexcept { return renderCounters; }
    MeterBank& getMeterBank() noexcept { return *meterBank; }
    void setMeterBank (MeterBank* bank) noexcept;
    void setStemSink (IStemSink* sink) noexcept { voiceHost->setStemSink (sink); }
    SidechainBus& getSidechainBus() noexcept { return sidechainBus; }
    OutputBusState& getOutputStage (int bus) noexcept { return (*outputStages)[(size_t) juce::jlimit (0, numOutputBuses - 1, bus)]; }
    int activeVoiceCount() const noexcept { return voiceHost->activeVoiceCount(); }
    double getSampleRate() const noexcept { return renderRate.load (std::memory_order_relaxed); }
    int getMaximumBlockSize() const noexcept { return maximumBlock.load (std::memory_order_relaxed); }
    int numRetiredBanks() const { return retiredBanks.size(); }

    //==============================================================================
    // IPadTrigger
    void triggerPad (int pad, float velocity) override;
    void releasePad (int pad) override;
    void triggerPadDirect (int pad, float velocity, float pitch) override;
    void releasePadDirect (int pad) override;
    void pressPad (int pad, float velocity) override;
    void liftPad (int pad) override;
    void startRepeat (int pad, float velocity, int ticks) override;
    void stopRepeat (int pad) override;
    void stopAllRepeats() override;

    // IEditorPlayback
    void playPadFromEditor (int pad) override { triggerPad (pad, 1.0f); }
    void cutPadFromEditor (int pad) override;
    void setPlayingRegion (int pad, float start, float end, float loop) override;
    juce::int64 editorPlayhead (int pad) override;

    // IPreviewPlayback
    void previewFile (const juce::File& file) override;
    void stopPreview() override;
    bool isPreviewPlaying() const override { return previewActive.load (std::memory_order_relaxed); }
    int previewStartCount() const override { return previewStarts.load (std::memory_order_relaxed); }
    /** How many preview decodes have come back. */
    int previewDecodeCount() const noexcept { return previewDecodes.load (std::memory_order_relaxed); }

    // IPadAuditionOverlay
    void auditionSampleOnPad (int pad, const juce::File& file, juce::int64 tag, std::function<void (bool)> done) override;
    void stopAudition() override;
    bool isAuditioning() const override { return auditionActive; }
    int auditionPad() const override { return auditioningPad; }
    juce::int64 auditionTag() const override { return auditioningTag; }
    /** Ends the audition when it runs on this pad. */
    void stopAuditionForPad (int pad);

    // IPadActivitySource
    int padStartCount (int pad) const override;
    int padHitCount (int pad) const override;
    int padHoldLevel (int pad) const override;

    /** The face's hooks: a press the capture hook takes goes no further, and its lift goes
        to the release hook. One owner at a time, named by `owner`: the newest installer holds
        them, and empty hooks take its own back, so the owner before it holds its own again.
        Whenever the hooks in force change hands, every captured pad goes back first. */
    void setPadActivityCallbacks (const void* owner, std::function<bool (int)> captureHook, std::function<void (int)> releaseHook);
    bool hasPadActivityCallbacks() const noexcept { return padActivityHooks.isHeld(); }

    /** Queues a command; false when the queue is full, and then counted as dropped. */
    bool pushPadCommand (const PadCommand& command) noexcept;

    /** Any thread: pad commands a full queue refused, and MIDI intents beyond the intent
        source's room in their block, since construction. */
    std::uint64_t getDroppedPadCommandCount() const noexcept { return droppedPadCommands.load (std::memory_order_relaxed); }
    std::uint64_t getDroppedMidiIntentCount() const noexcept { return droppedMidiIntents.load (std::memory_order_relaxed); }

    //==============================================================================
    // Audio thread: what the block render and the command drain call.
    void drainPadCommands (const TransportSnapshot& transport) noexcept;
    void triggerPadVoice (int pad, float velocity, float pitch, int offset, bool direct) noexcept;
    void triggerScheduledPad (int pad, float velocity, float pitchOffset, bool hasStart, float startFraction,
                              bool hasEnd, float endFraction, const PadMixOverride* mix, int offset,
                              bool gateFromEvent, bool hasBasePitch, float basePitch) noexcept;
    void releasePadVoices (int pad, int offset) noexcept;
    void releaseScheduledNote (int pad, float pitch, int offset) noexcept;
    void releaseInstrumentNote (int pad) noexcept;
    void instrumentNoteOn (int pad, float velocity, float pitch, bool rememberNote, bool allowGate) noexcept;
    void instrumentNoteOff (int pad, float pitch) noexcept;
    bool isPadAudible (int pad) const noexcept;
    bool isPadAudibleForTrigger (int pad) const noexcept;
    int multiModeSourcePad (int pad) const noexcept;
    bool padPlaysItself (int pad) const noexcept;
    float instrumentPitchFor (int pad, float pitch) const noexcept;
    void refreshVoiceFilters (PadVoice& voice) noexcept;
    void refreshAllVoiceFilters() noexcept;

    //==============================================================================
    // The block render and what it runs on the summed signal: the merge of commands, note
    // repeat, MIDI and the sequence, the master strip and chain, the click, the output
    // stages, the meters and the master capture; recorded hits and captured MIDI pad hits.

    /** Audio thread: one block of machine output into every bus of `buffer` (two channels
        per bus; its length at most the prepared block size, longer blocks run in pieces
        that all take this block's MIDI in the first). */
    void renderBlock (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi) noexcept;

    /** Audio thread or an export: `renderBlock` with the engine's own empty MIDI buffer. */
    void renderScratchBlock (juce::AudioBuffer<float>& buffer) noexcept;

    /** The smoothed share of real time the render takes. Any thread. */
    float getCpuLoad() const noexcept { return cpuLoad.load (std::memory_order_relaxed); }
    /** Bit b: output bus b counted as active in the last block. Any thread. */
    std::uint32_t getActiveBusMask() const noexcept { return activeBusMask.load (std::memory_order_relaxed); }
    /** Bit p: pad p had a sounding voice at the end of the last block (with a sink). */
    std::uint32_t getActivePadMask() const noexcept { return activePadMask.load (std::memory_order_relaxed); }

    MasterCapture& getMasterCapture() noexcept { return masterCapture; }
    /** Samples of the main bus that its output stage has held at its limit (bent towards a
        rail, latched or cut), counted over every block since the engine was made: an export
        reads how far it moved during its render. Any thread. */
    std::uint64_t getMainOutputHeldSamples() const noexcept { return mainOutputHeldSamples.load (std::memory_order_acquire); }
    /** Any thread: the last rendered block was played by its transport (host, internal or clock). */
    bool wasLastBlockPlaying() const noexcept { return lastBlockPlaying.load(); }
    EffectChainHost& getEffectChainHost() noexcept { return effectChainHost; }

    /** The live-erase controller holds a pad out of the sequence while set. Any thread. */
    void setPadLiveErase (int pad, bool erasing) noexcept;
    bool isPadLiveErase (int pad) const noexcept { return validPad (pad) && padLiveErase[(size_t) pad].load (std::memory_order_relaxed); }
    void setRecordArmed (bool armed) noexcept { recordArmed.store (armed, std::memory_order_relaxed); }
    bool isRecordArmed() const noexcept { return recordArmed.load (std::memory_order_relaxed); }
    /** Set by the face each timer tick: MIDI pad hits then go to the pad-activity queue. */
    void setMidiPadCapture (bool capture) noexcept { midiPadCapture.store (capture, std::memory_order_relaxed); }
    int getLastTriggeredPad() const noexcept { return lastTriggeredPad.load (std::memory_order_relaxed); }
    int getTriggerSequence() const noexcept { return triggerSequence.load (std::memory_order_relaxed); }

    /** Audio thread: false when the queue is full. */
    bool pushPadActivity (const PadActivityRecord& record) noexcept;
    /** Runs every waiting captured hit through the face's press and lift path. */
    void drainPadActivity();

    /** A recorded note-on for the pad, without its tick. Audio thread. */
    RecordedEvent buildRecordedHit (int pad, float velocity) const noexcept;
    /** 960 × (position + offset ÷ rate × tempo ÷ 60), nearest integer; the offset counts
        only when it, the tempo and the rate are positive. */
    static std::int64_t recordTickAt (int offset, double position, double tempo, double sampleRate) noexcept;
    /** Audio thread: queues the event for the recorder, closing a held instrument note first. */
    void pushRecordedEvent (const RecordedEvent& event) noexcept;
    /** Copies up to 256 waiting events in queue order; returns how many. The recorder's thread. */
    int drainRecordedEvents (std::array<RecordedEvent, 256>& destination) noexcept;
    int getRecordedEventOverflow() const noexcept { return recordedEventOverflow.load (std::memory_order_relaxed); }
    void clearRecordedEventOverflow() noexcept { recordedEventOverflow.store (0, std::memory_order_relaxed); }

    void setRepeatRate (double quarterNotes) noexcept override;
    double getRepeatRate() const noexcept { return repeatInterval.load (std::memory_order_relaxed); }
    // Audio thread: note repeat.
    void buildBlockTriggers (const TransportState& transport, int numSamples, double sampleRate) noexcept;
    bool startRepeatFromHit (int pad, float velocity, int offset, const TransportState& transport, int numSamples,
                             double sampleRate, int firstUnread) noexcept;
    void endRepeatForHit (int pad, int firstUnread) noexcept;
    int getBlockTriggerCount() const noexcept { return blockTriggerCount; }
    const BlockTrigger& getBlockTrigger (int index) const noexcept { return blockTriggers[(size_t) index]; }
    const RepeatSlot& getRepeatSlot (int index) const noexcept { return repeatSlots[(size_t) index]; }

    /** The turntable deck; its controls are written from the message thread. */
    TurntableDeck& getTurntable() noexcept { return turntable; }
    void setTurntablePad (int pad) noexcept { turntable.setPad (pad); }
    void setTurntableEngaged (bool engaged) noexcept { turntable.setEngaged (engaged); }

    // The metronome.
    void setMetronomeSound (const juce::String& name) { metronome.setSound (name); }
    juce::String getMetronomeSound() const { return metronome.getSoundName(); }
    void reloadMetronomeSound() { metronome.reloadSound(); }
    /** Copies mode, rate and gain from the project (modes outside 0..2 and rates outside 0..3 read as 1). */
    void applyMetronomeSettings (const SequencerModel& sequencer);
    void setMetronomeMode (int mode) noexcept { metronome.setMode (mode); }
    void setMetronomeRate (int rate) noexcept { metronome.setRate (rate); }
    void setMetronomeGain (float gain) noexcept { metronome.setGain (gain); }
    /** The folder of the machine settings file, where the custom click is kept. */
    void setMetronomeFolder (const juce::File& folder) { metronome.setCustomFolder (folder); }
    juce::File customMetronomeFile() const { return metronome.customFile(); }
    bool importCustomMetronomeSound (const juce::File& source);
    /** Any thread: four clicks half a second apart, from the next block. */
    void requestCountIn() noexcept { metronome.requestCountIn(); }
    /** Any thread: one click of the current metronome sound in the next block. */
    void requestMetronomePreview() noexcept { metronome.requestPreview(); }
    Metronome& getMetronome() noexcept { return metronome; }
    /** Audio thread: the block's clicks into `target`. */
    void renderMetronome (juce::AudioBuffer<float>& target, const TransportState& transport, int numSamples, double sampleRate) noexcept;
    //==============================================================================
    // Sampling input: the capture, the input monitor and the verbs the machine view calls.
    SamplingCapture& getSamplingCapture() noexcept { return samplingCapture; }
    /** Any thread that delivers input: n frames into the input monitor ring. Only the
        capture's `process` records; this never touches the take. */
    void captureInputBlock (const juce::AudioBuffer<float>& buffer, int numSamples) noexcept;
    void setInputMonitorEnabled (bool on) noexcept { inputMonitor.setEnabled (on); }
    bool isInputMonitorEnabled() const noexcept { return inputMonitor.isEnabled(); }
    const InputMonitorRing& getInputMonitor() const noexcept { return inputMonitor; }
    float samplingLevel() const noexcept { return samplingCapture.getLevel(); }
    /** 0..60 s, 0 = only the take buffer's 60 s. */
    void setSamplingMaxSeconds (float seconds) noexcept { samplingCapture.setAutoStopSeconds (seconds); }
    /** Linear RMS, 0.001..16. */
    void setSamplingThreshold (float level) noexcept { samplingCapture.setThreshold (level); }
    void setSamplingThresholdArmed (bool armed) noexcept { samplingCapture.setWaitForThreshold (armed); }
    bool samplingThresholdArmed() const noexcept { return samplingCapture.isWaitingForThreshold(); }
    void setSamplingInputGain (float gain) noexcept { samplingCapture.setInputGain (gain); }
    /** The face's sample-gain knob: clamped to 0..2 (a non-finite gain keeps the last one)
        and applied as the sampling input gain. Any thread: the audio thread reads it. */
    void setSampleGain (float gain) noexcept;
    float getSampleGain() const noexcept { return sampleGain.load (std::memory_order_relaxed); }
    /** The face's input level, 0..2. */
    void setSamplingTrim (float trim) noexcept { samplingCapture.setMonitorGain (trim); }
    void setSamplingTargetPad (int pad) noexcept { samplingCapture.setTargetPad (pad); }
    int samplingTargetPad() const noexcept { return samplingCapture.getTargetPad(); }
    /** While the capture is active: a take starts now. Returns the state found (0 when
        inactive): 0 idle, 1 recording, 2 stopped with a take, 3 kept. */
    int armSampling();
    /** Ends a recording; returns the state found. */
    int stopSampling();
    /** Discards a take that was not kept; returns the state found. */
    int resetTake();
    bool isSamplingRecording() const noexcept { return samplingCapture.isRecording(); }
    bool hasTake() const noexcept { return samplingCapture.hasCompletedCapture(); }
    /** The take becomes the target pad's sample "pad:" + pad, named "Sample " + the take
        count. False for a pad that hosts an instrument or when the capture cannot deliver. */
    bool keepTake();

    // Samples: loading to pads, clearing, decoding, and the stock kit.
    struct DecodedAudio
    {
        juce::String error;
        std::unique_ptr<juce::AudioBuffer<float>> buffer;
        double rate = 0.0;
        int nonFiniteReplaced = 0;
        juce::String notice; // with a buffer: what the user should know of the file
    };

    /** Loads a file into the cache on this thread and points the pad at it. On failure the
        pad and the cache stay as they were. */
    LoadResult loadSampleToPad (int pad, const juce::File& file) override;

    /** A local file URL goes to the file overload; http and https links are fetched (at
        most 256 MiB, certificates checked) on a pool job; any other scheme fails with
        "Could not open URL: " and the URL. The cache key is the URL's text. */
    void assignSampleToPadAsync (int pad, const juce::URL& source, std::function<void (LoadResult)> onDone) override;

    /** Decodes (by the same rule as `loadSampleToPad`) and processes the file on a pool job
        and commits it under its full path. Devices, pipes and sockets are refused at once.
        Until the result the pad's id is the path and `loading` is true; a failure puts back
        the pad's sample, name, key, tempo, content hash and cue points, unless a newer load
        or a clear owns the pad. */
    void assignSampleToPadAsync (int pad, const juce::File& file, std::function<void (LoadResult)> onDone);

    /** Cuts the pad's voice in the next block, empties its sample id and makes every load or
        resample of the pad still in flight stale. The cache keeps the buffer. A load it
        overtakes still ends: its completion is told the pad was cleared. */
    void clearPadSample (int pad) override;
    void deletePadSample (int pad) override { clearPadSample (pad); }

    // ISampleCommitter
    LoadResult commitSampleToPad (const juce::String& key, std::unique_ptr<juce::AudioBuffer<float>> buffer, double sampleRate) override;
    void cutPadForCommit (int pad) override;
    bool holdsSampleKey (const juce::String& key) const override { return sampleCache->contains (key); }

    /** A pad rendered offline through its voice, with its effect chain baked in when it has
        an active effect. */
    struct ResampleRender
    {
        juce::AudioBuffer<float> buffer; // empty on failure
        double sampleRate = 0.0;
        bool ok = false;
        juce::String message;
        std::vector<juce::int64> bakedEffectIds;
    };
    using ResampleCallback = std::function<void (int, ResampleRender)>;

    /** Renders the pad's sample through its start settings on a pool job (bakes its chain on
        this thread); `onDone` gets the pad and the render. A refusal calls `onDone` before
        this returns; a newer resample or a clear of the pad makes this one silent. */
    void resamplePadAsync (int pad, OfflineVoiceRender::RenderConfig config, ResampleCallback onDone);

    /** `resamplePadAsync` with the machine's default render configuration. */
    void resamplePadWithDefaults (int pad, ResampleCallback onDone) { resamplePadAsync (pad, {}, std::move (onDone)); }

    /** The pad's newest resample is still rendering or baking; a clear of the pad ends it. */
    bool isPadResampleInFlight (int pad) const noexcept;

    /** Called with the pad just before a background load or a resample starts on it, while the
        pad still holds what it had; the owner keeps what it needs of the state before. */
    void setPadJobStartHook (std::function<void (int pad)> hook) { padJobStartHook = std::move (hook); }

    /** How many effect bakers are alive (finished ones go with the next reaping message). */
    int numEffectBakers() const noexcept { return static_cast<int> (effectBakers.size()); }

    /** Decodes the file on a pool job, brings it to the render rate at the given speed
        (0.25..4, faster plays higher and shorter) and installs it as the file-sampling source
        of the armed run. `onDone` (success, message) is always called later. */
    void startFileSamplingFromFileAsync (const juce::File& file, std::function<void (bool, juce::String)> onDone, double speed = 1.0);

    /** Arms or disarms the file-sampling run; a result that arrives disarmed is "Cancelled". */
    void setFileSamplingActive (bool active) noexcept { fileSamplingActive.store (active, std::memory_order_relaxed); }
    /** Arms a file-sampling run into the pad: the capture is reset (and active) for the
        source the decode brings. */
    void beginFileSamplingRun (int targetPad);
    /** Ends the run: the source goes, a recording stops and an unkept take is discarded,
        the capture becomes inactive and the run is disarmed. */
    void endFileSampling();
    /** The feed stops and the source is retired. */
    void clearFileSamplingSource();
    bool fileSourceLoaded() const noexcept { return fileSamplingPlaying.load (std::memory_order_acquire) != nullptr; }
    bool isFileSamplingActive() const noexcept { return fileSamplingActive.load (std::memory_order_relaxed); }

    /** The capture the file-sampling source feeds, prepared for each new source: the engine's
        own unless another is put in (null puts the engine's own back). */
    void setSamplingCapture (ISamplingCapture* capture) noexcept
    {
        fileSamplingCapture = capture != nullptr ? capture : &samplingCapture;
    }

    /** Audio thread: the source the feed reads, none while none is installed or one is
        being swapped; and the feed's read position in it. */
    const juce::AudioBuffer<float>* getFileSamplingPlaying() const noexcept { return fileSamplingPlaying.load (std::memory_order_acquire); }
    std::atomic<int>& fileSamplingReadPosition() noexcept { return fileSamplingPosition; }

    /** The buffer read by 5-point Lagrange interpolation as if at `fromRate`, at `toRate`:
        ceil (length × to / from) samples (at least 1); an exact copy within 1 Hz; none for no
        channel, no sample or a rate that is not positive. Any thread but the audio thread. */
    static std::unique_ptr<juce::AudioBuffer<float>> resampleLagrange (const juce::AudioBuffer<float>& buffer, double fromRate, double toRate);

    /** Tells the listeners, later on the message thread, that the pad's sample id changed. */
    void notifySampleAssigned (int pad, const juce::String& sampleId);
    void addSampleAssignmentListener (SampleAssignmentListener* listener);
    void removeSampleAssignmentListener (SampleAssignmentListener* listener);

    /** Empty when a load may read the file; else "File does not exist: " (missing or a
        folder) or "Not a regular file: " (a device, pipe or socket) and the path. Opens
        nothing, so it never blocks. */
    static juce::String fileRefusal (const juce::File& file);

    /** No registered format reads the file's extension (or it has none). */
    bool needsFfmpegDecode (const juce::File& file) const;

    /** A container's bytes through FFmpeg, or through the given formats. Any thread. */
    static DecodedAudio decodeAudioBlock (juce::MemoryBlock data, const juce::String& name, bool useFfmpeg,
                                          juce::AudioFormatManager& formats);

    /** The sound of an audio or video file through FFmpeg. Any thread. */
    static DecodedAudio decodeVideoFile (const juce::String& path);

    int getPadLoadGeneration (int pad) const noexcept;

    /** Where the live analog-input switches go; none until the sampling input exists. */
    void setCaptureSwitchSink (ICaptureSwitchSink* sink);

    /** Gives every pad without a sample or an instrument its stock sound (and a stock pad
        whose audio has left the cache its audio again); nothing in the SP-1200 modes.
        Returns how many pads were filled. */
    int loadStockKitIntoEmptyPads();

    /** Clears every pad whose sample source or sample id is a stock sound; returns how many. */
    int clearStockPads();

    /** Every sounding voice and instrument note is released at the start of the next block;
        at once only while the engine is not prepared, when no render can run. */
    void stopAllVoices();

    /** Every pad, group and master chain rebuilt from its tree (after a project load). */
    void rebuildAllChains();

    /** Every effect, strip, voice, output stage, sidechain buffer and meter back to a clean
        start (hosted plug-ins keep their state unless asked), and the next master-strip update
        applied without smoothing. Only while no render runs: before an export or while
        rendering is suspended. */
    void resetDspState (bool resetHostedPlugins);

    /** Where hosted plug-ins come from, for every chain; a null context hosts none. */
    void setHostingContext (const HostingContext& context);

private:
    // First, so it goes last: the decoder processes stay for reuse while the engine lives,
    // and end with it, after every job that could decode.
    DecoderPool::Use decoderUse;

    struct HeldInstrumentNote
    {
        int sourcePad = -1;
        int note = -1;
        int extraHolds = 0;
    };

    using DecodeCallback = std::function<void (std::unique_ptr<juce::AudioBuffer<float>>, double)>;

    void padDown (int pad, float velocity);
    /** The lift of a press that reached `padDown`: lowers the hold, then `endPress`. */
    void padUp (int pad);
    /** Ends the press's repeat (when one runs) and releases the pad. */
    void endPress (int pad);
    /** The face's hooks change hands: the outgoing ones get their captured pads back. */
    void handBackFacePads();
    void queueRepeatStart (int pad, float velocity, double interval);
    void queue (PadCommandKind kind, int pad, float velocity = 0.0f, float pitch = 0.0f, bool direct = false);
    void cutPad (int pad) noexcept;
    void notifySink (int offset, int pad, float velocity, bool noteOn, float pitch) noexcept;
    CachedSample lookUpSample (int pad, bool& emptyId) const noexcept;

    /** The sound a hit of a pad plays: an audition standing in for it, or its cached sample. */
    struct PadSound
    {
        CachedSample sample; // no buffer: the hit plays nothing
        bool fromAudition = false;
    };

    /** Audio thread: the pad's sound; a pad whose sample id is empty silences the channel of
        `channelOwner` (the pad, or its instance in a multi mode) instead. */
    PadSound findPadSound (int soundPad, const PadParameters& channelOwner) noexcept;
    const AuditionOverlay* overlayFor (int pad) const noexcept;
    void renderPreview (juce::AudioBuffer<float>& buffer, int numSamples) noexcept;
    void writeInstrumentRouting() noexcept;
    void retireBank (std::unique_ptr<BankPads> bank);
    void decodeFileForCommitAsync (const juce::File& file, DecodeCallback callback, double secondsLimit, bool processInputStages);
    std::function<bool()> makePreviewLivenessGuard();
    std::function<bool()> makeAuditionLivenessGuard (const juce::AudioBuffer<float>* buffer);
    std::function<bool()> makeSampleCacheLivenessGuard (const juce::AudioBuffer<float>* buffer);
    void installPreviewBuffer (std::unique_ptr<juce::AudioBuffer<float>> buffer, double rate, bool replacement);

    // The command queue.
    juce::AbstractFifo padCommandQueue { commandQueueSize };
    std::array<PadCommand, commandQueueSize> padCommands {};
    std::atomic<bool> clearRepeatsPending { false };

    std::array<HeldInstrumentNote, numPads> heldInstrumentNotes {};
    struct PadActivityHooks
    {
        std::function<bool (int)> capture;
        std::function<void (int)> release;
    };
    OwnedHook<PadActivityHooks> padActivityHooks;
    // The holder's hooks, which the drain and the presses call.
    std::function<bool (int)> padCaptureHook;
    std::function<void (int)> capturedReleaseHook;
    std::array<bool, numPads> padCaptured {};
    std::array<bool, numPads> pressRepeats {}; // message thread: the held press started a repeat
    std::atomic<bool> recordArmed { false };
    std::atomic<int> lastTriggeredPad { -1 };
    std::atomic<int> triggerSequence { 0 };

    MidiIntentSource* midiIntentSource = nullptr;
    PadNoteSink* padNoteSink = nullptr;
    MidiClockEmitter* midiClockEmitter = nullptr;

    std::atomic<float> masterFaderGain { 1.0f };
    juce::ChangeBroadcaster changeBroadcaster;

    RenderCounters renderCounters;
    std::unique_ptr<MeterBank> ownMeterBank;
    MeterBank* meterBank = nullptr;
    std::atomic<bool> offlineRendering { false };
    std::atomic<bool> offlineShortcuts { true };
    StripParamSnapshot stripSnapshot;

    std::unique_ptr<PadVoiceHost> voiceHost;
    std::unique_ptr<SampleCache> sampleCache;
    InternalTransportSource internalTransport;
    HostTransportSource hostTransport;
    std::atomic<TransportSource*> currentTransport { nullptr };
    TransportSource* midiClockTransport = nullptr;
    std::unique_ptr<SequencerScheduler> scheduler;

    std::array<std::atomic<bool>, numPads> padMuted {};
    std::array<std::atomic<bool>, numPads> padSoloed {};
    std::atomic<int> soloCount { 0 };
    std::array<std::atomic<int>, numPads> padStarts {};
    std::array<std::atomic<int>, numPads> padSequencerGate {};
    std::array<std::atomic<int>, numPads> padHeldCount {};
    std::array<std::atomic<int>, numPads> padHits {};

    std::shared_ptr<juce::ThreadPool> jobPool;
    std::shared_ptr<bool> livenessToken = std::make_shared<bool> (true);

    // Preview.
    DeferredReleaseList<juce::AudioBuffer<float>> previewBuffers;
    PadVoice previewVoice;
    juce::AudioBuffer<float> previewScratch;
    std::unique_ptr<juce::AudioBuffer<float>> previewBuffer;
    std::atomic<const juce::AudioBuffer<float>*> previewCurrent { nullptr };
    std::atomic<const juce::AudioBuffer<float>*> previewReplacement { nullptr };
    std::atomic<double> previewRate { 0.0 };
    int previewRequest = 0;
    std::atomic<int> previewStartGeneration { 0 };
    std::atomic<int> previewSwapGeneration { 0 };
    int seenStartGeneration = 0;
    int seenSwapGeneration = 0;
    std::atomic<bool> previewStopRequested { false };
    std::atomic<bool> previewActive { false };
    std::atomic<int> previewStarts { 0 };
    std::atomic<int> previewDecodes { 0 };
    std::atomic<float> previewGain { 1.0f };
    std::atomic<float> sampleGain { 1.0f };
    static_assert (std::atomic<float>::is_always_lock_free);

    // Audition.
    DeferredReleaseList<juce::AudioBuffer<float>> auditionBuffers;
    AuditionOverlaySlot auditionSlot;
    std::unique_ptr<juce::AudioBuffer<float>> auditionBuffer;
    std::atomic<int> auditionGeneration { 0 };
    int auditioningPad = -1;
    juce::int64 auditioningTag = -1;
    bool auditionActive = false;

    std::array<ChannelRoute, numChannelRoutes> channelRouting {};
    std::atomic<double> renderRate { 0.0 };
    std::atomic<int> maximumBlock { 0 };
    PadManager& padManager;
    DeferredReleaseList<BankPads> retiredBanks;

    EffectChain masterChain;
    ChannelStrip masterStrip;
    std::function<void()> changeHook;
    juce::ListenerList<HostedPluginsListener> hostedPluginsListeners;
    ContentPathResolver contentPathResolver;
    SidechainBus sidechainBus;

    std::atomic<bool> outputStageEnabled { true };
    std::atomic<bool> outputSaturationEnabled { true };
    std::atomic<bool> outputSlewEnabled { true };
    std::atomic<bool> outputMixPhaseInvertEnabled { false };
    std::atomic<bool> outputLowMidVoicingEnabled { true };
    std::atomic<bool> outputDacInlEnabled { true };
    std::atomic<bool> outputVcaZipperEnabled { true };
    std::unique_ptr<OutputBusStates> outputStages;
    std::atomic<bool> outputPresenceDipEnabled { true };
    int busHoldSamples = 0;

    bool sp1200SevenBitPitch = true;
    std::atomic<int> engineBitDepth { 12 };
    std::array<bool, numInputStageSwitches> inputStageSwitches {};
    bool dcRemovalEnabled = true;
    int sp1200SampleRate = 26040;
    int sp1200Mode = 0;
    int loopRepeats = 7;
    bool lockPitchOnRecord = false;

    //==============================================================================
    // The block render's own state.
    void initialiseRenderParts();
    void prepareRenderParts (double sampleRate, int maximumBlockSize);
    void releaseRenderParts (bool fromOtherThread);
    int countRenderPartsRetired (juce::int64 nowMs) const;
    int collectRenderPartsRetired (juce::int64 nowMs);
    void renderOneBlock (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi) noexcept;
    void handleTransportStop (const TransportState& state) noexcept;
    void mergeEvents (juce::AudioBuffer<float>& buffer, int numSamples, const TransportState& state,
                      const ChainTransport& chainTransport, const MidiIntentList& intents, int numTriggers,
                      bool overlayActive, const MixOverlay* overlay) noexcept;
    void handleBlockTrigger (const BlockTrigger& trigger, int offset, const TransportState& state) noexcept;
    void handleMidiIntent (const MidiIntent& intent, int offset, const TransportState& state, int numSamples,
                           int firstUnreadTrigger) noexcept;
    void handleSequencerTrigger (const SequencerTrigger& trigger, int offset) noexcept;
    void applyMasterStrip (juce::AudioBuffer<float>& mainBus, int numSamples, bool overlayActive, const MixOverlay* overlay) noexcept;
    /** Returns how many samples of the main bus its stage held at its limit. */
    int runOutputStages (juce::AudioBuffer<float>& buffer, juce::AudioBuffer<float>& mainBus, int numSamples, bool stageOn) noexcept;
    void updatePadActivityMask() noexcept;
    bool isRecordingWhilePlaying (const TransportState& state) const noexcept;
    bool padHasSound (int pad) const noexcept;
    int findRepeatSlot (int pad) const noexcept;
    void freeRepeatSlots (int pad) noexcept;
    void stopRepeatSlots (int pad) noexcept;
    void freeAllRepeatSlots() noexcept;
    void startRepeatSlot (const PadCommand& command, const TransportSnapshot& transport) noexcept;
    void removeUnreadTriggers (int pad, int firstUnread) noexcept;
    void sortTriggers (int from) noexcept;
    void pushRecordedRaw (const RecordedEvent& event) noexcept;
    // The sampling input path joins the render at these two steps.
    void feedFileSampling (int numSamples) noexcept;
    void mixInputMonitoring (juce::AudioBuffer<float>& mainBus, int numSamples) noexcept;
    bool startDeckVoice (PadVoice& voice, int pad, const double* rate) noexcept;
    bool deckHoldsBankFrom (std::uint64_t deckStamp) const noexcept;

    std::array<RepeatSlot, 8> repeatSlots {};
    std::array<BlockTrigger, 64> blockTriggers {};
    int blockTriggerCount = 0;
    std::atomic<double> repeatInterval { 0.0 };

    juce::AbstractFifo padActivityQueue { 128 };
    std::array<PadActivityRecord, 128> padActivityRecords {};
    std::atomic<bool> midiPadCapture { false };
    std::array<bool, numPads> midiCaptured {};
    std::array<bool, numPads> pressedViaQueue {};

    juce::AbstractFifo recordedEventQueue { 1024 };
    std::array<RecordedEvent, 1024> recordedEvents {};
    std::atomic<int> recordedEventOverflow { 0 };
    struct LastRecordedNote
    {
        bool held = false;
        float pitch = 0.0f;
    };
    std::array<LastRecordedNote, numPads> lastRecordedNote {};

    std::array<std::atomic<bool>, numPads> padLiveErase {};
    std::atomic<std::uint32_t> activePadMask { 0 };
    std::atomic<float> cpuLoad { 0.0f };
    std::atomic<std::uint64_t> mainOutputHeldSamples { 0 };
    std::atomic<std::uint64_t> droppedPadCommands { 0 };
    std::atomic<std::uint64_t> droppedMidiIntents { 0 };

    MasterCapture masterCapture;
    Metronome metronome { &renderCounters };
    TurntableDeck turntable;
    std::atomic<std::uint64_t> deckStarts { 0 };
    std::atomic<std::uint64_t> deckVoiceStart { 0 }; // the start number of the deck voice's sound
    juce::AudioBuffer<float> clickBuffer;
    juce::MidiBuffer scratchMidi;
    EffectChainHost effectChainHost;

    // The sampling input.
    void prepareSamplingInput (double sampleRate, int maximumBlockSize);
    SamplingCapture samplingCapture;
    InputMonitorRing inputMonitor;
    int takeCounter = 0;

    // Transport bookkeeping kept from block to block.
    bool previousPlaying = false;
    TransportPlayFlag lastBlockPlaying; // read before the position, as the grid does
    double previousPosition = 0.0;
    double previousTempo = 90.0;
    std::atomic<bool> followingExternalTransport { false };

    // The master strip's source last applied: project or overlay (and which), and the generation.
    bool masterStripFromOverlay = false;
    std::uint64_t masterStripOverlay = 0;
    std::uint64_t masterStripGeneration = 0;
    bool masterStripApplied = false;

    std::array<int, numOutputBuses - 1> busHoldCounters {};
    std::atomic<std::uint32_t> activeBusMask { 1 };
    // Samples.
    bool padHostsInstrument (int pad) const;
    void applyStopAllVoices() noexcept;

    std::array<int, numPads> padLoadGeneration {};
    std::array<int, numPads> padClearedAtGeneration {}; // the load generation a clear moved the pad to
    std::array<int, numPads> padResampleGeneration {};
    // The generation of the resample still running on each pad; 0 when none runs.
    std::array<int, numPads> padResampleRunning {};
    std::function<void (int pad)> padJobStartHook;

    // Background loads, resamples and cache re-resampling.
    struct PadLoadJob;
    struct PadRestorePoint;
    struct PadResampleJob;
    void postLoadResult (const std::function<void (LoadResult)>& onDone, const LoadResult& result);
    void beginPadLoad (PadLoadJob& job, const juce::String& key);
    void finishPadLoad (const PadLoadJob& job, DecodedAudio decoded);
    /** Any thread: `finishPadLoad` later, on the message thread, while the engine lives. */
    void postPadLoadFinish (std::shared_ptr<PadLoadJob> job, DecodedAudio decoded);
    void restorePadAfterFailedLoad (const PadLoadJob& job);
    /** True while the job's resample is the pad's newest and the pad still names the sample it
        rendered; the pad's busy flag is then the caller's to clear. Otherwise the flag is
        cleared here unless a newer resample or a load begun since owns it. */
    bool padResampleStillCurrent (const PadResampleJob& job);
    /** The job's resample no longer runs, unless a newer one of the pad does. */
    void endPadResample (const PadResampleJob& job) noexcept;
    void finishPadResample (const PadResampleJob& job, OfflineVoiceRender::Result render);
    void bakePadResample (const PadResampleJob& job, OfflineVoiceRender::Result render);
    void finishPadBake (const PadResampleJob& job, double rate, PadEffectBaker::Result result);
    void reapEffectBakers();
    bool padChainHasActiveEffect (int pad);
    /** Any thread: converts every cached buffer not at the rate, later; only the newest call counts. */
    void scheduleCacheReresample (double rate);
    void collectCacheReresample (double rate, int generation);
    std::atomic<int> reresampleGeneration { 0 };
    std::vector<std::unique_ptr<PadEffectBaker>> effectBakers;

    // File sampling.
    void finishFileSampling (int generation, std::shared_ptr<juce::AudioBuffer<float>> buffer, const juce::String& error,
                             const std::function<void (bool, juce::String)>& onDone);
    void completeFileSamplingInstall (int generation, std::shared_ptr<juce::AudioBuffer<float>> buffer, std::uint64_t rendersBefore,
                                      const std::function<void (bool, juce::String)>& onDone);
    int fileSamplingGeneration = 0;
    int fileSamplingInstallsPending = 0;
    std::atomic<bool> fileSamplingActive { false };
    std::unique_ptr<juce::AudioBuffer<float>> fileSamplingSource;
    std::atomic<const juce::AudioBuffer<float>*> fileSamplingPlaying { nullptr };
    std::atomic<int> fileSamplingPosition { 0 };
    DeferredReleaseList<juce::AudioBuffer<float>> fileSamplingRetired;
    ISamplingCapture* fileSamplingCapture = &samplingCapture;
    // The feed's input and the capture's monitor output, sized in prepare.
    juce::AudioBuffer<float> fileSamplingInput;
    juce::AudioBuffer<float> fileSamplingOutput;
    juce::CriticalSection sampleListenerLock;
    juce::Array<SampleAssignmentListener*> sampleListeners;
    ICaptureSwitchSink* captureSwitchSink = nullptr;
    std::atomic<bool> stopAllVoicesRequested { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioEngine)
};
} // namespace tulo
