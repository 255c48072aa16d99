/*
 * Moves export blocks from the render thread to a writer thread through a ring of preallocated
 * slots. add fills the slot being gathered, send publishes it by raising sent, and run converts
 * and writes it before raising written, which frees the slot. Only the render thread changes sent
 * and only the writer thread changes written, so the ring needs no lock. finish comes after the
 * last send; it lets the queue drain and joins the thread.
 */
#include "project/document/ExportWriterThread.h"

#include "engine/convert/SampleRateConverter.h"
#include "project/format/WriteBehind.h"

namespace tulo::project
{
namespace
{
    // Enough queued blocks to ride out a slow write or a stall of the disk, within a few
    // megabytes whatever the block size and the number of files.
    constexpr std::int64_t slotBudgetBytes = 8 << 20;
    constexpr int mostSlots = 256;
    constexpr int fewestSlots = 8;

    int slotCountFor (size_t files, int frames) noexcept
    {
        // A file takes two float channels: 32 files of 512 frames need 32 × 2 × 512 × 4 = 131072
        // bytes a slot, so the budget gives 64 slots. A single such file would give 2048 and is
        // held at 256.
        const auto bytesPerSlot = static_cast<std::int64_t> (juce::jmax<size_t> (files, 1)) * 2 * juce::jmax (frames, 1) * (std::int64_t) sizeof (float);
        return static_cast<int> (juce::jlimit<std::int64_t> (fewestSlots, mostSlots, slotBudgetBytes / bytesPerSlot));
    }
} // namespace

ExportWriterThread::ExportWriterThread (std::vector<ExportWavWriter*> filesToWrite, std::vector<SampleRateConverter*> fileConverters,
                                        std::vector<int> writeBehindSlots, WriteBehind& writeBehind, std::int64_t writeBehindFrames,
                                        int framesPerBlock, int framesConverted)
    : files (std::move (filesToWrite)),
      converters (std::move (fileConverters)),
      convertedFrames (juce::jmax (framesConverted, 1)),
      behindSlots (std::move (writeBehindSlots)),
      behind (writeBehind),
      behindFrames (juce::jmax<std::int64_t> (writeBehindFrames, 1)),
      framesSinceBehind (files.size(), 0),
      maxFrames (juce::jmax (framesPerBlock, 1))
{
    // Shorter lists are filled up so that the thread can index both by file, with null standing
    // for no converter.
    behindSlots.resize (files.size(), -1);
    converters.resize (files.size(), nullptr);
    for (auto* converter : converters)
    {
        converted.push_back (converter != nullptr ? std::make_unique<juce::AudioBuffer<float>> (2, convertedFrames) : nullptr);
        if (converted.back() != nullptr)
            converted.back()->clear();
    }
    slots.resize ((size_t) slotCountFor (files.size(), maxFrames));
    // A quarter of the ring: with 64 slots, the thread is woken once 16 blocks are queued.
    wakeAt = slots.size() / 4;
    for (auto& slot : slots)
    {
        slot.frames.setSize (2 * juce::jmax (static_cast<int> (files.size()), 1), maxFrames);
        slot.frames.clear();
        slot.parts.assign (files.size(), {});
    }
    // Started last, because run may use the slots and buffers set up above at once.
    thread = std::thread ([this]
                          { run(); });
}

ExportWriterThread::~ExportWriterThread()
{
    finish();
}

ExportWriterThread::Slot& ExportWriterThread::gathering() noexcept
{
    const auto index = sent.load (std::memory_order_relaxed);
    if (! slotTaken)
    {
        // The ring is full when sent is ahead of written by its whole size. With 64 slots, block
        // 64 reuses slot 0 and waits until written reaches 1.
        while (index - written.load (std::memory_order_acquire) >= slots.size())
            slotFreed.wait (-1);
        slotTaken = true;
        auto& slot = slots[(size_t) (index % slots.size())];
        // Clears the marks of the slot's previous block; otherwise a file not added this time
        // would have its old frames written again.
        std::fill (slot.parts.begin(), slot.parts.end(), Slot::Part {});
    }
    return slots[(size_t) (index % slots.size())];
}

void ExportWriterThread::add (int file, const juce::AudioBuffer<float>& source, int frames, int skip, int count) noexcept
{
    if (file < 0 || (size_t) file >= files.size())
        return;
    frames = juce::jlimit (0, juce::jmin (maxFrames, source.getNumSamples()), frames);
    auto& slot = gathering();
    const auto sources = source.getNumChannels();
    for (int c = 0; c < 2 && frames > 0; ++c)
    {
        auto* out = slot.frames.getWritePointer (2 * file + c);
        if (c < sources)
            juce::FloatVectorOperations::copy (out, source.getReadPointer (c), frames);
        else
            juce::FloatVectorOperations::clear (out, frames);
    }
    slot.parts[(size_t) file] = { frames, juce::jmax (0, skip), count, true };
}

void ExportWriterThread::send() noexcept
{
    if (! slotTaken)
        return;
    slotTaken = false;
    // The thread is woken for a run of blocks, not for each: a wake-up a block would cost
    // more than the writing.
    const auto queued = sent.fetch_add (1, std::memory_order_release) + 1 - written.load (std::memory_order_acquire);
    if (queued >= wakeAt)
        blockSent.signal();
}

bool ExportWriterThread::finish() noexcept
{
    // The destructor calls this again after an explicit finish; the thread is then no longer
    // joinable and only the result is returned. A block gathered but not sent is not written.
    if (thread.joinable())
    {
        stopping.store (true, std::memory_order_release);
        blockSent.signal();
        thread.join();
    }
    return ! hasFailed();
}

void ExportWriterThread::run() noexcept
{
    // The converters run as they would on the render's thread, denormals flushed there too.
    const juce::ScopedNoDenormals noDenormals;
    for (;;)
    {
        const auto index = written.load (std::memory_order_relaxed);
        if (index < sent.load (std::memory_order_acquire))
        {
            write (slots[(size_t) (index % slots.size())]);
            // Raised only after the write, because gathering may hand the slot out for new frames
            // as soon as it sees the new value.
            written.store (index + 1, std::memory_order_release);
            slotFreed.signal();
            continue;
        }
        // Everything sent before the stop was seen above: the render sends nothing after it.
        if (stopping.load (std::memory_order_acquire) && index >= sent.load (std::memory_order_acquire))
            return;
        // A signal raised between the checks above and this wait stays pending in the event, so
        // neither a block nor the stop is missed.
        blockSent.wait (-1);
    }
}

void ExportWriterThread::write (Slot& slot) noexcept
{
    for (size_t f = 0; f < files.size(); ++f)
    {
        const auto part = slot.parts[f];
        if (! part.added)
            continue;
        float* const channels[] = { slot.frames.getWritePointer (2 * (int) f), slot.frames.getWritePointer (2 * (int) f + 1) };
        // Refers to the slot's own channels without copying them.
        const juce::AudioBuffer<float> frames (channels, 2, juce::jmax (part.frames, 1));
        const juce::AudioBuffer<float>* source = &frames;
        if (converters[f] != nullptr)
        {
            // Every block goes through the converter, those still inside its latency too.
            converters[f]->process (frames, part.frames, *converted[f], convertedFrames, 3u);
            source = converted[f].get();
        }
        const auto count = part.count;
        // After a failure in one file no file is written any more, but slots are still taken and
        // freed, so a render waiting for a slot gets one.
        if (count < 1 || failed.load (std::memory_order_relaxed))
            continue;
        if (! files[f]->write (*source, part.skip, count))
        {
            failed.store (true, std::memory_order_release);
            continue;
        }
        framesSinceBehind[f] += count;
        // With behindFrames at 48000 and 512 frames a block, the request comes after block 94, at
        // 48128 frames.
        if (framesSinceBehind[f] >= behindFrames)
        {
            behind.request (behindSlots[f]);
            framesSinceBehind[f] = 0;
        }
    }
}
} // namespace tulo::project
