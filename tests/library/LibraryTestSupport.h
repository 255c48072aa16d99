/*
 * Shared ground for the library tests: a temporary folder with a database file, an open store on
 * it and a second SQLite connection to the same file. Tests fill the library through the store
 * with addSample or addAnalysed, then use raw() to change or inspect rows behind its back. The
 * sample paths are just text; no audio file is created.
 */
#pragma once

#include "library/LibraryStore.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>

namespace tulo::test
{
/** A connection of the test's own to a library file, to write old schemas and to look at
    what the store left without going through it. */
class RawDatabase
{
public:
    explicit RawDatabase (const juce::File& file, bool readOnly = false)
    {
        const auto flags = readOnly ? SQLITE_OPEN_READONLY : (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        if (sqlite3_open_v2 (file.getFullPathName().toRawUTF8(), &db, flags, nullptr) != SQLITE_OK)
        {
            // SQLite usually hands back a handle even when opening fails, and it has to be closed
            // like any other.
            sqlite3_close_v2 (db);
            db = nullptr;
        }
        // The store has a connection to the same file, so a statement waits up to five seconds for
        // a lock instead of failing at once.
        if (db != nullptr)
            sqlite3_busy_timeout (db, 5000);
    }

    ~RawDatabase() { sqlite3_close_v2 (db); }

    bool exec (const juce::String& sql)
    {
        char* message = nullptr;
        const auto result = sqlite3_exec (db, sql.toRawUTF8(), nullptr, nullptr, &message);
        if (result != SQLITE_OK)
            lastError = message != nullptr ? message : "error";
        // The text was allocated by SQLite and has been copied into lastError by now; freeing null
        // does nothing.
        sqlite3_free (message);
        return result == SQLITE_OK;
    }

    /** Column 0 of every row, as text ("NULL" for NULL). */
    juce::StringArray column (const juce::String& sql)
    {
        juce::StringArray values;
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2 (db, sql.toRawUTF8(), -1, &statement, nullptr) != SQLITE_OK)
        {
            // The error becomes the one value returned, so a comparison in a test fails with the
            // reason in view.
            values.add ("prepare failed: " + juce::String (sqlite3_errmsg (db)));
            return values;
        }
        while (sqlite3_step (statement) == SQLITE_ROW)
        {
            const auto* text = reinterpret_cast<const char*> (sqlite3_column_text (statement, 0));
            values.add (text != nullptr ? juce::String::fromUTF8 (text) : juce::String ("NULL"));
        }
        sqlite3_finalize (statement);
        return values;
    }

    // With no rows this is empty text, as an index past the end of a StringArray gives an empty
    // string, and number() then gives 0.
    juce::String scalar (const juce::String& sql) { return column (sql)[0]; }
    int64_t number (const juce::String& sql) { return scalar (sql).getLargeIntValue(); }

    sqlite3* get() const noexcept { return db; }

    juce::String lastError;

private:
    sqlite3* db = nullptr;
};

/** A library file in a folder of its own, deleted afterwards. */
struct LibraryFolder
{
    LibraryFolder() : folder (createUniqueTemporaryFolder ("tulo-library")) {}
    ~LibraryFolder() { folder.deleteRecursively(); }

    juce::File folder;
    // Built from folder, which therefore has to be declared first.
    juce::File file = folder.getChildFile ("library.db");
};

/** An open store on a new file, with helpers to fill it. */
class LibraryFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        store.open (library.file);
        ASSERT_TRUE (store.isOpen());
    }

    static library::LibraryStore::FileRecord fileAt (const juce::String& path, std::optional<juce::String> tags = std::nullopt)
    {
        library::LibraryStore::FileRecord file;
        file.path = path;
        file.name = path.fromLastOccurrenceOf ("/", false, false);
        // Without a dot fromLastOccurrenceOf returns the whole string, so a file called README
        // would get the format README instead of none.
        file.format = file.name.containsChar ('.') ? file.name.fromLastOccurrenceOf (".", false, false) : juce::String();
        file.fileSize = 1000 + path.length();
        file.mtime = 1700000000000;
        file.tags = std::move (tags);
        return file;
    }

    int64_t addSample (const juce::String& path, std::optional<juce::String> tags = std::nullopt)
    {
        const auto id = store.insertPending (fileAt (path, std::move (tags)));
        EXPECT_GT (id, 0) << path;
        return id;
    }

    /** A sample analysed as "done" with the given fields on top of a plain result. */
    int64_t addAnalysed (const juce::String& path, std::optional<juce::String> tags,
                         const std::function<void (library::LibraryStore::AnalysisUpdate&)>& fill = {})
    {
        const auto id = addSample (path, std::move (tags));
        library::LibraryStore::AnalysisUpdate update;
        update.analysisStatus = "done";
        update.durationSeconds = 1.0;
        update.sampleRate = 44100;
        update.numChannels = 2;
        // Runs after the defaults so that a test can override them; calling an empty std::function
        // would throw.
        if (fill)
            fill (update);
        EXPECT_EQ (store.updateAnalysis (id, update), library::LibraryStore::WriteStatus::Ok) << path;
        return id;
    }

    RawDatabase& raw()
    {
        // Opened on first use, after SetUp has let the store open the file.
        if (rawDb == nullptr)
            rawDb = std::make_unique<RawDatabase> (library.file);
        return *rawDb;
    }

    static std::vector<juce::String> pathsOf (const std::vector<library::LibraryStore::Record>& records)
    {
        std::vector<juce::String> paths;
        for (const auto& record : records)
            paths.push_back (record.path);
        return paths;
    }

    // Members are destroyed in reverse order, so the raw connection and the store are gone before
    // the folder is deleted. Keep this one first.
    LibraryFolder library;
    library::LibraryStore store;
    std::unique_ptr<RawDatabase> rawDb;
};
} // namespace tulo::test
