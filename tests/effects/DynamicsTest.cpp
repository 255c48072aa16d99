/*
 * Renders test signals through the compressor and the limiter and holds the results against
 * reference code or against levels worked out by hand. Two reference compressors live here: one
 * takes a sample through every stage before the next and has to agree within −120 dB, the other
 * runs whole passes over short stretches and has to agree in its bits. Both keep filter state
 * between calls, so a test has to feed them the blocks in stream order, cut where the effect's own
 * blocks are cut. The remaining tests check single promises: the release memory, the ratio, the
 * parameters Auto leaves out, the meter and the limiter's ceiling.
 */
#include "EffectTestSupport.h"

#include "effects/EffectMath.h"
#include "effects/dynamics/CompressorEffect.h"
#include "engine/dsp/LevelConversions.h"
#include "support/SignalAnalysis.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace tulo;

namespace
{
// A quiet passage, a loud burst and a quiet tail: what makes attack and release audible.
juce::AudioBuffer<float> burst()
{
    // The loud part covers samples 6000 to 13999 and peaks at 0.05 * 16 = 0.8. Tests that measure
    // from sample 11000 rely on it having lasted 5000 samples by then, so that the attack has
    // settled.
    const int length = 26040;
    auto sine = test::makeSine (220.0, test::engineRate, length, 0.05f);
    for (int i = 6000; i < 14000; ++i)
        sine[(size_t) i] *= 16.0f;
    return test::makeBuffer ({ sine, sine });
}

// Both effects get their own copy of the same burst, since rendering overwrites the buffer. The
// effects keep the state the burst leaves in them, so a second comparison of the same pair needs a
// reset first.
bool sameRender (Effect& a, Effect& b)
{
    auto x = burst();
    auto y = burst();
    test::renderInBlocks (a, x, 512);
    test::renderInBlocks (b, y, 512);
    return test::identical (x, y);
}
/** The QVX160 worked out one sample at a time, each stage after the other, for the settings it
    is made with held fixed: the compressor's fused loop must give these samples within float
    rounding (its clone for processors with FMA rounds some products once instead of twice). */
class SampleBySampleCompressor
{
public:
    struct Settings
    {
        // The tests fill these by position, so the order of the fields matters: { -24, 4, 3 } sets
        // threshold, ratio and output and leaves the rest at the defaults. Attack, release and
        // knee count only while manual is true.
        float thresholdDb = -12.0f, ratio = 4.0f, outputDb = 0.0f;
        bool manual = false;
        float attackMs = 10.0f, releaseMs = 100.0f, kneeDb = 0.0f;
    };

    SampleBySampleCompressor (Settings s, double sampleRate) : settings (s), rate (sampleRate) {}

    void process (juce::AudioBuffer<float>& buffer, int n)
    {
        // Auto has a hard knee whatever the setting says.
        const auto kneeDb = settings.manual && settings.kneeDb > 0.0f ? settings.kneeDb : 0.0f;
        // A coefficient is the share of the old state that stays after one sample, so the updates
        // below move by 1 − coefficient of the distance to the new value.
        const auto detectorCoefficient = effectMath::onePoleCoefficient (0.03, rate);
        const auto colourCoefficient = effectMath::onePoleCoefficient (0.0008, rate);
        const auto meterCoefficient = effectMath::onePoleCoefficient (0.3, rate);
        // The floor of 0.01 ms keeps the time constants above zero; std::fmax also picks it when
        // the setting is NaN.
        const auto manualAttack = effectMath::onePoleCoefficientForMs (std::fmax (settings.attackMs, 0.01f), rate);
        const auto manualRelease = effectMath::onePoleCoefficientForMs (std::fmax (settings.releaseMs, 0.01f), rate);
        // The share of the overshoot to take away, as a negative number: ratio 4 gives 0.25 − 1 =
        // −0.75, so 12 dB over the threshold asks for −9 dB. A ratio below 1 counts as 1 and gives
        // 0, so the slope never turns into a boost.
        const auto slope = 1.0f / std::fmax (settings.ratio, 1.0f) - 1.0f;
        const auto msPerSample = static_cast<float> (1000.0 / rate);
        // The comparison is false for NaN, so NaN comes out as the floor.
        const auto atLeast = [] (float value, float floor)
        { return value > floor ? value : floor; };
        // Auto's cheaper coefficient, 1 − 1 / (time in samples), without an exponential. At 26040
        // Hz, 10 ms is 260.4 samples and gives about 0.99616. A time shorter than one sample would
        // go negative and is held at 0, which jumps straight to the target.
        const auto linear = [this, atLeast] (float ms)
        { return atLeast (1.0f - 1.0f / (ms * 0.001f * static_cast<float> (rate)), 0.0f); };

        // This has to come before the first square: a NaN taken into the detector would stay in
        // its recursion for good. The limit of 1.0e19 in the loop below leaves room for two
        // channels, as 1.0e38 + 1.0e38 is still under the largest float, about 3.4e38.
        effectMath::zeroNonFinite (buffer, 2, n);
        auto* l = buffer.getWritePointer (0);
        auto* r = buffer.getNumChannels() > 1 ? buffer.getWritePointer (1) : nullptr;
        // A sample too loud to square counts as silence, as a non-finite one.
        for (int i = 0; i < n; ++i)
            for (auto* x : { l + i, r != nullptr ? r + i : nullptr })
                if (x != nullptr && ! (std::abs (*x) <= 1.0e19f))
                    *x = 0.0f;
        for (int i = 0; i < n; ++i)
        {
            // Both inputs are read before either channel is overwritten, because one gain, worked
            // out from the two together, is applied to both.
            const auto inLeft = l[i];
            // Mono counts as two equal channels, so the mean below comes to the plain square and
            // the same threshold holds.
            const auto inRight = r != nullptr ? r[i] : inLeft;
            detector += ((inLeft * inLeft + inRight * inRight) * 0.5f - detector) * (1.0f - detectorCoefficient);
            auto level = detector;
            levelConversions::meanSquaresToDecibels (&level, 1);

            const auto overshoot = level - settings.thresholdDb;
            auto effective = atLeast (overshoot, 0.0f);
            // The parabola meets the hard curve at both ends of the knee. With a knee of 12 dB an
            // overshoot of −6 gives 0, 0 gives 36 / 24 = 1.5 and +6 gives 144 / 24 = 6. The lower
            // limit on the width keeps the division away from a knee of next to nothing.
            if (kneeDb > 0.0001f && overshoot > -kneeDb * 0.5f && overshoot < kneeDb * 0.5f)
                effective = (overshoot + kneeDb * 0.5f) * (overshoot + kneeDb * 0.5f) / (2.0f * kneeDb);
            const auto target = effective * slope;

            // Manual uses these as they are for the whole call; Auto replaces both at each sample.
            auto attack = manualAttack, release = manualRelease;
            if (! settings.manual)
            {
                // The memory fills from 0 to 1 in 250 ms above the threshold and empties in 500 ms
                // below it. A detector level that stays over for 50 ms leaves 0.2, which makes the
                // release 80 + 320 * 0.2 = 144 ms; from 250 ms on it is the full 400 ms.
                memory = effective > 0.0f ? juce::jmin (memory + msPerSample / 250.0f, 1.0f) : atLeast (memory - msPerSample / 500.0f, 0.0f);
                // The further over the threshold, the faster the attack: 1 dB over gives 150 / 5 =
                // 30 ms, 11 dB over gives 10 ms, and from 46 dB on it stays at 3 ms.
                attack = linear (juce::jlimit (3.0f, 30.0f, 150.0f / (effective + 4.0f)));
                release = linear (80.0f + 320.0f * memory);
            }
            // The change is zero or negative, so a target below it means more reduction and takes
            // the attack; going from −3 towards −6 dB is an attack, going back a release. The
            // coefficient scales the distance still left.
            change = target + (change - target) * (target < change ? attack : release);

            // The output level goes into a copy only. The recursion and the colour's weight go on
            // reading the reduction alone, so turning up the output does not count as compression.
            auto gain = change + settings.outputDb;
            levelConversions::decibelsToGains (&gain, 1);
            // The colour grows with the reduction: at −10 dB its weight is 1.6.
            const auto weight = 1.0f + 0.06f * std::abs (change);
            // Adds a square and a cube of the signal, mixed with a slowly following copy of
            // itself. Only v is limited to ±1, so what is added stays within 0.0215 times the
            // weight while y itself passes unclipped. Each channel needs its own state, or one
            // would colour the other.
            const auto colour = [&] (float y, float& state)
            {
                state += (y - state) * (1.0f - colourCoefficient);
                const auto v = juce::jlimit (-1.0f, 1.0f, 0.8f * state + y);
                return y + 0.0015f * weight * v * v + 0.02f * weight * v * v * v;
            };
            l[i] = colour (l[i] * gain, colourState[0]);
            // The meter reads the finished output, after gain and colour. In stereo it takes the
            // mean of the two powers, as the detector does with the input.
            auto power = l[i] * l[i];
            if (r != nullptr)
            {
                r[i] = colour (r[i] * gain, colourState[1]);
                power = (power + r[i] * r[i]) * 0.5f;
            }
            meter += (power - meter) * (1.0f - meterCoefficient);
        }
        // The recursions shrink towards zero in silence without ending there, so tiny leftovers
        // are dropped once at the end of a call. The release memory needs no such step: it goes
        // down by a fixed amount and stops at exactly 0.
        detector = effectMath::flushed (detector);
        change = effectMath::flushed (change);
        for (auto& state : colourState)
            state = effectMath::flushed (state);
        meter = effectMath::flushed (meter);
    }

    float meterDb() const
    {
        const auto level = effectMath::meanSquareDb (meter);
        // Both comparisons fail for NaN, so a level that is NaN, infinite or far out of range
        // reads as −120, the same as a meter at rest.
        return level >= -200.0f && level <= 200.0f ? level : -120.0f;
    }

private:
    Settings settings;
    double rate;
    // State carried from call to call. The detector and the meter are mean squares, the change is
    // in dB and not above 0, and the memory stays within 0 to 1.
    float detector = 0.0f, change = 0.0f, memory = 0.0f, meter = 0.0f;
    float colourState[2] {};
};
} // namespace

TEST (Dynamics, CompressorGivesTheSampleBySampleResultWithinRounding)
{
    using Settings = SampleBySampleCompressor::Settings;
    struct Case
    {
        const char* name;
        Settings settings;
        int channels, blockSize;
    };
    // After the name come threshold, ratio and output, then where given the manual flag, attack,
    // release and knee; the last two numbers are channels and block size. None of the block sizes
    // divides the 78120 samples, so each case also ends on a shorter block.
    const Case cases[] = {
        { "auto", { -24.0f, 4.0f, 3.0f }, 2, 128 },
        { "auto, hard", { -36.0f, 40.0f, -6.0f }, 2, 37 },
        { "manual", { -20.0f, 6.0f, 0.0f, true, 2.0f, 300.0f, 0.0f }, 2, 512 },
        { "manual, soft knee", { -18.0f, 3.0f, 2.0f, true, 0.3f, 40.0f, 12.0f }, 2, 100 },
        { "mono", { -30.0f, 8.0f, 0.0f, false }, 1, 64 },
        { "mono, manual knee", { -30.0f, 8.0f, 0.0f, true, 5.0f, 80.0f, 24.0f }, 1, 200 },
    };

    // Bursts of noise and a low tone, rising and falling across the threshold.
    constexpr int length = 3 * 26040;
    // Noise and tone go to different channels, so a detector that listened to one channel only
    // would show up.
    auto noise = test::makeNoise (length, 0.6f, 5);
    auto tone = test::makeSine (97.0, test::engineRate, length, 0.7f);
    for (int i = 0; i < length; ++i)
    {
        // Swings between 0.02 and 1.42 with a peak about every 14960 samples. The cube makes the
        // peaks narrow and leaves long quiet stretches in which the release can run out.
        const auto envelope = 0.02f + std::pow (std::abs (std::sin (i * 0.00021f)), 3.0f) * 1.4f;
        noise[(size_t) i] *= envelope;
        tone[(size_t) i] *= envelope;
    }

    for (const auto& c : cases)
    {
        const auto& s = c.settings;
        // Mode 1 is Manual and 0 is Auto. The attack, release and knee are handed over in Auto as
        // well, where neither the effect nor the reference may use them.
        auto comp = test::preparedEffect (EffectType::qvx160Compressor,
                                          { { "threshold", s.thresholdDb }, { "ratio", s.ratio }, { "output", s.outputDb }, { "mode", s.manual ? 1.0f : 0.0f }, { "attack", s.attackMs }, { "release", s.releaseMs }, { "knee", s.kneeDb } },
                                          test::engineRate, c.blockSize);
        SampleBySampleCompressor reference (s, test::engineRate);

        // Two buffers with the same content, since the effect and the reference both work in
        // place.
        auto out = test::makeBuffer ({ noise, tone }, c.channels);
        auto expected = test::makeBuffer ({ noise, tone }, c.channels);
        test::renderInBlocks (*comp, out, c.blockSize);
        for (int start = 0; start < length; start += c.blockSize)
        {
            const auto count = juce::jmin (c.blockSize, length - start);
            // The view owns no samples: it points into the expected buffer, so processing it
            // writes the result there.
            juce::AudioBuffer<float> view (expected.getArrayOfWritePointers(), c.channels, start, count);
            reference.process (view, count);
        }
        // −120 dB is a difference of one millionth of full scale.
        EXPECT_LT (test::largestDifferenceDb (out, expected), -120.0f) << c.name;
        EXPECT_NEAR (comp->meterLevelDb(), reference.meterDb(), 1.0e-3f) << c.name;
        // Agreement alone would also hold for two compressors that do nothing. At the middle of
        // the signal the envelope is about 1.18, far over the thresholds used, so the output has
        // to be quieter than the input there.
        EXPECT_LT (test::rms (out, 0, length / 2, 2000), test::rms (test::makeBuffer ({ noise }), 0, length / 2, 2000)) << c.name;
    }
}

namespace
{
// Signals that drive the detector, the gain, the release memory and the colour every way
// they can go.
juce::AudioBuffer<float> compressorSignal (const std::string& name, int length, int channels)
{
    // The seeds are fixed, so two calls with the same arguments give the same samples; the tests
    // rely on this to build the input for the effect and for the reference separately.
    const auto noise = test::makeNoise (length, 1.0f, 41);
    const auto other = test::makeNoise (length, 1.0f, 42);
    std::vector<float> left ((size_t) length), right ((size_t) length);
    for (int i = 0; i < length; ++i)
    {
        // "silence" has no branch below and keeps this 0. A misspelt name would turn silent in the
        // same way without failing.
        auto gain = 0.0f;
        // The transient lasts 600 samples at full scale. The tremolo moves between 0.03 and 0.57
        // with a period of about 314 samples. A gain of 1.0e-39 is below the smallest normal
        // float, about 1.2e-38, so whatever noise survives it is denormal.
        if (name == "steady noise")
            gain = 0.5f;
        else if (name == "transient and release")
            gain = i >= 2000 && i < 2600 ? 1.0f : 0.03f;
        else if (name == "crossing the threshold")
            // A tremolo around the threshold: attack and release take turns every few ms.
            gain = 0.3f * (1.0f + 0.9f * std::sin (static_cast<float> (i) * 0.02f));
        else if (name == "denormal-small")
            gain = 1.0e-39f;
        else if (name == "non-finite samples")
            gain = 0.4f;
        left[(size_t) i] = noise[(size_t) i] * gain;
        // A different seed and a lower gain keep the two channels apart.
        right[(size_t) i] = other[(size_t) i] * gain * 0.7f;
    }
    auto buffer = test::makeBuffer ({ left, right }, channels);
    if (name == "non-finite samples")
    {
        // Written after the gains, so nothing scales these samples. The positions are fixed, so a
        // length of 1500 or less would write past the end. In stereo the NaN and the infinity
        // beside it fall in different channels, in mono both in the one. The last sample, 3.0e19,
        // is finite but its square, 9.0e38, is not; it sits at 4000, or at 2900 in a signal of
        // 3000.
        buffer.setSample (0, 300, std::numeric_limits<float>::quiet_NaN());
        buffer.setSample (channels - 1, 301, std::numeric_limits<float>::infinity());
        buffer.setSample (0, 1500, -std::numeric_limits<float>::infinity());
        // Its square would overflow: it counts as silence. Kept inside a shorter signal too.
        buffer.setSample (channels - 1, juce::jmin (4000, length - 100), 3.0e19f);
    }
    return buffer;
}
// The largest difference in dBFS, where a sample that is not finite in both buffers alike
// (the compressor lets one NaN through where an input's square overflows) counts as full scale.
float largestDifferenceAllowingLikeNaNsDb (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    // Loops over the channels and samples of a, so b has to be at least as large.
    auto largest = 0.0f;
    for (int c = 0; c < a.getNumChannels(); ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
        {
            const auto x = a.getSample (c, i), y = b.getSample (c, i);
            if (std::isnan (x) && std::isnan (y))
                continue;
            // Equal values are taken first, because two infinities of the same sign are equal
            // while their difference would be NaN.
            const auto difference = x == y ? 0.0f : std::abs (x - y);
            // Only NaN differs from itself. A sample that is NaN on one side alone sets the result
            // to 1.0, or 0 dB, and later samples can only raise it, so the −120 dB limit is sure
            // to fail.
            largest = difference == difference ? juce::jmax (largest, difference) : 1.0f;
        }
    return test::toDecibels (largest);
}
} // namespace

// The compressor's scans give the sample-by-sample result within float rounding (−120 dB of
// full scale) on every signal, in Auto and in Manual with a soft knee, in one or two channels
// and in blocks of every length.
TEST (Dynamics, CompressorGivesTheSampleBySampleResultOnEverySignal)
{
    using Settings = SampleBySampleCompressor::Settings;
    const std::pair<const char*, Settings> modes[] = {
        { "auto", { -24.0f, 6.0f, 2.0f } },
        { "manual, soft knee", { -20.0f, 4.0f, 1.0f, true, 1.5f, 60.0f, 9.0f } },
    };
    // Long enough for the overloud sample of the non-finite signal to stay at 4000.
    constexpr int length = 9000;
    // Two modes, six signals, two channel counts and six block sizes make 144 renders. Each has a
    // new effect and a new reference, so nothing carries over from one to the next. The sizes 63,
    // 64 and 65 sit on either side of a multiple of 64.
    for (const auto& [mode, s] : modes)
        for (const std::string name : { "steady noise", "transient and release", "crossing the threshold", "silence", "denormal-small", "non-finite samples" })
            for (const int channels : { 2, 1 })
                for (const int blockSize : { 1, 7, 63, 64, 65, 128 })
                {
                    SCOPED_TRACE (testing::Message() << mode << ", " << name << ", " << channels << " channels, blocks of " << blockSize);
                    auto comp = test::preparedEffect (EffectType::qvx160Compressor,
                                                      { { "threshold", s.thresholdDb }, { "ratio", s.ratio }, { "output", s.outputDb }, { "mode", s.manual ? 1.0f : 0.0f }, { "attack", s.attackMs }, { "release", s.releaseMs }, { "knee", s.kneeDb } },
                                                      test::engineRate, blockSize);
                    SampleBySampleCompressor reference (s, test::engineRate);
                    auto out = compressorSignal (name, length, channels);
                    auto expected = compressorSignal (name, length, channels);
                    for (int start = 0; start < length; start += blockSize)
                    {
                        const auto count = juce::jmin (blockSize, length - start);
                        juce::AudioBuffer<float> outView (out.getArrayOfWritePointers(), channels, start, count);
                        juce::AudioBuffer<float> expectedView (expected.getArrayOfWritePointers(), channels, start, count);
                        // The effect and the reference get the same cuts, down to the short last
                        // block: with blocks of 64, 140 whole ones and then 40 samples.
                        comp->process (outView, count, nullptr, nullptr);
                        reference.process (expectedView, count);
                    }
                    EXPECT_LT (largestDifferenceAllowingLikeNaNsDb (out, expected), -120.0f);
                    EXPECT_NEAR (comp->meterLevelDb(), reference.meterDb(), 1.0e-3f);
                }
}

namespace
{
/** The QVX160 as its passes ran before they were fused, for the settings it is made with held
    fixed: the whole call made safe to square, then in stretches of 128 the detector, its levels
    in dB, the gain's recursion, the gains as factors, each channel driven, the colour scans,
    each channel shaped, the powers and the meter, one pass after another. The bits to match. */
class PassByPassCompressor
{
public:
    using Settings = SampleBySampleCompressor::Settings;

    PassByPassCompressor (Settings s, double rate)
    {
        // These take the leak, 1 − coefficient: the share of the distance to the input covered in
        // one sample.
        detector.set (1.0f - effectMath::onePoleCoefficient (0.03, rate), 0.5f);
        colourScan.set (1.0f - effectMath::onePoleCoefficient (0.0008, rate), 1.0f);
        const auto meterLeak = 1.0f - effectMath::onePoleCoefficient (0.3, rate);
        // The pole is held as a double because it is raised to powers of up to 64; each table
        // entry is then rounded to float only once.
        const auto meterPole = 1.0 - static_cast<double> (meterLeak);
        // Entry i is the share of an old meter value left after i samples. The loop runs up to and
        // including 64, so that a full step finds its entry.
        for (int i = 0; i <= meterStep; ++i)
            meterDecays[(size_t) i] = static_cast<float> (std::pow (meterPole, i));
        // Filled from the back: the last entry is the plain leak and belongs to the newest sample,
        // the one before it is leak * pole, and so on to the oldest.
        for (int i = 0; i < meterStep; ++i)
            meterWeights[(size_t) (meterStep - 1 - i)] = static_cast<float> (meterLeak * std::pow (meterPole, i));

        const auto msPerSample = static_cast<float> (1000.0 / rate);
        // Filled by position, so this list has to keep the order of the fields of GainLaw. In Auto
        // the two fixed coefficients are 0; the last two steps are those by which the release
        // memory fills and empties.
        law = { s.thresholdDb,
                s.manual && s.kneeDb > 0.0f ? s.kneeDb : 0.0f,
                1.0f / std::fmax (s.ratio, 1.0f) - 1.0f,
                s.outputDb,
                s.manual,
                s.manual ? effectMath::onePoleCoefficientForMs (std::fmax (s.attackMs, 0.01f), rate) : 0.0f,
                s.manual ? effectMath::onePoleCoefficientForMs (std::fmax (s.releaseMs, 0.01f), rate) : 0.0f,
                msPerSample / 250.0f,
                msPerSample / 500.0f,
                static_cast<float> (rate) };
    }

    void process (juce::AudioBuffer<float>& buffer, int n)
    {
        auto* left = buffer.getWritePointer (0);
        auto* right = buffer.getNumChannels() > 1 ? buffer.getWritePointer (1) : nullptr;
        levelConversions::keepSquarable (left, n);
        if (right != nullptr)
            levelConversions::keepSquarable (right, n);
        // The scratch arrays hold 128 samples, so longer calls are cut: 300 samples run as 128,
        // 128 and 44. The states go on across the cuts.
        for (int start = 0; start < n; start += stretch)
        {
            const auto m = juce::jmin (stretch, n - start);
            auto* l = left + start;
            auto* r = right != nullptr ? right + start : nullptr;
            levelConversions::detectMeanSquares (l, r, detectorMeanSquare, detector, levels, m);
            // Converts in whole groups, so whatever wholeGroups adds beyond m still has to fit the
            // arrays of 128. The extra values go no further, as the loops below stop at m.
            levelConversions::meanSquaresToDecibels (levels, levelConversions::wholeGroups (m));
            // Turns the levels into the smoothed changes and into gains that are still in dB; the
            // next call makes factors of them. The changes stay in dB for the colour's weight.
            compressorGain::follow (law, levels, gainChangeDb, releaseMemory, changes, gains, m);
            levelConversions::decibelsToGains (gains, levelConversions::wholeGroups (m));
            const auto lanes = r != nullptr ? 2 : 1;
            float* channels[] { l, r };
            // A product that overflows is brought back to the largest float, because an infinite
            // state less an infinite input would give NaN in the scan.
            for (int c = 0; c < lanes; ++c)
                for (int i = 0; i < m; ++i)
                    driven[c][i] = juce::jlimit (-std::numeric_limits<float>::max(), std::numeric_limits<float>::max(), channels[c][i] * gains[i]);
            // The channels share one pole but have a state each. In mono the second entries are
            // set up and, with one lane, not run.
            const recursionScans::ConstantPole* scans[] { &colourScan, &colourScan };
            const float* inputs[] { driven[0], driven[1] };
            recursionScans::ScanState* states[] { &colourState[0], &colourState[1] };
            float* outputs[] { scanned[0], scanned[1] };
            recursionScans::runSideBySide (scans, inputs, states, outputs, lanes, m);
            // Left without values here: the first channel's turn writes each power and the
            // second's averages its own into it, so the channels must run in this order. Since l
            // and r point into the buffer, the squares are those of the shaped output.
            float powers[stretch];
            for (int c = 0; c < lanes; ++c)
                for (int i = 0; i < m; ++i)
                {
                    const auto y = driven[c][i];
                    const auto w = 1.0f + 0.06f * std::abs (changes[i]);
                    const auto v = juce::jlimit (-1.0f, 1.0f, 0.8f * scanned[c][i] + y);
                    channels[c][i] = y + 0.0015f * w * v * v + 0.02f * w * v * v * v;
                    powers[i] = c == 0 ? l[i] * l[i] : (powers[i] + r[i] * r[i]) * 0.5f;
                }
            // One step stands for up to 64 turns of the one-pole. For two samples it is pole² *
            // old + leak * pole * first + leak * second, the recursion written out.
            for (int from = 0; from < m; from += meterStep)
            {
                const auto length = juce::jmin (meterStep, m - from);
                // A short step takes the end of the table, so the newest sample still meets the
                // plain leak: 10 samples start at entry 54.
                const auto* w = meterWeights.data() + meterStep - length;
                // Eight sums run side by side, then the rest is added one at a time: a step of 20
                // puts 16 samples through the eight sums and 4 through the last loop.
                float sums[8] {};
                int i = 0;
                for (; i + 8 <= length; i += 8)
                    for (int j = 0; j < 8; ++j)
                        sums[j] += w[i + j] * powers[from + i + j];
                // Float addition depends on its order, so this pairing is part of the result.
                // Adding the sums in another order could change the last bits and fail the
                // comparison.
                auto sum = ((sums[0] + sums[4]) + (sums[1] + sums[5])) + ((sums[2] + sums[6]) + (sums[3] + sums[7]));
                for (; i < length; ++i)
                    sum += w[i] * powers[from + i];
                meterMeanSquare = meterDecays[(size_t) length] * meterMeanSquare + sum;
            }
        }
        meterMeanSquare = effectMath::flushed (meterMeanSquare);
    }

    float meterDb() const
    {
        const auto level = effectMath::meanSquareDb (meterMeanSquare);
        return level >= -200.0f && level <= 200.0f ? level : -120.0f;
    }

private:
    // A stretch is two whole meter steps, so only the last stretch of a call can hold a shorter
    // one.
    static constexpr int stretch = 128, meterStep = 64;
    compressorGain::GainLaw law;
    levelConversions::DetectorCoefficients detector;
    recursionScans::ConstantPole colourScan;
    std::array<float, meterStep + 1> meterDecays {};
    std::array<float, meterStep> meterWeights {};
    // These states and the three values below carry over between calls.
    recursionScans::ScanState detectorMeanSquare;
    std::array<recursionScans::ScanState, 2> colourState {};
    float gainChangeDb = 0.0f, releaseMemory = 0.0f, meterMeanSquare = 0.0f;
    // Scratch for one stretch, written anew before it is read; nothing in it has to last.
    float levels[stretch] {}, gains[stretch] {}, changes[stretch] {}, driven[2][stretch] {}, scanned[2][stretch] {};
};
} // namespace

// Alone and side by side with others of both modes, mono and stereo, every compressor gives
// the bits of its passes one after another, at every block size the render uses: its output
// and its meter.
TEST (Dynamics, CompressorGivesTheBitsOfItsPassesOneAfterAnother)
{
    using Settings = SampleBySampleCompressor::Settings;
    const std::pair<const char*, Settings> modes[] = {
        { "auto", { -24.0f, 6.0f, 2.0f } },
        { "manual, soft knee", { -20.0f, 4.0f, 1.0f, true, 1.5f, 60.0f, 9.0f } },
    };
    const char* const signals[] = { "steady noise", "transient and release", "crossing the threshold", "silence", "denormal-small", "non-finite samples" };
    // Must be above 1500, where the non-finite signal puts its last fixed sample.
    constexpr int length = 3000;
    // One signal in one mode, rendered three ways. Each way has its own instance and buffer, since
    // the state and the samples both change as it goes.
    struct Lane
    {
        std::string name;
        std::unique_ptr<Effect> alone, together;
        std::unique_ptr<PassByPassCompressor> reference;
        juce::AudioBuffer<float> aloneOut, togetherOut, expected;
    };
    for (const int blockSize : { 1, 7, 128, 512 })
    {
        std::vector<Lane> lanes;
        for (const auto& [mode, s] : modes)
            for (const auto* signal : signals)
                for (const int channels : { 2, 1 })
                {
                    // Gives the lambda a reference of its own to s, a structured binding, which
                    // C++17 does not let it capture by plain name. Each call makes a new effect,
                    // so the two of a lane share no state.
                    const auto make = [&s = s, blockSize]
                    {
                        return test::preparedEffect (EffectType::qvx160Compressor,
                                                     { { "threshold", s.thresholdDb }, { "ratio", s.ratio }, { "output", s.outputDb }, { "mode", s.manual ? 1.0f : 0.0f }, { "attack", s.attackMs }, { "release", s.releaseMs }, { "knee", s.kneeDb } },
                                                     test::engineRate, blockSize);
                    };
                    const auto input = compressorSignal (signal, length, channels);
                    // The input is copied three times, so the renders start from the same bits,
                    // NaN included.
                    lanes.push_back ({ std::string (mode) + ", " + signal + ", " + std::to_string (channels) + " channels", make(), make(),
                                       std::make_unique<PassByPassCompressor> (s, test::engineRate), input, input, input });
                }

        for (int start = 0; start < length; start += blockSize)
        {
            const auto count = juce::jmin (blockSize, length - start);
            std::vector<juce::AudioBuffer<float>> views;
            views.reserve (lanes.size());
            std::vector<Effect*> effects;
            for (auto& lane : lanes)
            {
                const auto channels = lane.expected.getNumChannels();
                juce::AudioBuffer<float> aloneView (lane.aloneOut.getArrayOfWritePointers(), channels, start, count);
                juce::AudioBuffer<float> expectedView (lane.expected.getArrayOfWritePointers(), channels, start, count);
                lane.alone->process (aloneView, count, nullptr, nullptr);
                lane.reference->process (expectedView, count);
                views.emplace_back (lane.togetherOut.getArrayOfWritePointers(), channels, start, count);
                effects.push_back (lane.together.get());
            }
            // The addresses are taken in a second loop, once the views have stopped growing: a
            // vector that reallocates would leave earlier pointers dangling.
            std::vector<juce::AudioBuffer<float>*> buffers;
            for (auto& view : views)
                buffers.push_back (&view);
            std::vector<const EffectTransport*> transports (lanes.size(), nullptr);
            // The call goes to the first effect but works on the whole array, 24 lanes of both
            // modes and both channel counts. Effects, buffers and transports belong together by
            // index.
            effects[0]->processSideBySide (effects.data(), buffers.data(), transports.data(), (int) lanes.size(), count);
        }

        for (const auto& lane : lanes)
        {
            SCOPED_TRACE (testing::Message() << lane.name << ", blocks of " << blockSize);
            for (int c = 0; c < lane.expected.getNumChannels(); ++c)
            {
                // Comparing bytes is stricter than ==, which takes 0 and −0 as equal, and it also
                // lets a NaN match the same NaN.
                const auto bytes = sizeof (float) * (size_t) length;
                EXPECT_EQ (std::memcmp (lane.aloneOut.getReadPointer (c), lane.expected.getReadPointer (c), bytes), 0) << "alone, channel " << c;
                EXPECT_EQ (std::memcmp (lane.togetherOut.getReadPointer (c), lane.expected.getReadPointer (c), bytes), 0) << "side by side, channel " << c;
            }
            EXPECT_EQ (std::bit_cast<std::uint32_t> (lane.alone->meterLevelDb()), std::bit_cast<std::uint32_t> (lane.reference->meterDb()));
            EXPECT_EQ (std::bit_cast<std::uint32_t> (lane.together->meterLevelDb()), std::bit_cast<std::uint32_t> (lane.reference->meterDb()));
        }
    }
}

// What a listener hears of Auto's release memory: after a short burst the compressor lets go
// quickly, after a long stretch of compression slowly.
TEST (Dynamics, CompressorInAutoReleasesSlowerAfterLongCompression)
{
    // The quiet tone's level some time after the burst, against its level going in.
    const auto quietAfter = [] (double burstSeconds, double laterSeconds)
    {
        // The burst starts at sample 2000, after a quiet lead-in.
        const auto burstEnd = 2000 + static_cast<int> (burstSeconds * test::engineRate);
        // The tail has to hold the later time and the 520 samples measured there; 2.5 s is the
        // longest asked for.
        const auto length = burstEnd + 3 * 26040;
        auto tone = test::makeSine (330.0, test::engineRate, length, 1.0f);
        // Against the threshold of −30 dB the burst has an RMS of about −6 dB, 24 dB over, and
        // ratio 8 takes some 21 dB of that away. The quiet tone, at about −37 dB, stays under the
        // threshold, so whatever it lacks afterwards is reduction not yet let go.
        for (int i = 0; i < length; ++i)
            tone[(size_t) i] *= i >= 2000 && i < burstEnd ? 0.7f : 0.02f;
        auto buffer = test::makeBuffer ({ tone, tone });
        auto comp = test::preparedEffect (EffectType::qvx160Compressor, { { "threshold", -30.0f }, { "ratio", 8.0f } });
        test::renderInBlocks (*comp, buffer, 70);
        const auto at = burstEnd + static_cast<int> (laterSeconds * test::engineRate);
        // Divided by the RMS of the untouched quiet tone, so 0 dB means fully released.
        return test::toDecibels (test::rms (buffer, 0, at, 520) / (0.02f / std::sqrt (2.0f)));
    };
    const auto afterShort = quietAfter (0.05, 0.4), afterLong = quietAfter (1.0, 0.4);
    EXPECT_LT (afterLong, afterShort - 1.0f);
    // The short burst must still be letting go as well, so that the line above compares two
    // releases under way.
    EXPECT_LT (afterShort, -0.5f);
    // Given time, both let go entirely.
    EXPECT_GT (quietAfter (0.05, 2.5), -0.3f);
    EXPECT_GT (quietAfter (1.0, 2.5), -0.3f);
}

TEST (Dynamics, CompressorInAutoIgnoresKneeAttackAndRelease)
{
    auto plain = test::preparedEffect (EffectType::qvx160Compressor, { { "threshold", -30.0f } });
    auto tweaked = test::preparedEffect (EffectType::qvx160Compressor,
                                         { { "threshold", -30.0f }, { "knee", 18.0f }, { "attack", 150.0f }, { "release", 900.0f } });
    // Compared bit for bit: in Auto the three changed settings may not reach the sound at all.
    EXPECT_TRUE (sameRender (*plain, *tweaked));
    EXPECT_FALSE (tweaked->isParamEnabled (CompressorEffect::attack));
    EXPECT_FALSE (tweaked->isParamEnabled (CompressorEffect::knee));
    EXPECT_TRUE (tweaked->isParamEnabled (CompressorEffect::threshold));

    plain->setParam ("mode", 1.0f);
    tweaked->setParam ("mode", 1.0f);
    // The first comparison left its burst in both effects. Starting both over leaves the settings
    // as the only thing that can tell them apart.
    plain->reset();
    tweaked->reset();
    // Shows that the same three values do matter in Manual, so the match in Auto was not down to
    // settings without any effect.
    EXPECT_FALSE (sameRender (*plain, *tweaked));
    EXPECT_TRUE (tweaked->isParamEnabled (CompressorEffect::release));
}

TEST (Dynamics, CompressorReducesTheLoudPartByTheRatio)
{
    const auto threshold = -24.0f;
    const auto ratio = 4.0f;
    auto comp = test::preparedEffect (EffectType::qvx160Compressor, { { "threshold", threshold }, { "ratio", ratio } });
    auto buffer = burst();
    test::renderInBlocks (*comp, buffer, 512);

    const auto burstDb = test::toDecibels (0.8f / std::sqrt (2.0f));
    const auto loudDb = test::toDecibels (test::rms (buffer, 0, 11000, 2600));
    // The burst's RMS is about −4.95 dB, 19.05 dB over the threshold. A quarter of that stays: −24
    // + 4.76 = −19.24 dB. The tolerance leaves room for the colour.
    EXPECT_NEAR (loudDb, threshold + (burstDb - threshold) / ratio, 1.0f);
    // Samples 2000 to 4999 lie before the burst, so no release can be mixed in. Their RMS is about
    // −29 dB, 5 dB under the threshold.
    const auto quietDb = test::toDecibels (test::rms (buffer, 0, 2000, 3000));
    EXPECT_NEAR (quietDb, test::toDecibels (0.05f / std::sqrt (2.0f)), 0.3f); // below the threshold
}

TEST (Dynamics, CompressorAtUnityRatioOnlyColours)
{
    // The signal is far over this threshold, but ratio 1 makes the slope 0, so the output level of
    // 6 dB and the colour are what is left.
    auto comp = test::preparedEffect (EffectType::qvx160Compressor, { { "threshold", -40.0f }, { "ratio", 1.0f }, { "output", 6.0f } });
    auto buffer = burst();
    test::renderInBlocks (*comp, buffer, 512);
    const auto loudDb = test::toDecibels (test::rms (buffer, 0, 11000, 2600));
    EXPECT_NEAR (loudDb, test::toDecibels (0.8f / std::sqrt (2.0f)) + 6.0f, 0.5f);
}

TEST (Dynamics, CompressorMeterFollowsTheOutputLevel)
{
    auto comp = test::preparedEffect (EffectType::qvx160Compressor);
    EXPECT_EQ (comp->meterLevelDb(), -120.0f);

    auto buffer = test::makeBuffer ({ test::makeSine (300.0, test::engineRate, 26040, 0.1f) });
    test::renderInBlocks (*comp, buffer, 512);
    // The render lasts about a second, some 3.3 of the meter's time constants of 0.3 s. By then it
    // has come to about 96 % of the power, 0.16 dB short, which the tolerance covers.
    EXPECT_NEAR (comp->meterLevelDb(), test::toDecibels (test::rms (buffer, 0, 20000, 6000)), 0.5f);

    comp->reset();
    EXPECT_EQ (comp->meterLevelDb(), -120.0f);
}

TEST (Dynamics, LimiterNeverPassesItsCeiling)
{
    const float ceilings[] = { -6.0f, -0.3f, -18.0f };
    for (const auto ceilingDb : ceilings)
    {
        auto limiter = test::preparedEffect (EffectType::limiter, { { "ceiling", ceilingDb }, { "attack", 10.0f } });
        // One channel is dense noise at full scale, the other a low tone 12 dB over it, so both
        // fast peaks and long overloads meet the ceiling.
        auto hot = test::makeBuffer ({ test::makeNoise (26040, 1.0f, 8), test::makeSine (80.0, test::engineRate, 26040, 4.0f) });
        hot.setSample (0, 0, 1.0f); // a full-scale first sample
        test::renderInBlocks (*limiter, hot, 512);

        const auto ceiling = juce::Decibels::decibelsToGain (ceilingDb);
        // The factor leaves room for rounding only.
        EXPECT_LE (test::peak (hot, 0), ceiling * 1.0001f) << ceilingDb;
        EXPECT_LE (test::peak (hot, 1), ceiling * 1.0001f) << ceilingDb;
        // A limiter that turned down too far, or muted, would pass the checks above but not this
        // one.
        EXPECT_GT (test::peak (hot, 1), ceiling * 0.9f) << ceilingDb;
    }

    // A new limiter gets eight full-scale samples and nothing else, so it has no earlier audio
    // from which to bring its gain down in time.
    auto limiter = test::preparedEffect (EffectType::limiter, { { "ceiling", -6.0f } });
    auto first = test::makeBuffer ({ std::vector<float> (8, 1.0f) });
    limiter->process (first, 8, nullptr, nullptr);
    EXPECT_LE (test::peak (first, 0), 0.5012f); // -6 dB
}

TEST (Dynamics, LimiterOnMonoAndBelowTheCeilingLeavesTheSignal)
{
    auto limiter = test::preparedEffect (EffectType::limiter);
    const auto quiet = test::makeSine (440.0, test::engineRate, 4096, 0.5f);
    auto mono = test::makeBuffer ({ quiet });
    test::renderInBlocks (*limiter, mono, 512);
    // Exact equality sample by sample: a gain slightly off 1 would fail, and so would a delay of a
    // single sample.
    for (int i = 0; i < 4096; ++i)
        ASSERT_EQ (mono.getSample (0, i), quiet[(size_t) i]);

    // The tone in the third channel is far louder than full scale, so limiting it would clearly
    // lower its peak.
    auto three = test::makeBuffer ({ quiet, quiet, test::makeSine (440.0, test::engineRate, 4096, 3.0f) });
    test::renderInBlocks (*limiter, three, 512);
    EXPECT_NEAR (test::peak (three, 2), 3.0f, 1.0e-3f); // a third channel passes untouched
}
