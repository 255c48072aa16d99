#pragma once

#include "project/format/LoadResult.h"
#include "project/format/ReadReport.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace tulo
{
/** What the host's save and restore need of the open project: the chunk cache under its
    generation, the restore scope and the listeners told of loads and notices. The processor
    holds one; the project document takes the role over. */
class HostStateDocument
{
public:
    struct Listener
    {
        virtual ~Listener() = default;
        /** Message thread: a restore ended, or a chunk could not be read. */
        virtual void loadFinished (const project::LoadResult& result) = 0;
        /** Message thread: a notice the host-state restore posted. */
        virtual void documentNotice (int, const juce::String&) {}
    };

    virtual ~HostStateDocument() = default;

    /** Message thread. While rendering is suspended or a restore is open it copies the cached
        chunk (encoding without caching when there is none); otherwise it encodes the project
        and keeps the bytes as the cached chunk when no restore finished meanwhile. `mode` 0 is
        the self-contained form. */
    virtual project::LoadResult captureHostState (juce::MemoryBlock& destination, int mode) = 0;

    /** Any thread: the last chunk, shared and never changed; null when there is none. */
    virtual std::shared_ptr<const juce::MemoryBlock> getCachedChunk() const = 0;
    /** Any thread: replaces the cached chunk without touching the generation. */
    virtual void setCachedChunk (std::shared_ptr<const juce::MemoryBlock> chunk) = 0;

    /** Message thread: a restore opens and closes around replacing the project. Closing drops
        the cached chunk, advances the generation and tells the listeners. */
    virtual void beginRestore() = 0;
    virtual void endRestore (const project::LoadResult& result) = 0;
    virtual bool isRestoreOpen() const = 0;

    /** Message thread: the report of the last successful read. */
    virtual void keepReadReport (const project::ReadReport& report) = 0;

    virtual void addListener (Listener* listener) = 0;
    virtual void removeListener (Listener* listener) = 0;
    /** Message thread. */
    virtual void notifyLoadFinished (const project::LoadResult& result) = 0;
    virtual void notifyNotice (int code, const juce::String& text) = 0;
};
} // namespace tulo
