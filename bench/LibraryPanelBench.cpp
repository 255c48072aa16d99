/*
 * Builds a whole processor and library browser off screen on a throwaway home folder, then times
 * what the message thread spends on them. Each benchmark makes its own Panel, which fills the
 * database before the browser exists, opens the list and paints once, so first-time work stays out
 * of the figures. The loops add up the thread's CPU time around the measured calls only, and
 * report() turns the sum into a share of a frame. Work done on other threads is not in these
 * numbers.
 */
#include "RealTime.h"

#include "library/LibraryStore.h"
#include "processor/PluginProcessor.h"
#include "sampleproc/analysis/AudioFingerprint.h"
#include "ui/face/assets/MachineAssets.h"
#include "ui/library/LibraryBrowserComponent.h"
#include "ui/library/LibraryRowThumbnails.h"
#include "ui/library/LibrarySampleList.h"

#include <sqlite3.h>

#include <memory>

// The library panel of the standalone program over 20,000 samples with All Samples open, at
// 300 x 800: one wheel step of the list with its repaint, one debounced search keystroke to
// the repainted list, and the message thread's share of one thumbnail poll tick (six stored
// waveforms read, decoded and drawn). Figures are fractions of a 16.7 ms frame; the aims are
// 20 %, one frame and 5 %.

namespace
{
constexpr double frameSeconds = 1.0 / 60.0;
constexpr int libraryRows = 20000;
constexpr int width = 300, height = 800;

// Setup order matters here: home folder, artwork, processor, database rows, then the browser that
// reads them.
struct Panel
{
    Panel() : home (juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("tulo-bench-home", {}))
    {
        // HOME is replaced before the processor is constructed, so code that reads the variable
        // from then on gets the temporary folder.
        home.createDirectory();
        ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        MachineAssets::acquire();
        // JUCE hands this type to the next AudioProcessor constructed on the thread, so it must be
        // set just before and put back to undefined just after.
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
        processor = std::make_unique<PluginProcessor>();
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        fill();
        panel = std::make_unique<tulo::LibraryBrowserComponent> (*processor);
        panel->setSize (width, height);
        panel->setVisible (true);
        auto& model = panel->getViewModel();
        model.setExpanded ("all", true);
        model.rebuildAndNotify();
        paintAll();
    }

    // Takes things down in reverse: the browser was built on a reference to the processor, so it
    // goes first, and the folder is deleted once both are gone.
    ~Panel()
    {
        panel.reset();
        processor.reset();
        MachineAssets::releaseAll();
        home.deleteRecursively();
    }

    // Registers the rows through the store, then writes the analysis results straight into the
    // database. If the store is missing or closed it returns early and the list stays without
    // these rows.
    void fill()
    {
        auto* store = processor->getLibraryStore();
        if (store == nullptr || ! store->isOpen())
            return;
        std::vector<tulo::library::LibraryStore::FileRecord> files;
        for (int index = 0; index < libraryRows; ++index)
        {
            tulo::library::LibraryStore::FileRecord record;
            record.name = "sound " + juce::String (index) + ".wav";
            record.path = home.getChildFile ("Samples/" + record.name).getFullPathName();
            record.format = "wav";
            record.fileSize = 40000 + index;
            record.mtime = 1600000000000 + index * 1000ll;
            files.push_back (record);
        }
        store->insertPendingBatch (files);
        sqlite3* db = nullptr;
        sqlite3_open_v2 (store->getFile().getFullPathName().toRawUTF8(), &db, SQLITE_OPEN_READWRITE, nullptr);
        // Values are derived from the id so that runs are repeatable: id 1 gets 0.05 + 37 / 100 =
        // 0.42 s and a tempo of 70 + 7919 % 110 = 179.
        sqlite3_exec (db,
                      "UPDATE samples SET analysis_status = 'done', duration_seconds = 0.05 + (id * 37 % 1200) / 100.0,"
                      " sample_rate = 44100, num_channels = 2, bpm = 70 + (id * 7919) % 110, key_pc = id % 12,"
                      " key_mode = (id / 12) % 2, tonal = 1, key_confidence = 0.8",
                      nullptr, nullptr, nullptr);
        sqlite3_close_v2 (db);
        juce::AudioBuffer<float> tone (1, 4410);
        for (int i = 0; i < tone.getNumSamples(); ++i)
            tone.setSample (0, i, 0.8f * std::sin (static_cast<float> (i) * 0.05f));
        // One encoded sine serves ids 1 to 400; encoding it once keeps the setup short.
        const auto blob = tulo::sampleAnalysis::encodeWaveformPeaks (tone);
        for (int id = 1; id <= 400; ++id)
            store->setWaveform (id, blob);
    }

    void paintAll()
    {
        juce::Graphics g (frame);
        panel->paintEntireComponent (g, false);
    }

    juce::File home;
    std::unique_ptr<PluginProcessor> processor;
    std::unique_ptr<tulo::LibraryBrowserComponent> panel;
    juce::Image frame { juce::Image::ARGB, width, height, true };
};

void report (benchmark::State& state, double total, int count, double aim)
{
    const auto fraction = total / juce::jmax (1, count) / frameSeconds;
    state.counters["frame_fraction"] = fraction;
    tulo::bench::reportAim (state, aim, fraction < aim);
}

void BM_LibraryPanelWheelStep (benchmark::State& state)
{
    // Declared before the Panel so that JUCE is still running when the Panel's components are
    // destroyed.
    const juce::ScopedJuceInitialiser_GUI framework;
    Panel p;
    auto& viewport = *p.panel->getList().getViewport();
    double total = 0.0;
    int steps = 0;
    for (auto _ : state)
    {
        const auto start = tulo::bench::threadCpuSeconds();
        // Moves down one row per step and would wrap after 200; the 50 iterations set below reach
        // rows 0 to 49.
        viewport.setViewPosition (0, (steps % 200) * tulo::LibrarySampleList::rowHeight);
        p.paintAll();
        total += tulo::bench::threadCpuSeconds() - start;
        ++steps;
    }
    state.counters["rows"] = static_cast<double> (p.panel->getViewModel().rows.size());
    report (state, total, steps, 0.20);
}
BENCHMARK (BM_LibraryPanelWheelStep)->Unit (benchmark::kMillisecond)->Iterations (50);

void BM_LibraryPanelSearchKeystroke (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    Panel p;
    auto& model = p.panel->getViewModel();
    double total = 0.0;
    int keys = 0;
    for (auto _ : state)
    {
        const auto start = tulo::bench::threadCpuSeconds();
        // Alternating two texts makes every keystroke a real change from the one before.
        model.setSearchText (keys % 2 == 0 ? "sound 1" : "sound 12");
        p.paintAll();
        total += tulo::bench::threadCpuSeconds() - start;
        ++keys;
    }
    report (state, total, keys, 1.0);
}
BENCHMARK (BM_LibraryPanelSearchKeystroke)->Unit (benchmark::kMillisecond)->Iterations (20);

void BM_LibraryPanelThumbnailPoll (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    Panel p;
    double total = 0.0;
    int ticks = 0;
    for (auto _ : state)
    {
        // The visible rows ask again once their pictures are gone.
        p.panel->getThumbnails().getCache().images().clear();
        p.panel->getThumbnails().getCache().missing().clear();
        // This paint is untimed: it lets the rows notice the missing pictures, so that the tick
        // below has requests to serve.
        p.paintAll();
        const auto start = tulo::bench::threadCpuSeconds();
        p.panel->thumbPollTick();
        p.paintAll();
        total += tulo::bench::threadCpuSeconds() - start;
        ++ticks;
    }
    report (state, total, ticks, 0.05);
}
BENCHMARK (BM_LibraryPanelThumbnailPoll)->Unit (benchmark::kMillisecond)->Iterations (30);
} // namespace
