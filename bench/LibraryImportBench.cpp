#include "RealTime.h"

#include "library/AudioFileMaker.h"
#include "library/LibraryImportService.h"
#include "library/LibraryStore.h"
#include "library/SoundMatching.h"

#include <juce_events/juce_events.h>

#include <sqlite3.h>

#include <algorithm>
#include <numeric>

// Importing a folder of 10,000 one-second 44.1 kHz WAVs: registration should reach 5,000
// files a second, analysis should take under 1 % of the audio's length on one core, and
// `importFolder` should hold the message thread for under a millisecond. Over a library of
// 20,000 real files on disk, imported and analysed by the service, a browser page of 200 rows
// with their waveforms should take one 60 Hz frame and a sound match half of one.

namespace
{
using tulo::library::LibraryImportService;
using tulo::library::LibraryStore;

constexpr int folderFiles = 10000;
constexpr int analysedForFigure = 300;

/** The folder of files, written once for every benchmark of this file. */
struct ImportFolder
{
    ImportFolder()
    {
        folder.deleteRecursively();
        for (int i = 0; i < folderFiles; ++i)
            tulo::test::writeTone (folder.getChildFile ("Pack " + juce::String (i % 40) + "/s" + juce::String (i) + ".wav"), i % 97, 44100);
    }

    ~ImportFolder() { folder.deleteRecursively(); }

    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("tulo-import-bench", {});
};

ImportFolder& importFolder()
{
    static ImportFolder made;
    return made;
}

int64_t rowCount (sqlite3* db)
{
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2 (db, "SELECT COUNT(*) FROM samples", -1, &statement, nullptr);
    int64_t count = -1;
    if (sqlite3_step (statement) == SQLITE_ROW)
        count = sqlite3_column_int64 (statement, 0);
    sqlite3_finalize (statement);
    return count;
}

/** One whole import per iteration into a new library: the call, the registration of every
    file and a run of analyses, then a cancel that takes it all out again. */
void BM_LibraryImportFolder (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    auto& source = importFolder();
    double callSeconds = 0.0, slowestCall = 0.0, registerSeconds = 0.0, analysisSeconds = 0.0;
    int analysed = 0;
    int runs = 0;

    for (auto _ : state)
    {
        const auto libraryFolder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("tulo-import-bench-db", {});
        libraryFolder.deleteRecursively();
        LibraryStore store;
        store.open (libraryFolder.getChildFile ("library.db"));
        sqlite3* watcher = nullptr;
        sqlite3_open_v2 (store.getFile().getFullPathName().toRawUTF8(), &watcher, SQLITE_OPEN_READONLY, nullptr);
        {
            LibraryImportService service (store);
            service.start();

            const auto started = tulo::bench::wallSeconds();
            service.importFolder (source.folder);
            const auto called = tulo::bench::wallSeconds() - started;
            callSeconds += called;
            slowestCall = std::max (slowestCall, called);

            while (rowCount (watcher) < folderFiles)
                juce::Thread::sleep (1);
            const auto registered = tulo::bench::wallSeconds();
            registerSeconds += registered - started;

            // The import thread analyses one file after the other: its wall time is one core's.
            const auto first = service.getProcessedCount();
            while (service.getProcessedCount() < first + analysedForFigure)
                juce::Thread::sleep (1);
            analysisSeconds += tulo::bench::wallSeconds() - registered;
            analysed += service.getProcessedCount() - first;

            service.cancel();
            while (service.isBatchActive())
                juce::Thread::sleep (1);
        }
        sqlite3_close_v2 (watcher);
        libraryFolder.deleteRecursively();
        ++runs;
    }

    const auto filesPerSecond = folderFiles * runs / registerSeconds;
    const auto analysisFraction = analysisSeconds / static_cast<double> (analysed);
    state.counters["files_per_second"] = filesPerSecond;
    state.counters["analysis_fraction"] = analysisFraction;
    state.counters["call_ms"] = 1000.0 * callSeconds / runs;
    state.counters["slowest_call_ms"] = 1000.0 * slowestCall;
    state.counters["files_aim_met"] = filesPerSecond >= 5000.0 ? 1.0 : 0.0;
    state.counters["analysis_aim_met"] = analysisFraction < 0.01 ? 1.0 : 0.0;
    state.counters["call_aim_met"] = slowestCall < 0.001 ? 1.0 : 0.0;
    tulo::bench::reportAim (state, 5000.0, filesPerSecond >= 5000.0 && analysisFraction < 0.01 && slowestCall < 0.001);
}

constexpr int scaleFiles = 20000;
constexpr double frameSeconds = 1.0 / 60.0;

/** 20,000 short WAVs in 160 pack folders, each a tone of its own (no two are duplicates),
    imported once into a library of their own; every file analysed and given its waveform
    before any timing starts. */
struct ImportedLibrary
{
    ImportedLibrary()
    {
        const juce::ScopedJuceInitialiser_GUI framework;
        folder.deleteRecursively();
        const char* const kinds[] = { "kick", "snare", "hat", "perc", "tonal" };
        for (int i = 0; i < scaleFiles; ++i)
            tulo::test::writeTone (folder.getChildFile ("Samples/Pack " + juce::String (i % 160) + "/" + kinds[i % 5] + " " + juce::String (i) + ".wav"),
                                   i, 2205 + (i % 7) * 441);
        store.open (folder.getChildFile ("library.db"));
        LibraryImportService service (store);
        service.start();
        service.importFolder (folder.getChildFile ("Samples"));

        sqlite3* db = nullptr;
        sqlite3_open_v2 (store.getFile().getFullPathName().toRawUTF8(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* statement = nullptr;
        // Done when every file is registered and none waits for analysis or a waveform.
        sqlite3_prepare_v2 (db,
                            "SELECT COUNT(*), TOTAL(analysis_status = 'done' AND waveform_blob IS NOT NULL),"
                            " TOTAL(analysis_status = 'pending' OR (analysis_status = 'done' AND waveform_blob IS NULL)) FROM samples",
                            -1, &statement, nullptr);
        const auto deadline = tulo::bench::wallSeconds() + 900.0;
        for (auto settled = false; ! settled && tulo::bench::wallSeconds() < deadline;)
        {
            juce::Thread::sleep (100);
            if (sqlite3_step (statement) == SQLITE_ROW)
            {
                analysed = static_cast<int> (sqlite3_column_double (statement, 1));
                settled = sqlite3_column_int (statement, 0) >= scaleFiles && sqlite3_column_double (statement, 2) == 0.0;
            }
            sqlite3_reset (statement);
        }
        sqlite3_finalize (statement);
        sqlite3_close_v2 (db);
        service.cancel();
    }

    ~ImportedLibrary() { folder.deleteRecursively(); }

    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("tulo-library-scale-bench", {});
    LibraryStore store;
    int analysed = 0;
};

ImportedLibrary& importedLibrary()
{
    static ImportedLibrary made;
    return made;
}

/** A browser page as the list draws it: the first 200 rows by name (argument 0) or newest
    first (1), and each row's waveform from its blob. */
void BM_LibraryPageOfTwentyThousandFiles (benchmark::State& state)
{
    auto& library = importedLibrary();
    if (library.analysed < scaleFiles * 99 / 100)
    {
        state.SkipWithError ("not every file was analysed");
        return;
    }
    LibraryStore::Query query;
    query.limit = 200;
    if (state.range (0) != 0)
    {
        query.sortField = LibraryStore::Query::SortField::CreatedAt;
        query.sortDesc = true;
    }
    size_t rows = 0, waveformBytes = 0;
    const auto started = tulo::bench::threadCpuSeconds();
    for (auto _ : state)
    {
        const auto records = library.store.queryRecords (query);
        waveformBytes = 0;
        for (const auto& record : records)
            if (const auto waveform = library.store.getWaveform (record.id))
                waveformBytes += waveform->size();
        rows = records.size();
        benchmark::DoNotOptimize (waveformBytes);
    }
    const auto perPage = (tulo::bench::threadCpuSeconds() - started) / static_cast<double> (state.iterations());
    state.counters["rows"] = static_cast<double> (rows);
    state.counters["analysed"] = static_cast<double> (library.analysed);
    state.counters["waveform_bytes"] = static_cast<double> (waveformBytes);
    state.counters["frame_fraction"] = perPage / frameSeconds;
    tulo::bench::reportAim (state, 1.0, perPage <= frameSeconds);
}

/** One sound match over the imported library, as the browser runs it. */
void BM_LibraryMatchOverTwentyThousandFiles (benchmark::State& state)
{
    auto& library = importedLibrary();
    LibraryStore::Query first;
    first.limit = 1;
    first.search = "tonal 1004";
    const auto seeds = library.store.queryRecords (first);
    if (library.analysed < scaleFiles * 99 / 100 || seeds.empty())
    {
        state.SkipWithError ("the library has no analysed seed");
        return;
    }
    const auto& seedRecord = seeds.front();
    tulo::library::MatchOptions options;
    options.preset = tulo::library::MatchPreset::SimilarSounds;
    LibraryStore::MatchPrefilter prefilter;
    prefilter.seedId = seedRecord.id;
    prefilter.includeLoops = options.includeLoops;

    size_t candidates = 0;
    std::vector<double> scores;
    const auto started = tulo::bench::threadCpuSeconds();
    for (auto _ : state)
    {
        const auto seed = tulo::library::makeMatchFeatures (seedRecord);
        const auto columns = library.store.queryMatchColumns (prefilter, seed.pack);
        tulo::library::scoreCandidates (seed, columns, options, scores);
        std::vector<size_t> ranking (columns.size());
        std::iota (ranking.begin(), ranking.end(), size_t { 0 });
        std::stable_sort (ranking.begin(), ranking.end(), [&] (size_t a, size_t b)
                          { return scores[a] > scores[b]; });
        // The browser reads the records of the 200 it lists.
        std::vector<int64_t> ids;
        for (size_t index = 0; index < std::min (ranking.size(), size_t { 200 }); ++index)
            ids.push_back (columns.ids[ranking[index]]);
        const auto listed = library.store.getRecords (ids);
        candidates = columns.size();
        benchmark::DoNotOptimize (listed.data());
        benchmark::DoNotOptimize (ranking.data());
    }
    const auto perMatch = (tulo::bench::threadCpuSeconds() - started) / static_cast<double> (state.iterations());
    state.counters["candidates"] = static_cast<double> (candidates);
    state.counters["frame_fraction"] = perMatch / frameSeconds;
    tulo::bench::reportAim (state, 0.5, perMatch <= 0.5 * frameSeconds);
}
} // namespace

BENCHMARK (BM_LibraryPageOfTwentyThousandFiles)->ArgName ("newestFirst")->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_LibraryMatchOverTwentyThousandFiles)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_LibraryImportFolder)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (2);
