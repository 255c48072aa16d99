/*
 * Lists, creates, renames and deletes the rows of `smart_collections`, which pair a name with a
 * search held as JSON text. Listing goes through `readerDb` and the three writes through
 * `writerDb`, and each method checks `isOpen()` before it uses either. The JSON is not parsed
 * here, so whoever reads a row has to cope with text that is no valid search.
 */
#include "library/LibraryStatement.h"
#include "library/LibraryStore.h"

#include <sqlite3.h>

namespace tulo::library
{
std::vector<LibraryStore::SmartCollectionRow> LibraryStore::listSmartCollections() const
{
    std::vector<SmartCollectionRow> rows;
    if (! isOpen())
        return rows;
    // NOCASE folds ASCII letters only. The id settles ties, so "kicks" and "Kicks" keep the same
    // order from call to call.
    StatementHandle statement (readerDb, "SELECT id, name, query_json, created_at FROM smart_collections ORDER BY name COLLATE NOCASE ASC, id ASC");
    if (! statement)
        return rows;
    auto* s = statement.get();
    while (sqlite3_step (s) == SQLITE_ROW)
        rows.push_back ({ sqlite3_column_int64 (s, 0), columnText (s, 1), columnText (s, 2), sqlite3_column_int64 (s, 3) });
    return rows;
}

int64_t LibraryStore::createSmartCollection (const juce::String& name, const juce::String& queryJson)
{
    // A name of blanks alone becomes empty and is refused below; " Kicks " is stored as "Kicks".
    const auto trimmed = name.trim();
    // The JSON is trimmed only to test it: it is stored exactly as given.
    if (! isOpen() || trimmed.isEmpty() || queryJson.trim().isEmpty())
        return -1;
    StatementHandle statement (writerDb, "INSERT INTO smart_collections (name, query_json, created_at) VALUES (?, ?, ?)");
    if (! statement)
        return -1;
    bindText (statement.get(), 1, trimmed);
    bindText (statement.get(), 2, queryJson);
    sqlite3_bind_int64 (statement.get(), 3, juce::Time::currentTimeMillis());
    if (sqlite3_step (statement.get()) != SQLITE_DONE)
        return -1;
    // SQLite keeps the last rowid per connection, so it has to be asked of `writerDb`, which ran
    // the insert, and before another insert there.
    return sqlite3_last_insert_rowid (writerDb);
}

LibraryStore::WriteStatus LibraryStore::renameSmartCollection (int64_t smartCollectionId, const juce::String& name)
{
    const auto trimmed = name.trim();
    if (! isOpen() || trimmed.isEmpty())
        return WriteStatus::Failed;
    return executeUpdate (writerDb, "UPDATE smart_collections SET name = ? WHERE id = ?", [&] (sqlite3_stmt* statement)
                          {
                              bindText (statement, 1, trimmed);
                              sqlite3_bind_int64 (statement, 2, smartCollectionId); });
}

LibraryStore::WriteStatus LibraryStore::deleteSmartCollection (int64_t smartCollectionId)
{
    if (! isOpen())
        return WriteStatus::Failed;
    return executeUpdate (writerDb, "DELETE FROM smart_collections WHERE id = ?",
                          [&] (sqlite3_stmt* statement)
                          { sqlite3_bind_int64 (statement, 1, smartCollectionId); });
}
} // namespace tulo::library
