/*
 * Maps a kind and index to an effect-chain node in the project tree and keeps the engine's live
 * chain in step with it. Replacing a chain finds or creates its node, overwrites the contents in
 * place, then binds and rebuilds the live chain. Tree edits made here bypass the undo manager, so
 * a command that needs to go back must keep its own copy of the chain.
 */
#include "edit/ChainTrees.h"

#include "edit/PadAddress.h"
#include "effects/EffectCatalogue.h"
#include "engine/AudioEngine.h"
#include "state/Identifiers.h"
#include "state/MachineCounts.h"
#include "state/PadParameters.h"
#include "state/StateTree.h"

namespace tulo
{
// Both pointers are kept without ownership, so the pad manager and the engine must outlive this
// object.
ChainTrees::ChainTrees (juce::ValueTree root, IPadManager* pads, AudioEngine* audioEngine)
    : projectState (std::move (root)), padManager (pads), engine (audioEngine)
{
}

juce::ValueTree ChainTrees::padNode (int pad) const
{
    const auto* parameters = PadAddress::ofPad (pad).resolve (padManager);
    return parameters != nullptr ? parameters->getTree() : juce::ValueTree();
}

juce::ValueTree ChainTrees::chainTree (int kind, int index) const
{
    switch (kind)
    {
        case padKind: return padNode (index).getChildWithName (ids::effectChain);
        case groupKind:
            if (index < 1 || index > numGroups)
                return {};
            // Group chains are found by their `channelIndex` property, not by position, so the
            // order of the children is free.
            return state::findChildWithKey (projectState.getChildWithName (ids::channelEffects), ids::channelChain, ids::channelIndex, index);
        case masterKind: return projectState.getChildWithName (ids::masterEffects);
        default: return {};
    }
}

juce::ValueTree ChainTrees::getOrCreateChainTree (int kind, int index)
{
    if (auto existing = chainTree (kind, index); existing.isValid())
        return existing;

    switch (kind)
    {
        case padKind:
            // Only the chain is created, not the pad: a pad that does not resolve gives an invalid
            // node and the caller stops there.
            if (auto pad = padNode (index); pad.isValid())
                return state::getOrCreateChild (pad, ids::effectChain);
            return {};
        case groupKind:
        {
            if (index < 1 || index > numGroups)
                return {};
            auto effects = state::getOrCreateChild (projectState, ids::channelEffects);
            return state::getOrCreateChildWithKey (effects, ids::channelChain, ids::channelIndex, index);
        }
        case masterKind: return state::getOrCreateChild (projectState, ids::masterEffects);
        default: return {};
    }
}

void ChainTrees::replaceChainTree (int kind, int index, const juce::ValueTree& tree)
{
    auto node = getOrCreateChainTree (kind, index);
    if (! node.isValid())
        return;

    // The node is filled in place instead of being swapped, so handles already held on it stay
    // valid.
    if (tree.isValid())
        node.copyPropertiesAndChildrenFrom (tree, nullptr);
    else
    {
        node.removeAllChildren (nullptr);
        node.removeAllProperties (nullptr);
    }

    // Both branches above overwrite or remove the index. It must be back before the rebind, which
    // looks the node up by that very property; otherwise group 5 would no longer be found.
    if (kind == groupKind)
        node.setProperty (ids::channelIndex, index, nullptr);

    rebindChain (kind, index);
}

void ChainTrees::rebindChain (int kind, int index)
{
    if (engine == nullptr)
        return;

    const auto node = chainTree (kind, index);
    EffectChain* chain = nullptr;
    if (kind == padKind && index >= 0 && index < numPads)
        chain = &engine->padChain (index);
    else if (kind == groupKind && index >= 1 && index <= numGroups)
        chain = &engine->groupChain (index);
    else if (kind == masterKind)
        chain = &engine->getMasterChain();

    // An unknown kind or an index out of range ends here with no live chain touched.
    if (chain == nullptr)
        return;

    // The chain must be bound first, since the rebuild reads the bound tree.
    chain->bindTree (node);
    chain->rebuildFromTree();
}

// A slot whose type resolves to 0 does not count, so a chain made up only of such slots is
// reported as having no effects.
bool ChainTrees::chainHasEffects (const juce::ValueTree& chain)
{
    for (const auto& child : chain)
        if (child.hasType (ids::effectSlot)
            && static_cast<int> (effectCatalogue::typeForKey (child.getProperty (ids::effectType).toString())) != 0)
            return true;
    return false;
}
} // namespace tulo
