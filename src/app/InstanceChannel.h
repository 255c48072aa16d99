#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>

namespace tulo
{
/** The running program's local socket (a file in the settings folder): a second start hands
    its command line over through it and ends, where the framework's own hand-over does
    nothing on Linux. The listening thread only reads; the command line reaches the message
    thread as a posted call. */
class InstanceChannel final : private juce::Thread
{
public:
    /** Sends the command line to the instance listening on the socket; false when none is. */
    static bool handOver (const juce::File& socketFile, const juce::String& commandLine);

    /** Listens on the socket (a left-over socket file of a dead instance is replaced). */
    InstanceChannel (const juce::File& socketFile, std::function<void (const juce::String&)> onCommandLine);
    ~InstanceChannel() override;

    bool isListening() const noexcept { return serverSocket >= 0; }

private:
    struct Receiver;

    void run() override;

    juce::File socketFile;
    std::shared_ptr<Receiver> receiver;
    int serverSocket = -1;

    JUCE_DECLARE_NON_COPYABLE (InstanceChannel)
};
} // namespace tulo
