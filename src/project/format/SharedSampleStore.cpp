/*
 * Keeps audio bytes in one folder under their content hash, with each write going to a temporary
 * file that is then renamed over the entry. Writes and reads share a process-wide set of verified
 * paths: a path enters it after a successful write or a matching hash, and leaves it before its
 * entry is replaced or deleted or when a read finds other content. That set lets a repeated write
 * skip reading the file, while a read hashes what it loaded. Listing and deletion work on the same
 * folder and tell entries from temporaries by file name alone.
 */
#include "project/format/SharedSampleStore.h"

#include "project/document/ProjectFolders.h"
#include "project/format/ContainerLimits.h"
#include "project/format/FormatHelpers.h"

#include <atomic>
#include <filesystem>
#include <set>

namespace tulo::project
{
namespace
{
    constexpr juce::int64 kTouchAgeMs = 86400000; // a day

    /** Paths whose content matched their names in this process: a rewrite of such an entry
        costs a size check and no read. The lock is held only around set operations. */
    struct VerifiedSet
    {
        juce::CriticalSection lock;
        std::set<juce::String> paths;

        bool contains (const juce::String& path)
        {
            const juce::ScopedLock hold (lock);
            return paths.count (path) > 0;
        }

        void add (const juce::String& path)
        {
            const juce::ScopedLock hold (lock);
            paths.insert (path);
        }

        void remove (const juce::String& path)
        {
            const juce::ScopedLock hold (lock);
            paths.erase (path);
        }
    };

    // One set serves every store object in the process, so it is keyed by full path and two roots
    // holding the same hash stay apart. The function-local static is built on first use, which the
    // language makes thread-safe.
    VerifiedSet& verified()
    {
        static VerifiedSet set;
        return set;
    }

    // Computed once per process from the wall clock and the tick counter, so that two processes
    // sharing the folder are unlikely to start their temporary names at the same number. The
    // arithmetic is unsigned and may wrap.
    juce::uint32 processSeed()
    {
        static const auto seed = []
        {
            const auto mixed = static_cast<juce::uint64> (juce::Time::currentTimeMillis())
                               ^ static_cast<juce::uint64> (juce::Time::getHighResolutionTicks());
            return static_cast<juce::uint32> ((mixed * 25214903917ull + 11ull) >> 16);
        }();
        return seed;
    }

    std::atomic<juce::uint32> writeCounter { 0 };

    bool hashMatches (const juce::MemoryBlock& bytes, const juce::String& hash)
    {
        return contentHashHex (bytes) == hash;
    }

    /** The real path of a folder: links and ".." resolved; empty when it cannot be had. */
    std::filesystem::path realFolder (const juce::File& folder)
    {
        // The error_code overload reports failure without throwing. canonical needs an existing
        // path, so a missing folder ends up as the empty path.
        std::error_code error;
        auto real = std::filesystem::canonical (folder.getFullPathName().toStdString(), error);
        return error ? std::filesystem::path() : real;
    }
} // namespace

bool SharedSampleStore::isValidHash (const juce::String& hash)
{
    return isContentHashText (hash);
}

juce::File SharedSampleStore::entryFile (const juce::String& hash) const
{
    if (! isValidHash (hash) || root == juce::File())
        return {};
    return root.getChildFile (hash + ".wav");
}

bool SharedSampleStore::ensureFolder() const
{
    if (root == juce::File())
        return false;
    return root.isDirectory() || root.createDirectory().wasOk();
}

juce::File SharedSampleStore::makeTempFile (const juce::String& hash) const
{
    // The atomic counter gives each call in this process its own number, even when two threads
    // write the same hash. The sum wraps at 32 bits: seed 0xfffffffe with counter 3 gives 1. The
    // file lies in the root itself, so the later rename stays within one folder.
    const auto number = processSeed() + writeCounter.fetch_add (1);
    return root.getChildFile (hash + "_temp" + hex8 (number) + ".wav");
}

void SharedSampleStore::touch (const juce::File& file)
{
    const auto now = juce::Time::getCurrentTime();
    // A file modified 25 hours ago is refreshed and one modified 23 hours ago is left, which
    // spares a metadata write on each use. A time in the future gives a negative age and is left
    // too. The result of setting the time is ignored, so a failure here does not fail the read or
    // write around it.
    if (now.toMilliseconds() - file.getLastModificationTime().toMilliseconds() > kTouchAgeMs)
        file.setLastModificationTime (now);
}

// The caller must pass the hash of these very bytes: the hash is compared with a file already in
// place, not with the new bytes. An entry that is already there with the right content is kept and
// only touched.
LoadResult SharedSampleStore::writeEntry (const juce::String& hash, const juce::MemoryBlock& bytes) const
{
    if (! isValidHash (hash))
        return LoadResult::failure ("bad hash");
    if (bytes.isEmpty())
        return LoadResult::failure ("empty entry");
    if (! ensureFolder())
        return LoadResult::failure ("store unavailable");

    const auto target = entryFile (hash);
    const auto path = target.getFullPathName();
    const auto size = static_cast<juce::int64> (bytes.getSize());

    if (target.existsAsFile() && target.getSize() == size)
    {
        // Size and a verified path are enough here. A file of equal size changed by another
        // process goes unnoticed until readEntry hashes it and drops the path from the set.
        if (verified().contains (path))
        {
            touch (target);
            return LoadResult::success();
        }

        // First meeting with this file in the process: it is read whole and hashed once. An
        // unreadable or different file falls through and is replaced.
        juce::MemoryBlock existing;
        if (target.loadFileAsData (existing) && hashMatches (existing, hash))
        {
            verified().add (path);
            touch (target);
            return LoadResult::success();
        }
    }

    // Forgotten before anything is written, so that a failure on the way leaves the path
    // unverified and the next write checks the file again.
    verified().remove (path);
    const auto temp = makeTempFile (hash);

    {
        // The inner block closes the stream before the rename below, so the file is complete and
        // no longer held open when it is moved.
        juce::FileOutputStream stream (temp, 16384);
        // The stream opens an existing file at its end, so a leftover of the same name has to be
        // rewound and cut to nothing first.
        if (! stream.openedOk() || ! stream.setPosition (0) || stream.truncate().failed())
        {
            temp.deleteFile();
            return LoadResult::failure ("could not open a store temp");
        }

        if (! stream.write (bytes.getData(), bytes.getSize()))
        {
            stream.flush();
            temp.deleteFile();
            return LoadResult::failure ("store write failed");
        }

        // Writes are buffered, 16384 bytes at a time, so a full disk may show up only at the
        // flush. The status is therefore read after it, and its text is copied before the file is
        // removed.
        stream.flush();
        if (stream.getStatus().failed())
        {
            const auto reason = stream.getStatus().getErrorMessage();
            temp.deleteFile();
            return LoadResult::failure ("store write failed: " + reason);
        }
    }

    // One rename(2) over the old entry: readers see the old file or the new one, never none,
    // and a failed rename leaves the old entry as it was. (The framework's moves delete the
    // target first, and its replace does the same when the target is absent at its check,
    // which a second writer may change.)
    std::error_code renameError;
    std::filesystem::rename (temp.getFullPathName().toStdString(), path.toStdString(), renameError);
    const auto placed = ! renameError || (target.existsAsFile() && target.getSize() == size);
    // After a successful rename the temporary name no longer exists, so this matters only when the
    // rename failed.
    temp.deleteFile();

    if (! placed)
        return LoadResult::failure ("could not rename the store entry into place");

    verified().add (path);
    return LoadResult::success();
}

LoadResult SharedSampleStore::readEntry (const juce::String& hash, juce::int64 expectedBytes, juce::MemoryBlock& out) const
{
    out.reset();

    if (! isValidHash (hash))
        return LoadResult::failure ("bad hash");
    // Checked before the size is used for an allocation further down, so a wrong count from a
    // project cannot ask for an unbounded block.
    if (expectedBytes < 1 || expectedBytes > ContainerLimits::maxEntryBytes)
        return LoadResult::failure ("bytes out of range");
    if (root == juce::File())
        return LoadResult::failure ("no store");

    const auto file = entryFile (hash);
    if (! file.existsAsFile())
        return LoadResult::failure ("missing");
    if (file.getSize() != expectedBytes)
        return LoadResult::failure ("size mismatch");

    juce::FileInputStream stream (file);
    if (! stream.openedOk())
        return LoadResult::failure ("unreadable");

    // Read into a local block: `out` was emptied at the start and receives the bytes only after
    // length and hash have matched.
    juce::MemoryBlock bytes (static_cast<size_t> (expectedBytes));
    const auto read = stream.read (bytes.getData(), static_cast<size_t> (expectedBytes));
    if (read != expectedBytes)
        return LoadResult::failure ("short read");

    // The hash is computed on each read, also for a path in the verified set; the set saves work
    // for writes only.
    if (! hashMatches (bytes, hash))
    {
        // The file changed since it was verified: the next write must replace it.
        verified().remove (file.getFullPathName());
        return LoadResult::failure ("hash mismatch");
    }

    verified().add (file.getFullPathName());
    touch (file);
    out = std::move (bytes);
    return LoadResult::success();
}

std::vector<SharedSampleStore::Entry> SharedSampleStore::listEntries() const
{
    std::vector<Entry> entries;
    if (root == juce::File() || ! root.isDirectory())
        return entries;

    // Subfolders are not searched, and files with other names are skipped. The size and times are
    // fetched after the search, so a file deleted in between may still be listed, with size 0.
    for (const auto& file : root.findChildFiles (juce::File::findFiles, false, "*.wav"))
    {
        Entry entry;
        const auto stem = file.getFileNameWithoutExtension();

        if (isValidHash (stem))
            entry.name = stem;
        else if (isTempFileName (file.getFileName()))
            entry.isTemp = true;
        else
            continue;

        entry.sizeBytes = file.getSize();
        entry.createdMs = file.getCreationTime().toMilliseconds();
        entry.modifiedMs = file.getLastModificationTime().toMilliseconds();
        entry.path = file.getFullPathName();
        entries.push_back (std::move (entry));
    }

    return entries;
}

LoadResult SharedSampleStore::deleteEntries (const juce::StringArray& hashes) const
{
    if (root == juce::File())
        return LoadResult::failure ("no store");

    int failures = 0;
    // One failure does not stop the loop: if one of three entries is locked, the other two are
    // still deleted and the result reports 1. Invalid hashes are skipped without counting, and an
    // entry that is already missing counts as deleted.
    for (const auto& hash : hashes)
    {
        if (! isValidHash (hash))
            continue;

        const auto file = entryFile (hash);
        // Done before the deletion, so the path is unverified even when the file cannot be
        // removed.
        verified().remove (file.getFullPathName());
        if (file.exists() && ! file.deleteFile())
            ++failures;
    }

    if (failures > 0)
        return LoadResult::failure (juce::String (failures) + " entries could not be deleted");
    return LoadResult::success();
}

LoadResult SharedSampleStore::deleteTemp (const juce::File& file) const
{
    // Compare real folders: a name through a link, or with "..", must not reach outside.
    const auto rootFolder = root == juce::File() ? std::filesystem::path() : realFolder (root);
    // Only the parent folder is resolved. The last name is kept as given, so a link there is
    // judged by its own name and not by its target.
    const auto fileFolder = realFolder (file.getParentDirectory());
    const auto name = std::filesystem::path (file.getFullPathName().toStdString()).filename();

    // The test for an empty root is needed because two folders that both fail to resolve would
    // compare equal as empty paths.
    if (rootFolder.empty() || fileFolder != rootFolder || ! isTempFileName (juce::String (name.string()))
        || name == "." || name == "..")
        return LoadResult::failure ("not a store temp");

    // Rebuilt from the resolved folder and the checked name, so the path deleted is the one that
    // was compared. A file that is already gone counts as success.
    const auto real = juce::File (juce::String ((fileFolder / name).string()));
    if (real.exists() && ! real.deleteFile())
        return LoadResult::failure ("could not delete " + real.getFileName());
    return LoadResult::success();
}
} // namespace tulo::project
