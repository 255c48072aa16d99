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

// The host runs two or four voices' filters side by side. Each voice must come out bit for bit
// as its filters alone give it, whatever the others do: through and past the sweep, a voice
// restarted while the others rest, stretches of unequal length, a setting changed part way,
// non-finite inputs, and into silence, at the block sizes the render checks use.
TEST (VoiceFilters, VoicesSideBySideGiveEachTheBitsItGivesAlone)
{
    constexpr int length = 16000, silentFrom = 12000, restartAt = 7000;
    struct Voice
    {
        int chebyshevPreset, channelMode;
        bool ssmOn;
    };
    const std::vector<Voice> cases[] = {
        { { 1, 0, true }, { 1, 0, true } },
        { { 2, 1, true }, { 4, 2, true } },
        { { 3, 2, true }, { 0, 1, true } },
        { { 1, -1, true }, { 2, 0, false } },
        { { 0, -1, false }, { 3, 1, true } },
        { { 1, 0, true }, { 2, 1, true }, { 3, 2, true }, { 4, 0, true } },
        { { 2, 2, true }, { 0, -1, true }, { 1, 1, false }, { 4, 0, true } },
    };

    for (const auto& voices : cases)
        for (const int block : { 1, 7, 128, 512 })
        {
            const auto count = static_cast<int> (voices.size());
            SCOPED_TRACE (testing::Message() << count << " voices, the first with preset " << voices[0].chebyshevPreset << " and mode "
                                             << voices[0].channelMode << ", blocks of " << block);
            std::vector<tulo::VoiceFilters> sideBySide ((size_t) count), alone ((size_t) count);
            std::vector<std::vector<float>> left ((size_t) count), right ((size_t) count);
            const auto settingsOf = [&voices] (int v, float cutoff)
            {
                auto settings = allOn (voices[(size_t) v].chebyshevPreset, voices[(size_t) v].channelMode, cutoff + 150.0f * (float) v);
                settings.ssmBypassed = ! voices[(size_t) v].ssmOn;
                return settings;
            };
            for (int v = 0; v < count; ++v)
            {
                for (auto* filters : { &sideBySide[(size_t) v], &alone[(size_t) v] })
                {
                    filters->prepare (rate);
                    filters->start (settingsOf (v, 700.0f));
                }
                left[(size_t) v] = tulo::test::makeNoise (length, 0.6f, 51 + 2 * (unsigned) v);
                right[(size_t) v] = tulo::test::makeNoise (length, 0.6f, 52 + 2 * (unsigned) v);
                std::fill (left[(size_t) v].begin() + silentFrom, left[(size_t) v].end(), 0.0f);
                std::fill (right[(size_t) v].begin() + silentFrom, right[(size_t) v].end(), 0.0f);
            }
            left[0][3000] = std::numeric_limits<float>::infinity();
            right[1][3001] = std::numeric_limits<float>::quiet_NaN();
            left[(size_t) count - 1][9000] = -std::numeric_limits<float>::infinity();
            auto expectedLeft = left, expectedRight = right;

            // Every voice but the first runs a little short of it now and then, as a voice whose
            // quiet samples are skipped gives fewer; the last one starts again part way.
            std::vector<int> done ((size_t) count, 0), n ((size_t) count);
            for (int b = 0; std::any_of (done.begin(), done.end(), [] (int d)
                                         { return d < length; });
                 ++b)
            {
                for (int v = 0; v < count; ++v)
                {
                    const auto wanted = v == 0 ? block : std::max (block - b % (v + 2), 0);
                    n[(size_t) v] = std::min (wanted, length - done[(size_t) v]);
                }
                const auto last = (size_t) count - 1;
                if (done[last] < restartAt && done[last] + n[last] >= restartAt)
                    for (auto* filters : { &sideBySide[last], &alone[last] })
                        filters->start (settingsOf (count - 1, 1800.0f));
                if (done[0] < 8000 && done[0] + n[0] >= 8000)
                    for (auto* filters : { &sideBySide[0], &alone[0] })
                        filters->apply (settingsOf (0, 1500.0f));

                std::vector<tulo::VoiceFilters*> filters;
                std::vector<float*> lefts, rights;
                for (int v = 0; v < count; ++v)
                {
                    filters.push_back (&sideBySide[(size_t) v]);
                    lefts.push_back (left[(size_t) v].data() + done[(size_t) v]);
                    rights.push_back (right[(size_t) v].data() + done[(size_t) v]);
                }
                if (count == 4)
                    tulo::VoiceFilters::processFourSideBySide (filters.data(), lefts.data(), rights.data(), n.data());
                else
                    tulo::VoiceFilters::processBlockSideBySide (*filters[0], lefts[0], rights[0], n[0], *filters[1], lefts[1], rights[1], n[1]);
                for (int v = 0; v < count; ++v)
                {
                    alone[(size_t) v].processBlock (expectedLeft[(size_t) v].data() + done[(size_t) v],
                                                    expectedRight[(size_t) v].data() + done[(size_t) v], n[(size_t) v]);
                    done[(size_t) v] += n[(size_t) v];
                }
            }

            for (int v = 0; v < count; ++v)
                for (int i = 0; i < length; ++i)
                {
                    ASSERT_EQ (std::bit_cast<std::uint32_t> (left[(size_t) v][(size_t) i]),
                               std::bit_cast<std::uint32_t> (expectedLeft[(size_t) v][(size_t) i]))
                        << "voice " << v << ", left sample " << i;
                    ASSERT_EQ (std::bit_cast<std::uint32_t> (right[(size_t) v][(size_t) i]),
                               std::bit_cast<std::uint32_t> (expectedRight[(size_t) v][(size_t) i]))
                        << "voice " << v << ", right sample " << i;
                }
        }
}
