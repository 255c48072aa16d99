/*
 * Reads and edits per-group settings straight in the project's value tree, so a change is visible
 * at once to anything else that reads the same tree. Setters reject an index out of range first,
 * then either create the group node and write the property, or remove the property and drop the
 * node once nothing meaningful is left on it. Getters work on a missing node too, because an
 * invalid tree answers with the fallback. Pad membership takes another path: it is rebuilt from
 * the `pads` node on every request, so it needs no update when a pad changes group.
 */
#include "state/PadGroupModel.h"
#include "state/MachineCounts.h"

#include "state/Identifiers.h"
#include "state/StateTree.h"
#include "state/StripNode.h"

#include <array>
#include <cmath>
#include <limits>

namespace tulo
{
namespace
{

    // Presence decides, not the value. An invalid node has no properties and gives false, so
    // callers may pass a failed lookup straight in.
    bool hasAnyStripProperty (const juce::ValueTree& node)
    {
        for (int kind = 0; kind < numStripParamKinds; ++kind)
            if (node.hasProperty (stripParamId (kind)))
                return true;

        return false;
    }

    bool isDecimalDigitText (const juce::String& text)
    {
        // The emptiness test is needed because containsOnly accepts an empty text. Signs, spaces
        // and decimal points are refused, so "-5" does not count.
        return text.isNotEmpty() && text.containsOnly ("0123456789");
    }

    // Reads the colour modulo 2^32, which is what truncating its 64-bit value to 32 bits gives,
    // without the overflow that a long digit text or an out-of-range double would cause.
    juce::uint32 colourBits (const juce::var& value)
    {
        if (value.isDouble())
        {
            const auto number = static_cast<double> (value);
            // As a double this limit rounds up to 2^63, so >= also refuses 2^63 itself, which a
            // 64-bit integer cannot hold.
            constexpr auto limit = static_cast<double> (std::numeric_limits<juce::int64>::max());
            if (! std::isfinite (number) || std::abs (number) >= limit)
                return 0;

            // The fraction is dropped and a negative number wraps: -1.0 becomes 0xffffffff.
            return static_cast<juce::uint32> (static_cast<juce::uint64> (static_cast<juce::int64> (number)));
        }

        if (value.isInt() || value.isInt64())
            return static_cast<juce::uint32> (static_cast<juce::uint64> (static_cast<juce::int64> (value)));

        // Relies on colourCountsAsSet having admitted only digits. Unsigned arithmetic wraps at
        // each step, so "4294967297" ends as 1.
        juce::uint32 bits = 0;
        for (const auto character : value.toString())
            bits = bits * 10u + static_cast<juce::uint32> (character - '0');
        return bits;
    }

    bool colourCountsAsSet (const juce::ValueTree& group)
    {
        if (! group.hasProperty (ids::groupColour))
            return false;

        const auto& value = group.getProperty (ids::groupColour);
        if (value.isInt() || value.isInt64() || value.isDouble())
            return true;

        return value.isString() && isDecimalDigitText (value.toString());
    }
} // namespace

PadGroupModel::PadGroupModel (juce::ValueTree& root)
    : projectState (root)
{
    // Constructing the model can already change the tree, since a missing `groups` node is added
    // here.
    attachGroupsNode();
}

void PadGroupModel::attachGroupsNode()
{
    groups = state::getOrCreateChild (projectState, ids::groups);
}

juce::ValueTree PadGroupModel::findGroup (int group) const
{
    return state::findChildWithKey (groups, ids::group, ids::groupIndex, group);
}

juce::ValueTree PadGroupModel::getOrCreateGroup (int group)
{
    return state::getOrCreateChildWithKey (groups, ids::group, ids::groupIndex, group);
}

//==============================================================================
float PadGroupModel::getGroupStripParam (int group, int kind) const
{
    const auto fallback = defaultStripValue (kind);
    if (! isValidGroupIndex (group))
        return fallback;

    return static_cast<float> (static_cast<double> (findGroup (group).getProperty (stripParamId (kind), fallback)));
}

ChannelStripSettings PadGroupModel::getGroupStripValues (int group) const
{
    return isValidGroupIndex (group) ? readStripNode (findGroup (group)) : ChannelStripSettings {};
}

void PadGroupModel::setGroupStripParam (int group, int kind, float value)
{
    if (! isValidGroupIndex (group))
        return;

    const auto clamped = clampStripParam (kind, value);
    const auto& property = stripParamId (kind);

    // The comparison uses the clamped value, so an out-of-range input that lands on the default
    // also clears the property.
    if (clamped != defaultStripValue (kind))
    {
        getOrCreateGroup (group).setProperty (property, static_cast<double> (clamped), nullptr);
        return;
    }

    // Looks up without creating, so resetting a group that was never stored leaves the tree
    // untouched.
    if (auto node = findGroup (group); node.isValid())
    {
        state::removeIfPresent (node, property);
        removeGroupIfEmpty (node);
    }
}

bool PadGroupModel::groupHasStripParams (int group) const
{
    return isValidGroupIndex (group) && hasAnyStripProperty (findGroup (group));
}

bool PadGroupModel::hasGroupContent (const juce::ValueTree& node)
{
    return node.hasProperty (ids::groupName) || node.hasProperty (ids::groupColour) || hasAnyStripProperty (node);
}

void PadGroupModel::removeGroupIfEmpty (const juce::ValueTree& node)
{
    // The group's index is not content: a node left with just its `groupIndex` is removed.
    if (node.isValid() && ! hasGroupContent (node))
        groups.removeChild (node, nullptr);
}

//==============================================================================
void PadGroupModel::setGroupName (int group, const juce::String& name)
{
    if (! isValidGroupIndex (group))
        return;

    if (name.isNotEmpty())
    {
        getOrCreateGroup (group).setProperty (ids::groupName, name, nullptr);
        return;
    }

    if (auto node = findGroup (group); node.isValid())
    {
        state::removeIfPresent (node, ids::groupName);
        removeGroupIfEmpty (node);
    }
}

bool PadGroupModel::hasGroupName (int group) const
{
    // Stricter than hasGroupContent: a stored but empty name keeps the node alive, yet does not
    // count as a name here.
    return isValidGroupIndex (group) && findGroup (group).getProperty (ids::groupName).toString().isNotEmpty();
}

juce::String PadGroupModel::getGroupDisplayName (int group) const
{
    if (hasGroupName (group))
        return findGroup (group).getProperty (ids::groupName).toString();

    return defaultGroupName (group);
}

juce::String PadGroupModel::defaultGroupName (int group)
{
    return "Group " + juce::String (group);
}

bool PadGroupModel::hasValidGroupColour (int group) const
{
    return isValidGroupIndex (group) && colourCountsAsSet (findGroup (group));
}

juce::Colour PadGroupModel::getGroupColour (int group, juce::Colour fallback) const
{
    // This check must come first, because colourBits does not validate the text it converts.
    if (! hasValidGroupColour (group))
        return fallback;

    return juce::Colour (colourBits (findGroup (group).getProperty (ids::groupColour)));
}

//==============================================================================
juce::ValueTree PadGroupModel::captureGroupState (int group) const
{
    if (! isValidGroupIndex (group))
        return {};

    const auto node = findGroup (group);
    return node.isValid() ? node.createCopy() : juce::ValueTree();
}

void PadGroupModel::restoreGroupState (int group, const juce::ValueTree& saved)
{
    if (! isValidGroupIndex (group))
        return;

    // An invalid tree has no content, so restoring the capture of a group that did not exist
    // removes the one created since.
    if (hasGroupContent (saved))
    {
        auto node = getOrCreateGroup (group);
        node.copyPropertiesAndChildrenFrom (saved, nullptr);
        // The copy replaces all properties, the index included. Writing it again keeps the node
        // findable under the target: a capture of group 3 restored to 7 must carry 7.
        node.setProperty (ids::groupIndex, group, nullptr);
        return;
    }

    if (auto node = findGroup (group); node.isValid())
        groups.removeChild (node, nullptr);
}

//==============================================================================
std::map<int, std::vector<int>> PadGroupModel::collectPadGroups() const
{
    std::map<int, std::vector<int>> membership;

    const auto pads = projectState.getChildWithName (ids::pads);
    if (! pads.isValid())
        return membership;

    std::array<bool, numBanks> seen {};
    int banksCounted = 0;

    for (const auto& child : pads)
    {
        if (! child.hasType (ids::bank))
            continue;

        // A bank without an index takes its position among the `bank` children. If the first
        // stores 1 and the second stores nothing, the second also reads as 1 and is skipped below
        // as a duplicate.
        const auto bank = static_cast<int> (child.getProperty (ids::bankIndex, banksCounted));
        ++banksCounted;

        // The range test must precede the array access. The first bank with a given number wins,
        // so no pad is listed twice.
        if (! juce::isPositiveAndBelow (bank, numBanks) || seen[static_cast<size_t> (bank)])
            continue;

        seen[static_cast<size_t> (bank)] = true;

        for (int slot = 0; slot < padsPerBank; ++slot)
        {
            // The slot is the child's position, and a child of another type still uses one up.
            // Past the last child, getChild returns an invalid tree, which fails the type test.
            const auto pad = child.getChild (slot);
            if (pad.hasType (ids::pad))
                membership[groupOfPad (pad)].push_back (bank * padsPerBank + slot);
        }
    }

    return membership;
}

std::vector<int> PadGroupModel::buildMembership (int group) const
{
    if (! isValidGroupIndex (group))
        return {};

    auto membership = collectPadGroups();
    const auto found = membership.find (group);
    // The map is a local copy, so its vector can be moved out. A group without pads gives an empty
    // list.
    return found != membership.end() ? std::move (found->second) : std::vector<int> {};
}

int PadGroupModel::groupOfPad (const juce::ValueTree& pad)
{
    int group = 1;
    // Presence alone gives `mixGroup` priority: a stored 0 is clamped to 1 without consulting
    // `channelAssignment`, and 40 becomes 32.
    if (pad.hasProperty (ids::mixGroup))
        group = static_cast<int> (pad.getProperty (ids::mixGroup));
    else if (pad.hasProperty (ids::channelAssignment))
        group = static_cast<int> (pad.getProperty (ids::channelAssignment));

    return juce::jlimit (1, numGroups, group);
}
} // namespace tulo
