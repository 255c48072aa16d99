/*
 * Checks the chorus, flanger, phaser, auto-wah and tremolo by rendering known signals and
 * comparing the result with another render, a formula or a bound. The local render() takes its
 * input by value, so one input can feed several effects and stay unchanged. It also passes the
 * transport through, which is how the tests switch between tempo sync and the rate knob. Effects
 * keep their delay lines, stages and LFO phase between calls, so exact comparisons start from a
 * new or reset instance, while the phaser test relies on that state carrying over.
 */
#include "EffectTestSupport.h"

#include "support/SignalAnalysis.h"

#include <gtest/gtest.h>

using namespace tulo;

namespace
{

// Every block gets the same transport object, or null for none. The last block is shorter when the
// length is no multiple of 512.
juce::AudioBuffer<float> render (Effect& effect, juce::AudioBuffer<float> buffer, const EffectTransport* transport)
{
    for (int start = 0; start < buffer.getNumSamples(); start += 512)
    {
        const auto length = juce::jmin (512, buffer.getNumSamples() - start);
        juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, length);
        effect.process (view, length, transport, nullptr);
    }
    return buffer;
}

// On a constant 1.0 the tremolo's output is its gain curve itself, so the tests can read the LFO
// straight from the samples.
juce::AudioBuffer<float> constant (float value, int length)
{
    juce::AudioBuffer<float> buffer (2, length);
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (c), value, length);
    return buffer;
}

// At 120 beats a minute a quarter note lasts 60 / 120 = 0.5 s, hence two LFO cycles a second.
const EffectTransport at120 { 120.0, 0.0, true };
} // namespace

TEST (ModulationEffects, QuarterNoteSyncAt120BpmRunsTheLfoAtTwoHertz)
{
    const auto input = test::makeBuffer ({ test::makeNoise (20000, 0.5f, 2), test::makeSine (700.0, test::engineRate, 20000, 0.5f) });
    for (const auto type : { EffectType::chorus, EffectType::flanger, EffectType::phaser, EffectType::autoWah, EffectType::tremolo })
    {
        SCOPED_TRACE (effectCatalogue::keyFor (type));
        // The knob is set to 7 Hz so that a synced effect which still listened to it could not
        // match the 2 Hz render.
        auto synced = test::preparedEffect (type, { { "rate", 7.0f }, { "sync", 3.0f } }); // "1/4" in both lists
        auto atTwoHertz = test::preparedEffect (type, { { "rate", 2.0f } });
        auto unsynced = test::preparedEffect (type, { { "rate", 7.0f } });

        const auto rate = synced->findParamIndex ("rate");
        // Asked before anything is rendered: the sync setting alone disables the knob, with no
        // transport seen yet.
        EXPECT_FALSE (synced->isParamEnabled (rate));
        EXPECT_TRUE (atTwoHertz->isParamEnabled (rate));

        EXPECT_TRUE (test::identical (render (*synced, input, &at120), render (*atTwoHertz, input, nullptr)));

        // Without a transport the knob rules again.
        synced->reset();
        // The reset above puts the LFO and the stored audio back to the start; without it the used
        // instance could not match the new one sample for sample.
        EXPECT_TRUE (test::identical (render (*synced, input, nullptr), render (*unsynced, input, nullptr)));
    }

    // Heard on a steady tone: the tremolo's level swings twice a second.
    auto tremolo = test::preparedEffect (EffectType::tremolo, { { "rate", 9.0f }, { "sync", 3.0f }, { "depth", 100.0f } });
    const auto length = static_cast<int> (test::engineRate * 4);
    auto swing = render (*tremolo, constant (1.0f, length), &at120);
    auto* samples = swing.getWritePointer (0);
    // At full depth the gain swings between 0 and 1. Taking off 0.5 centres it on zero, so no
    // constant part disturbs the frequency reading.
    juce::FloatVectorOperations::add (samples, -0.5f, length);
    EXPECT_NEAR (test::dominantFrequency (samples, length, test::engineRate), 2.0, 0.05);
}

TEST (ModulationEffects, TremoloShapesAndDepth)
{
    const auto input = test::makeBuffer ({ test::makeNoise (4000, 0.8f, 3) });
    EXPECT_TRUE (test::identical (render (*test::preparedEffect (EffectType::tremolo, { { "depth", 0.0f } }), input, nullptr), input));

    // A square at full depth: silence and unity, half a cycle each.
    auto square = render (*test::preparedEffect (EffectType::tremolo, { { "shape", 2.0f }, { "depth", 100.0f }, { "rate", 10.0f } }), constant (1.0f, 5208), nullptr);
    for (int i = 0; i < 5208; ++i)
    {
        // 10 Hz at 26,040 Hz is 2,604 samples a cycle and 1,302 per half, and the cycle starts
        // with the open half. The render holds two cycles.
        const auto expected = (i % 2604) < 1302 ? 1.0f : 0.0f;
        // Checks positions 12 to 1,290 of each half cycle and leaves the samples around the switch
        // free to ramp.
        if (std::abs ((i % 1302) - 651) < 640) // away from the edges of the half cycles
        {
            ASSERT_EQ (square.getSample (0, i), expected) << i;
        }
    }

    // Full stereo puts the right channel half a cycle away.
    auto opposed = render (*test::preparedEffect (EffectType::tremolo, { { "depth", 100.0f }, { "stereo", 100.0f } }), constant (1.0f, 2000), nullptr);
    // Half a cycle apart, the two gains mirror each other around 0.5: when one side is at 0.8 the
    // other is at 0.2.
    for (int i = 0; i < 2000; ++i)
        ASSERT_NEAR (opposed.getSample (0, i) + opposed.getSample (1, i), 1.0f, 1.0e-5f) << i;
}

TEST (ModulationEffects, ChorusAtZeroDepthMixesAFixedDelayedCopy)
{
    const auto noise = test::makeNoise (3000, 0.5f, 4);
    const auto out = render (*test::preparedEffect (EffectType::chorus, { { "depth", 0.0f } }), test::makeBuffer ({ noise, noise }), nullptr);

    const auto delay = 15.0 * test::engineRate / 1000.0; // 390.6 samples
    // Starts once the delayed copy exists: sample 400 reads position 9.4, that is 0.4 of the way
    // from noise sample 9 to 10. The formula counts on the defaults giving an equal mix and no
    // feedback.
    for (int i = 400; i < 3000; ++i)
    {
        const auto position = i - delay;
        const auto index = static_cast<int> (std::floor (position));
        const auto fraction = static_cast<float> (position - index);
        const auto delayed = noise[(size_t) index] + fraction * (noise[(size_t) index + 1] - noise[(size_t) index]);
        ASSERT_NEAR (out.getSample (1, i), (noise[(size_t) i] + delayed) * 0.5f, 1.0e-4f) << i;
    }
}

TEST (ModulationEffects, NegativeFlangerFeedbackMovesTheCombPeaks)
{
    // A fixed 2 ms comb: peaks at multiples of 500 Hz with positive feedback, between them
    // with negative feedback.
    auto gainAt = [] (float feedback, double hertz)
    {
        // 2 ms is one full cycle at 500 Hz, so the fed-back copy adds up there, and half a cycle
        // at 250 Hz, where it cancels. A negative sign swaps the two.
        auto flanger = test::preparedEffect (EffectType::flanger, { { "depth", 0.0f }, { "delay", 2.0f }, { "feedback", feedback } });
        // Kept low so the comb stays linear: at a peak, 0.9 feedback builds 0.2 up to 0.2 / (1 -
        // 0.9) = 2, under the clamp of 4 that the next test counts on.
        const auto tone = test::makeSine (hertz, test::engineRate, 26040, 0.2f);
        const auto out = render (*flanger, test::makeBuffer ({ tone }), nullptr);
        return test::toneAmplitude (out.getReadPointer (0, 13020), 13020, test::engineRate, hertz) / 0.2;
    };

    EXPECT_GT (gainAt (90.0f, 500.0), 3.0 * gainAt (90.0f, 250.0));
    EXPECT_GT (gainAt (-90.0f, 250.0), 3.0 * gainAt (-90.0f, 500.0));
}

TEST (ModulationEffects, FeedbackAtItsMaximumStaysBounded)
{
    for (const auto type : { EffectType::chorus, EffectType::flanger, EffectType::phaser })
    {
        SCOPED_TRACE (effectCatalogue::keyFor (type));
        auto effect = test::preparedEffect (type, { { "feedback", 95.0f }, { "depth", 100.0f } });
        auto loud = test::makeNoise (26040, 8.0f, 5);
        // Half a second far above full scale drives the feedback into its clamp; the silence after
        // it leaves just the ringing to measure.
        for (int i = 13020; i < 26040; ++i)
            loud[(size_t) i] = 0.0f;

        const auto out = render (*effect, test::makeBuffer ({ loud, loud }), nullptr);
        ASSERT_TRUE (test::allFinite (out));
        // Half of the input plus half of a line or stage clamped to a magnitude of 4.
        EXPECT_LE (test::peak (out, 0), (8.0f + 4.0f) * 0.5f + 1.0e-4f);
        EXPECT_LT (test::rms (out, 0, 26040 - 2000, 2000), test::rms (out, 0, 0, 13020)); // and it dies away
    }
}

TEST (ModulationEffects, PhaserStagesOutOfUseStartAgainFromSilence)
{
    auto phaser = test::preparedEffect (EffectType::phaser, { { "stages", 3.0f }, { "feedback", 0.0f } });
    // The output is dropped on purpose: this render is there to fill all eight stages with loud
    // noise.
    render (*phaser, test::makeBuffer ({ test::makeNoise (4096, 0.9f, 6) }), nullptr);

    phaser->setParam ("stages", 0.0f); // 8 stages down to 2
    // Silence long enough for the two stages still in use to empty, so anything heard later must
    // come from the six that were switched off.
    render (*phaser, test::silence (4096), nullptr);

    phaser->setParam ("stages", 3.0f);
    const auto after = render (*phaser, test::silence (4096), nullptr);
    EXPECT_LT (test::peak (after, 0), 1.0e-6f); // no stale state rings out of the six stages
}
