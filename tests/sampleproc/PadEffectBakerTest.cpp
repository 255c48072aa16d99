/*
 * Bakes short tones through effect chains and checks the length, tail, level and applied effects
 * of what comes back. Most tests go through a helper that starts the baker on the message thread
 * and pumps messages until the callback has delivered a result or ten seconds have passed. A test
 * therefore asserts that there is a result before it reads one.
 */
#include "sampleproc/PadEffectBaker.h"
#include "effects/ChainTestSupport.h"
#include "support/MessagePump.h"
#include "support/SignalAnalysis.h"

#include <gtest/gtest.h>

#include <optional>

using namespace tulo;
using namespace tulo::test;

namespace
{
constexpr double rate = 26040.0;

// The length is cut to whole frames; the tests repeat the same calculation to find where the
// source ends.
juce::AudioBuffer<float> hit (int channels, double seconds, float level = 0.5f)
{
    return makeToneBuffer (channels, 220.0, rate, static_cast<int> (rate * seconds), level);
}

/** Bakes and waits for the result on this (the message) thread. */
struct Bake
{
    // The callback holds `this`, so a Bake has to stay where it was built.
    Bake (juce::AudioBuffer<float> source, juce::ValueTree chain, PadEffectBaker::Options options = {})
        : baker (std::move (source), rate, std::move (chain), {}, {}, options, [this] (PadEffectBaker::Result r)
                 {
                     ++calls;
                     result = std::move (r); })
    {
        baker.start();
        pumpUntil ([this]
                   { return result.has_value(); },
                   10000);
    }

    // Declared before the members the callback writes to, which are not yet initialised while the
    // baker is being built. The callback may run only once `start()` is called in the
    // constructor's body.
    PadEffectBaker baker;
    std::optional<PadEffectBaker::Result> result;
    int calls = 0;
};

// The default block size, so it fits only bakes made with default options.
int blockLength() { return PadEffectBaker::Options {}.blockSize; }
} // namespace

TEST (PadEffectBaker, ADryChainKeepsTheSourceLength)
{
    FakeHostedEffect::Scope fakes;
    Bake bake (hit (2, 1.0), chainOf ({ makeSlot (EffectType::gain, 11, 0, { { "gain", -6.0f } }) }));
    ASSERT_TRUE (bake.result.has_value());
    const auto& result = *bake.result;
    EXPECT_EQ (result.buffer.getNumChannels(), 2);
    EXPECT_EQ (result.buffer.getNumSamples(), static_cast<int> (rate));
    EXPECT_FALSE (result.tailFaded);
    EXPECT_FALSE (result.timedOut);
    EXPECT_EQ (result.appliedEffectIds, std::vector<juce::int64> { 11 });
    // A sine of peak 0.5 has an RMS of 0.354, or -9 dB; the gain takes it to about -15 dB.
    EXPECT_NEAR (toDecibels (rms (result.buffer, 0, 2000)), toDecibels (0.5f / std::sqrt (2.0f)) - 6.0f, 0.5f);
    EXPECT_TRUE (bake.baker.isFinished());

    // The pumping gives a second result time to arrive before the calls are counted.
    bake.baker.start();
    pumpFor (50);
    EXPECT_EQ (bake.calls, 1) << "a second start bakes nothing";
}

TEST (PadEffectBaker, AnEndlessDelayRunsTheLongestTailAndFadesItsEnd)
{
    FakeHostedEffect::Scope fakes;
    Bake bake (hit (2, 0.1),
               chainOf ({ makeSlot (EffectType::delay, 21, 0, { { "mode", 0.0f }, { "time", 300.0f }, { "feedback", 95.0f }, { "tone", 100.0f }, { "wobble", 0.0f } }) }));
    ASSERT_TRUE (bake.result.has_value());
    const auto& buffer = bake.result->buffer;
    const auto source = static_cast<int> (rate * 0.1);
    // 2604 frames of source and 8 s of tail, 208320 frames, make 210924.
    EXPECT_EQ (buffer.getNumSamples(), source + static_cast<int> (8.0 * rate));
    EXPECT_TRUE (bake.result->tailFaded);

    const auto fade = static_cast<int> (0.5 * rate);
    const auto end = buffer.getNumSamples();
    // Looks at the one second that ends where the half-second fade begins, frames 171864 to
    // 197904.
    EXPECT_GT (peak (buffer, 0, end - fade - static_cast<int> (rate), static_cast<int> (rate)), 0.01f) << "still audible before the fade";
    // The bound is 0.0005, a twentieth of the level the echoes had to exceed before the fade.
    EXPECT_LT (peak (buffer, 0, end - 64, 64), 0.01f * 0.05f) << "faded to nothing at the end";
    EXPECT_TRUE (allFinite (buffer));
}

TEST (PadEffectBaker, AReverbEndsAfterItsLastAudibleBlock)
{
    FakeHostedEffect::Scope fakes;
    Bake bake (hit (2, 0.05), chainOf ({ makeSlot (EffectType::reverb, 31, 0) }));
    ASSERT_TRUE (bake.result.has_value());
    const auto& buffer = bake.result->buffer;
    const auto source = static_cast<int> (rate * 0.05);
    const auto tail = buffer.getNumSamples() - source;
    EXPECT_FALSE (bake.result->tailFaded);
    EXPECT_GT (tail, static_cast<int> (0.2 * rate)) << "the reverb rings past the source";
    EXPECT_LT (tail, static_cast<int> (8.0 * rate));
    // Tail blocks are counted from the end of the source, so the source's own length need not be a
    // multiple of the block.
    EXPECT_EQ (tail % blockLength(), 0) << "cut at a block's end";

    const auto threshold = juce::Decibels::decibelsToGain (-90.0f);
    // The louder channel decides: one of them above the threshold, about 0.00003, is enough to
    // keep a block.
    const auto lastBlock = juce::jmax (peak (buffer, 0, buffer.getNumSamples() - blockLength(), blockLength()),
                                       peak (buffer, 1, buffer.getNumSamples() - blockLength(), blockLength()));
    EXPECT_GE (lastBlock, threshold) << "the last block kept is the last one above -90 dB";
}

TEST (PadEffectBaker, AMonoSourceGivesTwoEqualChannels)
{
    FakeHostedEffect::Scope fakes;
    Bake bake (hit (1, 0.2), chainOf ({ makeSlot (EffectType::gain, 41, 0, { { "gain", 6.0f } }) }));
    ASSERT_TRUE (bake.result.has_value());
    const auto& buffer = bake.result->buffer;
    ASSERT_EQ (buffer.getNumChannels(), 2);
    // Unprocessed, the tone has an RMS of 0.354; with 6 dB more it is about 0.705, so this also
    // shows that the gain was applied.
    EXPECT_GT (rms (buffer, 0), 0.5f);
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        ASSERT_EQ (buffer.getSample (0, i), buffer.getSample (1, i)) << i;
}

TEST (PadEffectBaker, AnEmptySourceCompletesAtOnce)
{
    std::optional<PadEffectBaker::Result> result;
    PadEffectBaker baker ({}, rate, chainOf ({ makeSlot (EffectType::gain, 1, 0) }), {}, {}, {}, [&] (PadEffectBaker::Result r)
                          { result = std::move (r); });
    baker.start();
    // No messages are pumped after `start()`, so the callback has to have run inside that call.
    ASSERT_TRUE (result.has_value());
    EXPECT_EQ (result->buffer.getNumSamples(), 0);
    EXPECT_FALSE (result->tailFaded);
    EXPECT_FALSE (result->timedOut);
    EXPECT_TRUE (result->appliedEffectIds.empty());
}

TEST (PadEffectBaker, APluginThatNeverLoadsIsBakedWithoutItWhenTheWaitRunsOut)
{
    FakeHostedEffect::Scope fakes;
    effectCatalogue::setHostedEffectFactory (&FakeHostedEffect::makeNeverLoading);
    PadEffectBaker::Options quick;
    quick.timerIntervalMs = 5;
    quick.readyTimeoutMs = 100;

    // Taken before the Bake is built, because its constructor does all the waiting.
    const auto before = juce::Time::getMillisecondCounter();
    Bake bake (hit (2, 0.2), chainOf ({ makeSlot (EffectType::hostedPlugin, 51, 0), makeSlot (EffectType::gain, 52, 1) }), quick);
    ASSERT_TRUE (bake.result.has_value());
    // 100 ms at 5 ms a tick, less 10 ms of slack. The counter is unsigned, so the difference holds
    // even if it wraps in between.
    EXPECT_GE (juce::Time::getMillisecondCounter() - before, 90u) << "it waited 20 ticks";
    EXPECT_TRUE (bake.result->timedOut);
    // Just the plugin is left out; the gain behind it still runs.
    EXPECT_EQ (bake.result->appliedEffectIds, std::vector<juce::int64> { 52 });
}
