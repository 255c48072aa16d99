#include "engine/voice/VoiceFilters.h"

#include "support/SignalAnalysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>

namespace
{
constexpr double rate = 26040.0;

tulo::FilterSettings allOn (int chebyshevPreset, int channelMode, float cutoff)
{
    tulo::FilterSettings settings;
    settings.ssmBypassed = false;
    settings.cutoff = cutoff;
    settings.resonance = 6.0f;
    settings.envAmount = 80.0f;
    settings.chebyshevPreset = chebyshevPreset;
    settings.chebyshevBrightness = 1.2f;
    settings.channelFilterEnabled = channelMode >= 0;
    settings.channelFilterMode = juce::jmax (0, channelMode);
    settings.channelFilterCutoff = 3000.0f;
    settings.channelFilterResonance = 2.0f;
    return settings;
}
} // namespace

// The voice runs its filters a stretch at a time, each filter over the whole stretch in turn.
// That must come out bit for bit as all three filters one sample at a time: through the
// cutoff sweep and past it, with a setting changed part way, with non-finite inputs, into
// silence (where the states fade below the channel filter's flush), for every Chebyshev preset
// and channel-filter mode.
TEST (VoiceFilters, AStretchAtATimeMatchesOneSampleAtATimeBitForBit)
{
    constexpr int length = 16000, silentFrom = 12000; // the noise longer than the 305 ms sweep
    auto noiseLeft = tulo::test::makeNoise (length, 0.6f, 41);
    auto noiseRight = tulo::test::makeNoise (length, 0.6f, 42);
    std::fill (noiseLeft.begin() + silentFrom, noiseLeft.end(), 0.0f);
    std::fill (noiseRight.begin() + silentFrom, noiseRight.end(), 0.0f);

    struct Case
    {
        int chebyshevPreset, channelMode;
        bool ssmOn;
    };
    const Case cases[] = { { 0, -1, true }, { 1, 0, true }, { 2, 1, true }, { 3, 2, true }, { 4, 0, false }, { 0, 1, false } };
    for (const auto& c : cases)
        for (const int stretch : { 1, 13, 64 })
        {
            SCOPED_TRACE (testing::Message() << "preset " << c.chebyshevPreset << ", mode " << c.channelMode << ", SSM "
                                             << c.ssmOn << ", stretches of " << stretch);
            auto settings = allOn (c.chebyshevPreset, c.channelMode, 700.0f);
            settings.ssmBypassed = ! c.ssmOn;
            tulo::VoiceFilters blockwise, reference;
            for (auto* filters : { &blockwise, &reference })
            {
                filters->prepare (rate);
                filters->start (settings);
            }

            std::vector<float> left (noiseLeft), right (noiseRight);
            left[3000] = std::numeric_limits<float>::infinity();
            right[9000] = std::numeric_limits<float>::quiet_NaN();
            // And at odd places of the stretches too, which the filters' paired steps take second.
            left[5001] = -std::numeric_limits<float>::infinity();
            right[10011] = std::numeric_limits<float>::quiet_NaN();
            auto expectedLeft = left, expectedRight = right;

            for (int done = 0; done < length; done += stretch)
            {
                if (done >= 8000 && done < 8000 + stretch)
                {
                    const auto changed = allOn (c.chebyshevPreset, c.channelMode, 1500.0f);
                    blockwise.apply (changed);
                    reference.apply (changed);
                }
                const auto n = juce::jmin (stretch, length - done);
                blockwise.processBlock (left.data() + done, right.data() + done, n);
                for (int i = done; i < done + n; ++i)
                    reference.process (expectedLeft[(size_t) i], expectedRight[(size_t) i]);
            }

            for (int i = 0; i < length; ++i)
            {
                // Bits, since a stage that passes a NaN on must pass the same NaN.
                ASSERT_EQ (std::bit_cast<std::uint32_t> (left[(size_t) i]), std::bit_cast<std::uint32_t> (expectedLeft[(size_t) i]))
                    << "left sample " << i;
                ASSERT_EQ (std::bit_cast<std::uint32_t> (right[(size_t) i]), std::bit_cast<std::uint32_t> (expectedRight[(size_t) i]))
                    << "right sample " << i;
            }
        }
}
