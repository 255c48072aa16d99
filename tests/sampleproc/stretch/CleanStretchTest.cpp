#include "sampleproc/stretch/SpectralStretcher.h"
#include "support/SignalAnalysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace
{
constexpr double rate = 44100.0;
constexpr int ms30 = static_cast<int> (rate * 0.03);
// A hit's first samples are barely above the tone, so where it starts is known to a few samples.
constexpr int margin = static_cast<int> (rate * 0.0005);

// Two seconds of four hits, 500 ms apart: noise bursts that rise over 3 ms and decay with a
// 30 ms time constant, over a quiet 220 Hz tone (52 dB below the hits' peak).
struct DrumLoop
{
    juce::AudioBuffer<float> audio;
    std::vector<int> hits;
};

DrumLoop makeDrumLoop()
{
    const auto length = static_cast<int> (rate * 2.0);
    const auto spacing = static_cast<int> (rate * 0.5);
    const auto rise = static_cast<int> (rate * 0.003);
    DrumLoop loop { juce::AudioBuffer<float> (1, length), {} };
    const auto tone = tulo::test::makeSine (220.0, rate, length, 0.002f);
    loop.audio.copyFrom (0, 0, tone.data(), length);

    std::mt19937 generator (3);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    for (int k = 0; k < 4; ++k)
    {
        const auto at = spacing / 2 + k * spacing;
        loop.hits.push_back (at);
        for (int i = 0; i < spacing && at + i < length; ++i)
        {
            const auto envelope = i < rise ? static_cast<float> (i) / static_cast<float> (rise)
                                           : std::exp (-static_cast<float> (i - rise) / static_cast<float> (ms30));
            loop.audio.addSample (0, at + i, 0.8f * envelope * noise (generator));
        }
    }
    return loop;
}

// The level a listener follows: RMS over ±0.5 ms around each sample.
std::vector<float> envelopeOf (const float* samples, int count)
{
    constexpr int half = 22;
    std::vector<double> sums (static_cast<size_t> (count) + 1, 0.0);
    for (int i = 0; i < count; ++i)
        sums[static_cast<size_t> (i) + 1] = sums[static_cast<size_t> (i)] + static_cast<double> (samples[i]) * samples[i];
    std::vector<float> envelope (static_cast<size_t> (count));
    for (int i = 0; i < count; ++i)
    {
        const auto lo = std::max (0, i - half), hi = std::min (count, i + half + 1);
        envelope[static_cast<size_t> (i)] = static_cast<float> (std::sqrt ((sums[static_cast<size_t> (hi)] - sums[static_cast<size_t> (lo)]) / (hi - lo)));
    }
    return envelope;
}

// Milliseconds from 10 % to 90 % of the envelope's peak for the hit expected at `hit`.
double riseTimeMs (const juce::AudioBuffer<float>& audio, int hit)
{
    const auto envelope = envelopeOf (audio.getReadPointer (0), audio.getNumSamples());
    const auto from = hit - ms30;
    const auto to = std::min (audio.getNumSamples(), hit + 2 * ms30);
    auto peakAt = from;
    for (int i = from; i < to; ++i)
        if (envelope[static_cast<size_t> (i)] > envelope[static_cast<size_t> (peakAt)])
            peakAt = i;
    const auto peak = envelope[static_cast<size_t> (peakAt)];
    auto at90 = from;
    while (envelope[static_cast<size_t> (at90)] < 0.9f * peak)
        ++at90;
    auto at10 = at90;
    while (at10 > from && envelope[static_cast<size_t> (at10)] >= 0.1f * peak)
        --at10;
    return (at90 - at10) * 1000.0 / rate;
}

double energy (const juce::AudioBuffer<float>& audio, int from, int count)
{
    double sum = 0.0;
    for (int i = from; i < from + count; ++i)
        sum += static_cast<double> (audio.getSample (0, i)) * audio.getSample (0, i);
    return sum;
}

class CleanStretchOfHits : public ::testing::TestWithParam<double>
{
};

TEST_P (CleanStretchOfHits, keepTheirRiseAndHaveNoPreEcho)
{
    const auto factor = GetParam();
    const auto loop = makeDrumLoop();
    const auto result = tulo::timeStretch::renderClean (loop.audio, rate, factor);
    ASSERT_EQ (result.getNumSamples(), static_cast<int> (std::llround (loop.audio.getNumSamples() * factor)));

    for (const auto hit : loop.hits)
    {
        const auto stretchedHit = static_cast<int> (std::llround (hit * factor));
        EXPECT_NEAR (riseTimeMs (result, stretchedHit), riseTimeMs (loop.audio, hit), 2.0) << factor << " hit at " << hit;

        const auto leadIn = stretchedHit - margin - ms30;
        const auto before = energy (result, leadIn, ms30);
        const auto after = energy (result, stretchedHit, ms30);
        EXPECT_LT (10.0 * std::log10 (before / after), -40.0) << factor << " hit at " << hit;
        // Only the quiet tone leads up to the hit: no click where the stretched tail joins it.
        EXPECT_LT (tulo::test::maxStep (result.getReadPointer (0) + leadIn, ms30), 0.002f) << factor << " hit at " << hit;
    }
}

INSTANTIATE_TEST_SUITE_P (Factors, CleanStretchOfHits, ::testing::Values (0.5, 1.5, 2.0, 4.0));

// What a listener calls the same loudness: the RMS of steady material against the source's.
struct LevelCase
{
    const char* material;
    double factor;
};

class CleanStretchLevel : public ::testing::TestWithParam<LevelCase>
{
};

juce::AudioBuffer<float> materialNamed (const std::string& name)
{
    const auto length = static_cast<int> (rate * 2.0);
    if (name == "drum loop")
        return makeDrumLoop().audio;
    juce::AudioBuffer<float> buffer (1, length);
    const auto samples = name == "sine" ? tulo::test::makeSine (440.0, rate, length, 0.5f) : tulo::test::makeNoise (length, 0.5f, 4);
    buffer.copyFrom (0, 0, samples.data(), length);
    return buffer;
}

TEST_P (CleanStretchLevel, staysWithinOneDecibelOfTheSource)
{
    const auto [material, factor] = GetParam();
    const auto source = materialNamed (material);
    const auto result = tulo::timeStretch::renderClean (source, rate, factor);
    ASSERT_EQ (result.getNumSamples(), static_cast<int> (std::llround (source.getNumSamples() * factor)));

    if (std::string (material) == "drum loop")
    {
        // Each hit's rise is kept as it is, so the loop's loudness is its hits' peak level. Its
        // RMS is not: the unstretched rises take a larger share of a shortened loop.
        const auto stretched = envelopeOf (result.getReadPointer (0), result.getNumSamples());
        const auto original = envelopeOf (source.getReadPointer (0), source.getNumSamples());
        for (const auto hit : makeDrumLoop().hits)
        {
            const auto at = static_cast<int> (std::llround (hit * factor));
            const auto end = std::min (result.getNumSamples(), at + ms30);
            const auto peak = *std::max_element (stretched.begin() + at - margin, stretched.begin() + end);
            const auto wanted = *std::max_element (original.begin() + hit - margin, original.begin() + hit + ms30);
            EXPECT_NEAR (tulo::test::toDecibels (peak / wanted), 0.0f, 1.0f) << material << " at " << factor << " hit at " << hit;
        }
        return;
    }

    const auto level = tulo::test::rms (result, 0, result.getNumSamples() / 4, result.getNumSamples() / 2)
                       / tulo::test::rms (source, 0, source.getNumSamples() / 4, source.getNumSamples() / 2);
    EXPECT_NEAR (tulo::test::toDecibels (level), 0.0f, 1.0f) << material << " at " << factor;

    if (std::string (material) == "sine")
    {
        const auto* middle = result.getReadPointer (0) + result.getNumSamples() / 4;
        EXPECT_NEAR (tulo::test::dominantFrequency (middle, result.getNumSamples() / 2, rate), 440.0, 3.0) << factor;
    }
}

std::vector<LevelCase> levelCases()
{
    std::vector<LevelCase> cases;
    for (const auto* material : { "sine", "noise", "drum loop" })
        for (const auto factor : { 0.1, 0.5, 1.0, 2.0, 4.0, 8.0 })
            cases.push_back ({ material, factor });
    return cases;
}

INSTANTIATE_TEST_SUITE_P (Factors, CleanStretchLevel, ::testing::ValuesIn (levelCases()));
} // namespace
