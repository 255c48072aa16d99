#pragma once

#include "state/ChannelStripSettings.h"
#include "state/MachineCounts.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_graphics/juce_graphics.h>

#include <map>
#include <vector>

namespace tulo
{
/** The typed wrapper over the `groups` node: the 32 mix groups (numbered 1..32) with their
    optional name, colour and channel strip, and the pads' membership, which is derived from
    the pads and never stored.

    A `group` node exists only while it carries a name, a colour or a strip value other than
    its default; setting the last of these back removes the node. Holds handles only and
    writes without an undo manager. Message thread only. */
class PadGroupModel
{
public:
    static constexpr int numGroups = tulo::numGroups;

    explicit PadGroupModel (juce::ValueTree& projectState);

    //==============================================================================
    // The strip kinds table, shared with the master strip and the stored mixes.
    static const juce::Identifier& stripParamId (int kind) { return tulo::stripParamId (kind); }
    static float clampStripParam (int kind, float value) noexcept { return tulo::clampStripParam (kind, value); }
    static float defaultStripValue (int kind) noexcept { return tulo::defaultStripValue (kind); }

    static bool isValidGroupIndex (int group) noexcept { return group >= 1 && group <= numGroups; }

    //==============================================================================
    /** Finds (or creates and appends) the `groups` node; called again after a project load. */
    void attachGroupsNode();

    juce::ValueTree findGroup (int group) const;
    /** Not range-checked. */
    juce::ValueTree getOrCreateGroup (int group);

    /** The stored value, unclamped; the kind's default for a group out of range, a missing
        group or an absent property. */
    float getGroupStripParam (int group, int kind) const;
    ChannelStripSettings getGroupStripValues (int group) const;

    /** Stores the clamped value; a value equal to the kind's default removes the property
        and, when nothing else remains, the group. Ignored for a group out of range. */
    void setGroupStripParam (int group, int kind, float value);
    bool groupHasStripParams (int group) const;

    /** True when the node carries a name, a colour or any strip property, whatever its value. */
    static bool hasGroupContent (const juce::ValueTree& groupNode);
    void removeGroupIfEmpty (const juce::ValueTree& groupNode);

    /** An empty name removes the stored one. Ignored for a group out of range. */
    void setGroupName (int group, const juce::String& name);
    bool hasGroupName (int group) const;
    juce::String getGroupDisplayName (int group) const;
    static juce::String defaultGroupName (int group);

    /** A colour counts when it is a number, or a non-empty text of decimal digits only. */
    bool hasValidGroupColour (int group) const;
    juce::Colour getGroupColour (int group, juce::Colour fallback) const;

    /** A deep copy of the group node; invalid for a group out of range or missing. */
    juce::ValueTree captureGroupState (int group) const;
    /** Puts a captured node back; a saved node without content removes the live group. */
    void restoreGroupState (int group, const juce::ValueTree& saved);

    //==============================================================================
    /** Group number → pad numbers (0..31), in bank order then slot order. */
    std::map<int, std::vector<int>> collectPadGroups() const;
    std::vector<int> buildMembership (int group) const;

    /** `mixGroup`, else `channelAssignment`, else 1; clamped to 1..32. */
    static int groupOfPad (const juce::ValueTree& padNode);

    const juce::ValueTree& getGroupsTree() const noexcept { return groups; }

private:
    juce::ValueTree& projectState;
    juce::ValueTree groups;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PadGroupModel)
};
} // namespace tulo
