#pragma once

#include <juce_events/juce_events.h>

#include <sys/types.h>
#include <vector>

namespace tulo
{
/** Keeps track of the scanner workers this process started and collects their exit status
    once they end: the framework's child-process object never waits for its child, so every
    closed worker would stay behind as a zombie. A worker whose coordinator has gone (its pipe
    is deleted) and that has not ended within the connection time-out is killed.

    Any thread may call it; its own thread runs only while closed workers remain. */
class ScanWorkerReaper : private juce::Thread, private juce::DeletedAtShutdown
{
public:
    /** The time a closed worker has to end by itself: its connection's keep-alive time-out. */
    static constexpr int graceMs = 8000;

    /** Claims a live worker child that no coordinator holds yet; 0 when there is none. Exact
        when launches do not overlap; overlapping ones may swap their ids, which only a
        diagnostic reads (the kill rule looks at the pipe, never at the claim). */
    static pid_t claimNewWorker();

    /** Waits in the background for the worker to end. */
    static void reapWhenEnded (pid_t pid);

    /** The live children of a process (0: this one) started as scanner workers. */
    static std::vector<pid_t> findWorkerChildren (pid_t parent = 0);

    /** The pipe name on a worker's command line ("--id:<pipe>"); empty for other processes. */
    static juce::String pipeNameOf (pid_t pid);

    ~ScanWorkerReaper() override;

private:
    struct Worker
    {
        pid_t pid;
        juce::String pipeName;
        bool closed = false;
        juce::uint32 pipeGoneSince = 0;
        bool killed = false;
    };

    ScanWorkerReaper();
    static ScanWorkerReaper& getInstance();
    void run() override;
    bool reapSome();

    juce::CriticalSection lock;
    std::vector<Worker> workers; // claimed and not yet reaped

    JUCE_DECLARE_NON_COPYABLE (ScanWorkerReaper)
};
} // namespace tulo
