#pragma once

#include "effects/IHostedEffect.h"
#include "engine/DeferredReleaseList.h"
#include "engine/mix/MixOverlay.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>

namespace tulo
{
class MixModel;
class SidechainBus;

/** The overlays of the stored mixes a song plays: one `MixOverlay` per mix id, published as
    one whole map that the audio thread reads without a lock. A new map replaces the old one
    at once; the old map waits in a deferred release list until no render can still hold an
    overlay from it.

    Everything runs on the message thread (under the host's own mutex, which the audio thread
    never takes) except `findOverlay`. */
class EffectChainHost
{
public:
    using OverlayMap = std::map<int, std::unique_ptr<MixOverlay>>;

    static constexpr int releaseDelayMs = 4000;

    EffectChainHost();
    ~EffectChainHost();

    /** Audio thread: the published overlay of the mix, or null. No lock, no allocation. */
    const MixOverlay* findOverlay (int mixId) const noexcept;

    /** Installs a map whose chains are built and prepared; the previous one is retired. A
        null map publishes nothing (every lookup finds none). */
    void publish (std::unique_ptr<OverlayMap> map);

    /** Builds and publishes one overlay per record, unless the records, the rate and the
        block size are those the current map was built from. Records come in ascending mix
        id. Returns whether a new map was published. Off the message thread, hosted plug-in
        slots are left for `rebuildPending`. */
    bool rebuildOverlay (const std::vector<OverlayRecord>& records, double sampleRate, int maxBlock);

    /** The next `rebuildOverlay` builds whatever it is given. Any thread. */
    void invalidateOverlay();

    /** Message thread: completes the chains built without a hosting context; returns how
        many it rebuilt. */
    int rebuildPending();

    /** The tree a map is compared by: the rate, the block size and every record. */
    static juce::ValueTree makeSignature (const std::vector<OverlayRecord>& records, double sampleRate, int maxBlock);

    /** A mix's strip table: pads that differ from neutral, and every group and master strip
        the mix stores, each sanitised. */
    static MixStripTable readMixStrips (const MixModel& mix);

    /** Unpublishes the map and retires it; from another thread every waiting map then waits
        only for the next collection, otherwise waiting maps are freed at once. */
    void releaseAll (bool fromOtherThread);

    /** Prepares every chain of the current map. */
    void prepareAll (double sampleRate, int maximumBlock);

    /** Resets every chain's effects (hosted plug-ins too when asked), and their scratch. */
    void resetAll (bool resetHostedPlugins);

    void setRenderCounters (const RenderCounters* counters);
    void setSidechainBus (SidechainBus* bus);
    void setHostingContext (const HostingContext& context);
    SidechainBus* getSidechainBus() const;
    HostingContext getHostingContext() const;

    /** Retired maps (and retired objects of their chains) a collection at `now` would free. */
    int countReleasable (juce::int64 nowMs) const;
    int collectRetired (juce::int64 nowMs);
    int numRetiredMaps() const { return retired.size(); }

private:
    template <typename Visit>
    void forEachChain (const OverlayMap& map, Visit&& visit) const;
    void publishLocked (std::unique_ptr<OverlayMap> map);
    std::unique_ptr<EffectChain> buildChain (const OverlayChainEntry& entry, bool withHosting, double sampleRate, int maxBlock);

    mutable std::mutex mutex;
    std::unique_ptr<OverlayMap> overlays;
    std::atomic<const OverlayMap*> published { nullptr };
    DeferredReleaseList<OverlayMap> retired { nullptr, releaseDelayMs };
    const RenderCounters* renderCounters = nullptr;
    SidechainBus* sidechainBus = nullptr;
    HostingContext hostingContext;
    int chainReleaseDelayMs = releaseDelayMs;
    juce::ValueTree signature;
    bool pendingHostedRebuild = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EffectChainHost)
};
} // namespace tulo
