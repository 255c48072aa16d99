/*
 * Takes one socket path through its life: no file, a stale file, a listening channel and a closed
 * one. Handing over a text must succeed only while a channel listens.
 */
#include "app/InstanceChannel.h"

#include "support/MessagePump.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace tulo::test
{
TEST (InstanceChannel, ASecondStartsCommandLineReachesTheRunningOneOnItsMessageThread)
{
    const auto folder = createUniqueTemporaryFolder ("tulo-channel");
    const auto socket = folder.getChildFile ("instance.sock");
    EXPECT_FALSE (InstanceChannel::handOver (socket, "nobody listens"));

    // A dead instance's socket file is in the way.
    {
        // Closing a bound Unix socket does not remove its file, so the path stays behind with
        // nobody accepting on it.
        const auto fd = ::socket (AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        // The address was zeroed and one byte is held back, so the path stays terminated.
        std::strncpy (address.sun_path, socket.getFullPathName().toRawUTF8(), sizeof (address.sun_path) - 1);
        ASSERT_EQ (::bind (fd, reinterpret_cast<const sockaddr*> (&address), sizeof (address)), 0);
        ::close (fd);
    }
    EXPECT_FALSE (InstanceChannel::handOver (socket, "stale"));

    // Declared outside the channel's scope because the callback writes to it and the checks below
    // read it afterwards.
    juce::StringArray received;
    {
        InstanceChannel channel (socket, [&received] (const juce::String& text)
                                 {
                                     EXPECT_TRUE (juce::MessageManager::getInstance()->isThisTheMessageThread());
                                     received.add (text); });
        ASSERT_TRUE (channel.isListening());
        EXPECT_TRUE (InstanceChannel::handOver (socket, "\"/tmp/one.tulo\""));
        // A long text must arrive whole, as a single message.
        EXPECT_TRUE (InstanceChannel::handOver (socket, juce::String::repeatedString ("x", 10000)));
        // The callback runs on this thread, so messages must be pumped before anything can arrive.
        EXPECT_TRUE (pumpUntil ([&received]
                                { return received.size() == 2; },
                                5000));
    }
    EXPECT_EQ (received[0], "\"/tmp/one.tulo\"");
    EXPECT_EQ (received[1].length(), 10000);
    EXPECT_FALSE (socket.exists()); // a program that ended leaves no socket behind
    EXPECT_FALSE (InstanceChannel::handOver (socket, "gone"));
    folder.deleteRecursively();
}
} // namespace tulo::test
