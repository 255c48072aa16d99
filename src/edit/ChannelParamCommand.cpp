/*
 * Moves a pad between channels and groups as one undoable step. Performing writes the new
 * assignment, optionally the filter that belongs to the new channel, and then tidies up the group
 * the pad has left. Everything removed or overwritten on the way is saved in the command, and undo
 * writes it back. The group services and the voicing flag have to be set before the first perform,
 * because without them the command changes only the channel and group.
 */
#include "edit/ChannelParamCommand.h"

#include "edit/ChainTrees.h"
#include "state/Identifiers.h"
#include "state/PadGroupModel.h"
#include "state/PadParameters.h"

namespace tulo
{
// Channel 3 gives preset 1 and channel 6 preset 4. Cutoff, resonance and envelope amount keep the
// struct's defaults for every channel, so writing a voicing resets those three as well.
ChannelFilterVoicing channelFilterVoicing (int channel)
{
    ChannelFilterVoicing voicing;
    switch (channel)
    {
        case 1:
        case 2: voicing.ssm2044Bypass = false; break;
        case 3:
        case 4:
        case 5:
        case 6:
            voicing.chebyshevBypass = false;
            voicing.chebyshevPreset = channel - 2;
            break;
        default: break;
    }
    return voicing;
}

// The old channel and group come from the caller and are not read from the pad, so they must be
// its values before perform; undo writes them back as given.
ChannelParamCommand::ChannelParamCommand (IPadManager* pads, int pad, int oldCh, int newCh, int oldGr, int newGr)
    : padManager (pads), address (PadAddress::ofPad (pad)), oldChannel (oldCh), newChannel (newCh), oldGroup (oldGr), newGroup (newGr)
{
}

ChannelParamCommand::ChannelParamCommand (IPadManager* pads, int bank, int slot, int oldCh, int newCh, int oldGr, int newGr)
    : padManager (pads), address (PadAddress::ofSlot (bank, slot)), oldChannel (oldCh), newChannel (newCh), oldGroup (oldGr), newGroup (newGr)
{
}

void ChannelParamCommand::setGroupServices (PadGroupModel* groups, ChainTrees* chains, std::function<void()> changed)
{
    groupModel = groups;
    chainTrees = chains;
    onGroupsChanged = std::move (changed);
}

// Both numbers are clamped to 1..numGroups, so a 0 is written as 1.
void ChannelParamCommand::setChannelAndGroup (PadParameters& pad, int channel, int group)
{
    // The channel first: its setter may carry the group along, and the recorded group wins.
    pad.setChannelAssignment (juce::jlimit (1, numGroups, channel));
    pad.setMixGroup (juce::jlimit (1, numGroups, group));
}

// Reads the same six values that writeFilter writes; a field added to one must be added to the
// other, or undo would not restore it.
ChannelFilterVoicing ChannelParamCommand::readFilter (const PadParameters& pad)
{
    const auto& live = pad.getLiveSnapshot();
    ChannelFilterVoicing voicing;
    voicing.ssm2044Bypass = live.ssm2044Bypass;
    voicing.chebyshevBypass = live.chebyshevBypass;
    voicing.chebyshevPreset = live.chebyshevPreset;
    voicing.filterCutoff = live.filterCutoff;
    voicing.filterResonance = live.filterResonance;
    voicing.filterEnvAmount = live.filterEnvAmount;
    return voicing;
}

void ChannelParamCommand::writeFilter (PadParameters& pad, const ChannelFilterVoicing& voicing)
{
    pad.setSsm2044Bypass (voicing.ssm2044Bypass);
    pad.setChebyshevBypass (voicing.chebyshevBypass);
    pad.setChebyshevPreset (voicing.chebyshevPreset);
    pad.setFilterCutoff (voicing.filterCutoff);
    pad.setFilterResonance (voicing.filterResonance);
    pad.setFilterEnvAmount (voicing.filterEnvAmount);
}

void ChannelParamCommand::clearSavedGroup()
{
    removedGroup = -1;
    removedGroupPosition = -1;
    savedGroupTree = {};
    savedGroupChain = {};
}

bool ChannelParamCommand::perform()
{
    auto* pad = address.resolve (padManager);
    if (pad != nullptr)
    {
        setChannelAndGroup (*pad, newChannel, newGroup);

        // The filter is replaced only on a real change of channel, so moving a pad between groups
        // alone keeps its filter settings.
        if (applyChannelVoicing && ! address.bySlot && newChannel != oldChannel)
        {
            // Saved on the first perform only, so a repeated perform cannot replace the pad's
            // original filter with the voicing written here.
            if (! savedFilterValid)
            {
                savedFilter = readFilter (*pad);
                savedFilterValid = true;
            }
            writeFilter (*pad, channelFilterVoicing (newChannel));
        }
    }

    // Has to follow the move: the member count must no longer include this pad.
    tidyGroup (oldGroup);
    return true;
}

void ChannelParamCommand::tidyGroup (int group)
{
    // Starts clean, so an early return leaves the removed group at -1 instead of the result of an
    // earlier perform.
    clearSavedGroup();
    if (groupModel == nullptr || address.bySlot || group == newGroup || ! PadGroupModel::isValidGroupIndex (group))
        return;

    const auto chain = chainTrees != nullptr ? chainTrees->chainTree (ChainTrees::groupKind, group) : juce::ValueTree();
    // Counted after the move. From a group of two, one pad remains, and the group goes only if its
    // strip is neutral and its chain has no effects. With no members left it goes whatever its
    // strip or chain holds.
    const auto members = groupModel->buildMembership (group).size();
    const auto neutral = groupModel->getGroupStripValues (group).isNeutral();
    const auto removable = members == 0 || (members == 1 && neutral && ! ChainTrees::chainHasEffects (chain));
    if (! removable)
        return;

    // Copies are taken before anything is removed. If the group has neither a node nor a chain
    // there is nothing to remove, and no change is announced.
    const auto node = groupModel->findGroup (group);
    savedGroupTree = node.isValid() ? node.createCopy() : juce::ValueTree();
    savedGroupChain = chain.isValid() ? chain.createCopy() : juce::ValueTree();
    if (! savedGroupTree.isValid() && ! savedGroupChain.isValid())
        return;

    removedGroup = group;
    if (node.isValid())
    {
        auto groups = groupModel->getGroupsTree();
        // The position must be read while the node is still in the tree; undo inserts at this
        // place.
        removedGroupPosition = groups.indexOf (node);
        groups.removeChild (node, nullptr);
    }

    // An empty tree of the same type clears the chain's contents, while its node and index stay,
    // and the live chain is rebuilt empty.
    if (savedGroupChain.isValid() && chainTrees != nullptr)
        chainTrees->replaceChainTree (ChainTrees::groupKind, group, juce::ValueTree (savedGroupChain.getType()));

    if (onGroupsChanged)
        onGroupsChanged();
}

bool ChannelParamCommand::undo()
{
    if (auto* pad = address.resolve (padManager))
    {
        // The pad returns to its group before the group's own node and chain are restored below.
        setChannelAndGroup (*pad, oldChannel, oldGroup);
        if (savedFilterValid)
            writeFilter (*pad, savedFilter);
    }

    if (removedGroup >= 0 && groupModel != nullptr)
    {
        if (savedGroupTree.isValid())
        {
            // Back at its old place, so the groups read exactly as before.
            auto groups = groupModel->getGroupsTree();
            // The group may have a node again by now. It is taken out first, so that two nodes do
            // not stand for the same group.
            if (auto stray = groupModel->findGroup (removedGroup); stray.isValid())
                groups.removeChild (stray, nullptr);
            groups.addChild (savedGroupTree.createCopy(), removedGroupPosition, nullptr);
        }

        if (savedGroupChain.isValid() && chainTrees != nullptr)
            chainTrees->replaceChainTree (ChainTrees::groupKind, removedGroup, savedGroupChain);

        if (onGroupsChanged)
            onGroupsChanged();
        // The group is back, so getRemovedGroup reports -1 again; the next perform takes fresh
        // copies.
        clearSavedGroup();
    }
    return true;
}
} // namespace tulo
