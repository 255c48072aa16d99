/*
 * Supplies the host with the encoded project state and keeps the last good encoding as a cached
 * chunk. Captures and restores run on the message thread, while the cache and its generation
 * number are guarded by cacheLock. Each finished restore drops the chunk and raises the
 * generation, then tells the listeners.
 */
#include "processor/TreeHostStateDocument.h"

#include <juce_events/juce_events.h>

#include <algorithm>

namespace tulo
{
TreeHostStateDocument::TreeHostStateDocument (Encoder encodeProject, std::function<bool()> isRenderingSuspended)
    : encode (std::move (encodeProject)),
      renderingSuspended (std::move (isRenderingSuspended))
{
}

project::LoadResult TreeHostStateDocument::copyCached (juce::MemoryBlock& destination) const
{
    // Holding the shared pointer keeps the block alive even if the cache is replaced during the
    // copy.
    const auto chunk = getCachedChunk();
    if (chunk == nullptr)
        return project::LoadResult::failure ("no cached state");
    destination = *chunk; // copied outside the lock: the block never changes
    return project::LoadResult::success();
}

project::LoadResult TreeHostStateDocument::captureHostState (juce::MemoryBlock& destination, int)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (renderingSuspended() && getCachedChunk() != nullptr)
        return copyCached (destination);

    if (isRestoreOpen())
    {
        // During a restore the project may be half loaded, so the chunk from before is preferred.
        // Without one the project is encoded, but the result is not cached.
        if (copyCached (destination).ok)
            return project::LoadResult::success();
        return encode (destination);
    }

    // Read before encoding, so that a restore ending in between shows up as a different number and
    // the outdated chunk is not stored.
    const auto before = getGeneration();
    auto result = encode (destination);
    if (result.ok)
    {
        auto chunk = std::make_shared<const juce::MemoryBlock> (destination);
        const std::scoped_lock lock (cacheLock);
        // A restore that finished meanwhile owns the cache now.
        if (generation == before)
            cached = std::move (chunk);
    }
    return result;
}

std::shared_ptr<const juce::MemoryBlock> TreeHostStateDocument::getCachedChunk() const
{
    const std::scoped_lock lock (cacheLock);
    return cached;
}

void TreeHostStateDocument::setCachedChunk (std::shared_ptr<const juce::MemoryBlock> chunk)
{
    const std::scoped_lock lock (cacheLock);
    cached = std::move (chunk);
}

juce::uint64 TreeHostStateDocument::getGeneration() const
{
    const std::scoped_lock lock (cacheLock);
    return generation;
}

void TreeHostStateDocument::beginRestore()
{
    JUCE_ASSERT_MESSAGE_THREAD
    ++restoreDepth;
}

void TreeHostStateDocument::endRestore (const project::LoadResult& result)
{
    JUCE_ASSERT_MESSAGE_THREAD
    jassert (restoreDepth > 0);
    // Restores may nest. The clamp keeps an unmatched call from driving the depth below zero where
    // jassert is compiled out.
    restoreDepth = juce::jmax (0, restoreDepth - 1);
    {
        const std::scoped_lock lock (cacheLock);
        cached.reset();
        ++generation;
    }
    // Called after the lock's scope has ended, so a listener can ask for the cached chunk without
    // meeting a held lock.
    notifyLoadFinished (result);
}

void TreeHostStateDocument::addListener (Listener* listener)
{
    if (listener != nullptr && std::find (listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back (listener);
}

void TreeHostStateDocument::removeListener (Listener* listener)
{
    listeners.erase (std::remove (listeners.begin(), listeners.end(), listener), listeners.end());
}

template <typename Call>
void TreeHostStateDocument::callListeners (Call&& call)
{
    // A listener may remove itself (or another) while being told.
    const auto copy = listeners;
    // Walks the copy but checks the live list before each call, so a listener removed meanwhile is
    // skipped; one added meanwhile waits for the next notification.
    for (auto* listener : copy)
        if (std::find (listeners.begin(), listeners.end(), listener) != listeners.end())
            call (*listener);
}

void TreeHostStateDocument::notifyLoadFinished (const project::LoadResult& result)
{
    callListeners ([&result] (Listener& l)
                   { l.loadFinished (result); });
}

void TreeHostStateDocument::notifyNotice (int code, const juce::String& text)
{
    callListeners ([code, &text] (Listener& l)
                   { l.documentNotice (code, text); });
}
} // namespace tulo
