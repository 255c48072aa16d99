/*
 * Stores a user's own values for one sample's tempo, key, class or favourite mark, each with a
 * single UPDATE on the writer connection. The setters refuse a closed store, and tempo and key are
 * range-checked too, before a statement is prepared. Tempo, key and class go through one helper
 * that prepares, binds and steps. A key or class that is set gets confidence 1.0, and one that is
 * cleared gets NULL.
 */
#include "library/LibraryStatement.h"
#include "library/LibraryStore.h"

#include <sqlite3.h>

namespace tulo::library
{
// The bind callback runs between prepare and step and must fill the placeholders of sql itself. If
// the prepare fails, it is not called.
LibraryStore::WriteStatus LibraryStore::executeUpdate (sqlite3* db, const char* sql, const std::function<void (sqlite3_stmt*)>& bind)
{
    StatementHandle statement (db, sql);
    if (! statement)
        return WriteStatus::Failed;
    bind (statement.get());
    const auto status = statusOf (sqlite3_step (statement.get()), db);
    // A correction touches no unique column, so a constraint can only mean a broken row.
    return status == WriteStatus::Conflict ? WriteStatus::Failed : status;
}

// Both limits are exclusive: 0.0 and 10000.0 are refused, 174.5 passes. No value stores NULL,
// which drops the row from tempo filters and puts it after the rows with a tempo in a tempo sort.
LibraryStore::WriteStatus LibraryStore::setUserBpm (int64_t sampleId, std::optional<double> bpm)
{
    // Written so that NaN fails the test too.
    if (! isOpen() || (bpm.has_value() && ! (*bpm > 0.0 && *bpm < 10000.0)))
        return WriteStatus::Failed;
    return executeUpdate (writerDb, "UPDATE samples SET bpm = ? WHERE id = ?", [&] (sqlite3_stmt* statement)
                          {
                              bindOptionalDouble (statement, 1, bpm);
                              sqlite3_bind_int64 (statement, 2, sampleId); });
}

LibraryStore::WriteStatus LibraryStore::setUserKey (int64_t sampleId, std::optional<int> keyPc, int keyMode)
{
    // Unsigned tests, so negative values fail; the mode is checked even for a clear.
    if (! isOpen() || static_cast<unsigned int> (keyMode) > 1u
        || (keyPc.has_value() && static_cast<unsigned int> (*keyPc) > 11u))
        return WriteStatus::Failed;

    // A clear empties the three key columns together but leaves tonal as it was.
    if (! keyPc.has_value())
        return executeUpdate (writerDb, "UPDATE samples SET key_pc = NULL, key_mode = NULL, key_confidence = NULL WHERE id = ?",
                              [&] (sqlite3_stmt* statement)
                              { sqlite3_bind_int64 (statement, 1, sampleId); });

    // A set key also marks the row tonal, so that filters on tonal = 1 find it.
    return executeUpdate (writerDb, "UPDATE samples SET key_pc = ?, key_mode = ?, key_confidence = 1.0, tonal = 1 WHERE id = ?",
                          [&] (sqlite3_stmt* statement)
                          {
                              sqlite3_bind_int64 (statement, 1, *keyPc);
                              sqlite3_bind_int64 (statement, 2, keyMode);
                              sqlite3_bind_int64 (statement, 3, sampleId);
                          });
}

LibraryStore::WriteStatus LibraryStore::setUserClass (int64_t sampleId, const std::optional<juce::String>& sampleClass)
{
    if (! isOpen())
        return WriteStatus::Failed;
    // Blank text counts as a clear: two spaces trim to nothing, so class and class_confidence both
    // become NULL.
    const auto isSet = sampleClass.has_value() && sampleClass->trim().isNotEmpty();
    return executeUpdate (writerDb, "UPDATE samples SET class = ?, class_confidence = ? WHERE id = ?",
                          [&] (sqlite3_stmt* statement)
                          {
                              bindOptionalText (statement, 1, isSet ? sampleClass : std::nullopt);
                              bindOptionalDouble (statement, 2, isSet ? std::optional<double> (1.0) : std::nullopt);
                              sqlite3_bind_int64 (statement, 3, sampleId);
                          });
}

LibraryStore::WriteStatus LibraryStore::setFavorite (int64_t sampleId, bool favorite)
{
    if (! isOpen())
        return WriteStatus::Failed;
    StatementHandle statement (writerDb, "UPDATE samples SET favorite = ? WHERE id = ?");
    if (! statement)
        return WriteStatus::Failed;
    // Stored as 1 or 0; the favourites filter of a listing looks for exactly 1.
    sqlite3_bind_int64 (statement.get(), 1, favorite ? 1 : 0);
    sqlite3_bind_int64 (statement.get(), 2, sampleId);
    const auto status = statusOf (sqlite3_step (statement.get()), writerDb);
    return status == WriteStatus::Conflict ? WriteStatus::Failed : status;
}
} // namespace tulo::library
