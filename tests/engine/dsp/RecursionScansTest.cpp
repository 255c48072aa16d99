#include "engine/dsp/RecursionScans.h"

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
