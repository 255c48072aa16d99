/*
 * Passes a command line from one process to another that listens on a Unix domain socket. The
 * sender connects, writes the UTF-8 bytes and closes; with no length prefix, the close marks the
 * end of the text. The receiving thread serves one client at a time, collects its bytes and posts
 * the text to the message thread. Receiver is shared with those posted calls, so one that runs
 * after the channel has gone finds a cleared flag rather than a destroyed object.
 */
#include "InstanceChannel.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace tulo
{
namespace
{
    constexpr int maxCommandLineBytes = 65536;

    bool makeAddress (const juce::File& file, sockaddr_un& address)
    {
        const auto path = file.getFullPathName().toStdString();
        // The path has to be shorter than sun_path, because the zero that ends it comes from the
        // memset below and not from the copy.
        if (path.empty() || path.size() >= sizeof (address.sun_path))
            return false;
        std::memset (&address, 0, sizeof (address));
        address.sun_family = AF_UNIX;
        std::memcpy (address.sun_path, path.c_str(), path.size());
        return true;
    }

    /** Waits up to the timeout for the descriptor to be readable. */
    bool waitReadable (int fd, int timeoutMs)
    {
        pollfd entry { fd, POLLIN, 0 };
        return ::poll (&entry, 1, timeoutMs) > 0 && (entry.revents & POLLIN) != 0;
    }
} // namespace

struct InstanceChannel::Receiver
{
    std::function<void (const juce::String&)> onCommandLine;
    bool alive = true; // message thread only
};

bool InstanceChannel::handOver (const juce::File& file, const juce::String& commandLine)
{
    sockaddr_un address;
    if (! makeAddress (file, address))
        return false;
    const auto fd = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // An empty command line counts as handed over once the connection stands, as the loop then
    // sends nothing.
    auto handed = ::connect (fd, reinterpret_cast<const sockaddr*> (&address), sizeof (address)) == 0;
    if (handed)
    {
        const auto bytes = commandLine.toStdString();
        size_t sent = 0;
        while (handed && sent < bytes.size())
        {
            // One call may take only part of the bytes, hence the offset. MSG_NOSIGNAL turns a
            // vanished peer into an error result instead of a SIGPIPE that would end the process.
            const auto n = ::send (fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            handed = n > 0;
            sent += handed ? (size_t) n : 0;
        }
    }
    ::close (fd);
    return handed;
}

InstanceChannel::InstanceChannel (const juce::File& file, std::function<void (const juce::String&)> onCommandLine)
    : juce::Thread ("tulo-instance-channel"), socketFile (file), receiver (std::make_shared<Receiver>())
{
    receiver->onCommandLine = std::move (onCommandLine);

    sockaddr_un address;
    if (! makeAddress (socketFile, address))
        return;
    socketFile.getParentDirectory().createDirectory();
    ::unlink (address.sun_path); // a socket nobody answered on is a dead instance's
    serverSocket = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (serverSocket >= 0
        && (::bind (serverSocket, reinterpret_cast<const sockaddr*> (&address), sizeof (address)) != 0 || ::listen (serverSocket, 4) != 0))
    {
        ::close (serverSocket);
        serverSocket = -1;
    }
    if (serverSocket >= 0)
        startThread();
}

InstanceChannel::~InstanceChannel()
{
    // Posted calls test this flag on the message thread, so the destructor has to run there too.
    receiver->alive = false;
    stopThread (2000);
    if (serverSocket >= 0)
    {
        ::close (serverSocket);
        ::unlink (socketFile.getFullPathName().toRawUTF8());
    }
}

void InstanceChannel::run()
{
    while (! threadShouldExit())
    {
        // The short wait bounds how long an idle thread takes to notice the exit request.
        if (! waitReadable (serverSocket, 100))
            continue;
        const auto client = ::accept4 (serverSocket, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            continue;

        juce::MemoryBlock received;
        char chunk[4096];
        // The limit is tested before each read, so the last chunk may carry the total past it. A
        // client silent for a second ends the read with what has arrived.
        while (received.getSize() < (size_t) maxCommandLineBytes && waitReadable (client, 1000))
        {
            const auto n = ::recv (client, chunk, sizeof (chunk), 0);
            if (n <= 0)
                break;
            received.append (chunk, (size_t) n);
        }
        ::close (client);

        const auto text = received.toString();
        // The lambda holds the shared Receiver and not this, which may be gone when the call runs.
        juce::MessageManager::callAsync ([target = receiver, text]
                                         {
                                             if (target->alive && target->onCommandLine)
                                                 target->onCommandLine (text); });
    }
}
} // namespace tulo
