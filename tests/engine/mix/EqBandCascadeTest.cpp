/*
 * Runs noise through the block-based four-band cascade and, sample by sample, through two chains
 * of separate sections, one in float and one in double, and keeps the largest distances between
 * the three. The chains take their coefficients from the same shapes and gains as the cascade, so
 * what separates them is arithmetic, not design. State lives in the cascade and in the section
 * arrays for a whole run and is carried from block to block.
 */
#include "engine/mix/EqBandCascade.h"

#include "support/SignalAnalysis.h"
#include "support/TransposedSection.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr double engineRate = 26040.0;
// The position here is the band number used by setBandDecibels, by gainsDb and by the bits of the
// active mask: bit 0 switches the 6000 Hz shelf, bit 3 the 120 Hz one.
constexpr tulo::EqBandCascade<4>::Shapes shapes { { { tulo::iir::SectionKind::highShelf, 6000.0f, 0.7f },
                                                    { tulo::iir::SectionKind::peak, 2500.0f, 0.9f },
                                                    { tulo::iir::SectionKind::peak, 600.0f, 0.9f },
                                                    { tulo::iir::SectionKind::lowShelf, 120.0f, 0.7f } } };
constexpr float gainsDb[] { 6.0f, -4.0f, 3.0f, -9.0f };
} // namespace

// Both channels through the active bands come out within −120 dBFS of the exact result of the
// sections run one after another, one sample at a time, whatever the block size and whichever
// bands are active; and no farther from the float sections' own output than that output's
// rounding puts it from the exact result.
TEST (EqBandCascade, FollowsTheSectionsOneAfterAnotherWithinRounding)
{
    constexpr int length = 6000;
    const auto noiseLeft = tulo::test::makeNoise (length, 0.7f, 5);
    const auto noiseRight = tulo::test::makeNoise (length, 0.7f, 6);

    // 0xd leaves out band 1 between active neighbours, 0x6 leaves out both ends, and 0x1 and 0x8
    // run a single band.
    for (const std::uint32_t active : { 0xfu, 0x1u, 0x6u, 0xdu, 0x8u })
    {
        for (const int blockSize : { 1, 7, 128, 2048 })
        {
            SCOPED_TRACE (testing::Message() << "bands " << active << ", blocks of " << blockSize);
            tulo::EqBandCascade<4> cascade (shapes);
            cascade.prepare (engineRate);
            std::array<tulo::iir::SectionCoefficients, 4> designs;
            // Both histories start at zero for each mask and block size, as the new cascade does,
            // so no run inherits a tail from the one before.
            std::array<std::array<tulo::test::TransposedSection<float>, 4>, 2> floatSections {};
            std::array<std::array<tulo::test::TransposedSection<double>, 4>, 2> exactSections {};
            for (int b = 0; b < 4; ++b)
            {
                cascade.setBandDecibels (b, gainsDb[b]);
                designs[(size_t) b] = tulo::iir::design (shapes[(size_t) b], engineRate, tulo::iir::decibelsToGainFactor (gainsDb[b]));
            }

            double fromExact = 0.0, fromFloat = 0.0, floatFromExact = 0.0;
            juce::AudioBuffer<float> block (2, blockSize);
            for (int done = 0; done < length; done += blockSize)
            {
                // The last block may be short: with blocks of 128, 46 full ones cover 5888 samples
                // and 112 remain.
                const auto n = juce::jmin (blockSize, length - done);
                block.copyFrom (0, 0, noiseLeft.data() + done, n);
                block.copyFrom (1, 0, noiseRight.data() + done, n);
                cascade.process (block, n, active);

                for (size_t c = 0; c < 2; ++c)
                {
                    const auto& input = c == 0 ? noiseLeft : noiseRight;
                    for (int i = 0; i < n; ++i)
                    {
                        auto x = input[(size_t) (done + i)];
                        // The double chain starts from the same float sample, so the two part only
                        // through rounding inside the sections.
                        double exact = x;
                        for (size_t b = 0; b < 4; ++b)
                            if (((active >> b) & 1u) != 0)
                            {
                                x = floatSections[c][b].process (designs[b], x);
                                exact = exactSections[c][b].process (designs[b], exact);
                            }
                        const double out = block.getSample ((int) c, i);
                        fromExact = std::fmax (fromExact, std::abs (out - exact));
                        fromFloat = std::fmax (fromFloat, std::abs (out - (double) x));
                        floatFromExact = std::fmax (floatFromExact, std::abs ((double) x - exact));
                    }
                    // Snapping comes once per block, after its last sample, so the block size also
                    // sets how often it happens.
                    for (auto& section : floatSections[c])
                        section.snapToZero();
                    for (auto& section : exactSections[c])
                        section.snapToZero();
                }
            }
            EXPECT_LE (fromExact, tulo::test::cascadeTolerance);
            // The cascade may stray from the float chain by that chain's own error plus the
            // tolerance, because the exact result can lie between the two.
            EXPECT_LE (fromFloat, floatFromExact + tulo::test::cascadeTolerance);
        }
    }
}
