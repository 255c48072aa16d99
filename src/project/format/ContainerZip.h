#pragma once

#include "project/format/LoadResult.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>
#include <vector>

namespace tulo::project
{
/** An open project container for reading, over a seekable stream it owns. It adds to the
    framework's zip reader what untrusted bytes need: the central directory's CRC-32 of each
    entry, and a cap on what all entries of one container may inflate to. Entry names are
    only ever looked up, never used as paths. */
class ContainerZip
{
public:
    explicit ContainerZip (std::unique_ptr<juce::InputStream> stream);

    int getNumEntries() const noexcept { return zip != nullptr ? zip->getNumEntries() : 0; }
    /** Exact, case-sensitive; a symbolic link entry is no entry. -1 when absent. */
    int indexOf (const juce::String& name) const;
    bool has (const juce::String& name) const { return indexOf (name) >= 0; }
    const juce::ZipFile::ZipEntry* entry (int index) const { return zip != nullptr ? zip->getEntry (index) : nullptr; }

    /** The entry's bytes. The block grows only as bytes arrive; more than the directory
        recorded, or than the caps allow, stops the read. With checkCrc the directory's
        CRC-32 must match ("zip entry damaged"). */
    LoadResult read (int index, juce::MemoryBlock& out, bool checkCrc);

private:
    struct DirectoryRecord
    {
        juce::String name;
        juce::uint32 crc = 0;
    };

    /** The central directory as this class reads it; none when a name is not UTF-8, which no
        writer of ours produces and the framework's reader does not expect. */
    std::optional<std::vector<DirectoryRecord>> readDirectory();

    std::unique_ptr<juce::InputStream> source;
    std::unique_ptr<juce::ZipFile> zip; // null: the container is unreadable
    std::vector<std::optional<juce::uint32>> directoryCrcs;
    juce::int64 inflatedBytes = 0;
};

/** One entry, checked against the directory's CRC-32. */
LoadResult readZipEntry (ContainerZip& zip, int index, juce::MemoryBlock& out);
} // namespace tulo::project
