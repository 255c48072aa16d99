#pragma once

#include "hosting/IPluginScanTransport.h"

#include <functional>
#include <juce_audio_processors/juce_audio_processors.h>
#include <vector>

namespace tulo
{
class PluginListStore;

/** One format's work: the files (or identifiers) to examine. */
struct ScanItem
{
    juce::String formatName;
    juce::StringArray files;
};

/** The outcome of one scan. */
struct ScanResult
{
    int added = 0; // descriptions new to the known list
    int failed = 0; // files that crashed, could not be sent or timed out: blacklisted
    bool workersFailed = false; // no worker started, or 5 restarts in a row failed
    bool cancelled = false;
    bool unavailable = false; // not the standalone program: nothing done
};

/** Either may be empty. Called on the scan threads. */
struct ScanCallbacks
{
    std::function<void (int done, int total, const juce::String& file)> progress;
    std::function<bool()> isCancelled;
};

/** Turns a scan request into the files to examine, has one or more transports examine them
    in parallel, records what they find in the store and blacklists what crashes or hangs. A
    crash-guard file (the dead-man's pedal) lists each file while it is examined, so that a
    scan ended by the program's own death blacklists that file next time.

    Called on the scan thread; runs one extra thread per extra transport. */
class PluginScanRunner
{
public:
    static constexpr int perFileTimeoutMs = 30000;
    static constexpr int maxConsecutiveLaunchFailures = 5;

    /** An empty pedal path means the default, beside the machine settings file. */
    explicit PluginScanRunner (PluginListStore& store, juce::String deadMansPedalPath = {});

    juce::File deadMansPedalFile() const;
    static juce::File defaultDeadMansPedalFile();
    void applyDeadMansPedal();
    static void removeFromDeadMansPedal (const juce::File& pedal, const juce::String& file);
    static void appendToDeadMansPedal (const juce::File& pedal, const juce::String& file);

    std::vector<ScanItem> collectFilesToScan (bool onlyChanged);
    std::vector<ScanItem> itemsForFile (const juce::String& file);

    ScanResult scanAll (juce::AudioProcessor::WrapperType wrapper, bool onlyChanged, const std::vector<IPluginScanTransport*>& transports, const ScanCallbacks& callbacks);
    ScanResult scanWithTransport (juce::AudioProcessor::WrapperType wrapper, const juce::String& file, IPluginScanTransport* transport, const ScanCallbacks& callbacks);
    ScanResult scanFiles (const std::vector<ScanItem>& items, const std::vector<IPluginScanTransport*>& transports, const ScanCallbacks& callbacks);

private:
    PluginListStore& store;
    juce::String pedalPath;

    JUCE_DECLARE_NON_COPYABLE (PluginScanRunner)
};
} // namespace tulo
