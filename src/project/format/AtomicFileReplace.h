#pragma once

#include <juce_core/juce_core.h>

namespace tulo::project
{
/** fsync(2) on a file or a folder; false when it cannot be opened or synced. Any thread. */
bool syncPath (const juce::File& path, bool folder);

/** One rename(2) in one folder: the target is the old file or the new one at every instant,
    and never missing. There is deliberately no copy fallback, which would delete the target
    first. Retries a busy target a few times. Any thread. */
bool replaceAtomically (const juce::File& temporary, const juce::File& target);

/** Why the last failed system call failed, in words for a message: "the disk is full",
    "permission denied", "the file system is read-only", else the system's own text. */
juce::String describeErrno (int code);
/** The same for a framework stream's error text, which is the system's text for errno. */
juce::String describeSystemError (const juce::String& systemText);

/** A writer's hold on the file it is writing: the file is created here (it must not exist)
    and carries an advisory lock until the claim ends, which the kernel also drops when the
    process dies. A sweep takes only unclaimed files, so it never deletes a live save's file. */
class WriterClaim
{
public:
    explicit WriterClaim (const juce::File& file);
    ~WriterClaim();
    WriterClaim (const WriterClaim&) = delete;
    WriterClaim& operator= (const WriterClaim&) = delete;

    bool ok() const noexcept { return descriptor >= 0; }
    /** errno of the failed creation, 0 when ok. */
    int error() const noexcept { return failure; }
    int fileDescriptor() const noexcept { return descriptor; }

private:
    int descriptor = -1;
    int failure = 0;
};

/** The same hold on a folder a writer fills (a save's staging folder), which must exist. */
class FolderClaim
{
public:
    explicit FolderClaim (const juce::File& folder);
    ~FolderClaim();
    FolderClaim (const FolderClaim&) = delete;
    FolderClaim& operator= (const FolderClaim&) = delete;

private:
    int descriptor = -1;
};

/** True when a live writer holds its claim on the file or folder. */
bool isClaimed (const juce::File& path);

/** Buffered writes into a claimed file that keep the system's reason for the first failure.
    A short write is retried, so a disk that fills up answers with its own error. */
class ClaimedFileStream final : public juce::OutputStream
{
public:
    ClaimedFileStream (const WriterClaim& claim, size_t bufferBytes);
    ~ClaimedFileStream() override;

    void flush() override;
    bool setPosition (juce::int64 newPosition) override;
    juce::int64 getPosition() override { return position; }
    bool write (const void* data, size_t size) override;

    bool failed() const noexcept { return failure != 0; }
    /** errno of the first failed write, 0 while none failed. */
    int error() const noexcept { return failure; }

private:
    bool writeOut (const char* data, size_t size);

    int descriptor;
    juce::HeapBlock<char> buffer;
    size_t capacity;
    size_t used = 0;
    juce::int64 position = 0;
    int failure = 0;
};

/** Deletes a regular file that no live writer claims; a file still empty and under a minute
    old is left alone, as its writer may be about to claim it. True when it went. */
bool deleteUnclaimedFile (const juce::File& file);
} // namespace tulo::project
