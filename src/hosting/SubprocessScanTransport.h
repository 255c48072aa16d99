#pragma once

#include "hosting/IPluginScanTransport.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <sys/types.h>

namespace tulo
{
/** Examines files in one scanner worker process at a time (a copy of the program's own
    executable), one request at a time, with a time-out and a cancel flag.

    Called by one scan thread at a time; the coordinator's callbacks run on the framework's
    connection thread. */
class SubprocessScanTransport : public IPluginScanTransport
{
public:
    /** The coordinating end of one worker: starts the process and holds its connection,
        speaking the framework's worker protocol (the worker side is the framework's), keeps
        the last reply and whether the connection was lost, and wakes the waiting scan thread.

        It makes the worker's two pipes itself, owner-only by their own mode, and starts the
        process itself, so it knows the worker's process id from the start. Each worker has
        its own pipes, connection thread and keep-alive thread; nothing is shared between
        workers. */
    class Superprocess final : private juce::InterprocessConnection, private juce::Thread
    {
    public:
        /** The framework's connection time-out, which the worker uses too. */
        static constexpr int connectionTimeoutMs = 8000;

        Superprocess();
        ~Superprocess() override;

        /** Starts the worker with its output going nowhere; false when the pipes could not be
            made, the process not started or the worker not reached. */
        bool launch (const juce::File& executable);

        /** False when the worker is gone or the request could not be written. */
        bool send (const juce::MemoryBlock& request);

        /** Connection threads: a reply, and the end of the connection. */
        void handleMessageFromWorker (const juce::MemoryBlock& message);
        void handleConnectionLost();

        /** The pipe name on the worker's command line. */
        const juce::String& getPipeName() const noexcept { return pipeName; }

        bool launched = false;
        std::mutex replyLock;
        juce::WaitableEvent wakeUp;
        juce::MemoryBlock reply;
        bool crashed = false;
        /** The worker's process id as its start returned it; 0 before a start. */
        pid_t workerPid = 0;

    private:
        void connectionMade() override {}
        void connectionLost() override { handleConnectionLost(); }
        void messageReceived (const juce::MemoryBlock& message) override;
        /** The keep-alive: a ping every second, and the connection lost when the worker has
            been silent for the time-out. */
        void run() override;

        bool makePipes();
        pid_t spawnWorker (const juce::File& executable) const;

        juce::String pipeName;
        std::atomic<int> secondsLeft { connectionTimeoutMs / 1000 + 1 };
    };

    /** The cancel flag may be null (never cancelled). */
    SubprocessScanTransport (const std::atomic<bool>* cancelFlag, juce::File executable);
    ~SubprocessScanTransport() override;

    int scanOne (const juce::String& formatName, const juce::String& fileOrIdentifier, int timeoutMs, juce::OwnedArray<juce::PluginDescription>& results) override;
    void close() override;
    bool launch() override;

    /** The current worker's process id; 0 without one. For diagnostics and tests. */
    pid_t workerProcessId() const noexcept { return coordinator != nullptr ? coordinator->workerPid : 0; }

    /** The program's own executable, which workers run. */
    static juce::File ownExecutable();

private:
    static void destroy (std::unique_ptr<Superprocess> old);

    const std::atomic<bool>* cancelFlag;
    const juce::File executable;
    std::unique_ptr<Superprocess> coordinator;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SubprocessScanTransport)
};
} // namespace tulo
