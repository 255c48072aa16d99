/*
 * Tests a channel strip's bypass, glides, compressor, processing order, value limits and recovery
 * from a NaN, then strips run side by side. Most early tests send tones or noise through render,
 * which calls process and then applyFader on each block. setSettings starts a glide while
 * setSettingsNow takes effect at once, so steady states are tested with the latter. The
 * side-by-side tests compare bits, first with ReferenceStrip, which writes the arithmetic out for
 * fixed settings, then with strips run alone while their settings glide. Strips keep state between
 * blocks, so both sides must see the same blocks in order.
 */
#include "engine/mix/ChannelStrip.h"

#include "engine/dsp/LevelConversions.h"

#include "support/SectionCascadeReference.h"
#include "support/SignalAnalysis.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

using tulo::ChannelStrip;
using tulo::ChannelStripSettings;
using tulo::StripField;
namespace test = tulo::test;

namespace
{
constexpr double rate = 26040.0;

// Both vectors need the same length: the buffer takes its size from left, so a longer right would
// overrun it and a shorter one would leave samples unset.
juce::AudioBuffer<float> stereo (const std::vector<float>& left, const std::vector<float>& right)
{
    juce::AudioBuffer<float> buffer (2, (int) left.size());
    buffer.copyFrom (0, 0, left.data(), (int) left.size());
    buffer.copyFrom (1, 0, right.data(), (int) right.size());
    return buffer;
}

juce::AudioBuffer<float> stereoSine (double frequency, int numSamples, float amplitude = 1.0f)
{
    const auto sine = test::makeSine (frequency, rate, numSamples, amplitude);
    return stereo (sine, sine);
}

// Starts from default settings, so a field that is not named goes to its default when the result
// is handed to a strip; it does not keep the strip's present value.
ChannelStripSettings with (std::initializer_list<std::pair<StripField, float>> values)
{
    ChannelStripSettings settings;
    for (const auto& [kind, value] : values)
        settings.set (kind, value);
    return settings;
}

// Runs the buffer through the strip in blocks, as the render does.
void render (ChannelStrip& strip, juce::AudioBuffer<float>& buffer, int blockSize, bool compressorFirst = false)
{
    for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
    {
        const auto n = juce::jmin (blockSize, buffer.getNumSamples() - start);
        // A view onto the buffer's own memory rather than a copy, so the strip's output lands in
        // buffer.
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, start, n);
        strip.process (block, n, compressorFirst);
        strip.applyFader (block, n);
    }
}

// Reads the left channel only. An amplitude of 1 is 0 dB, so 0.5 reads about −6.02 dB.
double levelDb (const juce::AudioBuffer<float>& buffer, int start, int length, double frequency)
{
    return 20.0 * std::log10 (test::toneAmplitude (buffer.getReadPointer (0, start), length, rate, frequency));
}
} // namespace

TEST (ChannelStrip, ADefaultStripPassesAudioBitForBit)
{
    ChannelStrip strip;
    strip.prepare (rate);
    EXPECT_TRUE (strip.isBypassed());

    const auto input = stereo (test::makeNoise (4096, 0.9f, 3), test::makeNoise (4096, 0.9f, 4));
    auto buffer = input;
    render (strip, buffer, 256);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            ASSERT_EQ (buffer.getSample (c, i), input.getSample (c, i));

    // Back at rest after a ramp to an EQ boost and down again, it is bypassed once more.
    strip.setSettings (with ({ { StripField::eqHi, 6.0f } }));
    // 4096 samples outlast the 651-sample ramp, so the boost is fully reached before the way back
    // starts.
    render (strip, buffer, 256);
    strip.setSettings ({});
    EXPECT_FALSE (strip.isBypassed()); // still ramping back
    render (strip, buffer, 256);
    EXPECT_TRUE (strip.isBypassed());

    strip.setHoldActive (true);
    EXPECT_FALSE (strip.isBypassed());
}

TEST (ChannelStrip, AnEqChangeRampsOver25MillisecondsInStepsOfTheGrid)
{
    // 651 samples at 26,040 Hz; each 64-sample cell is designed for the value at its end,
    // whatever the blocks (217 here) the strip is handed.
    constexpr int block = 217;
    constexpr int cell = tulo::GlideGrid::cell;
    constexpr double tone = 10000.0; // well inside the 6 kHz high shelf
    ChannelStrip ramped;
    ramped.prepare (rate);
    ramped.setSettings (with ({ { StripField::eqHi, 6.0f } }));

    auto buffer = stereoSine (tone, block * 6, 0.25f);
    render (ramped, buffer, block);

    for (const auto k : { 1, 4, 7, 10, 14 })
    {
        // The value at the end of cell k: for k = 1 that is 128 / 651 of 6 dB, about 1.18 dB.
        // Cells 10 and 14 end past sample 651, so the cap holds them at 6 dB.
        const auto reached = 6.0f * juce::jmin (1.0f, static_cast<float> ((k + 1) * cell) / 651.0f);
        ChannelStrip fixed;
        fixed.prepare (rate);
        fixed.setSettingsNow (with ({ { StripField::eqHi, reached } }));
        auto steady = stereoSine (tone, block * 6, 0.25f);
        render (fixed, steady, block);

        // The first 16 samples of the cell are skipped, as the filter still settles there after
        // its new design. During the ramp one cell's step is 6 × 64 / 651, about 0.59 dB, so a
        // ramp one cell early or late would miss the 0.2 dB tolerance.
        EXPECT_NEAR (levelDb (buffer, k * cell + 16, cell - 16, tone), levelDb (steady, k * cell + 16, cell - 16, tone), 0.2)
            << "cell " << k;
    }
}

TEST (ChannelStrip, GlidesGiveTheSameBitsAtEveryBlockSize)
{
    // Gain, EQ, compressor and fader all on their way, changed again mid-glide at a sample
    // where every block size here ends a block.
    const auto run = [] (int blockSize)
    {
        ChannelStrip strip;
        strip.prepare (rate);
        strip.setSettingsNow (with ({ { StripField::comp, 0.3f } }));
        auto buffer = stereo (test::makeNoise (7168, 0.7f, 5), test::makeNoise (7168, 0.7f, 6));
        for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
        {
            if (start == 0)
                strip.setSettings (with ({ { StripField::gain, -9.0f }, { StripField::eqHiMid, 7.0f }, { StripField::comp, 0.9f }, { StripField::fader, 0.3f } }));
            // Fields not named here fall back to their defaults, so the hi-mid band and the
            // compressor glide as well. A new block size must divide 3584, or start never equals
            // it and this change is skipped; 7 goes into it 512 times.
            if (start == 3584)
                strip.setSettings (with ({ { StripField::gain, 4.0f }, { StripField::eqLow, -8.0f }, { StripField::fader, 1.2f } }));
            const auto n = juce::jmin (blockSize, buffer.getNumSamples() - start);
            juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, start, n);
            strip.process (block, n, false);
            strip.applyFader (block, n);
        }
        return buffer;
    };

    // The strip is its own reference here: this shows that the block size makes no difference, not
    // that the sound is right.
    const auto reference = run (512);
    for (const auto blockSize : { 1, 7, 64, 128 })
    {
        const auto audio = run (blockSize);
        auto same = true;
        for (int c = 0; c < 2 && same; ++c)
            for (int i = 0; i < audio.getNumSamples() && same; ++i)
                same = std::memcmp (audio.getReadPointer (c, i), reference.getReadPointer (c, i), sizeof (float)) == 0;
        EXPECT_TRUE (same) << "blocks of " << blockSize;
    }
}

TEST (ChannelStrip, TheCompressorSettlesWhereItsCurvePutsAFullScaleSine)
{
    struct Case
    {
        float amount;
        double expectedDb; // −3.01 dB of level, the curve's gain change, then makeup
    };
    // amount 1: 6:1 above −30 dB, over 26.99 → −22.49 dB, +6 dB makeup.
    // amount 0.5: 3.5:1 above −15 dB, over 11.99 → −8.56 dB, +5.36 dB makeup.
    for (const auto& c : { Case { 1.0f, -22.49 + 6.0 }, Case { 0.5f, -8.565 + 5.357 } })
    {
        ChannelStrip strip;
        strip.prepare (rate);
        strip.setSettingsNow (with ({ { StripField::comp, c.amount } }));

        auto buffer = stereoSine (1000.0, (int) rate * 2);
        render (strip, buffer, 512);
        // Measured from one second on, about eight of the compressor's 120 ms release times, when
        // its gain has settled. The input sine itself reads 0 dB, so the result is the gain alone:
        // −22.49 + 6 = −16.49 dB for amount 1.
        EXPECT_NEAR (levelDb (buffer, (int) rate, (int) rate / 2, 1000.0), c.expectedDb, 0.15) << "amount " << c.amount;
    }
}

TEST (ChannelStrip, TheOrderSettingPutsTheCompressorBeforeOrAfterTheEq)
{
    // A 12 dB low boost before the 6:1 compressor is squeezed to about 2 dB; after it, it stays 12.
    const auto run = [] (bool compressorFirst)
    {
        ChannelStrip strip;
        strip.prepare (rate);
        strip.setSettingsNow (with ({ { StripField::eqLow, 12.0f }, { StripField::comp, 1.0f } }));
        // An amplitude of 0.25 has a mean level of about −15 dB, 15 dB over the −30 dB threshold,
        // so the tone is past the knee with or without the boost.
        auto buffer = stereoSine (40.0, (int) rate * 2, 0.25f);
        render (strip, buffer, 512, compressorFirst);
        return levelDb (buffer, (int) rate, (int) rate / 2, 40.0);
    };

    // Makeup and the squeeze of the unboosted tone are the same in both runs and cancel, leaving
    // about 12 − 2 = 10 dB.
    const auto difference = run (true) - run (false);
    EXPECT_GT (difference, 8.5);
    EXPECT_LT (difference, 11.0);
}

TEST (ChannelStrip, SettingsAreSanitisedAndTheFaderIsAppliedByItsOwner)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        StripField kind;
        float in, stored;
    };
    // 3.9810717 is 10^(12/20), a gain of +12 dB; as the limit itself it passes unchanged. A NaN
    // becomes the neutral value of its field: 1 for the fader, which is a linear gain, and 0 for a
    // band or the compressor.
    for (const auto& c : { Case { StripField::fader, 4.0f, 3.9810717f }, Case { StripField::fader, 3.9810717f, 3.9810717f },
                           Case { StripField::fader, nan, 1.0f }, Case { StripField::fader, -2.0f, 0.0f },
                           Case { StripField::gain, 30.0f, 24.0f }, Case { StripField::eqLoMid, nan, 0.0f },
                           Case { StripField::comp, -0.5f, 0.0f }, Case { StripField::comp, nan, 0.0f } })
    {
        ChannelStrip strip;
        strip.prepare (rate);
        strip.setSettingsNow (with ({ { c.kind, c.in } }));
        EXPECT_EQ (strip.getSettings().get (c.kind), c.stored) << "kind " << (int) c.kind << " value " << c.in;
    }

    // A fader of 4.0 plays at +12 dB: process leaves it alone, applyFader applies it.
    ChannelStrip strip;
    strip.prepare (rate);
    strip.setSettingsNow (with ({ { StripField::fader, 4.0f } }));
    auto buffer = stereoSine (500.0, 1024, 0.2f);
    strip.process (buffer, 1024, false);
    EXPECT_NEAR (test::peak (buffer, 0), 0.2f, 1.0e-4f);
    strip.applyFader (buffer, 1024);
    EXPECT_NEAR (test::peak (buffer, 0), 0.2f * 3.9810717f, 1.0e-3f);
}

TEST (ChannelStrip, GainIsAppliedAndANonFiniteSampleDoesNotPoisonTheEq)
{
    ChannelStrip strip;
    strip.prepare (rate);
    strip.setSettingsNow (with ({ { StripField::gain, -6.0f }, { StripField::eqHiMid, 4.0f } }));

    auto buffer = stereoSine (100.0, 4096, 0.5f);
    // Lands in the first block of the left channel, the one levelDb reads. A filter that feeds
    // back its output would carry the NaN into the later samples unless its history is cleared.
    buffer.setSample (0, 100, std::numeric_limits<float>::quiet_NaN());
    render (strip, buffer, 256);

    EXPECT_TRUE (test::allFinite (buffer));
    // 0.5 is −6.02 dB and the gain takes 6 more, so −12.02 dB is expected; the hi-mid boost hardly
    // reaches 100 Hz.
    EXPECT_NEAR (levelDb (buffer, 2048, 2048, 100.0), 20.0 * std::log10 (0.5) - 6.0, 0.1);
}

namespace
{
/** The strip's arithmetic as it stands, written out one strip and one recursion at a time: the
    gain, the EQ's sections one by one, and the compressor's detector, levels, gain recursion
    and gains in stretches of 64. Settings are fixed (no glide). The bits every way of running
    strips must give. */
class ReferenceStrip
{
public:
    ReferenceStrip (const ChannelStripSettings& values, bool compressorBeforeEq) : settings (values), compressorFirst (compressorBeforeEq)
    {
        const tulo::iir::BandShape shapes[] { { tulo::iir::SectionKind::highShelf, 6000.0f, 0.70710677f },
                                              { tulo::iir::SectionKind::peak, 2500.0f, 0.9f },
                                              { tulo::iir::SectionKind::peak, 400.0f, 0.9f },
                                              { tulo::iir::SectionKind::lowShelf, 100.0f, 0.70710677f } };
        // Band b has its value at b + 1, after the gain. Flat bands are left out and the rest
        // packed to the front: with only eqHiMid set, designs[0] is the 2500 Hz peak and count is
        // 1. Running a flat section instead could still alter the last bits.
        for (int b = 0; b < 4; ++b)
            if (const auto decibels = settings.values[(size_t) b + 1]; decibels != 0.0f)
                designs[(size_t) count++] = tulo::iir::design (shapes[b], rate, tulo::iir::decibelsToGainFactor (decibels));

        const auto r = static_cast<float> (rate);
        detector.set (1.0f - std::exp (-1.0f / (0.03f * r)), 0.5f);
        const auto a = settings.get (StripField::comp);
        const auto ratio = 1.0f + 5.0f * a;
        const auto threshold = -30.0f * a;
        // The values fill Curve in its order of declaration. For amount 0.4 the ratio is 3 and the
        // threshold −12 dB, so the slope is −0.667 and the makeup 0.667 × 6 = 4 dB; amount 1 would
        // reach 12.5 dB and is capped at 6. The last two are decay factors per sample, for 10 ms
        // of attack and 120 ms of release.
        curve = { threshold, 1.0f / ratio - 1.0f, juce::jmin ((1.0f - 1.0f / ratio) * (-threshold * 0.5f), 6.0f), std::exp (-1.0f / (0.01f * r)),
                  std::exp (-1.0f / (0.12f * r)) };
    }

    void process (float* left, float* right, int n)
    {
        // Returns before touching a sample, as a bypassed strip has to pass its input unchanged.
        if (settings.isNeutral())
            return;
        if (const auto stripGainDb = settings.get (StripField::gain); stripGainDb != 0.0f)
            for (auto* channel : { left, right })
                juce::FloatVectorOperations::multiply (channel, std::pow (10.0f, stripGainDb * 0.05f), n);
        if (compressorFirst)
            compress (left, right, n);
        equalise (left, right, n);
        if (! compressorFirst)
            compress (left, right, n);
    }

private:
    void equalise (float* left, float* right, int n)
    {
        if (count == 0)
            return;
        // Both channels share the designs but keep separate histories, which carry on from the
        // previous block.
        tulo::test::cascadeOneByOne (count, designs.data(), histories[0].data(), histories[1].data(), left, right, n);
        float* channels[] { left, right };
        // Runs after the whole block, so a NaN spreads through the recursion to the block's end,
        // is turned into zeros, and only then is that channel's state cleared. The output
        // therefore depends on where blocks end, and the reference has to be given the same blocks
        // as the strips.
        for (size_t c = 0; c < 2; ++c)
        {
            auto finite = true;
            for (int i = 0; i < n; ++i)
                if (! std::isfinite (channels[c][i]))
                {
                    channels[c][i] = 0.0f;
                    finite = false;
                }
            if (! finite)
                histories[c] = {};
        }
    }

    void compress (float* left, float* right, int n)
    {
        if (settings.get (StripField::comp) == 0.0f)
            return;
        float levels[64], gains[64];
        for (int start = 0; start < n; start += 64)
        {
            const auto m = juce::jmin (64, n - start);
            auto* l = left + start;
            auto* r = right + start;
            for (int i = 0; i < m; ++i)
            {
                // Written as a test to pass, so that a NaN, which fails it, also becomes 0. Up to
                // 1e19 the square is at most 1e38, and even two of them add up to less than the
                // float limit of about 3.4e38.
                l[i] = std::abs (l[i]) <= 1.0e19f ? l[i] : 0.0f;
                r[i] = std::abs (r[i]) <= 1.0e19f ? r[i] : 0.0f;
            }
            // One level for the two channels, so both get the same gain and their balance is kept.
            // meanSquare carries the detector's state on into the next stretch.
            tulo::levelConversions::detectMeanSquares (l, r, meanSquare, detector, levels, m);
            tulo::levelConversions::meanSquaresToDecibels (levels, m);
            auto g = gainDb;
            for (int i = 0; i < m; ++i)
            {
                const auto over = levels[i] - curve.threshold;
                // A soft knee 6 dB wide: at the threshold 9 / 12 = 0.75 dB counts as over, and at
                // +3 dB the curve gives 36 / 12 = 3, meeting the straight line without a jump.
                const auto above = (over > -3.0f && over < 3.0f) ? (over + 3.0f) * (over + 3.0f) / 12.0f : juce::jmax (over, 0.0f);
                const auto target = above * curve.slope;
                // Moves a fraction of the way to the target with each sample. Reduction is
                // negative dB, so g above the target means more of it is needed and the quicker
                // attack applies.
                g = target + (g - target) * (g > target ? curve.attack : curve.release);
                // Makeup is added outside the recursion: g and gainDb hold the reduction alone.
                gains[i] = g + curve.makeup;
            }
            // Checked once per stretch: a NaN kept in the recursion would never leave it.
            gainDb = std::isfinite (g) ? g : 0.0f;
            tulo::levelConversions::decibelsToGains (gains, m);
            for (int i = 0; i < m; ++i)
            {
                l[i] *= gains[i];
                r[i] *= gains[i];
            }
        }
    }

    ChannelStripSettings settings;
    bool compressorFirst;
    std::array<tulo::iir::SectionCoefficients, 4> designs {};
    int count = 0;
    std::array<std::array<tulo::iir::SectionHistory, 4>, 2> histories {};
    tulo::levelConversions::DetectorCoefficients detector;
    tulo::recursionScans::ScanState meanSquare;
    tulo::stripGain::Curve curve {};
    // The reduction reached so far, in dB, kept from block to block; 0 means none, so a strip
    // starts at rest.
    float gainDb = 0.0f;
};

/** Strips of every kind side by side: the bench's, all bands with a hard compressor, the
    compressor or one band alone, a neutral (bypassed) strip, loud gain into a cut, three bands
    without a compressor. */
const ChannelStripSettings sideBySideSettings[] {
    with ({ { StripField::eqHi, 3.0f }, { StripField::eqLow, -2.0f }, { StripField::comp, 0.4f } }),
    with ({ { StripField::gain, -6.0f }, { StripField::eqHi, 6.0f }, { StripField::eqHiMid, -4.0f }, { StripField::eqLoMid, 2.5f }, { StripField::eqLow, 9.0f }, { StripField::comp, 1.0f } }),
    with ({ { StripField::comp, 0.7f } }),
    with ({ { StripField::eqHiMid, 5.0f } }),
    with ({}),
    with ({ { StripField::gain, 12.0f }, { StripField::eqLoMid, -12.0f }, { StripField::comp, 0.2f } }),
    with ({ { StripField::eqHi, 12.0f }, { StripField::eqHiMid, -7.0f }, { StripField::eqLoMid, 4.0f } }),
    with ({ { StripField::eqLow, -5.0f }, { StripField::comp, 0.05f } }),
    with ({ { StripField::eqHi, -1.0f }, { StripField::eqLow, 1.0f }, { StripField::comp, 0.9f } }),
};

/** Noise, a tone, a hit into silence, a NaN, a signal too loud to square and a tiny one. */
std::vector<float> sideBySideSignal (int kind, int length, unsigned seed)
{
    const char* names[] { "noise", "tone", "hit into silence", "a NaN", "noise", "about the settling level" };
    auto x = test::cascadeSignal (names[kind % 6], length, seed);
    if (kind % 6 == 4)
    {
        for (auto& v : x)
            v *= 8.0f;
        // Above the compressor's 1e19 limit: its square, 9e38, does not fit a float. For a length
        // of 3000 it sits at sample 1000.
        x[(size_t) length / 3] = 3.0e19f;
    }
    return x;
}
} // namespace

// Strips run side by side, each with its own settings and signal, give each the bits of the
// strip's arithmetic written out one strip at a time, at every block size the render meets,
// with the compressor after or before the EQ.
TEST (ChannelStrip, SideBySideGivesEachStripTheBitsOfItsArithmeticAlone)
{
    constexpr int length = 3000;
    // Nine settings twice over, against six kinds of signal: strip 0 gets noise on the left, and
    // strip 9, with the same settings, gets the NaN there (9 % 6 = 3).
    const auto count = (int) std::size (sideBySideSettings) * 2;
    for (const auto compressorFirst : { false, true })
        for (const auto blockSize : { 1, 7, 128, 512 })
        {
            SCOPED_TRACE (testing::Message() << "blocks of " << blockSize << (compressorFirst ? ", compressor first" : ""));
            std::vector<std::unique_ptr<ChannelStrip>> strips;
            std::vector<ReferenceStrip> references;
            std::vector<juce::AudioBuffer<float>> audio, expected;
            for (int s = 0; s < count; ++s)
            {
                const auto& settings = sideBySideSettings[(size_t) s % std::size (sideBySideSettings)];
                strips.push_back (std::make_unique<ChannelStrip>());
                strips.back()->prepare (rate);
                strips.back()->setSettingsNow (settings);
                references.emplace_back (settings, compressorFirst);
                audio.push_back (stereo (sideBySideSignal (s, length, 2u * (unsigned) s), sideBySideSignal (s + 1, length, 2u * (unsigned) s + 1u)));
                expected.push_back (audio.back());
            }

            for (int start = 0; start < length; start += blockSize)
            {
                const auto n = juce::jmin (blockSize, length - start);
                std::vector<juce::AudioBuffer<float>> views;
                // buffers holds pointers into views, which a reallocation would leave dangling.
                views.reserve ((size_t) count);
                std::vector<juce::AudioBuffer<float>*> buffers;
                std::vector<ChannelStrip*> pointers;
                for (int s = 0; s < count; ++s)
                {
                    views.emplace_back (audio[(size_t) s].getArrayOfWritePointers(), 2, start, n);
                    buffers.push_back (&views.back());
                    pointers.push_back (strips[(size_t) s].get());
                    references[(size_t) s].process (expected[(size_t) s].getWritePointer (0, start), expected[(size_t) s].getWritePointer (1, start), n);
                }
                ChannelStrip::processSideBySide (pointers.data(), buffers.data(), count, n, compressorFirst);
            }

            for (int s = 0; s < count; ++s)
                for (int c = 0; c < 2; ++c)
                    EXPECT_EQ (std::memcmp (audio[(size_t) s].getReadPointer (c), expected[(size_t) s].getReadPointer (c), sizeof (float) * (size_t) length), 0)
                        << "strip " << s << ", channel " << c;
        }
}

// Strips side by side while some of their values glide, some come to rest and one strip turns
// neutral give each strip the bits it gives run alone, at every block size.
TEST (ChannelStrip, SideBySideGivesGlidingStripsTheirOwnBits)
{
    constexpr int length = 6000;
    const auto count = (int) std::size (sideBySideSettings);
    for (const auto blockSize : { 1, 7, 128, 512 })
    {
        SCOPED_TRACE (testing::Message() << "blocks of " << blockSize);
        std::vector<std::unique_ptr<ChannelStrip>> together, alone;
        std::vector<juce::AudioBuffer<float>> audio, expected;
        for (int s = 0; s < count; ++s)
        {
            // Two equal sets: ReferenceStrip knows no glides, so here strips run alone through
            // process give the expected bits.
            for (auto* set : { &together, &alone })
            {
                set->push_back (std::make_unique<ChannelStrip>());
                set->back()->prepare (rate);
                set->back()->setSettingsNow (sideBySideSettings[(size_t) s]);
            }
            audio.push_back (stereo (sideBySideSignal (s, length, 3u * (unsigned) s), sideBySideSignal (s + 2, length, 3u * (unsigned) s + 1u)));
            expected.push_back (audio.back());
        }

        for (int start = 0; start < length; start += blockSize)
        {
            // New targets for every other strip at sample 0 and for the others later, where
            // every block size here ends a block; the first strip turns neutral.
            if (start == 0 || start == 3584)
                for (int s = start == 0 ? 0 : 1; s < count; s += 2)
                {
                    // Strip 0 gets the defaults; the rest take the settings three places on, so
                    // strip 8 gets entry 11 % 9 = 2, the compressor alone, and the neutral strip 4
                    // comes to life with entry 7.
                    const auto& next = s == 0 ? ChannelStripSettings {} : sideBySideSettings[(size_t) (s + 3) % (size_t) count];
                    together[(size_t) s]->setSettings (next);
                    alone[(size_t) s]->setSettings (next);
                }

            const auto n = juce::jmin (blockSize, length - start);
            std::vector<juce::AudioBuffer<float>> views;
            views.reserve ((size_t) count);
            std::vector<juce::AudioBuffer<float>*> buffers;
            std::vector<ChannelStrip*> pointers;
            for (int s = 0; s < count; ++s)
            {
                views.emplace_back (audio[(size_t) s].getArrayOfWritePointers(), 2, start, n);
                buffers.push_back (&views.back());
                pointers.push_back (together[(size_t) s].get());
                juce::AudioBuffer<float> block (expected[(size_t) s].getArrayOfWritePointers(), 2, start, n);
                // Gets the same block and the same order flag as the side-by-side call below, on
                // its own copy of the audio.
                alone[(size_t) s]->process (block, n, false);
            }
            ChannelStrip::processSideBySide (pointers.data(), buffers.data(), count, n, false);
        }

        for (int s = 0; s < count; ++s)
            for (int c = 0; c < 2; ++c)
                EXPECT_EQ (std::memcmp (audio[(size_t) s].getReadPointer (c), expected[(size_t) s].getReadPointer (c), sizeof (float) * (size_t) length), 0)
                    << "strip " << s << ", channel " << c;
    }
}
