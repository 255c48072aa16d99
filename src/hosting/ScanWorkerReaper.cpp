#include "hosting/ScanWorkerReaper.h"

#include "hosting/ScanProtocol.h"

#include <algorithm>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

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

    /** A process's arguments, NUL-separated in /proc. */
    juce::StringArray argumentsOf (const juce::File& processFolder)
    {
        juce::MemoryBlock commandLine;
        processFolder.getChildFile ("cmdline").loadFileAsData (commandLine);
        juce::StringArray arguments;
        const auto* bytes = static_cast<const char*> (commandLine.getData());
        const auto* end = bytes + commandLine.getSize();
        while (bytes != nullptr && bytes < end)
        {
            const auto* stop = std::find (bytes, end, '\0');
            arguments.add (juce::String::fromUTF8 (bytes, (int) (stop - bytes)));
            bytes = stop + 1;
        }
        return arguments;
    }

    juce::String workerPrefix() { return juce::String ("--") + scanProtocol::scanWorkerId + ":"; }

    bool pipeExists (const juce::String& pipeName)
    {
        return juce::File ("/tmp/" + pipeName + "_in").exists();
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

pid_t ScanWorkerReaper::claimNewWorker()
{
    auto& reaper = getInstance();
    const juce::ScopedLock scope (reaper.lock);
    for (const auto pid : findWorkerChildren())
    {
        const auto known = std::any_of (reaper.workers.begin(), reaper.workers.end(), [pid] (const Worker& worker)
                                        { return worker.pid == pid; });
        if (! known)
        {
            reaper.workers.push_back ({ pid, pipeNameOf (pid) });
            return pid;
        }
    }
    return 0;
}

void ScanWorkerReaper::reapWhenEnded (pid_t pid)
{
    if (pid <= 0)
        return;

    auto& reaper = getInstance();
    {
        const juce::ScopedLock scope (reaper.lock);
        for (auto& worker : reaper.workers)
            if (worker.pid == pid)
                worker.closed = true;
    }
    if (! reaper.isThreadRunning())
        reaper.startThread();
    reaper.notify();
}

void ScanWorkerReaper::run()
{
    while (! threadShouldExit())
        wait (reapSome() ? 50 : -1);
}

bool ScanWorkerReaper::reapSome()
{
    const juce::ScopedLock scope (lock);
    const auto now = juce::Time::getMillisecondCounter();
    bool waiting = false;

    for (auto& worker : workers)
    {
        if (! worker.closed)
            continue;
        waiting = true;

        // A claim may name another coordinator's worker: only a worker whose pipe has gone
        // has lost its coordinator.
        if (pipeExists (worker.pipeName))
            continue;
        if (worker.pipeGoneSince == 0)
            worker.pipeGoneSince = juce::jmax ((juce::uint32) 1, now);
        else if (! worker.killed && now - worker.pipeGoneSince >= (juce::uint32) graceMs)
        {
            ::kill (worker.pid, SIGKILL);
            worker.killed = true;
        }
    }

    // Every claimed worker that ended is collected, closed or not (a crashed one, say).
    const auto ended = [] (const Worker& worker)
    { return ::waitpid (worker.pid, nullptr, WNOHANG) != 0; };
    workers.erase (std::remove_if (workers.begin(), workers.end(), ended), workers.end());
    return waiting;
}

juce::String ScanWorkerReaper::pipeNameOf (pid_t pid)
{
    const auto arguments = argumentsOf (juce::File ("/proc/" + juce::String (pid)));
    if (arguments.size() < 2 || ! arguments[1].startsWith (workerPrefix()))
        return {};
    return arguments[1].fromFirstOccurrenceOf (workerPrefix(), false, false).upToFirstOccurrenceOf (" ", false, false);
}

std::vector<pid_t> ScanWorkerReaper::findWorkerChildren (pid_t parent)
{
    std::vector<pid_t> children;
    const auto self = parent > 0 ? parent : ::getpid();

    for (const auto& entry : juce::RangedDirectoryIterator (juce::File ("/proc"), false, "*", juce::File::findDirectories))
    {
        const auto name = entry.getFile().getFileName();
        if (! name.containsOnly ("0123456789"))
            continue;

        // The parent id is the fourth field of "stat", after the name in parentheses.
        const auto stat = entry.getFile().getChildFile ("stat").loadFileAsString();
        const auto fields = juce::StringArray::fromTokens (stat.fromLastOccurrenceOf (")", false, false).trim(), " ", "");
        if (fields.size() < 2 || fields[1].getIntValue() != self)
            continue;

        const auto arguments = argumentsOf (entry.getFile());
        if (arguments.size() >= 2 && arguments[1].startsWith (workerPrefix()))
            children.push_back ((pid_t) name.getIntValue());
    }
    return children;
}
} // namespace tulo
