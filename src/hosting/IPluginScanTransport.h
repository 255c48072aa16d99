#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace tulo
{
/** A channel through which single plug-in files are examined. Driven by one thread at a time. */
class IPluginScanTransport
{
public:
    enum Result
    {
        answered = 0,
        failed = 1, // no worker, the request could not be sent, or the worker was lost first
        timedOut = 2,
        cancelled = 3
    };

    virtual ~IPluginScanTransport() = default;

    /** Examines one file and appends what was found; one of the codes above. */
    virtual int scanOne (const juce::String& formatName, const juce::String& fileOrIdentifier, int timeoutMs, juce::OwnedArray<juce::PluginDescription>& results) = 0;
    /** Stops the current worker, if any. */
    virtual void close() = 0;
    /** Starts a fresh worker in place of the current one; false leaves the transport without one. */
    virtual bool launch() = 0;
};
} // namespace tulo
