#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <deque>
#include <mutex>

namespace tulo
{
/** The scanner worker: a copy of the standalone program started with the worker argument.
    It answers each request by examining one plug-in file and replying with the descriptions
    found in it. A fatal signal while a plug-in loads ends the process with code 70 and a lost
    connection with code 0, in both cases without clean-up; the coordinator reads either as
    "no answer".

    Requests arrive on the connection's thread and are scanned on the worker's own scan thread,
    so that the connection keeps answering keep-alive messages while a plug-in takes its time
    to load (the coordinator's time-out decides when it has hung, not the connection's); a scan
    that needs the message thread is deferred there. One scan at a time. */
class PluginScannerSubprocess : public juce::ChildProcessWorker, private juce::AsyncUpdater
{
public:
    static constexpr int fatalSignalExitCode = 70;

    PluginScannerSubprocess();
    ~PluginScannerSubprocess() override;

    /** Connection thread. */
    void handleMessageFromCoordinator (const juce::MemoryBlock& message) override;
    void handleConnectionLost() override;

    /** Installs the fatal-signal handler for SIGSEGV, SIGABRT, SIGILL and SIGFPE. */
    static void installFatalSignalHandlers();

private:
    class ScanThread : public juce::Thread
    {
    public:
        explicit ScanThread (PluginScannerSubprocess& owner);
        void run() override;

    private:
        PluginScannerSubprocess& worker;
    };

    void handleAsyncUpdate() override;
    /** Scan thread: serves one request, or defers it to the message thread. */
    void serve (const juce::MemoryBlock& request);

    /** Either a list (possibly empty) or a deferral to the message thread. */
    bool doScan (const juce::MemoryBlock& request, juce::OwnedArray<juce::PluginDescription>& found);
    void reply (const juce::OwnedArray<juce::PluginDescription>& found);

    std::mutex scanMutex;
    std::deque<juce::MemoryBlock> deferred;
    std::mutex incomingMutex;
    std::deque<juce::MemoryBlock> incoming;
    ScanThread scanThread { *this };
    juce::OwnedArray<juce::AudioPluginFormat> formats;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginScannerSubprocess)
};
} // namespace tulo
