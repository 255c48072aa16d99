#pragma once

#include "project/document/ExportWavWriter.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

namespace tulo
{
class SampleRateConverter;
}

namespace tulo::project
{
class WriteBehind;

/** Converts and writes an export's files on a thread of its own, so that the render never
    waits for the rate conversion, the sample conversion, the file system or the disk. The
    render copies each block's frames of every file into a slot and goes on; this thread
    converts and writes the slots in the order they came, so every file holds exactly the
    bytes the render would have written itself. The render waits only when every slot is
    still queued.

    The render thread calls everything; the files are written only here until `finish` has
    returned, and the render reads them again after that. */
class ExportWriterThread
{
public:
    /** `files` are open and, with their `converters` (null for a file written as it comes),
        stay alive until `finish` and are used only here until then; each file is sent to the
        disk through `writeBehind` at its slot whenever `writeBehindFrames` more have been
        written. Blocks hold up to `maxFrames` frames, and a converter gives `convertedFrames`
        a block. Allocates everything here, nothing later. */
    ExportWriterThread (std::vector<ExportWavWriter*> files, std::vector<SampleRateConverter*> converters,
                        std::vector<int> writeBehindSlots, WriteBehind& writeBehind, std::int64_t writeBehindFrames,
                        int maxFrames, int convertedFrames);
    ~ExportWriterThread();

    /** Copies the first `frames` frames of the source's first two channels as file `file`'s
        part of the block being gathered: its converter takes them all, and frames [skip,
        skip + count) of what it gives (or of the frames themselves) go to the file. The first
        call of a block waits while every slot is queued. */
    void add (int file, const juce::AudioBuffer<float>& source, int frames, int skip, int count) noexcept;

    /** Queues the gathered block for writing. */
    void send() noexcept;

    /** True once any write has failed: the render may stop. */
    bool hasFailed() const noexcept { return failed.load (std::memory_order_acquire); }

    /** Writes everything queued, stops the thread and says whether every write went well. */
    bool finish() noexcept;

private:
    struct Slot
    {
        juce::AudioBuffer<float> frames; // two channels a file, one file after another
        struct Part
        {
            int frames = 0, skip = 0, count = 0;
            bool added = false;
        };
        std::vector<Part> parts;
    };

    Slot& gathering() noexcept;
    void run() noexcept;
    void write (Slot& slot) noexcept;

    std::vector<ExportWavWriter*> files;
    std::vector<SampleRateConverter*> converters;
    std::vector<std::unique_ptr<juce::AudioBuffer<float>>> converted;
    int convertedFrames;
    std::vector<int> behindSlots;
    WriteBehind& behind;
    std::int64_t behindFrames;
    std::vector<std::int64_t> framesSinceBehind;
    int maxFrames;
    std::vector<Slot> slots;
    bool slotTaken = false;
    std::uint64_t wakeAt = 1;

    std::atomic<std::uint64_t> sent { 0 };
    std::atomic<std::uint64_t> written { 0 };
    std::atomic<bool> stopping { false };
    std::atomic<bool> failed { false };
    juce::WaitableEvent blockSent;
    juce::WaitableEvent slotFreed;
    std::thread thread;

    JUCE_DECLARE_NON_COPYABLE (ExportWriterThread)
};
} // namespace tulo::project
