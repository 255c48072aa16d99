/*
 * Reads and edits collections, folder tags and sample rows through the store's SQLite connections.
 * Listings for the interface go through the reader, writes and import-side lookups through the
 * writer, and content paths through a third connection behind a mutex. Methods that touch both
 * samples or collections and their memberships run one transaction on the writer: memberships go
 * first, then the rows they point to, and any failure rolls both back. Since a transaction belongs
 * to the connection, these methods can't be nested in one another or called while another one is
 * open there.
 */
#include "library/LibraryStatement.h"
#include "library/LibraryStore.h"

#include <sqlite3.h>

#include <map>
#include <set>

namespace tulo::library
{
namespace
{
    /** Steps a statement of one id parameter; true when it finished. */
    bool runWithId (sqlite3* db, const char* sql, int64_t id)
    {
        StatementHandle statement (db, sql);
        if (! statement)
            return false;
        sqlite3_bind_int64 (statement.get(), 1, id);
        // A DELETE that matches no row also ends in SQLITE_DONE, so true doesn't mean that
        // something was removed; callers that care read sqlite3_changes straight afterwards.
        return sqlite3_step (statement.get()) == SQLITE_DONE;
    }

    /** Busy or locked, done, or failed: the single-statement writes here never report a conflict. */
    LibraryStore::WriteStatus statusOfDone (int stepResult)
    {
        // The low byte is the primary result code, so extended codes fall into the same cases:
        // SQLITE_BUSY_SNAPSHOT is 517, and 517 & 0xff is 5, SQLITE_BUSY.
        switch (stepResult & 0xff)
        {
            case SQLITE_BUSY:
            case SQLITE_LOCKED: return LibraryStore::WriteStatus::Busy;
            case SQLITE_DONE: return LibraryStore::WriteStatus::Ok;
            default: return LibraryStore::WriteStatus::Failed;
        }
    }

    // A folder and everything under it. The sub-folder test compares the leading characters
    // exactly, as the equality does: a LIKE would fold ASCII case and take another folder's rows.
    constexpr const char* folderCondition = "tags = ? OR substr(tags, 1, ?) = ?";

    // Fills the three parameters of `folderCondition`, in its order. For the tag "Drums" they are
    // "Drums", 6 and "Drums/": "Drums/Kicks" matches through its first six characters, while
    // "Drums2/Kicks" gives "Drums2" and stays out. Both `length` and SQL's substr count
    // characters, not bytes, so accented names compare correctly.
    void bindFolder (sqlite3_stmt* statement, const juce::String& tag)
    {
        bindText (statement, 1, tag);
        sqlite3_bind_int64 (statement, 2, tag.length() + 1);
        bindText (statement, 3, tag + "/");
    }
} // namespace

std::vector<LibraryStore::FolderTagRow> LibraryStore::listFolderTags() const
{
    std::vector<FolderTagRow> rows;
    if (! isOpen())
        return rows;
    // Each tag with every root whose folder holds one of its files, and NULL for a file that
    // lies in no root.
    StatementHandle statement (readerDb, "SELECT DISTINCT r.path, s.tags FROM samples s LEFT JOIN library_roots r"
                                         " ON substr(s.path, 1, length(rtrim(r.path, '/')) + 1) = rtrim(r.path, '/') || '/'"
                                         " WHERE s.tags IS NOT NULL AND s.analysis_status <> ?");
    if (! statement)
        return rows;
    bindText (statement.get(), 1, "duplicate");

    // A root holds a tag when the tag begins with the root's own folder name, as the import
    // writes it; an outer root of another name that also contains the file does not.
    std::map<juce::String, std::set<juce::String>> rootsOfTag;
    // Tags with at least one file in no root. Kept apart from the map because the same tag may
    // also have real roots, and both facts must reach the result.
    std::set<juce::String> outsideRoots;
    while (sqlite3_step (statement.get()) == SQLITE_ROW)
    {
        const auto tag = columnText (statement.get(), 1);
        // Without the trim, a root stored as "/Music/Drums/" would yield an empty folder name in
        // the comparison below, and would count as a different root from "/Music/Drums".
        const auto rootPath = columnText (statement.get(), 0).trimCharactersAtEnd ("/");
        // Creates the entry even if no root qualifies, so a tag held only by an outer root of
        // another name is still listed, with an empty path.
        auto& roots = rootsOfTag[tag];
        // For the tag "Drums/Kicks", the root "/Music/Drums" is kept because both sides give
        // "Drums"; the root "/Music" also contains the file but gives "Music" and is passed over.
        if (rootPath.isEmpty())
            outsideRoots.insert (tag);
        else if (rootPath.fromLastOccurrenceOf ("/", false, false) == tag.upToFirstOccurrenceOf ("/", false, false))
            roots.insert (rootPath);
    }
    for (const auto& [tag, roots] : rootsOfTag)
    {
        for (const auto& root : roots)
            rows.push_back ({ root, tag });
        // A tag found under "/a/Drums" and "/b/Drums" and also on a file outside any root gives
        // three rows, the last with an empty path.
        if (roots.empty() || outsideRoots.count (tag) > 0)
            rows.push_back ({ {}, tag });
    }
    return rows;
}

std::vector<LibraryStore::CollectionInfo> LibraryStore::listCollections() const
{
    std::vector<CollectionInfo> collections;
    if (! isOpen())
        return collections;
    // The LEFT JOIN keeps collections without members, and COUNT over the member column skips
    // their NULL, so they show 0. The id settles the order of names that differ only in ASCII
    // case.
    StatementHandle statement (readerDb, "SELECT c.id, c.name, c.created_at, COUNT(m.sample_id) FROM collections c LEFT JOIN collection_members m ON m.collection_id = c.id GROUP BY c.id ORDER BY c.name COLLATE NOCASE ASC, c.id ASC");
    if (! statement)
        return collections;
    while (sqlite3_step (statement.get()) == SQLITE_ROW)
        collections.push_back ({ sqlite3_column_int64 (statement.get(), 0), columnText (statement.get(), 1),
                                 sqlite3_column_int64 (statement.get(), 2), sqlite3_column_int (statement.get(), 3) });
    return collections;
}

int64_t LibraryStore::createCollection (const juce::String& name)
{
    const auto trimmed = name.trim();
    if (! isOpen() || trimmed.isEmpty())
        return -1;
    StatementHandle statement (writerDb, "INSERT INTO collections (name, created_at) VALUES (?, ?)");
    if (! statement)
        return -1;
    bindText (statement.get(), 1, trimmed);
    sqlite3_bind_int64 (statement.get(), 2, juce::Time::currentTimeMillis());
    if (sqlite3_step (statement.get()) != SQLITE_DONE)
        return -1;
    // The last rowid is kept per connection, so it is this row's id only while no other insert
    // runs on the writer in between.
    return sqlite3_last_insert_rowid (writerDb);
}

LibraryStore::WriteStatus LibraryStore::renameCollection (int64_t collectionId, const juce::String& name)
{
    const auto trimmed = name.trim();
    if (! isOpen() || trimmed.isEmpty())
        return WriteStatus::Failed;
    StatementHandle statement (writerDb, "UPDATE collections SET name = ? WHERE id = ?");
    if (! statement)
        return WriteStatus::Failed;
    bindText (statement.get(), 1, trimmed);
    sqlite3_bind_int64 (statement.get(), 2, collectionId);
    // `statusOf` needs a changed row, so an unknown collection id ends as Failed, not Ok. A
    // constraint violation is folded into Failed as well.
    const auto status = statusOf (sqlite3_step (statement.get()), writerDb);
    return status == WriteStatus::Conflict ? WriteStatus::Failed : status;
}

LibraryStore::WriteStatus LibraryStore::deleteCollection (int64_t collectionId)
{
    if (! isOpen() || ! execute (writerDb, "BEGIN"))
        return WriteStatus::Failed;
    // The changes count covers only the latest DELETE, so it must be read right after the one on
    // `collections`. An unknown id gives 0 there, and the rollback then also restores any
    // memberships just deleted.
    const auto deleted = runWithId (writerDb, "DELETE FROM collection_members WHERE collection_id = ?", collectionId)
                         && runWithId (writerDb, "DELETE FROM collections WHERE id = ?", collectionId)
                         && sqlite3_changes (writerDb) > 0;
    if (deleted && execute (writerDb, "COMMIT"))
        return WriteStatus::Ok;
    // Also needed when COMMIT itself fails: a busy COMMIT leaves the transaction open, and the
    // next BEGIN on this connection would be refused.
    execute (writerDb, "ROLLBACK");
    return WriteStatus::Failed;
}

LibraryStore::WriteStatus LibraryStore::addToCollection (int64_t collectionId, int64_t sampleId)
{
    if (! isOpen())
        return WriteStatus::Failed;
    // The SELECT yields its row only if both the sample and the collection exist, and OR IGNORE
    // skips a row that breaks a uniqueness constraint. In both cases the step still finishes, so
    // Ok doesn't prove that a membership was added.
    StatementHandle statement (writerDb, "INSERT OR IGNORE INTO collection_members (collection_id, sample_id, added_at) SELECT ?, ?, ? WHERE EXISTS (SELECT 1 FROM samples WHERE id = ?) AND EXISTS (SELECT 1 FROM collections WHERE id = ?)");
    if (! statement)
        return WriteStatus::Failed;
    auto* s = statement.get();
    sqlite3_bind_int64 (s, 1, collectionId);
    sqlite3_bind_int64 (s, 2, sampleId);
    sqlite3_bind_int64 (s, 3, juce::Time::currentTimeMillis());
    // The parameters are positional, so both ids are bound again for the EXISTS tests, sample
    // first this time.
    sqlite3_bind_int64 (s, 4, sampleId);
    sqlite3_bind_int64 (s, 5, collectionId);
    return statusOfDone (sqlite3_step (s));
}

LibraryStore::WriteStatus LibraryStore::removeFromCollection (int64_t collectionId, int64_t sampleId)
{
    if (! isOpen())
        return WriteStatus::Failed;
    StatementHandle statement (writerDb, "DELETE FROM collection_members WHERE collection_id = ? AND sample_id = ?");
    if (! statement)
        return WriteStatus::Failed;
    sqlite3_bind_int64 (statement.get(), 1, collectionId);
    sqlite3_bind_int64 (statement.get(), 2, sampleId);
    // Removing a sample that isn't a member is Ok too, as no changed row is asked for.
    return statusOfDone (sqlite3_step (statement.get()));
}

LibraryStore::WriteStatus LibraryStore::removeSample (int64_t sampleId)
{
    if (! isOpen() || ! execute (writerDb, "BEGIN"))
        return WriteStatus::Failed;
    const auto removed = runWithId (writerDb, "DELETE FROM collection_members WHERE sample_id = ?", sampleId)
                         && runWithId (writerDb, "DELETE FROM samples WHERE id = ?", sampleId);
    // Counts the `samples` row only. Unlike `deleteCollection`, an unknown id still commits,
    // clearing memberships left under it, and is then reported as Failed.
    const auto changed = removed ? sqlite3_changes (writerDb) : 0;
    if (! removed || ! execute (writerDb, "COMMIT"))
    {
        execute (writerDb, "ROLLBACK");
        return WriteStatus::Failed;
    }
    return changed > 0 ? WriteStatus::Ok : WriteStatus::Failed;
}

int LibraryStore::removeFolder (const juce::String& folderTag)
{
    // BEGIN is tested last, so an early return for a closed store or an empty tag leaves no
    // transaction open.
    if (! isOpen() || folderTag.isEmpty() || ! execute (writerDb, "BEGIN"))
        return -1;

    auto run = [this, &folderTag] (const juce::String& sql)
    {
        StatementHandle statement (writerDb, sql.toRawUTF8());
        if (! statement)
            return false;
        bindFolder (statement.get(), folderTag);
        return sqlite3_step (statement.get()) == SQLITE_DONE;
    };

    // Memberships must go first: the subquery finds them through the `samples` rows, and once
    // those were deleted it would match nothing and leave the memberships behind.
    const auto removed = run (juce::String ("DELETE FROM collection_members WHERE sample_id IN (SELECT id FROM samples WHERE ") + folderCondition + ")")
                         && run (juce::String ("DELETE FROM samples WHERE ") + folderCondition);
    // Samples removed, without memberships; a tag that matches nothing commits and returns 0,
    // distinct from the -1 of a failure.
    const auto count = removed ? sqlite3_changes (writerDb) : -1;
    if (! removed || ! execute (writerDb, "COMMIT"))
    {
        execute (writerDb, "ROLLBACK");
        return -1;
    }
    return count;
}

int LibraryStore::deleteSamples (const std::vector<int64_t>& sampleIds)
{
    if (! isOpen())
        return -1;
    if (sampleIds.empty())
        return 0;
    if (! execute (writerDb, "BEGIN"))
        return -1;

    // Declared outside the inner block because that block ends both statement handles before
    // COMMIT runs.
    int total = 0;
    {
        // Prepared once for the whole list, inside the one transaction.
        StatementHandle members (writerDb, "DELETE FROM collection_members WHERE sample_id = ?");
        StatementHandle samples (writerDb, "DELETE FROM samples WHERE id = ?");
        auto stepWithId = [] (sqlite3_stmt* statement, int64_t id)
        {
            // A statement that has been stepped must be reset before it takes a new binding;
            // otherwise the bind is refused and the old id stays.
            sqlite3_reset (statement);
            sqlite3_bind_int64 (statement, 1, id);
            return sqlite3_step (statement) == SQLITE_DONE;
        };

        bool ok = members && samples;
        for (size_t index = 0; ok && index < sampleIds.size(); ++index)
        {
            ok = stepWithId (members.get(), sampleIds[index]) && stepWithId (samples.get(), sampleIds[index]);
            // Read after the `samples` DELETE, so memberships don't count. The ids 7, 7, 9 with
            // both samples present add 1, 0 and 1, giving 2.
            if (ok)
                total += sqlite3_changes (writerDb);
        }
        if (! ok)
        {
            execute (writerDb, "ROLLBACK");
            return -1;
        }
    }

    if (! execute (writerDb, "COMMIT"))
    {
        execute (writerDb, "ROLLBACK");
        return -1;
    }
    return total;
}

std::optional<int64_t> LibraryStore::findIdByPath (const juce::String& path) const
{
    if (! isOpen() || path.isEmpty())
        return std::nullopt;
    StatementHandle statement (readerDb, "SELECT id FROM samples WHERE path = ?");
    if (! statement)
        return std::nullopt;
    bindText (statement.get(), 1, path);
    if (sqlite3_step (statement.get()) != SQLITE_ROW)
        return std::nullopt;
    return sqlite3_column_int64 (statement.get(), 0);
}

std::optional<int64_t> LibraryStore::findIdByPathForImport (const juce::String& path)
{
    if (! isOpen() || path.isEmpty())
        return std::nullopt;
    // On the writer this lookup also sees rows of its own uncommitted transaction, which the
    // reader can't see until they are committed.
    StatementHandle statement (writerDb, "SELECT id FROM samples WHERE path = ?");
    if (! statement)
        return std::nullopt;
    bindText (statement.get(), 1, path);
    if (sqlite3_step (statement.get()) != SQLITE_ROW)
        return std::nullopt;
    return sqlite3_column_int64 (statement.get(), 0);
}

std::optional<juce::String> LibraryStore::resolveContentPath (uint64_t hash) const
{
    if (! isOpen())
        return std::nullopt;
    // Taken before the statement is created, so on return the statement is destroyed first and the
    // connection is idle when the next thread gets the lock.
    const std::lock_guard<std::mutex> held (resolverMutex);
    if (resolverDb == nullptr)
        return std::nullopt;
    StatementHandle statement (resolverDb, "SELECT path FROM samples WHERE hash = ?");
    if (! statement)
        return std::nullopt;
    // SQLite integers are signed, so a hash with its top bit set is looked up as a negative number
    // with the same bits: the largest uint64_t becomes -1.
    sqlite3_bind_int64 (statement.get(), 1, static_cast<sqlite3_int64> (hash));
    if (sqlite3_step (statement.get()) != SQLITE_ROW)
        return std::nullopt;
    const auto path = columnText (statement.get(), 0);
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

std::vector<LibraryStore::PendingAnalysis> LibraryStore::listPendingAnalyses()
{
    std::vector<PendingAnalysis> rows;
    if (! isOpen())
        return rows;
    StatementHandle statement (writerDb, "SELECT id, path, created_at FROM samples WHERE analysis_status = ? ORDER BY created_at ASC");
    if (! statement)
        return rows;
    bindText (statement.get(), 1, "pending");
    // Stops at anything but a row, so an error midway returns the entries read so far, oldest
    // first.
    while (sqlite3_step (statement.get()) == SQLITE_ROW)
        rows.push_back ({ sqlite3_column_int64 (statement.get(), 0), columnText (statement.get(), 1), sqlite3_column_int64 (statement.get(), 2) });
    return rows;
}
} // namespace tulo::library
