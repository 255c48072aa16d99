/*
 * Declares a host-state object that turns the project into a memory block through a supplied
 * encoder and remembers the last chunk it was given. The chunk and its generation number sit
 * beside a mutex, while the restore depth, the report and the listener list have none of their
 * own.
 */
#pragma once

#include "processor/HostStateDocument.h"

#include <functional>
#include <mutex>
#include <vector>

namespace tulo
{
/** The host-state role over the bare project tree: encodes through the callable it is given
    and keeps the chunk cache, the restore depth and the listeners. */
class TreeHostStateDocument final : public HostStateDocument
{
public:
    using Encoder = std::function<project::LoadResult (juce::MemoryBlock&)>;

    TreeHostStateDocument (Encoder encodeProject, std::function<bool()> isRenderingSuspended);

    project::LoadResult captureHostState (juce::MemoryBlock& destination, int mode) override;
    std::shared_ptr<const juce::MemoryBlock> getCachedChunk() const override;
    void setCachedChunk (std::shared_ptr<const juce::MemoryBlock> chunk) override;

    void beginRestore() override;
    void endRestore (const project::LoadResult& result) override;
    bool isRestoreOpen() const override { return restoreDepth > 0; }

    void keepReadReport (const project::ReadReport& report) override { lastReport = report; }
    // A reference into this object: the next keepReadReport() changes what the caller sees through
    // it.
    const project::ReadReport& getLastReadReport() const noexcept { return lastReport; }

    void addListener (Listener* listener) override;
    void removeListener (Listener* listener) override;
    void notifyLoadFinished (const project::LoadResult& result) override;
    void notifyNotice (int code, const juce::String& text) override;

    juce::uint64 getGeneration() const;

private:
    project::LoadResult copyCached (juce::MemoryBlock& destination) const;

    Encoder encode;
    std::function<bool()> renderingSuspended;

    mutable std::mutex cacheLock;
    // Shared and const, so a reader that holds a chunk keeps it alive after another has replaced
    // it.
    std::shared_ptr<const juce::MemoryBlock> cached;
    juce::uint64 generation = 0;

    // A count, not a flag, so a restore can be open inside another one.
    int restoreDepth = 0;
    project::ReadReport lastReport;
    // Raw pointers, not owned.
    std::vector<Listener*> listeners;
    template <typename Call>
    void callListeners (Call&& call);

    JUCE_DECLARE_NON_COPYABLE (TreeHostStateDocument)
};
} // namespace tulo
