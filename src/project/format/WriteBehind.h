#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <thread>

namespace tulo::project
{
/** Takes the files that one thread is writing to the disk in the background, a part at a
    time, so that the writer's own fsync at the end finds little left to wait for. The writer
    adds each file once and asks for it to go out whenever it has written enough; the data
    goes out on this object's thread, file by file, and the writer never waits for it. A
    failure here is left for the writer's final fsync to find. Up to 64 files.

    One writing thread calls `add` and `request`; the destructor waits for a flush in
    progress. */
class WriteBehind
{
public:
    static constexpr int maxFiles = 64;

    WriteBehind();
    ~WriteBehind();

    /** The file's slot, or −1 when every slot is taken. Allocates. */
    int add (const juce::File& file);

    /** Asks for the slot's file as written so far to go to the disk; nothing for −1. */
    void request (int slot) noexcept;

    /** How many flushes have finished, for tests. */
    int getFlushesDone() const noexcept { return flushesDone.load (std::memory_order_acquire); }

private:
    void run();

    std::array<juce::File, maxFiles> files;
    int used = 0;
    std::atomic<std::uint64_t> requested { 0 };
    std::atomic<bool> stopping { false };
    std::atomic<int> flushesDone { 0 };
    juce::WaitableEvent wake;
    std::thread thread;

    JUCE_DECLARE_NON_COPYABLE (WriteBehind)
};
} // namespace tulo::project
