#pragma once

#include "project/format/LoadResult.h"
#include "project/format/ProjectBundle.h"

#include <functional>

namespace tulo::project
{
class ContainerZip;

/** Called with (done, total) as pads are read; may be empty. */
using ReadProgressCallback = std::function<void (int done, int total)>;

/** The read side's progress: done rises one step at a time, never beyond total. */
struct LoadProgress
{
    int done = 0;
    int total = 0;
    const ReadProgressCallback& callback;

    void advance (int steps);
    void settle (int value) { advance (value - done); }
};

/** True when the bytes begin with a zip's local header, "PK", 3, 4. */
bool isContainerSignature (const void* data, size_t size);

/** The bundle changes only on success; a bad pad is marked, never a failure of the read. */
LoadResult readBundleFromFile (ProjectBundle& out, const juce::File& file, const juce::File* sampleStoreRoot, const ReadProgressCallback& progress = {});
/** Only the file's "project.json": the header, state tree and pad records, no audio. The
    bundle changes only on success. */
LoadResult readManifestFromFile (ProjectBundle& out, const juce::File& file);
LoadResult decodeBundleBytes (ProjectBundle& out, const void* data, size_t size, const juce::File* sampleStoreRoot, const ReadProgressCallback& progress = {});
LoadResult readContainer (ContainerZip& zip, ProjectBundle& out, const juce::File* sampleStoreRoot, const ReadProgressCallback& progress);
} // namespace tulo::project
