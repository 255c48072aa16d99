/*
 * Compares the stereo cascade bit by bit with a reference that runs its sections one by one, then
 * checks that a ringing filter ends in exact zeros. Both sides share coefficients but keep
 * separate histories, which must be passed again with each block for the filters to continue. A
 * null right channel selects mono.
 */
#include "engine/mix/StereoSectionCascade.h"
#include "engine/mix/IirSections.h"

#include "support/SectionCascadeReference.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <vector>

using namespace tulo;

TEST (StereoSectionCascade, GivesTheOneByOneBitsOnEverySignalAndCount)
{
    // Shelves and peaks at corners from 40 Hz to near Nyquist, boosts and cuts.
    std::vector<iir::SectionCoefficients> sections;
    const iir::BandShape shapes[] = { { iir::SectionKind::lowShelf, 40.0f, 0.7f }, { iir::SectionKind::peak, 300.0f, 2.0f }, { iir::SectionKind::highShelf, 8000.0f, 0.7f }, { iir::SectionKind::peak, 1200.0f, 0.5f }, { iir::SectionKind::lowShelf, 200.0f, 1.0f }, { iir::SectionKind::peak, 12000.0f, 4.0f }, { iir::SectionKind::highShelf, 3000.0f, 0.5f }, { iir::SectionKind::peak, 60.0f, 8.0f } };
    // Even sections boost by 9 dB and odd ones cut by 12 dB, so from a count of two on, both
    // directions occur in one cascade.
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
                    // Different seeds for left and right let a mix-up between the channels show.
                    auto left = test::cascadeSignal (signal, length, 1), right = test::cascadeSignal (signal, length, 2);
                    auto expectedLeft = left, expectedRight = right;
                    // Zeroed for each combination, then carried through its blocks; clearing them
                    // inside the block loop would hide errors in the handover between blocks.
                    iir::SectionHistory histories[2][8] {}, expectedHistories[2][8] {};
                    for (int start = 0; start < length; start += blockSize)
                    {
                        const auto n = std::min (blockSize, length - start);
                        const auto at = (size_t) start;
                        // In mono the right samples are not handed over on either side, yet they
                        // are still compared below, so both copies must stay as they were.
                        iir::runStereoCascade<8> (count, sections.data(), order, histories[0], histories[1], left.data() + at,
                                                  mono ? nullptr : right.data() + at, n);
                        tulo::test::cascadeOneByOne (count, sections.data(), expectedHistories[0], expectedHistories[1], expectedLeft.data() + at,
                                                     mono ? nullptr : expectedRight.data() + at, n);
                    }
                    int differing = 0;
                    // Bits are compared because a NaN never equals itself, and because 0.0f ==
                    // -0.0f would hide a changed sign.
                    for (size_t i = 0; i < (size_t) length; ++i)
                        differing += std::bit_cast<std::uint32_t> (left[i]) != std::bit_cast<std::uint32_t> (expectedLeft[i])
                                     || std::bit_cast<std::uint32_t> (right[i]) != std::bit_cast<std::uint32_t> (expectedRight[i]);
                    EXPECT_EQ (differing, 0) << signal << ", " << count << " sections, blocks of " << blockSize << (mono ? ", mono" : "");
                    // Equal output alone could hide a difference in state that surfaces only in a
                    // later block, so the history is compared too.
                    for (int c = 0; c < 2; ++c)
                        for (int b = 0; b < count; ++b)
                            EXPECT_EQ (std::bit_cast<std::uint64_t> (histories[c][b].y1), std::bit_cast<std::uint64_t> (expectedHistories[c][b].y1))
                                << signal << ", " << count << " sections";
                }
}

TEST (StereoSectionCascade, AHitSettlesToExactSilence)
{
    // At 26040 samples the buffer holds one second, many periods of the 80 Hz corner, for the tail
    // to die in.
    const auto shelf = iir::design ({ iir::SectionKind::lowShelf, 80.0f, 0.7f }, 26040.0, iir::decibelsToGainFactor (12.0f));
    const int order[] = { 0 };
    iir::SectionHistory left[1] {}, right[1] {};
    std::vector<float> a (26040, 0.0f), b (26040, 0.0f);
    a[0] = b[0] = 1.0f;
    iir::runStereoCascade<1> (1, &shelf, order, left, right, a.data(), b.data(), (int) a.size());
    // Shows that the filter really rang after the hit; without this, a cascade that put out
    // nothing would pass the checks for zero.
    EXPECT_GT (std::abs (a[10]), 1.0e-3f);
    EXPECT_EQ (a.back(), 0.0f);
    // The state must be exactly zero, not merely small, or the filter would go on computing with
    // tiny values after the sound has ended.
    EXPECT_EQ (left[0].y1, 0.0);
    EXPECT_EQ (right[0].y2, 0.0);
}
