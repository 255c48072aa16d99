/*
 * Holds the strip compressor against slower models of the same gain law, and against itself under
 * other block sizes and groupings. In the models a signal passes from a smoothed mean square to
 * decibels, through a soft knee to a target gain, through attack or release smoothing, and back to
 * a factor on the samples. Mean square and gain carry over between blocks, so two compressors
 * agree only if they get the same amounts and samples in the same order. Comparisons with the
 * models are within rounding where the arithmetic differs, and bit for bit where only the grouping
 * does.
 */
#include "engine/mix/StripCompressor.h"

#include "engine/dsp/LevelConversions.h"

#include "support/SignalAnalysis.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr double engineRate = 26040.0;

// The compressor as it was written before its levels and gains were vectorised: one sample
// at a time through libm's log10 and exp.
struct ReferenceCompressor
{
    explicit ReferenceCompressor (double rate) : timeRate (rate)
    {
        // The glide lasts 651 samples at 26040 Hz (26040 * 0.025). Reset comes first because it
        // sets the length that later calls to setTargetValue use.
        amount.reset (static_cast<int> (std::floor (rate * 0.025f)));
        amount.setCurrentAndTargetValue (0.0f);
    }

    void process (juce::AudioBuffer<float>& buffer, int numSamples)
    {
        // The glide moves on by the whole block and its end value serves for every sample in it.
        // While the amount glides, the output therefore depends on the block size, and a
        // comparison needs equal blocks on both sides.
        const auto value = amount.skip (numSamples);
        // At an amount of exactly zero the samples stay untouched, and the detector and gain stand
        // still until the amount rises again.
        if (value == 0.0f)
            return;

        const auto a = juce::jlimit (0.0f, 1.0f, value);
        // An amount of 0.8 gives a ratio of 5, a threshold of -24 dB and a slope of -0.8. The
        // makeup would be 0.8 * 12 = 9.6 dB and is capped at 6. An amount of 0.3 gives 2.5, -9 dB,
        // -0.6 and 2.7 dB of makeup.
        const auto ratio = 1.0f + 5.0f * a;
        const auto threshold = -30.0f * a;
        const auto makeup = juce::jmin ((1.0f - 1.0f / ratio) * (-threshold * 0.5f), 6.0f);
        const auto slope = 1.0f / ratio - 1.0f;
        const auto rate = static_cast<float> (timeRate);
        // One-pole factors for time constants of 30 ms in the detector, 10 ms in the attack and
        // 120 ms in the release: after one time constant, 1/e of the distance is left.
        const auto detector = std::exp (-1.0f / (0.03f * rate));
        const auto attack = std::exp (-1.0f / (0.01f * rate));
        const auto release = std::exp (-1.0f / (0.12f * rate));

        auto* left = buffer.getWritePointer (0);
        auto* right = buffer.getWritePointer (1);
        for (int i = 0; i < numSamples; ++i)
        {
            const auto l = left[i];
            const auto r = right[i];
            // Both channels feed one detector, so they share one gain and the stereo balance
            // holds.
            meanSquare += ((l * l + r * r) * 0.5f - meanSquare) * (1.0f - detector);
            const auto power = juce::jmax (meanSquare, 0.0f);
            // Zero power has no logarithm, so it goes straight to the floor of -120 dB; tiny
            // powers are raised to that same floor.
            const auto level = power > 0.0f ? juce::jmax (10.0f * std::log10 (power), -120.0f) : -120.0f;
            const auto over = level - threshold;
            // The knee is 6 dB wide and joins the straight parts without a step: 3 dB below the
            // threshold it gives 0, at the threshold 9 / 12 = 0.75 dB, and 3 dB above it 36 / 12 =
            // 3 dB, the same as the straight line.
            const auto above = (over > -3.0f && over < 3.0f) ? (over + 3.0f) * (over + 3.0f) / 12.0f : juce::jmax (over, 0.0f);
            const auto target = above * slope;
            // Gains are zero or negative, so a gain above its target must fall further and takes
            // the attack; otherwise it recovers with the release.
            gainDb = target + (gainDb - target) * (gainDb > target ? attack : release);
            const auto totalDb = gainDb + makeup;
            // The factor is ln(10) / 20, which turns the exponential into 10 to the power dB / 20.
            const auto g = totalDb <= -100.0f ? 0.0f : std::exp (totalDb * 0.11512925465f);
            left[i] = l * g;
            right[i] = r * g;
        }
    }

    double timeRate;
    juce::SmoothedValue<float> amount;
    // Detector and gain carry over between calls. The gain leaves out the makeup, which is why
    // tests can compare it directly with getGainReductionDb().
    float meanSquare = 0.0f;
    float gainDb = 0.0f;
};

// The compressor as it was before its recursions became scans: in stretches of 64, the
// detector and the gain one sample at a time, the conversions as the compressor makes them.
struct StretchwiseCompressor
{
    explicit StretchwiseCompressor (double rate) : timeRate (rate)
    {
        amount.reset (static_cast<int> (std::floor (rate * 0.025f)));
        amount.setCurrentAndTargetValue (0.0f);
    }

    void process (juce::AudioBuffer<float>& buffer, int numSamples)
    {
        const auto value = amount.skip (numSamples);
        if (value == 0.0f)
            return;

        const auto a = juce::jlimit (0.0f, 1.0f, value);
        const auto ratio = 1.0f + 5.0f * a;
        const auto threshold = -30.0f * a;
        const auto makeup = juce::jmin ((1.0f - 1.0f / ratio) * (-threshold * 0.5f), 6.0f);
        const auto slope = 1.0f / ratio - 1.0f;
        const auto rate = static_cast<float> (timeRate);
        const auto detector = std::exp (-1.0f / (0.03f * rate));
        const auto attack = std::exp (-1.0f / (0.01f * rate));
        const auto release = std::exp (-1.0f / (0.12f * rate));
        const auto leak = 1.0f - detector;

        auto* left = buffer.getWritePointer (0);
        // A null right pointer marks a mono buffer from here on.
        auto* right = buffer.getNumChannels() > 1 ? buffer.getWritePointer (1) : nullptr;
        float levels[64], gains[64];
        // Stretches are counted from the start of the block, not of the stream: a block of 65 is
        // worked as 64 samples and then 1.
        for (int start = 0; start < numSamples; start += 64)
        {
            const auto m = juce::jmin (64, numSamples - start);
            auto* l = left + start;
            auto* r = right != nullptr ? right + start : nullptr;
            // A sample too loud to square counts as silence, as a non-finite one.
            for (int i = 0; i < m; ++i)
            {
                // The comparison is negated so that NaN, which fails every comparison, is silenced
                // too. The limit leaves room for the sum of both channels: two squares of 1e38
                // make 2e38, still below the largest float of about 3.4e38.
                if (! (std::abs (l[i]) <= 1.0e19f))
                    l[i] = 0.0f;
                if (r != nullptr && ! (std::abs (r[i]) <= 1.0e19f))
                    r[i] = 0.0f;
            }
            auto ms = meanSquare;
            for (int i = 0; i < m; ++i)
            {
                const auto x = l[i];
                // Mono counts its sample twice, so the mean of the two squares is simply its own
                // square.
                const auto y = r != nullptr ? r[i] : x;
                ms += ((x * x + y * y) * 0.5f - ms) * leak;
                levels[i] = ms;
            }
            // The detector feeds on its own last value, so one non-finite result would stay for
            // good; it starts again from zero instead.
            meanSquare = std::isfinite (ms) ? ms : 0.0f;
            // The array is converted in place: it holds mean squares before this call and decibels
            // after it, as the gain loop below expects.
            tulo::levelConversions::meanSquaresToDecibels (levels, m);
            auto g = gainDb;
            for (int i = 0; i < m; ++i)
            {
                const auto over = levels[i] - threshold;
                const auto above = (over > -3.0f && over < 3.0f) ? (over + 3.0f) * (over + 3.0f) / 12.0f : juce::jmax (over, 0.0f);
                const auto target = above * slope;
                g = target + (g - target) * (g > target ? attack : release);
                // Makeup goes only into the gain that is applied. Added to g itself, it would feed
                // back into the smoothing and build up from sample to sample.
                gains[i] = g + makeup;
            }
            gainDb = std::isfinite (g) ? g : 0.0f;
            tulo::levelConversions::decibelsToGains (gains, m);
            for (int i = 0; i < m; ++i)
            {
                // The samples are scaled last, after the detector has read the whole stretch, so
                // the compressor never measures its own output.
                l[i] *= gains[i];
                if (r != nullptr)
                    r[i] *= gains[i];
            }
        }
    }

    double timeRate;
    juce::SmoothedValue<float> amount;
    float meanSquare = 0.0f;
    float gainDb = 0.0f;
};

// Bursts of noise between near-silence, so that the detector attacks, releases and falls to
// the floor, and the knee is crossed both ways.
juce::AudioBuffer<float> bursts (int length)
{
    juce::AudioBuffer<float> input (2, length);
    const auto noise = tulo::test::makeNoise (length, 1.0f, 21);
    for (int i = 0; i < length; ++i)
    {
        // The level changes every 2000 samples in a cycle of three: 0.9 for samples 0 to 1999,
        // 0.05 up to 3999, 1e-7 up to 5999, then 0.9 again.
        const auto envelope = (i / 2000) % 3 == 0 ? 0.9f : ((i / 2000) % 3 == 1 ? 0.05f : 1.0e-7f);
        input.setSample (0, i, noise[(size_t) i] * envelope);
        // The right channel plays the same noise backwards at half the level, so the detector has
        // to combine two different signals.
        input.setSample (1, i, noise[(size_t) (length - 1 - i)] * envelope * 0.5f);
    }
    return input;
}
} // namespace

// The compressor gives the output of the plain per-sample implementation within float
// rounding, at any block size and while its amount glides.
TEST (StripCompressor, MatchesThePlainImplementationAtAnyBlockSize)
{
    constexpr int length = 20000;
    const auto input = bursts (length);
    for (const int blockSize : { 1, 7, 128, 2048 })
    {
        SCOPED_TRACE (testing::Message() << "blocks of " << blockSize);
        tulo::StripCompressor compressor;
        compressor.prepare (engineRate);
        ReferenceCompressor reference (engineRate);
        // Both jump straight to 0.8 without a glide, so they start from the same curve.
        compressor.setAmountNow (0.8f);
        reference.amount.setCurrentAndTargetValue (0.8f);

        juce::AudioBuffer<float> out (2, blockSize), expected (2, blockSize);
        float worst = 0.0f;
        for (int done = 0; done < length; done += blockSize)
        {
            const auto n = juce::jmin (blockSize, length - done);
            // True for one block only, the first that starts at or after sample 10000: sample
            // 10003 with blocks of 7, sample 10240 with blocks of 2048. Both sides get the new
            // target before that block, so their glides stay in step.
            if (done >= length / 2 && done - blockSize < length / 2)
            {
                compressor.setAmountTarget (0.3f);
                reference.amount.setTargetValue (0.3f);
            }
            for (int c = 0; c < 2; ++c)
            {
                out.copyFrom (c, 0, input, c, done, n);
                expected.copyFrom (c, 0, input, c, done, n);
            }
            compressor.process (out, n);
            reference.process (expected, n);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < n; ++i)
                {
                    // Relative to the sample's own size, down to the floor of float rounding.
                    const auto scale = juce::jmax (std::abs (expected.getSample (c, i)), 1.0e-6f);
                    worst = juce::jmax (worst, std::abs (out.getSample (c, i) - expected.getSample (c, i)) / scale);
                }
        }
        // The limit is relative, about 17 times the float epsilon. The gain in decibels has its
        // own, absolute limit below.
        EXPECT_LT (worst, 2.0e-6f);
        EXPECT_NEAR (compressor.getGainReductionDb(), reference.gainDb, 1.0e-4f);
    }
}

// A sample so loud that its square overflows must not leave the compressor silent or NaN.
TEST (StripCompressor, RecoversAfterAnOverflowingSample)
{
    tulo::StripCompressor compressor;
    compressor.prepare (engineRate);
    compressor.setAmountNow (0.5f);
    juce::AudioBuffer<float> buffer (2, 4096);
    const auto noise = tulo::test::makeNoise (4096, 0.5f, 4);
    for (int c = 0; c < 2; ++c)
        buffer.copyFrom (c, 0, noise.data(), 4096);
    // The square of 3e19 is 9e38, beyond the float range, while the sample itself is still finite.
    buffer.setSample (0, 10, 3.0e19f);
    compressor.process (buffer, 4096);
    // What follows the overflow may be lost for a moment, but is not blown up.
    for (int c = 0; c < 2; ++c)
        EXPECT_LE (buffer.getMagnitude (c, 10, 4096 - 10), 1.0f);

    for (int c = 0; c < 2; ++c)
        buffer.copyFrom (c, 0, noise.data(), 4096);
    compressor.process (buffer, 4096);
    EXPECT_TRUE (tulo::test::allFinite (buffer));
    // Finite output could still be silence, so the second half of the second pass must also carry
    // a real level.
    EXPECT_GT (buffer.getRMSLevel (0, 2048, 2048), 0.1f);
}

namespace
{
// Signals that drive the detector and the gain every way they can go.
juce::AudioBuffer<float> signalFor (const std::string& name, int length)
{
    const auto noise = tulo::test::makeNoise (length, 1.0f, 33);
    const auto other = tulo::test::makeNoise (length, 1.0f, 34);
    juce::AudioBuffer<float> input (2, length);
    for (int i = 0; i < length; ++i)
    {
        // A name that matches no branch keeps this zero, which is how "silence" gets its signal. A
        // misspelt name would give silence too.
        auto gain = 0.0f;
        if (name == "steady noise")
            gain = 0.5f;
        else if (name == "transient and release")
            gain = i >= 2000 && i < 2600 ? 1.0f : 0.03f;
        else if (name == "crossing the threshold")
            // A tremolo around the threshold: attack and release take turns every few ms.
            gain = 0.12f * (1.0f + 0.9f * std::sin (static_cast<float> (i) * 0.02f));
        else if (name == "denormal-small")
            gain = 1.0e-39f;
        // At 1e-39 the products lie below the smallest normal float, about 1.2e-38, so the samples
        // are denormal or zero.
        input.setSample (0, i, noise[(size_t) i] * gain);
        input.setSample (1, i, other[(size_t) i] * gain * 0.7f);
    }
    if (name == "non-finite samples")
    {
        // Both channels are refilled with audible noise, because the loop above left them at zero
        // for this name; the bad samples then sit within a running signal.
        for (int i = 0; i < length; ++i)
            for (int c = 0; c < 2; ++c)
                input.setSample (c, i, noise[(size_t) i] * 0.4f);
        // The bad samples fall in neighbouring places on different channels, and again later on.
        // The highest index written is 4000, so the length must be greater than that.
        input.setSample (0, 300, std::numeric_limits<float>::quiet_NaN());
        input.setSample (1, 301, std::numeric_limits<float>::infinity());
        input.setSample (0, 1500, -std::numeric_limits<float>::infinity());
        // Its square would overflow: it counts as silence.
        input.setSample (1, 4000, 3.0e19f);
    }
    return input;
}
} // namespace

// Every signal, in one or two channels and blocks of every length, gives the stretch-wise
// implementation's output within float rounding: within −120 dB of full scale.
TEST (StripCompressor, MatchesTheStretchwiseImplementationOnEverySignal)
{
    constexpr int length = 9000;
    for (const std::string name : { "steady noise", "transient and release", "crossing the threshold", "silence", "denormal-small", "non-finite samples" })
        for (const int channels : { 2, 1 })
            for (const int blockSize : { 1, 7, 63, 64, 65, 128 })
            {
                SCOPED_TRACE (testing::Message() << name << ", " << channels << " channels, blocks of " << blockSize);
                const auto input = signalFor (name, length);
                tulo::StripCompressor compressor;
                compressor.prepare (engineRate);
                StretchwiseCompressor reference (engineRate);
                compressor.setAmountNow (0.7f);
                reference.amount.setCurrentAndTargetValue (0.7f);

                juce::AudioBuffer<float> out (channels, length), expected (channels, length);
                for (int c = 0; c < channels; ++c)
                {
                    out.copyFrom (c, 0, input, c, 0, length);
                    expected.copyFrom (c, 0, input, c, 0, length);
                }
                for (int done = 0; done < length; done += blockSize)
                {
                    const auto n = juce::jmin (blockSize, length - done);
                    // These buffers refer to the memory of out and expected, so processing a view
                    // writes its result into the full-length buffer compared at the end.
                    juce::AudioBuffer<float> outBlock (out.getArrayOfWritePointers(), channels, done, n);
                    juce::AudioBuffer<float> expectedBlock (expected.getArrayOfWritePointers(), channels, done, n);
                    compressor.process (outBlock, n);
                    reference.process (expectedBlock, n);
                }
                EXPECT_LT (tulo::test::largestDifferenceDb (out, expected), -120.0f);
                EXPECT_NEAR (compressor.getGainReductionDb(), reference.gainDb, 1.0e-3f);
            }
}

// What a listener hears: a tone stepped up past the threshold is held down by the ratio
// within a few attack times, and lets go with the release when it steps back.
TEST (StripCompressor, HoldsAStepDownByTheRatioAndReleasesIt)
{
    // The step at sample 12800 and the step back at 25600 are both multiples of 64, so the level
    // changes exactly between blocks 199 and 200 and between blocks 399 and 400.
    constexpr int length = 64 * 800;
    const auto stepAt = length / 4, backAt = length / 2;
    auto tone = tulo::test::makeSine (440.0, engineRate, length, 1.0f);
    for (int i = 0; i < length; ++i)
        tone[(size_t) i] *= i >= stepAt && i < backAt ? 0.5f : 0.02f;
    juce::AudioBuffer<float> buffer (2, length);
    for (int c = 0; c < 2; ++c)
        buffer.copyFrom (c, 0, tone.data(), length);

    tulo::StripCompressor compressor;
    compressor.prepare (engineRate);
    compressor.setAmountNow (1.0f); // 6:1 from −30 dB, 6 dB of makeup
    std::vector<float> reduction;
    for (int done = 0; done < length; done += 64)
    {
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, done, 64);
        compressor.process (block, 64);
        // Entry b holds the reduction after block b, so a sample position divided by 64 gives its
        // index.
        reduction.push_back (compressor.getGainReductionDb());
    }

    // The loud part sits at −9 dB RMS: 21 dB over, 17.5 dB down at 6:1.
    const auto held = reduction[(size_t) (backAt / 64 - 1)];
    EXPECT_NEAR (held, -17.5f, 0.5f);
    const auto rmsDb = [&] (int from)
    { return juce::Decibels::gainToDecibels (buffer.getRMSLevel (0, from, 2000)); };
    // Input level, less the reduction, plus the makeup: about -20.5 dB. The window is the last
    // 2000 samples of the loud part, when the attack has long settled.
    EXPECT_NEAR (rmsDb (backAt - 2000), -9.03f - 17.5f + 6.0f, 0.5f);

    // After the step back the reduction falls off by the release (0.12 s) behind the
    // detector (0.03 s): less than half left after 0.3 s, nothing to hear after a second.
    const auto after = [&] (double seconds)
    { return reduction[(size_t) (backAt / 64 + static_cast<int> (seconds * engineRate / 64))]; };
    // Reductions are negative, so "less than" means more reduction: after 50 ms over 60 % of it
    // must still be there, below about -10.5 dB. The later checks limit it from the other side.
    EXPECT_LT (after (0.05), held * 0.6f);
    EXPECT_GT (after (0.3), held * 0.5f);
    EXPECT_LT (after (0.3), 0.0f);
    EXPECT_GT (after (0.9), -0.2f);
}

// However the stream is cut into blocks, every signal comes out with the same bits: the
// detector's groups of eight fall on the same samples of the stream.
TEST (StripCompressor, GivesTheSameBitsAtEveryBlockSize)
{
    constexpr int length = 9000;
    const auto render = [] (const juce::AudioBuffer<float>& input, int blockSize)
    {
        tulo::StripCompressor compressor;
        compressor.prepare (engineRate);
        // The amount is set without a glide. A gliding amount would be read once per block and
        // make the output depend on the block size.
        compressor.setAmountNow (0.7f);
        // A full copy, so each rendering starts from the same untouched input.
        juce::AudioBuffer<float> out (input);
        for (int done = 0; done < length; done += blockSize)
        {
            const auto n = juce::jmin (blockSize, length - done);
            juce::AudioBuffer<float> block (out.getArrayOfWritePointers(), out.getNumChannels(), done, n);
            compressor.process (block, n);
        }
        return out;
    };
    for (const std::string name : { "steady noise", "transient and release", "crossing the threshold", "denormal-small", "non-finite samples" })
    {
        const auto input = signalFor (name, length);
        const auto reference = render (input, 512);
        // The sizes lie on both sides of 8 and 64, and odd ones such as 3, 7 and 333 move the
        // block edges across the groups of eight.
        for (const int blockSize : { 1, 3, 7, 8, 63, 65, 128, 333 })
        {
            SCOPED_TRACE (testing::Message() << name << ", blocks of " << blockSize);
            const auto out = render (input, blockSize);
            for (int c = 0; c < 2; ++c)
                EXPECT_EQ (std::memcmp (out.getReadPointer (c), reference.getReadPointer (c), sizeof (float) * (size_t) length), 0);
        }
    }
}

namespace
{
/** The gain's recursion as one loop, the curve worked out beside it: the bits to match. */
float followOneLoop (const tulo::stripGain::Curve& curve, const float* levels, float g, float* gains, int m)
{
    for (int i = 0; i < m; ++i)
    {
        // The curve is worked out from the level alone; only g links one sample to the next.
        const auto over = levels[i] - curve.threshold;
        const auto above = (over > -3.0f && over < 3.0f) ? (over + 3.0f) * (over + 3.0f) / 12.0f : juce::jmax (over, 0.0f);
        const auto target = above * curve.slope;
        g = target + (g - target) * (g > target ? curve.attack : curve.release);
        gains[i] = g + curve.makeup;
    }
    // The state goes back without makeup, so the caller can hand it to the next stretch as it is.
    return g;
}
} // namespace

// Feeds the same levels to the gain follower and to the plain loop, stretch by stretch, with each
// side passing on its own state, so an early difference would carry through to the end.
TEST (StripCompressor, GainPassesGiveTheOneLoopsBits)
{
    const auto rate = static_cast<float> (engineRate);
    const auto attack = std::exp (-1.0f / (0.01f * rate)), release = std::exp (-1.0f / (0.12f * rate));
    // The fixed seed makes every run test the same levels.
    juce::Random random (3);
    for (const auto amount : { 0.05f, 0.4f, 1.0f })
    {
        const auto ratio = 1.0f + 5.0f * amount, threshold = -30.0f * amount;
        // The values follow the order threshold, slope, makeup, attack, release. An amount of 0.05
        // gives -1.5 dB, -0.2 and 0.15 dB; an amount of 1 gives -30 dB, about -0.83 and the capped
        // 6 dB.
        const tulo::stripGain::Curve curve { threshold, 1.0f / ratio - 1.0f, juce::jmin ((1.0f - 1.0f / ratio) * (-threshold * 0.5f), 6.0f), attack, release };
        // Levels through the knee, far above and below it, the floor, and exact knee edges.
        std::vector<float> levels (6000);
        for (size_t i = 0; i < levels.size(); ++i)
        {
            // The kind of level changes every 500 samples, so the four kinds come round three
            // times in 6000.
            const auto phase = (int) (i / 500) % 4;
            levels[i] = phase == 0   ? threshold + 6.0f * (random.nextFloat() - 0.5f) * 2.0f
                        : phase == 1 ? -120.0f
                        : phase == 2 ? threshold + (i % 2 == 0 ? 3.0f : -3.0f)
                                     : -60.0f + 70.0f * random.nextFloat();
        }
        for (const auto stretch : { 64, 1, 13 })
        {
            std::vector<float> gains (levels.size()), expected (levels.size());
            float g = 0.0f, expectedG = 0.0f;
            for (size_t start = 0; start < levels.size(); start += (size_t) stretch)
            {
                // The last stretch may be short: with 64, 93 full ones leave 48 samples; with 13,
                // 461 leave 7.
                const auto m = (int) std::min ((size_t) stretch, levels.size() - start);
                g = tulo::stripGain::follow (curve, levels.data() + start, g, gains.data() + start, m);
                expectedG = followOneLoop (curve, levels.data() + start, expectedG, expected.data() + start, m);
            }
            EXPECT_EQ (std::memcmp (gains.data(), expected.data(), gains.size() * sizeof (float)), 0) << amount << ", stretch " << stretch;
            // The returned state is compared as well, since it is what the next stretch would
            // start from.
            EXPECT_EQ (std::memcmp (&g, &expectedG, sizeof g), 0) << amount;
        }
    }
}

// Compressors side by side, each with its own curve and levels, give each the one loop's bits,
// whatever their number and the stretch.
TEST (StripCompressor, GainLanesGiveEachTheOneLoopsBits)
{
    const auto rate = static_cast<float> (engineRate);
    const auto attack = std::exp (-1.0f / (0.01f * rate)), release = std::exp (-1.0f / (0.12f * rate));
    constexpr int length = 3000;
    // The numbers of lanes include multiples of eight and others, so full groups and leftovers
    // both occur.
    for (const auto lanes : { 1, 3, 8, 11, 16 })
        for (const auto stretch : { 64, 1, 13 })
        {
            SCOPED_TRACE (testing::Message() << lanes << " lanes, stretch " << stretch);
            juce::Random random (5 + lanes);
            std::vector<tulo::stripGain::Curve> curves;
            std::vector<std::vector<float>> levels, gains, expected;
            std::vector<float> g, expectedG;
            for (int k = 0; k < lanes; ++k)
            {
                // Each lane gets its own amount, from 0.05 in lane 0 to about 0.94 in lane 15, so
                // a curve used for the wrong lane changes the result.
                const auto amount = 0.05f + 0.95f * (float) k / 16.0f;
                const auto ratio = 1.0f + 5.0f * amount, threshold = -30.0f * amount;
                curves.push_back ({ threshold, 1.0f / ratio - 1.0f, juce::jmin ((1.0f - 1.0f / ratio) * (-threshold * 0.5f), 6.0f), attack, release });
                // Through the knee, far above and below it, the floor and the knee's edges.
                std::vector<float> lane ((size_t) length);
                for (size_t i = 0; i < lane.size(); ++i)
                {
                    // Adding k shifts the cycle by one step per lane: at sample 0, lanes 0 to 3
                    // are in the knee, on the floor, at the edges and in the wide range.
                    // Neighbours therefore attack and release at different times.
                    const auto phase = (int) (i / 300 + (size_t) k) % 4;
                    lane[i] = phase == 0   ? threshold + 12.0f * (random.nextFloat() - 0.5f)
                              : phase == 1 ? -120.0f
                              : phase == 2 ? threshold + (i % 2 == 0 ? 3.0f : -3.0f)
                                           : -60.0f + 70.0f * random.nextFloat();
                }
                levels.push_back (lane);
                gains.emplace_back ((size_t) length);
                expected.emplace_back ((size_t) length);
                // Lanes start from different gains, 0 dB, -1 dB, -2 dB and so on, which shows a
                // state read from the wrong lane.
                g.push_back (-1.0f * (float) k);
            }
            // Copied before the first stretch, because g is then updated in place by followLanes.
            expectedG = g;

            for (int start = 0; start < length; start += stretch)
            {
                const auto m = std::min (stretch, length - start);
                // The rows are built anew for each stretch, as they point to its first sample in
                // each lane.
                std::vector<const float*> levelRows;
                std::vector<float*> gainRows;
                for (int k = 0; k < lanes; ++k)
                {
                    levelRows.push_back (levels[(size_t) k].data() + start);
                    gainRows.push_back (gains[(size_t) k].data() + start);
                    expectedG[(size_t) k] = followOneLoop (curves[(size_t) k], levels[(size_t) k].data() + start, expectedG[(size_t) k],
                                                           expected[(size_t) k].data() + start, m);
                }
                // One call moves all lanes on by m samples, while the loop above has taken the
                // plain version through the same samples lane by lane.
                tulo::stripGain::followLanes (curves.data(), levelRows.data(), g.data(), gainRows.data(), lanes, m);
            }
            for (int k = 0; k < lanes; ++k)
            {
                EXPECT_EQ (std::memcmp (gains[(size_t) k].data(), expected[(size_t) k].data(), sizeof (float) * (size_t) length), 0) << "lane " << k;
                EXPECT_EQ (std::memcmp (&g[(size_t) k], &expectedG[(size_t) k], sizeof (float)), 0) << "lane " << k;
            }
        }
}

// Compressors run side by side, each with its own amount on its own signal, in one or two
// channels, give the bits each gives alone, at every block size.
TEST (StripCompressor, SideBySideGivesEachTheBitsItGivesAlone)
{
    constexpr int length = 4500;
    const std::string names[] = { "steady noise", "transient and release", "crossing the threshold", "silence", "denormal-small", "non-finite samples" };
    constexpr int count = 9;
    for (const int blockSize : { 1, 7, 128, 512 })
    {
        SCOPED_TRACE (testing::Message() << "blocks of " << blockSize);
        std::vector<std::unique_ptr<tulo::StripCompressor>> together, alone;
        std::vector<juce::AudioBuffer<float>> inputs, outputs, expected;
        for (int k = 0; k < count; ++k)
        {
            // Both sets get the same calls in the same order, so any later difference comes from
            // how they are processed.
            for (auto* set : { &together, &alone })
            {
                set->push_back (std::make_unique<tulo::StripCompressor>());
                set->back()->prepare (engineRate);
                // One at 0 does nothing at all; one glides.
                set->back()->setAmountNow (k == 4 ? 0.0f : 0.1f * (float) (k + 1));
                if (k == 6)
                    set->back()->setAmountTarget (0.2f);
            }
            // Nine compressors share six signals, so 6, 7 and 8 repeat the first three with other
            // amounts. Numbers 2, 5 and 8 are mono, which mixes channel counts within one call.
            const auto input = signalFor (names[(size_t) k % std::size (names)], length);
            const auto channels = k % 3 == 2 ? 1 : 2;
            inputs.emplace_back (channels, length);
            for (int c = 0; c < channels; ++c)
                inputs.back().copyFrom (c, 0, input, c, 0, length);
            outputs.push_back (inputs.back());
            expected.push_back (inputs.back());
        }

        for (int done = 0; done < length; done += blockSize)
        {
            const auto n = juce::jmin (blockSize, length - done);
            std::vector<juce::AudioBuffer<float>> views;
            // Pointers to the elements are taken while the vector is being filled. Without the
            // reserve it could move them as it grows and leave the earlier pointers dangling.
            views.reserve (count);
            std::vector<juce::AudioBuffer<float>*> viewPointers;
            std::vector<tulo::StripCompressor*> compressors;
            for (int k = 0; k < count; ++k)
            {
                auto& out = outputs[(size_t) k];
                views.emplace_back (out.getArrayOfWritePointers(), out.getNumChannels(), done, n);
                viewPointers.push_back (&views.back());
                compressors.push_back (together[(size_t) k].get());
                // The lone compressor works on its own copy of the input, cut at the same places,
                // so its glide also advances by the same n.
                juce::AudioBuffer<float> block (expected[(size_t) k].getArrayOfWritePointers(), expected[(size_t) k].getNumChannels(), done, n);
                alone[(size_t) k]->process (block, n);
            }
            tulo::StripCompressor::processSideBySide (compressors.data(), viewPointers.data(), count, n, n);
        }

        for (int k = 0; k < count; ++k)
        {
            for (int c = 0; c < outputs[(size_t) k].getNumChannels(); ++c)
                EXPECT_EQ (std::memcmp (outputs[(size_t) k].getReadPointer (c), expected[(size_t) k].getReadPointer (c), sizeof (float) * (size_t) length), 0)
                    << "compressor " << k << ", channel " << c;
            // The reduction is state that the samples may not reveal, for instance when the signal
            // is silent, so its bits are compared separately.
            EXPECT_EQ (std::bit_cast<std::uint32_t> (together[(size_t) k]->getGainReductionDb()), std::bit_cast<std::uint32_t> (alone[(size_t) k]->getGainReductionDb()))
                << "compressor " << k;
        }
    }
}
