/*
 * Checks the calls that stretch a whole buffer: render, which normalises its options in place,
 * refuses impossible requests and runs the chosen algorithm, and renderS950, renderClean and
 * detectPeriod called directly. The piece tests join two helpers: alternatingRamp builds a source
 * whose piece starts are predictable, and expectPieces works out from the factor and the piece
 * length which source samples an output piece must hold. Because S950 output lies on a 12-bit
 * grid, quantised lets these comparisons be exact.
 */
#include "sampleproc/stretch/SpectralStretcher.h"
#include "sampleproc/stretch/TimeStretchEngine.h"
#include "support/SignalAnalysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
using Options = tulo::TimeStretchEngine::Options;
constexpr double rate = 44100.0;

juce::AudioBuffer<float> monoOf (const std::vector<float>& samples)
{
    juce::AudioBuffer<float> buffer (1, static_cast<int> (samples.size()));
    buffer.copyFrom (0, 0, samples.data(), buffer.getNumSamples());
    return buffer;
}

// The bits must match, so even the smallest rounding error or a changed sign on a zero counts as
// different.
bool identical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;
    for (int c = 0; c < a.getNumChannels(); ++c)
        if (std::memcmp (a.getReadPointer (c), b.getReadPointer (c), sizeof (float) * static_cast<size_t> (a.getNumSamples())) != 0)
            return false;
    return true;
}

// Rounds to steps of 1/2048: 0.1 becomes 204.8 and then 205 / 2048. It does not clip, so it suits
// only values from −1 to 2047/2048; the ramp stays within ±0.9.
float quantised (float x) { return static_cast<float> (juce::roundToInt (x * 2048.0)) / 2048.0f; }

// Every sample changes sign, so every index from 1 on is its own nearest zero crossing and a
// piece starts exactly where the splice asks (one from 0 moves to 1); the slow ramp makes each
// source position recognisable.
std::vector<float> alternatingRamp (int length, int silentLead = 0)
{
    std::vector<float> samples (static_cast<size_t> (length), 0.0f);
    // Samples before silentLead stay 0. The level grows from 0.1 to just under 0.9 and is 0.5 at
    // half the length, so a shift by one sample shows in the sign and a wrong piece shows in the
    // level.
    for (int i = silentLead; i < length; ++i)
        samples[static_cast<size_t> (i)] = (i % 2 == 0 ? 1.0f : -1.0f) * (0.1f + 0.8f * static_cast<float> (i) / length);
    return samples;
}

// Output piece j (at j·L) comes from source piece floor (j / factor); between the fade-in
// and the next piece's overlap it is the quantised source itself.
void expectPieces (const juce::AudioBuffer<float>& result, const std::vector<float>& source, double factor, int piece,
                   int fade, int firstSourceSample)
{
    const auto* out = result.getReadPointer (0);
    // The last whole piece is left out because the output fades to zero at its end. 88200 samples
    // hold 80 pieces of 1102, of which 1 to 78 are looked at.
    const auto pieces = result.getNumSamples() / piece - 1;
    int checked = 0;
    for (int j = 1; j < pieces; ++j)
    {
        // At factor 2 piece 3 comes from floor (1.5) = 1 and so starts at source sample 1 * piece;
        // at factor 0.5 it comes from source piece 6.
        const auto start = static_cast<int> (std::floor (j / factor)) * piece;
        // Skips pieces that start before the part of the source where starts are predictable, and
        // those that would read past its end.
        if (start < firstSourceSample || start + piece > static_cast<int> (source.size()))
            continue;
        for (int k = fade; k < piece; ++k)
            ASSERT_EQ (out[j * piece + k], quantised (source[static_cast<size_t> (start + k)])) << "piece " << j << " sample " << k;
        // Inside the fade the previous piece still sounds (unless it ran straight on into this one).
        const auto previousStart = static_cast<int> (std::floor ((j - 1) / factor)) * piece;
        // At factor 2 and 1102 samples, piece 4 starts at 2204, just where piece 3 from 1102 ends,
        // so the fade mixes equal samples and shows no difference. Piece 3 plays the same source
        // as piece 2 again, so its fade must be a real blend.
        if (previousStart + piece != start)
        {
            EXPECT_NE (out[j * piece + fade / 2], quantised (source[static_cast<size_t> (start + fade / 2)])) << "piece " << j;
        }
        ++checked;
    }
    // Pieces can be skipped above, so a minimum is asked for; otherwise the helper could pass
    // without having compared anything.
    EXPECT_GT (checked, 3);
}

TEST (TimeStretchOptions, normalisationIsWrittenBack)
{
    struct Case
    {
        float percent, cycle, expectedPercent, expectedCycle;
    };
    const auto source = monoOf (tulo::test::makeSine (440.0, rate, 2000, 0.5f));
    // Halves go to the even neighbour: 12.25 % is 122.5 tenths and becomes 122, 12.75 % becomes
    // 128 tenths, and cycles of 12.5 and 13.5 ms become 12 and 14. Two NaNs give 100 % and 25 ms.
    for (const auto& row : { Case { 5.0f, 25.0f, 10.0f, 25.0f }, Case { 900.0f, 25.0f, 800.0f, 25.0f },
                             Case { 33.333f, 3.0f, 33.3f, 5.0f }, Case { 150.0f, 27.6f, 150.0f, 28.0f },
                             Case { 12.25f, 80.0f, 12.2f, 50.0f }, Case { 12.75f, 12.5f, 12.8f, 12.0f },
                             Case { 120.0f, 13.5f, 120.0f, 14.0f },
                             Case { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN(), 100.0f, 25.0f } })
    {
        // Made anew for each row, since render writes the normalised values into it.
        Options options { 1, row.percent, row.cycle, false };
        const auto result = tulo::timeStretch::render (source, rate, options);
        EXPECT_TRUE (result.has_value());
        EXPECT_FLOAT_EQ (options.percent, row.expectedPercent) << row.percent;
        EXPECT_FLOAT_EQ (options.cycleMs, row.expectedCycle) << row.cycle;
    }
}

TEST (TimeStretchOptions, identityIsOneHundredPercentAfterNormalising)
{
    EXPECT_TRUE ((Options { 0, 100.0f, 25.0f, false }).isIdentity());
    // isIdentity gets the raw percentage and has to round it itself: 100.04 is 1000.4 tenths and
    // counts as 1000, while 100.06 becomes 1001.
    EXPECT_TRUE ((Options { 1, 100.04f, 25.0f, false }).isIdentity());
    EXPECT_FALSE ((Options { 0, 100.06f, 25.0f, false }).isIdentity());
    EXPECT_FALSE ((Options { 0, 99.9f, 25.0f, false }).isIdentity());
}

TEST (TimeStretchRender, identityRequestsReturnAnExactCopy)
{
    juce::AudioBuffer<float> source (2, 5000);
    const auto noise = tulo::test::makeNoise (5000, 0.9f, 2);
    source.copyFrom (0, 0, noise.data(), 5000);
    // The second channel is the first one inverted, so swapped or merged channels would not
    // compare as identical.
    source.copyFrom (1, 0, noise.data(), 5000, -1.0f);
    for (const auto algorithm : { 0, 1 })
        for (const auto percent : { 100.0f, 100.04f, 99.96f })
        {
            Options options { algorithm, percent, 25.0f, false };
            // Algorithm 1 must neither quantise nor fade here, because either would change the
            // noise and the copy has to match bit for bit.
            const auto result = tulo::timeStretch::render (source, rate, options);
            ASSERT_TRUE (result.has_value());
            EXPECT_TRUE (identical (*result, source)) << algorithm << " " << percent;
        }
}

TEST (TimeStretchRender, refusesWhatItCannotStretch)
{
    const auto one = monoOf ({ 0.5f });
    const auto some = monoOf (tulo::test::makeSine (440.0, rate, 1000, 0.5f));
    juce::AudioBuffer<float> noChannels (0, 1000);
    Options options { 0, 200.0f, 25.0f, false };

    EXPECT_FALSE (tulo::timeStretch::render (one, rate, options).has_value());
    EXPECT_FALSE (tulo::timeStretch::render (noChannels, rate, options).has_value());
    // NaN is in the list because it fails all ordered comparisons, so a plain check for rate <= 0
    // would let it through.
    for (const auto badRate : { 0.0, -44100.0, std::numeric_limits<double>::quiet_NaN() })
        EXPECT_FALSE (tulo::timeStretch::render (some, badRate, options).has_value()) << badRate;

    // 800 % of more than 2^23 samples is beyond 2^26; the cap refuses before any work.
    juce::AudioBuffer<float> huge (1, (1 << 23) + 1);
    huge.clear();
    Options longest { 1, 800.0f, 25.0f, false };
    // (2^23 + 1) * 8 is 2^26 + 8, so the request is only eight samples over the limit.
    EXPECT_FALSE (tulo::timeStretch::render (huge, rate, longest).has_value());
}

TEST (TimeStretchRender, eachAlgorithmGivesTheNewLength)
{
    const auto source = monoOf (tulo::test::makeSine (440.0, rate, 10001, 0.5f));
    for (const auto algorithm : { 0, 1 })
        for (const auto percent : { 10.0f, 33.3f, 250.0f })
        {
            Options options { algorithm, percent, 25.0f, false };
            const auto result = tulo::timeStretch::render (source, rate, options);
            ASSERT_TRUE (result.has_value());
            // Halves round away from zero in llround: 10001 * 2.5 is 25002.5 and gives 25003,
            // while 33.3 % is 3330.33 and gives 3330.
            EXPECT_EQ (result->getNumSamples(), static_cast<int> (std::llround (10001 * (percent / 100.0)))) << algorithm << " " << percent;
        }

    // Only the S950 is quantised to 12 bits.
    Options clean { 0, 150.0f, 25.0f, false };
    Options s950 { 1, 150.0f, 25.0f, false };
    const auto cleanResult = tulo::timeStretch::render (source, rate, clean);
    const auto s950Result = tulo::timeStretch::render (source, rate, s950);
    auto onGrid = [] (const juce::AudioBuffer<float>& buffer)
    {
        // Multiplying by 2048, a power of two, is exact in float, so a value on the grid gives a
        // whole number and needs no tolerance.
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (buffer.getSample (0, i) * 2048.0f != std::round (buffer.getSample (0, i) * 2048.0f))
                return false;
        return true;
    };
    EXPECT_FALSE (onGrid (*cleanResult));
    EXPECT_TRUE (onGrid (*s950Result));
}

TEST (S950Stretch, polyPiecesAndCrossfadesAt25Ms)
{
    // 25 ms at 44.1 kHz is 1102.5 samples: 1102 by half to even, crossfades 275.5 → 276.
    const auto samples = alternatingRamp (44100);
    const auto source = monoOf (samples);
    const auto result = tulo::timeStretch::renderS950 (source, rate, { 1, 200.0f, 25.0f, false });
    ASSERT_EQ (result.getNumSamples(), 88200);
    expectPieces (result, samples, 2.0, 1102, 276, 1);

    // Each source piece is used twice: output pieces 2m and 2m + 1 hold the same samples.
    const auto* out = result.getReadPointer (0);
    // Starts past the crossfade, where the two pieces differ: piece 10 runs straight on from piece
    // 9, while piece 11 jumps back to source sample 5510 and fades in over what went before.
    for (int k = 276; k < 1102; ++k)
        ASSERT_EQ (out[10 * 1102 + k], out[11 * 1102 + k]) << k;
}

TEST (S950Stretch, shrinkingSkipsPieces)
{
    const auto samples = alternatingRamp (44100);
    const auto result = tulo::timeStretch::renderS950 (monoOf (samples), rate, { 1, 50.0f, 10.0f, false });
    ASSERT_EQ (result.getNumSamples(), 22050);
    // Output piece j comes from source piece 2j, so the odd source pieces are dropped and no piece
    // runs straight on into the next.
    expectPieces (result, samples, 0.5, 441, 110, 1); // 441 samples, crossfade 110.25 → 110
}

TEST (S950Stretch, aShortSourceIsOnePiece)
{
    // No zero crossing, so every piece starts at 0.
    std::vector<float> samples (40);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = 0.1f + 0.02f * static_cast<float> (i);
    // 25 ms would be 1102 samples, more than the source has, so the piece shrinks to 40 and the
    // crossfade to a quarter of that.
    const auto result = tulo::timeStretch::renderS950 (monoOf (samples), rate, { 1, 300.0f, 25.0f, false });
    ASSERT_EQ (result.getNumSamples(), 120);
    // Pieces of the whole 40 samples, crossfaded over 10: the middle piece repeats the source.
    for (int k = 10; k < 40; ++k)
        ASSERT_EQ (result.getSample (0, 40 + k), quantised (samples[static_cast<size_t> (k)])) << k;
}

TEST (S950Stretch, endsAtZeroOnTheTwelveBitGrid)
{
    juce::AudioBuffer<float> source (2, 30000);
    const auto left = tulo::test::makeNoise (30000, 0.99f, 3);
    // The sine reaches +1.0, which lies one step above the top of the grid, so the upper bound
    // below is put to use.
    const auto right = tulo::test::makeSine (97.0, rate, 30000, 1.0f);
    source.copyFrom (0, 0, left.data(), 30000);
    source.copyFrom (1, 0, right.data(), 30000);

    for (const auto percent : { 37.0f, 180.0f, 800.0f })
    {
        const auto result = tulo::timeStretch::renderS950 (source, rate, { 1, percent, 12.0f, false });
        const auto last = result.getNumSamples() - 1;
        for (int c = 0; c < 2; ++c)
        {
            // The output must come down to exactly 0 at its last sample, even where the length
            // ends in the middle of a piece.
            EXPECT_EQ (result.getSample (c, last), 0.0f) << percent;
            for (int i = 0; i <= last; ++i)
            {
                const auto x = result.getSample (c, i);
                ASSERT_EQ (x * 2048.0f, std::round (x * 2048.0f)) << percent << " at " << i;
                // Twelve bits run from −2048 to 2047, so −1.0 can be reached but +1.0 cannot.
                ASSERT_GE (x, -1.0f);
                ASSERT_LE (x, 2047.0f / 2048.0f);
            }
        }
    }
}

TEST (S950Stretch, hotInputClipsInsteadOfDroppingOut)
{
    std::vector<float> hot (20000, 3.0f);
    std::fill (hot.begin() + 10000, hot.end(), -2.5f);
    hot[5000] = std::numeric_limits<float>::quiet_NaN();
    hot[5001] = std::numeric_limits<float>::infinity();
    // 100.5 % gives 20100 samples. From piece 1 on, floor (j / 1.005) is one piece behind, so
    // output 12000 reads near source sample 10898 and is already past the change of sign at 10000.
    const auto result = tulo::timeStretch::renderS950 (monoOf (hot), rate, { 1, 100.5f, 25.0f, false });

    // A 3.0 source is a full-scale 12-bit sound, not a hole.
    const auto* out = result.getReadPointer (0);
    for (const auto at : { 100, 4000, 8000 })
        EXPECT_EQ (out[at], 2047.0f / 2048.0f) << at;
    for (const auto at : { 12000, 16000, 19000 })
        EXPECT_EQ (out[at], -1.0f) << at;
    // Only the samples that are not numbers become 0.
    EXPECT_TRUE (tulo::test::allFinite (result));
    // The last 300 samples are left out because the closing fade goes down to 0. An upper bound of
    // 6 leaves room for the two bad samples to sound again where pieces overlap; a lost piece
    // would add about a thousand zeros.
    const auto holes = std::count (out, out + result.getNumSamples() - 300, 0.0f);
    EXPECT_GE (holes, 2);
    EXPECT_LE (holes, 6);
}

TEST (S950Stretch, monoFindsThePitchPeriod)
{
    for (const auto frequency : { 110.0, 440.0 })
    {
        const auto source = monoOf (tulo::test::makeSine (frequency, rate, 8000, 0.6f));
        // The period is counted in samples, 44100 / 440 being about 100.2, and one sample either
        // way is accepted.
        EXPECT_NEAR (tulo::timeStretch::detectPeriod (source, rate), rate / frequency, 1.0) << frequency;
    }
    // A sawtooth's period, not one of its harmonics'.
    std::vector<float> saw (8000);
    for (size_t i = 0; i < saw.size(); ++i)
        saw[i] = static_cast<float> (std::fmod (static_cast<double> (i) * 220.0 / rate, 1.0) - 0.5);
    // The second harmonic would give about 100 samples instead of 200.5, far outside the
    // tolerance.
    EXPECT_NEAR (tulo::timeStretch::detectPeriod (monoOf (saw), rate), rate / 220.0, 1.0);

    juce::AudioBuffer<float> silence (1, 8000);
    silence.clear();
    // A result of 0 means that no period was found, both for silence and for noise, which does not
    // repeat.
    EXPECT_EQ (tulo::timeStretch::detectPeriod (silence, rate), 0);
    EXPECT_EQ (tulo::timeStretch::detectPeriod (monoOf (tulo::test::makeNoise (8000)), rate), 0);
}

TEST (S950Stretch, monoUsesTheDetectedPeriodAsPieceLength)
{
    // A 441-sample period (100 Hz) over its first window, then the recognisable ramp.
    auto samples = alternatingRamp (44100, 3000);
    // Writes cycles of exactly 441 samples over the lead that alternatingRamp left at 0.
    for (int i = 0; i < 3000; ++i)
        samples[static_cast<size_t> (i)] = static_cast<float> (0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * i / 441.0));
    const auto result = tulo::timeStretch::renderS950 (monoOf (samples), rate, { 1, 200.0f, 10.0f, true });
    // A failed detection would fall back to pieces of 1102 samples and miss these. With a limit of
    // 3300 the first source piece compared is number 8, at 3528, clear of the sine, whose zero
    // crossings are far apart.
    expectPieces (result, samples, 2.0, 441, 110, 3300);
}

TEST (S950Stretch, monoFallsBackTo25MsOnSilence)
{
    // Silent where the period is looked for; the cycle setting is ignored in Mono mode.
    const auto samples = alternatingRamp (44100, 2400);
    const auto result = tulo::timeStretch::renderS950 (monoOf (samples), rate, { 1, 200.0f, 10.0f, true });
    // The 10 ms cycle would give pieces of 441 samples, so matching at 1102 shows that it was not
    // used. The first source piece past 2700 is number 3, at 3306.
    expectPieces (result, samples, 2.0, 1102, 276, 2700);
}
} // namespace

namespace
{
TEST (TimeStretchRender, directCallsSurviveRequestsRenderWouldHaveRefused)
{
    const auto source = monoOf (tulo::test::makeSine (440.0, rate, 4000, 0.5f));
    const auto nan = std::numeric_limits<double>::quiet_NaN();

    // S950 uses its options normalised: 0 % is 10 %.
    const auto s950 = tulo::timeStretch::renderS950 (source, rate, { 1, 0.0f, 25.0f, false });
    EXPECT_EQ (s950.getNumSamples(), 400);
    // Mono asks for a period, which cannot be measured without a rate, but the length depends only
    // on the percentage: 4000 * 1.5 is 6000.
    const auto noRate = tulo::timeStretch::renderS950 (source, nan, { 1, 150.0f, 25.0f, true });
    EXPECT_EQ (noRate.getNumSamples(), 6000);
    EXPECT_TRUE (tulo::test::allFinite (noRate));

    // Clean limits its factor to 0.1..8 and gives silence without a rate.
    EXPECT_EQ (tulo::timeStretch::renderClean (source, rate, 0.0).getNumSamples(), 400);
    // A NaN factor acts as 1 and keeps the length, whereas the 0.0 above is raised to 0.1 and
    // gives 400 samples.
    EXPECT_EQ (tulo::timeStretch::renderClean (source, rate, nan).getNumSamples(), 4000);
    // The new length needs only the factor, so 8000 samples come back even though frame sizes
    // taken from a rate of 0 would be 0.
    const auto silent = tulo::timeStretch::renderClean (source, 0.0, 2.0);
    EXPECT_EQ (silent.getNumSamples(), 8000);
    EXPECT_TRUE (tulo::test::isSilent (silent, 0.0f));
}
} // namespace
