/*
 * Checks that a table of strip settings passes whole from one publisher to one reader, and that a
 * generation number tells publications apart. The first test publishes and reads on one thread to
 * pin the numbering and the row lookup. The second has a reader copying the table while 20000
 * publications run against it.
 */
#include "engine/mix/StripParamSnapshot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using tulo::StripParamSnapshot;

namespace
{
// Each row gets its own value, base plus row index, so a misplaced row shows up: rowsOf (3.0f)
// puts 37 in row 34.
StripParamSnapshot::Rows rowsOf (float value)
{
    StripParamSnapshot::Rows rows;
    for (size_t r = 0; r < rows.size(); ++r)
        for (auto& v : rows[r].values)
            v = value + static_cast<float> (r);
    return rows;
}
} // namespace

TEST (StripParamSnapshot, EachPublicationAdvancesTheGenerationAndMarksImmediateOnes)
{
    StripParamSnapshot snapshot;
    EXPECT_EQ (snapshot.getGeneration(), 0u);

    StripParamSnapshot::Rows read;
    // Starts at a value no publication has given, so the 0 below must come from read itself.
    std::uint64_t generation = 99;
    ASSERT_TRUE (snapshot.read (read, generation));
    EXPECT_EQ (generation, 0u);
    EXPECT_TRUE (read[StripParamSnapshot::masterRow].isNeutral());

    const auto rows = rowsOf (3.0f);
    snapshot.publish (rows, false);
    EXPECT_EQ (snapshot.getGeneration(), 2u);
    snapshot.publish (rows, true);
    // The count sits above the lowest bit, which marks an immediate publication: two publications
    // give 2 × 2, plus 1 for the immediate one.
    EXPECT_EQ (snapshot.getGeneration(), 5u);

    ASSERT_TRUE (snapshot.read (read, generation));
    EXPECT_EQ (generation, 5u);
    EXPECT_EQ (read, rows);
    EXPECT_EQ (snapshot.getSource(), rows);

    tulo::ChannelStripSettings group3;
    ASSERT_TRUE (snapshot.readRow (StripParamSnapshot::groupRow (3), group3));
    EXPECT_EQ (group3, rows[34]);
    EXPECT_FALSE (snapshot.readRow (65, group3));
}

TEST (StripParamSnapshotConcurrency, AReaderNeverSeesAHalfWrittenTable)
{
    StripParamSnapshot snapshot;
    snapshot.publish (rowsOf (0.0f), true);
    std::atomic<bool> done { false };
    std::atomic<int> consistentReads { 0 };

    std::thread reader ([&]
                        {
                            StripParamSnapshot::Rows rows;
                            std::uint64_t generation = 0;
                            for (bool last = false; ! last;)
                            {
                                // Loaded before the read, so the last pass begins after the writer
                                // has finished and at least one read runs uncontended.
                                last = done.load();
                                if (! snapshot.read (rows, generation))
                                    continue;
                                // Every publication writes one base value; a torn read would mix two.
                                const auto base = rows[0].values[0];
                                for (size_t r = 0; r < rows.size(); ++r)
                                    for (auto v : rows[r].values)
                                        ASSERT_EQ (v, base + static_cast<float> (r));
                                ++consistentReads;
                            } });

    // Bases lie 100 apart: with row 0 from publication 2 (200), row 5 must hold 205, while
    // publication 3 would give 305. All values stay below 2^24, so float holds them exactly.
    for (int i = 1; i <= 20000; ++i)
        snapshot.publish (rowsOf (static_cast<float> (i * 100)), (i % 3) == 0);
    done = true;
    reader.join();

    // The first publication plus 20000 more; the last has 20000 % 3 == 2, so it is not immediate
    // and the low bit is clear.
    EXPECT_EQ (snapshot.getGeneration(), 20001u * 2u);
    EXPECT_GT (consistentReads.load(), 0);
}
