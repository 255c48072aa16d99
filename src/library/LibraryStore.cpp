#include "library/LibraryStore.h"

#include "library/LibraryStatement.h"
#include "processor/SettingsStore.h"

#include <sqlite3.h>

#include <cstring>
#include <utility>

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

    // Version 5: a sound match's prefilter in the table's order, covering every column it
    // filters on and scores, so that the candidates are read without the rows (and the
    // waveform blobs beside them). Only analysed, present rows are kept in it.
    constexpr const char* createMatchIndex = "CREATE INDEX IF NOT EXISTS idx_samples_match ON samples (id, class, tonal, bpm, key_pc, key_mode, key_confidence, centroid, energy, tags, analysis_status, present) WHERE analysis_status = 'done' AND present = 1";

    // Version 6: the listing's order by tempo read straight from an index as well (the same
    // expressions as the ORDER BY), and folder tags in their byte order, so that a folder's
    // rows are found by range instead of by walking the whole name order.
    constexpr const char* createTempoAndFolderIndexes = "CREATE INDEX IF NOT EXISTS idx_samples_page_bpm ON samples ((analysis_status <> 'done'), (bpm IS NULL), bpm, name COLLATE NOCASE, id);"
                                                        "CREATE INDEX IF NOT EXISTS idx_samples_page_bpm_desc ON samples ((analysis_status <> 'done'), (bpm IS NULL), bpm DESC, name COLLATE NOCASE, id);"
                                                        "CREATE INDEX IF NOT EXISTS idx_samples_tags ON samples (tags);";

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
    if (openConnections (file) != OpenOutcome::damaged)
        return;

    // Damaged pages read until a write is lost in silence: the file is kept aside for the
    // user, a fresh library takes its place, and the roots it still names are scanned again.
    const auto roots = readRootsOf (file);
    const auto kept = moveAside (file);
    if (kept == juce::File())
        return;
    damagedFileKept = kept;
    if (openConnections (file) != OpenOutcome::opened)
        return;
    for (const auto& root : roots)
        addRoot (root);
}

LibraryStore::OpenOutcome LibraryStore::openConnections (const juce::File& file)
{
    if (! file.getParentDirectory().createDirectory().wasOk())
        return OpenOutcome::failed;

    const auto path = file.getFullPathName();
    if (sqlite3_open_v2 (path.toRawUTF8(), &writerDb, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | threadingFlag, nullptr) != SQLITE_OK)
    {
        closeHandle (writerDb);
        return OpenOutcome::failed;
    }

    if (const auto check = quickCheck (writerDb, file); check != OpenOutcome::opened)
    {
        closeHandle (writerDb);
        return check;
    }

    {
        // Whatever mode results, the store carries on: WAL only spares the reader waiting.
        StatementHandle journal (writerDb, "PRAGMA journal_mode=WAL");
        auto inWal = false;
        if (journal && sqlite3_step (journal.get()) == SQLITE_ROW)
            if (const auto* mode = reinterpret_cast<const char*> (sqlite3_column_text (journal.get(), 0)))
                inWal = std::strcmp (mode, "wal") == 0;
        // Under WAL a commit need not wait for the disk: the log is synced at each checkpoint,
        // and a power loss can only take back the last commits, never leave the file damaged.
        // A rollback journal keeps the full sync, without which it could.
        if (inWal)
            execute (writerDb, "PRAGMA synchronous=NORMAL");
    }
    execute (writerDb, "PRAGMA busy_timeout=5000");
    // An import batch adds to every index of the samples table: with the default 2 MB cache
    // their pages are read back from the file for each row of a large library.
    execute (writerDb, "PRAGMA cache_size=-32768");

    const auto version = readUserVersion (writerDb);
    if (version < 0 || version > schemaVersion)
    {
        // Unreadable, or written by a newer schema: never touched.
        closeHandle (writerDb);
        return OpenOutcome::failed;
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
            return OpenOutcome::failed;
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
        return OpenOutcome::failed;
    }
    execute (readerDb, "PRAGMA busy_timeout=5000");
    // A listing visits the rows in its index's order, all over the table: with the default
    // 2 MB cache a library of tens of thousands of samples is read from the file again on
    // every rebuild. 32 MB hold some 100,000 rows.
    execute (readerDb, "PRAGMA cache_size=-32768");

    if (sqlite3_open_v2 (path.toRawUTF8(), &resolverDb, SQLITE_OPEN_READONLY | threadingFlag, nullptr) != SQLITE_OK)
    {
        closeConnections();
        return OpenOutcome::failed;
    }
    execute (resolverDb, "PRAGMA busy_timeout=5000");

    openFlag = true;
    return OpenOutcome::opened;
}

LibraryStore::OpenOutcome LibraryStore::quickCheck (sqlite3* db, const juce::File& file)
{
    // A file that never was a database (no SQLite header) is not ours to move: it stays as
    // it is and the store closed. One with the header that SQLite cannot read is damaged.
    const auto damagedCode = [&file] (int code)
    {
        code &= 0xff;
        if (code == SQLITE_NOTADB)
        {
            char header[16] = {};
            juce::FileInputStream in (file);
            return in.openedOk() && in.read (header, 16) == 16 && std::memcmp (header, "SQLite format 3", 16) == 0;
        }
        return code == SQLITE_CORRUPT;
    };
    sqlite3_stmt* raw = nullptr;
    if (const auto prepared = sqlite3_prepare_v2 (db, "PRAGMA quick_check", -1, &raw, nullptr); prepared != SQLITE_OK)
    {
        sqlite3_finalize (raw);
        return damagedCode (prepared) ? OpenOutcome::damaged : OpenOutcome::failed;
    }
    const auto stepped = sqlite3_step (raw);
    const auto verdict = stepped == SQLITE_ROW ? juce::String::fromUTF8 (reinterpret_cast<const char*> (sqlite3_column_text (raw, 0))) : juce::String();
    sqlite3_finalize (raw);
    if (stepped == SQLITE_ROW)
        return verdict == "ok" ? OpenOutcome::opened : OpenOutcome::damaged;
    return damagedCode (stepped) ? OpenOutcome::damaged : OpenOutcome::failed;
}

std::vector<juce::String> LibraryStore::readRootsOf (const juce::File& file)
{
    std::vector<juce::String> roots;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2 (file.getFullPathName().toRawUTF8(), &db, SQLITE_OPEN_READONLY | threadingFlag, nullptr) == SQLITE_OK)
    {
        // Whatever of the table still reads; a damaged page ends the list early.
        StatementHandle statement (db, "SELECT path FROM library_roots ORDER BY id");
        while (statement && sqlite3_step (statement.get()) == SQLITE_ROW)
            if (const auto path = columnText (statement.get(), 0); juce::File::isAbsolutePath (path))
                roots.push_back (path);
    }
    closeHandle (db);
    return roots;
}

juce::File LibraryStore::moveAside (const juce::File& file)
{
    const auto stamp = juce::Time::getCurrentTime().formatted ("%Y-%m-%d %H%M%S");
    const auto kept = file.getSiblingFile (file.getFileNameWithoutExtension() + " damaged " + stamp + file.getFileExtension()).getNonexistentSibling();
    if (! file.moveFileTo (kept))
        return {};
    // The log belongs with the pages it was written against; the shared-memory index is
    // rebuilt from it.
    const auto wal = file.getSiblingFile (file.getFileName() + "-wal");
    if (wal.existsAsFile() && ! wal.moveFileTo (kept.getSiblingFile (kept.getFileName() + "-wal")))
        wal.deleteFile();
    file.getSiblingFile (file.getFileName() + "-shm").deleteFile();
    return kept;
}

juce::File LibraryStore::takeDamagedFileNotice()
{
    return std::exchange (damagedFileKept, juce::File());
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

    if (version == 5)
        return execute (writerDb, createMatchIndex);

    if (version == 6)
        return execute (writerDb, createTempoAndFolderIndexes);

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
