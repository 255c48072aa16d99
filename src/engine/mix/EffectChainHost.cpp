/*
 * Keeps one map of mix overlays that the audio thread looks up through an atomic pointer while
 * other threads replace it. rebuildOverlay compares a signature tree of its input with the last
 * one, builds a new map when they differ and publishes it; the replaced map goes to the release
 * list, which collectRetired empties later. The mutex guards the owned map, the signature and the
 * context handed to chains. Chains with hosted plug-ins that were built off the message thread are
 * completed afterwards by rebuildPending.
 */
#include "engine/mix/EffectChainHost.h"

#include "effects/EffectCatalogue.h"
#include "engine/SidechainBus.h"
#include "engine/mix/ChannelStrip.h"
#include "state/Identifiers.h"
#include "state/MixModel.h"

#include <juce_events/juce_events.h>

namespace tulo
{
EffectChainHost::EffectChainHost() = default;

EffectChainHost::~EffectChainHost()
{
    published.store (nullptr, std::memory_order_release);
}

const MixOverlay* EffectChainHost::findOverlay (int mixId) const noexcept
{
    // Pairs with the release store in publishLocked: whoever sees the pointer also sees the
    // finished map behind it. The overlay returned is still owned by the host and must not be kept
    // beyond the release delay.
    const auto* map = published.load (std::memory_order_acquire);
    if (map == nullptr)
        return nullptr;
    const auto it = map->find (mixId);
    return it != map->end() ? it->second.get() : nullptr;
}

// Visits the master chain, then pads, then groups of each overlay, skipping null entries. It takes
// no lock itself, so callers hold the mutex.
template <typename Visit>
void EffectChainHost::forEachChain (const OverlayMap& map, Visit&& visit) const
{
    for (const auto& [id, overlay] : map)
    {
        juce::ignoreUnused (id);
        if (overlay == nullptr)
            continue;
        if (overlay->masterChain != nullptr)
            visit (*overlay->masterChain);
        for (const auto& [pad, chain] : overlay->padChains)
            if (chain != nullptr)
                visit (*chain);
        for (const auto& [group, chain] : overlay->groupChains)
            if (chain != nullptr)
                visit (*chain);
    }
}

void EffectChainHost::publish (std::unique_ptr<OverlayMap> map)
{
    const std::lock_guard<std::mutex> guard (mutex);
    publishLocked (std::move (map));
}

// The caller holds the mutex, which is not recursive; rebuildOverlay therefore calls this and not
// publish.
void EffectChainHost::publishLocked (std::unique_ptr<OverlayMap> map)
{
    // The chains get their counters and bus before the store below, as the audio thread may use
    // them right after it.
    if (map != nullptr)
        forEachChain (*map, [this] (EffectChain& chain)
                      {
                          chain.setRenderCounters (renderCounters);
                          chain.sidechainBus = sidechainBus; });

    // The pointer moves first, so no new lookup can reach the old map once its release delay
    // starts. The swap then leaves the old map in the local pointer, ready to retire.
    published.store (map.get(), std::memory_order_release);
    std::swap (overlays, map);
    retired.retire (std::move (map));
}

void EffectChainHost::releaseAll (bool fromOtherThread)
{
    {
        const std::lock_guard<std::mutex> guard (mutex);
        published.store (nullptr, std::memory_order_release);
        // Leaves overlays null, which makes the next rebuildOverlay build even if its signature is
        // unchanged.
        auto old = std::move (overlays);
        if (old != nullptr)
            forEachChain (*old, [fromOtherThread] (EffectChain& chain)
                          { chain.release (fromOtherThread); });
        retired.retire (std::move (old));
        retired.expireAll (true);
    }
    // Freeing happens after the mutex is let go. From another thread the expired maps stay until a
    // later collection.
    if (! fromOtherThread)
        retired.collect();
}

void EffectChainHost::prepareAll (double sampleRate, int maximumBlock)
{
    const std::lock_guard<std::mutex> guard (mutex);
    if (overlays != nullptr)
        forEachChain (*overlays, [this, sampleRate, maximumBlock] (EffectChain& chain)
                      {
                          // setSidechainBus only stores the pointer, so chains already built pick
                          // up a changed bus here.
                          chain.sidechainBus = sidechainBus;
                          chain.prepare (sampleRate, maximumBlock); });
}

void EffectChainHost::resetAll (bool resetHostedPlugins)
{
    const std::lock_guard<std::mutex> guard (mutex);
    if (overlays != nullptr)
        forEachChain (*overlays, [resetHostedPlugins] (EffectChain& chain)
                      {
                          chain.resetEffects (! resetHostedPlugins);
                          if (! resetHostedPlugins)
                              chain.clearScratchBuffers(); });
}

void EffectChainHost::setRenderCounters (const RenderCounters* counters)
{
    const std::lock_guard<std::mutex> guard (mutex);
    // Chains hold their own copy of this pointer. A changed one drops the signature so that the
    // next rebuildOverlay makes chains with the new value; the same one again forces nothing.
    if (counters != renderCounters)
        signature = {};
    renderCounters = counters;
    retired.setRenderCounters (counters);
}

void EffectChainHost::setSidechainBus (SidechainBus* bus)
{
    const std::lock_guard<std::mutex> guard (mutex);
    if (bus != sidechainBus)
        signature = {};
    sidechainBus = bus;
}

void EffectChainHost::setHostingContext (const HostingContext& context)
{
    const std::lock_guard<std::mutex> guard (mutex);
    hostingContext = context;
    // Dropped without comparing, so each call makes the next rebuildOverlay build.
    signature = {};
}

SidechainBus* EffectChainHost::getSidechainBus() const
{
    const std::lock_guard<std::mutex> guard (mutex);
    return sidechainBus;
}

HostingContext EffectChainHost::getHostingContext() const
{
    const std::lock_guard<std::mutex> guard (mutex);
    return hostingContext;
}

int EffectChainHost::countReleasable (juce::int64 nowMs) const
{
    const std::lock_guard<std::mutex> guard (mutex);
    auto count = retired.countExpired (nowMs);
    if (overlays != nullptr)
        forEachChain (*overlays, [&count, nowMs] (EffectChain& chain)
                      { count += chain.countRetired (nowMs); });
    return count;
}

int EffectChainHost::collectRetired (juce::int64 nowMs)
{
    auto freed = 0;
    {
        const std::lock_guard<std::mutex> guard (mutex);
        // First the objects that chains of the current map have retired themselves, under the
        // mutex because it keeps that map in place.
        if (overlays != nullptr)
            forEachChain (*overlays, [&freed, nowMs] (EffectChain& chain)
                          { freed += chain.collectRetired (nowMs); });
    }
    // Maps are freed outside the mutex: their chains' destructors may be slow.
    return freed + retired.collect (nowMs);
}

//==============================================================================
namespace
{
    bool hasHostingContext (const HostingContext& context) noexcept
    {
        return context.formatManager != nullptr && context.knownList != nullptr;
    }

    void addStrip (juce::ValueTree& parent, const juce::Identifier& type, int index, const ChannelStripSettings& strip)
    {
        juce::ValueTree node (type);
        node.setProperty (ids::index, index, nullptr);
        for (int kind = 0; kind < numStripParamKinds; ++kind)
            node.setProperty (stripParamId (kind), strip.values[(size_t) kind], nullptr);
        parent.appendChild (node, nullptr);
    }
} // namespace

juce::ValueTree EffectChainHost::makeSignature (const std::vector<OverlayRecord>& records, double sampleRate, int maxBlock)
{
    juce::ValueTree root (ids::overlaySignature);
    root.setProperty (ids::overlaySampleRate, sampleRate, nullptr);
    root.setProperty (ids::overlayMaxBlock, maxBlock, nullptr);
    for (const auto& record : records)
    {
        juce::ValueTree mix (ids::overlayMix);
        mix.setProperty (ids::overlayMixId, record.mixId, nullptr);
        for (const auto& entry : record.entries)
        {
            // A copy, because the properties set below would otherwise change the record's own
            // tree, and a tree can have only one parent. An entry without a valid tree still gets
            // a node, so adding or removing it changes the signature.
            auto chain = entry.chain.isValid() ? entry.chain.createCopy() : juce::ValueTree (ids::effectChain);
            // Kind and index tell apart equal chains in different places: moving a chain from pad
            // 3 to pad 4 must cause a rebuild.
            chain.setProperty (ids::fxTarget, entry.kind, nullptr);
            chain.setProperty (ids::index, entry.index, nullptr);
            mix.appendChild (chain, nullptr);
        }

        juce::ValueTree strips (ids::overlayStrip);
        const auto& table = record.strips;
        // Pads count from 0 to 31 but groups from 1 to 32. Only strips flagged as coming from the
        // mix are written, so a strip gaining or losing its flag also changes the signature.
        for (int pad = 0; pad < 32; ++pad)
            if (table.fromMix[(size_t) MixStripTable::padRecord (pad)])
                addStrip (strips, ids::padMix, pad, table.records[(size_t) MixStripTable::padRecord (pad)]);
        for (int group = 1; group <= 32; ++group)
            if (table.fromMix[(size_t) MixStripTable::groupRecord (group)])
                addStrip (strips, ids::groupMix, group, table.records[(size_t) MixStripTable::groupRecord (group)]);
        if (table.fromMix[(size_t) MixStripTable::masterRecord])
            addStrip (strips, ids::masterMix, 0, table.records[(size_t) MixStripTable::masterRecord]);
        mix.appendChild (strips, nullptr);
        root.appendChild (mix, nullptr);
    }
    // Trees are compared child by child in order, so the same records in another order count as a
    // change.
    return root;
}

MixStripTable EffectChainHost::readMixStrips (const MixModel& mix)
{
    MixStripTable table;
    auto take = [&table] (int record, const ChannelStripSettings& strip)
    {
        table.records[(size_t) record] = sanitiseStripSettings (strip);
        table.fromMix[(size_t) record] = true;
        // Shares the flag array with the records, so one look tells whether the mix supplied any
        // strip.
        table.fromMix[(size_t) MixStripTable::anyFlag] = true;
    };

    for (int pad = 0; pad < 32; ++pad)
        if (const auto strip = mix.readStrip (pad); ! strip.isNeutral())
            take (MixStripTable::padRecord (pad), strip);
    // Unlike a pad, a group is taken whenever the mix stores it, even with neutral values; the
    // master likewise.
    for (int group = 1; group <= 32; ++group)
        if (mix.findGroupMix (group).isValid())
            take (MixStripTable::groupRecord (group), mix.readGroupMixStrip (group));
    if (mix.findMasterMix().isValid())
        take (MixStripTable::masterRecord, mix.readMasterMixStrip());
    return table;
}

// Reads the host's shared fields, so the caller holds the mutex. The chain gets its tree, bus and
// context before prepare. Without hosting its context stays empty, which is how rebuildPending
// recognises it later.
std::unique_ptr<EffectChain> EffectChainHost::buildChain (const OverlayChainEntry& entry, bool withHosting, double sampleRate, int maxBlock)
{
    auto chain = std::make_unique<EffectChain>();
    chain->tree = entry.chain;
    chain->sidechainBus = sidechainBus;
    chain->setRenderCounters (renderCounters);
    chain->setReleaseDelayMs (juce::jmax (0, chainReleaseDelayMs));
    if (withHosting)
        chain->hostingContext = hostingContext;
    chain->prepare (sampleRate, maxBlock);
    return chain;
}

bool EffectChainHost::rebuildOverlay (const std::vector<OverlayRecord>& records, double sampleRate, int maxBlock)
{
    // Does not create a message manager as a side effect; if there is none, the call counts as off
    // the message thread.
    const auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    const auto onMessageThread = messageManager != nullptr && messageManager->isThisTheMessageThread();

    // Nothing can be prepared without a rate and a block; the signature still records them.
    const auto usable = sampleRate > 0.0 && maxBlock > 0;
    static const std::vector<OverlayRecord> none;
    // With a rate of 0 an empty map is published once and repeated calls return false; a later
    // call at 48,000 Hz differs in the signature and builds.
    auto next = makeSignature (usable ? records : none, sampleRate, maxBlock);

    const std::lock_guard<std::mutex> guard (mutex);
    // An invalid signature is the request to build regardless, as invalidateOverlay leaves it.
    if (signature.isValid() && signature.isEquivalentTo (next) && overlays != nullptr)
        return false;

    auto map = std::make_unique<OverlayMap>();
    auto anyHosted = false;
    if (usable)
        for (const auto& record : records)
        {
            auto overlay = std::make_unique<MixOverlay>();
            overlay->strips = record.strips;
            for (const auto& entry : record.entries)
            {
                anyHosted = anyHosted || entry.hosted;
                // Off the message thread only entries with hosted plug-ins go without the context;
                // the others are complete at once.
                auto chain = buildChain (entry, onMessageThread || ! entry.hosted, sampleRate, maxBlock);
                // Kind 0 is a pad, 1 a group, 2 the master; a chain of another kind is dropped. If
                // an index occurs twice in a record, the later chain replaces the earlier.
                if (entry.kind == 0)
                    overlay->padChains[entry.index] = std::move (chain);
                else if (entry.kind == 1)
                    overlay->groupChains[entry.index] = std::move (chain);
                else if (entry.kind == 2)
                    overlay->masterChain = std::move (chain);
            }
            (*map)[record.mixId] = std::move (overlay);
        }

    signature = next;
    publishLocked (std::move (map));

    if (! onMessageThread && anyHosted && hasHostingContext (hostingContext))
    {
        // Set only when a context exists to complete the chains with. The empty signature also
        // lets a following rebuildOverlay build again from the same records.
        pendingHostedRebuild = true;
        signature = {};
    }
    return true;
}

void EffectChainHost::invalidateOverlay()
{
    const std::lock_guard<std::mutex> guard (mutex);
    signature = {};
}

int EffectChainHost::rebuildPending()
{
    const std::lock_guard<std::mutex> guard (mutex);
    // Without a map or a context the flag stays set, so a later call can still do the work.
    if (! pendingHostedRebuild || overlays == nullptr || ! hasHostingContext (hostingContext))
        return 0;

    pendingHostedRebuild = false;
    auto rebuilt = 0;
    forEachChain (*overlays, [this, &rebuilt] (EffectChain& chain)
                  {
                      // Already has its context, so it needs no second build. The others are
                      // rebuilt in place, within the map that stays published.
                      if (hasHostingContext (chain.hostingContext))
                          return;
                      chain.hostingContext = hostingContext;
                      chain.rebuildFromTree();
                      ++rebuilt; });
    return rebuilt;
}
} // namespace tulo
