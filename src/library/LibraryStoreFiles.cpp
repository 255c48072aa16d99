#include "library/LibraryStatement.h"
#include "library/LibraryStore.h"

#include <sqlite3.h>

namespace tulo::library
{
namespace
{
    constexpr const char* insertPendingSql = "INSERT OR IGNORE INTO samples (path, name, format, file_size, mtime, created_at, analysis_status, tags) VALUES (?, ?, ?, ?, ?, ?, ?, ?)";

    void bindPendingFile (sqlite3_stmt* statement, const LibraryStore::FileRecord& file, int64_t createdAt)
    {
        bindText (statement, 1, file.path);
        bindText (statement, 2, file.name);
        bindOptionalText (statement, 3, file.format.isEmpty() ? std::nullopt : std::optional<juce::String> (file.format));
        sqlite3_bind_int64 (statement, 4, file.fileSize);
        sqlite3_bind_int64 (statement, 5, file.mtime);
        sqlite3_bind_int64 (statement, 6, createdAt);
        bindText (statement, 7, "pending");
        bindOptionalText (statement, 8, file.tags);
    }
} // namespace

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
    return sqlite3_last_insert_rowid (writerDb);
}
} // namespace tulo::library
