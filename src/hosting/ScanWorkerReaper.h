#pragma once

#include <juce_events/juce_events.h>

#include <sys/types.h>
#include <vector>

namespace tulo
{
/** Collects the exit status of scanner workers once they end. The framework's child-process
    object never waits for its child, so every closed worker would stay behind as a zombie; a
    worker that has not ended when its connection time-out has passed is killed.

    Any thread may call it; its own thread runs only while workers remain. */
class ScanWorkerReaper : private juce::Thread, private juce::DeletedAtShutdown
{
public:
    /** The time a closed worker has to end by itself: its connection's keep-alive time-out. */
    static constexpr int graceMs = 8000;

    /** Waits in the background for the worker to end, killing it after the grace time. */
    static void reapWhenEnded (pid_t pid);

    /** The live children of a process (0: this one) started as scanner workers. */
    static std::vector<pid_t> findWorkerChildren (pid_t parent = 0);

    ~ScanWorkerReaper() override;

private:
    struct Pending
    {
        pid_t pid;
        juce::uint32 killAfter;
        bool killed;
    };

    ScanWorkerReaper();
    void add (pid_t pid);
    void run() override;
    bool reapSome();

    juce::CriticalSection lock;
    std::vector<Pending> pending;

    JUCE_DECLARE_NON_COPYABLE (ScanWorkerReaper)
};
} // namespace tulo
