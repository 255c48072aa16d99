/*
 * Collects ended worker processes in the background so that none stays a zombie, and kills those
 * that outstay their grace period. reapWhenEnded() adds a process id to `workers` under `lock` and
 * wakes the thread, which polls until the list is empty and then sleeps.
 */
#include "hosting/ScanWorkerReaper.h"

#include <algorithm>
#include <csignal>
#include <sys/wait.h>

namespace tulo
{
namespace
{
    juce::CriticalSection& instanceLock()
    {
        static juce::CriticalSection lock;
        return lock;
    }

    ScanWorkerReaper*& instance()
    {
        static ScanWorkerReaper* reaper = nullptr;
        return reaper;
    }
} // namespace

ScanWorkerReaper::ScanWorkerReaper() : juce::Thread ("tulo-scan-reaper") {}

ScanWorkerReaper::~ScanWorkerReaper()
{
    {
        const juce::ScopedLock scope (instanceLock());
        instance() = nullptr;
    }
    stopThread (-1);

    // The program is ending: no worker may stay behind it.
    for (const auto& worker : workers)
    {
        ::kill (worker.pid, SIGKILL);
        ::waitpid (worker.pid, nullptr, 0);
    }
}

ScanWorkerReaper& ScanWorkerReaper::getInstance()
{
    const juce::ScopedLock scope (instanceLock());
    if (instance() == nullptr)
        instance() = new ScanWorkerReaper();
    return *instance();
}

void ScanWorkerReaper::reapWhenEnded (pid_t pid)
{
    // Zero and negative ids address process groups or many processes in kill() and waitpid(), so
    // they must not enter the list.
    if (pid <= 0)
        return;

    auto& reaper = getInstance();
    {
        const juce::ScopedLock scope (reaper.lock);
        reaper.workers.push_back ({ pid, juce::jmax ((juce::uint32) 1, juce::Time::getMillisecondCounter()) });
    }
    if (! reaper.isThreadRunning())
        reaper.startThread();
    reaper.notify();
}

void ScanWorkerReaper::run()
{
    // Polls every 50 ms while workers remain; otherwise sleeps until reapWhenEnded() notifies.
    while (! threadShouldExit())
        wait (reapSome() ? 50 : -1);
}

bool ScanWorkerReaper::reapSome()
{
    const juce::ScopedLock scope (lock);
    const auto now = juce::Time::getMillisecondCounter();

    for (auto& worker : workers)
        if (! worker.killed && now - worker.closedAt >= (juce::uint32) graceMs)
        {
            ::kill (worker.pid, SIGKILL);
            // A killed worker stays listed until waitpid() collects it; the flag prevents a second
            // signal.
            worker.killed = true;
        }

    // The id is this process's own child until it is collected here, so it names no other.
    const auto ended = [] (const Worker& worker)
    { return ::waitpid (worker.pid, nullptr, WNOHANG) != 0; };
    // waitpid() returns 0 while the child still runs, so that entry stays. The id of a collected
    // child and the -1 of an error both remove it.
    workers.erase (std::remove_if (workers.begin(), workers.end(), ended), workers.end());
    return ! workers.empty();
}
} // namespace tulo
