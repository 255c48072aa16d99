/*
 * Runs the benchmarks, or, when its first argument names the scan worker, serves as a plug-in
 * scanner in a message loop instead. That check comes before the benchmark library reads the
 * arguments.
 */
#include "hosting/PluginScannerSubprocess.h"
#include "hosting/ScanProtocol.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

int main (int argc, char** argv)
{
    // The scan benchmarks start this binary as their scanner worker, as the program starts itself.
    if (argc >= 2 && juce::String (argv[1]).contains (tulo::scanProtocol::scanWorkerId))
    {
        juce::StringArray arguments;
        for (int i = 1; i < argc; ++i)
            arguments.add (argv[i]);

        // Declared before the worker, so the worker is destroyed first, while JUCE's message
        // manager still exists.
        juce::ScopedJuceInitialiser_GUI framework;
        auto worker = std::make_unique<tulo::PluginScannerSubprocess>();
        if (worker->initialiseFromCommandLine (arguments.joinIntoString (" "), tulo::scanProtocol::scanWorkerId))
        {
            juce::MessageManager::getInstance()->runDispatchLoop();
            return 0;
        }
        return 1;
    }

    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
