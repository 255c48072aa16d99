#include "engine/mix/EffectChainHost.h"

#include "engine/SidechainBus.h"

namespace tulo
{
EffectChainHost::EffectChainHost() = default;

EffectChainHost::~EffectChainHost()
{
    published.store (nullptr, std::memory_order_release);
}

const MixOverlay* EffectChainHost::findOverlay (int mixId) const noexcept
{
    const auto* map = published.load (std::memory_order_acquire);
    if (map == nullptr)
        return nullptr;
    const auto it = map->find (mixId);
    return it != map->end() ? it->second.get() : nullptr;
}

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
    if (map != nullptr)
        forEachChain (*map, [this] (EffectChain& chain)
                      {
                          chain.setRenderCounters (renderCounters);
                          chain.sidechainBus = sidechainBus; });

    published.store (map.get(), std::memory_order_release);
    std::swap (overlays, map);
    retired.retire (std::move (map));
}

void EffectChainHost::releaseAll (bool fromOtherThread)
{
    {
        const std::lock_guard<std::mutex> guard (mutex);
        published.store (nullptr, std::memory_order_release);
        auto old = std::move (overlays);
        if (old != nullptr)
            forEachChain (*old, [fromOtherThread] (EffectChain& chain)
                          { chain.release (fromOtherThread); });
        retired.retire (std::move (old));
        retired.expireAll (true);
    }
    if (! fromOtherThread)
        retired.collect();
}

void EffectChainHost::prepareAll (double sampleRate, int maximumBlock)
{
    const std::lock_guard<std::mutex> guard (mutex);
    if (overlays != nullptr)
        forEachChain (*overlays, [this, sampleRate, maximumBlock] (EffectChain& chain)
                      {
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
    renderCounters = counters;
    retired.setRenderCounters (counters);
}

void EffectChainHost::setSidechainBus (SidechainBus* bus)
{
    const std::lock_guard<std::mutex> guard (mutex);
    sidechainBus = bus;
}

void EffectChainHost::setHostingContext (const EffectHostingContext& context)
{
    const std::lock_guard<std::mutex> guard (mutex);
    hostingContext = context;
}

SidechainBus* EffectChainHost::getSidechainBus() const
{
    const std::lock_guard<std::mutex> guard (mutex);
    return sidechainBus;
}

EffectHostingContext EffectChainHost::getHostingContext() const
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
        if (overlays != nullptr)
            forEachChain (*overlays, [&freed, nowMs] (EffectChain& chain)
                          { freed += chain.collectRetired (nowMs); });
    }
    // Maps are freed outside the mutex: their chains' destructors may be slow.
    return freed + retired.collect (nowMs);
}
} // namespace tulo
