/*
 * Checks the vinyl, tape wobble, blockbusta and thicc effects by rendering short signals and
 * measuring the result. A test prepares an effect, runs silence, tones, noise or a click through
 * it in blocks of 512, and compares the output with the input, with a second render or with a
 * figure worked out by hand. Vinyl and tape wobble draw their randomness from a seed, so renders
 * with equal settings can be compared sample for sample. Effects keep state between renders, so
 * tests of a change in mid-run reuse one effect, while the others compare fresh ones.
 */
#include "EffectTestSupport.h"

#include "effects/character/BlockbustaEffect.h"
#include "effects/character/VinylEffect.h"
#include "support/SignalAnalysis.h"

#include <gtest/gtest.h>

using namespace tulo;

namespace
{
// Whole samples per millisecond at the engine rate, rounded down from 26.04. Over 300 ms this
// falls 12 samples short, which the measuring windows below can bear.
constexpr int ms = 26;

// The buffer is taken by value because rendering overwrites it in place; the caller's input stays
// intact for comparison.
juce::AudioBuffer<float> rendered (Effect& effect, juce::AudioBuffer<float> buffer)
{
    test::renderInBlocks (effect, buffer, 512);
    return buffer;
}

// Renders half a second and measures only the second half, so that delay and filters have settled.
// The 6510 samples are a quarter of a second and hold whole cycles of the tones used here, 15 of
// them at 60 Hz. The effect carries state on, so each call should get a fresh one.
double toneGainDb (Effect& effect, double hertz)
{
    const auto out = rendered (effect, test::stereoTone (hertz, 13020, 0.05f));
    return juce::Decibels::gainToDecibels (test::toneAmplitude (out.getReadPointer (0, 6510), 6510, test::engineRate, hertz) / 0.05);
}
} // namespace

TEST (CharacterEffects, VinylNoiseIsFixedByTheSeed)
{
    const auto first = rendered (*test::preparedEffect (EffectType::vinyl, { { "seed", 5.0f } }), test::silence (8000));
    const auto again = rendered (*test::preparedEffect (EffectType::vinyl, { { "seed", 5.0f } }), test::silence (8000));
    EXPECT_TRUE (test::identical (first, again));
    EXPECT_GT (test::rms (first, 0), 1.0e-3f); // silence in, noise out

    const auto one = rendered (*test::preparedEffect (EffectType::vinyl, { { "seed", 1.0f } }), test::silence (4));
    const auto two = rendered (*test::preparedEffect (EffectType::vinyl, { { "seed", 2.0f } }), test::silence (4));
    // The seed already decides the very first sample, so four samples of silence are enough.
    EXPECT_NE (one.getSample (0, 0), two.getSample (0, 0));

    // Out of range seeds count as the nearest end.
    const auto low = rendered (*test::preparedEffect (EffectType::vinyl, { { "seed", 1.0f } }), test::silence (500));
    auto belowRange = effectCatalogue::createEffect (EffectType::vinyl);
    // The value goes straight into the parameter array and before prepare, so the effect starts
    // with -40 and has to treat it as seed 1 by itself.
    belowRange->values[VinylEffect::seedParam].store (-40.0f);
    belowRange->prepare (test::engineRate, 512);
    EXPECT_TRUE (test::identical (low, rendered (*belowRange, test::silence (500))));
}

TEST (CharacterEffects, VinylWithoutNoiseOrCracklePassesTheSignal)
{
    const auto input = test::stereoTone (440.0, 4000, 0.5f);
    // The match is exact, so with both sources at zero no filter or gain may touch the signal.
    EXPECT_TRUE (test::identical (rendered (*test::preparedEffect (EffectType::vinyl, { { "noise", 0.0f }, { "crackle", 0.0f } }), input), input));
}

TEST (CharacterEffects, VinylCrackleAtFullRateIsOneInFiftySamples)
{
    auto vinyl = test::preparedEffect (EffectType::vinyl, { { "crackle", 100.0f }, { "noise", 0.0f } });
    auto* crackling = dynamic_cast<VinylEffect*> (vinyl.get());
    ASSERT_NE (crackling, nullptr);
    const auto out = rendered (*vinyl, test::silence (26040));
    // The counter covers both channels: one second gives 2 * 26040 / 50, about 1042 crackles. The
    // spread of such a random count is about 32, so a margin of 130 is roughly four times that.
    EXPECT_NEAR (static_cast<double> (crackling->crackles()), 2.0 * 26040 / 50.0, 130.0);
    EXPECT_LE (test::peak (out, 0), 1.5f);
}

TEST (CharacterEffects, ChangingTheSeedRestartsTheSequenceAtTheNextBlock)
{
    // The count keeps growing over the life of an effect, so a single stretch is measured as the
    // difference of two readings.
    auto counted = [] (Effect& effect)
    { return dynamic_cast<VinylEffect&> (effect).crackles(); };
    auto running = test::preparedEffect (EffectType::vinyl, { { "crackle", 100.0f }, { "seed", 1.0f } });
    // Two full blocks, so the sequence for seed 1 is well under way when the seed changes.
    rendered (*running, test::silence (1024));
    const auto before = counted (*running);

    running->setParam ("seed", 3.0f);
    rendered (*running, test::silence (512));
    auto fresh = test::preparedEffect (EffectType::vinyl, { { "crackle", 100.0f }, { "seed", 3.0f } });
    rendered (*fresh, test::silence (512));
    // After the restart, one block with seed 3 must hold as many crackles as the first block of a
    // new effect with that seed.
    EXPECT_EQ (counted (*running) - before, counted (*fresh));

    // Another parameter leaves the sequence running: the crackles fall where they would have.
    auto other = test::preparedEffect (EffectType::vinyl, { { "crackle", 100.0f }, { "seed", 1.0f } });
    // A twin that gets the same blocks but no parameter change shows where the sequence would have
    // been.
    auto reference = test::preparedEffect (EffectType::vinyl, { { "crackle", 100.0f }, { "seed", 1.0f } });
    rendered (*other, test::silence (1024));
    rendered (*reference, test::silence (1024));
    other->setParam ("tone", 9000.0f);
    rendered (*other, test::silence (512));
    rendered (*reference, test::silence (512));
    EXPECT_EQ (counted (*other), counted (*reference));
    EXPECT_NE (counted (*other) - before, counted (*fresh)); // a restart would have matched the fresh count
}

TEST (CharacterEffects, TapeWobbleWithoutModulationIsATenMillisecondDelay)
{
    const auto noise = test::makeNoise (4000, 0.5f, 16);
    const auto out = rendered (*test::preparedEffect (EffectType::tapeWobble, { { "wowDepth", 0.0f }, { "flutterDepth", 0.0f }, { "drift", 0.0f } }),
                               test::makeBuffer ({ noise, noise }));
    // The 10 ms belong to the sound of the effect and are not reported as latency.
    EXPECT_EQ (test::preparedEffect (EffectType::tapeWobble)->latencySamples(), 0);

    // 260.4 samples: 0.6 of the way from 261 samples back to 260.
    for (int i = 262; i < 4000; ++i)
        ASSERT_NEAR (out.getSample (1, i), noise[(size_t) i - 261] + 0.6f * (noise[(size_t) i - 260] - noise[(size_t) i - 261]), 1.0e-4f) << i;
    // Nothing may come out in samples 0 to 259. Sample 260 already carries 0.6 of the first input
    // sample, so the silent stretch ends there.
    EXPECT_LT (test::peak (out, 0, 0, 260), 1.0e-6f);
}

TEST (CharacterEffects, TapeWobbleDriftFollowsTheSeed)
{
    const auto input = test::stereoTone (1000.0, 26040, 0.5f);
    const auto a = rendered (*test::preparedEffect (EffectType::tapeWobble, { { "drift", 100.0f }, { "seed", 9.0f } }), input);
    const auto b = rendered (*test::preparedEffect (EffectType::tapeWobble, { { "drift", 100.0f }, { "seed", 9.0f } }), input);
    // Only the seed differs from the two renders above, so any difference comes from the drift it
    // drives.
    const auto c = rendered (*test::preparedEffect (EffectType::tapeWobble, { { "drift", 100.0f }, { "seed", 10.0f } }), input);
    EXPECT_TRUE (test::identical (a, b));
    EXPECT_FALSE (test::identical (a, c));

    // The pitch wobbles: the 1 kHz tone is smeared, but stays near 1 kHz.
    EXPECT_NEAR (test::dominantFrequency (a.getReadPointer (0, 2000), 16384, test::engineRate), 1000.0, 20.0);
}

TEST (CharacterEffects, BlockbustaIsEightMillisecondsLateAndShapesTheTone)
{
    // 8 ms are 208.32 samples at the engine rate and 352.8 at 44100 Hz, so the figure is rounded
    // to the nearest sample, 208 and 353, and not cut off.
    EXPECT_EQ (test::preparedEffect (EffectType::blockbusta)->latencySamples(), 208);
    EXPECT_EQ (test::preparedEffect (EffectType::blockbusta, {}, 44100.0)->latencySamples(), 353);

    // Switches off the moving and random parts, so that only the fixed delay and the tone shaping
    // remain to be measured.
    const std::initializer_list<std::pair<const char*, float>> clean { { "tracking", 0.0f }, { "wow", 0.0f }, { "hiss", 0.0f }, { "dropouts", 0.0f } };
    juce::AudioBuffer<float> click (2, 1000);
    click.clear();
    click.setSample (0, 0, 0.5f);
    click.setSample (1, 0, 0.5f);
    const auto out = rendered (*test::preparedEffect (EffectType::blockbusta, clean), click);
    // The click enters at sample 0, so the first output above the threshold marks the real delay,
    // which must equal the reported latency.
    EXPECT_EQ (test::firstAbove (out.getReadPointer (0), 1000, 1.0e-6f), 208);

    // 3 dB more below 180 Hz, flat in the middle, 3 dB down at the 10 kHz corner.
    EXPECT_GT (toneGainDb (*test::preparedEffect (EffectType::blockbusta, clean), 60.0), 2.5);
    EXPECT_NEAR (toneGainDb (*test::preparedEffect (EffectType::blockbusta, clean), 1500.0), 0.0, 0.4);
    EXPECT_NEAR (toneGainDb (*test::preparedEffect (EffectType::blockbusta, clean), 10000.0), -3.0, 0.6);
}

TEST (CharacterEffects, BlockbustaTapeSpeedGlidesTheCutoff)
{
    auto vcr = test::preparedEffect (EffectType::blockbusta, { { "tracking", 0.0f }, { "wow", 0.0f }, { "dropouts", 0.0f } });
    auto buffer = test::stereoTone (6000.0, 300 * ms, 0.05f);
    // Both views point into the same buffer without copying, so after the two renders it holds one
    // continuous output with the speed change at 100 ms.
    juce::AudioBuffer<float> before (buffer.getArrayOfWritePointers(), 2, 0, 100 * ms);
    test::renderInBlocks (*vcr, before, 512);
    vcr->setParam ("speed", 2.0f); // SP to EP: 10 kHz down to 4.5 kHz
    juce::AudioBuffer<float> after (buffer.getArrayOfWritePointers(), 2, 100 * ms, 200 * ms);
    test::renderInBlocks (*vcr, after, 512);

    const auto sp = test::rms (buffer, 0, 50 * ms, 40 * ms);
    // Measured from 250 ms, 150 ms after the change, when the glide has ended.
    const auto ep = test::rms (buffer, 0, 250 * ms, 40 * ms);
    EXPECT_LT (ep, 0.6f * sp);
    // Tone fed in after the change comes out 208 samples later, at 108 ms. The window opens two
    // samples after that and lasts 2 ms, early enough to catch the cutoff still high.
    EXPECT_GT (test::rms (buffer, 0, 100 * ms + 8 * ms + 2, 2 * ms), 0.85f * sp); // still gliding
    // The reset clears the running state but keeps the speed parameter, so the cutoff starts at
    // its target instead of gliding there.
    vcr->reset(); // after a reset the new speed is there at once
    auto settled = rendered (*vcr, test::stereoTone (6000.0, 40 * ms, 0.05f));
    EXPECT_NEAR (test::rms (settled, 0, 20 * ms, 20 * ms), ep, 0.05f * ep);
}

TEST (CharacterEffects, BlockbustaDropoutsComeAndGoAtRandom)
{
    auto vcr = test::preparedEffect (EffectType::blockbusta, { { "dropouts", 10.0f }, { "tracking", 0.0f } });
    auto* deck = dynamic_cast<BlockbustaEffect*> (vcr.get());
    ASSERT_NE (deck, nullptr);
    const auto out = rendered (*vcr, test::stereoTone (800.0, 20 * 26040, 0.1f));

    // A check every 10 ms with a 1.5 % chance while none runs, each 20 to 120 ms long.
    EXPECT_GT (deck->dropoutEvents(), 12);
    EXPECT_LT (deck->dropoutEvents(), 45);
    // With tracking at zero no glitches occur, so the dips measured below come from dropouts.
    EXPECT_EQ (deck->glitches(), 0);

    auto quietest = 1.0f, loudest = 0.0f;
    // Skips the first second, then takes windows of 260 samples, about eight cycles of the tone,
    // short enough to fit inside the shortest dropout.
    for (int start = 26040; start + 10 * ms < out.getNumSamples(); start += 10 * ms)
    {
        quietest = std::fmin (quietest, test::rms (out, 0, start, 10 * ms));
        loudest = std::fmax (loudest, test::rms (out, 0, start, 10 * ms));
    }
    EXPECT_LT (test::toDecibels (quietest / loudest), -6.0f);
    // An 800 Hz sine of amplitude 0.1 moves by at most about 0.019 per sample. The limit leaves
    // room above that, while a hard cut near a peak would jump by much more.
    EXPECT_LT (test::maxStep (out.getReadPointer (0), out.getNumSamples()), 0.05f); // faded, not cut
}

TEST (CharacterEffects, ThiccAtSubZeroIsTransparent)
{
    // A low tone on the left and noise on the right, so the exact match is tested with steady and
    // with irregular zero crossings.
    const auto input = test::makeBuffer ({ test::makeSine (50.0, test::engineRate, 26040, 0.8f), test::makeNoise (26040, 0.5f, 17) });
    EXPECT_TRUE (test::identical (rendered (*test::preparedEffect (EffectType::thicc, { { "sub", 0.0f } }), input), input));
}

TEST (CharacterEffects, ThiccAddsAnOctaveBelowAndGatesItOff)
{
    const int length = 26040 * 2;
    auto input = test::stereoTone (50.0, length, 0.5f);
    // The second half is silent so the gate can close. Three periods of 50 Hz are 60 ms, and 10 ms
    // more make 70, so the check from 150 ms after the tone ends has time to spare.
    for (int c = 0; c < 2; ++c)
        for (int i = length / 2; i < length; ++i)
            input.setSample (c, i, 0.0f);

    const auto out = rendered (*test::preparedEffect (EffectType::thicc), input);
    // The dry signal passes without delay or change of level, so subtracting the input leaves just
    // the added sub-octave.
    std::vector<float> added ((size_t) length);
    for (int i = 0; i < length; ++i)
        added[(size_t) i] = out.getSample (0, i) - input.getSample (0, i);

    // A 25 Hz wave under the 50 Hz tone.
    EXPECT_NEAR (test::dominantFrequency (added.data() + 6000, 16384, test::engineRate), 25.0, 2.0);
    // The first 6000 samples are skipped while the effect starts up; the level check makes sure
    // that the 25 Hz wave is really there and not a trace.
    EXPECT_GT (test::toneAmplitude (added.data() + 6000, 16384, test::engineRate, 25.0), 0.05);

    // Once the band stops crossing zero, the gate shuts within three periods and 10 ms.
    EXPECT_LT (test::rms (added.data() + length / 2 + 150 * ms, 150 * ms), 1.0e-3f * test::rms (added.data() + 6000, 16384));

    // A constant offset never crosses zero: no sub-octave once the gate has shut.
    juce::AudioBuffer<float> offset (2, 26040);
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill (offset.getWritePointer (c), 0.5f, 26040);
    const auto held = rendered (*test::preparedEffect (EffectType::thicc), offset);
    // Starts half a second in, long after the gate has shut, and expects the offset itself to pass
    // unchanged.
    for (int i = 13020; i < 26040; ++i)
        ASSERT_NEAR (held.getSample (0, i), 0.5f, 1.0e-4f) << i;
}
