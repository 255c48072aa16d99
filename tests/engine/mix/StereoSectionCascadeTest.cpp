#include "engine/mix/StereoSectionCascade.h"
#include "engine/mix/IirSections.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

using namespace tulo;

namespace
{
/** The cascade one channel and one section at a time, in the order of terms the vector form
    keeps, with its settling written as the two comparisons it began as: the bits to match. */
void cascadeOneByOne (int count, const iir::SectionCoefficients* coefficients, iir::SectionHistory* leftHistories,
                      iir::SectionHistory* rightHistories, float* left, float* right, int n)
{
    constexpr double settleLevel = 1.0e-20;
    const auto step = [] (const iir::SectionCoefficients& c, iir::SectionHistory& h, double x)
    {
        auto y = c.b1 * h.x1 + c.b2 * h.x2 + c.b0 * x - c.a2 * h.y2 - c.a1 * h.y1;
        y = y > settleLevel || y < -settleLevel ? y : 0.0;
        h = { x, h.x1, y, h.y1 };
        return y;
    };
    for (int i = 0; i < n; ++i)
    {
        double l = left[i];
        double r = right != nullptr ? right[i] : 0.0f;
        for (int b = 0; b < count; ++b)
        {
            l = step (coefficients[b], leftHistories[b], l);
            r = step (coefficients[b], rightHistories[b], r);
        }
        left[i] = static_cast<float> (l);
        if (right != nullptr)
            right[i] = static_cast<float> (r);
    }
}

/** Noise, a tone, a hit decaying into silence (where the sections settle), values about the
    settling level, and a NaN in the middle. */
std::vector<float> signalFor (const std::string& name, int length, unsigned seed)
{
    std::mt19937 generator (seed);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    std::vector<float> x ((size_t) length);
    for (int i = 0; i < length; ++i)
    {
        auto& v = x[(size_t) i];
        if (name == "noise")
            v = 0.5f * noise (generator);
        else if (name == "tone")
            v = 0.8f * std::sin ((float) i * 0.07f);
        else if (name == "hit into silence")
            v = i < 300 ? noise (generator) * (1.0f - (float) i / 300.0f) : 0.0f;
        else if (name == "about the settling level")
            v = 1.0e-20f * noise (generator) * (i % 3 == 0 ? 4.0f : 0.5f);
        else if (name == "a NaN")
            v = i == 1000 ? std::numeric_limits<float>::quiet_NaN() : 0.3f * noise (generator);
    }
    return x;
}
} // namespace

TEST (StereoSectionCascade, GivesTheOneByOneBitsOnEverySignalAndCount)
{
    // Shelves and peaks at corners from 40 Hz to near Nyquist, boosts and cuts.
    std::vector<iir::SectionCoefficients> sections;
    const iir::BandShape shapes[] = { { iir::SectionKind::lowShelf, 40.0f, 0.7f }, { iir::SectionKind::peak, 300.0f, 2.0f }, { iir::SectionKind::highShelf, 8000.0f, 0.7f }, { iir::SectionKind::peak, 1200.0f, 0.5f }, { iir::SectionKind::lowShelf, 200.0f, 1.0f }, { iir::SectionKind::peak, 12000.0f, 4.0f }, { iir::SectionKind::highShelf, 3000.0f, 0.5f }, { iir::SectionKind::peak, 60.0f, 8.0f } };
    for (int b = 0; b < 8; ++b)
        sections.push_back (iir::design (shapes[b], 26040.0, iir::decibelsToGainFactor (b % 2 == 0 ? 9.0f : -12.0f)));
    const int order[] = { 0, 1, 2, 3, 4, 5, 6, 7 };

    const char* signals[] = { "noise", "tone", "hit into silence", "about the settling level", "a NaN" };
    constexpr int length = 4000;
    for (const auto* signal : signals)
        for (int count = 1; count <= 8; ++count)
            for (const auto blockSize : { 1, 7, 128 })
                for (const auto mono : { false, true })
                {
                    auto left = signalFor (signal, length, 1), right = signalFor (signal, length, 2);
                    auto expectedLeft = left, expectedRight = right;
                    iir::SectionHistory histories[2][8] {}, expectedHistories[2][8] {};
                    for (int start = 0; start < length; start += blockSize)
                    {
                        const auto n = std::min (blockSize, length - start);
                        const auto at = (size_t) start;
                        iir::runStereoCascade<8> (count, sections.data(), order, histories[0], histories[1], left.data() + at,
                                                  mono ? nullptr : right.data() + at, n);
                        cascadeOneByOne (count, sections.data(), expectedHistories[0], expectedHistories[1], expectedLeft.data() + at,
                                         mono ? nullptr : expectedRight.data() + at, n);
                    }
                    int differing = 0;
                    for (size_t i = 0; i < (size_t) length; ++i)
                        differing += std::bit_cast<std::uint32_t> (left[i]) != std::bit_cast<std::uint32_t> (expectedLeft[i])
                                     || std::bit_cast<std::uint32_t> (right[i]) != std::bit_cast<std::uint32_t> (expectedRight[i]);
                    EXPECT_EQ (differing, 0) << signal << ", " << count << " sections, blocks of " << blockSize << (mono ? ", mono" : "");
                    for (int c = 0; c < 2; ++c)
                        for (int b = 0; b < count; ++b)
                            EXPECT_EQ (std::bit_cast<std::uint64_t> (histories[c][b].y1), std::bit_cast<std::uint64_t> (expectedHistories[c][b].y1))
                                << signal << ", " << count << " sections";
                }
}

TEST (StereoSectionCascade, AHitSettlesToExactSilence)
{
    const auto shelf = iir::design ({ iir::SectionKind::lowShelf, 80.0f, 0.7f }, 26040.0, iir::decibelsToGainFactor (12.0f));
    const int order[] = { 0 };
    iir::SectionHistory left[1] {}, right[1] {};
    std::vector<float> a (26040, 0.0f), b (26040, 0.0f);
    a[0] = b[0] = 1.0f;
    iir::runStereoCascade<1> (1, &shelf, order, left, right, a.data(), b.data(), (int) a.size());
    EXPECT_GT (std::abs (a[10]), 1.0e-3f);
    EXPECT_EQ (a.back(), 0.0f);
    EXPECT_EQ (left[0].y1, 0.0);
    EXPECT_EQ (right[0].y2, 0.0);
}
