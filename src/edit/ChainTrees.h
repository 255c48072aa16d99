#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace tulo
{
class AudioEngine;
class IPadManager;

/** The effect-chain nodes of the project as the pad commands reach them: a pad's
    `effectChain` child (kind 0, pad 0..31), a group's `channelChain` under `channelEffects`
    (kind 1, group 1..32) and `masterEffects` (kind 2). Replacing a chain's node also points
    the engine's live chain at it and rebuilds that chain. Message thread only. */
class ChainTrees
{
public:
    static constexpr int padKind = 0;
    static constexpr int groupKind = 1;
    static constexpr int masterKind = 2;

    /** Pads are found through the pad manager. The engine may be null: then only the tree
        changes. */
    ChainTrees (juce::ValueTree projectState, IPadManager* padManager, AudioEngine* engine);

    /** The target's live chain node, or an invalid node when it has none. */
    juce::ValueTree chainTree (int kind, int index) const;

    /** Gets or creates the target's node and makes it equal to the tree (an invalid tree
        empties it; a group chain keeps its `channelIndex`), then rebuilds the live chain. */
    void replaceChainTree (int kind, int index, const juce::ValueTree& tree);

    /** Points the engine's chain of the target at its current node and rebuilds it. */
    void rebindChain (int kind, int index);

    /** True when the chain has a slot whose `effectType` names a known effect. */
    static bool chainHasEffects (const juce::ValueTree& chain);

private:
    juce::ValueTree padNode (int pad) const;
    juce::ValueTree getOrCreateChainTree (int kind, int index);

    juce::ValueTree projectState;
    IPadManager* padManager;
    AudioEngine* engine;
};
} // namespace tulo
