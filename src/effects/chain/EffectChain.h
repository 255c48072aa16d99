#pragma once

#include "effects/Effect.h"
#include "effects/IHostedEffect.h"
#include "engine/DeferredReleaseList.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_data_structures/juce_data_structures.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace tulo
{
class SidechainBus;

/** One of a chain's sixteen slots, as the last rebuild read it from the tree. */
struct EffectSlot
{
    std::unique_ptr<Effect> effect; // null when empty or of a type this build cannot make
    EffectType type = EffectType::none;
    juce::int64 instanceId = 0;
    bool bypass = false;
    float wetDry = 1.0f;
    int sidechainSource = -1; // -1 none, 0..31 pads, 32..63 groups 1..32
};

/** An effect the audio thread runs, in chain order. */
struct ActiveListEntry
{
    Effect* effect = nullptr;
    int sidechainSource = -1;
};

/** The published list of the effects that run: unbypassed, occupied slots in slot order. */
struct ActiveList
{
    int version = 0; // 0 = never published
    int count = 0;
    std::array<ActiveListEntry, 16> entries {};
};

/** How long a chain can sound on after its input ends. */
struct ChainTail
{
    int samples = 0; // 0: the chain falls silent with its input
    int longestDelay = 0; // the longest silent gap inside the tail
};

/** Up to sixteen effects in series on one stereo signal.

    The chain is described by its node in the project tree and rebuilt from it on the message
    thread; the audio thread never reads the tree. A rebuild reuses the live instance of every
    `effectInstanceId` that is still there with the same type, so tails and envelopes survive
    edits of other slots. The list of effects to run is published by swapping one pointer; the
    audio thread reports which version it picked up, and an instance that leaves the chain is
    retired, never deleted while a render may still hold a list that names it. Wet/dry and the
    delay of the dry path by each effect's latency are the chain's job.

    Unless a method says otherwise it runs on the message thread (or on the one thread that
    owns a private chain). */
class EffectChain
{
public:
    static constexpr int numSlots = 16;
    static constexpr int numListBuffers = 32;
    static constexpr int maxDryDelaySamples = 2048;
    static constexpr float fullyWet = 0.9999f;
    static constexpr float fullyDry = 0.0001f;

    EffectChain();

    /** The owner must have stopped processing the chain. */
    ~EffectChain();

    //==============================================================================
    // Set by the owner before the first prepare or rebuild.

    /** Called when a hosted effect of the chain has finished loading its plug-in. */
    std::function<void()> onHostedEffectReady;

    /** The engine's sidechain bus, or null. */
    SidechainBus* sidechainBus = nullptr;

    /** Handed to every hosted plug-in effect; never interpreted here. */
    HostingContext hostingContext;

    /** The chain node; an invalid tree is an empty chain. */
    juce::ValueTree tree;

    /** Binds the chain to a node of a loaded project: every `effectSlot` whose
        `effectInstanceId` is missing, 0 or already used by an earlier slot gets a fresh id,
        written into the tree without undo, so that each slot keeps an instance of its own.
        Fresh ids come from the given source (the owner's project-wide counter), skipping ids
        the node already holds; without one they count up from the largest id in the node. */
    void bindTree (juce::ValueTree chainNode, std::function<juce::int64()> freshInstanceId = {});

    void setRenderCounters (const RenderCounters* counters);

    /** How long a retired instance waits at least; 4,000 ms unless set, below 0 counts as 0. */
    void setReleaseDelayMs (int milliseconds);

    //==============================================================================
    /** Sizes the buffers (allocating only to grow), prepares every effect and rebuilds from
        the tree. The chain must not be processing. */
    void prepare (double newSampleRate, int newBlockSize);

    /** Replaces the slots from the tree, reusing instances by id, publishes the new list and
        retires the instances that left. */
    void rebuildFromTree();

    /** Publishes the slots' active list; false when no list buffer is free yet, in which case
        the list stays pending and publishPendingList brings it in later. */
    bool publishActiveList();

    /** Publishes a list that an earlier publication could not; false when none is pending or
        still no buffer is free. The owner's periodic collection calls it through
        collectRetired, so the chain always converges to its tree once audio runs. */
    bool publishPendingList();

    bool isPublicationPending() const noexcept { return publicationPending; }

    /** What a hosted effect calls when its plug-in is ready. */
    void notifyHostedEffectReady();

    //==============================================================================
    /** Audio thread: runs the published effects over the first `numSamples` samples of the
        buffer in place. Blocks longer than the prepared size run in pieces. `startOffset` is
        the position of the first sample in the engine block; it aligns the sidechain read and
        the transport position. Never allocates, locks or waits. */
    void process (juce::AudioBuffer<float>& buffer, int numSamples, int startOffset, const EffectTransport* transport) noexcept;

    /** The most chains `processSideBySide` takes at once. */
    static constexpr int mostSideBySide = 32;

    /** Audio thread: `process` on up to `mostSideBySide` chains at once, chain k over the first
        `numSamples` samples of `*buffers[k]`, all at `startOffset` with one transport. Position
        by position, the effects of one type that run fully wet, without a latency or a
        sidechain and with no glide step inside the block, run side by side
        (`Effect::processSideBySide`); everything else runs as `process` runs it. Each chain
        gives the bits its own `process` would. Never allocates, locks or waits. */
    static void processSideBySide (EffectChain* const* chains, juce::AudioBuffer<float>* const* buffers, int count, int numSamples,
                                   int startOffset, const EffectTransport* transport) noexcept;

    /** Audio thread: the summed latency of the published effects that are not fully dry. */
    int publishedLatencySamples() const noexcept;

    /** Audio thread: the tail of the published effects that are not fully dry: the longest
        effect tail plus the chain's latency, and the longest delay among them. */
    ChainTail publishedTail() const noexcept;

    /** Audio thread: the version of the published list (0 before the first), which changes
        with every publication. */
    int publishedVersion() const noexcept;

    /** Audio thread: how many effects the published list runs. */
    int publishedCount() const noexcept;

    //==============================================================================
    /** Resets every effect and the dry delays, and disposes of the retired effects: at once,
        or, when called off the message thread, by letting the next collection free them.
        Instances removed while a publication is pending wait for that publication. */
    void release (bool fromOtherThread);

    /** Resets the effect of every occupied slot (hosted plug-ins spared when asked) and the
        dry delays. The chain must not be processing. */
    void resetEffects (bool spareHosted = false);

    /** Zero-fills the dry delay lines. The chain must not be processing. */
    void clearScratchBuffers();

    /** False while an unbypassed hosted effect is still loading its plug-in. */
    bool allHostedEffectsReady() const;

    //==============================================================================
    // Lookups by instance id, for the live paths; each takes the first occupied slot with it.

    Effect* effectFor (juce::int64 id) const;

    /** The effect's meter in dB; -120 when none, bypassed or fully dry. */
    float gainReductionDbFor (juce::int64 id) const;

    /** Sets the live wet amount (clamped to 0..1); the tree is not changed. */
    bool setWetDryFor (juce::int64 id, float wet);

    /** Sets a live parameter; the tree is not changed. */
    bool setParamFor (juce::int64 id, const juce::String& paramId, float value);

    /** The ids of occupied, unbypassed slots in slot order, without hosted effects that have
        no plug-in instance. */
    std::vector<juce::int64> activeInstanceIds() const;

    //==============================================================================
    /** How many retired instances a collection at `nowMs` (the high-resolution millisecond
        clock) would free. */
    int countRetired (juce::int64 nowMs) const;

    /** Publishes a pending list, then frees the retired instances whose time has come;
        returns how many it freed. */
    int collectRetired (juce::int64 nowMs);

    /** Instances removed from the slots that are not freed yet. */
    int numRetired() const;

    juce::int64 getSerial() const noexcept { return serial; }
    double getSampleRate() const noexcept { return sampleRate; }
    int getBlockSize() const noexcept { return blockSize; }
    bool isPrepared() const noexcept { return prepared; }

private:
    struct PooledEffect
    {
        juce::int64 id = 0;
        std::unique_ptr<Effect> effect;
    };

    void emptySlots (std::vector<PooledEffect>& pool, std::vector<std::pair<juce::int64, bool>>& previousBypass);
    void fillSlot (EffectSlot& slot, const juce::ValueTree& child, std::vector<PooledEffect>& pool, bool wasBypassed);
    void connectHosted (Effect& effect);
    void retireAwaiting();

    void processList (const ActiveList& list, juce::AudioBuffer<float>& buffer, int numSamples, int startOffset, const EffectTransport* transport) noexcept;
    void processPosition (const ActiveList& list, int position, juce::AudioBuffer<float>& buffer, int numSamples, int startOffset,
                          const EffectTransport* transport) noexcept;
    /** Whether the list's effect at the position would run as one call of its `process`, fully
        wet, without a latency or a sidechain, over a block of n samples in this chain. */
    bool runsWhole (const ActiveList& list, int position, int channels, int numSamples, int startOffset) const noexcept;
    EffectTransport transportAt (const EffectTransport& transport, int offset) const noexcept;
    const float* sidechainFor (const Effect& effect, int source, int startOffset, int numSamples) const noexcept;
    void runEffect (Effect& effect, juce::AudioBuffer<float>& buffer, int numSamples, const EffectTransport* transport,
                    const float* sidechain) const noexcept;

    std::array<EffectSlot, numSlots> slots;
    DeferredReleaseList<Effect> retired;
    std::vector<std::unique_ptr<Effect>> awaitingPublication; // removed while the old list stays published
    const juce::int64 serial;

    std::array<ActiveList, numListBuffers> listBuffers {};
    std::atomic<ActiveList*> published { nullptr };
    std::atomic<int> acknowledgedVersion { 0 };
    int publishCounter = 0;
    bool publicationPending = false;

    juce::AudioBuffer<float> dryBuffer;
    juce::AudioBuffer<float> latencyScratch;
    std::array<juce::AudioBuffer<float>, numSlots> positionDelays;

    double sampleRate = 44100.0;
    int blockSize = 0;
    bool prepared = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EffectChain)
};
} // namespace tulo
