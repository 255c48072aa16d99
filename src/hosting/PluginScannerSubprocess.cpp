/*
 * Serves scan requests inside the worker process, one at a time. The connection thread queues each
 * message in `incoming` under `incomingMutex`; the scan thread takes it out, examines it under
 * `scanMutex`, and either replies or moves it to `deferred`. Deferred requests are finished on the
 * message thread by the async update, which takes the same `scanMutex`, so the two threads cannot
 * scan or touch `deferred` together. A request that names an unknown format is still answered,
 * with an empty list.
 */
#include "hosting/PluginScannerSubprocess.h"

#include "hosting/ScanProtocol.h"

#include <csignal>
#include <optional>
#include <unistd.h>

namespace tulo
{
namespace
{
    void onFatalSignal (int)
    {
        // Nothing else is safe here: no exit handlers, destructors or stream flushing.
        _exit (PluginScannerSubprocess::fatalSignalExitCode);
    }
} // namespace

void PluginScannerSubprocess::installFatalSignalHandlers()
{
    struct sigaction action = {};
    action.sa_handler = onFatalSignal;
    sigemptyset (&action.sa_mask);
    for (const auto signalNumber : { SIGSEGV, SIGABRT, SIGILL, SIGFPE })
        sigaction (signalNumber, &action, nullptr);
}

PluginScannerSubprocess::PluginScannerSubprocess()
{
    installFatalSignalHandlers();
    formats.add (new juce::VST3PluginFormat());
}

PluginScannerSubprocess::~PluginScannerSubprocess()
{
    // The thread uses `formats`, which is declared after `scanThread` and so destroyed before it;
    // it must therefore end here. With -1 there is no time limit, so a scan under way finishes
    // first. The update is cancelled last because the thread may trigger one until it stops.
    scanThread.stopThread (-1);
    cancelPendingUpdate();
}

void PluginScannerSubprocess::handleMessageFromCoordinator (const juce::MemoryBlock& message)
{
    if (message.isEmpty())
        return;

    {
        const std::lock_guard<std::mutex> lock (incomingMutex);
        incoming.push_back (message);
    }
    if (! scanThread.isThreadRunning())
        scanThread.startThread();
    // Needed even when the thread already runs, as it sleeps without a time limit once the queue
    // is empty. A notify that arrives just before the wait is remembered, so the message queued
    // above is not missed.
    scanThread.notify();
}

PluginScannerSubprocess::ScanThread::ScanThread (PluginScannerSubprocess& owner)
    : juce::Thread ("tulo-scan-worker"), worker (owner)
{
}

void PluginScannerSubprocess::ScanThread::run()
{
    while (! threadShouldExit())
    {
        // Moved out of the queue so that `incomingMutex` is free during the scan and the
        // connection thread can go on queueing.
        std::optional<juce::MemoryBlock> request;
        {
            const std::lock_guard<std::mutex> lock (worker.incomingMutex);
            if (! worker.incoming.empty())
            {
                request = std::move (worker.incoming.front());
                worker.incoming.pop_front();
            }
        }
        if (request.has_value())
            worker.serve (*request);
        else
            wait (-1);
    }
}

void PluginScannerSubprocess::serve (const juce::MemoryBlock& request)
{
    const std::lock_guard<std::mutex> lock (scanMutex);
    juce::OwnedArray<juce::PluginDescription> found;
    if (doScan (request, found))
    {
        reply (found);
        return;
    }
    deferred.push_back (request);
    triggerAsyncUpdate();
}

void PluginScannerSubprocess::handleConnectionLost()
{
    // The coordinator closed, died or stopped answering: a worker never outlives it.
    _exit (0);
}

void PluginScannerSubprocess::handleAsyncUpdate()
{
    for (;;)
    {
        const std::lock_guard<std::mutex> lock (scanMutex);
        if (deferred.empty())
            return;

        juce::OwnedArray<juce::PluginDescription> found;
        // The result needs no check: on the message thread doScan() has no reason to defer.
        doScan (deferred.front(), found);
        reply (found);
        deferred.pop_front();
    }
}

bool PluginScannerSubprocess::doScan (const juce::MemoryBlock& request, juce::OwnedArray<juce::PluginDescription>& found)
{
    juce::String formatName, fileOrIdentifier;
    scanProtocol::readRequest (request, formatName, fileOrIdentifier);
    if (request.isEmpty() || formatName.isEmpty())
        return true;

    juce::AudioPluginFormat* format = nullptr;
    for (auto* candidate : formats)
        if (candidate->getName() == formatName)
        {
            format = candidate;
            break;
        }
    if (format == nullptr)
        return true;

    juce::PluginDescription pattern;
    pattern.fileOrIdentifier = fileOrIdentifier;
    pattern.uniqueId = pattern.deprecatedUid = 0;

    const auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    const auto onMessageThread = messageManager != nullptr && messageManager->isThisTheMessageThread();
    // False leaves `found` untouched and makes serve() queue the request for the message thread.
    if (! onMessageThread && format->requiresUnblockedMessageThreadDuringCreation (pattern))
        return false;

    format->findAllTypesForFile (found, fileOrIdentifier);
    return true;
}

void PluginScannerSubprocess::reply (const juce::OwnedArray<juce::PluginDescription>& found)
{
    sendMessageToCoordinator (scanProtocol::makeReply (found));
}
} // namespace tulo
