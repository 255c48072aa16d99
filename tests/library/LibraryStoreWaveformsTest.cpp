/*
 * Checks the queue of samples that still need a waveform, and the storing, reading and clearing of
 * the waveform bytes. A sample is queued when it is analysed, present and without a blob, so the
 * tests change one of these conditions and look at the queue again. Larger libraries are written
 * straight into the table, which also lets a test choose ids and creation times.
 */
#include "library/LibraryTestSupport.h"

#include <numeric>

using namespace tulo;
using namespace tulo::test;
using library::LibraryStore;
using WriteStatus = LibraryStore::WriteStatus;

namespace
{
using LibraryWaveforms = LibraryFixture;

std::vector<int64_t> idsOf (const std::vector<LibraryStore::SamplePath>& rows)
{
    std::vector<int64_t> ids;
    for (const auto& row : rows)
        ids.push_back (row.id);
    return ids;
}

std::vector<uint8_t> peakBytes (int size)
{
    std::vector<uint8_t> bytes (static_cast<size_t> (size));
    // The fixed seed makes equal sizes give equal bytes, so a test can call peakBytes again
    // instead of keeping a copy.
    juce::Random random (516);
    for (auto& byte : bytes)
        byte = static_cast<uint8_t> (random.nextInt (256));
    return bytes;
}

/** Analysed samples 1..count at /bulk/<id>.wav, created in the order of their ids. */
void addBulkAnalysed (RawDatabase& db, int count)
{
    // One recursive statement counts from 1 to count and inserts all rows at once. The present
    // flag is not named, so the rows rely on its default to be fit for the queue.
    ASSERT_TRUE (db.exec ("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + juce::String (count)
                          + ") INSERT INTO samples (id, path, name, analysis_status, created_at) SELECT i, '/bulk/' || i || '.wav', i || '.wav', 'done', i FROM n"))
        << db.lastError;
}
} // namespace

TEST_F (LibraryWaveforms, QueueHoldsAnalysedPresentSamplesWithoutWaveformOldestFirst)
{
    addBulkAnalysed (raw(), 80);
    // Creation order runs against id order, and the first rows are all unfit somehow.
    ASSERT_TRUE (raw().exec ("UPDATE samples SET created_at = 1000 - id"));
    // With created_at at 1000 - id, sample 80 is the oldest. The five oldest, 80 down to 76, are
    // each made unfit for a different reason.
    ASSERT_TRUE (raw().exec ("UPDATE samples SET analysis_status = 'pending' WHERE id = 80"));
    ASSERT_TRUE (raw().exec ("UPDATE samples SET analysis_status = 'duplicate' WHERE id = 79"));
    ASSERT_TRUE (raw().exec ("UPDATE samples SET analysis_status = 'failed' WHERE id = 78"));
    ASSERT_TRUE (raw().exec ("UPDATE samples SET present = 0 WHERE id = 77"));
    ASSERT_EQ (store.setWaveform (76, peakBytes (516)), WriteStatus::Ok);

    // Samples 75 to 1 are fit, but one call returns at most 64, which ends the list at 12.
    std::vector<int64_t> expected (64);
    std::iota (expected.rbegin(), expected.rend(), int64_t { 12 }); // 75 down to 12
    const auto rows = store.listNeedingWaveform ({});
    EXPECT_EQ (idsOf (rows), expected);
    ASSERT_FALSE (rows.empty());
    EXPECT_EQ (rows[0].path, "/bulk/75.wav");

    // Exclusions apply before the limit: 11 and 10 move up to fill the two gaps, so there are
    // still 64 rows.
    const auto withoutTwo = store.listNeedingWaveform ({ 75, 73 });
    ASSERT_EQ (withoutTwo.size(), 64u);
    EXPECT_EQ (withoutTwo[0].id, 74);
    EXPECT_EQ (withoutTwo[1].id, 72);
    EXPECT_EQ (withoutTwo.back().id, 10);

    for (const int64_t unfit : { 80, 79, 78, 77, 76 })
        EXPECT_FALSE (store.pathNeedingWaveform (unfit).has_value()) << unfit;
    const auto fit = store.pathNeedingWaveform (12);
    ASSERT_TRUE (fit.has_value());
    EXPECT_EQ (fit->path, "/bulk/12.wav");
}

TEST_F (LibraryWaveforms, ThousandsOfExclusionsStillExclude)
{
    // Far past SQLite's limit of 32,766 variables in one statement.
    constexpr int excluded = 40000;
    addBulkAnalysed (raw(), excluded + 10);
    std::vector<int64_t> ids (excluded);
    std::iota (ids.begin(), ids.end(), int64_t { 1 });

    std::vector<int64_t> expected (10);
    std::iota (expected.begin(), expected.end(), int64_t { excluded + 1 });
    EXPECT_EQ (idsOf (store.listNeedingWaveform (ids)), expected);
}

TEST_F (LibraryWaveforms, BlobsComeBackAsStoredAndEmptyBytesClearThem)
{
    const auto id = addAnalysed ("/lib/a.wav", std::nullopt);
    EXPECT_FALSE (store.getWaveform (id).has_value());

    const auto bytes = peakBytes (516);
    ASSERT_EQ (store.setWaveform (id, bytes), WriteStatus::Ok);
    EXPECT_EQ (store.getWaveform (id), bytes);
    EXPECT_TRUE (store.listNeedingWaveform ({}).empty());

    ASSERT_EQ (store.setWaveform (id, {}), WriteStatus::Ok);
    // Tells a NULL column from a stored blob of zero length; the table has a single row, so no id
    // is needed.
    EXPECT_EQ (raw().scalar ("SELECT waveform_blob IS NULL FROM samples"), "1");
    EXPECT_FALSE (store.getWaveform (id).has_value());
    EXPECT_EQ (idsOf (store.listNeedingWaveform ({})), std::vector<int64_t> { id });
}

TEST_F (LibraryWaveforms, StatusMarksMoveSamplesInAndOutOfTheQueue)
{
    const auto id = addAnalysed ("/lib/a.wav", std::nullopt);
    const auto withBlob = addAnalysed ("/lib/b.wav", std::nullopt);
    ASSERT_EQ (store.setWaveform (withBlob, peakBytes (16)), WriteStatus::Ok);

    ASSERT_EQ (store.markAnalysisPending (id), WriteStatus::Ok);
    ASSERT_EQ (store.markAnalysisPending (withBlob), WriteStatus::Ok);
    EXPECT_TRUE (store.listNeedingWaveform ({}).empty());
    EXPECT_EQ (store.getRecord (id)->analysisStatus, "pending");
    // Going back to pending takes the sample out of the queue but keeps its stored bytes.
    EXPECT_EQ (store.getWaveform (withBlob), peakBytes (16));

    ASSERT_EQ (store.markAnalysisDone (id), WriteStatus::Ok);
    EXPECT_EQ (idsOf (store.listNeedingWaveform ({})), std::vector<int64_t> { id });

    EXPECT_EQ (store.setWaveform (999, peakBytes (4)), WriteStatus::Failed);
    EXPECT_EQ (store.markAnalysisDone (999), WriteStatus::Failed);
    EXPECT_EQ (store.markAnalysisPending (999), WriteStatus::Failed);
}
