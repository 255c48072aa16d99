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
    /** The framework's coordinator for one worker: keeps the last reply and whether the
        connection was lost, and wakes the waiting scan thread. */
    class Superprocess : public juce::ChildProcessCoordinator
    {
    public:
        Superprocess() = default;
        ~Superprocess() override;

        /** Starts the worker with its output going nowhere and its pipes owner-only. */
        bool launch (const juce::File& executable);

        void handleMessageFromWorker (const juce::MemoryBlock& message) override;
        void handleConnectionLost() override;

        /** False when the worker is gone or the request could not be written. */
        bool send (const juce::MemoryBlock& request);

        bool launched = false;
        std::mutex replyLock;
        juce::WaitableEvent wakeUp;
        juce::MemoryBlock reply;
        bool crashed = false;
        /** The worker's process id, 0 when it could not be told. */
        pid_t workerPid = 0;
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
