#pragma once

#include "effects/chain/EffectChain.h"
#include "engine/TransportState.h"
#include "engine/dsp/AdcModel.h"
#include "engine/instrument/PadInstrumentHost.h"
#include "engine/meter/MeterTap.h"
#include "engine/mix/ChannelStrip.h"
#include "engine/mix/GridFade.h"
#include "engine/mix/LatencyCompensator.h"
#include "engine/mix/StripLife.h"
#include "engine/mix/StripParamSnapshot.h"
#include "engine/voice/PadVoice.h"
#include "state/MachineCounts.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

namespace tulo
{
class IStemSink;
class SidechainBus;
struct MixOverlay;

/** Turns the pad voices into mixed audio. It owns the 32 voices, the 32 pad and 32 group
    effect chains, the pad instrument host, the pad and group strips, the per-pad mute/solo
    gains and the group bus, and keeps effect tails and plug-in latencies right.

    The road of a pad: its voices and its instrument, rendered span by span between the
    block's events into the pad's own bus → then once per block: sidechain source → strip →
    chain → pre-fader meter → fader → mute/solo ramp → post-fader meter → latency delay →
    stem sink → its group bus. Each group used: sidechain source → strip → chain → meters
    and fader → latency delay → stem sink → the output channels its routing names.

    `prepare`, `release` and the setters run on the message thread while rendering is
    stopped; the voice operations, `renderVoices`, `mixBlock` and `renderSpan` on the audio
    thread; the readers marked "any thread" look at atomics only. Nothing on the audio
    thread allocates, locks or waits. */
class PadVoiceHost
{
public:
    using Buffer = juce::AudioBuffer<float>;

    static constexpr int numVoices = 32;
    static constexpr int numPads = tulo::numPads;
    static constexpr int numGroups = tulo::numGroups;
    static constexpr int defaultGroupRouting = 2; // stereo to the main pair
    static constexpr float tailSilence = 1.0e-5f;

    PadVoiceHost();
    ~PadVoiceHost();

    void prepare (double sampleRate, int maximumBlock);

    /** Audio thread: mixes every pad and group into `out` at [start, start + count). Spans
        longer than the prepared block run in pieces. With `overlayActive` and an overlay,
        the overlay's strips and chains stand in for the project's. */
    void renderSpan (Buffer& out, int start, int count, const ChainTransport& transport,
                     bool overlayActive, const MixOverlay* overlay) noexcept;

    /** Audio thread: the voices and instruments of [start, start + count) of a block, into
        each pad's own bus; the owner calls it between the events of the block, so that every
        start takes effect at its sample. Nothing reaches an output before `mixBlock`. The
        block may not be longer than `blockCapacity`. */
    void renderVoices (int start, int count) noexcept;

    /** Audio thread: runs the block's first `count` samples, rendered by `renderVoices`,
        through strips, chains, tails and groups into `out` at `outStart`, once for the whole
        block, and empties the pad buses for the next block. */
    void mixBlock (Buffer& out, int outStart, int count, const ChainTransport& transport,
                   bool overlayActive, const MixOverlay* overlay) noexcept;

    /** The longest block `renderVoices` and `mixBlock` take: the prepared block size. */
    int blockCapacity() const noexcept { return padBuses.getNumSamples(); }

    //==============================================================================
    // Audio thread.

    /** Chokes the new voice's channel, takes a free voice (or the oldest) and starts it. */
    void startVoice (int pad, const Buffer* buffer, float velocity, float pitch,
                     const EnvelopeSettings& envelope, const FilterSettings& filter,
                     const VoiceSettings& voiceSettings, const PadParameters* parameters,
                     double bufferRate, bool fixedSettings, int sourcePad) noexcept;

    /** Every voice on the channel fades out within 1.5 ms; instruments on it are silenced. */
    void chokeChannel (int channel, int sparePad) noexcept;

    /** Every voice the pad started releases, whatever its trigger mode. */
    void releasePad (int pad) noexcept;

    /** Releases only the pad's gated voices. */
    void noteOffPad (int pad) noexcept;

    void releaseAll() noexcept;

    /** Moves start, end and loop (fractions) of the pad's playing voices. */
    void updatePadRange (int pad, float start, float end, float loop) noexcept;

    /** Ramps the pad's mute/solo gain to 1 or 0 over 25 ms. */
    void setPadAudible (int pad, bool audible) noexcept;

    void resetVoices() noexcept;

    //==============================================================================
    // Any thread.

    /** The play position of the pad's most recently started sounding voice, −1 when none. */
    juce::int64 newestPlayPosition (int pad) const noexcept;
    int activeVoiceCount() const noexcept;
    bool isBufferPlaying (const Buffer* buffer) const noexcept;
    std::uint64_t currentStamp() const noexcept { return startCounter.load (std::memory_order_acquire); }

    /** A sounding voice started at or before the stamp. */
    bool anyStartedUpTo (std::uint64_t stamp) const noexcept;

    //==============================================================================
    // Message thread, rendering stopped.

    /** Resets every pad and group chain's effects (hosted plug-ins spared when asked) and the
        effect tails still to run. */
    void resetChains (bool spareHosted = false);

    /** Forgets which chain each pad and group ran last, so the next render takes every chain
        afresh and no tail runs on into it. */
    void clearChainBookkeeping();
    void release (bool fromOtherThread);
    void refreshChains();
    int countRetired (juce::int64 now) const;
    int reclaimRetired (juce::int64 now);

    void setStripSnapshot (const StripParamSnapshot* snapshot) noexcept;
    void setSidechainBus (SidechainBus* bus) noexcept;
    void setMeterTaps (MeterBank* taps) noexcept { meterTaps = taps; }
    /** Whether the render feeds the pad and group taps; the engine sets it before each block. Audio thread. */
    void setMetersEnabled (bool enabled) noexcept { metersEnabled = enabled; }
    void setStemSink (IStemSink* sink) noexcept { stemSink = sink; }
    void setRenderCounters (const RenderCounters* counters);
    void setHostingContext (const HostingContext& context);

    // The options: written whole by the message thread at any time, read by the render.
    void setQuantisePitch (bool on) noexcept { quantisePitch.store (on, std::memory_order_relaxed); }
    void setLoopRepeatLimit (int limit) noexcept { loopRepeatLimit.store (juce::jlimit (1, 16, limit), std::memory_order_relaxed); }
    void setDacInlActive (bool on) noexcept { dacInlActive.store (on, std::memory_order_relaxed); }
    void setVcaZipperActive (bool on) noexcept { vcaZipperActive.store (on, std::memory_order_relaxed); }
    void setGroupsAlsoToMain (bool on) noexcept { groupsAlsoToMain.store (on, std::memory_order_relaxed); }
    void setCompressorBeforeEq (bool on) noexcept { compressorBeforeEq.store (on, std::memory_order_relaxed); }

    /** Group 1..32 (0 mirrors 1): width (1 mono, 2 stereo) + first output channel × 65,536. */
    void setGroupRouting (int group, int word) noexcept;

    bool getQuantisePitch() const noexcept { return quantisePitch.load (std::memory_order_relaxed); }
    int getLoopRepeatLimit() const noexcept { return loopRepeatLimit.load (std::memory_order_relaxed); }
    bool isDacInlActive() const noexcept { return dacInlActive.load (std::memory_order_relaxed); }
    bool isVcaZipperActive() const noexcept { return vcaZipperActive.load (std::memory_order_relaxed); }
    bool getGroupsAlsoToMain() const noexcept { return groupsAlsoToMain.load (std::memory_order_relaxed); }
    bool getCompressorBeforeEq() const noexcept { return compressorBeforeEq.load (std::memory_order_relaxed); }
    int getGroupRouting (int group) const noexcept;

    /** Bit c: output channel c received a group since the owner last cleared the mask. */
    std::uint64_t getUsedOutputChannels() const noexcept { return usedOutputChannels; }
    void clearUsedOutputChannels() noexcept { usedOutputChannels = 0; }

    //==============================================================================
    PadVoice& voice (int index) noexcept { return *voices[(size_t) index]; }
    const PadVoice& voice (int index) const noexcept { return *voices[(size_t) index]; }
    EffectChain& padChain (int pad) noexcept { return padChains[(size_t) pad]; }
    EffectChain& groupChain (int group) noexcept { return groupChains[(size_t) group - 1]; } // 1..32
    ChannelStrip& padStrip (int pad) noexcept { return padStrips[(size_t) pad]; }
    ChannelStrip& groupStrip (int group) noexcept { return groupStrips[(size_t) group - 1]; }
    PadInstrumentHost& instruments() noexcept { return instrumentHost; }
    const PadInstrumentHost& instruments() const noexcept { return instrumentHost; }
    LatencyCompensator& latencyCompensator() noexcept { return latency; }

private:
    struct ChainIdentity
    {
        const EffectChain* chain = nullptr;
        int version = 0;
        bool operator== (const ChainIdentity&) const = default;
    };

    /** The strips and chains of one pass of a block, gathered to run side by side. */
    struct SideBySide
    {
        std::array<ChannelStrip*, ChannelStrip::mostSideBySide> strips {};
        std::array<Buffer*, ChannelStrip::mostSideBySide> stripBuffers {};
        int numStrips = 0;
        std::array<EffectChain*, EffectChain::mostSideBySide> chains {};
        std::array<Buffer*, EffectChain::mostSideBySide> chainBuffers {};
        int numChains = 0;

        void clear() noexcept { numStrips = numChains = 0; }

        void addStrip (ChannelStrip& strip, Buffer& buffer) noexcept
        {
            jassert (numStrips < (int) strips.size());
            strips[(size_t) numStrips] = &strip;
            stripBuffers[(size_t) numStrips++] = &buffer;
        }

        void addChain (EffectChain& chain, Buffer& buffer) noexcept
        {
            jassert (numChains < (int) chains.size());
            chains[(size_t) numChains] = &chain;
            chainBuffers[(size_t) numChains++] = &buffer;
        }
    };

    /** What a group's start leaves for its finish: whether its chain's tail runs, and for how long. */
    struct GroupPlan
    {
        int window = 0;
        bool tailRuns = false;
        ChainTail stated;
    };

    /** What lets a chain sound on after its input ended: the window runs from the last span
        with input, up to the chain's stated tail (4 s at most), and ends early once the sound
        has stayed below the silence level for longer than the chain's longest delay. */
    struct TailState
    {
        bool armed = false;
        int elapsed = 0; // samples since the last span with input
        int quiet = 0; // samples in a row below the silence level
        ChainIdentity identity; // a chain that changed has no tail
    };

    void mixPads (Buffer& out, int start, int m, const EffectTransport& transport, const MixOverlay* overlay) noexcept;
    Buffer padView (int pad, int start, int count) noexcept;
    void fillPadBusTo (int pad, int end) noexcept;
    void applyStripSources (const MixOverlay* overlay) noexcept;
    void planLatency (const MixOverlay* overlay) noexcept;
    EffectChain* chainForPad (int pad, const MixOverlay* overlay) noexcept;
    EffectChain* chainForGroup (int group, const MixOverlay* overlay) noexcept;
    void runStrip (ChannelStrip& strip, const StripLife& life, float* const* channels, Buffer& wholeBlock, int m, bool compressorFirst) noexcept;
    void feedGroupLives (int m) noexcept;
    void restStrips() noexcept;
    void finishPad (int pad, Buffer& bus, int group, int start, int m) noexcept;
    void runTail (int pad, int start, int m, const EffectTransport& transport, const MixOverlay* overlay) noexcept;
    static ChainIdentity identityOf (const EffectChain* chain) noexcept;
    static void armTail (TailState& tail, const EffectChain* chain) noexcept;
    int tailWindow (const TailState& tail, const EffectChain* chain, ChainTail& stated) const noexcept;
    void closeTailSpan (TailState& tail, Buffer& bus, int m, int window, int longestDelay) noexcept;
    void startGroup (int group, int start, int m, const MixOverlay* overlay, bool compressorFirst) noexcept;
    void finishGroup (Buffer& out, int group, int start, int m) noexcept;
    void routeGroup (Buffer& out, const Buffer& view, int group, int start, int m) noexcept;
    void updateMeter (int tap, const Buffer& buffer, int m) noexcept;

    std::array<std::unique_ptr<PadVoice>, numVoices> voices;
    std::array<std::atomic<std::uint64_t>, numVoices> voiceStartStamps {};
    std::atomic<std::uint64_t> startCounter { 0 };
    std::atomic<bool> quantisePitch { true };
    std::atomic<int> loopRepeatLimit { 7 };
    AdcModel converter;
    std::atomic<bool> dacInlActive { false };
    std::atomic<bool> vcaZipperActive { false };
    std::atomic<bool> groupsAlsoToMain { true };
    std::atomic<bool> compressorBeforeEq { false };
    std::array<std::atomic<int>, numGroups + 1> groupRouting {};
    std::uint64_t usedOutputChannels = 0;

    std::array<EffectChain, numPads> padChains;
    std::array<EffectChain, numGroups> groupChains;
    LatencyCompensator latency;
    PadInstrumentHost instrumentHost;
    std::array<ChannelStrip, numPads> padStrips;
    std::array<ChannelStrip, numGroups> groupStrips;
    // Mute and solo fades, on the stream's grid; the copies hold them as the block started.
    std::array<GridFade, numPads> audibility;
    std::array<GridFade, numPads> audibilityAtBlock;
    // Which faders this block ran, so the others keep time with the stream.
    std::array<bool, numPads> padFaderRan {};
    std::array<bool, numGroups> groupFaderRan {};

    const StripParamSnapshot* stripSnapshot = nullptr;
    StripParamSnapshot::Rows snapshotRows {};
    std::uint64_t seenGeneration = 0;
    bool overlayWasActive = false;
    std::uint64_t seenOverlay = 0;
    // When each strip runs, on a grid of the stream's samples counted from `prepare`.
    std::array<StripLife, numPads> padLives {};
    std::array<StripLife, numGroups> groupLives {};
    std::int64_t streamPosition = 0; // where the current block starts
    SidechainBus* sidechain = nullptr;
    MeterBank* meterTaps = nullptr;
    bool metersEnabled = true;
    IStemSink* stemSink = nullptr;

    Buffer padBuses; // pad p on channels 2p and 2p + 1, over a whole block
    // Views of the block's buses, kept from the strips' pass to the chains' and the rest.
    std::array<Buffer, numPads> padBlockViews, padStripViews;
    std::array<Buffer, numGroups> groupViews, groupStripViews;
    std::array<GroupPlan, numGroups> groupPlans {};
    SideBySide sideBySide;
    Buffer instrumentBuffer;
    Buffer groupBus;
    std::array<TailState, numPads> padTails {};
    std::array<TailState, numGroups> groupTails {};
    std::array<int, numPads> padGroup {};
    int tailHold = 0;
    int tailFade = 1;

    // What renderVoices leaves for mixBlock in the current block.
    std::array<bool, numPads> padSounded {};
    std::array<int, numPads> padFilledTo {}; // the pad bus holds sound or zeros up to here
    std::array<int, numPads> voiceGroupOfPad {}; // 0: no voice sounded

    // Per-mix work tables, filled on the audio thread.
    std::array<bool, numPads> stripRan {};
    std::array<bool, numPads> feedsWhole {}; // a chain's sound reaches the group all through the block
    std::array<bool, numGroups> groupUsed {};
    std::array<bool, numGroups> groupRan {};
    LatencyCompensator::PadTable padLatency {};
    LatencyCompensator::PadTable planGroup {};
    LatencyCompensator::GroupTable groupLatency {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PadVoiceHost)
};
} // namespace tulo
