/*
 * Saves and restores the processor's state for the host, which may call from any thread while the
 * project tree belongs to the message thread. A save is captured on the message thread and falls
 * back to cached bytes when that fails. A restore is decoded on the calling thread, then applied
 * on the message thread, or queued while rendering is suspended or the handoff does not run;
 * applyQueuedRestore picks up a queued one. Both routes end in applyRestoredState. The queue is
 * shared between threads under its own lock.
 */
#include "processor/PluginProcessor.h"
#include "processor/PluginProcessorHostParts.h"

#include "edit/InstrumentController.h"
#include "engine/AudioEngine.h"
#include "midi/MessageThreadHandoff.h"
#include "processor/ChannelRoutingModel.h"
#include "processor/HostParamBridge.h"
#include "processor/ProjectHostStateDocument.h"
#include "processor/SpinWord.h"
#include "project/document/ProjectDocument.h"
#include "project/document/ProjectFolders.h"
#include "project/format/ContainerReader.h"
#include "project/format/PadSourceReference.h"
#include "project/format/ProjectBundle.h"
#include "project/format/ProjectContainer.h"
#include "project/format/ProjectSerializer.h"
#include "project/format/StateMigration.h"
#include "state/Identifiers.h"

#include <mutex>

namespace ids = tulo::ids;
using tulo::project::LoadResult;
using Handoff = tulo::util::MessageThreadHandoff;

namespace
{
/** Raised for the whole of a host-state call, lowered on every way out. */
struct StateOperation
{
    // A depth count rather than a flag, so nested calls keep the mark raised until the outermost
    // one ends.
    explicit StateOperation (tulo::HostParamBridge& b) : bridge (b) { ++bridge.stateOperationDepth; }
    ~StateOperation() { --bridge.stateOperationDepth; }
    tulo::HostParamBridge& bridge;
};
} // namespace

//==============================================================================
void PluginProcessor::createHostState()
{
    hostState = std::make_unique<HostStateParts> (*this);
}

void PluginProcessor::attachHostStateToDocument()
{
    hostStateDocument = std::make_unique<tulo::ProjectHostStateDocument> (*projectDocument, [this]
                                                                          { return renderGate.isSuspended(); });
    // A host that asks while the message thread cannot answer gets these bytes.
    juce::MemoryBlock seed;
    projectDocument->serializeToMemory (seed);
}

void PluginProcessor::releaseHostState()
{
    hostState->trigger.cancelPendingUpdate();
}

void PluginProcessor::setHostStateDocument (std::unique_ptr<tulo::HostStateDocument> document)
{
    jassert (document != nullptr);
    // The old document's bytes are taken before it is destroyed and given to the new one only if
    // that has none, so a host asking right after the swap can still get the last chunk.
    auto cached = hostStateDocument != nullptr ? hostStateDocument->getCachedChunk() : nullptr;
    hostStateDocument = std::move (document);
    if (hostStateDocument->getCachedChunk() == nullptr)
        hostStateDocument->setCachedChunk (std::move (cached));
}

std::optional<juce::String> PluginProcessor::takePendingNotice()
{
    const std::scoped_lock lock (hostState->noticeLock);
    return std::exchange (hostState->pendingNotice, std::nullopt);
}

bool PluginProcessor::isRestoreQueued() const
{
    const std::scoped_lock lock (hostState->queueLock);
    return hostState->queued != nullptr;
}

void PluginProcessor::reportLatency (int latency)
{
    // While another thread waits inside setStateInformation, the message thread holds its latency
    // report back. The waiting thread sends it afterwards; a later report replaces an earlier one,
    // so only the last is sent.
    if (hostState != nullptr && hostState->deferHostNotifications.load() && juce::MessageManager::existsAndIsCurrentThread())
    {
        hostState->pendingLatency = latency;
        return;
    }
    if (latency != getLatencySamples())
        setLatencySamples (latency);
}

// Missing audio comes first, then a newer format, then a migration. The first two are joined when
// both apply, while a migration is mentioned only when neither does. A migrated file of format 3
// gives "Project updated from format v3."; with none of the three the result is empty.
juce::String PluginProcessor::composeRestoreNotice (int sourceFormatVersion, bool migrated, bool savedByNewer, const juce::String& missingAudioSummary, const juce::String& projectName)
{
    const auto newer = "\"" + projectName + "\" was saved by a newer Tulo. Newer features were kept in the file but not applied by this build. Saving keeps them.";
    if (missingAudioSummary.isNotEmpty())
        return savedByNewer ? missingAudioSummary + " " + newer : missingAudioSummary;
    if (savedByNewer)
        return newer;
    if (migrated)
        return "Project updated from format v" + juce::String (sourceFormatVersion) + ".";
    return {};
}

//==============================================================================
void PluginProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const StateOperation operation (*hostParamBridge);
    destData.reset();

    // Starts as a failure, so an early return for a queued restore and a handoff that never runs
    // both lead to the cache below.
    auto result = LoadResult::failure ("fetch did not run");
    const auto outcome = Handoff::run ([this, &destData, &result]
                                       {
                                           // A restore waiting for its turn is the state the host handed over last.
                                           if (isRestoreQueued())
                                               return;
                                           result = hostStateDocument->captureHostState (destData, 0); });
    juce::ignoreUnused (outcome);

    // The tree belongs to the message thread: whatever it could not give, the cache gives.
    if (! result.ok)
    {
        // Bytes from a capture that failed partway are discarded; without a cached chunk the host
        // receives an empty block.
        destData.reset();
        if (const auto cached = hostStateDocument->getCachedChunk())
            destData = *cached;
    }
}

void PluginProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const StateOperation operation (*hostParamBridge);
    const auto size = static_cast<size_t> (juce::jmax (0, sizeInBytes));

    tulo::project::ProjectBundle bundle;
    if (const auto xml = getXmlFromBinary (data, sizeInBytes))
    {
        // XML with another root tag is ignored without a notice, and the current state stays.
        if (! xml->hasTagName (ids::projectState.toString()))
            return;
        bundle.state = juce::ValueTree::fromXml (*xml);
        bundle.embedSettings = bundle.state.getChildWithName (ids::settings).isValid();
        bundle.engineRate = 0.0;
        // The framework's XML form carries no format version: its layout tells.
        bundle.formatVersion = bundle.minReaderVersion = tulo::project::formatVersionOfLayout (bundle.state);
    }
    else
    {
        const auto store = tulo::project::audioStoreFolder();
        const auto decoded = tulo::project::decodeBundleBytes (bundle, data, data == nullptr ? 0 : size, store == juce::File() ? nullptr : &store);
        if (! decoded.ok)
        {
            hostState->setNotice (decoded.message + "\nUpdate Tulo to open it.");
            if (juce::MessageManager::existsAndIsCurrentThread())
                hostStateDocument->notifyLoadFinished (decoded);
            else
                juce::MessageManager::callAsync ([weak = juce::WeakReference<PluginProcessor> (this), decoded]
                                                 {
                                                     // The processor may be deleted before this runs; the
                                                     // weak reference then gives null and the call is
                                                     // dropped.
                                                     if (auto* p = weak.get())
                                                         p->getHostStateDocument().notifyLoadFinished (decoded); });
            return;
        }
    }

    // A queued restore outlives this call, and the host's buffer need not, so the bytes are
    // copied.
    juce::MemoryBlock bytes (data, data == nullptr ? 0 : size);
    const auto onMessageThread = Handoff::runsInline();
    // A latency left over from an earlier restore must not be sent for this one.
    hostState->pendingLatency.reset();

    auto queue = [this, &bundle, &bytes]
    {
        // Captures meanwhile hand out the restored state.
        std::shared_ptr<const juce::MemoryBlock> chunk;
        // Container bytes can be cached as they came. XML bytes are not a container, so the state
        // is encoded into one first, and this must happen before the bundle is moved into the
        // queue.
        if (tulo::project::isContainerSignature (bytes.getData(), bytes.getSize()))
            chunk = std::make_shared<const juce::MemoryBlock> (bytes);
        else
        {
            tulo::project::ProjectBundle copy;
            copy.state = bundle.state.createCopy();
            copy.embedSettings = bundle.embedSettings;
            juce::MemoryBlock encoded;
            if (tulo::project::encodeBundleToMemory (copy, encoded).ok)
                chunk = std::make_shared<const juce::MemoryBlock> (std::move (encoded));
        }
        {
            const std::scoped_lock lock (hostState->queueLock);
            // The queue holds one restore: a newer one replaces one still waiting, so the host's
            // last state wins.
            hostState->queued = std::make_unique<QueuedHostRestore> (QueuedHostRestore { std::move (bundle), std::move (bytes) });
        }
        if (chunk != nullptr)
            hostStateDocument->setCachedChunk (std::move (chunk));
        hostState->trigger.triggerAsyncUpdate();
    };

    if (renderGate.isSuspended())
    {
        queue();
        return;
    }

    auto ran = false;
    const auto outcome = Handoff::run ([&]
                                       {
                                           if (renderGate.isSuspended())
                                               return; // suspended meanwhile: it waits for the resume
                                           ran = true;
                                           applyRestoredState (bundle, bytes.getData(), bytes.getSize(), onMessageThread, ! onMessageThread); });

    // Either rendering was suspended in the meantime or the handoff did not run the work. The
    // bundle has not been applied, so it can still be moved into the queue.
    if (! ran)
    {
        queue();
    }
    else if (outcome == Handoff::ranOnMessageThread)
    {
        // What the message thread held back from the host while this thread waited.
        if (const auto latency = std::exchange (hostState->pendingLatency, std::nullopt); latency.has_value() && *latency != getLatencySamples())
            setLatencySamples (*latency);
        hostParamBridge->flushDeferredNotifications();
    }
}

void PluginProcessor::applyQueuedRestore()
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (renderGate.isSuspended())
        return; // the housekeeping tick tries again once rendering resumes

    std::unique_ptr<QueuedHostRestore> next;
    {
        const std::scoped_lock lock (hostState->queueLock);
        // Taken out under the lock but applied after its release, so a thread that checks or fills
        // the queue does not wait for the whole restore. The move leaves null, so isRestoreQueued
        // turns false before the project is read.
        next = std::move (hostState->queued);
    }
    if (next != nullptr)
        applyRestoredState (next->bundle, next->bytes.getData(), next->bytes.getSize(), true, false);
}

// The work itself runs on the message thread; onMessageThread tells whether the request also came
// from there. callerWaits is true when another thread is blocked on the result, and latency
// reports are then held back. A host call on the message thread passes true and false, one from
// elsewhere false and true.
LoadResult PluginProcessor::applyRestoredState (tulo::project::ProjectBundle& bundle, const void* data, size_t size, bool onMessageThread, bool callerWaits)
{
    JUCE_ASSERT_MESSAGE_THREAD
    // A macro waiting for its target belongs to the state being replaced.
    if (midiAssign != nullptr)
        midiAssign->flushPending();
    auto& document = *hostStateDocument;
    document.beginRestore();
    hostState->deferHostNotifications.store (callerWaits);

    tulo::project::ReadReport report;
    // The reader swaps pad audio and rebuilds the engine's chains: the output fades out and
    // the audio thread renders silence while it does, instead of reading them half changed.
    // It rebinds the host parameters too, announcing their values only when on this thread.
    const auto result = tulo::project::ProjectSerializer::read (bundle, *this, &report, onMessageThread, &projectSwapGate);
    if (result.ok)
    {
        midiMappingPusher->push();
        requestReprepareIfRateChanged();
        // The host's project is the whole machine: pads it keeps empty stay empty.
        clearStockKitLoadPending();
    }

    if (result.ok)
    {
        document.keepReadReport (report);
        const auto notice = composeRestoreNotice (report.formatVersion, report.updated, report.newerFormat, tulo::project::missingAudioMessage (report), bundle.name);
        if (notice.isNotEmpty())
            hostState->setNotice (notice);
    }

    // Lowered before endRestore, so a latency reported from here on is no longer held back.
    hostState->deferHostNotifications.store (false);
    document.endRestore (result);

    // Only a successful read replaces the cached bytes here, so a failed restore leaves an
    // existing chunk in place.
    if (result.ok && tulo::project::isContainerSignature (data, size))
        document.setCachedChunk (std::make_shared<const juce::MemoryBlock> (data, size));
    // A host that asks while the message thread is busy always has bytes to get.
    if (document.getCachedChunk() == nullptr)
    {
        juce::MemoryBlock seed;
        if (projectDocument->serializeToMemory (seed).ok && document.getCachedChunk() == nullptr)
            document.setCachedChunk (std::make_shared<const juce::MemoryBlock> (std::move (seed)));
    }
    return result;
}

// Compares the engine's rate setting with the running rate; a difference of up to 0.5 counts as
// equal. With 48000 set and 44100 running it is 3900, so a preparation is requested, which
// reprepareIfRequested serves from the housekeeping tick.
void PluginProcessor::requestReprepareIfRateChanged()
{
    if (std::abs (static_cast<double> (audioEngine->getSp1200SampleRate()) - getEngineRate()) > 0.5)
        renderGate.requestReprepare();
}
