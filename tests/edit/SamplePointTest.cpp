/*
 * Checks the conversion between a sample frame and a pair of faders, coarse and fine, for start
 * and end points. The encoders are measured against two local formulas that keep fractions of a
 * frame, so encoding is tested apart from the decoders; the last test then runs encoder and
 * decoder in turn. A start's fine fader adds to its coarse mark, while an end's subtracts from a
 * mark at or after the frame.
 */
#include "edit/SamplePoint.h"

#include <gtest/gtest.h>

#include <cmath>

namespace samplePoint = tulo::samplePoint;

namespace
{
using Faders = std::pair<int, int>;

// The positions the faders stand for, as the fader readers decode them.
double startPosition (Faders f, int length)
{
    // One fine step is 16/127 of a coarse step. For 1000 frames a coarse step is about 7.874 and a
    // fine one about 0.992, so (63, 4) stands for 496.06 + 3.97 = 500.03.
    const auto step = length / 127.0;
    return f.first * step + f.second * step * 16.0 / 127.0;
}

double endPosition (Faders f, int length)
{
    // The fine fader counts back from 127: (64, 123) is 503.94 less four fine steps, about 499.97,
    // and 127 leaves the coarse mark as it is.
    const auto step = length / 127.0;
    return f.first * step - (127 - f.second) * step * 16.0 / 127.0;
}
} // namespace

TEST (SamplePoint, KnownPositionsEncode)
{
    EXPECT_EQ (samplePoint::startToCoarseFine (0, 1000), Faders (0, 0));
    EXPECT_EQ (samplePoint::startToCoarseFine (500, 1000), Faders (63, 4));
    EXPECT_EQ (samplePoint::endToCoarseFine (500, 1000), Faders (64, 123));
    EXPECT_EQ (samplePoint::endToCoarseFine (0, 1000), Faders (0, 127));
    EXPECT_EQ (samplePoint::endToCoarseFine (999, 1000), Faders (127, 126)); // clamped to length − 1
    EXPECT_EQ (samplePoint::endToCoarseFine (5000, 1000), Faders (127, 126));
    EXPECT_EQ (samplePoint::startToCoarseFine (-20, 1000), Faders (0, 0));
    EXPECT_EQ (samplePoint::startToCoarseFine (254, 254), Faders (126, 4)); // clamped to 253
    EXPECT_EQ (samplePoint::endToCoarseFine (254, 254), Faders (127, 123));
}

TEST (SamplePoint, EmptySamplesGiveTheFullRange)
{
    EXPECT_EQ (samplePoint::startToCoarseFine (0, 0), Faders (0, 0));
    EXPECT_EQ (samplePoint::startToCoarseFine (10, -5), Faders (0, 0));
    EXPECT_EQ (samplePoint::endToCoarseFine (0, 0), Faders (127, 127));
    EXPECT_EQ (samplePoint::endToCoarseFine (10, -5), Faders (127, 127));
}

TEST (SamplePoint, EncodedPositionsLieWithinHalfAFineStep)
{
    for (const auto length : { 1, 2, 127, 128, 1000, 26040, 1234567 })
    {
        const auto fineStep = length / 127.0 * 16.0 / 127.0;
        const auto positions = 211;

        for (int i = 0; i < positions; ++i)
        {
            // Dividing by positions - 1 makes the first frame 0 and the last length - 1, so both
            // ends are tried.
            const auto p = static_cast<int> (static_cast<long long> (length - 1) * i / (positions - 1));
            const auto start = samplePoint::startToCoarseFine (p, length);
            const auto end = samplePoint::endToCoarseFine (p, length);

            ASSERT_LE (std::abs (startPosition (start, length) - p), fineStep / 2 + 1.0e-9) << p << " of " << length;
            ASSERT_LE (std::abs (endPosition (end, length) - p), fineStep / 2 + 1.0e-9) << p << " of " << length;
            ASSERT_GE (end.first * length / 127.0, p - 1.0e-9) << "the end's coarse mark is at or after it";
        }
    }
}

TEST (SamplePoint, FadersDecodeBackToTheirFrames)
{
    EXPECT_EQ (samplePoint::startFromCoarseFine (63, 4, 1000), 500);
    EXPECT_EQ (samplePoint::endFromCoarseFine (64, 123, 1000), 500);
    EXPECT_EQ (samplePoint::endFromCoarseFine (127, 127, 1000), 999); // clamped to length − 1
    EXPECT_EQ (samplePoint::startFromCoarseFine (200, -3, 1000), 999); // faders clamped first
    // A fine fader at 0 pulls the end about 126 frames below zero, which is clamped to 0.
    EXPECT_EQ (samplePoint::endFromCoarseFine (0, 0, 1000), 0);
    EXPECT_EQ (samplePoint::startFromCoarseFine (10, 10, 0), 0);
    EXPECT_EQ (samplePoint::endFromCoarseFine (10, 10, -1), 0);

    for (const auto length : { 127, 1000, 26040, 1234567 })
    {
        const auto fineStep = length / 127.0 * 16.0 / 127.0;
        for (int i = 0; i < 101; ++i)
        {
            const auto p = static_cast<int> (static_cast<long long> (length - 1) * i / 100);
            const auto [sc, sf] = samplePoint::startToCoarseFine (p, length);
            const auto [ec, ef] = samplePoint::endToCoarseFine (p, length);
            // The decoders return whole frames, so up to one frame is allowed on top of the half
            // fine step.
            ASSERT_LE (std::abs (samplePoint::startFromCoarseFine (sc, sf, length) - p), fineStep / 2 + 1.0) << p;
            ASSERT_LE (std::abs (samplePoint::endFromCoarseFine (ec, ef, length) - p), fineStep / 2 + 1.0) << p;
        }
    }
}
