/*
 * Checks what effects share through their base class: storing and clamping parameters, gliding to
 * new values, choices, the random sequence and saved state. A small probe effect applies its
 * smoothed value as a gain to blocks of ones, so a test can read the glide straight from the
 * output. The state tests run through the built effect types instead: values go into a tree, come
 * back in a new instance and are compared one by one, then by rendering. Several tests depend on
 * the order of calls, since a value set before prepare, or followed by a reset, applies without a
 * glide.
 */
#include "EffectTestSupport.h"

#include "state/Identifiers.h"
#include "support/SignalAnalysis.h"

#include <gtest/gtest.h>

using namespace tulo;

namespace
{
// Scales its input by the smoothed "level" of each block, so the rendered signal shows the
// glide block by block.
class LevelProbe : public Effect
{
public:
    // The order sets the indices the tests use: "level" is 0, "shape" is 1. The range of "shape"
    // ends at 2 to match its three choices.
    LevelProbe()
    {
        setParamDescriptors ({ makeParamDescriptor ("level", "Level", 0.0f, 1.0f, 0.0f, ""),
                               makeParamDescriptor ("shape", "Shape", 0.0f, 2.0f, 0.0f, "", 1.0f, { "A", "B", "C" }) });
    }

    EffectType getType() const override { return EffectType::gain; }

    void process (juce::AudioBuffer<float>& buffer, int numSamples, const EffectTransport*, const float*) override
    {
        // Targets are taken over before the ramp moves, so a change made between two calls already
        // shows in the next block. The whole block gets one gain, which makes the glide a
        // staircase.
        syncRampTargets (numSamples);
        buffer.applyGain (0, numSamples, advanceRamp (0));
    }

    void onParamChanged (int index, float value) override
    {
        // Keeps the last notice, so a test can tell that one came and which value it carried.
        lastChangedIndex = index;
        lastChangedValue = value;
    }

    int lastChangedIndex = -1;
    float lastChangedValue = 0.0f;
};

// The level each block of ones came out at.
std::vector<float> blockLevels (LevelProbe& probe, const std::vector<int>& blockSizes)
{
    // Runs the blocks through the same probe one after another, so a glide goes on from block to
    // block and from one call of this function to the next. The last sample of a block is read, so
    // a size of 0 is not allowed.
    std::vector<float> levels;
    for (const auto size : blockSizes)
    {
        juce::AudioBuffer<float> ones (1, size);
        for (int i = 0; i < size; ++i)
            ones.setSample (0, i, 1.0f);
        probe.process (ones, size, nullptr, nullptr);
        levels.push_back (ones.getSample (0, size - 1));
    }
    return levels;
}
} // namespace

TEST (EffectBase, AGlideReachesItsTargetAfterTwentyMilliseconds)
{
    LevelProbe probe;
    probe.prepare (test::engineRate, 64);
    // 20 ms in whole samples at the engine rate. It is no multiple of 64, so a glide ends inside a
    // block.
    EXPECT_EQ (probe.ramps[0].length, 520);

    probe.setParam ("level", 1.0f);
    const auto levels = blockLevels (probe, std::vector<int> (9, 64)); // 512 samples, then 576

    // A block shows the value the glide has at its end: 64 / 520, about 0.123, for the first and
    // 512 / 520, about 0.985, for the eighth.
    for (int block = 0; block < 8; ++block)
        EXPECT_NEAR (levels[(size_t) block], (block + 1) * 64.0f / 520.0f, 1.0e-5f) << "block " << block;
    // Compared exactly: the ninth block runs past the end at 520 and has to land on the target
    // itself, with no rounding left over from the steps.
    EXPECT_EQ (levels[8], 1.0f);

    LevelProbe longBlocks;
    longBlocks.prepare (test::engineRate, 600);
    longBlocks.setParam ("level", 0.5f);
    // One call of 600 samples is longer than the glide, so it gives the target at once.
    EXPECT_EQ (blockLevels (longBlocks, { 600 }).front(), 0.5f);
}

TEST (EffectBase, AChangeMidGlideStartsAFullGlideFromWhereItStands)
{
    LevelProbe probe;
    probe.prepare (test::engineRate, 128);
    probe.setParam ("level", 1.0f);
    const auto before = blockLevels (probe, { 128, 128 }).back(); // about half way

    EXPECT_NEAR (before, 256.0f / 520.0f, 1.0e-5f);
    probe.setParam ("level", 0.0f);
    // The way back covers only half the distance but still takes 520 samples. The first block
    // falls from 0.4923 to 0.4923 * (1 − 128 / 520), about 0.371; four blocks make 512 samples,
    // and the fifth reaches 0.
    const auto after = blockLevels (probe, { 128, 128, 128, 128, 128 });

    EXPECT_NEAR (after[0], before - before * 128.0f / 520.0f, 1.0e-5f); // no jump back to 1 or 0
    EXPECT_NEAR (after[3], before - before * 512.0f / 520.0f, 1.0e-5f);
    EXPECT_EQ (after[4], 0.0f);
}

TEST (EffectBase, ACallHoldsTheValueOfTheGridCellItEndsIn)
{
    // The glide steps once per 64-sample cell of the effect's stream: calls cut inside a cell
    // all see that cell's value, and one that runs past cells sees the last one's.
    LevelProbe probe;
    probe.prepare (test::engineRate, 128);
    probe.setParam ("level", 1.0f);
    // The calls end after 7, 57, 64, 65 and 165 samples, so the first three share a cell and the
    // last begins in the second cell and ends in the third.
    const auto levels = blockLevels (probe, { 7, 50, 7, 1, 100 });

    // Cells count from 1 and show the glide at their end: about 0.123, 0.246 and 0.369.
    const auto cellValue = [] (int cells)
    { return static_cast<float> (cells * 64) / 520.0f; };
    EXPECT_NEAR (levels[0], cellValue (1), 1.0e-6f);
    EXPECT_EQ (levels[1], levels[0]);
    EXPECT_EQ (levels[2], levels[0]); // samples 57..63, still in the first cell
    EXPECT_NEAR (levels[3], cellValue (2), 1.0e-6f); // sample 64 opens the second
    EXPECT_NEAR (levels[4], cellValue (3), 1.0e-6f); // samples 65..164 end in the third
}

TEST (EffectBase, BeforePrepareAndAfterResetValuesApplyAtOnce)
{
    LevelProbe probe;
    // Nothing is prepared yet, so there is no glide length to go by and the value has to hold from
    // the first block.
    probe.setParam ("level", 0.25f);
    EXPECT_EQ (blockLevels (probe, { 16 }).front(), 0.25f);

    probe.prepare (test::engineRate, 64);
    probe.setParam ("level", 0.75f);
    // Without the reset the 16 samples would show only the first step of a glide towards 0.75.
    probe.reset();
    EXPECT_EQ (blockLevels (probe, { 16 }).front(), 0.75f);
}

TEST (EffectBase, SetParamClampsAndIgnoresWhatItCannotStore)
{
    LevelProbe probe;
    // The clamped value is the one stored and the one handed to onParamChanged.
    probe.setParam ("level", 7.0f);
    EXPECT_EQ (probe.values[0], 1.0f);
    EXPECT_EQ (probe.lastChangedIndex, 0);
    EXPECT_EQ (probe.lastChangedValue, 1.0f);

    // Set back by hand, so that a notice from either of the two refused calls would show.
    probe.lastChangedIndex = -1;
    probe.setParam ("nope", 0.5f);
    probe.setParam ("level", std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ (probe.values[0], 1.0f);
    EXPECT_EQ (probe.lastChangedIndex, -1);
}

TEST (EffectBase, ChoicesRoundHalfAwayFromZeroAndClamp)
{
    LevelProbe probe;
    // 0.5 has to give 1, where rounding to even would give 0. −0.5 rounds to −1 and is then
    // clamped to 0.
    const std::pair<float, int> cases[] = { { 0.49f, 0 }, { 0.5f, 1 }, { 1.5f, 2 }, { -0.5f, 0 }, { 2.0f, 2 } };
    for (const auto& [value, expected] : cases)
    {
        // Written straight into the array, past the clamping in setParam, so that choiceIndex has
        // to cope with any value by itself.
        probe.values[1] = value;
        EXPECT_EQ (probe.choiceIndex (1), expected) << value;
    }

    // A number this far out gives the first choice, not the last one as clamping would; NaN does
    // the same.
    probe.values[1] = 2.0e9f;
    EXPECT_EQ (probe.choiceIndex (1), 0);
    probe.values[1] = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ (probe.choiceIndex (1), 0);
}

TEST (EffectBase, RandomSequenceStartsFromTheSeed)
{
    LevelProbe probe;
    EXPECT_EQ (probe.rngState, 0x9E3779B9u);

    probe.prepare (test::engineRate, 64);
    EXPECT_EQ (probe.rngState, 0x9F377DFFu);
    // Exact values, because a change to the generator or its starting state would change what
    // effects that draw on it render.
    const std::uint32_t expected[] = { 0x619C12DBu, 0x9B276438u, 0x83ABA2E8u, 0x092DFB73u };
    for (const auto value : expected)
        EXPECT_EQ (probe.nextRandom(), value);

    // This seed needs more than 32 bits. Both reset and prepare must start the sequence over from
    // it, so the same two numbers come again.
    probe.seed = 0xABCDEF0123;
    probe.reset();
    const auto first = probe.nextRandom();
    const auto second = probe.nextRandom();
    probe.prepare (test::engineRate, 64);
    EXPECT_EQ (probe.nextRandom(), first);
    EXPECT_EQ (probe.nextRandom(), second);
}

TEST (EffectBase, SavedStateHoldsEveryValueAndOnlyWhatTheEffectHas)
{
    for (const auto type : test::builtEffectTypes())
    {
        SCOPED_TRACE (effectCatalogue::keyFor (type));
        auto fresh = effectCatalogue::createEffect (type);
        juce::ValueTree slot (ids::effectSlot);
        // Put there beforehand, so that saving has something to remove.
        slot.setProperty (ids::opaqueState, "c3RhbGU=", nullptr);
        fresh->saveState (slot);

        const auto params = slot.getChildWithName (ids::effectParams);
        // The count matters beside the loop below: a missing property reads as 0 and would pass
        // for a parameter whose default is 0.
        ASSERT_EQ (params.getNumProperties(), static_cast<int> (fresh->descriptors.size()));
        for (const auto& descriptor : fresh->descriptors)
            EXPECT_EQ (static_cast<float> (params.getProperty (juce::Identifier (descriptor.id))), descriptor.defaultValue);
        EXPECT_FALSE (slot.hasProperty (ids::opaqueState)); // no stale opaque state survives

        auto edited = effectCatalogue::createEffect (type);
        // Away from the defaults, a value that was not saved or not loaded shows up as a
        // difference.
        for (const auto& descriptor : edited->descriptors)
            edited->setParam (descriptor.id, test::offDefaultValue (descriptor));
        // Saves into the slot already used above: the old parameters have to be replaced, not
        // joined by a second child.
        edited->saveState (slot);
        EXPECT_EQ (slot.getNumChildren(), 1);

        // A property the effect does not know must not disturb loading the ones it does.
        slot.getChildWithName (ids::effectParams).setProperty ("unknownParam", 3.0, nullptr);
        auto restored = effectCatalogue::createEffect (type);
        restored->loadState (slot);
        for (int i = 0; i < edited->paramCount; ++i)
            EXPECT_EQ (restored->values[(size_t) i], edited->values[(size_t) i]) << edited->descriptors[(size_t) i].id;
    }
}

TEST (EffectBase, ARestoredEffectRendersBitIdentically)
{
    const auto noise = test::makeNoise (3000, 0.8f, 11);
    for (const auto type : test::builtEffectTypes())
    {
        SCOPED_TRACE (effectCatalogue::keyFor (type));
        auto original = effectCatalogue::createEffect (type);
        for (const auto& descriptor : original->descriptors)
            original->setParam (descriptor.id, test::offDefaultValue (descriptor));
        juce::ValueTree slot (ids::effectSlot);
        original->saveState (slot);

        // The order a chain restores a new instance in.
        auto restored = effectCatalogue::createEffect (type);
        restored->beginStateRestore();
        restored->prepare (test::engineRate, 256);
        restored->loadState (slot);
        // Ends any glide from the defaults to the loaded values. The original had its values
        // before prepare and starts without one too, so the two can agree from the first sample.
        restored->reset();
        original->prepare (test::engineRate, 256);

        auto a = test::makeBuffer ({ noise, test::makeNoise (3000, 0.8f, 12) });
        // Copied before rendering, which overwrites a.
        auto b = a;
        test::renderInBlocks (*original, a, 256);
        test::renderInBlocks (*restored, b, 256);

        // Checked first because two equal infinities would pass the comparison below.
        ASSERT_TRUE (test::allFinite (a));
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < a.getNumSamples(); ++i)
                ASSERT_EQ (a.getSample (c, i), b.getSample (c, i)) << "channel " << c << " sample " << i;
    }
}

TEST (EffectBase, LoadingWithoutParamsKeepsTheValues)
{
    LevelProbe probe;
    probe.setParam ("level", 0.3f);
    juce::ValueTree slot (ids::effectSlot);
    // The slot has no parameters in it yet, so there is nothing to load and 0.3 stays.
    probe.loadState (slot);
    EXPECT_FLOAT_EQ (probe.values[0], 0.3f);

    juce::ValueTree params (ids::effectParams);
    params.setProperty ("level", "not a number", nullptr);
    slot.appendChild (params, nullptr);
    probe.loadState (slot);
    // Text that is no number turns into 0 when read as one. It is stored and reported like any
    // other value, so unlike the empty slot it does overwrite 0.3.
    EXPECT_EQ (probe.values[0], 0.0f);
    EXPECT_EQ (probe.lastChangedValue, 0.0f);
}
