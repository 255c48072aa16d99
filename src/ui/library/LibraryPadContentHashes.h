#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace tulo::library
{
class LibraryStore;
}

namespace tulo
{
class IPadManager;

/** Library samples put on pads before the library knew their content hash: each such pad gets
    the hash once the analysis has it, unless the pad's sample changed meanwhile. At most one
    waiting entry per pad. Message thread. */
class LibraryPadContentHashes
{
public:
    struct PendingPadHash
    {
        int pad = -1;
        int64_t sampleId = -1;
        juce::String padSampleId;
    };

    LibraryPadContentHashes (library::LibraryStore* store, IPadManager& pads);

    void onPadSampleAssigned (int pad, int64_t sampleId, juce::String padSampleId);
    /** Copies the hashes the store now knows; keeps the entries still waiting on the analysis. */
    void reconcilePadContentHashes();

    const std::vector<PendingPadHash>& getPendingPadHashes() const noexcept { return pending; }

private:
    library::LibraryStore* store = nullptr;
    IPadManager& pads;
    std::vector<PendingPadHash> pending;
};
} // namespace tulo
