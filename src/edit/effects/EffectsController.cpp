/*
 * Ties the effect chains stored in the project tree to the live chains that run them, for the
 * master, the groups and the pads. bindToProjectState connects all of them to a project; after
 * that replaceChainTree rewrites one chain's node, rebuilds the live chain from it and tells the
 * listeners. The live setters skip that path and address a running effect by its instance id.
 * captureOpaqueStates goes the other way, bringing hosted plug-in state back into the tree. Chain
 * indices are clamped at the entry points, with pads counted from 0 and groups from 1.
 */
#include "edit/effects/EffectsController.h"

#include "edit/effects/EffectPresetStore.h"
#include "effects/Effect.h"
#include "effects/EffectCatalogue.h"
#include "effects/IHostedEffect.h"
#include "effects/chain/EffectChain.h"
#include "state/IPadManager.h"
#include "state/Identifiers.h"
#include "state/PadParameters.h"
#include "state/StateTree.h"

#include <algorithm>

namespace tulo
{
juce::int64 EffectsController::instanceIdOf (const juce::ValueTree& slot)
{
    // A slot without an id yields 0, which the methods below treat as no id.
    return static_cast<juce::int64> (slot.getProperty (ids::effectInstanceId, 0));
}

int EffectsController::slotIndexOf (const juce::ValueTree& slot, int absent)
{
    // The caller picks the answer for a missing index: slotTree passes -1, so such a slot is not
    // mistaken for slot 0.
    return slot.hasProperty (ids::slotIndex) ? static_cast<int> (slot[ids::slotIndex]) : absent;
}

EffectsController::EffectsController (juce::ValueTree projectRoot, IPadManager& padManagerToUse, IEffectChainSet& chainsToUse, EditHistory& historyToUse)
    : projectState (std::move (projectRoot)), padManager (padManagerToUse), chains (chainsToUse), history (historyToUse)
{
    // This only finds or creates the nodes. The live chains are not connected until
    // bindToProjectState runs.
    if (projectState.isValid())
    {
        channelEffects = state::getOrCreateChild (projectState, ids::channelEffects);
        masterEffects = state::getOrCreateChild (projectState, ids::masterEffects);
    }
}

EffectsController::~EffectsController() = default;

void EffectsController::raiseNextInstanceId (juce::int64 id) noexcept
{
    // Only ever goes up, so ids 4, 9 and 7 met in turn leave it at 9 or higher.
    nextInstanceId = std::max (nextInstanceId, id);
}

void EffectsController::raiseOver (const juce::ValueTree& chain) noexcept
{
    for (const auto& slot : chain)
        if (slot.hasType (ids::effectSlot))
            raiseNextInstanceId (instanceIdOf (slot));
}

juce::ValueTree EffectsController::padNode (int pad) const
{
    // The pad's chain is a child of its parameter tree. A pad without parameters gives an invalid
    // tree, on which child lookups are harmless and yield invalid trees again.
    if (const auto* parameters = padManager.getPadParametersByIndex (effectChainTarget::clampIndex (EffectChainTarget::pad, pad)))
        return parameters->getTree();
    return {};
}

void EffectsController::bindToProjectState()
{
    // A project that lacks the effect nodes would have its group and master edits land in
    // nodes outside the project, lost at the next save: the missing ones are appended.
    if (projectState.isValid())
    {
        channelEffects = state::getOrCreateChild (projectState, ids::channelEffects);
        masterEffects = state::getOrCreateChild (projectState, ids::masterEffects);
    }

    // Every id of the project counts before any chain hands out fresh ones for duplicates.
    raiseOver (masterEffects);
    for (const auto& chain : channelEffects)
        raiseOver (chain);
    for (int pad = 0; pad < effectChainTarget::numPads; ++pad)
        raiseOver (padNode (pad).getChildWithName (ids::effectChain));

    // Counts on from the highest id found: after 9 comes 10, which no slot of the project uses.
    auto fresh = [this]
    { return ++nextInstanceId; };

    // The ready callbacks go in now, so that hosted plug-ins of a loaded project that finish
    // loading later are heard of like those added by an edit.
    auto bind = [this, &fresh] (EffectChainTarget target, int index, const juce::ValueTree& node)
    {
        auto& chain = chains.liveChain (target, index);
        chain.bindTree (node, fresh);
        wireHostedReadyFanOut (chain, target, index);
    };
    bind (EffectChainTarget::master, 0, masterEffects);
    // Group and pad nodes are looked up here, not created; getOrCreateChainTree makes one when the
    // chain is first replaced.
    for (int group = 1; group <= effectChainTarget::numGroups; ++group)
        bind (EffectChainTarget::group, group, state::findChildWithKey (channelEffects, ids::channelChain, ids::channelIndex, group));
    for (int pad = 0; pad < effectChainTarget::numPads; ++pad)
        bind (EffectChainTarget::pad, pad, padNode (pad).getChildWithName (ids::effectChain));

    // Done once, after every chain has its tree, instead of after each bind.
    chains.rebuildAllChains();
}

void EffectsController::addListener (ChainListener* listener)
{
    // Null and repeated listeners are ignored, so a listener hears each change once and a single
    // removal is enough.
    if (listener != nullptr && std::find (listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back (listener);
}

void EffectsController::removeListener (ChainListener* listener)
{
    listeners.erase (std::remove (listeners.begin(), listeners.end(), listener), listeners.end());
}

//==============================================================================
EffectChain& EffectsController::chainFor (EffectChainTarget target, int index)
{
    return chains.liveChain (target, effectChainTarget::clampIndex (target, index));
}

juce::ValueTree EffectsController::chainTree (EffectChainTarget target, int index) const
{
    // A pure lookup: the result is invalid when a pad or group has no chain node yet. Callers
    // about to write use getOrCreateChainTree.
    const auto clamped = effectChainTarget::clampIndex (target, index);
    switch (target)
    {
        case EffectChainTarget::pad:
            return padNode (clamped).getChildWithName (ids::effectChain);
        case EffectChainTarget::group:
            return state::findChildWithKey (channelEffects, ids::channelChain, ids::channelIndex, clamped);
        case EffectChainTarget::master:
            break;
    }
    return masterEffects;
}

juce::ValueTree EffectsController::getOrCreateChainTree (EffectChainTarget target, int index)
{
    auto existing = chainTree (target, index);
    // The master node is returned as it is, even when invalid, because only the constructor and
    // bindToProjectState create it.
    if (existing.isValid() || target == EffectChainTarget::master)
        return existing;

    const auto clamped = effectChainTarget::clampIndex (target, index);
    if (target == EffectChainTarget::group)
    {
        // No project is bound, so there is nowhere to put a group's node; replaceChainTree copes
        // with the invalid result.
        if (! channelEffects.isValid())
            return {};
        return state::getOrCreateChildWithKey (channelEffects, ids::channelChain, ids::channelIndex, clamped);
    }

    auto pad = padNode (clamped);
    if (! pad.isValid())
        return {};
    return state::getOrCreateChild (pad, ids::effectChain);
}

juce::ValueTree EffectsController::slotTree (EffectChainTarget target, int index, int slotIndex) const
{
    // Slots are found by their stored index, not by their position among the children. If two
    // carry the same index, the first one counts.
    for (const auto& slot : chainTree (target, index))
        if (slot.hasType (ids::effectSlot) && slotIndexOf (slot, -1) == slotIndex)
            return slot;
    return {};
}

Effect* EffectsController::findEffect (EffectChainTarget target, int index, juce::int64 id)
{
    return chainFor (target, index).effectFor (id);
}

std::vector<juce::int64> EffectsController::slotInstanceIds (EffectChainTarget target, int index) const
{
    std::vector<juce::int64> found;
    // Ids come out in slot order whatever the order of the children: slots stored as 5 then 2 are
    // listed as 2 then 5. Empty slots and slots without an id leave no gap.
    for (int slotIndex = 0; slotIndex < 8; ++slotIndex)
        if (const auto slot = slotTree (target, index, slotIndex); slot.isValid())
            if (const auto id = instanceIdOf (slot); id != 0)
                found.push_back (id);
    return found;
}

//==============================================================================
void EffectsController::replaceChainTree (EffectChainTarget target, int index, const juce::ValueTree& newChainTree)
{
    auto node = getOrCreateChainTree (target, index);
    auto& chain = chainFor (target, index);

    if (node.isValid())
    {
        // The node is emptied and refilled in place, so it stays attached to the project and
        // handles to it remain good. The new tree must therefore not be the chain's own node,
        // which would be empty before the copy. No undo manager takes part in these edits.
        node.removeAllProperties (nullptr);
        node.removeAllChildren (nullptr);
        if (newChainTree.isValid())
        {
            node.copyPropertiesFrom (newChainTree, nullptr);
            // Copied because a child can belong to only one parent, and the caller's tree must
            // stay whole.
            for (const auto& child : newChainTree)
                node.appendChild (child.createCopy(), nullptr);
        }

        // A group's node is found by its index: a tree without one must not orphan it.
        if (target == EffectChainTarget::group)
            node.setProperty (ids::channelIndex, effectChainTarget::clampIndex (target, index), nullptr);
    }

    chain.tree = node;
    // The order matters: the callback is in place before the rebuild can create hosted effects,
    // and listeners are told last because they look up effects in the rebuilt chain.
    wireHostedReadyFanOut (chain, target, effectChainTarget::clampIndex (target, index));
    chain.rebuildFromTree();
    notifyChainChanged (target, effectChainTarget::clampIndex (target, index));
}

void EffectsController::wireHostedReadyFanOut (EffectChain& chain, EffectChainTarget target, int index)
{
    // Assigning replaces any earlier callback, so wiring a chain again does not double its
    // notifications. Target and index are captured by value, already in range.
    chain.onHostedEffectReady = [this, target, index]
    { notifyChainChanged (target, index); };
}

void EffectsController::notifyChainChanged (EffectChainTarget target, int index)
{
    // A listener removed by an earlier one during this round is not called.
    const auto snapshot = listeners;
    for (auto* listener : snapshot)
        if (std::find (listeners.begin(), listeners.end(), listener) != listeners.end())
            listener->chainChanged (target, index);
}

//==============================================================================
bool EffectsController::setWetDryLive (EffectChainTarget target, int index, juce::int64 id, float wet)
{
    // Wet/dry is limited here, so 1.4 arrives as 1.0. setParamLive below hands its value on
    // without a limit.
    return chainFor (target, index).setWetDryFor (id, juce::jlimit (0.0f, 1.0f, wet));
}

bool EffectsController::setParamLive (EffectChainTarget target, int index, juce::int64 id, const juce::String& paramId, float value)
{
    return chainFor (target, index).setParamFor (id, paramId, value);
}

float EffectsController::gainReductionDb (EffectChainTarget target, int index, juce::int64 id)
{
    return chainFor (target, index).gainReductionDbFor (id);
}

void EffectsController::captureOpaqueStates()
{
    auto capture = [this] (EffectChainTarget target, int index)
    {
        // Looks the node up without creating it, so capturing adds no chain nodes to the project.
        const auto node = chainTree (target, index);
        if (! node.isValid())
            return;

        auto& chain = chainFor (target, index);
        // The loop variable is a handle, so setting a property on it writes into the project tree
        // itself.
        for (auto slot : node)
        {
            if (! slot.hasType (ids::effectSlot))
                continue;
            const auto id = instanceIdOf (slot);
            if (id == 0)
                continue;
            auto* effect = chain.effectFor (id);
            // Only hosted effects have their state captured here; a slot whose effect does not
            // exist keeps what it has stored.
            if (effect == nullptr || dynamic_cast<IHostedEffect*> (effect) == nullptr)
                continue;
            const auto state = effect->getOpaqueState();
            // An empty answer does not overwrite the state saved earlier, which would otherwise be
            // lost from the project.
            if (state.getSize() > 0)
                slot.setProperty (ids::opaqueState, state.toBase64Encoding(), nullptr);
        }
    };

    capture (EffectChainTarget::master, 0);
    for (int group = 1; group <= effectChainTarget::numGroups; ++group)
        capture (EffectChainTarget::group, group);
    for (int pad = 0; pad < effectChainTarget::numPads; ++pad)
        capture (EffectChainTarget::pad, pad);
}

juce::String EffectsController::targetLabel (juce::int64 id)
{
    // Slots without an id read as 0, so searching for 0 would name an unrelated slot.
    if (id == 0)
        return {};

    auto labelIn = [this, id] (EffectChainTarget target, int index, const juce::String& prefix) -> juce::String
    {
        for (int slotIndex = 0; slotIndex < 8; ++slotIndex)
        {
            const auto slot = slotTree (target, index, slotIndex);
            if (! slot.isValid() || instanceIdOf (slot) != id)
                continue;

            const auto type = effectCatalogue::typeForKey (slot[ids::effectType].toString());
            // The catalogue name is the fallback. A hosted effect replaces it with the plug-in's
            // own name once that is known.
            auto name = effectCatalogue::brandedName (type);
            if (type == EffectType::hostedPlugin)
                if (auto* hosted = dynamic_cast<IHostedEffect*> (chainFor (target, index).effectFor (id)))
                    if (hosted->pluginName().isNotEmpty())
                        name = hosted->pluginName();
            // Slots are shown from 1: slot index 2 on pad index 4 reads "Pad 5 FX 3" followed by
            // the name.
            return prefix + " FX " + juce::String (slotIndex + 1) + " " + name;
        }
        return {};
    };

    if (auto label = labelIn (EffectChainTarget::master, 0, "Master"); label.isNotEmpty())
        return label;
    for (int pad = 0; pad < effectChainTarget::numPads; ++pad)
        if (auto label = labelIn (EffectChainTarget::pad, pad, "Pad " + juce::String (pad + 1)); label.isNotEmpty())
            return label;
    // Group numbers already start at 1, so unlike pads they are shown unchanged.
    for (int group = 1; group <= effectChainTarget::numGroups; ++group)
        if (auto label = labelIn (EffectChainTarget::group, group, "Group " + juce::String (group)); label.isNotEmpty())
            return label;
    return {};
}

EffectPresetStore& EffectsController::presetStore()
{
    // Created on first request, so the settings file is not read for presets until somebody needs
    // them. Later calls return the same store.
    if (presets == nullptr)
        presets = std::make_unique<EffectPresetStore>();
    return *presets;
}
} // namespace tulo
