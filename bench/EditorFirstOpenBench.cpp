#include "RealTime.h"

#include "processor/PluginProcessor.h"
#include "processor/SettingsStore.h"
#include "state/Identifiers.h"
#include "ui/machine/MachineView.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <fstream>

// A host's first editor of the process: from its processor's end of construction until the
// machine view has painted its first frame at 1280 x 800. "open_seconds" is the wall time, aim
// at most 0.3 s; "open_mb" the growth of the resident set, aim at most 40 MB; the processor's
// own construction before it beside them. Run it alone
// (--benchmark_filter=BM_EditorFirstOpen): memory an earlier benchmark freed would be reused
// and hide the growth.

namespace
{
double residentMegabytes()
{
    std::ifstream statm ("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double> (resident) * static_cast<double> (::sysconf (_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

void BM_EditorFirstOpen (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("tulo-bench-home", {});
    home.createDirectory();
    ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

    double seconds = 0.0, megabytes = 0.0, processorSeconds = 0.0, processorMegabytes = 0.0;
    for (auto _ : state)
    {
        const auto residentBefore = residentMegabytes();
        const auto start = tulo::bench::wallSeconds();
        {
            PluginProcessor processor;
            processor.getSettingsStore().set (tulo::ids::loadStockSamplesOnStartup, false);
            processorSeconds = tulo::bench::wallSeconds() - start;
            processorMegabytes = residentMegabytes() - residentBefore;
            const auto residentBeforeOpen = residentMegabytes();
            const auto openStart = tulo::bench::wallSeconds();
            MachineView view (processor);
            view.setSize (1280, 800);
            juce::Image frame (juce::Image::RGB, 1280, 800, true);
            {
                juce::Graphics g (frame);
                view.paintEntireComponent (g, true);
            }
            seconds = tulo::bench::wallSeconds() - openStart;
            megabytes = residentMegabytes() - residentBeforeOpen;
        }
    }
    state.counters["processor_seconds"] = processorSeconds;
    state.counters["processor_mb"] = processorMegabytes;
    state.counters["open_seconds"] = seconds;
    state.counters["open_mb"] = megabytes;
    tulo::bench::reportAim (state, 0.3, seconds <= 0.3 && megabytes <= 40.0);
    home.deleteRecursively();
}
} // namespace

BENCHMARK (BM_EditorFirstOpen)->Unit (benchmark::kMillisecond)->Iterations (1);
