/*
 * Answers HTTP requests from inside the test process. The constructor binds a port and starts the
 * thread, a test fills the tables through `serve` and builds links with `urlFor`, and `run` hands
 * each accepted connection to `answer`. The test's thread and the server's share both tables, so
 * either side holds `lock` to touch them. An answer picks up its route under the lock and sends it
 * after letting go, so a slow body never holds up `serve`.
 */
#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>

namespace tulo::test
{
/** A tiny HTTP/1.0 server on 127.0.0.1 for tests that fetch links without the network: one
    thread answers one connection at a time from a table of paths. Unknown paths get 404. */
class LoopbackHttpServer : private juce::Thread
{
public:
    struct Response
    {
        int status = 200;
        juce::MemoryBlock body;
        juce::int64 zeroBytes = 0; // a body of this many zero bytes, streamed, instead of `body`
    };

    /** How a route's answer goes out beyond its status and body. */
    struct Delivery
    {
        juce::String location; // sent as a "Location" header, for redirects
        int trickleIntervalMs = 0; // when above 0, the body goes out one byte per interval
    };

    // The byte count leaves out the string's terminating null, so the body is exactly the text's
    // UTF-8 bytes.
    static Response text (const juce::String& content, int status = 200)
    {
        return { status, juce::MemoryBlock (content.toRawUTF8(), content.getNumBytesAsUTF8()), 0 };
    }

    // Register a route before the client asks for it: the two tables are filled under two separate
    // holds of the lock.
    void serve (const juce::String& path, Response response, Delivery delivery)
    {
        serve (path, std::move (response));
        const juce::ScopedLock held (lock);
        deliveries[path] = std::move (delivery);
    }

    LoopbackHttpServer() : juce::Thread ("loopback http")
    {
        // Loopback requests must never go through a proxy from the environment.
        ::setenv ("no_proxy", "127.0.0.1,localhost", 1);
        ::setenv ("NO_PROXY", "127.0.0.1,localhost", 1);
        // A client that gives up mid-answer must cost a failed write, not the test process.
        ::signal (SIGPIPE, SIG_IGN);
        // Port 0 lets the system pick a free one, so test processes running side by side do not
        // collide. If the bind fails, the thread never starts.
        if (listener.createListener (0, "127.0.0.1"))
            startThread();
    }

    ~LoopbackHttpServer() override
    {
        // The flag goes up first so that the body loops in `answer` stop; closing the listener
        // then ends the wait for a connection in `run`. The 5 seconds outlast the 2 seconds a read
        // may wait for a silent client.
        signalThreadShouldExit();
        listener.close();
        stopThread (5000);
    }

    // Replaces the response only: a `Delivery` set earlier for the same path stays in force.
    void serve (const juce::String& path, Response response)
    {
        const juce::ScopedLock held (lock);
        // Held by shared pointer, so an answer under way keeps its response alive when a test
        // replaces the route.
        routes[path] = std::make_shared<Response> (std::move (response));
    }

    juce::String urlFor (const juce::String& path) const
    {
        return "http://127.0.0.1:" + juce::String (listener.getBoundPort()) + path;
    }

    /** A port on which nothing listens (it was just bound and closed). */
    static int closedPort()
    {
        juce::StreamingSocket socket;
        socket.createListener (0, "127.0.0.1");
        const auto port = socket.getBoundPort();
        socket.close();
        return port;
    }

private:
    void run() override
    {
        while (! threadShouldExit())
        {
            // Owned here: the socket closes at the end of each pass, which fits the "Connection:
            // close" that the header announces.
            std::unique_ptr<juce::StreamingSocket> connection (listener.waitForNextConnection());
            if (connection == nullptr)
                return;
            answer (*connection);
        }
    }

    void answer (juce::StreamingSocket& connection)
    {
        juce::String request;
        char byte = 0;
        // Reads byte by byte up to the blank line that ends the headers. A client silent for 2
        // seconds is dropped without an answer; a request that reaches 8192 characters is answered
        // from what has arrived.
        while (! request.endsWith ("\r\n\r\n") && request.length() < 8192)
        {
            if (connection.waitUntilReady (true, 2000) != 1 || connection.read (&byte, 1, true) != 1)
                return;
            request += juce::String::charToString (static_cast<juce::juce_wchar> (static_cast<unsigned char> (byte)));
        }

        // The path is what stands between the first two spaces of the request line: "GET /a.wav
        // HTTP/1.0" gives "/a.wav". A query string stays part of the key.
        const auto path = request.upToFirstOccurrenceOf ("\r\n", false, false).fromFirstOccurrenceOf (" ", false, false).upToFirstOccurrenceOf (" ", false, false);
        std::shared_ptr<Response> response;
        Delivery delivery;
        {
            const juce::ScopedLock held (lock);
            if (auto found = routes.find (path); found != routes.end())
                response = found->second;
            if (auto found = deliveries.find (path); found != deliveries.end())
                delivery = found->second;
        }
        if (response == nullptr)
            response = std::make_shared<Response> (Response { 404, juce::MemoryBlock ("not found", 9), 0 });

        // A `zeroBytes` above 0 wins over `body`, here and in the choice of loop below, so the
        // announced length matches what is sent.
        const auto length = response->zeroBytes > 0 ? response->zeroBytes : static_cast<juce::int64> (response->body.getSize());
        const auto head = "HTTP/1.0 " + juce::String (response->status) + (response->status == 200 ? " OK" : " Error")
                          + "\r\nContent-Type: application/octet-stream\r\nContent-Length: " + juce::String (length)
                          + (delivery.location.isNotEmpty() ? "\r\nLocation: " + delivery.location : juce::String())
                          + "\r\nConnection: close\r\n\r\n";
        if (! writeAll (connection, head.toRawUTF8(), (int) head.getNumBytesAsUTF8()))
            return;

        if (response->zeroBytes > 0)
        {
            // One 64 KiB block is sent again and again, so a huge body costs no memory to match.
            // 150000 bytes go out as 65536, 65536 and 18928.
            juce::HeapBlock<char> zeros (65536, true);
            for (juce::int64 sent = 0; sent < response->zeroBytes && ! threadShouldExit();)
            {
                const auto n = static_cast<int> (std::min<juce::int64> (65536, response->zeroBytes - sent));
                if (! writeAll (connection, zeros.get(), n))
                    return;
                sent += n;
            }
        }
        else if (delivery.trickleIntervalMs > 0)
        {
            const auto* bytes = static_cast<const char*> (response->body.getData());
            for (size_t i = 0; i < response->body.getSize() && ! threadShouldExit(); ++i)
            {
                if (! writeAll (connection, bytes + i, 1))
                    return;
                // A thread's `wait`, unlike a sleep, ends early when `stopThread` notifies it, so
                // a long interval does not delay the destructor.
                wait (delivery.trickleIntervalMs);
            }
        }
        else
        {
            writeAll (connection, static_cast<const char*> (response->body.getData()), (int) response->body.getSize());
        }
    }

    // A socket may take only part of the data, so this goes on from where the last write ended. A
    // write of 0 counts as failure, or the loop could spin; a size of 0 succeeds without writing.
    static bool writeAll (juce::StreamingSocket& connection, const char* data, int size)
    {
        for (int done = 0; done < size;)
        {
            const auto written = connection.write (data + done, size - done);
            if (written <= 0)
                return false;
            done += written;
        }
        return true;
    }

    juce::StreamingSocket listener;
    juce::CriticalSection lock;
    std::map<juce::String, std::shared_ptr<Response>> routes;
    std::map<juce::String, Delivery> deliveries;
};
} // namespace tulo::test
