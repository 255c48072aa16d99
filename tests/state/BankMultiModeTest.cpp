#include "state/BankMultiMode.h"
#include "state/BankPads.h"
#include "state/Identifiers.h"

#include <gtest/gtest.h>

using tulo::BankMultiMode;
using tulo::BankMultiModeState;
namespace ids = tulo::ids;

namespace
{
constexpr int multiPitch = 1;
constexpr int multiLevel = 2;
constexpr int multiChop = 3;

struct Bank
{
    juce::ValueTree node { ids::bank };
    tulo::BankPads pads { juce::ValueTree (node), 1 };

    BankMultiMode& multi() { return *pads.getMultiMode(); }
    tulo::PadParameters& pad (int slot) { return *pads.pad (slot); }
    juce::ValueTree multiModeNode() const { return node.getChildWithName (ids::multiMode); }
    juce::ValueTree cacheNode() const { return node.getChildWithName (ids::multiModeCache); }
};

BankMultiModeState stateWithPitches (int mode, int sourcePad, float firstPitch)
{
    BankMultiModeState state;
    state.activeMode = mode;
    state.sourcePad = sourcePad;
    for (std::size_t i = 0; i < state.instances.size(); ++i)
        state.instances[i].pitch = firstPitch + static_cast<float> (i);
    return state;
}
} // namespace

TEST (BankMultiMode, FreshBankIsOffAndApplyingOffCreatesNothing)
{
    Bank bank;
    const auto state = bank.multi().captureState();

    EXPECT_EQ (state, BankMultiModeState {});
    EXPECT_EQ (state.instances[3].volume, 1.0f);
    EXPECT_EQ (state.instances[3].endPoint, 1.0f);
    EXPECT_EQ (state.instances[3].turntableBaseRpm, 33);

    bank.multi().applyState ({});
    EXPECT_FALSE (bank.multiModeNode().isValid());
    EXPECT_EQ (bank.multi().getInstance (0), nullptr);
}

TEST (BankMultiMode, EnteringAModeBuildsInstancesThatFollowTheSourceTriggerMode)
{
    Bank bank;
    bank.multi().applyState (BankMultiMode::makeMultiPitchState (bank.pad (2), 2, 1));

    const auto node = bank.multiModeNode();
    ASSERT_TRUE (node.isValid());
    EXPECT_EQ (node.getNumChildren(), 8);
    EXPECT_EQ (static_cast<int> (node[ids::multiActiveMode]), multiPitch);
    EXPECT_EQ (static_cast<int> (node[ids::multiSourcePad]), 2);
    EXPECT_EQ (bank.multi().getActiveMode(), multiPitch);
    EXPECT_EQ (bank.multi().getSourcePad(), 2);

    bank.pad (2).setTriggerMode (1);

    for (int slot = 0; slot < 8; ++slot)
    {
        ASSERT_NE (bank.multi().getInstance (slot), nullptr);
        EXPECT_EQ (bank.multi().getInstance (slot)->getTree(), node.getChild (slot));
        EXPECT_EQ (node.getChild (slot)[ids::triggerMode].toString(), "gate") << slot;
    }
}

TEST (BankMultiMode, ApplyThenCaptureGivesTheStateBack)
{
    Bank bank;
    auto state = stateWithPitches (multiLevel, 5, -3.0f);
    state.instances[4] = { 1.0f, 0.4f, -0.5f, 0.25f, 0.75f, 0.5f, 2.0f, 78, -4.0f, 12, 1, 0, 1, 30.0f };

    bank.multi().applyState (state);
    EXPECT_EQ (bank.multi().captureState(), state);

    // Leaving keeps the instances for a later return.
    auto off = state;
    off.activeMode = 0;
    bank.multi().applyState (off);
    EXPECT_EQ (bank.multi().getActiveMode(), 0);
    EXPECT_EQ (bank.multi().captureState().instances, state.instances);
}

TEST (BankMultiMode, TurningTheModeOffOnTheNodeDetachesTheSource)
{
    Bank bank;
    bank.multi().applyState (BankMultiMode::makeMultiLevelState (bank.pad (0), 0));
    juce::ValueTree (bank.multiModeNode()).setProperty (ids::multiActiveMode, 0, nullptr);

    const auto instancesBefore = bank.multi().captureState().instances;
    bank.pad (0).setTriggerMode (1);

    EXPECT_EQ (bank.multi().getActiveMode(), 0);
    EXPECT_EQ (bank.multi().captureState().instances, instancesBefore);
    EXPECT_EQ (bank.multi().getInstance (0)->getLiveSnapshot().triggerMode.get(), 0);
}

TEST (BankMultiMode, BankRebuiltOverAStoredModeReadsItBack)
{
    juce::ValueTree bankNode (ids::bank);
    {
        tulo::BankPads first (juce::ValueTree (bankNode), 0);
        first.getMultiMode()->applyState (stateWithPitches (multiChop, 6, 0.0f));
    }

    // A stored tree may hold fewer instances than eight: the missing ones are added.
    auto multiNode = bankNode.getChildWithName (ids::multiMode);
    multiNode.removeChild (7, nullptr);
    multiNode.removeChild (6, nullptr);

    tulo::BankPads again (juce::ValueTree (bankNode), 0);
    EXPECT_EQ (again.getMultiMode()->getActiveMode(), multiChop);
    EXPECT_EQ (again.getMultiMode()->getSourcePad(), 6);
    EXPECT_EQ (multiNode.getNumChildren(), 8);
    EXPECT_EQ (again.getMultiMode()->getInstance (5)->getLiveSnapshot().pitch.get(), 5.0f);
    ASSERT_NE (again.getMultiMode()->getInstance (7), nullptr);
}

TEST (BankMultiMode, ScaleTable)
{
    const std::pair<const char*, std::array<float, 8>> expected[] = {
        { "SP1200 Default", { -16, -11, -7, -2, 2, 7, 11, 16 } },
        { "Chromatic", { -4, -3, -2, -1, 0, 1, 2, 3 } },
        { "Major", { -7, -5, -3, -1, 0, 2, 4, 5 } },
        { "Minor", { -7, -5, -4, -2, 0, 2, 3, 5 } },
        { "Dorian", { -7, -5, -3, -2, 0, 2, 3, 5 } },
        { "Maj Pentatonic", { -10, -8, -5, -3, 0, 2, 4, 7 } },
        { "Min Pentatonic", { -9, -7, -5, -2, 0, 3, 5, 7 } },
        { "Whole Tone", { -8, -6, -4, -2, 0, 2, 4, 6 } },
    };

    ASSERT_EQ (BankMultiMode::getNumScales(), 8);
    for (std::size_t i = 0; i < 8; ++i)
    {
        EXPECT_EQ (BankMultiMode::scales()[i].name, expected[i].first);
        EXPECT_EQ (BankMultiMode::scales()[i].offsets, expected[i].second) << expected[i].first;
    }

    for (const auto& [index, name] : { std::pair { -3, "SP1200 Default" }, { 0, "SP1200 Default" }, { 7, "Whole Tone" }, { 12, "Whole Tone" } })
        EXPECT_EQ (BankMultiMode::scaleNameAt (index), name) << index;
}

TEST (BankMultiMode, MultiPitchSpreadsTheScaleOverTheSourceValues)
{
    Bank bank;
    bank.pad (3).setPitch (5.0f);
    bank.pad (3).setVolume (0.5f);
    bank.pad (3).setStartPoint (0.2f);

    for (const auto& [scaleIndex, scale] : { std::pair { 9, 7 }, { -1, 0 }, { 2, 2 } })
    {
        const auto state = BankMultiMode::makeMultiPitchState (bank.pad (3), 3, scaleIndex);
        EXPECT_EQ (state.activeMode, multiPitch);
        EXPECT_EQ (state.sourcePad, 3);

        for (std::size_t n = 0; n < 8; ++n)
        {
            EXPECT_EQ (state.instances[n].pitch, BankMultiMode::scales()[static_cast<std::size_t> (scale)].offsets[n]);
            EXPECT_EQ (state.instances[n].volume, 0.5f);
            EXPECT_EQ (state.instances[n].startPoint, 0.2f);
        }
    }
}

TEST (BankMultiMode, MultiLevelVolumesRiseFromATenthToFull)
{
    Bank bank;
    bank.pad (0).setPan (0.25f);
    const auto state = BankMultiMode::makeMultiLevelState (bank.pad (0), 0);
    const float volumes[] = { 0.1f, 0.228571f, 0.357143f, 0.485714f, 0.614286f, 0.742857f, 0.871429f, 1.0f };

    EXPECT_EQ (state.activeMode, multiLevel);
    for (std::size_t n = 0; n < 8; ++n)
    {
        EXPECT_NEAR (state.instances[n].volume, volumes[n], 1.0e-6f) << n;
        EXPECT_EQ (state.instances[n].pan, 0.25f);
    }
    EXPECT_EQ (state.instances[0].volume, 0.1f);
    EXPECT_EQ (state.instances[7].volume, 1.0f);
}

TEST (BankMultiMode, MultiChopSlicesThePlayingRange)
{
    struct Case
    {
        float start, end;
        float firstStart, firstEnd, lastStart, lastEnd;
    };

    for (const auto& c : { Case { 0.8f, 0.2f, 0.0f, 0.125f, 0.875f, 1.0f },
                           Case { 0.5f, 0.5f, 0.0f, 0.125f, 0.875f, 1.0f },
                           Case { 0.2f, 0.6f, 0.2f, 0.25f, 0.55f, 0.6f } })
    {
        Bank bank;
        bank.pad (1).setStartPoint (c.start);
        bank.pad (1).setEndPoint (c.end);
        bank.pad (1).setLoopPoint (0.3f);
        bank.pad (1).setPitch (-2.0f);

        const auto state = BankMultiMode::makeMultiChopState (bank.pad (1), 1);
        EXPECT_EQ (state.activeMode, multiChop);
        EXPECT_NEAR (state.instances[0].startPoint, c.firstStart, 1.0e-6f);
        EXPECT_NEAR (state.instances[0].endPoint, c.firstEnd, 1.0e-6f);
        EXPECT_NEAR (state.instances[7].startPoint, c.lastStart, 1.0e-6f);
        EXPECT_NEAR (state.instances[7].endPoint, c.lastEnd, 1.0e-6f);

        for (std::size_t i = 0; i < 8; ++i)
        {
            EXPECT_EQ (state.instances[i].loopPoint, 0.0f);
            EXPECT_EQ (state.instances[i].pitch, -2.0f);
            if (i > 0)
            {
                EXPECT_EQ (state.instances[i].startPoint, state.instances[i - 1].endPoint);
            }
        }
    }
}

TEST (BankMultiMode, CacheKeepsOneEntryPerSourceAndMode)
{
    Bank bank;
    bank.pad (4).assignSampleId ("loop.wav");
    bank.multi().storeInCache (stateWithPitches (multiPitch, 4, 0.0f));
    bank.multi().storeInCache (stateWithPitches (multiPitch, 4, 10.0f));
    bank.multi().storeInCache (stateWithPitches (multiLevel, 4, 20.0f));
    bank.multi().storeInCache (stateWithPitches (0, 4, 30.0f));

    ASSERT_EQ (bank.cacheNode().getNumChildren(), 2);
    EXPECT_EQ (bank.cacheNode().getChild (0)[ids::multiCacheSampleId].toString(), "loop.wav");
    EXPECT_EQ (bank.multi().lookupCache (4, multiPitch), stateWithPitches (multiPitch, 4, 10.0f));
    EXPECT_EQ (bank.multi().lookupCache (4, multiLevel), stateWithPitches (multiLevel, 4, 20.0f));
    EXPECT_FALSE (bank.multi().lookupCache (4, 0).has_value());
    EXPECT_FALSE (bank.multi().lookupCache (5, multiPitch).has_value());
}

TEST (BankMultiMode, ChopEntryIsStaleOnceTheSourceHasANewSample)
{
    Bank bank;
    bank.pad (2).assignSampleId ("break.wav");
    bank.multi().storeInCache (stateWithPitches (multiChop, 2, 0.0f));
    bank.multi().storeInCache (stateWithPitches (multiPitch, 2, 0.0f));
    EXPECT_TRUE (bank.multi().lookupCache (2, multiChop).has_value());

    bank.pad (2).assignSampleId ("other.wav");
    EXPECT_FALSE (bank.multi().lookupCache (2, multiChop).has_value());
    EXPECT_TRUE (bank.multi().lookupCache (2, multiPitch).has_value());

    // An entry that never recorded its sample passes.
    bank.cacheNode().getChild (0).removeProperty (ids::multiCacheSampleId, nullptr);
    EXPECT_TRUE (bank.multi().lookupCache (2, multiChop).has_value());
}

TEST (BankMultiMode, EntryWithFewerThanEightInstancesReadsAsAbsent)
{
    Bank bank;
    bank.multi().storeInCache (stateWithPitches (multiLevel, 0, 0.0f));
    auto entry = bank.cacheNode().getChild (0);
    entry.removeChild (7, nullptr);
    entry.appendChild (juce::ValueTree (ids::pad), nullptr);

    EXPECT_FALSE (bank.multi().lookupCache (0, multiLevel).has_value());
}
