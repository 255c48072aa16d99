#pragma once

#include "project/format/LoadResult.h"

#include <vector>

namespace tulo::project
{
/** A flat folder of WAV files named by the content hash of their own bytes, shared by every
    project, so one sample used by many projects is stored once. Any thread may call it; an
    entry file is only ever replaced whole, by an atomic rename, and no path it touches lies
    outside the root. */
class SharedSampleStore
{
public:
    struct Entry
    {
        juce::String name; // the hash; empty for a temporary file
        juce::int64 sizeBytes = 0;
        juce::int64 createdMs = 0;
        juce::int64 modifiedMs = 0;
        juce::String path;
        bool isTemp = false;
    };

    /** An empty root means no store. */
    explicit SharedSampleStore (juce::File storeRoot) : root (std::move (storeRoot)) {}

    static bool isValidHash (const juce::String& hash);

    /** root / (hash + ".wav"); no file at all for a hash that is not valid, so a name from a
        file can never lead out of the root. */
    juce::File entryFile (const juce::String& hash) const;
    /** True when the root is set and is a folder, created with its parents when missing. */
    bool ensureFolder() const;

    LoadResult writeEntry (const juce::String& hash, const juce::MemoryBlock& bytes) const;
    /** On failure `out` is left empty. */
    LoadResult readEntry (const juce::String& hash, juce::int64 expectedBytes, juce::MemoryBlock& out) const;
    std::vector<Entry> listEntries() const;
    LoadResult deleteEntries (const juce::StringArray& hashes) const;
    /** Deletes a leftover temporary file, only one directly in the root (links and ".."
        resolved) and named as the store names its temporaries. */
    LoadResult deleteTemp (const juce::File& file) const;
    /** Refreshes a modification time more than a day old, so entries in use look recent. */
    static void touch (const juce::File& file);

    const juce::File& getRoot() const noexcept { return root; }

private:
    juce::File makeTempFile (const juce::String& hash) const;

    juce::File root;
};
} // namespace tulo::project
