/*
 * Keeps track of which sample files have a row, where they lie, whether they are present and which
 * root folders are registered. New files enter as pending rows, singly or in a batch, and a path
 * that is known already keeps its row. The statements here, reads included, run on the writer
 * connection, so a read also sees what a transaction still open there has changed. A batch, a
 * relink and the removal of a root folder each run between BEGIN and COMMIT, and a failure in
 * between rolls all of it back.
 */
#include "library/LibraryStatement.h"
#include "library/LibraryStore.h"

#include <sqlite3.h>

#include <string>
#include <unordered_map>

namespace tulo::library
{
namespace
{
    // With OR IGNORE, a path that is in the table already makes a step that succeeds but changes
    // no row, so callers must look at sqlite3_changes to tell the two apart. The column order here
    // is the index order in bindPendingFile.
    constexpr const char* insertPendingSql = "INSERT OR IGNORE INTO samples (path, name, format, file_size, mtime, created_at, analysis_status, tags) VALUES (?, ?, ?, ?, ?, ?, ?, ?)";

    void bindPendingFile (sqlite3_stmt* statement, const LibraryStore::FileRecord& file, int64_t createdAt)
    {
        bindText (statement, 1, file.path);
        bindText (statement, 2, file.name);
        // An empty format becomes NULL, as it does in relinkSample, so a missing format is stored
        // in one way only.
        bindOptionalText (statement, 3, file.format.isEmpty() ? std::nullopt : std::optional<juce::String> (file.format));
        sqlite3_bind_int64 (statement, 4, file.fileSize);
        sqlite3_bind_int64 (statement, 5, file.mtime);
        sqlite3_bind_int64 (statement, 6, createdAt);
        bindText (statement, 7, "pending");
        bindOptionalText (statement, 8, file.tags);
    }

    /** Rows under a root folder: their path begins with the folder's path and a separator. */
    constexpr const char* underRootCondition = "substr(path, 1, ?) = ?";

    // Fills the two placeholders of underRootCondition, which must be the first in their
    // statement. For the folder "/Kits" the prefix is "/Kits/" with length 6: "/Kits/a.wav"
    // matches, while "/Kits2/a.wav" gives "/Kits2" and does not. length() counts characters, as
    // substr does on text, so names with accents compare properly too.
    void bindRoot (sqlite3_stmt* statement, const juce::String& folderPath)
    {
        const auto prefix = folderPath + "/";
        sqlite3_bind_int64 (statement, 1, prefix.length());
        bindText (statement, 2, prefix);
    }
} // namespace

// Gives the new row's id, 0 when the path is known already, and -1 for a closed store, an empty
// path or name, or a failed statement.
int64_t LibraryStore::insertPending (const FileRecord& file)
{
    if (! isOpen() || file.path.isEmpty() || file.name.isEmpty())
        return -1;
    StatementHandle statement (writerDb, insertPendingSql);
    if (! statement)
        return -1;
    bindPendingFile (statement.get(), file, juce::Time::currentTimeMillis());
    if (sqlite3_step (statement.get()) != SQLITE_DONE)
        return -1;
    // An ignored insert: the path is in the library already and its row stays as it is.
    if (sqlite3_changes (writerDb) == 0)
        return 0;
    // Read only after the change count, because an ignored insert leaves the rowid of an earlier
    // insert in place.
    return sqlite3_last_insert_rowid (writerDb);
}

// An empty list can mean that there are no roots, that the store is closed or that the statement
// could not be prepared.
std::vector<LibraryStore::RootRow> LibraryStore::listRoots()
{
    std::vector<RootRow> roots;
    if (! isOpen())
        return roots;
    StatementHandle statement (writerDb, "SELECT id, path, added_at FROM library_roots ORDER BY id ASC");
    if (! statement)
        return roots;
    while (sqlite3_step (statement.get()) == SQLITE_ROW)
        roots.push_back ({ sqlite3_column_int64 (statement.get(), 0), columnText (statement.get(), 1), sqlite3_column_int64 (statement.get(), 2) });
    return roots;
}

// Adding the same path twice gives the same id both times; -1 means failure. The path is stored as
// given, with no slash trimmed, and removeRootFolder looks for both spellings.
int64_t LibraryStore::addRoot (const juce::String& folderPath)
{
    if (! isOpen() || folderPath.isEmpty())
        return -1;
    {
        StatementHandle insert (writerDb, "INSERT OR IGNORE INTO library_roots (path, added_at) VALUES (?, ?)");
        if (! insert)
            return -1;
        bindText (insert.get(), 1, folderPath);
        sqlite3_bind_int64 (insert.get(), 2, juce::Time::currentTimeMillis());
        if (sqlite3_step (insert.get()) != SQLITE_DONE)
            return -1;
        if (sqlite3_changes (writerDb) > 0)
            return sqlite3_last_insert_rowid (writerDb);
    }

    // Already a root: its id, with its first added_at kept.
    StatementHandle select (writerDb, "SELECT id FROM library_roots WHERE path = ?");
    if (! select)
        return -1;
    bindText (select.get(), 1, folderPath);
    if (sqlite3_step (select.get()) != SQLITE_ROW)
        return -1;
    return sqlite3_column_int64 (select.get(), 0);
}

// Ok needs a deleted row, so an unknown id gives Failed. The statement names library_roots alone;
// removeRootFolder is the call that also deletes the samples below a root.
LibraryStore::WriteStatus LibraryStore::removeRoot (int64_t rootId)
{
    if (! isOpen())
        return WriteStatus::Failed;
    StatementHandle statement (writerDb, "DELETE FROM library_roots WHERE id = ?");
    if (! statement)
        return WriteStatus::Failed;
    sqlite3_bind_int64 (statement.get(), 1, rootId);
    const auto done = sqlite3_step (statement.get()) == SQLITE_DONE;
    return done && sqlite3_changes (writerDb) > 0 ? WriteStatus::Ok : WriteStatus::Failed;
}

// Unlike removeRoot, a path that matches no row still gives Ok, so the call can be repeated.
LibraryStore::WriteStatus LibraryStore::removeRootByPath (const juce::String& folderPath)
{
    if (! isOpen())
        return WriteStatus::Failed;
    StatementHandle statement (writerDb, "DELETE FROM library_roots WHERE path = ?");
    if (! statement)
        return WriteStatus::Failed;
    bindText (statement.get(), 1, folderPath);
    return sqlite3_step (statement.get()) == SQLITE_DONE ? WriteStatus::Ok : WriteStatus::Failed;
}

// Removes a root together with the sample rows below it and their collection memberships. Gives
// the number of sample rows removed: 0 when the folder had none, -1 for a refused path or a
// failure.
int LibraryStore::removeRootFolder (const juce::String& folderPath)
{
    auto path = folderPath;
    // "/Kits//" becomes "/Kits". The loop stops at one character, so "/" survives it and is
    // refused below.
    while (path.length() > 1 && path.endsWithChar ('/'))
        path = path.dropLastCharacters (1);
    // BEGIN comes last in the chain, so a refused path returns with no transaction open.
    if (! isOpen() || path.isEmpty() || path == "/" || ! execute (writerDb, "BEGIN"))
        return -1;

    // Identified by the whole path: another root's folder of the same name keeps its rows.
    auto run = [this, &path] (const juce::String& sql)
    {
        StatementHandle statement (writerDb, sql.toRawUTF8());
        if (! statement)
            return false;
        bindRoot (statement.get(), path);
        return sqlite3_step (statement.get()) == SQLITE_DONE;
    };
    // The root may be stored with or without a closing slash, so both spellings are deleted.
    // Finding neither is no failure, and the sample rows still go.
    auto removeRow = [this, &path]
    {
        StatementHandle statement (writerDb, "DELETE FROM library_roots WHERE path = ? OR path = ?");
        if (! statement)
            return false;
        bindText (statement.get(), 1, path);
        bindText (statement.get(), 2, path + "/");
        return sqlite3_step (statement.get()) == SQLITE_DONE;
    };

    // Memberships go first: their subquery finds the samples by path and would find none once
    // those rows were deleted. The second DELETE runs only if the first succeeded.
    auto removed = run (juce::String ("DELETE FROM collection_members WHERE sample_id IN (SELECT id FROM samples WHERE ") + underRootCondition + ")")
                   && run (juce::String ("DELETE FROM samples WHERE ") + underRootCondition);
    // Read before removeRow, whose own DELETE would replace the count: 12 samples and one root row
    // must give 12, not 1.
    const auto count = removed ? sqlite3_changes (writerDb) : -1;
    removed = removed && removeRow();
    if (! removed || ! execute (writerDb, "COMMIT"))
    {
        execute (writerDb, "ROLLBACK");
        return -1;
    }
    return count;
}

// Looks at all rows, whatever their status or presence. If several share the hash, the query sets
// no order among them and the first one stepped to is given.
std::optional<LibraryStore::SamplePath> LibraryStore::findByHash (uint64_t hash)
{
    if (! isOpen())
        return std::nullopt;
    StatementHandle statement (writerDb, "SELECT id, path FROM samples WHERE hash = ?");
    if (! statement)
        return std::nullopt;
    // A hash with its top bit set is bound as a negative number, for example 0xFFFFFFFFFFFFFFFF as
    // -1, so stored hashes must go through the same cast to be found.
    sqlite3_bind_int64 (statement.get(), 1, static_cast<sqlite3_int64> (hash));
    if (sqlite3_step (statement.get()) != SQLITE_ROW)
        return std::nullopt;
    return SamplePath { sqlite3_column_int64 (statement.get(), 0), columnText (statement.get(), 1) };
}

// Gives rows of any status, present or not, in no set order.
std::vector<LibraryStore::PresenceRow> LibraryStore::listPresence()
{
    std::vector<PresenceRow> rows;
    if (! isOpen())
        return rows;
    StatementHandle statement (writerDb, "SELECT id, path, present FROM samples");
    if (! statement)
        return rows;
    while (sqlite3_step (statement.get()) == SQLITE_ROW)
        rows.push_back ({ sqlite3_column_int64 (statement.get(), 0), columnText (statement.get(), 1), sqlite3_column_int (statement.get(), 2) });
    return rows;
}

// A row marked absent stays in the table: match queries skip it, while ordinary listings still
// give it.
LibraryStore::WriteStatus LibraryStore::setPresent (int64_t sampleId, bool present)
{
    if (! isOpen())
        return WriteStatus::Failed;
    StatementHandle statement (writerDb, "UPDATE samples SET present = ? WHERE id = ?");
    if (! statement)
        return WriteStatus::Failed;
    sqlite3_bind_int64 (statement.get(), 1, present ? 1 : 0);
    sqlite3_bind_int64 (statement.get(), 2, sampleId);
    const auto status = statusOf (sqlite3_step (statement.get()), writerDb);
    return status == WriteStatus::Conflict ? WriteStatus::Failed : status;
}

// Moves the source row's file data onto the target row and deletes the source. With source 9 at
// "/new/a.wav" and target 4 at "/old/a.wav", row 4 ends up at "/new/a.wav" and row 9 is gone. Row
// 4 keeps its id, created_at, analysis values and favourite mark, as the UPDATE does not name
// them. The memberships of row 9 are deleted, not moved.
LibraryStore::WriteStatus LibraryStore::relinkSample (int64_t sourceId, int64_t targetId)
{
    if (! isOpen() || ! execute (writerDb, "BEGIN"))
        return WriteStatus::Failed;

    auto fail = [this]
    {
        execute (writerDb, "ROLLBACK");
        return WriteStatus::Failed;
    };

    // Copied out first, because the source row no longer exists when the target is written.
    FileRecord moved;
    {
        StatementHandle select (writerDb, "SELECT path, mtime, file_size, format, tags, name FROM samples WHERE id = ?");
        if (! select)
            return fail();
        sqlite3_bind_int64 (select.get(), 1, sourceId);
        if (sqlite3_step (select.get()) != SQLITE_ROW)
            return fail();
        moved.path = columnText (select.get(), 0);
        moved.mtime = sqlite3_column_int64 (select.get(), 1);
        moved.fileSize = sqlite3_column_int64 (select.get(), 2);
        moved.format = columnText (select.get(), 3);
        moved.tags = columnOptionalText (select.get(), 4);
        moved.name = columnText (select.get(), 5);
    }

    // The source row goes first: the target takes over its unique path.
    for (const auto* sql : { "DELETE FROM collection_members WHERE sample_id = ?", "DELETE FROM samples WHERE id = ?" })
    {
        StatementHandle remove (writerDb, sql);
        if (! remove)
            return fail();
        sqlite3_bind_int64 (remove.get(), 1, sourceId);
        if (sqlite3_step (remove.get()) != SQLITE_DONE)
            return fail();
    }

    {
        // The name follows the path, so the browser neither shows nor searches the old one.
        StatementHandle update (writerDb, "UPDATE samples SET path = ?, mtime = ?, file_size = ?, format = ?, tags = ?, name = ?, present = 1 WHERE id = ?");
        if (! update)
            return fail();
        auto* s = update.get();
        bindText (s, 1, moved.path);
        sqlite3_bind_int64 (s, 2, moved.mtime);
        sqlite3_bind_int64 (s, 3, moved.fileSize);
        bindOptionalText (s, 4, moved.format.isEmpty() ? std::nullopt : std::optional<juce::String> (moved.format));
        bindOptionalText (s, 5, moved.tags);
        bindText (s, 6, moved.name);
        sqlite3_bind_int64 (s, 7, targetId);
        // No changed row means that the target id is unknown, and the rollback then brings the
        // source row back. This also catches a sourceId equal to targetId, whose row was deleted
        // just above.
        if (sqlite3_step (s) != SQLITE_DONE || sqlite3_changes (writerDb) == 0)
            return fail();
    }

    if (! execute (writerDb, "COMMIT"))
        return fail();
    return WriteStatus::Ok;
}
// Gives one id per file in input order, or an empty list on failure: a single record with an empty
// path or name undoes the whole batch. A known path gives its existing id here, where
// insertPending gives 0.
std::vector<int64_t> LibraryStore::insertPendingBatch (const std::vector<FileRecord>& files)
{
    std::vector<int64_t> ids;
    if (! isOpen() || files.empty())
        return ids;

    // One time for the whole batch, so its new rows tie on created_at and a listing by date orders
    // them by name.
    const auto createdAt = juce::Time::currentTimeMillis();
    if (! execute (writerDb, "BEGIN"))
        return ids;

    auto fail = [this, &ids]
    {
        execute (writerDb, "ROLLBACK");
        ids.clear();
        return ids;
    };

    {
        // Prepared once for the whole batch, which commits once.
        StatementHandle insert (writerDb, insertPendingSql);
        StatementHandle select (writerDb, "SELECT id FROM samples WHERE path = ?");
        if (! insert || ! select)
            return fail();

        // Paths met earlier in this batch, with their ids. Files A, B, A with new ids 7 and 8 give
        // 7, 8, 7, with no second insert for A.
        std::unordered_map<std::string, int64_t> handled;
        handled.reserve (files.size());
        ids.reserve (files.size());
        for (const auto& file : files)
        {
            if (file.path.isEmpty() || file.name.isEmpty())
                return fail();
            auto key = file.path.toStdString();
            if (const auto found = handled.find (key); found != handled.end())
            {
                ids.push_back (found->second);
                continue;
            }

            // SQLite refuses new bindings on a stepped statement until it is reset, and a reset
            // alone keeps the old values.
            sqlite3_reset (insert.get());
            sqlite3_clear_bindings (insert.get());
            bindPendingFile (insert.get(), file, createdAt);
            if (sqlite3_step (insert.get()) != SQLITE_DONE)
                return fail();

            int64_t id = 0;
            if (sqlite3_changes (writerDb) > 0)
            {
                id = sqlite3_last_insert_rowid (writerDb);
            }
            else
            {
                // Known already: the existing row stays as it is and gives its id.
                sqlite3_reset (select.get());
                sqlite3_clear_bindings (select.get());
                bindText (select.get(), 1, file.path);
                if (sqlite3_step (select.get()) != SQLITE_ROW)
                    return fail();
                id = sqlite3_column_int64 (select.get(), 0);
            }
            handled.emplace (std::move (key), id);
            ids.push_back (id);
        }
    }

    if (! execute (writerDb, "COMMIT"))
        return fail();
    return ids;
}
} // namespace tulo::library
