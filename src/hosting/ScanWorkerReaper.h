#pragma once

#include <juce_events/juce_events.h>

#include <sys/types.h>
#include <vector>

namespace tulo
{
/** Collects the exit status of the scanner workers this process started once their
    coordinators have closed them: nothing else waits for a worker, so every closed one would
    stay behind as a zombie. A closed worker that has not ended within the connection time-out
    is killed. Workers are known by the process id their start returned.

    Any thread may call it; its own thread runs only while closed workers remain. */
class ScanWorkerReaper : private juce::Thread, private juce::DeletedAtShutdown
{
public:
    /** The time a closed worker has to end by itself: its connection's keep-alive time-out. */
    static constexpr int graceMs = 8000;

    /** The worker's coordinator has closed: waits in the background for it to end. */
    static void reapWhenEnded (pid_t pid);

    ~ScanWorkerReaper() override;

private:
    struct Worker
    {
        pid_t pid;
        juce::uint32 closedAt = 0;
        bool killed = false;
    };

    ScanWorkerReaper();
    static ScanWorkerReaper& getInstance();
    void run() override;
    bool reapSome();

    juce::CriticalSection lock;
    std::vector<Worker> workers; // closed and not yet reaped

    JUCE_DECLARE_NON_COPYABLE (ScanWorkerReaper)
};
} // namespace tulo
