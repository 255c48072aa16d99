#include "state/BankPads.h"
#include "state/Identifiers.h"
#include "state/PadParameterSnapshot.h"

#include <gtest/gtest.h>

using tulo::PadParameters;
using tulo::PadParameterSnapshot;
namespace ids = tulo::ids;

namespace
{
// Gives a pad a value for everything a copy carries, and for everything it must leave alone.
void giveASound (PadParameters& pad, const juce::String& name)
{
    pad.assignSampleId (name + ".wav");
    pad.setPadName (name);
    juce::ValueTree (pad.getTree()).setProperty (ids::sampleSource, "file:/" + name, nullptr);
    pad.setPadContentHash (1234567890123LL);
    pad.setVolume (0.7f);
    pad.setPan (-0.3f);
    pad.setPitch (2.5f);
    pad.setFinePitchCents (-12.0f);
    pad.setTurntableCleanPitch (1.5f);
    pad.setTurntableBaseRpm (45);
    pad.setTurntablePitch (3.0f);
    pad.setInputGainDb (18);
    pad.setStartPoint (0.1f);
    pad.setEndPoint (0.9f);
    pad.setLoopPoint (0.4f);
    pad.setCoarseStartFader (10);
    pad.setFineStartFader (11);
    pad.setCoarseEndFader (100);
    pad.setFineEndFader (101);
    pad.setLoopFader (50);
    pad.setFineLoopFader (51);
    pad.setChannelAssignment (6);
    pad.setMixGroup (9);
    pad.setAudioMode (2);
    pad.setTriggerMode (1);
    pad.setPitchMode (1);
    pad.setAttackTime (3);
    pad.setDecayTime (20);
    pad.setSustainLevel (4);
    pad.setReleaseTime (5);
    pad.setPadBpm (92.5);
    pad.setPadBpmManual (true);
    pad.setPadKey ("F# minor");
    pad.setPadKeyManual (true);
    pad.setRegions ({ { 0.1f, 0.3f, 2, "verse" }, { 0.3f, 0.6f, 3, "hook" } });
    pad.setCuePoints ({ { 0, 0.15f }, { 3, 0.5f } });
}

void giveOwnSettings (PadParameters& pad)
{
    pad.setFilterCutoff (1200.0f);
    pad.setFilterResonance (1.0f);
    pad.setFilterEnvAmount (20.0f);
    pad.setSsm2044Bypass (false);
    pad.setChebyshevPreset (2);
    pad.setChebyshevBypass (false);
    pad.setChebyshevBrightness (0.9f);
    pad.setMultiFilterBypass (false);
    pad.setMultiFilterMode (2);
    pad.setMultiFilterCutoff (300.0f);
    pad.setStripEqHi (3.0f);
    pad.setStripComp (0.5f);
    pad.setStripFader (2.0f);
    pad.setPadMidiNote (40);
    pad.setPadMidiChannel (10);
    pad.setPadMidiVelocityFixed (90);
    pad.setPadMidiVelocityIn (true);
}

// The properties a copy must not touch, with the pad's index.
const juce::Identifier* const ownProperties[] = {
    &ids::filterCutoff, &ids::filterResonance, &ids::filterEnvAmount, &ids::ssm2044Bypass,
    &ids::chebyshevPreset, &ids::chebyshevBypass, &ids::chebyshevBrightness, &ids::multiFilterBypass,
    &ids::multiFilterMode, &ids::multiFilterCutoff, &ids::stripEqHi, &ids::stripComp, &ids::stripFader,
    &ids::padMidiNote, &ids::padMidiChannel, &ids::padMidiVelocityFixed, &ids::padMidiVelocityIn,
    &ids::index, &ids::loading
};

struct TwoPads
{
    juce::ValueTree nodeA { ids::pad };
    juce::ValueTree nodeB { ids::pad };
    PadParameters a { juce::ValueTree (nodeA), 0, 1 };
    PadParameters b { juce::ValueTree (nodeB), 5, 6 };
};
} // namespace

TEST (BankPads, EmptyBankNodeGainsEightNumberedPadsOnItsChannels)
{
    juce::ValueTree bankNode (ids::bank);
    tulo::BankPads bank (juce::ValueTree (bankNode), 2);

    EXPECT_EQ (static_cast<int> (bankNode[ids::bankIndex]), 2);
    ASSERT_EQ (bankNode.getNumChildren(), 8);

    for (int slot = 0; slot < 8; ++slot)
    {
        const auto child = bankNode.getChild (slot);
        EXPECT_TRUE (child.hasType (ids::pad));
        EXPECT_EQ (static_cast<int> (child[ids::index]), slot);
        EXPECT_EQ (static_cast<int> (child[ids::channelAssignment]), 17 + slot);
        EXPECT_EQ (static_cast<int> (child[ids::mixGroup]), 17 + slot);
        EXPECT_EQ (bank.pad (slot)->getTree(), child);
    }

    ASSERT_NE (bank.getMultiMode(), nullptr);
    EXPECT_EQ (bank.getMultiMode()->getBankIndex(), 2);
}

TEST (BankPads, NodeWithTenChildrenKeepsThemAndUsesTheFirstEight)
{
    juce::ValueTree bankNode (ids::bank);
    for (int i = 0; i < 10; ++i)
        bankNode.appendChild (juce::ValueTree (ids::pad), nullptr);

    tulo::BankPads bank (juce::ValueTree (bankNode), 0);

    EXPECT_EQ (bankNode.getNumChildren(), 10);
    for (int slot = 0; slot < 8; ++slot)
        EXPECT_EQ (bank.pad (slot)->getTree(), bankNode.getChild (slot));
    EXPECT_FALSE (bankNode.getChild (8).hasProperty (ids::volume));
}

TEST (PadParameterSnapshot, DefaultRecordIsWhatAFreshPadOnChannelZeroHolds)
{
    juce::ValueTree node (ids::pad);
    PadParameters pad (juce::ValueTree (node), 0, 0);
    EXPECT_EQ (PadParameterSnapshot::capture (pad), PadParameterSnapshot {});
}

TEST (PadParameterSnapshot, CopyCarriesTheSoundAndLeavesTheTargetsOwnSettings)
{
    TwoPads pads;
    giveASound (pads.a, "snare");
    giveOwnSettings (pads.b);
    const auto ownBefore = pads.nodeB.createCopy();

    const auto record = PadParameterSnapshot::capture (pads.a);
    record.applyTo (pads.b, false);

    EXPECT_EQ (PadParameterSnapshot::capture (pads.b), record);
    EXPECT_EQ (pads.nodeB[ids::sampleSource].toString(), "file:/snare");
    EXPECT_EQ (pads.b.getLiveSnapshot().mixGroup.get(), 9);

    for (const auto* property : ownProperties)
        EXPECT_TRUE (pads.nodeB[*property].equalsWithSameType (ownBefore[*property])) << property->toString();
}

TEST (PadParameterSnapshot, KeepMixGroupDecidesOverTheChannelRule)
{
    struct Case
    {
        bool keepMixGroup;
        int recordChannel, recordGroup;
        int expectedGroup;
    };

    // The target starts on channel 4 with mix group 4, which the channel rule would move.
    for (const auto& c : { Case { true, 12, 12, 4 }, Case { true, 12, 20, 4 },
                           Case { false, 12, 20, 20 }, Case { false, 12, 4, 4 } })
    {
        juce::ValueTree node (ids::pad);
        PadParameters target (juce::ValueTree (node), 3, 4);

        PadParameterSnapshot record;
        record.channelAssignment = c.recordChannel;
        record.mixGroup = c.recordGroup;
        record.applyTo (target, c.keepMixGroup);

        EXPECT_EQ (static_cast<int> (node[ids::channelAssignment]), c.recordChannel);
        EXPECT_EQ (static_cast<int> (node[ids::mixGroup]), c.expectedGroup) << c.keepMixGroup << " " << c.recordGroup;
        EXPECT_EQ (tulo::PadLiveSnapshot::routingMixGroup (target.getLiveSnapshot().routingWord), c.expectedGroup);
    }
}

TEST (PadParameterSnapshot, AbsentValuesInTheRecordRemoveTheTargets)
{
    TwoPads pads;
    giveASound (pads.b, "old");

    PadParameterSnapshot {}.applyTo (pads.b, false);

    for (const auto& property : { ids::padName, ids::sampleSource, ids::padContentHash, ids::padBpm,
                                  ids::padBpmManual, ids::padKey, ids::padKeyManual })
        EXPECT_FALSE (pads.nodeB.hasProperty (property)) << property.toString();

    EXPECT_EQ (pads.b.getNumRegions(), 0);
    EXPECT_TRUE (pads.b.getCuePoints().empty());
    EXPECT_EQ (pads.b.getSampleId(), "");
}

TEST (PadParameterSnapshot, TwelveRegionsApplyAsTheFirstEight)
{
    TwoPads pads;
    PadParameterSnapshot record;
    for (int i = 0; i < 12; ++i)
        record.regions.push_back ({ 0.05f * static_cast<float> (i), 1.0f, i, juce::String (i) });

    record.applyTo (pads.b, false);

    ASSERT_EQ (pads.b.getNumRegions(), 8);
    EXPECT_EQ (pads.b.getRegion (7).label, "7");
}

TEST (PadParameterSnapshot, RoundTripOnOnePassesThroughSinglePrecision)
{
    juce::ValueTree node (ids::pad);
    PadParameters pad (juce::ValueTree (node), 0, 1);
    pad.assignSampleId (juce::String::repeatedString ("a", 1500));
    pad.setVolume (0.7f);
    node.setProperty (ids::pan, 0.3, nullptr); // a double the record cannot hold exactly

    auto cues = node.getOrCreateChildWithName (ids::cuePoints, nullptr);
    for (const auto number : { 2, 9, -1 })
    {
        juce::ValueTree cue (ids::cuePoint);
        cue.setProperty (ids::index, number, nullptr);
        cue.setProperty (ids::cuePosition, 0.25, nullptr);
        cues.appendChild (cue, nullptr);
    }

    const auto record = PadParameterSnapshot::capture (pad);
    EXPECT_EQ (record.sampleId.getNumBytesAsUTF8(), 1023u);

    record.applyTo (pad, false);

    EXPECT_EQ (static_cast<double> (node[ids::volume]), 0.699999988079071);
    EXPECT_EQ (static_cast<double> (node[ids::pan]), static_cast<double> (0.3f));
    EXPECT_EQ (node[ids::sampleId].toString().getNumBytesAsUTF8(), 1023u);
    EXPECT_EQ (pad.getCuePoints(), (std::vector<tulo::PadCuePoint> { { 2, 0.25f } }));
    EXPECT_EQ (PadParameterSnapshot::capture (pad), record);
}
