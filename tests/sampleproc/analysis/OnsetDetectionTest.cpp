#include "sampleproc/analysis/OnsetDetection.h"

#include "sampleproc/analysis/AnalysisSignals.h"

#include <gtest/gtest.h>

namespace
{
using tulo::onsetDetection::detect;
using tulo::test::addBurst;

constexpr double rate = 44100.0;

juce::AudioBuffer<float> silence (double seconds, int channels = 1)
{
    juce::AudioBuffer<float> buffer (channels, static_cast<int> (seconds * rate));
    buffer.clear();
    return buffer;
}

std::vector<std::int64_t> starts (const std::vector<tulo::onsetDetection::Range>& ranges)
{
    std::vector<std::int64_t> result;
    for (const auto& range : ranges)
        result.push_back (range.first);
    return result;
}

void expectWellFormed (const std::vector<tulo::onsetDetection::Range>& ranges, std::int64_t length)
{
    for (size_t i = 0; i < ranges.size(); ++i)
    {
        EXPECT_LT (ranges[i].first, ranges[i].second);
        EXPECT_LE (ranges[i].second, length);
        if (i + 1 < ranges.size())
        {
            EXPECT_LT (ranges[i].first, ranges[i + 1].first);
            EXPECT_LE (ranges[i].second, ranges[i + 1].first);
        }
    }
}

TEST (OnsetDetection, hitAtTheVeryStartGivesARangeAtZero)
{
    auto buffer = silence (1.0);
    addBurst (buffer, 0, 0.9f, 0.02);
    const auto ranges = detect (buffer, rate);
    ASSERT_FALSE (ranges.empty());
    EXPECT_EQ (ranges.front().first, 0);
    // The range ends where the hit has died away, well before the end of the file.
    EXPECT_LT (ranges.front().second, static_cast<std::int64_t> (0.3 * rate));
}

TEST (OnsetDetection, separateHitsEachGetARangeStartingJustBeforeTheirAttack)
{
    auto buffer = silence (2.0);
    const std::vector<int> hits { 11025, 33075, 55125 };
    for (size_t i = 0; i < hits.size(); ++i)
        addBurst (buffer, hits[i], 0.8f, 0.02, rate, static_cast<int> (i) + 1);

    const auto ranges = detect (buffer, rate);
    ASSERT_EQ (ranges.size(), hits.size());
    for (size_t i = 0; i < hits.size(); ++i)
    {
        EXPECT_LE (ranges[i].first, hits[i]);
        EXPECT_GT (ranges[i].first, hits[i] - 1024);
    }
    expectWellFormed (ranges, buffer.getNumSamples());
}

// Sparse mode keeps hits 65 ms (2,867 samples) apart: a second hit 50 ms after the first is
// dropped, one 80 ms after it is kept.
TEST (OnsetDetection, sparseHitsCloserThanTheMinimumSpacingMerge)
{
    struct Case
    {
        int spacing;
        size_t expected;
    };
    for (const auto& c : { Case { 2205, 1 }, Case { 3528, 2 } })
    {
        auto buffer = silence (2.0);
        addBurst (buffer, 22050, 0.8f, 0.004, rate, 1);
        addBurst (buffer, 22050 + c.spacing, 0.8f, 0.004, rate, 2);
        const auto ranges = detect (buffer, rate);
        EXPECT_EQ (ranges.size(), c.expected) << "spacing " << c.spacing;
        for (size_t i = 1; i < ranges.size(); ++i)
            EXPECT_GE (ranges[i].first - ranges[i - 1].first, 2867);
        expectWellFormed (ranges, buffer.getNumSamples());
    }
}

// A dense signal (steady bed under the hits) keeps its onsets at least 120 ms (5,292 samples)
// apart even when the hits come every 80 ms.
TEST (OnsetDetection, denseOnsetsKeepTheDenseSpacing)
{
    auto buffer = tulo::test::sines ({ 110.0 }, 3.0);
    buffer.applyGain (0.3f);
    for (int i = 0; i < 36; ++i)
        addBurst (buffer, 2000 + i * 3528, 0.7f, 0.015, rate, i + 1);

    const auto ranges = detect (buffer, rate);
    ASSERT_GE (ranges.size(), 2u);
    EXPECT_LT (ranges.size(), 36u);
    for (size_t i = 1; i < ranges.size(); ++i)
        EXPECT_GE (ranges[i].first - ranges[i - 1].first, 5292);
    expectWellFormed (ranges, buffer.getNumSamples());
}

// A second hit 200 ms after the first is a new onset only when the first sound fell below 30 %
// of its peak in between.
TEST (OnsetDetection, secondHitOverAnUndecayedSoundIsNoNewOnset)
{
    struct Case
    {
        double firstDecay;
        size_t expected;
    };
    for (const auto& c : { Case { 0.02, 2 }, Case { 1.0, 1 } })
    {
        auto buffer = silence (4.0);
        addBurst (buffer, 8820, 0.5f, c.firstDecay, rate, 1);
        // Cut the slow first sound off well after the second hit, so the file stays sparse.
        for (int i = 30000; i < buffer.getNumSamples(); ++i)
            buffer.setSample (0, i, 0.0f);
        addBurst (buffer, 8820 + 8820, 1.0f, 0.02, rate, 2);

        const auto ranges = detect (buffer, rate);
        EXPECT_EQ (ranges.size(), c.expected) << "decay " << c.firstDecay;
        expectWellFormed (ranges, buffer.getNumSamples());
    }
}

TEST (OnsetDetection, steadyToneAndCancellingStereoGiveNothing)
{
    const auto tone = tulo::test::sines ({ 440.0 }, 2.0);
    EXPECT_TRUE (detect (tone, rate).empty());

    auto stereo = silence (1.0, 2);
    addBurst (stereo, 4410, 0.8f, 0.02);
    stereo.applyGain (1, 0, stereo.getNumSamples(), -1.0f);
    EXPECT_TRUE (detect (stereo, rate).empty());

    EXPECT_TRUE (detect (silence (1.0), rate).empty());
    EXPECT_TRUE (detect (juce::AudioBuffer<float>(), rate).empty());
    auto hit = silence (1.0);
    addBurst (hit, 4410, 0.8f, 0.02);
    EXPECT_TRUE (detect (hit, 0.0).empty());
}

TEST (OnsetDetection, rangesOfABusyPatternAreOrderedAndEndByTheNextStart)
{
    auto buffer = silence (3.0, 2);
    juce::Random random (7);
    int position = 3000;
    for (int i = 0; position < buffer.getNumSamples(); ++i)
    {
        addBurst (buffer, position, 0.3f + random.nextFloat() * 0.7f, 0.01 + random.nextFloat() * 0.2, rate, i + 1);
        position += 3000 + random.nextInt (12000);
    }
    const auto ranges = detect (buffer, rate);
    EXPECT_GE (ranges.size(), 4u);
    expectWellFormed (ranges, buffer.getNumSamples());
    EXPECT_EQ (starts (ranges), starts (detect (buffer, rate)));
}
} // namespace
