/*
 * Registers the channel strip values of pads, groups and master as controls and checks their
 * number, names and ranges and how writes reach the models. The three models share one project
 * tree, and a control is looked up by instance and key, such as pad.0 with stripEqHi. The tests
 * expect one push callback for each setValue.
 */
#include "edit/StripTargets.h"

#include "state/ChannelStripSettings.h"
#include "state/Identifiers.h"
#include "state/MasterStripModel.h"
#include "state/PadGroupModel.h"
#include "state/PadManager.h"
#include "state/PadParameterRules.h"
#include "state/PadParameters.h"

#include <gtest/gtest.h>

namespace
{
using namespace tulo;

struct StripTargetsFixture : ::testing::Test
{
    StripTargetsFixture()
    {
        registerStripTargets (registry, { &pads, &groups, &master }, [this]
                              { ++pushes; });
    }

    const ControlDescriptor& control (const juce::String& instance, const juce::String& key)
    {
        const auto* found = registry.findControl (ControlAddress::makeNamed (instance, key));
        EXPECT_NE (found, nullptr) << instance << "/" << key;
        return *found;
    }

    juce::ValueTree project { ids::projectState };
    PadManager pads { project };
    PadGroupModel groups { project };
    MasterStripModel master { project };
    // Declared after the models its controls work on, so it is destroyed before them.
    ControlRegistry registry;
    int pushes = 0;
};

TEST_F (StripTargetsFixture, EveryStripValueIsAControl)
{
    // Six controls for each of 32 pads, seven for each of 32 groups and seven for the master: 192
    // + 224 + 7 = 423.
    EXPECT_EQ (registry.allControls().size(), 6u * 32u + 7u * 32u + 7u);
    EXPECT_EQ (registry.findControl (ControlAddress::makeNamed ("pad.0", "stripGain")), nullptr);
    // Pad instances count from 0 but their names from 1, while groups count from 1 in both.
    EXPECT_EQ (control ("pad.0", "stripEqHi").name, "Pad 1 EQ Hi");
    EXPECT_EQ (control ("group.32", "stripComp").name, "Group 32 Comp");
    EXPECT_EQ (control ("master", "stripGain").unit, "dB");
    EXPECT_FLOAT_EQ (control ("master", "stripFader").maxValue, maxStripFaderGain);

    ControlRegistry onlyMaster;
    // A null model adds no controls, and registering accepts an empty callback.
    registerStripTargets (onlyMaster, { nullptr, nullptr, &master }, {});
    EXPECT_EQ (onlyMaster.allControls().size(), 7u);
}

TEST_F (StripTargetsFixture, MasterFaderFollowsTheFaderLawWithoutAnUndoStep)
{
    const auto& fader = control ("master", "stripFader");
    fader.setValue (2.0f);
    EXPECT_FLOAT_EQ (master.getStripValue (static_cast<int> (StripField::fader)), 2.0f);
    EXPECT_FLOAT_EQ (fader.getValue(), 2.0f);
    EXPECT_FLOAT_EQ (fader.toNormalisedValue (2.0f), faderPositionFromGain (2.0f) / 127.0f);
    // The normalised value is the fader position over 127, not the gain over its maximum: position
    // 64 gives a gain of 1.
    EXPECT_FLOAT_EQ (fader.fromNormalisedValue (64.0f / 127.0f), 1.0f);
    // Reading and converting do not push, so the count stays at the one setValue.
    EXPECT_EQ (pushes, 1);
}

TEST_F (StripTargetsFixture, PadAndGroupControlsWriteTheirStrips)
{
    control ("pad.3", "stripEqLow").setValue (-6.0f);
    EXPECT_FLOAT_EQ (pads.getPadParametersByIndex (3)->getLiveSnapshot().stripEqLow.get(), -6.0f);
    EXPECT_FLOAT_EQ (control ("pad.3", "stripEqLow").getValue(), -6.0f);

    control ("group.7", "stripGain").setValue (5.0f);
    EXPECT_FLOAT_EQ (groups.getGroupStripParam (7, 0), 5.0f);
    EXPECT_FLOAT_EQ (control ("group.7", "stripGain").getValue(), 5.0f);
    EXPECT_EQ (pushes, 2);
}
} // namespace
