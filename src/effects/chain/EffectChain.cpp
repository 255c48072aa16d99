/*
 * Runs a row of effect slots over audio while the slots are rebuilt from a value tree. Rebuilding
 * reuses matching instances, then publishes a compact list of the effects that are not bypassed;
 * the audio side loads that list, acknowledges its version and processes its entries in order. Two
 * versions, the published and the acknowledged, decide when a list buffer may be rewritten.
 * Instances that left the slots wait until a list without them is out and are then handed to
 * `retired`. `prepare` must come before audio, since it sizes the buffers that limit how many
 * samples run at once.
 */
#include "effects/chain/EffectChain.h"

#include "effects/EffectCatalogue.h"
#include "effects/EffectMath.h"
#include "effects/SidechainSource.h"
#include "engine/SidechainBus.h"
#include "state/Identifiers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace tulo
{
namespace
{
    // Atomic, so that chains constructed on different threads still get different serials; the
    // first chain gets 1.
    std::atomic<juce::int64> chainsCreated { 0 };

    // The cast of a null pointer gives null, so callers may pass the effect of an empty slot.
    IHostedEffect* asHosted (Effect* effect) { return dynamic_cast<IHostedEffect*> (effect); }

    juce::int64 readInstanceId (const juce::ValueTree& slot)
    {
        return static_cast<juce::int64> (slot.getProperty (ids::effectInstanceId, 0));
    }

    float readWetDry (const juce::ValueTree& slot)
    {
        const auto wet = static_cast<float> (static_cast<double> (slot.getProperty (ids::wetDry, 1.0)));
        // NaN is tested first because it fails every comparison and would pass through the clamp
        // unchanged.
        return std::isnan (wet) ? 1.0f : juce::jlimit (0.0f, 1.0f, wet);
    }
} // namespace

EffectChain::EffectChain() : serial (++chainsCreated) {}

EffectChain::~EffectChain()
{
    // Waiting instances are destroyed here directly, without going through `retired`, so no audio
    // call may still be using this chain.
    awaitingPublication.clear();
    retired.drainAll();
}

//==============================================================================
void EffectChain::bindTree (juce::ValueTree chainNode, std::function<juce::int64()> freshInstanceId)
{
    tree = chainNode;
    if (! tree.isValid())
        return;

    // All ids are gathered before any is changed, so that a new id cannot collide with one held by
    // a later child.
    std::vector<juce::int64> held;
    juce::int64 largest = 0;
    for (const auto& child : tree)
        if (child.hasType (ids::effectSlot))
        {
            held.push_back (readInstanceId (child));
            largest = std::max (largest, held.back());
        }

    // Without a generator the ids count up from the largest one held. The loop ends only at a
    // non-zero id that no slot holds, so a generator has to deliver one eventually.
    auto nextId = [&]
    {
        for (;;)
        {
            const auto id = freshInstanceId ? freshInstanceId() : ++largest;
            if (id != 0 && std::find (held.begin(), held.end(), id) == held.end())
                return id;
        }
    };

    std::vector<juce::int64> seen;
    for (auto child : tree)
    {
        if (! child.hasType (ids::effectSlot))
            continue;

        auto id = readInstanceId (child);
        // The first holder of an id keeps it, and a missing or repeated id is replaced: slots with
        // 5, 0 and 5 end up with 5, 6 and 7 when no generator is given.
        if (id == 0 || std::find (seen.begin(), seen.end(), id) != seen.end())
        {
            id = nextId();
            held.push_back (id);
            // The null undo manager keeps this repair out of the undo history.
            child.setProperty (ids::effectInstanceId, id, nullptr);
        }

        seen.push_back (id);
    }
}

void EffectChain::setRenderCounters (const RenderCounters* counters) { retired.setRenderCounters (counters); }

void EffectChain::setReleaseDelayMs (int milliseconds) { retired.setGraceMilliseconds (milliseconds); }

//==============================================================================
void EffectChain::prepare (double newSampleRate, int newBlockSize)
{
    sampleRate = newSampleRate;
    blockSize = newBlockSize;
    // From now on `fillSlot` prepares the instances it creates; before this they wait for the loop
    // below.
    prepared = true;

    const auto capacity = juce::jmax (1, blockSize);
    dryBuffer.setSize (2, capacity, false, true, true);
    // Holds the delayed samples followed by a full block, hence the sum of both sizes.
    latencyScratch.setSize (2, capacity + maxDryDelaySamples, false, true, true);
    dryBuffer.clear();
    latencyScratch.clear();
    for (auto& delay : positionDelays)
    {
        delay.setSize (2, maxDryDelaySamples, false, true, true);
        delay.clear();
    }

    // Existing instances are prepared before the rebuild, because `fillSlot` prepares only those
    // it creates and takes a reused one as it is.
    for (auto& slot : slots)
        if (slot.effect != nullptr)
            slot.effect->prepare (sampleRate, blockSize);

    if (tree.isValid())
        rebuildFromTree();
    else
        publishActiveList();
}

//==============================================================================
void EffectChain::emptySlots (std::vector<PooledEffect>& pool, std::vector<std::pair<juce::int64, bool>>& previousBypass)
{
    for (auto& slot : slots)
    {
        if (slot.effect != nullptr)
        {
            // When two slots share an id, the bypass state of the first one is the one remembered.
            const auto known = std::any_of (previousBypass.begin(), previousBypass.end(), [&] (const auto& p)
                                            { return p.first == slot.instanceId; });
            if (! known)
                previousBypass.emplace_back (slot.instanceId, slot.bypass);

            // Every instance goes to the pool, also a second one under an id already seen: the
            // published list may still name it, so it is reused or retired, never deleted here.
            pool.push_back ({ slot.instanceId, std::move (slot.effect) });
        }

        slot = EffectSlot {};
    }
}

// Runs for new and reused instances alike, so a reused one also gets the current hosting context.
// The callback captures this chain, so a hosted effect must not call it after the chain is gone.
void EffectChain::connectHosted (Effect& effect)
{
    if (auto* hosted = asHosted (&effect))
    {
        hosted->setHostingContext (hostingContext);
        hosted->setReadyNotification ([this]
                                      { notifyHostedEffectReady(); });
    }
}

void EffectChain::fillSlot (EffectSlot& slot, const juce::ValueTree& child, std::vector<PooledEffect>& pool, bool wasBypassed)
{
    slot.type = effectCatalogue::typeForKey (child.getProperty (ids::effectType).toString());
    slot.instanceId = readInstanceId (child);
    slot.bypass = static_cast<bool> (child.getProperty (ids::bypass, false));
    slot.wetDry = readWetDry (child);
    slot.sidechainSource = parseSidechainSource (child.getProperty (ids::sidechainSource).toString());

    // The slot keeps its id and settings but has no effect. A pooled instance under the same id
    // stays in the pool and is later retired.
    if (slot.type == EffectType::none)
        return;

    const auto hostedType = slot.type == EffectType::hostedPlugin;
    // A slot without a hosted plugin child reads as uid 0, since an invalid tree returns the
    // default.
    const auto pluginUid = hostedType ? static_cast<int> (child.getChildWithName (ids::hostedPlugin).getProperty (ids::pluginUid, 0)) : 0;

    // Reuse lets an effect carry its running state across a rebuild. It needs the same id and
    // type, and for a hosted plugin the same uid as well; otherwise the slot gets a new instance.
    const auto reusable = std::find_if (pool.begin(), pool.end(), [&] (const PooledEffect& p)
                                        {
                                            if (p.effect == nullptr || p.id != slot.instanceId || p.effect->getType() != slot.type)
                                                return false;
                                            const auto* hosted = asHosted (p.effect.get());
                                            return ! hostedType || (hosted != nullptr && hosted->currentPluginUid() == pluginUid); });

    auto created = false;
    if (reusable != pool.end())
    {
        // The move leaves a null entry in the pool, which the search above skips, so two slots can
        // never share one instance.
        slot.effect = std::move (reusable->effect);
        if (hostedType)
            connectHosted (*slot.effect);
    }
    else if ((slot.effect = effectCatalogue::createEffect (slot.type)) != nullptr)
    {
        // The id and the hosting context are set before `prepare` and `loadState`, so both calls
        // already find them in place.
        slot.effect->instanceId = slot.instanceId;
        connectHosted (*slot.effect);
        slot.effect->beginStateRestore();
        if (prepared)
            slot.effect->prepare (sampleRate, blockSize);
        created = true;
    }

    if (slot.effect == nullptr)
        return;

    // Reused instances load too, so that changed settings in the tree reach an effect that keeps
    // running.
    slot.effect->loadState (child);

    // A new instance starts at its stored values; gliding in from the defaults would let a
    // restored Gain at -60 dB sound its first block at full level.
    if (created && prepared)
        slot.effect->reset();
    // The audio code reads the amount from the effect and not from the slot, so it has to be
    // copied here.
    slot.effect->wet = slot.wetDry;
    // A bypassed effect is left out of the list and gets no audio, so whatever it holds dates from
    // before the bypass.
    if (! slot.bypass && wasBypassed)
        slot.effect->requestFlush();
}

// Moves every instance into a pool, refills the slots from the tree and publishes the result.
// Nothing is deleted on the way, because the audio thread may be running the old list throughout.
void EffectChain::rebuildFromTree()
{
    std::vector<PooledEffect> pool;
    std::vector<std::pair<juce::int64, bool>> previousBypass;
    emptySlots (pool, previousBypass);

    if (tree.isValid())
    {
        std::array<bool, numSlots> taken {};
        for (int childIndex = 0; childIndex < tree.getNumChildren(); ++childIndex)
        {
            const auto child = tree.getChild (childIndex);
            if (! child.hasType (ids::effectSlot))
                continue;

            // A child without a stored index falls back to its place among all the children,
            // including those of other types.
            const auto wanted = child.hasProperty (ids::slotIndex) ? static_cast<int> (child.getProperty (ids::slotIndex)) : childIndex;
            auto position = juce::jlimit (0, numSlots - 1, wanted);
            // An occupied position sends the child to the first free one. If two children ask for
            // slot 2 and slot 0 is free, the second lands in 0, and a later child asking for 0
            // moves on in turn. With all slots taken, further children are dropped.
            if (taken[(size_t) position])
            {
                const auto firstFree = std::find (taken.begin(), taken.end(), false);
                if (firstFree == taken.end())
                    continue;
                position = static_cast<int> (firstFree - taken.begin());
            }
            taken[(size_t) position] = true;

            const auto id = readInstanceId (child);
            // An id not seen before counts as not bypassed, so a new effect gets no flush request.
            const auto previous = std::find_if (previousBypass.begin(), previousBypass.end(), [id] (const auto& p)
                                                { return p.first == id; });
            fillSlot (slots[(size_t) position], child, pool, previous != previousBypass.end() && previous->second);
        }
    }

    // Instances that left stay alive until a list without them is published.
    for (auto& pooled : pool)
        if (pooled.effect != nullptr)
            awaitingPublication.push_back (std::move (pooled.effect));

    // Comes last, when the slots are filled and the leftovers are waiting, because a successful
    // publication retires those leftovers at once.
    publishActiveList();
}

//==============================================================================
void EffectChain::retireAwaiting()
{
    // Belongs directly after the store of a new list; any earlier, an instance could be retired
    // while the published list still names it.
    for (auto& effect : awaitingPublication)
        retired.retire (std::move (effect));

    awaitingPublication.clear();
}

// Writes the running effects into a spare list buffer and swaps it in with one atomic store.
// Returns false, leaving the old list in place, when no buffer is free.
bool EffectChain::publishActiveList()
{
    // A buffer is free when it was never published, or when the audio thread has since
    // picked up a newer list; the published one is never rewritten.
    const auto* current = published.load();
    const auto acknowledged = acknowledgedVersion.load();
    // The version must be strictly below the acknowledged one: with 1 in an old buffer and 2
    // published, the old one stays locked while the audio thread has acknowledged 1, and becomes
    // free once it has acknowledged 2.
    const auto free = std::find_if (listBuffers.begin(), listBuffers.end(), [&] (const ActiveList& list)
                                    { return &list != current && (list.version == 0 || list.version < acknowledged); });

    if (free == listBuffers.end())
    {
        // Remembered for `publishPendingList`. Until it succeeds, instances that left the slots
        // stay in `awaitingPublication`.
        publicationPending = true;
        return false;
    }

    auto& list = *free;
    int count = 0;
    // Empty and bypassed slots leave no gap, so a list position is not a slot number: with slots 0
    // and 3 running, slot 3 becomes position 1.
    for (const auto& slot : slots)
        if (slot.effect != nullptr && ! slot.bypass && count < (int) list.entries.size())
            list.entries[(size_t) count++] = { slot.effect.get(), slot.sidechainSource };

    // Clears what an earlier use of this buffer left behind, so that no entry keeps a pointer to a
    // departed effect.
    for (auto i = (size_t) count; i < list.entries.size(); ++i)
        list.entries[i] = {};

    list.count = count;
    list.version = ++publishCounter;

    // Sequentially consistent, so that a render counted as begun after the retirements below
    // is sure to see this list.
    published.store (&list);
    publicationPending = false;
    retireAwaiting();
    return true;
}

// True only when a list was pending and has now gone out.
bool EffectChain::publishPendingList()
{
    return publicationPending && publishActiveList();
}

// Publishes before calling the listener, so that the listener finds the slots' current state
// already offered to the audio thread.
void EffectChain::notifyHostedEffectReady()
{
    publishActiveList();
    if (onHostedEffectReady)
        onHostedEffectReady();
}

//==============================================================================
const float* EffectChain::sidechainFor (const Effect& effect, int source, int startOffset, int numSamples) const noexcept
{
    // Null means that the effect runs without a sidechain. The range test also turns away the -1
    // of an unset or invalid source.
    if (sidechainBus == nullptr || ! juce::isPositiveAndBelow (source, SidechainBus::numSlots) || ! effect.usesSidechain()
        || ! sidechainBus->isEnabled())
        return nullptr;

    const auto& bus = sidechainBus->getReadBuffer();
    // The whole span has to fit the bus, since the effect will read `numSamples` values from the
    // returned pointer.
    if (source >= bus.getNumChannels() || startOffset < 0 || startOffset + numSamples > sidechainBus->getCapacity())
        return nullptr;

    return bus.getReadPointer (source) + startOffset;
}

void EffectChain::runEffect (Effect& effect, juce::AudioBuffer<float>& buffer, int numSamples, const EffectTransport* transport,
                             const float* sidechain) const noexcept
{
    // While a value glides the effect runs in pieces cut at its grid's cells, so its steps fall
    // at the same samples whatever the block size. A view of fewer than 32 channels needs no
    // allocation.
    const auto channels = buffer.getNumChannels();
    // The glide test comes last, so a block that ends before the next step, or a wide buffer, runs
    // whole without asking it.
    if (numSamples <= effect.samplesToNextGlideStep() || channels > 31 || ! effect.isGliding())
    {
        effect.process (buffer, numSamples, transport, sidechain);
        return;
    }

    const auto wasClear = buffer.hasBeenCleared();
    // Taken through the read pointers because `getArrayOfWritePointers` would drop the buffer's
    // cleared flag.
    auto* const* channelData = const_cast<float* const*> (buffer.getArrayOfReadPointers());
    for (int done = 0; done < numSamples;)
    {
        // With 100 samples, 40 to the next step and 32 between later ones, the pieces are 40, 32
        // and 28 long. The effect must report at least 1 sample, or the loop would not move on.
        const auto length = juce::jmin (effect.samplesToNextGlideStep(), numSamples - done);
        juce::AudioBuffer<float> piece (channelData, channels, done, length);
        // A view over existing memory starts without the cleared flag; clearing it lets the effect
        // still recognise silent input.
        if (wasClear)
            piece.clear();

        EffectTransport local;
        if (transport != nullptr)
        {
            local = *transport;
            // Beats per second times elapsed seconds: at 120 bpm and 48,000 Hz, 240 samples add
            // 0.01 quarter notes.
            if (done > 0 && local.bpm > 0.0 && sampleRate > 0.0)
                local.ppqPosition += local.bpm / 60.0 * done / sampleRate;
        }

        effect.process (piece, length, transport != nullptr ? &local : nullptr, sidechain != nullptr ? sidechain + done : nullptr);
        if (wasClear && ! piece.hasBeenCleared())
            buffer.getWritePointer (0); // the buffer holds sound now
        done += length;
    }
}

void EffectChain::processList (const ActiveList& list,
                               juce::AudioBuffer<float>& buffer,
                               int numSamples,
                               int startOffset,
                               const EffectTransport* transport) noexcept
{
    // The effects work in place on the same buffer, so each position receives the output of the
    // one before it.
    for (int position = 0; position < list.count; ++position)
        processPosition (list, position, buffer, numSamples, startOffset, transport);
}

void EffectChain::processPosition (const ActiveList& list, int position, juce::AudioBuffer<float>& buffer, int numSamples, int startOffset,
                                   const EffectTransport* transport) noexcept
{
    using Vector = juce::FloatVectorOperations;
    const auto n = numSamples;
    // The dry buffers have two channels, so delaying and mixing stop at the first two.
    const auto channels = juce::jmin (2, buffer.getNumChannels());

    auto* effect = list.entries[(size_t) position].effect;
    if (effect == nullptr)
        return;

    const auto wet = effect->wet.load (std::memory_order_relaxed);
    const auto* sidechain = sidechainFor (*effect, list.entries[(size_t) position].sidechainSource, startOffset, n);
    const auto partial = wet > fullyDry && wet < fullyWet;
    const auto latency = juce::jlimit (0, maxDryDelaySamples, effect->latencySamples());

    // The dry path of a latent effect runs through its position's delay line on every
    // block, whatever the wet amount, so that it stays continuous.
    if (latency > 0 && n > 0)
    {
        // With a latency of 3 and a block of 4, a line holding a b c and an input d e f g form the
        // sequence a..g. The dry signal is a b c d, three samples late like the effect's output,
        // and the line keeps e f g for the next block.
        auto& delay = positionDelays[(size_t) position];
        for (int c = 0; c < channels; ++c)
        {
            auto* sequence = latencyScratch.getWritePointer (c);
            auto* line = delay.getWritePointer (c);
            Vector::copy (sequence, line, latency);
            Vector::copy (sequence + latency, buffer.getReadPointer (c), n);
            if (partial)
                Vector::copy (dryBuffer.getWritePointer (c), sequence, n);
            Vector::copy (line, sequence + n, latency);
        }
    }

    if (wet >= fullyWet)
    {
        runEffect (*effect, buffer, n, transport, sidechain);
        // Done after each effect and before the next position runs, so that a NaN or infinity does
        // not travel down the chain.
        effectMath::zeroNonFinite (buffer, channels, n);
        return;
    }

    // The buffer passes through untouched and undelayed, which is why the latency and tail sums
    // leave such an effect out. The flush request keeps old sound from returning when the wet
    // amount is raised again.
    if (wet <= fullyDry)
    {
        effect->requestFlush();
        return;
    }

    // Read before the effect runs, because writing its output drops the flag.
    const auto inputWasClear = buffer.hasBeenCleared();
    // A latent effect's dry signal is already in `dryBuffer`, taken from the delay line above.
    if (latency == 0)
        for (int c = 0; c < channels; ++c)
        {
            if (inputWasClear)
                Vector::clear (dryBuffer.getWritePointer (c), n);
            else
                Vector::copy (dryBuffer.getWritePointer (c), buffer.getReadPointer (c), n);
        }

    runEffect (*effect, buffer, n, transport, sidechain);
    effectMath::zeroNonFinite (buffer, channels, n);

    // Read once before the loop: taking channel 0's write pointer drops the flag and would mislead
    // the test for channel 1.
    const auto outputIsClear = buffer.hasBeenCleared();
    for (int c = 0; c < channels; ++c)
    {
        if (outputIsClear)
        {
            Vector::copyWithMultiply (buffer.getWritePointer (c), dryBuffer.getReadPointer (c), 1.0f - wet, n);
        }
        else
        {
            // A linear mix: at a wet amount of 0.25 the output is a quarter of the effect plus
            // three quarters of the dry signal.
            auto* out = buffer.getWritePointer (c);
            Vector::multiply (out, wet, n);
            Vector::addWithMultiply (out, dryBuffer.getReadPointer (c), 1.0f - wet, n);
        }
    }
}

void EffectChain::process (juce::AudioBuffer<float>& buffer, int numSamples, int startOffset, const EffectTransport* transport) noexcept
{
    const juce::ScopedNoDenormals noDenormals;

    const auto* list = published.load();
    if (list == nullptr)
        return;

    // Tells the publisher that buffers with lower versions may be rewritten. It has to precede the
    // return for an empty list, or an acknowledged empty list would never free the older buffers.
    acknowledgedVersion.store (list->version);
    if (list->count == 0)
        return;

    // The request is limited to what the buffer holds, and a negative count becomes 0.
    const auto total = juce::jlimit (0, buffer.getNumSamples(), numSamples);
    const auto capacity = dryBuffer.getNumSamples();

    // Each piece sees the transport moved on to its first sample.
    auto processPiece = [&] (juce::AudioBuffer<float>& piece, int length, int offset)
    {
        EffectTransport local;
        // The offset counts from the start of the transport's block, `startOffset` included, so
        // the position is right for a chain that begins partway through it.
        if (transport != nullptr)
            local = transportAt (*transport, offset);

        processList (*list, piece, length, offset, transport != nullptr ? &local : nullptr);
    };

    // Before prepare the effects run with no samples.
    if (capacity == 0 || total <= capacity || buffer.getNumChannels() == 0)
    {
        processPiece (buffer, juce::jmin (total, capacity), startOffset);
        return;
    }

    // A block longer than the prepared size runs in pieces through views of the buffer; a
    // view of fewer than 32 channels needs no allocation.
    const auto wasClear = buffer.hasBeenCleared();
    const auto viewChannels = juce::jmin (buffer.getNumChannels(), 31);
    auto* const* channelData = const_cast<float* const*> (buffer.getArrayOfReadPointers());

    // With 1000 samples and a capacity of 512 the pieces are 512 and 488 long. Effects keep their
    // state between them, so the pieces must run in order.
    for (int start = 0; start < total; start += capacity)
    {
        const auto length = juce::jmin (capacity, total - start);
        juce::AudioBuffer<float> view (channelData, viewChannels, start, length);
        if (wasClear)
            view.clear();

        processPiece (view, length, startOffset + start);

        if (wasClear && ! view.hasBeenCleared())
            buffer.getWritePointer (0); // the buffer holds sound now
    }
}

// Moves a copy on and leaves the caller's transport alone. Without a positive tempo and sample
// rate the position stays as given.
EffectTransport EffectChain::transportAt (const EffectTransport& transport, int offset) const noexcept
{
    auto local = transport;
    if (offset > 0 && local.bpm > 0.0 && sampleRate > 0.0)
        local.ppqPosition += local.bpm / 60.0 * offset / sampleRate;
    return local;
}

// True when `processPosition` would do no more than a single whole-block `process` and the zeroing
// after it. A new step in either method needs its counterpart here, or grouped chains would skip
// it.
bool EffectChain::runsWhole (const ActiveList& list, int position, int channels, int numSamples, int startOffset) const noexcept
{
    // The tests `processPosition` and `runEffect` make, in their order: fully wet with no dry
    // delay line, no sidechain, and not cut at glide steps.
    const auto& entry = list.entries[(size_t) position];
    auto& effect = *entry.effect;
    return effect.wet.load (std::memory_order_relaxed) >= fullyWet && juce::jlimit (0, maxDryDelaySamples, effect.latencySamples()) == 0
           && sidechainFor (effect, entry.sidechainSource, startOffset, numSamples) == nullptr
           && (numSamples <= effect.samplesToNextGlideStep() || channels > 31 || ! effect.isGliding());
}

// Processes several chains in step, one list position at a time, so that effects of the same type
// can be handed over together. Every chain needs its own buffer, and no chain may appear twice,
// since its effects would then run twice within a group.
void EffectChain::processSideBySide (EffectChain* const* chains, juce::AudioBuffer<float>* const* buffers, int count, int numSamples,
                                     int startOffset, const EffectTransport* transport) noexcept
{
    const juce::ScopedNoDenormals noDenormals;
    if (count > mostSideBySide)
    {
        // Handles the chains beyond the limit first, by recursion, so the fixed arrays below never
        // hold more than `mostSideBySide` entries.
        processSideBySide (chains + mostSideBySide, buffers + mostSideBySide, count - mostSideBySide, numSamples, startOffset, transport);
        count = mostSideBySide;
    }

    // The chains that run as one piece; the others run as `process` runs them.
    struct Entry
    {
        EffectChain* chain;
        const ActiveList* list;
        juce::AudioBuffer<float>* buffer;
        int length;
        EffectTransport local;
    };
    std::array<Entry, mostSideBySide> entries;
    int numEntries = 0, longest = 0;
    for (int k = 0; k < count; ++k)
    {
        auto& chain = *chains[k];
        jassert (std::find (chains, chains + k, chains[k]) == chains + k); // each chain once
        auto& buffer = *buffers[k];
        const auto total = juce::jlimit (0, buffer.getNumSamples(), numSamples);
        const auto capacity = chain.dryBuffer.getNumSamples();
        // These are the cases `process` treats specially: not prepared, longer than the prepared
        // size, or without channels.
        if (capacity == 0 || total > capacity || buffer.getNumChannels() == 0)
        {
            chain.process (buffer, numSamples, startOffset, transport);
            continue;
        }

        const auto* list = chain.published.load();
        if (list == nullptr)
            continue;
        // The same acknowledgement as in `process`; the list loaded here is kept for the whole
        // block, even if a newer one is published meanwhile.
        chain.acknowledgedVersion.store (list->version);
        if (list->count == 0)
            continue;

        entries[(size_t) numEntries++] = { &chain, list, &buffer, total, transport != nullptr ? chain.transportAt (*transport, startOffset) : EffectTransport {} };
        longest = juce::jmax (longest, list->count);
    }

    // A position is finished for all the chains before the next one starts, which keeps each
    // chain's own effects in order. Chains with shorter lists drop out as the position passes
    // their count.
    for (int position = 0; position < longest; ++position)
    {
        std::array<Effect*, mostSideBySide> effects;
        std::array<juce::AudioBuffer<float>*, mostSideBySide> together;
        std::array<const EffectTransport*, mostSideBySide> transports;
        std::array<int, mostSideBySide> lengths;
        std::array<bool, mostSideBySide> waiting {};
        int numWaiting = 0;
        for (int e = 0; e < numEntries; ++e)
        {
            auto& entry = entries[(size_t) e];
            if (position >= entry.list->count || entry.list->entries[(size_t) position].effect == nullptr)
                continue;

            const auto channels = juce::jmin (2, entry.buffer->getNumChannels());
            const auto* local = transport != nullptr ? &entry.local : nullptr;
            // Effects that need a dry mix, a sidechain or glide pieces run on their own at once;
            // only the plain ones wait to be grouped.
            if (! entry.chain->runsWhole (*entry.list, position, channels, entry.length, startOffset))
            {
                entry.chain->processPosition (*entry.list, position, *entry.buffer, entry.length, startOffset, local);
                continue;
            }
            effects[(size_t) numWaiting] = entry.list->entries[(size_t) position].effect;
            together[(size_t) numWaiting] = entry.buffer;
            transports[(size_t) numWaiting] = local;
            lengths[(size_t) numWaiting] = entry.length;
            waiting[(size_t) numWaiting++] = true;
        }

        // Those of one type and length, together.
        for (int first = 0; first < numWaiting; ++first)
        {
            if (! waiting[(size_t) first])
                continue;
            const auto type = effects[(size_t) first]->getType();
            std::array<Effect*, mostSideBySide> kind;
            std::array<juce::AudioBuffer<float>*, mostSideBySide> kindBuffers;
            std::array<const EffectTransport*, mostSideBySide> kindTransports;
            int numKind = 0;
            // Each pass takes the first effect still waiting and everything that matches it. Types
            // A, B, A of equal length make two calls, one with the first and third, one with the
            // second.
            for (int w = first; w < numWaiting; ++w)
                if (waiting[(size_t) w] && lengths[(size_t) w] == lengths[(size_t) first] && effects[(size_t) w]->getType() == type)
                {
                    kind[(size_t) numKind] = effects[(size_t) w];
                    kindBuffers[(size_t) numKind] = together[(size_t) w];
                    kindTransports[(size_t) numKind++] = transports[(size_t) w];
                    waiting[(size_t) w] = false;
                }

            // The first effect receives the whole group, itself included, with buffers and
            // transports at matching indices.
            kind[0]->processSideBySide (kind.data(), kindBuffers.data(), kindTransports.data(), numKind, lengths[(size_t) first]);
            // The grouped route bypasses `processPosition`, so its zeroing step is repeated here.
            for (int k = 0; k < numKind; ++k)
                effectMath::zeroNonFinite (*kindBuffers[(size_t) k], juce::jmin (2, kindBuffers[(size_t) k]->getNumChannels()), lengths[(size_t) first]);
        }
    }
}

// The effects run in series, so their latencies add up. Reads the published list and not the
// slots, so a change still pending does not count yet.
int EffectChain::publishedLatencySamples() const noexcept
{
    const auto* list = published.load();
    if (list == nullptr)
        return 0;

    int latency = 0;
    for (int i = 0; i < list->count; ++i)
        if (const auto* effect = list->entries[(size_t) i].effect; effect != nullptr && effect->wet > fullyDry)
            latency += juce::jmax (0, effect->latencySamples());

    return latency;
}

ChainTail EffectChain::publishedTail() const noexcept
{
    const auto* list = published.load();
    if (list == nullptr)
        return {};

    ChainTail tail;
    int latency = 0;
    for (int i = 0; i < list->count; ++i)
        if (const auto* effect = list->entries[(size_t) i].effect; effect != nullptr && effect->wet > fullyDry)
        {
            // Latencies add up along the chain, while for the tail and the longest delay the
            // largest single value is taken: tails of 1000 and 4000 with latencies of 64 and 0
            // give 4064.
            latency += juce::jmax (0, effect->latencySamples());
            tail.samples = juce::jmax (tail.samples, effect->tailSamples());
            tail.longestDelay = juce::jmax (tail.longestDelay, effect->longestDelaySamples());
        }

    // What a latent effect still holds comes out after its input ended.
    tail.samples = static_cast<int> (juce::jmin<juce::int64> (std::numeric_limits<int>::max(), (juce::int64) tail.samples + latency));
    // The tail already includes the latency here, so a latent effect without a tail of its own
    // extends the longest delay too.
    tail.longestDelay += tail.samples > 0 ? latency : 0;
    return tail;
}

int EffectChain::publishedVersion() const noexcept
{
    const auto* list = published.load();
    return list != nullptr ? list->version : 0;
}

int EffectChain::publishedCount() const noexcept
{
    const auto* list = published.load();
    return list != nullptr ? list->count : 0;
}

//==============================================================================
void EffectChain::release (bool fromOtherThread)
{
    // The effects are reset in place and stay in their slots, bypassed ones included, and the
    // published list is left as it is.
    for (auto& slot : slots)
        if (slot.effect != nullptr)
            slot.effect->reset();

    clearScratchBuffers();

    // Instances that wait for a pending publication stay: the published list still names
    // them, and the audio thread runs it again if it comes back before a newer one goes out.
    if (fromOtherThread)
        retired.expireAll (true);
    else
        retired.drainAll();
}

void EffectChain::resetEffects (bool spareHosted)
{
    // With `spareHosted` set, hosted plugins keep their state while the built-in effects are
    // reset.
    for (auto& slot : slots)
        if (slot.effect != nullptr && ! (spareHosted && slot.type == EffectType::hostedPlugin))
            slot.effect->reset();

    clearScratchBuffers();
}

void EffectChain::clearScratchBuffers()
{
    // Only the dry delay lines carry sound from block to block. `dryBuffer` and `latencyScratch`
    // are filled before they are read, so they need no clearing.
    for (auto& delay : positionDelays)
        if (! delay.hasBeenCleared())
            delay.clear();
}

bool EffectChain::allHostedEffectsReady() const
{
    return std::none_of (slots.begin(), slots.end(), [] (const EffectSlot& slot)
                         {
                             // A bypassed slot counts as ready, so a plugin still loading there
                             // holds nothing up. Built-in effects and empty slots give null and
                             // count as ready too.
                             const auto* hosted = slot.bypass ? nullptr : asHosted (slot.effect.get());
                             return hosted != nullptr && hosted->isLoading(); });
}

//==============================================================================
Effect* EffectChain::effectFor (juce::int64 id) const
{
    // Finds bypassed effects as well. The chain keeps ownership, so the pointer should not be held
    // across a rebuild, which may retire the instance.
    for (const auto& slot : slots)
        if (slot.effect != nullptr && slot.instanceId == id)
            return slot.effect.get();

    return nullptr;
}

float EffectChain::gainReductionDbFor (juce::int64 id) const
{
    // An effect that is bypassed or fully dry does not shape the sound, so it reads -120 dB like
    // an unknown id, whatever its meter last held.
    for (const auto& slot : slots)
        if (slot.effect != nullptr && slot.instanceId == id)
            return slot.bypass || slot.effect->wet <= fullyDry ? -120.0f : slot.effect->meterLevelDb();

    return -120.0f;
}

bool EffectChain::setWetDryFor (juce::int64 id, float wet)
{
    auto* effect = effectFor (id);
    if (effect == nullptr)
        return false;

    // Changes only the running effect. The tree and the slot's `wetDry` keep their values, so a
    // rebuild returns to the stored amount unless the caller updates the tree as well.
    effect->wet = std::isnan (wet) ? 1.0f : juce::jlimit (0.0f, 1.0f, wet);
    return true;
}

bool EffectChain::setParamFor (juce::int64 id, const juce::String& paramId, float value)
{
    auto* effect = effectFor (id);
    if (effect == nullptr)
        return false;

    // Goes straight to the instance and leaves the tree alone; the next rebuild calls `loadState`
    // with what is stored there.
    effect->setParam (paramId, value);
    return true;
}

std::vector<juce::int64> EffectChain::activeInstanceIds() const
{
    std::vector<juce::int64> active;
    for (const auto& slot : slots)
    {
        if (slot.effect == nullptr || slot.bypass)
            continue;

        // A hosted slot counts only once its plugin instance exists, while built-in effects count
        // as soon as they are in a slot that is not bypassed.
        const auto* hosted = asHosted (slot.effect.get());
        if (hosted == nullptr || hosted->hasPluginInstance())
            active.push_back (slot.instanceId);
    }

    return active;
}

//==============================================================================
int EffectChain::countRetired (juce::int64 nowMs) const { return retired.countExpired (nowMs); }

int EffectChain::collectRetired (juce::int64 nowMs)
{
    // Tried first because a buffer may have become free since the last attempt. Success moves the
    // waiting instances into `retired`; without a retry they would wait until the next rebuild or
    // ready notification.
    publishPendingList();
    return retired.collect (nowMs);
}

// Counts both stages, the instances waiting for a publication and those already handed to
// `retired`.
int EffectChain::numRetired() const { return retired.size() + static_cast<int> (awaitingPublication.size()); }
} // namespace tulo
