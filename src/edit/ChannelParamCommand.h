#pragma once

#include "edit/PadAddress.h"

#include <juce_data_structures/juce_data_structures.h>

#include <functional>

namespace tulo
{
class ChainTrees;
class PadGroupModel;

/** The filter a mixer channel stands for. */
struct ChannelFilterVoicing
{
    bool ssm2044Bypass = true;
    bool chebyshevBypass = true;
    int chebyshevPreset = 1;
    float filterCutoff = 500.0f;
    float filterResonance = 3.2f;
    float filterEnvAmount = 100.0f;

    bool operator== (const ChannelFilterVoicing&) const = default;
};

/** Channels 1 and 2 the SSM2044, 3..6 the Chebyshev presets 1..4, any other none. */
ChannelFilterVoicing channelFilterVoicing (int channel);

/** Moves a pad to another channel and group ("Channel Assign", "Pad Group"). Addressed by
    pad it can also give the pad its new channel's filter voicing, and it removes the group
    the pad left when that group is now empty (or holds one pad, with a neutral strip and no
    effects); undo brings the pad's filter, the group's tree and its chain back. Addressed by
    bank and slot it edits the multi-mode instance and never touches filter or groups. */
class ChannelParamCommand : public juce::UndoableAction
{
public:
    ChannelParamCommand (IPadManager* padManager, int pad, int oldChannel, int newChannel, int oldGroup, int newGroup);
    ChannelParamCommand (IPadManager* padManager, int bank, int slot, int oldChannel, int newChannel, int oldGroup, int newGroup);

    void setGroupServices (PadGroupModel* groups, ChainTrees* chains, std::function<void()> onGroupsChanged);
    void setApplyChannelVoicing (bool apply) { applyChannelVoicing = apply; }

    bool perform() override;
    bool undo() override;
    int getSizeInUnits() override { return 240; }

    /** The group the last perform removed, −1 when none. */
    int getRemovedGroup() const noexcept { return removedGroup; }

private:
    void setChannelAndGroup (PadParameters& pad, int channel, int group);
    static ChannelFilterVoicing readFilter (const PadParameters& pad);
    static void writeFilter (PadParameters& pad, const ChannelFilterVoicing& voicing);
    void tidyGroup (int group);
    void clearSavedGroup();

    IPadManager* padManager;
    PadAddress address;
    int oldChannel;
    int newChannel;
    int oldGroup;
    int newGroup;
    PadGroupModel* groupModel = nullptr;
    ChainTrees* chainTrees = nullptr;
    std::function<void()> onGroupsChanged;
    int removedGroup = -1;
    int removedGroupPosition = -1;
    juce::ValueTree savedGroupTree;
    juce::ValueTree savedGroupChain;
    bool applyChannelVoicing = false;
    ChannelFilterVoicing savedFilter;
    bool savedFilterValid = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChannelParamCommand)
};
} // namespace tulo
