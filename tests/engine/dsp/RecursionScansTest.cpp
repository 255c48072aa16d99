#include "engine/dsp/RecursionScans.h"
#include "engine/dsp/LevelConversions.h"

#include "support/SignalAnalysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{
using tulo::recursionScans::ConstantPole;
using tulo::recursionScans::ScanState;

constexpr int length = 3000;

// Inputs that make the one-pole rise, ring down, sit still and fall to where it settles.
std::vector<float> inputFor (const std::string& name)
{
    auto x = tulo::test::makeNoise (length, 1.0f, 7);
    for (int i = 0; i < length; ++i)
    {
        if (name == "impulses")
            x[(size_t) i] = i % 301 == 0 ? 1.0f : 0.0f;
        else if (name == "step")
            x[(size_t) i] = i < 1000 ? 0.0f : 0.25f;
        else if (name == "burst then silence")
            x[(size_t) i] = i < 200 ? x[(size_t) i] : 0.0f;
        else if (name == "tiny")
            x[(size_t) i] *= 1.0e-14f;
    }
    return x;
}

std::vector<float> scanInBlocks (const ConstantPole& pole, const std::vector<float>& x, int blockSize)
{
    std::vector<float> y (x.size());
    ScanState state;
    for (int done = 0; done < length; done += blockSize)
        pole.run (x.data() + done, state, y.data() + done, std::min (blockSize, length - done));
    return y;
}
} // namespace

// The grouped scan gives the same bits however the stream is cut, and the plain recursion's
// values within float rounding (a part in 10^5 of the signal's peak).
TEST (RecursionScans, AConstantPoleGivesTheSameBitsHoweverTheStreamIsCut)
{
    for (const auto leak : { 0.5f, 0.01f, 1.0e-4f })
    {
        ConstantPole pole;
        pole.set (leak, 0.5f);
        for (const std::string name : { "noise", "impulses", "step", "burst then silence", "tiny" })
        {
            SCOPED_TRACE (testing::Message() << name << ", leak " << leak);
            const auto x = inputFor (name);
            const auto whole = scanInBlocks (pole, x, length);

            auto plain = 0.0f, peak = 0.0f, worst = 0.0f;
            for (int i = 0; i < length; ++i)
            {
                plain += (x[(size_t) i] * 0.5f - plain) * leak;
                peak = std::max (peak, std::abs (plain));
                worst = std::max (worst, std::abs (whole[(size_t) i] - plain));
            }
            if (name != "tiny")
            {
                EXPECT_LE (worst, 1.0e-5f * peak);
            }

            for (const auto blockSize : { 1, 3, 7, 8, 9, 64, 333 })
                EXPECT_EQ (std::memcmp (scanInBlocks (pole, x, blockSize).data(), whole.data(), sizeof (float) * (size_t) length), 0)
                    << "blocks of " << blockSize;
        }
    }
}

// A state too small to matter settles to silence at the end of its group, as does one an
// overflowing input left at infinity.
TEST (RecursionScans, AStateSettlesToSilence)
{
    ConstantPole pole;
    pole.set (0.5f, 1.0f);
    std::vector<float> x (64, 0.0f), y (64);
    x[0] = 1.0e-14f;
    ScanState state;
    pole.run (x.data(), state, y.data(), 64);
    EXPECT_EQ (state.value, 0.0f);

    x[0] = std::numeric_limits<float>::infinity();
    pole.run (x.data(), state, y.data(), 64);
    EXPECT_EQ (state.value, 0.0f);
    x[0] = 1.0f;
    pole.run (x.data(), state, y.data(), 8);
    EXPECT_TRUE (std::isfinite (state.value));
    EXPECT_GT (state.value, 0.0f);
}

// Detectors side by side, each with its own leak, inputs and place in its groups of eight, in
// one or two channels, give each the bits of its own detector run alone, however the stream is
// cut: the side-by-side scans take only whole groups, the rest as the plain scan does.
TEST (RecursionScans, DetectorsSideBySideGiveEachItsOwnBits)
{
    constexpr int lanes = 7;
    const std::string names[] = { "noise", "impulses", "step", "burst then silence", "tiny" };
    for (const auto blockSize : { 1, 3, 7, 8, 9, 64, 333 })
    {
        SCOPED_TRACE (testing::Message() << "blocks of " << blockSize);
        std::vector<tulo::levelConversions::DetectorCoefficients> detectors (lanes);
        std::vector<ScanState> states (lanes), expectedStates (lanes);
        std::vector<std::vector<float>> lefts, rights, outputs, expected;
        for (int k = 0; k < lanes; ++k)
        {
            detectors[(size_t) k].set (k % 2 == 0 ? 0.01f : 1.0e-3f * (float) (k + 1), 0.5f);
            lefts.push_back (inputFor (names[(size_t) k % std::size (names)]));
            rights.push_back (inputFor (names[(size_t) (k + 2) % std::size (names)]));
            outputs.emplace_back ((size_t) length);
            expected.emplace_back ((size_t) length);
            // A few samples ahead of the others, so that lane by lane the groups stand elsewhere.
            std::vector<float> warm ((size_t) k, 0.25f), ignored ((size_t) k + 1);
            tulo::levelConversions::detectMeanSquares (warm.data(), nullptr, states[(size_t) k], detectors[(size_t) k], ignored.data(), k);
            tulo::levelConversions::detectMeanSquares (warm.data(), nullptr, expectedStates[(size_t) k], detectors[(size_t) k], ignored.data(), k);
        }

        for (int done = 0; done < length; done += blockSize)
        {
            const auto n = std::min (blockSize, length - done);
            std::vector<const float*> l, r;
            std::vector<ScanState*> s;
            std::vector<const tulo::levelConversions::DetectorCoefficients*> d;
            std::vector<float*> y;
            for (int k = 0; k < lanes; ++k)
            {
                const auto mono = k % 3 == 1;
                l.push_back (lefts[(size_t) k].data() + done);
                r.push_back (mono ? nullptr : rights[(size_t) k].data() + done);
                s.push_back (&states[(size_t) k]);
                d.push_back (&detectors[(size_t) k]);
                y.push_back (outputs[(size_t) k].data() + done);
                tulo::levelConversions::detectMeanSquares (l.back(), r.back(), expectedStates[(size_t) k], detectors[(size_t) k],
                                                           expected[(size_t) k].data() + done, n);
            }
            tulo::levelConversions::detectMeanSquaresSideBySide (l.data(), r.data(), s.data(), d.data(), y.data(), lanes, n);
        }

        for (int k = 0; k < lanes; ++k)
        {
            EXPECT_EQ (std::memcmp (outputs[(size_t) k].data(), expected[(size_t) k].data(), sizeof (float) * (size_t) length), 0) << "lane " << k;
            EXPECT_EQ (std::memcmp (&states[(size_t) k], &expectedStates[(size_t) k], sizeof (ScanState)), 0) << "lane " << k;
        }
    }
}
