/*
 * Finds samples that are analysed but have no waveform yet, and stores the waveform bytes and the
 * analysis status. `listNeedingWaveform` hands out a batch and `pathNeedingWaveform` makes the
 * same test for a single id. A row drops out of both once its `waveform_blob` is no longer NULL or
 * its status is no longer "done". Both run on `writerDb`, as the updates do, while `getWaveform`
 * reads through `readerDb`.
 */
#include "library/LibraryStatement.h"
#include "library/LibraryStore.h"

#include <sqlite3.h>

namespace tulo::library
{
namespace
{
    // The most rows one call returns. With 100 samples waiting, a second call gives the first 64
    // again unless their waveforms were stored or their ids are excluded.
    constexpr int waveformBatchLimit = 64;

    /** The excluded ids as one JSON array, so that any number of them takes one parameter:
    one placeholder per id would fail past SQLite's limit on variables. */
    juce::String jsonArrayOf (const std::vector<int64_t>& ids)
    {
        // The ids 3 and 17 give "[3,17]"; an empty list gives "[]".
        juce::String text ("[");
        // Eight bytes per id is only an estimate to save reallocations; longer ids still fit, as
        // the string grows.
        text.preallocateBytes (ids.size() * 8 + 2);
        for (size_t index = 0; index < ids.size(); ++index)
        {
            if (index > 0)
                text << ",";
            text << juce::String (ids[index]);
        }
        return text << "]";
    }
} // namespace

std::optional<LibraryStore::SamplePath> LibraryStore::pathNeedingWaveform (int64_t sampleId)
{
    if (! isOpen())
        return std::nullopt;
    StatementHandle statement (writerDb, "SELECT id, path FROM samples WHERE id = ? AND analysis_status = ? AND waveform_blob IS NULL AND present = 1");
    if (! statement)
        return std::nullopt;
    sqlite3_bind_int64 (statement.get(), 1, sampleId);
    bindText (statement.get(), 2, "done");
    if (sqlite3_step (statement.get()) != SQLITE_ROW)
        return std::nullopt;
    return SamplePath { sqlite3_column_int64 (statement.get(), 0), columnText (statement.get(), 1) };
}

std::vector<LibraryStore::SamplePath> LibraryStore::listNeedingWaveform (const std::vector<int64_t>& excludedIds)
{
    std::vector<SamplePath> rows;
    if (! isOpen())
        return rows;

    juce::String sql ("SELECT id, path FROM samples WHERE analysis_status = ? AND waveform_blob IS NULL AND present = 1");
    // This adds a parameter ahead of the limit, so the binding below must test the same condition.
    // `json_each` yields the ids as integers, which compare with `id` by value.
    if (! excludedIds.empty())
        sql << " AND id NOT IN (SELECT value FROM json_each(?))";
    sql << " ORDER BY created_at ASC LIMIT ?";

    StatementHandle statement (writerDb, sql.toRawUTF8());
    if (! statement)
        return rows;
    // The limit is parameter 2 without exclusions and 3 with them, hence a running index in place
    // of fixed numbers.
    int index = 1;
    bindText (statement.get(), index++, "done");
    if (! excludedIds.empty())
        bindText (statement.get(), index++, jsonArrayOf (excludedIds));
    sqlite3_bind_int64 (statement.get(), index, waveformBatchLimit);

    while (sqlite3_step (statement.get()) == SQLITE_ROW)
        rows.push_back ({ sqlite3_column_int64 (statement.get(), 0), columnText (statement.get(), 1) });
    return rows;
}

std::optional<std::vector<uint8_t>> LibraryStore::getWaveform (int64_t sampleId) const
{
    if (! isOpen())
        return std::nullopt;
    StatementHandle statement (readerDb, "SELECT waveform_blob FROM samples WHERE id = ?");
    if (! statement)
        return std::nullopt;
    sqlite3_bind_int64 (statement.get(), 1, sampleId);
    if (sqlite3_step (statement.get()) != SQLITE_ROW)
        return std::nullopt;
    return columnBlob (statement.get(), 0);
}

LibraryStore::WriteStatus LibraryStore::setWaveform (int64_t sampleId, const std::vector<uint8_t>& bytes)
{
    if (! isOpen())
        return WriteStatus::Failed;
    StatementHandle statement (writerDb, "UPDATE samples SET waveform_blob = ? WHERE id = ?");
    if (! statement)
        return WriteStatus::Failed;
    bindBlob (statement.get(), 1, bytes);
    sqlite3_bind_int64 (statement.get(), 2, sampleId);
    const auto status = statusOf (sqlite3_step (statement.get()), writerDb);
    // A conflict is folded into `Failed`, so callers of this method need not handle it apart.
    return status == WriteStatus::Conflict ? WriteStatus::Failed : status;
}

LibraryStore::WriteStatus LibraryStore::markAnalysisDone (int64_t sampleId)
{
    // This text must match the one bound in the two waveform queries, as it is what makes the
    // sample eligible for them.
    return setAnalysisStatus (sampleId, "done");
}

LibraryStore::WriteStatus LibraryStore::markAnalysisPending (int64_t sampleId)
{
    // Takes the sample out of the waveform queries. A stored blob stays in place, so the sample is
    // not listed again when it returns to "done".
    return setAnalysisStatus (sampleId, "pending");
}

LibraryStore::WriteStatus LibraryStore::setAnalysisStatus (int64_t sampleId, const char* status)
{
    if (! isOpen())
        return WriteStatus::Failed;
    StatementHandle statement (writerDb, "UPDATE samples SET analysis_status = ? WHERE id = ?");
    if (! statement)
        return WriteStatus::Failed;
    bindText (statement.get(), 1, status);
    sqlite3_bind_int64 (statement.get(), 2, sampleId);
    const auto result = statusOf (sqlite3_step (statement.get()), writerDb);
    return result == WriteStatus::Conflict ? WriteStatus::Failed : result;
}
} // namespace tulo::library
