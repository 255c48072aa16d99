#include "hosting/SubprocessScanTransport.h"

#include "hosting/ScanProtocol.h"
#include "hosting/ScanWorkerReaper.h"

#include <algorithm>
#include <sys/stat.h>

namespace tulo
{
namespace
{
    /** Owner-only new files while any launch is under way. The umask is process-wide, so
        overlapping launches share one change: the first sets it, the last puts it back. */
    class OwnerOnlyNewFiles
    {
    public:
        OwnerOnlyNewFiles()
        {
            const std::lock_guard<std::mutex> scope (mutex());
            if (users()++ == 0)
                saved() = ::umask (077);
        }

        ~OwnerOnlyNewFiles()
        {
            const std::lock_guard<std::mutex> scope (mutex());
            if (--users() == 0)
                ::umask (saved());
        }

    private:
        static std::mutex& mutex()
        {
            static std::mutex m;
            return m;
        }
        static int& users()
        {
            static int count = 0;
            return count;
        }
        static mode_t& saved()
        {
            static mode_t mask = 0;
            return mask;
        }
    };
} // namespace

SubprocessScanTransport::Superprocess::~Superprocess()
{
    killWorkerProcess();
}

bool SubprocessScanTransport::Superprocess::launch (const juce::File& executable)
{
    {
        // The framework names the pipes on the command line and creates them in the temp
        // folder with mode 0666 less the umask; a worker loads whatever a request names, so
        // nobody else may write to them.
        const OwnerOnlyNewFiles ownerOnly;
        // Stream flags 0: the worker's output goes nowhere. A pipe nobody reads would stall a
        // plug-in that prints much, and the worker would be taken for hung.
        launched = launchWorkerProcess (executable, scanProtocol::scanWorkerId, 0, 0);
    }
    workerPid = ScanWorkerReaper::claimNewWorker();
    return launched;
}

void SubprocessScanTransport::Superprocess::handleMessageFromWorker (const juce::MemoryBlock& message)
{
    {
        const std::lock_guard<std::mutex> scope (replyLock);
        reply = message;
        crashed = false;
    }
    wakeUp.signal();
}

void SubprocessScanTransport::Superprocess::handleConnectionLost()
{
    {
        const std::lock_guard<std::mutex> scope (replyLock);
        crashed = true;
    }
    wakeUp.signal();
}

bool SubprocessScanTransport::Superprocess::send (const juce::MemoryBlock& request)
{
    {
        const std::lock_guard<std::mutex> scope (replyLock);
        if (crashed)
            return false;
    }
    return sendMessageToWorker (request);
}

//==============================================================================
SubprocessScanTransport::SubprocessScanTransport (const std::atomic<bool>* flag, juce::File program)
    : cancelFlag (flag), executable (std::move (program))
{
}

SubprocessScanTransport::~SubprocessScanTransport()
{
    close();
}

juce::File SubprocessScanTransport::ownExecutable()
{
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile);
}

void SubprocessScanTransport::destroy (std::unique_ptr<Superprocess> old)
{
    if (old == nullptr)
        return;
    const auto pid = old->workerPid;
    old.reset(); // sends the kill message and closes the pipe
    ScanWorkerReaper::reapWhenEnded (pid);
}

bool SubprocessScanTransport::launch()
{
    auto fresh = std::make_unique<Superprocess>();
    fresh->launch (executable);

    // The new worker starts before the old one is stopped.
    std::swap (fresh, coordinator);
    destroy (std::move (fresh));

    if (! coordinator->launched)
    {
        destroy (std::move (coordinator));
        return false;
    }
    return true;
}

void SubprocessScanTransport::close()
{
    destroy (std::move (coordinator));
}

int SubprocessScanTransport::scanOne (const juce::String& formatName, const juce::String& fileOrIdentifier, int timeoutMs, juce::OwnedArray<juce::PluginDescription>& results)
{
    if (coordinator == nullptr)
        return failed;

    coordinator->wakeUp.reset();
    if (! coordinator->send (scanProtocol::makeRequest (formatName, fileOrIdentifier)))
        return failed;

    const auto start = juce::Time::getMillisecondCounter();
    const auto deadline = start + (juce::uint32) std::max (0, timeoutMs);
    for (;;)
    {
        if (cancelFlag != nullptr && cancelFlag->load())
            return cancelled;
        if (coordinator->wakeUp.wait (100))
            break;
        if (juce::Time::getMillisecondCounter() >= deadline)
            return timedOut;
    }

    const std::lock_guard<std::mutex> scope (coordinator->replyLock);
    if (coordinator->crashed)
        return failed;
    scanProtocol::readReply (coordinator->reply, results);
    return answered;
}
} // namespace tulo
