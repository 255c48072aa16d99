#include "engine/voice/VoiceFilters.h"

#include "support/SignalAnalysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>
#include <vector>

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

// The host runs two voices' filters side by side. Each voice must come out bit for bit as its
// filters alone give it, whatever the other does: through and past the sweep, one voice
// restarted while the other rests, stretches of unequal length, a setting changed part way,
// non-finite inputs, and into silence, at the block sizes the render checks use.
TEST (VoiceFilters, TwoVoicesSideBySideGiveEachTheBitsItGivesAlone)
{
    constexpr int length = 16000, silentFrom = 12000, restartAt = 7000;
    struct Voice
    {
        int chebyshevPreset, channelMode;
        bool ssmOn;
    };
    struct Case
    {
        Voice first, second;
    };
    const Case cases[] = {
        { { 1, 0, true }, { 1, 0, true } },
        { { 2, 1, true }, { 4, 2, true } },
        { { 3, 2, true }, { 0, 1, true } },
        { { 1, -1, true }, { 2, 0, false } },
        { { 0, -1, false }, { 3, 1, true } },
    };

    for (const auto& c : cases)
        for (const int block : { 1, 7, 128, 512 })
        {
            SCOPED_TRACE (testing::Message() << "presets " << c.first.chebyshevPreset << " and " << c.second.chebyshevPreset << ", modes "
                                             << c.first.channelMode << " and " << c.second.channelMode << ", blocks of " << block);
            const Voice* voices[] = { &c.first, &c.second };
            tulo::VoiceFilters sideBySide[2], alone[2];
            std::vector<float> left[2], right[2], expectedLeft[2], expectedRight[2];
            for (int v = 0; v < 2; ++v)
            {
                auto settings = allOn (voices[v]->chebyshevPreset, voices[v]->channelMode, v == 0 ? 700.0f : 1100.0f);
                settings.ssmBypassed = ! voices[v]->ssmOn;
                for (auto* filters : { &sideBySide[v], &alone[v] })
                {
                    filters->prepare (rate);
                    filters->start (settings);
                }
                left[v] = tulo::test::makeNoise (length, 0.6f, 51 + 2 * v);
                right[v] = tulo::test::makeNoise (length, 0.6f, 52 + 2 * v);
                std::fill (left[v].begin() + silentFrom, left[v].end(), 0.0f);
                std::fill (right[v].begin() + silentFrom, right[v].end(), 0.0f);
            }
            left[0][3000] = std::numeric_limits<float>::infinity();
            right[1][3001] = std::numeric_limits<float>::quiet_NaN();
            left[1][9000] = -std::numeric_limits<float>::infinity();
            for (int v = 0; v < 2; ++v)
            {
                expectedLeft[v] = left[v];
                expectedRight[v] = right[v];
            }

            // The second voice's stretches run a little short of the first's now and then, as
            // a voice whose quiet samples are skipped gives fewer.
            int done[2] = { 0, 0 };
            for (int b = 0; done[0] < length || done[1] < length; ++b)
            {
                int n[2];
                n[0] = std::min (block, length - done[0]);
                n[1] = std::min (std::max (block - b % 3, 0), length - done[1]);
                if (done[1] < restartAt && done[1] + n[1] >= restartAt)
                    for (auto* filters : { &sideBySide[1], &alone[1] })
                        filters->start (allOn (c.second.chebyshevPreset, c.second.channelMode, 1800.0f));
                if (done[0] < 8000 && done[0] + n[0] >= 8000)
                    for (auto* filters : { &sideBySide[0], &alone[0] })
                        filters->apply (allOn (c.first.chebyshevPreset, c.first.channelMode, 1500.0f));

                tulo::VoiceFilters::processBlockSideBySide (sideBySide[0], left[0].data() + done[0], right[0].data() + done[0], n[0],
                                                            sideBySide[1], left[1].data() + done[1], right[1].data() + done[1], n[1]);
                for (int v = 0; v < 2; ++v)
                {
                    alone[v].processBlock (expectedLeft[v].data() + done[v], expectedRight[v].data() + done[v], n[v]);
                    done[v] += n[v];
                }
            }

            for (int v = 0; v < 2; ++v)
                for (int i = 0; i < length; ++i)
                {
                    ASSERT_EQ (std::bit_cast<std::uint32_t> (left[v][(size_t) i]), std::bit_cast<std::uint32_t> (expectedLeft[v][(size_t) i]))
                        << "voice " << v << ", left sample " << i;
                    ASSERT_EQ (std::bit_cast<std::uint32_t> (right[v][(size_t) i]), std::bit_cast<std::uint32_t> (expectedRight[v][(size_t) i]))
                        << "voice " << v << ", right sample " << i;
                }
        }
}
