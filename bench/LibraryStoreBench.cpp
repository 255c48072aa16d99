/*
 * Fills one database with 100,000 generated rows and times listing queries and batch registration
 * against it. The benchmarks share that library through library(), which builds it on first use,
 * before any clock is started. The listing benchmarks only read it, and the registration benchmark
 * removes what it added, so the row count stays the same between them. Listings are judged by CPU
 * time per query, registration by elapsed time.
 */
#include "RealTime.h"

#include "library/LibraryStore.h"

#include <sqlite3.h>

// The sample library at 100,000 rows: a browser page (200 rows) should come back within one
// 60 Hz frame on one core, and an import should register 20,000 files a second.

namespace
{
using tulo::library::LibraryStore;

// Must stay a multiple of registerBatch, because the filling loop writes only full batches:
// 100,000 / 10,000 gives ten.
constexpr int libraryRows = 100000;
constexpr int registerBatch = 10000;
constexpr double frameSeconds = 1.0 / 60.0;

// The index arithmetic in realisticFile takes % 8 on both tables, so each needs its eight entries.
const char* const classes[] = { "kick", "snare", "perc", "loop", "one-shot", "tonal", "hat", "vocal" };
const char* const subFolders[] = { "Kicks", "Snares", "Hats", "Loops/Drum", "Loops/Music", "FX", "Vocals", "Bass" };

// Builds a record from the index alone, so the same index gives the same file in every run. Index
// 17 gives "/home/user/Samples/Pack 17/Hats/snare 17.wav": 17 % 120 is the pack, 17 / 7 = 2 the
// folder and 17 % 8 = 1 the class. The index in the name keeps paths distinct.
LibraryStore::FileRecord realisticFile (int index)
{
    LibraryStore::FileRecord file;
    const auto pack = "Pack " + juce::String (index % 120);
    const auto sub = juce::String (subFolders[(index / 7) % 8]);
    file.name = juce::String (classes[index % 8]) + " " + juce::String (index) + (index % 5 == 0 ? ".aif" : ".wav");
    file.tags = pack + "/" + sub;
    // Reads tags and name, so both have to be set before it.
    file.path = "/home/user/Samples/" + *file.tags + "/" + file.name;
    file.format = file.name.fromLastOccurrenceOf (".", false, false);
    // The product is computed as int; the largest index used, 109,999, gives 871,082,081, which
    // still fits.
    file.fileSize = 40000 + (index * 7919) % 2000000;
    // The ll suffix makes this multiplication 64-bit.
    file.mtime = 1600000000000 + index * 1000ll;
    return file;
}

/** A library of 100,000 analysed samples in a folder of its own, built once. */
struct BenchLibrary
{
    BenchLibrary()
    {
        folder.deleteRecursively();
        store.open (folder.getChildFile ("library.db"));
        std::vector<LibraryStore::FileRecord> files;
        for (int index = 0; index < libraryRows; ++index)
        {
            files.push_back (realisticFile (index));
            if (files.size() == static_cast<size_t> (registerBatch))
            {
                store.insertPendingBatch (files);
                files.clear();
            }
        }

        // Analysis results spread the way a real library's are: most rows analysed, tempo on
        // about a third, a key on tonal sounds, a few duplicates and pending files.
        sqlite3* db = nullptr;
        sqlite3_open_v2 (folder.getChildFile ("library.db").getFullPathName().toRawUTF8(), &db, SQLITE_OPEN_READWRITE, nullptr);
        // The first matching CASE branch wins, so id 8633 (97 x 89) is pending, not duplicate, yet
        // has no hash. Id 12 gets a tempo of 70 + 95028 % 110 = 168, key 0 and one channel. Adding
        // the id to created_at separates rows that were stamped alike.
        sqlite3_exec (db,
                      "UPDATE samples SET"
                      " analysis_status = CASE WHEN id % 97 = 0 THEN 'pending' WHEN id % 89 = 0 THEN 'duplicate' ELSE 'done' END,"
                      " created_at = created_at + id,"
                      " hash = CASE WHEN id % 89 = 0 THEN NULL ELSE id * 2654435761 END,"
                      " duration_seconds = 0.05 + (id * 37 % 1200) / 100.0, sample_rate = 44100, num_channels = 1 + id % 2,"
                      " bpm = CASE WHEN id % 3 = 0 THEN 70 + (id * 7919) % 110 ELSE NULL END,"
                      " key_pc = CASE WHEN id % 4 = 0 THEN id % 12 ELSE NULL END, key_mode = CASE WHEN id % 4 = 0 THEN id % 2 ELSE NULL END,"
                      " tonal = CASE WHEN id % 4 = 0 THEN 1 ELSE 0 END, key_confidence = 0.5, centroid = 500 + id % 5000, energy = 0.2,"
                      " class = CASE id % 8 WHEN 0 THEN 'kick' WHEN 1 THEN 'snare' WHEN 2 THEN 'perc' WHEN 3 THEN 'loop' WHEN 4 THEN 'one-shot' WHEN 5 THEN 'tonal' WHEN 6 THEN 'hat' ELSE 'vocal' END,"
                      " class_confidence = 0.8, favorite = CASE WHEN id % 50 = 0 THEN 1 ELSE 0 END",
                      nullptr, nullptr, nullptr);
        sqlite3_close_v2 (db);
    }

    ~BenchLibrary() { folder.deleteRecursively(); }

    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("tulo-library-bench", {});
    LibraryStore store;
};

// A function static is constructed once, on the first call, and lives until the process ends;
// repeated runs of a benchmark therefore do not pay for filling it again.
BenchLibrary& library()
{
    static BenchLibrary made;
    return made;
}

/** Runs one query per iteration and reports its CPU time as a share of a 60 Hz frame. */
void listing (benchmark::State& state, const LibraryStore::Query& query, bool page)
{
    // Fetched before the clock is read, so building the library is not counted as query time.
    auto& store = library().store;
    size_t rows = 0;
    const auto started = tulo::bench::threadCpuSeconds();
    for (auto _ : state)
    {
        const auto records = store.queryRecords (query);
        rows = records.size();
        benchmark::DoNotOptimize (records.data());
    }
    // For example, 50 queries in 0.25 s are 5 ms each, or 0.3 of a frame. Only page queries are
    // held to the aim; full listings just record their figures.
    const auto perQuery = (tulo::bench::threadCpuSeconds() - started) / static_cast<double> (state.iterations());
    state.counters["rows"] = static_cast<double> (rows);
    state.counters["frame_fraction"] = perQuery / frameSeconds;
    if (page)
        tulo::bench::reportAim (state, 1.0, perQuery <= frameSeconds);
}

// Takes the query by value, so the limit goes on a copy.
LibraryStore::Query withLimit (LibraryStore::Query query, int limit)
{
    query.limit = limit;
    return query;
}

// Generated names such as "kick 16" and "kick 104" contain this text.
LibraryStore::Query searchQuery()
{
    LibraryStore::Query query;
    query.search = "kick 1";
    return query;
}

// Pack 7 itself holds 834 of the generated files, those with index % 120 equal to 7.
LibraryStore::Query folderQuery()
{
    LibraryStore::Query query;
    query.folderPrefix = juce::String ("Pack 7");
    return query;
}

// Two thirds of the rows have a NULL tempo, so the sort has to deal with them as well.
LibraryStore::Query bpmQuery()
{
    LibraryStore::Query query;
    query.sortField = LibraryStore::Query::SortField::Bpm;
    query.sortDesc = true;
    return query;
}

// Each kind of listing runs twice, without a limit set here and cut to 200 rows, which shows what
// the limit saves.
void BM_LibraryListAll (benchmark::State& state) { listing (state, {}, false); }
void BM_LibraryListPage (benchmark::State& state) { listing (state, withLimit ({}, 200), true); }
void BM_LibrarySearchAll (benchmark::State& state) { listing (state, searchQuery(), false); }
void BM_LibrarySearchPage (benchmark::State& state) { listing (state, withLimit (searchQuery(), 200), true); }
void BM_LibraryFolderAll (benchmark::State& state) { listing (state, folderQuery(), false); }
void BM_LibraryFolderPage (benchmark::State& state) { listing (state, withLimit (folderQuery(), 200), true); }
void BM_LibraryBpmAll (benchmark::State& state) { listing (state, bpmQuery(), false); }
void BM_LibraryBpmPage (benchmark::State& state) { listing (state, withLimit (bpmQuery(), 200), true); }

// One import batch of 10,000 new files into the full library; the batch is taken out again
// outside the timing so that every iteration meets the same library.
void BM_LibraryRegisterBatch (benchmark::State& state)
{
    auto& store = library().store;
    int round = 0;
    double seconds = 0.0;
    double registered = 0.0;
    for (auto _ : state)
    {
        std::vector<LibraryStore::FileRecord> files;
        files.reserve (registerBatch);
        for (int index = 0; index < registerBatch; ++index)
        {
            // Indices start after the library's own, and the folder carries the round number, so
            // no path repeats one already stored.
            auto file = realisticFile (libraryRows + index);
            file.path = "/home/user/New " + juce::String (round) + "/" + file.name;
            files.push_back (std::move (file));
        }
        ++round;

        // Elapsed time also counts waiting for the disk, which CPU time would leave out. Building
        // the records is outside this span.
        const auto started = tulo::bench::wallSeconds();
        const auto ids = store.insertPendingBatch (files);
        seconds += tulo::bench::wallSeconds() - started;
        registered += static_cast<double> (ids.size());

        state.PauseTiming();
        // Deletes exactly the ids the insert returned, leaving the shared library's own rows in
        // place.
        store.deleteSamples (ids);
        state.ResumeTiming();
    }
    // Ten rounds of 10,000 in 4 s would be 25,000 a second; the check avoids dividing by zero when
    // nothing was timed.
    const auto perSecond = seconds > 0.0 ? registered / seconds : 0.0;
    state.counters["records_per_second"] = perSecond;
    tulo::bench::reportAim (state, 20000.0, perSecond >= 20000.0);
}
} // namespace

BENCHMARK (BM_LibraryListAll)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_LibraryListPage)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_LibrarySearchAll)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_LibrarySearchPage)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_LibraryFolderAll)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_LibraryFolderPage)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_LibraryBpmAll)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_LibraryBpmPage)->Unit (benchmark::kMillisecond);
// UseRealTime makes the benchmark library go by elapsed time as well, in line with the wall clock
// read inside the loop.
BENCHMARK (BM_LibraryRegisterBatch)->Unit (benchmark::kMillisecond)->UseRealTime();
