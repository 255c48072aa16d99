#include "engine/voice/VoicePositions.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>

using namespace tulo;

namespace
{
/** The positions one step at a time: the sums every stretch must give. */
int runningSums (double start, double step, double end, int room, double* positions)
{
    int run = 0;
    for (auto p = start; run < room && p < end; p += step)
        positions[run++] = p;
    return run;
}
} // namespace

TEST (VoicePositions, GiveTheRunningSumsBitForBit)
{
    constexpr auto nan = std::numeric_limits<double>::quiet_NaN();
    constexpr auto infinity = std::numeric_limits<double>::infinity();
    struct Case
    {
        double start, step, end;
    };
    const Case cases[] = {
        { 0.0, 1.0, 1.0e6 }, // a pad at its own pitch
        { -0.0, 1.0, 1.0e6 }, // a −0 start stays −0
        { 1234.0, 1.0, 1250.5 }, // the region ends inside the stretch
        { 1234.0, 1.0, 1234.0 }, // at the end already
        { 10.0, 2.0, 100.0 }, // an octave up
        { 10.0, 0.0, 100.0 }, // held
        { 0.5, 1.0, 1.0e6 }, // a half-sample start: summed one by one
        { 0.0, 1.0594630943592953, 1.0e6 }, // a semitone up
        { 0.0, 0.75, 40.0 }, // slower, with an end
        { 100.0, -1.0, 1.0e6 }, // backwards
        { 0x1p52 - 10.0, 1.0, infinity }, // too near 2^53 for whole steps to be taken as exact
        { 7.0, 1.0, nan }, // no end to compare with
        { 3.0, 3.0, infinity },
    };
    for (const auto& c : cases)
        for (const auto room : { 1, 7, 64 })
        {
            double positions[64], expected[64];
            const auto run = voicePositions::fill (c.start, c.step, c.end, room, positions);
            const auto expectedRun = runningSums (c.start, c.step, c.end, room, expected);
            ASSERT_EQ (run, expectedRun) << c.start << " by " << c.step << " to " << c.end << ", room " << room;
            for (int j = 0; j < run; ++j)
                EXPECT_EQ (std::bit_cast<std::uint64_t> (positions[j]), std::bit_cast<std::uint64_t> (expected[j]))
                    << c.start << " by " << c.step << ", position " << j;
        }
}

// The region's end at every place in a stretch, on a position, between two and beyond the
// last: as many positions as the sums one at a time give below it, with their bits.
TEST (VoicePositions, StopAtTheEndWhereverItFallsInTheStretch)
{
    for (const auto step : { 1.0, 2.0, 0.5, 3.0 / 128.0 + 1.0 })
        for (const auto room : { 1, 2, 7, 63, 64 })
            for (int k = -2; k <= 2 * 64 + 2; ++k)
            {
                const auto start = 1000.0;
                const auto end = start + 0.5 * k * step;
                double positions[64], expected[64];
                const auto run = voicePositions::fill (start, step, end, room, positions);
                const auto expectedRun = runningSums (start, step, end, room, expected);
                ASSERT_EQ (run, expectedRun) << "by " << step << " to " << end << ", room " << room;
                for (int j = 0; j < run; ++j)
                    ASSERT_EQ (std::bit_cast<std::uint64_t> (positions[j]), std::bit_cast<std::uint64_t> (expected[j]))
                        << "by " << step << " to " << end << ", position " << j;
            }
}
