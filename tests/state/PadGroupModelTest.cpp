/*
 * Checks how mixer group settings are stored as nodes in the project tree and how pads are sorted
 * into groups. The fixture tests write through PadGroupModel and then look at both the getters and
 * the raw node, so the stored form is pinned down too. Group nodes are made on demand and dropped
 * once they hold no content, hence the child counts. The membership tests build a pads subtree of
 * their own for the model to read.
 */
#include "state/PadGroupModel.h"
#include "state/Identifiers.h"
#include "state/PadManager.h"

#include <gtest/gtest.h>

#include <limits>

using tulo::PadGroupModel;
namespace ids = tulo::ids;

namespace
{
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();

struct PadGroupModelTest : ::testing::Test
{
    juce::ValueTree root { ids::projectState };
    PadGroupModel groups { root };

    // Looked up on each call, so it sees a node created later. With no such child the tree is
    // invalid and has 0 children, so a count of 0 covers both an empty and an absent node.
    juce::ValueTree groupsNode() const { return root.getChildWithName (ids::groups); }
};
} // namespace

TEST_F (PadGroupModelTest, StripValuesAreStoredClampedByKind)
{
    struct Case
    {
        int kind;
        float in;
        double stored;
    };
    // Limits shown here: at most 24 for kind 0, -12 to 12 for kind 1, at most 1 for kind 5, and 0
    // to about 3.98 for kind 6. That last limit is a widened float because the stored double has
    // to equal it exactly.
    for (const auto& c : { Case { 1, 20.0f, 12.0 }, Case { 1, -30.0f, -12.0 }, Case { 0, 30.0f, 24.0 },
                           Case { 6, 5.0f, static_cast<double> (3.9810717f) }, Case { 6, -1.0f, 0.0 },
                           Case { 5, 1.5f, 1.0 }, Case { 4, -3.5f, -3.5 } })
    {
        groups.setGroupStripParam (3, c.kind, c.in);
        const auto& value = groups.findGroup (3).getProperty (PadGroupModel::stripParamId (c.kind));
        EXPECT_TRUE (value.isDouble()) << "kind " << c.kind;
        EXPECT_EQ (static_cast<double> (value), c.stored) << "kind " << c.kind << " value " << c.in;
        EXPECT_EQ (groups.getGroupStripParam (3, c.kind), static_cast<float> (c.stored));
    }

    const auto strip = groups.getGroupStripValues (3);
    EXPECT_EQ (strip.get (tulo::StripField::gain), 24.0f);
    EXPECT_EQ (strip.get (tulo::StripField::eqHiMid), 0.0f); // never written: default
}

TEST_F (PadGroupModelTest, NodeGoesAwayWhenItsLastContentReturnsToDefault)
{
    // A non-finite fader is the default 1, a non-finite EQ the default 0: both remove.
    groups.setGroupStripParam (5, 6, 2.0f);
    groups.setGroupStripParam (5, 2, 4.0f);
    // The fader property goes, but the EQ value of 4 still counts as content and keeps the node
    // until it is reset too.
    groups.setGroupStripParam (5, 6, notANumber);
    ASSERT_TRUE (groups.findGroup (5).isValid());
    EXPECT_FALSE (groups.findGroup (5).hasProperty (ids::stripFader));
    groups.setGroupStripParam (5, 2, notANumber);
    EXPECT_FALSE (groups.findGroup (5).isValid());
    EXPECT_EQ (groupsNode().getNumChildren(), 0);

    groups.setGroupName (9, "Drums");
    EXPECT_EQ (groups.getGroupDisplayName (9), "Drums");
    groups.setGroupName (9, {});
    EXPECT_FALSE (groups.findGroup (9).isValid());

    // Resetting the strip and the name leaves a group that still has a colour.
    groups.setGroupName (11, "Keys");
    groups.setGroupStripParam (11, 0, 3.0f);
    // The colour is written straight to the node and is the content that keeps group 11 once strip
    // and name are cleared.
    groups.getOrCreateGroup (11).setProperty (ids::groupColour, 0x11223344, nullptr);
    groups.setGroupStripParam (11, 0, 0.0f);
    groups.setGroupName (11, {});
    EXPECT_TRUE (groups.findGroup (11).isValid());
    EXPECT_FALSE (groups.groupHasStripParams (11));
}

TEST_F (PadGroupModelTest, GroupsOutOfRangeAreIgnoredAndAnsweredWithDefaults)
{
    // Groups run from 1 to 32. Writes outside that range create no node, and reads answer with the
    // default, 1 for the fader (kind 6) and 0 for kind 1.
    for (const int group : { 0, 33, -1 })
    {
        groups.setGroupStripParam (group, 1, 5.0f);
        groups.setGroupName (group, "x");
        EXPECT_EQ (groups.getGroupStripParam (group, 6), 1.0f);
        EXPECT_EQ (groups.getGroupStripParam (group, 1), 0.0f);
        EXPECT_FALSE (groups.captureGroupState (group).isValid());
    }
    EXPECT_EQ (groupsNode().getNumChildren(), 0);
    EXPECT_EQ (groups.getGroupDisplayName (7), "Group 7");
    EXPECT_EQ (groups.getGroupDisplayName (40), "Group 40");
}

TEST_F (PadGroupModelTest, ColourCountsOnlyAsNumberOrDecimalDigits)
{
    const auto fallback = juce::Colour (0xff0000ffu);
    struct Case
    {
        juce::var stored;
        bool counts;
        juce::uint32 argb;
    };
    // Numbers are reduced to their low 32 bits: 0x1ff336699 loses its leading 1, -16777216 becomes
    // 0xff000000, and 255.9 drops its fraction. A text must be made of decimal digits, so hex
    // letters, a sign or a leading space do not count.
    const Case cases[] = {
        { juce::var ("4278190335"), true, 0xff0000ffu },
        { juce::var ("4294967297"), true, 1u }, // 2^32 + 1, truncated to 32 bits
        { juce::var (static_cast<juce::int64> (0x1ff336699)), true, 0xff336699u },
        { juce::var (-16777216), true, 0xff000000u },
        { juce::var (255.9), true, 255u },
        { juce::var ("ff336699"), false, 0 },
        { juce::var ("-5"), false, 0 },
        { juce::var (" 12"), false, 0 },
        { juce::var (""), false, 0 },
        { juce::var (true), false, 0 },
    };

    for (const auto& c : cases)
    {
        // Validity is asserted apart from the colour because the first case stores the very colour
        // used as fallback; the colour alone could not show that it was read.
        groups.getOrCreateGroup (4).setProperty (ids::groupColour, c.stored, nullptr);
        EXPECT_EQ (groups.hasValidGroupColour (4), c.counts) << c.stored.toString();
        if (! c.counts)
            EXPECT_EQ (groups.getGroupColour (4, fallback), fallback) << c.stored.toString();
        else
            EXPECT_EQ (groups.getGroupColour (4, fallback).getARGB(), c.argb) << c.stored.toString();
    }

    // A digit text beyond 64 bits still reads as its value modulo 2^32, without overflow.
    groups.getOrCreateGroup (4).setProperty (ids::groupColour, "99999999999999999999999", nullptr);
    // The text is 10^23 - 1, and 10^23 leaves 4135583744 modulo 2^32, so the result is one less.
    EXPECT_EQ (groups.getGroupColour (4, fallback).getARGB(), 4135583743u);
}

TEST_F (PadGroupModelTest, CaptureAndRestoreBringBackAGroup)
{
    groups.setGroupName (2, "Bass");
    groups.setGroupStripParam (2, 4, -6.0f);
    const auto saved = groups.captureGroupState (2);

    groups.setGroupName (2, "Other");
    groups.setGroupStripParam (2, 4, 0.0f);
    groups.setGroupStripParam (2, 5, 0.5f);
    groups.restoreGroupState (2, saved);

    const auto node = groups.findGroup (2);
    EXPECT_EQ (node[ids::groupName].toString(), "Bass");
    EXPECT_EQ (groups.getGroupStripParam (2, 4), -6.0f);
    // Restoring replaces the content instead of merging: the kind 5 value set after the capture is
    // gone.
    EXPECT_FALSE (node.hasProperty (ids::stripComp));
    EXPECT_EQ (groupsNode().getNumChildren(), 1);

    // A state with nothing but an index has no content, so restoring it removes the group.
    juce::ValueTree onlyIndex (ids::group);
    onlyIndex.setProperty (ids::groupIndex, 2, nullptr);
    groups.restoreGroupState (2, onlyIndex);
    EXPECT_FALSE (groups.findGroup (2).isValid());

    groups.restoreGroupState (6, saved); // a group that did not exist is created
    // The index follows the group restored into, not the group 2 it was captured from.
    EXPECT_EQ (static_cast<int> (groups.findGroup (6)[ids::groupIndex]), 6);
}

TEST (PadGroupMembership, PadsJoinTheGroupTheirPropertiesName)
{
    juce::ValueTree root (ids::projectState);
    // Constructing the manager fills the empty tree with banks and pads, which padNode needs. By
    // default pad p belongs to group p + 1.
    tulo::PadManager manager (root);
    PadGroupModel groups (root);

    auto padNode = [&] (int pad)
    { return root.getChildWithName (ids::pads).getChild (pad / 8).getChild (pad % 8); };

    padNode (0).removeProperty (ids::mixGroup, nullptr);
    padNode (0).setProperty (ids::channelAssignment, 5, nullptr);
    padNode (1).setProperty (ids::mixGroup, 0, nullptr);
    padNode (2).setProperty (ids::mixGroup, -4, nullptr);
    padNode (3).setProperty (ids::mixGroup, 40, nullptr);
    padNode (9).removeProperty (ids::mixGroup, nullptr);
    padNode (9).removeProperty (ids::channelAssignment, nullptr);

    // The mix group decides first; without one the channel assignment is used, and with neither
    // the group is 1. Results are clamped to 1..32, so 0 and -4 give 1 and 40 gives 32.
    EXPECT_EQ (PadGroupModel::groupOfPad (padNode (0)), 5);
    EXPECT_EQ (PadGroupModel::groupOfPad (padNode (1)), 1);
    EXPECT_EQ (PadGroupModel::groupOfPad (padNode (2)), 1);
    EXPECT_EQ (PadGroupModel::groupOfPad (padNode (3)), 32);
    EXPECT_EQ (PadGroupModel::groupOfPad (padNode (9)), 1);

    // Pad 0 started in group 1 but moved to 5, which leaves 1, 2 and 9. Group 32 gains pad 3 by
    // clamping, besides its default pad 31.
    EXPECT_EQ (groups.buildMembership (1), (std::vector<int> { 1, 2, 9 }));
    EXPECT_EQ (groups.buildMembership (32), (std::vector<int> { 3, 31 }));
    EXPECT_TRUE (groups.buildMembership (0).empty());

    int total = 0;
    for (const auto& [group, padsInGroup] : groups.collectPadGroups())
        total += static_cast<int> (padsInGroup.size());
    EXPECT_EQ (total, 32);
}

TEST (PadGroupMembership, BanksCountOnceByTheirIndex)
{
    juce::ValueTree root (ids::projectState);
    juce::ValueTree pads (ids::pads);
    root.appendChild (pads, nullptr);

    const auto addBank = [&] (int bankIndex, int group)
    {
        juce::ValueTree bank (ids::bank);
        bank.setProperty (ids::bankIndex, bankIndex, nullptr);
        for (int slot = 0; slot < 8; ++slot)
        {
            juce::ValueTree pad (ids::pad);
            pad.setProperty (ids::mixGroup, group, nullptr);
            bank.appendChild (pad, nullptr);
        }
        pads.appendChild (bank, nullptr);
    };

    addBank (1, 7);
    addBank (1, 8); // a second bank 1 is skipped
    addBank (4, 9); // no bank 4
    juce::ValueTree unindexed (ids::bank); // no index: it counts as its position among the banks, 3
    juce::ValueTree lonePad (ids::pad);
    lonePad.setProperty (ids::mixGroup, 2, nullptr);
    unindexed.appendChild (lonePad, nullptr);
    pads.appendChild (unindexed, nullptr);

    PadGroupModel groups (root);
    const auto membership = groups.collectPadGroups();
    EXPECT_EQ (membership.count (8), 0u);
    EXPECT_EQ (membership.count (9), 0u);
    // Pads are numbered bank index * 8 + slot: bank 1 covers 8 to 15, and slot 0 of the unindexed
    // bank at position 3 is pad 24.
    EXPECT_EQ (membership.at (7), (std::vector<int> { 8, 9, 10, 11, 12, 13, 14, 15 }));
    EXPECT_EQ (membership.at (2), (std::vector<int> { 24 }));
}
