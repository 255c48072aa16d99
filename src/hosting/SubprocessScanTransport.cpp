#include "hosting/SubprocessScanTransport.h"

#include "hosting/ScanProtocol.h"
#include "hosting/ScanWorkerReaper.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

extern char** environ;

namespace tulo
{
namespace
{
    // The framework's worker protocol, which the worker side speaks: the connection's magic
    // header and its three special messages of eight bytes.
    constexpr juce::uint32 connectionMagic = 0x712baf04;
    constexpr const char* startMessage = "__ipc_st";
    constexpr const char* killMessage = "__ipc_k_";
    constexpr const char* pingMessage = "__ipc_p_";
    constexpr size_t specialMessageSize = 8;

    juce::String fifoPath (const juce::String& pipeName, const char* suffix) { return "/tmp/" + pipeName + suffix; }

    void removeFifos (const juce::String& pipeName)
    {
        for (const auto* suffix : { "_in", "_out" })
            ::unlink (fifoPath (pipeName, suffix).toRawUTF8());
    }
} // namespace

SubprocessScanTransport::Superprocess::Superprocess()
    : juce::InterprocessConnection (false, connectionMagic), juce::Thread ("tulo-scan-keepalive")
{
}

SubprocessScanTransport::Superprocess::~Superprocess()
{
    stopThread (-1);
    if (isConnected())
        sendMessage ({ killMessage, specialMessageSize });
    disconnect (-1, Notify::no); // closes the pipes, which the worker takes for the end
}

bool SubprocessScanTransport::Superprocess::makePipes()
{
    // A worker loads whatever a request names, so nobody else may write to its pipes. They
    // are made here owner-only by their own mode; the framework then opens them as they are.
    juce::Random random;
    for (int attempt = 0; attempt < 8; ++attempt)
    {
        const auto name = "p" + juce::String::toHexString (random.nextInt64());
        auto made = 0;
        for (const auto* suffix : { "_in", "_out" })
        {
            const auto path = fifoPath (name, suffix);
            if (::mkfifo (path.toRawUTF8(), S_IRUSR | S_IWUSR) != 0)
                break;
            // The umask can only narrow the mode mkfifo was given; this makes it exact.
            if (::chmod (path.toRawUTF8(), S_IRUSR | S_IWUSR) != 0)
                break;
            ++made;
        }
        if (made == 2)
        {
            pipeName = name;
            return true;
        }
        const auto error = errno;
        removeFifos (name);
        if (error != EEXIST)
            return false;
    }
    return false;
}

pid_t SubprocessScanTransport::Superprocess::spawnWorker (const juce::File& executable) const
{
    const auto path = executable.getFullPathName().toStdString();
    const auto argument = (juce::String ("--") + scanProtocol::scanWorkerId + ":" + pipeName).toStdString();
    char* arguments[] = { const_cast<char*> (path.c_str()), const_cast<char*> (argument.c_str()), nullptr };

    // The worker's output goes nowhere: a pipe nobody reads would stall a plug-in that prints
    // much, and the worker would be taken for hung. It inherits no other descriptor, so no
    // worker holds another's pipe open past its coordinator's end.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addopen (&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen (&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen (&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclosefrom_np (&actions, 3);

    // Whatever this thread blocks, the worker starts with every signal open to it.
    posix_spawnattr_t attributes;
    posix_spawnattr_init (&attributes);
    sigset_t none;
    sigemptyset (&none);
    posix_spawnattr_setsigmask (&attributes, &none);
    posix_spawnattr_setflags (&attributes, POSIX_SPAWN_SETSIGMASK);

    pid_t pid = 0;
    const auto result = ::posix_spawn (&pid, path.c_str(), &actions, &attributes, arguments, environ);
    posix_spawnattr_destroy (&attributes);
    posix_spawn_file_actions_destroy (&actions);
    return result == 0 ? pid : 0;
}

bool SubprocessScanTransport::Superprocess::launch (const juce::File& executable)
{
    if (! makePipes())
        return false;
    // The pipes exist already, so the framework opens them and removes them when it closes.
    if (! createPipe (pipeName, connectionTimeoutMs, false))
    {
        removeFifos (pipeName);
        return false;
    }

    workerPid = spawnWorker (executable);
    // The worker serves nothing before this message; writing it waits for the worker to open
    // its end, up to the time-out.
    if (workerPid <= 0 || ! sendMessage ({ startMessage, specialMessageSize }))
        return false;

    startThread (juce::Thread::Priority::low);
    launched = true;
    return true;
}

void SubprocessScanTransport::Superprocess::messageReceived (const juce::MemoryBlock& message)
{
    secondsLeft = connectionTimeoutMs / 1000 + 1;
    if (message.getSize() == specialMessageSize && message.matches (pingMessage, specialMessageSize))
        return;
    handleMessageFromWorker (message);
}

void SubprocessScanTransport::Superprocess::run()
{
    while (! threadShouldExit())
    {
        if (--secondsLeft <= 0 || ! sendMessage ({ pingMessage, specialMessageSize }))
        {
            handleConnectionLost();
            return;
        }
        wait (1000);
    }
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
        if (crashed || ! launched)
            return false;
    }
    return sendMessage (request);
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
