#include "library/LibraryStore.h"

#include "library/LibraryStatement.h"
#include "processor/SettingsStore.h"

#include <sqlite3.h>

namespace tulo::library
{
namespace
{
    // The stored texts of the schema: the runs of blanks are part of what sqlite_master keeps.
    constexpr const char* createSamples = "CREATE TABLE IF NOT EXISTS samples (  id               INTEGER PRIMARY KEY,  path             TEXT    NOT NULL UNIQUE,  name             TEXT    NOT NULL,  format           TEXT,  file_size        INTEGER,  mtime            INTEGER,  created_at       INTEGER,  hash             INTEGER UNIQUE,  analysis_status  TEXT    NOT NULL DEFAULT 'pending',  duration_seconds REAL,  sample_rate      INTEGER,  num_channels     INTEGER,  bpm              REAL,  key_pc           INTEGER,  key_mode         INTEGER,  tonal            INTEGER,  key_confidence   REAL,  centroid         REAL,  energy           REAL,  class            TEXT,  class_confidence REAL,  favorite         INTEGER NOT NULL DEFAULT 0,  tags             TEXT,  present          INTEGER NOT NULL DEFAULT 1,  waveform_blob    BLOB)";
    constexpr const char* createCollections = "CREATE TABLE IF NOT EXISTS collections (  id         INTEGER PRIMARY KEY,  name       TEXT    NOT NULL,  created_at INTEGER)";
    constexpr const char* createCollectionMembers = "CREATE TABLE IF NOT EXISTS collection_members (  collection_id INTEGER NOT NULL,  sample_id     INTEGER NOT NULL,  added_at      INTEGER,  PRIMARY KEY (collection_id, sample_id))";
    constexpr const char* createSmartCollections = "CREATE TABLE IF NOT EXISTS smart_collections (  id         INTEGER PRIMARY KEY,  name       TEXT    NOT NULL,  query_json TEXT    NOT NULL,  created_at INTEGER)";
    constexpr const char* createLibraryRoots = "CREATE TABLE IF NOT EXISTS library_roots (  id       INTEGER PRIMARY KEY,  path     TEXT    NOT NULL UNIQUE,  added_at INTEGER)";

    constexpr const char* createSampleIndexes = "CREATE INDEX IF NOT EXISTS idx_samples_name_nocase ON samples (name COLLATE NOCASE);"
                                                "CREATE INDEX IF NOT EXISTS idx_samples_created_at   ON samples (created_at);"
                                                "CREATE INDEX IF NOT EXISTS idx_samples_bpm          ON samples (bpm);"
                                                "CREATE INDEX IF NOT EXISTS idx_samples_key_pc       ON samples (key_pc, key_mode);"
                                                "CREATE INDEX IF NOT EXISTS idx_samples_duration     ON samples (duration_seconds);"
                                                "CREATE INDEX IF NOT EXISTS idx_samples_favorite     ON samples (favorite);"
                                                "CREATE INDEX IF NOT EXISTS idx_samples_class        ON samples (class);";
    constexpr const char* createMembersIndex = "CREATE INDEX IF NOT EXISTS idx_members_sample ON collection_members (sample_id)";
    constexpr const char* createPathIndex = "CREATE UNIQUE INDEX IF NOT EXISTS idx_samples_path_unique ON samples(path)";

    // Version 4: the listing's order by name and by date, analysed rows first, read straight
    // from an index so that a page stops after its rows instead of sorting the whole table.
    // The expressions must match the listing's ORDER BY text exactly (LibraryStoreRecords.cpp);
    // the status and folder columns at the end let a search or a folder skip the rows it
    // rejects without reading them from the table.
    constexpr const char* createPageIndexes = "CREATE INDEX IF NOT EXISTS idx_samples_page_name ON samples ((analysis_status <> 'done'), name COLLATE NOCASE, id, analysis_status, tags);"
                                              "CREATE INDEX IF NOT EXISTS idx_samples_page_name_desc ON samples ((analysis_status <> 'done'), name COLLATE NOCASE DESC, id, analysis_status, tags);"
                                              "CREATE INDEX IF NOT EXISTS idx_samples_page_created ON samples ((analysis_status <> 'done'), created_at, name COLLATE NOCASE, id, analysis_status, tags);"
                                              "CREATE INDEX IF NOT EXISTS idx_samples_page_created_desc ON samples ((analysis_status <> 'done'), created_at DESC, name COLLATE NOCASE, id, analysis_status, tags);";

    // The samples table as version 3 defined it; later versions change it only by steps.
    constexpr int tableVersion = 3;

    const juce::String setCurrentVersion = "PRAGMA user_version=" + juce::String (LibraryStore::schemaVersion);

    /** Debian's SQLite is built serialized; each connection belongs to one thread, so the
    per-connection mutex is only overhead. */
    constexpr int threadingFlag = SQLITE_OPEN_NOMUTEX;

    void closeHandle (sqlite3*& db)
    {
        if (db != nullptr)
            sqlite3_close_v2 (db);
        db = nullptr;
    }
} // namespace

const char* const LibraryStore::recordColumns = "id, path, name, format, file_size, mtime, created_at, hash, analysis_status, duration_seconds, sample_rate, num_channels, bpm, key_pc, key_mode, tonal, key_confidence, centroid, energy, class, favorite, tags, present, class_confidence";

LibraryStore::~LibraryStore()
{
    closeConnections();
}

void LibraryStore::closeConnections()
{
    {
        const std::lock_guard<std::mutex> held (resolverMutex);
        closeHandle (resolverDb);
    }
    closeHandle (readerDb);
    closeHandle (writerDb);
}

void LibraryStore::open (const juce::File& file)
{
    jassert (! openFlag && writerDb == nullptr);
    dbFile = file;

    if (! file.getParentDirectory().createDirectory().wasOk())
        return;

    const auto path = file.getFullPathName();
    if (sqlite3_open_v2 (path.toRawUTF8(), &writerDb, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | threadingFlag, nullptr) != SQLITE_OK)
    {
        closeHandle (writerDb);
        return;
    }

    {
        // Whatever mode results, the store carries on: WAL only spares the reader waiting.
        StatementHandle journal (writerDb, "PRAGMA journal_mode=WAL");
        if (journal)
            sqlite3_step (journal.get());
    }
    execute (writerDb, "PRAGMA busy_timeout=5000");

    const auto version = readUserVersion (writerDb);
    if (version < 0 || version > schemaVersion)
    {
        // Unreadable, or written by a newer schema: never touched.
        closeHandle (writerDb);
        return;
    }

    if (version < schemaVersion)
    {
        // A new file gets version 3's table, then the steps after it, like any older file.
        auto migrated = execute (writerDb, "BEGIN");
        auto from = version;
        if (version == 0)
        {
            migrated = migrated && execute (writerDb, createSamples);
            from = tableVersion;
        }
        for (int step = from + 1; migrated && step <= schemaVersion; ++step)
            migrated = migrateStep (step);
        migrated = migrated && execute (writerDb, setCurrentVersion.toRawUTF8()) && execute (writerDb, "COMMIT");
        if (! migrated)
        {
            execute (writerDb, "ROLLBACK");
            closeHandle (writerDb);
            return;
        }
    }

    // Objects that later versions added beside the samples table; each is created where missing.
    execute (writerDb, createSampleIndexes);
    const auto collectionsMade = execute (writerDb, createCollections) && execute (writerDb, createCollectionMembers)
                                 && execute (writerDb, createMembersIndex);
    if (collectionsMade)
        execute (writerDb, createSmartCollections);
    execute (writerDb, createLibraryRoots);

    if (sqlite3_open_v2 (path.toRawUTF8(), &readerDb, SQLITE_OPEN_READONLY | threadingFlag, nullptr) != SQLITE_OK)
    {
        closeConnections();
        return;
    }
    execute (readerDb, "PRAGMA busy_timeout=5000");

    if (sqlite3_open_v2 (path.toRawUTF8(), &resolverDb, SQLITE_OPEN_READONLY | threadingFlag, nullptr) != SQLITE_OK)
    {
        closeConnections();
        return;
    }
    execute (resolverDb, "PRAGMA busy_timeout=5000");

    openFlag = true;
}

bool LibraryStore::migrateStep (int version)
{
    if (version == 2)
    {
        if (! execute (writerDb, "ALTER TABLE samples ADD COLUMN present INTEGER NOT NULL DEFAULT 1"))
            return false;
        // Of rows that share a path, the oldest stays: the unique index below needs one each.
        if (! execute (writerDb, "DELETE FROM samples WHERE id NOT IN (SELECT MIN(id) FROM samples GROUP BY path)"))
            return false;
        if (tableExists (writerDb, "collection_members")
            && ! execute (writerDb, "DELETE FROM collection_members WHERE sample_id NOT IN (SELECT id FROM samples)"))
            return false;
        return execute (writerDb, createPathIndex);
    }

    if (version == 3)
        return execute (writerDb, "ALTER TABLE samples ADD COLUMN class_confidence REAL");

    if (version == 4)
        return execute (writerDb, createPageIndexes);

    return false;
}

bool LibraryStore::tableExists (sqlite3* db, const char* table)
{
    StatementHandle statement (db, "SELECT 1 FROM sqlite_master WHERE type='table' AND name=?");
    if (! statement)
        return false;
    bindText (statement.get(), 1, table);
    return sqlite3_step (statement.get()) == SQLITE_ROW;
}

int LibraryStore::readUserVersion (sqlite3* db)
{
    if (db == nullptr)
        return -1;
    StatementHandle statement (db, "PRAGMA user_version");
    if (! statement || sqlite3_step (statement.get()) != SQLITE_ROW)
        return -1;
    return sqlite3_column_int (statement.get(), 0);
}

LibraryStore::WriteStatus LibraryStore::statusOf (int stepResult, sqlite3* db)
{
    switch (stepResult & 0xff)
    {
        case SQLITE_CONSTRAINT: return WriteStatus::Conflict;
        case SQLITE_BUSY:
        case SQLITE_LOCKED: return WriteStatus::Busy;
        case SQLITE_DONE: return sqlite3_changes (db) > 0 ? WriteStatus::Ok : WriteStatus::Failed;
        default: return WriteStatus::Failed;
    }
}

std::unique_ptr<LibraryStore> openDefaultLibraryStore()
{
    auto store = std::make_unique<LibraryStore>();
    const auto settingsFile = SettingsStore::makeOptions().getDefaultFile();
    store->open (settingsFile.getParentDirectory().getChildFile ("library.db"));
    return store;
}
} // namespace tulo::library
