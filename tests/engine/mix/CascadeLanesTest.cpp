/*
 * Holds iir::runCascadeLanes to the exact bits of a reference that filters one channel and one
 * section at a time. Each lane points at its samples, coefficients, section order and histories,
 * and is filtered in place. Both sides start from copies of the same samples and histories and get
 * the same blocks, with the histories carried from block to block. At the end samples and
 * histories are compared as bit patterns, since a tolerance would hide a change in the order of
 * the arithmetic.
 */
#include "engine/mix/CascadeLanes.h"

#include "support/SectionCascadeReference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <vector>

using namespace tulo;

namespace
{
constexpr int mostSections = 8;

/** A lane's own eight sections: shelves and peaks from 40 Hz to near Nyquist, each lane with
    other boosts and cuts and its sections in another order. */
struct LaneDesign
{
    // Indexed by section, not by place in the cascade: order holds indices into this array, and
    // the histories are indexed the same way. Lanes point straight into this struct, so it has to
    // outlive the run.
    std::array<iir::SectionCoefficients, mostSections> coefficients;
    std::array<int, mostSections> order;
};

LaneDesign designFor (int lane)
{
    const iir::BandShape shapes[] = { { iir::SectionKind::lowShelf, 40.0f, 0.7f }, { iir::SectionKind::peak, 300.0f, 2.0f }, { iir::SectionKind::highShelf, 8000.0f, 0.7f }, { iir::SectionKind::peak, 1200.0f, 0.5f }, { iir::SectionKind::lowShelf, 200.0f, 1.0f }, { iir::SectionKind::peak, 12000.0f, 4.0f }, { iir::SectionKind::highShelf, 3000.0f, 0.5f }, { iir::SectionKind::peak, 60.0f, 8.0f } };
    LaneDesign design;
    for (int b = 0; b < mostSections; ++b)
    {
        // Stays within −12 to +12 dB: lane 2, section 0 gives 10 − 12 = −2 dB, and lane 1, section
        // 1 gives 12 − 12 = 0 dB, so flat sections occur too.
        const auto decibels = static_cast<float> ((lane * 5 + b * 7) % 25 - 12);
        design.coefficients[(size_t) b] = iir::design (shapes[b], 26040.0, iir::decibelsToGainFactor (decibels));
        // A rotation, so each section appears once: lane 3 has 3, 4, 5, 6, 7, 0, 1, 2. Lanes eight
        // apart share an order but not their gains.
        design.order[(size_t) b] = (b + lane) % mostSections;
    }
    return design;
}

// Compares patterns rather than values, so two identical NaNs match and +0 differs from −0. The
// bit_cast compiles only while the history fields are 64 bits wide.
bool sameBits (const iir::SectionHistory& a, const iir::SectionHistory& b)
{
    return std::bit_cast<std::uint64_t> (a.x1) == std::bit_cast<std::uint64_t> (b.x1) && std::bit_cast<std::uint64_t> (a.x2) == std::bit_cast<std::uint64_t> (b.x2)
           && std::bit_cast<std::uint64_t> (a.y1) == std::bit_cast<std::uint64_t> (b.y1) && std::bit_cast<std::uint64_t> (a.y2) == std::bit_cast<std::uint64_t> (b.y2);
}
} // namespace

// Every lane, whichever register it shares and whatever its neighbours carry, gives the bits
// of the cascade one channel and one section at a time: its samples and its histories, at every
// block size, with any number of sections and of lanes, from rest or from histories that other
// orders of its sections left (as a band that was left out and came back leaves them).
TEST (CascadeLanes, EachLaneGivesTheOneByOneBits)
{
    constexpr int length = 1500;
    const char* signals[] = { "noise", "tone", "hit into silence", "about the settling level", "a NaN" };
    for (const auto fromRest : { true, false })
        for (const auto* signal : signals)
            for (int count = 1; count <= mostSections; ++count)
                for (const auto numLanes : { 1, 3, 4, 5, 8, 13, 16 })
                    for (const auto blockSize : { 1, 7, 128, 512 })
                    {
                        SCOPED_TRACE (testing::Message() << signal << ", " << count << " sections, " << numLanes << " lanes, blocks of " << blockSize
                                                         << (fromRest ? "" : ", from left histories"));
                        std::vector<LaneDesign> designs;
                        std::vector<std::vector<float>> samples, expected;
                        std::vector<std::array<iir::SectionHistory, mostSections>> histories ((size_t) numLanes), expectedHistories ((size_t) numLanes);
                        for (int k = 0; k < numLanes && ! fromRest; ++k)
                            for (int b = 0; b < mostSections; ++b)
                            {
                                // Small values from −0.05 to 0.05: lane 0, section 0 gets v =
                                // −0.05, hence { −0.05, 0.025, −0.015, −0.05 }. All eight sections
                                // are filled, even those beyond count.
                                const auto v = 0.01 * (double) ((k * 7 + b * 3) % 11 - 5);
                                histories[(size_t) k][(size_t) b] = { v, -0.5 * v, 0.3 * v, v };
                            }
                        expectedHistories = histories;
                        for (int k = 0; k < numLanes; ++k)
                        {
                            designs.push_back (designFor (k));
                            // Neighbours carry other signals: noise beside a NaN or beside silence.
                            samples.push_back (test::cascadeSignal (k % 3 == 1 ? "noise" : signal, length, 10u + (unsigned) k));
                        }
                        expected = samples;

                        std::vector<iir::CascadeLane> lanes ((size_t) numLanes);
                        for (int start = 0; start < length; start += blockSize)
                        {
                            const auto n = std::min (blockSize, length - start);
                            // Rebuilt for each block because the sample pointer moves on with
                            // start; the history pointer stays, so the filter state carries over.
                            // designs and samples are complete by now, so nothing reallocates
                            // under these pointers.
                            for (size_t k = 0; k < lanes.size(); ++k)
                                lanes[k] = { samples[k].data() + start, designs[k].coefficients.data(), designs[k].order.data(), histories[k].data() };
                            iir::runCascadeLanes (count, lanes.data(), numLanes, n);

                            for (size_t k = 0; k < lanes.size(); ++k)
                            {
                                // The reference takes a pair of channels. Its right one is null
                                // here, and the histories for it are thrown away after each block.
                                std::array<iir::SectionHistory, mostSections> silentRight {};
                                test::cascadeOneByOne (count, designs[k].coefficients.data(), expectedHistories[k].data(), silentRight.data(),
                                                       expected[k].data() + start, nullptr, n, designs[k].order.data());
                            }
                        }

                        for (size_t k = 0; k < lanes.size(); ++k)
                        {
                            int differing = 0;
                            for (int i = 0; i < length; ++i)
                                differing += std::bit_cast<std::uint32_t> (samples[k][(size_t) i]) != std::bit_cast<std::uint32_t> (expected[k][(size_t) i]);
                            EXPECT_EQ (differing, 0) << "lane " << k;
                            // Goes over all eight sections, not just count of them, so a stray
                            // write into the history of a section that did not run shows as well.
                            for (int b = 0; b < mostSections; ++b)
                                EXPECT_TRUE (sameBits (histories[k][(size_t) b], expectedHistories[k][(size_t) b])) << "lane " << k << ", section " << b;
                        }
                    }
}

// A lane without samples runs on silence: its histories move as a silent channel's would, and
// no neighbour's output changes.
TEST (CascadeLanes, ALaneWithoutSamplesRunsOnSilence)
{
    constexpr int length = 600;
    const auto design = designFor (2);
    auto left = test::cascadeSignal ("noise", length, 3);
    auto expectedLeft = left;
    std::array<iir::SectionHistory, mostSections> leftHistories {}, silentHistories {}, expectedLeftHistories {}, expectedSilentHistories {};
    // Gives the silent lane something to do: from all-zero histories silence would leave zeros,
    // and a lane skipped altogether would pass unnoticed. For design 2 the first section in the
    // order is number 2.
    silentHistories[(size_t) design.order[0]].y1 = expectedSilentHistories[(size_t) design.order[0]].y1 = 0.25;

    const iir::CascadeLane lanes[] = { { left.data(), design.coefficients.data(), design.order.data(), leftHistories.data() },
                                       { nullptr, design.coefficients.data(), design.order.data(), silentHistories.data() } };
    iir::runCascadeLanes (3, lanes, 2, length);
    test::cascadeOneByOne (3, design.coefficients.data(), expectedLeftHistories.data(), expectedSilentHistories.data(), expectedLeft.data(),
                           nullptr, length, design.order.data());

    EXPECT_EQ (std::memcmp (left.data(), expectedLeft.data(), sizeof (float) * (size_t) length), 0);
    for (int b = 0; b < mostSections; ++b)
    {
        EXPECT_TRUE (sameBits (leftHistories[(size_t) b], expectedLeftHistories[(size_t) b])) << b;
        EXPECT_TRUE (sameBits (silentHistories[(size_t) b], expectedSilentHistories[(size_t) b])) << b;
    }
}
