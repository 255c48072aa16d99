/*
 * Compares a plug-in scan by one worker process with the same scan by four. Each iteration runs
 * both from an emptied configuration folder under a temporary HOME, sums their wall times, and
 * reports the averages and the speed-up. A scan that does not find and add exactly the expected
 * bundles turns the whole run into an error.
 */
#include "hosting/PluginListStore.h"
#include "hosting/PluginScanRunner.h"
#include "hosting/SubprocessScanTransport.h"
#include "processor/SettingsStore.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
// A full scan of Debian's 17 zam-plugins bundles, in a throw-away HOME, with the given number
// of scanner workers; the wall time from the first launch to the saved lists.
double scanZamSeconds (int workers)
{
    juce::StringArray files;
    for (const auto& entry : juce::RangedDirectoryIterator (juce::File ("/usr/lib/vst3"), false, "Zam*.vst3", juce::File::findDirectories))
        files.add (entry.getFile().getFullPathName());
    files.sort (false);

    tulo::PluginListStore store (tulo::SettingsStore::makeOptions(), tulo::SettingsStore::fileLock());
    tulo::PluginScanRunner runner (store);
    // This vector owns the transports and the next one lends them to the runner, so both must live
    // until scanFiles returns.
    std::vector<std::unique_ptr<tulo::SubprocessScanTransport>> transports;
    std::vector<tulo::IPluginScanTransport*> pointers;
    for (int i = 0; i < workers; ++i)
    {
        transports.push_back (std::make_unique<tulo::SubprocessScanTransport> (nullptr, tulo::SubprocessScanTransport::ownExecutable()));
        pointers.push_back (transports.back().get());
    }

    const auto start = std::chrono::steady_clock::now();
    const auto result = runner.scanFiles ({ tulo::ScanItem { "VST3", files } }, pointers, {});
    const auto seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    // A short or failed scan would look fast, so it returns -1, which the caller's test for a
    // positive time rejects.
    if (files.size() != 17 || result.added != 17 || result.failed != 0)
        return -1.0;
    return seconds;
}

void pluginScanZamBundles (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("tulo-scan-bench", {});
    home.createDirectory();
    // Copied at once, because the pointer from getenv may not survive the setenv that follows.
    const juce::String previousHome = std::getenv ("HOME");
    ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

    double oneWorker = 0.0, fourWorkers = 0.0;
    bool ok = true;
    for (auto _ : state)
    {
        home.getChildFile (".config").deleteRecursively();
        const auto one = scanZamSeconds (1);
        // Removed again between the two scans, so the second does not start from what the first
        // saved there.
        home.getChildFile (".config").deleteRecursively();
        const auto four = scanZamSeconds (4);
        ok = ok && one > 0.0 && four > 0.0;
        oneWorker += one;
        fourWorkers += four;
    }

    ::setenv ("HOME", previousHome.toRawUTF8(), 1);
    home.deleteRecursively();

    const auto iterations = static_cast<double> (state.iterations());
    state.counters["seconds_1_worker"] = oneWorker / iterations;
    state.counters["seconds_4_workers"] = fourWorkers / iterations;
    state.counters["speedup_4_vs_1"] = fourWorkers > 0.0 ? oneWorker / fourWorkers : 0.0;
    state.counters["aim"] = 2.0;
    // Compares the sums: 6 s against 2.5 s meets the aim, since 6 is at least 5.
    state.counters["aim_met"] = ok && oneWorker >= 2.0 * fourWorkers ? 1.0 : 0.0;
    if (! ok)
        state.SkipWithError ("a scan did not list all 17 zam bundles");
}
} // namespace

// The scanning happens in other processes, so wall time is the measure rather than this thread's
// CPU time.
BENCHMARK (pluginScanZamBundles)->Iterations (3)->Unit (benchmark::kSecond)->UseRealTime();
