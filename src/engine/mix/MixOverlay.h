#pragma once

#include "effects/chain/EffectChain.h"
#include "engine/mix/MixStripTable.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace tulo
{
/** One stored chain of a mix, ready to be built: the target kind (0 pad, 1 group, 2 master),
    the pad 0..31 or group 1..32 (0 for the master), the chain tree, and whether a slot of it
    hosts a plug-in (which only the message thread may create). */
struct OverlayChainEntry
{
    int kind = 0;
    int index = 0;
    juce::ValueTree chain;
    bool hosted = false;
};

/** What one mix's overlay is built from: its id, its strips and its stored chains. */
struct OverlayRecord
{
    int mixId = 0;
    MixStripTable strips;
    std::vector<OverlayChainEntry> entries;
};

/** One stored mix made ready to play: private chains for the mix's stored pad, group and
    master chains, and its strip table. Built whole on the message thread and never edited
    after it is published; a rebuild makes a new overlay with a new identity, which tells the
    voice host to take the strips at once. The audio thread only reads it. */
struct MixOverlay
{
    MixOverlay() : identity (nextIdentity().fetch_add (1) + 1) {}

    /** Audio thread: the chain of a pad 0..31 or a group 1..32, or null when the mix stores none. */
    EffectChain* padChain (int pad) const noexcept { return chainIn (padChains, pad); }
    EffectChain* groupChain (int group) const noexcept { return chainIn (groupChains, group); }

    std::unique_ptr<EffectChain> masterChain;
    std::map<int, std::unique_ptr<EffectChain>> padChains;
    std::map<int, std::unique_ptr<EffectChain>> groupChains;
    MixStripTable strips;
    const std::uint64_t identity;

private:
    static EffectChain* chainIn (const std::map<int, std::unique_ptr<EffectChain>>& chains, int index) noexcept
    {
        const auto it = chains.find (index);
        return it != chains.end() ? it->second.get() : nullptr;
    }

    static std::atomic<std::uint64_t>& nextIdentity() noexcept
    {
        static std::atomic<std::uint64_t> counter { 0 };
        return counter;
    }

    JUCE_DECLARE_NON_COPYABLE (MixOverlay)
};
} // namespace tulo
