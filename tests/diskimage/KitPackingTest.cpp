/*
 * Checks how a kit of sounds is laid into segments of 65530 words, first as plain sample counts
 * and then as disk sounds. The table test compares the flag, the message and the placements, which
 * come back in kit order whatever order the packing took. The later tests hold the capacity
 * figures and the disk-sound call to the same arithmetic: a sound takes its count rounded down to
 * even plus 10 words, and the first sound in a segment starts at address 4.
 */
#include "diskimage/KitPacking.h"

#include <gtest/gtest.h>

namespace tulo::sp1200
{
namespace
{
    // Sounds are shared when their keys are the same pointer, so the two distinct addresses matter
    // here and the values do not.
    const int keyA = 0, keyB = 0;

    // With the default null key a sound stays unshared, so two such sounds are placed apart even
    // when their counts match.
    KitSound sound (int samples, juce::String label = "S", const void* key = nullptr) { return { samples, key, std::move (label) }; }
} // namespace

TEST (KitPacking, KitsArePlacedFirstFitLargestFirstOrRefused)
{
    struct Case
    {
        const char* what;
        std::vector<KitSound> kit;
        bool eight;
        std::vector<std::pair<int, int>> placements; // segment, start
        // Empty also means that the kit must be accepted.
        juce::String message;
    };
    // 65521 rounds down to 65520 and takes 65530 words, a whole segment. 65525 takes 65534, which
    // passes the per-sound limit yet fits no segment, while 65526 takes 65536 and breaks the
    // limit. In the first-fit row 40000 fills segment 0 up to 40014, so one 30000 opens segment 1
    // and the next follows at 4 + 30010 = 30014.
    const std::vector<Case> cases = {
        { "fills one segment exactly", { sound (65520) }, false, { { 0, 4 } }, {} },
        { "odd count rounds down to the same allocation", { sound (65521) }, false, { { 0, 4 } }, {} },
        { "two words too many", { sound (65522, "D1") }, false, {}, "D1 (65522 samples, padded 65532) will not fit in the 4 available segments" },
        { "largest passes the allocation check", { sound (65525, "D1") }, true, {}, "D1 (65525 samples, padded 65534) will not fit in the 8 available segments" },
        { "padding past the limit", { sound (65526, "D1") }, true, {}, "Per-sound limit: D1 has 65526 samples (padded 65536, max 65534)" },
        { "far past the limit", { sound (70000, "D1") }, true, {}, "Per-sound limit: D1 has 70000 samples (max 65534)" },
        { "negative count", { sound (-5, "D1") }, true, {}, "Per-sound limit: D1 has -5 samples (max 65534)" },
        { "largest first, then first fit", { sound (40000), sound (30000), sound (30000) }, false, { { 0, 4 }, { 1, 4 }, { 1, 30014 } }, {} },
        { "a shared key takes its words once", { sound (1000, "a", &keyA), sound (1000, "b", &keyA), sound (100) }, false, { { 0, 4 }, { 0, 4 }, { 0, 1014 } }, {} },
        { "a shared key with other counts", { sound (1000, "a", &keyA), sound (1001, "b", &keyA) }, false, {}, "Shared groupKey with mismatched sample counts: b has 1001, its group has 1000" },
        { "an unlabelled sound in limit messages", { sound (1), sound (1), sound (1), sound (70000, "") }, false, {}, "Per-sound limit: sound 3 has 70000 samples (max 65534)" },
        { "an unlabelled sound in key messages", { sound (1), sound (1), sound (5, "", &keyB), sound (6, "", &keyB) }, false, {}, "Shared groupKey with mismatched sample counts: sound 3 has 6, its group has 5" },
        { "an unlabelled sound that does not fit", { sound (65000, ""), sound (65000), sound (65000), sound (65000), sound (65000, "") }, false, {}, "A sound (65000 samples, padded 65010) will not fit in the 4 available segments" },
        { "equal sizes keep their order", { sound (100), sound (100) }, false, { { 0, 4 }, { 0, 114 } }, {} },
        { "five large sounds, Original mode", { sound (60000), sound (60000), sound (60000), sound (60000), sound (60000, "C3") }, false, {}, "C3 (60000 samples, padded 60010) will not fit in the 4 available segments" },
        { "five large sounds, eight segments", { sound (60000), sound (60000), sound (60000), sound (60000), sound (60000) }, true, { { 0, 4 }, { 1, 4 }, { 2, 4 }, { 3, 4 }, { 4, 4 } }, {} },
        { "Original mode skips segments 2 to 5", { sound (60000), sound (60000), sound (60000) }, false, { { 0, 4 }, { 1, 4 }, { 6, 4 } }, {} },
    };
    for (const auto& c : cases)
    {
        const auto fit = fitSoundsToSegments (c.kit, c.eight);
        EXPECT_EQ (fit.ok, c.message.isEmpty()) << c.what;
        EXPECT_EQ (fit.message, c.message) << c.what;
        std::vector<std::pair<int, int>> got;
        for (const auto& p : fit.placements)
            got.emplace_back (p.segment, p.startAddr);
        EXPECT_EQ (got, c.placements) << c.what;
    }
}

TEST (KitPacking, CapacityMeasuresFollowThePlacement)
{
    EXPECT_EQ (capacityWords (false), 262120);
    EXPECT_EQ (capacityWords (true), 524240);
    EXPECT_EQ (longestFreeBlock ({}, false), 65530);
    // A kit that cannot be placed gives 0, although its segments are still empty.
    EXPECT_EQ (longestFreeBlock ({ sound (65522) }, true), 0);
    EXPECT_EQ (longestFreeBlock ({ sound (65520), sound (1000) }, false), 65530);
    // Three segments are full, so the 1010 words of the last sound come off the only block left.
    EXPECT_EQ (longestFreeBlock ({ sound (65520), sound (65520), sound (65520), sound (1000) }, false), 65530 - 1010);
    EXPECT_EQ (longestFreeBlock ({ sound (65520), sound (65520), sound (65520), sound (65000) }, false), 65530 - 65010);
    const std::vector<KitSound> shared { sound (1000, "a", &keyA), sound (1000, "b", &keyA), sound (99) };
    // The shared pair counts its 1010 words once, and 99 rounds down to 98 for 108 words.
    EXPECT_EQ (totalAllocatedWords (shared), 1010 + 108);
    EXPECT_EQ (freeWordsAfterKit (shared, false), 262120 - 1118);
    // Five times 60010 is 300050, so the result is -37930 and must stay signed.
    EXPECT_LT (freeWordsAfterKit (std::vector<KitSound> (5, sound (60000)), false), 0);
}

TEST (KitPacking, DiskSoundsSharingABufferShareAPlacement)
{
    auto words = std::make_shared<SampleWords> (500);
    Sp12Sound a, b, c;
    a.slot = 0;
    a.samples = words;
    b.slot = 9;
    b.samples = words;
    c.slot = 31;
    c.samples = std::make_shared<SampleWords> (2000);
    const auto fit = fitKitToSegments ({ a, b, c }, false);
    // A refused kit has no placements, so the test has to stop before it indexes them.
    ASSERT_TRUE (fit.ok) << fit.message;
    EXPECT_EQ (fit.placements[0].startAddr, fit.placements[1].startAddr);
    EXPECT_EQ (fit.placements[2].startAddr, 4);
    // The 2000-sample sound is packed first and takes 2010 words from 4, which puts the shared
    // buffer at 2014.
    EXPECT_EQ (fit.placements[0].startAddr, 2014);

    c.samples = std::make_shared<SampleWords> (65530);
    EXPECT_EQ (fitKitToSegments ({ a, c }, false).message, "Per-sound limit: A8 has 65530 samples (padded 65540, max 65534)");
}
} // namespace tulo::sp1200
