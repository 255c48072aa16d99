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
    for (const auto& entry : pending)
    {
        ::kill (entry.pid, SIGKILL);
        ::waitpid (entry.pid, nullptr, 0);
    }
}

void ScanWorkerReaper::reapWhenEnded (pid_t pid)
{
    if (pid <= 0)
        return;

    const juce::ScopedLock scope (instanceLock());
    if (instance() == nullptr)
        instance() = new ScanWorkerReaper();
    instance()->add (pid);
}

void ScanWorkerReaper::add (pid_t pid)
{
    {
        const juce::ScopedLock scope (lock);
        pending.push_back ({ pid, juce::Time::getMillisecondCounter() + (juce::uint32) graceMs, false });
    }
    if (! isThreadRunning())
        startThread();
    notify();
}

void ScanWorkerReaper::run()
{
    while (! threadShouldExit())
    {
        if (! reapSome())
            wait (-1);
        else
            wait (50);
    }
}

bool ScanWorkerReaper::reapSome()
{
    const juce::ScopedLock scope (lock);
    const auto now = juce::Time::getMillisecondCounter();
    for (auto& entry : pending)
    {
        if (! entry.killed && now >= entry.killAfter)
        {
            ::kill (entry.pid, SIGKILL);
            entry.killed = true;
        }
    }

    // Gone from the list once ended and reaped, or no child of ours any more.
    const auto ended = [] (const Pending& entry)
    { return ::waitpid (entry.pid, nullptr, WNOHANG) != 0; };
    pending.erase (std::remove_if (pending.begin(), pending.end(), ended), pending.end());
    return ! pending.empty();
}

std::vector<pid_t> ScanWorkerReaper::findWorkerChildren (pid_t parent)
{
    std::vector<pid_t> children;
    const auto self = parent > 0 ? parent : ::getpid();
    const auto prefix = juce::String ("--") + scanProtocol::scanWorkerId + ":";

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

        juce::MemoryBlock commandLine;
        entry.getFile().getChildFile ("cmdline").loadFileAsData (commandLine);
        // The arguments are NUL-separated; the worker argument is the second.
        const auto* bytes = static_cast<const char*> (commandLine.getData());
        const auto size = commandLine.getSize();
        const auto firstEnd = std::find (bytes, bytes + size, '\0');
        if (firstEnd == bytes + size)
            continue;
        const auto* second = firstEnd + 1;
        const auto secondEnd = std::find (second, bytes + size, '\0');
        if (juce::String::fromUTF8 (second, (int) (secondEnd - second)).startsWith (prefix))
            children.push_back ((pid_t) name.getIntValue());
    }
    return children;
}
} // namespace tulo
