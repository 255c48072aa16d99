/*
 * Wraps the system calls behind crash-resistant saving: syncing, renaming over a target, locking a
 * file while it is written and sweeping up leftovers. WriterClaim creates and locks a file, and
 * ClaimedFileStream writes through the claim's descriptor, so the claim must outlive the stream,
 * whose destructor still flushes. isClaimed and deleteUnclaimedFile open the path themselves and
 * test the same lock. The first error number is kept, so that describeErrno can put it into words.
 */
#include "project/format/AtomicFileReplace.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tulo::project
{
namespace
{
    constexpr int kReplaceAttempts = 5;
    constexpr int kFreshEmptySeconds = 60;
    constexpr int kKnownCauses[] = { ENOSPC, EDQUOT, EACCES, EPERM, EROFS, EIO, EFBIG };
} // namespace

bool syncPath (const juce::File& path, bool folder)
{
    // A read-only descriptor is enough for fsync. With folder set, O_DIRECTORY makes the open fail
    // on anything but a directory.
    const auto fd = ::open (path.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC | (folder ? O_DIRECTORY : 0));
    if (fd < 0)
        return false;
    const auto synced = ::fsync (fd) == 0;
    ::close (fd);
    return synced;
}

bool replaceAtomically (const juce::File& temporary, const juce::File& target)
{
    for (int attempt = 0; attempt < kReplaceAttempts; ++attempt)
    {
        // Five attempts have four pauses between them, so a busy target costs about 400 ms before
        // the call gives up.
        if (attempt > 0)
            juce::Thread::sleep (100);
        if (::rename (temporary.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0)
        {
            // Syncing the folder makes the new name itself durable. Its result does not change the
            // answer, because the target is already replaced.
            syncPath (target.getParentDirectory(), true);
            return true;
        }
        // Only a busy target or an interrupted call is worth another try; other errors end the
        // loop at once.
        if (errno != EBUSY && errno != EINTR)
            return false;
    }
    return false;
}

juce::String describeErrno (int code)
{
    switch (code)
    {
        case ENOSPC: return "the disk is full";
        case EDQUOT: return "the disk quota is used up";
        case EACCES:
        case EPERM: return "permission denied";
        case EROFS: return "the file system is read-only";
        case EIO: return "the disk reported an input/output error";
        case EFBIG: return "the file is too large for the file system";
        default: break;
    }
    return juce::String (std::strerror (code)).toLowerCase();
}

juce::String describeSystemError (const juce::String& systemText)
{
    // Works backwards from text to number by comparing with the system's text for each known
    // cause. Text that matches none passes through unchanged.
    for (const auto code : kKnownCauses)
        if (systemText == juce::String (std::strerror (code)))
            return describeErrno (code);
    return systemText.isEmpty() ? juce::String ("unknown error") : systemText;
}

WriterClaim::WriterClaim (const juce::File& file)
{
    // O_EXCL makes creation fail if the path exists, so two writers cannot both create it. Until
    // the lock below is taken the file is empty and unlocked, a gap covered by the age test in
    // deleteUnclaimedFile.
    descriptor = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (descriptor < 0)
    {
        failure = errno;
        return;
    }
    ::flock (descriptor, LOCK_EX);
}

WriterClaim::~WriterClaim()
{
    // Closing the descriptor releases the lock. O_CLOEXEC at the open keeps a program started
    // meanwhile from holding it on.
    if (descriptor >= 0)
        ::close (descriptor);
}

FolderClaim::FolderClaim (const juce::File& folder)
{
    descriptor = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor >= 0)
        ::flock (descriptor, LOCK_EX);
}

FolderClaim::~FolderClaim()
{
    if (descriptor >= 0)
        ::close (descriptor);
}

bool isClaimed (const juce::File& path)
{
    // O_NONBLOCK keeps the open from hanging on a pipe, and O_NOFOLLOW refuses a symbolic link. A
    // path that cannot be opened counts as unclaimed.
    const auto fd = ::open (path.getFullPathName().toRawUTF8(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    // An flock belongs to one open of the file, so this second open conflicts even with a claim in
    // the same process. If the probe does get the lock, the close gives it back.
    const auto claimed = ::flock (fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close (fd);
    return claimed;
}

ClaimedFileStream::ClaimedFileStream (const WriterClaim& claim, size_t bufferBytes)
    : descriptor (claim.fileDescriptor()), buffer (juce::jmax<size_t> (1, bufferBytes)), capacity (juce::jmax<size_t> (1, bufferBytes))
{
    // A stream on a failed claim starts out failed, so write refuses data from the first call.
    if (descriptor < 0)
        failure = EBADF;
}

ClaimedFileStream::~ClaimedFileStream() { flush(); }

bool ClaimedFileStream::writeOut (const char* data, size_t size)
{
    while (size > 0 && failure == 0)
    {
        const auto written = ::write (descriptor, data, size);
        if (written < 0)
        {
            // An interrupted call wrote nothing, so the loop repeats it with the same bytes.
            if (errno != EINTR)
                failure = errno;
            continue;
        }
        // Zero bytes written would otherwise repeat forever, so it is turned into an error that
        // ends the loop.
        if (written == 0)
            failure = EIO;
        data += written;
        size -= static_cast<size_t> (written);
    }
    return failure == 0;
}

void ClaimedFileStream::flush()
{
    if (used > 0)
        writeOut (buffer.get(), used);
    // The buffer is emptied even after a failure. The failure stays set and stops later writes, so
    // nothing can land after the lost bytes.
    used = 0;
}

bool ClaimedFileStream::setPosition (juce::int64 newPosition)
{
    // Buffered bytes belong at the old position and must go out before the seek.
    flush();
    if (failure != 0 || ::lseek (descriptor, static_cast<off_t> (newPosition), SEEK_SET) < 0)
        return false;
    position = newPosition;
    return true;
}

bool ClaimedFileStream::write (const void* data, size_t size)
{
    if (failure != 0)
        return false;
    const auto* bytes = static_cast<const char*> (data);
    // With a capacity of 8 and 6 bytes used, a 4-byte write flushes the 6 and buffers the 4, while
    // an 8-byte write flushes and then goes straight to the file.
    if (used + size > capacity)
    {
        flush();
        if (size >= capacity)
        {
            if (! writeOut (bytes, size))
                return false;
            position += static_cast<juce::int64> (size);
            return true;
        }
    }
    std::memcpy (buffer.get() + used, bytes, size);
    used += size;
    position += static_cast<juce::int64> (size);
    return failure == 0;
}

bool deleteUnclaimedFile (const juce::File& file)
{
    const auto path = file.getFullPathName().toRawUTF8();
    const auto fd = ::open (path, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat info
    {
    };
    auto removed = false;
    // An empty file changed 59 seconds ago stays and one changed 60 seconds ago may go. The lock
    // comes last and is still held during the unlink, so no claim can be taken on this file
    // between the test and the removal.
    if (::fstat (fd, &info) == 0 && S_ISREG (info.st_mode)
        && ! (info.st_size == 0 && std::time (nullptr) - info.st_mtime < kFreshEmptySeconds)
        && ::flock (fd, LOCK_EX | LOCK_NB) == 0)
        removed = ::unlink (path) == 0;
    ::close (fd);
    return removed;
}
} // namespace tulo::project
