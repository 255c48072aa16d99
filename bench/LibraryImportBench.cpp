#include "RealTime.h"

#include "library/AudioFileMaker.h"
#include "library/LibraryImportService.h"
#include "library/LibraryStore.h"

#include <juce_events/juce_events.h>

#include <sqlite3.h>

// Importing a folder of 10,000 one-second 44.1 kHz WAVs: registration should reach 5,000
// files a second, analysis should take under 1 % of the audio's length on one core, and
// `importFolder` should hold the message thread for under a millisecond.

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

    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("tulo-import-bench");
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
        const auto libraryFolder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("tulo-import-bench-db");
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
} // namespace

BENCHMARK (BM_LibraryImportFolder)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (2);
