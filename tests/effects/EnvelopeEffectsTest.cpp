/*
 * Renders synthetic tones, keys and drum-like hits through the gate, ducker, trenShaper and
 * overCompensator and judges the result by level, timing or bit equality. A test copies its input
 * or builds it anew, renders that buffer in place and compares it with the untouched signal, so
 * the source must outlive the render unchanged. Measuring windows are placed in milliseconds so
 * that they lie clear of attacks, holds and releases; moving one means redoing that timing. The
 * overCompensator delays its signal by a look-ahead, so its output is compared at an offset, while
 * the other three are compared at the same index.
 */
#include "EffectTestSupport.h"

#include "effects/dynamics/OverCompensatorEffect.h"
#include "support/SignalAnalysis.h"

#include <gtest/gtest.h>

#include <limits>

using namespace tulo;

namespace
{
constexpr int ms = 26; // samples per millisecond at the engine rate, near enough for windows

// Divides the RMS levels of the same window on channel 0, so 1 is unity and 0.001 is 60 dB down.
// The input window must not be silent, since its level is the divisor.
float gainOver (const juce::AudioBuffer<float>& out, const juce::AudioBuffer<float>& in, int start, int length)
{
    return test::rms (out, 0, start, length) / test::rms (in, 0, start, length);
}

// 200 ms of a loud tone, then the same tone 60 dB down.
juce::AudioBuffer<float> loudThenQuiet (int length)
{
    auto tone = test::makeSine (330.0, test::engineRate, length, 0.5f);
    for (int i = 200 * ms; i < length; ++i)
        tone[(size_t) i] *= 0.001f;
    return test::makeBuffer ({ tone, tone });
}

} // namespace

TEST (EnvelopeEffects, GateHoldsThenReleases)
{
    const int length = 600 * ms;
    const int end = 200 * ms; // where the loud part stops
    const auto input = loudThenQuiet (length);

    auto held = input;
    // The temporary effect lives until the end of this statement, long enough for the render, and
    // the next render starts from fresh state.
    test::renderInBlocks (*test::preparedEffect (EffectType::gate, { { "hold", 50.0f }, { "release", 20.0f } }), held, 512);
    auto unheld = input;
    test::renderInBlocks (*test::preparedEffect (EffectType::gate, { { "hold", 0.0f }, { "release", 20.0f } }), unheld, 512);

    // The 5 ms detector falls below -40 dB about 36 ms after the tone drops; the hold keeps
    // the gate open 50 ms longer, then it closes to the -80 dB floor.
    EXPECT_NEAR (gainOver (held, input, 20 * ms, 150 * ms), 1.0f, 0.01f);
    // This window ends 80 ms after the drop, just inside the hold, which lasts until about 36 + 50
    // = 86 ms. Without a hold the release begins at about 36 ms, so the next window, from 60 to 80
    // ms, already finds the level at less than half.
    EXPECT_NEAR (gainOver (held, input, end + 40 * ms, 40 * ms), 1.0f, 0.01f);
    EXPECT_LT (gainOver (unheld, input, end + 60 * ms, 20 * ms), 0.5f);
    EXPECT_LT (gainOver (held, input, end + 250 * ms, 100 * ms), 2.0e-4f);
    // Starts 1 ms late to leave out the input's own drop. The quiet tone has amplitude 0.0005 and
    // moves by at most about 4.0e-5 per sample, so the limit leaves room for the tone but not for
    // a cut near its peak.
    EXPECT_LT (test::maxStep (held.getReadPointer (0, end + ms), length - end - ms), 2.0e-4f); // closing is no click
}

TEST (EnvelopeEffects, GateAtRangeZeroNeverAttenuates)
{
    const auto input = loudThenQuiet (400 * ms);
    auto output = input;
    // The quiet part, about 69 dB below full scale in RMS, lies far under the -10 dB threshold, so
    // the gate does close here; a range of 0 must make its closed gain exactly 1.
    test::renderInBlocks (*test::preparedEffect (EffectType::gate, { { "range", 0.0f }, { "threshold", -10.0f } }), output, 512);
    EXPECT_TRUE (test::identical (output, input));
}

TEST (EnvelopeEffects, GateWithASidechainListensOnlyToIt)
{
    const int length = 1000 * ms;
    const auto quiet = test::makeSine (200.0, test::engineRate, length, 0.001f);
    const auto loud = test::makeSine (200.0, test::engineRate, length, 0.5f);
    // A key of zeros is not the same as no key: the pointer is valid, so the gate has to listen to
    // silence and close although its input is loud.
    const std::vector<float> silentKey ((size_t) length, 0.0f);
    const auto loudKey = test::makeSine (90.0, test::engineRate, length, 0.5f);

    auto opened = test::makeBuffer ({ quiet, quiet });
    test::renderInBlocks (*test::preparedEffect (EffectType::gate), opened, 512, loudKey.data());
    EXPECT_NEAR (test::rms (opened, 0, 100 * ms, 100 * ms), test::rms (quiet.data() + 100 * ms, 100 * ms), 1.0e-5f);

    auto shut = test::makeBuffer ({ loud, loud });
    test::renderInBlocks (*test::preparedEffect (EffectType::gate), shut, 512, silentKey.data());
    EXPECT_LT (test::rms (shut, 1, 800 * ms, 100 * ms), 0.5f * 1.0e-3f); // closed after the release
}

TEST (EnvelopeEffects, DuckerNeedsASidechain)
{
    const auto input = loudThenQuiet (300 * ms);
    auto untouched = input;
    test::renderInBlocks (*test::preparedEffect (EffectType::ducker), untouched, 512);
    EXPECT_TRUE (test::identical (untouched, input));

    const auto key = test::makeSine (60.0, test::engineRate, 300 * ms, 1.0f);
    auto unityRatio = input;
    // At 1:1 the reduction is 1 - 1/1 = 0 however loud the key is, and the output must match bit
    // for bit, not just closely.
    test::renderInBlocks (*test::preparedEffect (EffectType::ducker, { { "ratio", 1.0f } }), unityRatio, 512, key.data());
    EXPECT_TRUE (test::identical (unityRatio, input));
}

TEST (EnvelopeEffects, DuckerTurnsTheSignalDownWhileTheKeyIsLoud)
{
    const int length = 2000 * ms;
    const auto music = test::makeSine (500.0, test::engineRate, length, 0.5f);
    auto key = test::makeSine (60.0, test::engineRate, length, 1.0f);
    for (int i = 500 * ms; i < length; ++i)
        key[(size_t) i] = 0.0f;

    auto ducked = test::makeBuffer ({ music, music });
    test::renderInBlocks (*test::preparedEffect (EffectType::ducker), ducked, 512, key.data());

    // The key's RMS (-3 dB) lies 27 dB over the -30 dB threshold; at 8:1 that is 23.6 dB down.
    const auto inputDb = test::toDecibels (test::rms (music.data(), length));
    // The window from 300 to 450 ms lies after the attack and before the key stops at 500 ms. The
    // next check reads the other channel 1400 ms after that stop.
    EXPECT_NEAR (test::toDecibels (test::rms (ducked, 0, 300 * ms, 150 * ms)) - inputDb, -27.0f * (1.0f - 1.0f / 8.0f), 1.0f);
    EXPECT_NEAR (test::toDecibels (test::rms (ducked, 1, 1900 * ms, 90 * ms)), inputDb, 0.1f); // released
}

TEST (EnvelopeEffects, TrenShaperIsBitIdenticalWhenNeutral)
{
    auto input = test::makeBuffer ({ test::makeNoise (5000, 0.9f, 5), test::makeSine (80.0, test::engineRate, 5000, 0.7f) });
    auto output = input;
    // The bad samples go into the rendered copy alone, while the input gets 0 in their places as
    // the expected result. The effect must therefore turn NaN and infinity into 0 and let neither
    // disturb any other sample.
    output.setSample (0, 100, std::numeric_limits<float>::quiet_NaN());
    output.setSample (1, 200, std::numeric_limits<float>::infinity());
    input.setSample (0, 100, 0.0f);
    input.setSample (1, 200, 0.0f);

    test::renderInBlocks (*test::preparedEffect (EffectType::trenShaper), output, 512);
    EXPECT_TRUE (test::identical (output, input));
}

TEST (EnvelopeEffects, TrenShaperShapesAttacksAndSustainsWithinItsLimits)
{
    // Four drum-like hits: a sharp onset and a slow decay.
    const int length = 2000 * ms;
    std::vector<float> hits ((size_t) length, 0.0f);
    // Hits start every 500 ms and last 400 ms, so the fourth ends at 1900 ms, inside the buffer.
    // The tone is about 207 Hz and its level falls by a factor of e every 80 ms.
    for (int hit = 0; hit < 4; ++hit)
        for (int i = 0; i < 400 * ms; ++i)
            hits[(size_t) (hit * 500 * ms + i)] = 0.8f * std::exp (-i / (80.0f * ms)) * std::sin (0.05f * i);
    const auto input = test::makeBuffer ({ hits, hits });

    struct Case
    {
        float attack, sustain;
        float onsetChangeDb, tailChangeDb; // the sign that a listener hears
    };
    for (const auto& c : { Case { 100.0f, 0.0f, 1.0f, 0.0f }, Case { -100.0f, 0.0f, -1.0f, 0.0f }, Case { 0.0f, 100.0f, 0.0f, 1.0f }, Case { 0.0f, -100.0f, 0.0f, -1.0f } })
    {
        SCOPED_TRACE (juce::String (c.attack) + " / " + juce::String (c.sustain));
        auto output = input;
        test::renderInBlocks (*test::preparedEffect (EffectType::trenShaper, { { "attack", c.attack }, { "sustain", c.sustain } }), output, 512);

        const int hit = 1500 * ms; // the last hit, well after the glides
        const auto onsetDb = test::toDecibels (gainOver (output, input, hit, 8 * ms));
        const auto tailDb = test::toDecibels (gainOver (output, input, hit + 150 * ms, 100 * ms));
        // Multiplying by the expected sign lets one comparison serve both directions: a cut of 3
        // dB gives -3 * -1 = 3, which passes the 2 dB minimum. A 0 means that this part of the hit
        // is not judged.
        if (c.onsetChangeDb != 0.0f)
        {
            EXPECT_GT (onsetDb * c.onsetChangeDb, 2.0f);
        }
        if (c.tailChangeDb != 0.0f)
        {
            EXPECT_GT (tailDb * c.tailChangeDb, 2.0f);
        }

        for (int i = 0; i < length; ++i)
        {
            const auto x = std::abs (input.getSample (0, i));
            // Samples near zero are skipped, as dividing by them would make the gain meaningless.
            // For the rest the gain must stay between about 0.063 (-24 dB) and 5.62 (+15 dB), with
            // 0.1 % to spare for rounding.
            if (x > 1.0e-3f)
            {
                const auto gain = std::abs (output.getSample (0, i)) / x;
                ASSERT_LE (gain, juce::Decibels::decibelsToGain (15.0f) * 1.001f) << i;
                ASSERT_GE (gain, juce::Decibels::decibelsToGain (-24.0f) * 0.999f) << i;
            }
        }
    }
}

TEST (EnvelopeEffects, OverCompensatorReportsItsLookAheadAndAnImpulseComesOutThatLate)
{
    // Both latencies are 6 ms rounded down to whole samples: 156.24 becomes 156 and 264.6 becomes
    // 264. Either is longer than the blocks of 100, so the delay has to carry over between calls.
    for (const auto& [rate, latency] : { std::pair { test::engineRate, 156 }, std::pair { 44100.0, 264 } })
    {
        auto comp = test::preparedEffect (EffectType::overCompensator, {}, rate);
        EXPECT_EQ (comp->latencySamples(), latency);

        juce::AudioBuffer<float> buffer (2, 2000);
        buffer.clear();
        buffer.setSample (0, 0, 1.0f);
        buffer.setSample (1, 0, 1.0f);
        test::renderInBlocks (*comp, buffer, 100);

        EXPECT_EQ (test::firstAbove (buffer.getReadPointer (0), 2000, 0.0f), latency);
        EXPECT_EQ (test::endOfSound (buffer.getReadPointer (1), 2000, 0.0f), latency + 1);
        EXPECT_GT (std::abs (buffer.getSample (0, latency)), 0.01f);
    }
}

TEST (EnvelopeEffects, OverCompensatorCompressesWithMakeUpAndNoKinkInItsCurve)
{
    OverCompensatorEffect comp;
    comp.setParam ("threshold", -20.0f);
    comp.setParam ("ratio", 4.0f);
    comp.setParam ("knee", 0.0f);
    comp.prepare (test::engineRate, 512);

    // A hard knee: unity up to the threshold, the ratio line above it.
    EXPECT_FLOAT_EQ (comp.curve (0.05f), 0.05f);
    // Full scale is 20 dB over the threshold, and 4:1 leaves 5 dB of that: -20 + 5 = -15 dB.
    EXPECT_NEAR (test::toDecibels (comp.curve (1.0f)), -15.0f, 0.01f);

    const int length = 26040 * 2;
    const auto tone = test::makeSine (200.0, test::engineRate, length, 1.0f);
    auto output = test::makeBuffer ({ tone, tone });
    test::renderInBlocks (comp, output, 512);

    // Full scale comes down by the curve's 15 dB and 60 % of that comes back as make-up, so
    // the peaks sit near -6 dB; without compression the make-up alone would lift them 9 dB.
    const auto peakDb = test::toDecibels (test::peak (output, 0, length / 2));
    EXPECT_GT (peakDb, -7.5f);
    EXPECT_LT (peakDb, -3.0f);

    // With a soft knee the curve's slope runs smoothly into the ratio line.
    comp.setParam ("knee", 30.0f);
    // No audio is rendered after the change, so the reset has to bring the new knee into the curve
    // before it is read.
    comp.reset();
    const auto kneeEnd = juce::Decibels::decibelsToGain (10.0f);
    // The change of output over the change of input, both in dB, for a step of 1 %: 1 is unity and
    // 0.25 is the 4:1 line. The knee starts at the threshold and ends 30 dB above it, at +10 dB,
    // so the slope is still near 1 at -19.9 dB.
    const auto slopeDb = [&] (float x)
    { return (test::toDecibels (comp.curve (x * 1.01f)) - test::toDecibels (comp.curve (x))) / test::toDecibels (1.01f); };
    EXPECT_NEAR (slopeDb (kneeEnd * 0.999f), 0.25f, 0.02f);
    EXPECT_NEAR (slopeDb (kneeEnd * 1.001f), 0.25f, 0.001f);
    EXPECT_NEAR (slopeDb (juce::Decibels::decibelsToGain (-19.9f)), 1.0f, 0.05f);
}

TEST (EnvelopeEffects, OverCompensatorDipsAfterAResetThenSettlesToTheDelayedInput)
{
    const int length = 26040 * 3;
    const auto tone = test::makeSine (150.0, test::engineRate, length, 0.9f);

    // The peak stage starts from 0 and the shaping stage from 1: the gain dips until they
    // meet, the more deeply the shorter the attack. At 0 dB threshold nothing is compressed.
    auto previousDip = 0.0f;
    for (const auto attack : { 0.0f, 20.0f, 99.0f })
    {
        SCOPED_TRACE (attack);
        auto comp = test::preparedEffect (EffectType::overCompensator, { { "threshold", 0.0f }, { "attack", attack } });
        auto output = test::makeBuffer ({ tone, tone });
        test::renderInBlocks (*comp, output, 512);

        auto dip = 1.0f;
        // Output and tone windows are shifted by the 156 samples of look-ahead, so they cover the
        // same piece of the wave and their ratio is the gain, although 5 ms is less than one cycle
        // of 150 Hz.
        for (int start = 0; start < 1000 * ms; start += 5 * ms)
            dip = std::fmin (dip, test::rms (output, 0, 156 + start, 5 * ms) / test::rms (tone.data() + start, 5 * ms));
        EXPECT_LT (dip, 0.999f);
        // The attacks run from short to long, so the lowest gain has to rise from one pass to the
        // next.
        EXPECT_GT (dip, previousDip);
        previousDip = dip;

        for (int i = length - 26040; i < length; ++i)
            ASSERT_NEAR (output.getSample (0, i), tone[(size_t) (i - 156)], 2.0e-3f) << i;
    }
    EXPECT_LT (previousDip, 1.0f);
}
