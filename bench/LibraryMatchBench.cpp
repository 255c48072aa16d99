#include "RealTime.h"

#include "library/LibraryStore.h"
#include "library/SoundMatching.h"

#include <sqlite3.h>

#include <algorithm>
#include <numeric>

// One sound match on a library of 100,000 samples, as the browser runs it on the message
// thread: the SQL prefilter over the match index, the features of the seed and of 5,000
// candidates, their scores, the ranking and the records of the 200 listed. The aim is half of a 60 Hz frame on one core.

namespace
{
using tulo::library::LibraryStore;

constexpr int libraryRows = 100000;
constexpr int registerBatch = 10000;
constexpr double frameSeconds = 1.0 / 60.0;
constexpr double aimFrameFraction = 0.5;
constexpr size_t listedRows = 200;

const char* const subFolders[] = { "Kicks", "Snares", "Hats", "Loops/Drum", "Loops/Music", "FX", "Vocals", "Bass" };

/** A library of 100,000 analysed samples with tempo, key, brightness and energy spread as in
    a real one, in a folder of its own, built once. */
struct MatchLibrary
{
    MatchLibrary()
    {
        folder.deleteRecursively();
        const auto file = folder.getChildFile ("library.db");
        store.open (file);
        std::vector<LibraryStore::FileRecord> files;
        for (int index = 0; index < libraryRows; ++index)
        {
            LibraryStore::FileRecord record;
            record.name = "sound " + juce::String (index) + ".wav";
            record.tags = "Pack " + juce::String (index % 120) + "/" + subFolders[(index / 7) % 8];
            record.path = "/home/user/Samples/" + *record.tags + "/" + record.name;
            record.format = "wav";
            record.fileSize = 40000 + index;
            record.mtime = 1600000000000 + index * 1000ll;
            files.push_back (record);
            if (files.size() == static_cast<size_t> (registerBatch))
            {
                store.insertPendingBatch (files);
                files.clear();
            }
        }

        sqlite3* db = nullptr;
        sqlite3_open_v2 (file.getFullPathName().toRawUTF8(), &db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_exec (db,
                      "UPDATE samples SET"
                      " analysis_status = CASE WHEN id % 97 = 0 THEN 'pending' ELSE 'done' END,"
                      " duration_seconds = 0.05 + (id * 37 % 1200) / 100.0, sample_rate = 44100, num_channels = 2,"
                      " bpm = CASE WHEN id % 3 = 0 THEN NULL ELSE 70 + (id * 7919) % 110 END,"
                      " key_pc = id % 12, key_mode = (id / 12) % 2, tonal = CASE WHEN id % 5 = 0 THEN 0 ELSE 1 END,"
                      " key_confidence = 0.4 + (id % 7) / 10.0, centroid = (id * 131 % 1000) / 1000.0,"
                      " energy = (id * 17 % 1000) / 1000.0,"
                      " class = CASE id % 8 WHEN 0 THEN 'kick' WHEN 1 THEN 'snare' WHEN 2 THEN 'perc' WHEN 3 THEN 'loop' WHEN 4 THEN 'one-shot' WHEN 5 THEN 'tonal' WHEN 6 THEN 'hat' ELSE 'vocal' END",
                      nullptr, nullptr, nullptr);
        sqlite3_close_v2 (db);
    }

    ~MatchLibrary() { folder.deleteRecursively(); }

    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("tulo-library-match-bench", {});
    LibraryStore store;
};

MatchLibrary& library()
{
    static MatchLibrary made;
    return made;
}

void BM_LibraryMatch (benchmark::State& state)
{
    auto& store = library().store;
    // A tonal seed with a tempo; with the window (argument 1) it lets nearly every row through,
    // so the cap of 5,000 candidates is what bounds the work either way.
    const auto seedRecord = store.getRecord (50002);
    if (! seedRecord.has_value())
    {
        state.SkipWithError ("the library has no seed");
        return;
    }

    tulo::library::MatchOptions options;
    options.preset = tulo::library::MatchPreset::SimilarSounds;
    LibraryStore::MatchPrefilter prefilter;
    prefilter.seedId = seedRecord->id;
    prefilter.includeLoops = options.includeLoops;
    if (state.range (0) != 0)
    {
        prefilter.bpmMin = 40.0;
        prefilter.bpmMax = 400.0;
    }

    size_t candidates = 0;
    double best = 0.0;
    double rankingSeconds = 0.0;
    std::vector<double> scores;
    const auto started = tulo::bench::threadCpuSeconds();
    for (auto _ : state)
    {
        const auto seed = tulo::library::makeMatchFeatures (*seedRecord);
        const auto columns = store.queryMatchColumns (prefilter, seed.pack);
        const auto queried = tulo::bench::threadCpuSeconds();
        tulo::library::scoreCandidates (seed, columns, options, scores);

        // Descending score; equal scores keep the database's order. The browser lists the best
        // 200 and reads only their records.
        std::vector<size_t> ranking (columns.size());
        std::iota (ranking.begin(), ranking.end(), size_t { 0 });
        std::stable_sort (ranking.begin(), ranking.end(), [&] (size_t a, size_t b)
                          { return scores[a] > scores[b]; });
        std::vector<int64_t> ids;
        for (size_t index = 0; index < std::min (ranking.size(), listedRows); ++index)
            ids.push_back (columns.ids[ranking[index]]);
        const auto listed = store.getRecords (ids);

        candidates = columns.size();
        best = ranking.empty() ? 0.0 : scores[ranking.front()];
        benchmark::DoNotOptimize (listed.data());
        rankingSeconds += tulo::bench::threadCpuSeconds() - queried;
    }
    const auto perMatch = (tulo::bench::threadCpuSeconds() - started) / static_cast<double> (state.iterations());
    state.counters["candidates"] = static_cast<double> (candidates);
    state.counters["best_score"] = best;
    state.counters["frame_fraction"] = perMatch / frameSeconds;
    // The share of it after the prefilter: scores, ranking and the listed records.
    state.counters["ranking_fraction"] = rankingSeconds / static_cast<double> (state.iterations()) / frameSeconds;
    tulo::bench::reportAim (state, aimFrameFraction, perMatch <= aimFrameFraction * frameSeconds);
}
} // namespace

BENCHMARK (BM_LibraryMatch)->ArgName ("tempoWindow")->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);
