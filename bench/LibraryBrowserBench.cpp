#include "RealTime.h"

#include "library/LibraryStore.h"
#include "ui/library/LibraryBrowserViewModel.h"

#include <sqlite3.h>

#include <algorithm>

// One rebuild of the library panel's list over a library of 20,000 samples, as the browser
// runs it on the message thread after a key stroke or a write: with All Samples open, with a
// search text that nearly every name contains, and during a sound match that scores 5,000
// candidates, with the records of the rows the panel then shows. The aim is one 60 Hz frame
// each.

namespace
{
using tulo::library::LibraryBrowserViewModel;
using tulo::library::LibraryStore;

constexpr int libraryRows = 20000;
constexpr double frameSeconds = 1.0 / 60.0;
constexpr double aimFrameFraction = 1.0;
// Rows of 20 px in an 800 px list.
constexpr size_t shownRows = 40;

const char* const subFolders[] = { "Kicks", "Snares", "Hats", "Loops", "FX", "Vocals", "Bass", "Keys" };

/** A library of 20,000 analysed samples in 60 packs of 8 folders, built once. */
struct BrowserLibrary
{
    BrowserLibrary()
    {
        folder.deleteRecursively();
        folder.createDirectory();
        const auto file = folder.getChildFile ("library.db");
        store.open (file);
        std::vector<LibraryStore::FileRecord> files;
        for (int index = 0; index < libraryRows; ++index)
        {
            LibraryStore::FileRecord record;
            // One name in twenty lacks the search word.
            record.name = (index % 20 == 0 ? "take " : "sound ") + juce::String (index) + ".wav";
            record.tags = "Pack " + juce::String (index % 60) + "/" + subFolders[(index / 7) % 8];
            record.path = "/home/user/Samples/" + *record.tags + "/" + record.name;
            record.format = "wav";
            record.fileSize = 40000 + index;
            record.mtime = 1600000000000 + index * 1000ll;
            files.push_back (record);
        }
        store.insertPendingBatch (files);

        sqlite3* db = nullptr;
        sqlite3_open_v2 (file.getFullPathName().toRawUTF8(), &db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_exec (db,
                      "UPDATE samples SET analysis_status = 'done',"
                      " duration_seconds = 0.05 + (id * 37 % 1200) / 100.0, sample_rate = 44100, num_channels = 2,"
                      " bpm = CASE WHEN id % 3 = 0 THEN NULL ELSE 70 + (id * 7919) % 110 END,"
                      " key_pc = id % 12, key_mode = (id / 12) % 2, tonal = CASE WHEN id % 5 = 0 THEN 0 ELSE 1 END,"
                      " key_confidence = 0.4 + (id % 7) / 10.0, centroid = (id * 131 % 1000) / 1000.0,"
                      " energy = (id * 17 % 1000) / 1000.0, favorite = CASE WHEN id % 50 = 0 THEN 1 ELSE 0 END,"
                      " class = CASE id % 7 WHEN 0 THEN 'kick' WHEN 1 THEN 'snare' WHEN 2 THEN 'perc' WHEN 3 THEN 'one-shot' WHEN 4 THEN 'tonal' WHEN 5 THEN 'hat' ELSE 'vocal' END",
                      nullptr, nullptr, nullptr);
        sqlite3_close_v2 (db);
    }

    ~BrowserLibrary() { folder.deleteRecursively(); }

    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("tulo-library-browser-bench", {});
    LibraryStore store;
};

BrowserLibrary& library()
{
    static BrowserLibrary made;
    return made;
}

enum class Shown
{
    allSamplesOpen = 0,
    searchResults = 1,
    soundMatch = 2
};

void BM_LibraryBrowserRebuild (benchmark::State& state)
{
    auto& store = library().store;
    if (! store.isOpen())
    {
        state.SkipWithError ("the library did not open");
        return;
    }

    LibraryBrowserViewModel model (&store);
    model.reloadAll();
    model.setExpanded ("all", true);
    model.setExpanded ("b:sc", true);
    const auto shown = static_cast<Shown> (state.range (0));
    if (shown == Shown::searchResults)
        model.searchText = "sound";
    if (shown == Shown::soundMatch)
    {
        auto seed = store.getRecord (10001);
        if (! seed.has_value())
        {
            state.SkipWithError ("the library has no seed");
            return;
        }
        seed->bpm.reset();
        model.startMatch (*seed, 2);
    }

    const auto started = tulo::bench::threadCpuSeconds();
    for (auto _ : state)
    {
        model.rebuildRows();
        // And the rows a panel of 800 px shows at the top, as its first paint reads them.
        for (size_t index = 0; index < std::min<size_t> (shownRows, model.rows.size()); ++index)
            benchmark::DoNotOptimize (model.rows[index].record.name.getCharPointer().getAddress());
    }
    const auto perRebuild = (tulo::bench::threadCpuSeconds() - started) / static_cast<double> (state.iterations());
    state.counters["rows"] = static_cast<double> (model.rows.size());
    if (shown != Shown::soundMatch)
    {
        // The store's own share: the rebuild's one listing query, of the ids alone, and beside
        // it the read of every whole record that the list no longer makes.
        auto query = model.makeQuery();
        const auto queryStarted = tulo::bench::threadCpuSeconds();
        benchmark::DoNotOptimize (store.querySampleIds (query).size());
        const auto wholeStarted = tulo::bench::threadCpuSeconds();
        benchmark::DoNotOptimize (store.queryRecords (query).size());
        state.counters["query_fraction"] = (wholeStarted - queryStarted) / frameSeconds;
        state.counters["whole_read_fraction"] = (tulo::bench::threadCpuSeconds() - wholeStarted) / frameSeconds;
    }
    state.counters["frame_fraction"] = perRebuild / frameSeconds;
    tulo::bench::reportAim (state, aimFrameFraction, perRebuild <= aimFrameFraction * frameSeconds);
}
} // namespace

BENCHMARK (BM_LibraryBrowserRebuild)->ArgName ("shown")->Arg (0)->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);
