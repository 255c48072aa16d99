/*
 * Carries messages from push to the block drain as records in a byte ring, each a header followed
 * by its message bytes. The drain takes all that is ready, turns each time stamp into a sample
 * offset from the previous drain and fits that offset into the block. Both sides handle records
 * that wrap round the ring's end with the same two-region arithmetic, so a change to the layout
 * must be made in push and read together. The time of the last drain belongs to the draining side;
 * the sample rate is atomic.
 */
#include "midi/DeviceMidiCollector.h"

#include "midi/MidiBufferAppender.h"
#include "midi/MidiInputDrain.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace tulo
{
DeviceMidiCollector::DeviceMidiCollector() noexcept
{
    reset (44100.0);
}

void DeviceMidiCollector::reset (double newSampleRate) noexcept
{
    // A rate of zero or less keeps the former one, but the queue and the clock are still reset.
    if (newSampleRate > 0.0)
        sampleRate.store (newSampleRate, std::memory_order_relaxed);
    fifo.reset();
    lastCallbackMs = juce::Time::getMillisecondCounterHiRes();
}

bool DeviceMidiCollector::push (const juce::uint8* data, int numBytes, double timeStampSeconds) noexcept
{
    // The upper limit matters to the drain as well, which copies each message into an array of
    // exactly this size.
    if (data == nullptr || numBytes <= 0 || numBytes > MidiInputDrain::maxMessageBytes)
        return false;

    const RecordHeader header { timeStampSeconds, numBytes };
    const auto total = static_cast<int> (sizeof (header)) + numBytes;
    int start1, size1, start2, size2;
    fifo.prepareToWrite (total, start1, size1, start2, size2);
    // Returning without finishedWrite leaves the ring as it was, so a message that does not fit is
    // refused whole.
    if (size1 + size2 < total)
        return false;

    // A record may wrap round the ring's end: its bytes go to the two regions in turn.
    auto write = [&] (const void* source, int offset, int count)
    {
        auto* from = static_cast<const juce::uint8*> (source);
        // The part that still fits the first region. With size1 20, offset 16 and count 10, 4
        // bytes go there and 6 to the start of the second; an offset beyond size1 gives 0 here and
        // skips into the second region.
        const auto first = juce::jlimit (0, count, size1 - offset);
        if (first > 0)
            std::memcpy (ring.data() + start1 + offset, from, (size_t) first);
        if (count > first)
            std::memcpy (ring.data() + start2 + juce::jmax (0, offset - size1), from + first, (size_t) (count - first));
    };
    write (&header, 0, static_cast<int> (sizeof (header)));
    write (data, static_cast<int> (sizeof (header)), numBytes);
    // Header and bytes become visible to the reader together, so it never meets half a record.
    fifo.finishedWrite (total);
    return true;
}

void DeviceMidiCollector::read (int start1, int size1, int start2, void* out, int offset, int numBytes) const noexcept
{
    auto* to = static_cast<juce::uint8*> (out);
    const auto first = juce::jlimit (0, numBytes, size1 - offset);
    if (first > 0)
        std::memcpy (to, ring.data() + start1 + offset, (size_t) first);
    if (numBytes > first)
        std::memcpy (to + first, ring.data() + start2 + juce::jmax (0, offset - size1), (size_t) (numBytes - first));
}

void DeviceMidiCollector::removeNextBlockOfMessages (juce::MidiBuffer& destination, int numSamples) noexcept
{
    removeNextBlockOfMessages (destination, numSamples, juce::Time::getMillisecondCounterHiRes());
}

void DeviceMidiCollector::removeNextBlockOfMessages (juce::MidiBuffer& destination, int numSamples, double nowMs) noexcept
{
    // The clock advances even when the block turns out empty, so the next drain measures from this
    // one.
    const auto previousMs = lastCallbackMs;
    lastCallbackMs = nowMs;

    // Only whole records are ever ready: the device thread publishes each at once.
    int start1, size1, start2, size2;
    fifo.prepareToRead (fifo.getNumReady(), start1, size1, start2, size2);
    const auto ready = size1 + size2;
    if (ready == 0 || numSamples <= 0)
    {
        // With no samples to place them in, queued messages are discarded rather than kept for
        // later.
        fifo.finishedRead (ready);
        return;
    }

    const auto rate = sampleRate.load (std::memory_order_relaxed);
    // Time since the last drain in samples: 10 ms at 44100 Hz gives 441. The minimum of 1 covers a
    // clock that stood still or ran backwards and keeps the division below from dividing by zero.
    auto numSourceSamples = juce::jmax (std::int64_t { 1 }, static_cast<std::int64_t> (std::llround ((nowMs - previousMs) * 0.001 * rate)));
    std::int64_t startSample = 0;
    std::int64_t scale = 0;
    bool trimmed = false;
    if (numSourceSamples > numSamples)
    {
        // More time passed than the block lasts: squeeze the last 32 blocks' worth in.
        const auto maxBlockLengthToUse = static_cast<std::int64_t> (numSamples) << 5;
        if (numSourceSamples > maxBlockLengthToUse)
        {
            // For a block of 512 the limit is 16384 samples; anything stamped before that window
            // is dropped in the loop.
            startSample = numSourceSamples - maxBlockLengthToUse;
            numSourceSamples = maxBlockLengthToUse;
            trimmed = true;
        }
        // Fixed point with 10 fraction bits: 1024 elapsed samples into a block of 512 give 512, so
        // position 600 lands at 600 * 512 / 1024 = 300. The limit above keeps the result at 32 or
        // more, so a zero scale can stand for the unsqueezed case.
        scale = (static_cast<std::int64_t> (numSamples) << 10) / numSourceSamples;
    }
    else
    {
        // Less: they keep their spacing, set towards the block's end.
        startSample = numSamples - numSourceSamples;
    }

    MidiBufferAppender appender (destination);
    std::array<juce::uint8, MidiInputDrain::maxMessageBytes> bytes;
    for (int offset = 0; offset + static_cast<int> (sizeof (RecordHeader)) <= ready;)
    {
        RecordHeader header;
        read (start1, size1, start2, &header, offset, static_cast<int> (sizeof (header)));
        offset += static_cast<int> (sizeof (header));
        // A length that cannot be right ends the loop, since the start of the next record is then
        // unknown; finishedRead still frees everything.
        if (header.numBytes <= 0 || offset + header.numBytes > ready)
            break;
        read (start1, size1, start2, bytes.data(), offset, header.numBytes);
        offset += header.numBytes;

        // Clamped before the conversion: a stamp far off (or not a number) lands at an edge.
        const auto seconds = header.timeStampSeconds - 0.001 * previousMs;
        const auto position = static_cast<std::int64_t> (std::isfinite (seconds) ? juce::jlimit (-1.0e12, 1.0e12, seconds * rate) : 0.0);
        std::int64_t at;
        if (scale > 0)
        {
            if (trimmed && position < startSample)
                continue;
            at = ((position - startSample) * scale) >> 10;
        }
        else
        {
            at = position + startSample;
        }
        // A message stamped after nowMs would fall past the block and lands on its last sample;
        // one stamped before the previous drain lands on the first, unless trimming dropped it.
        appender.add (bytes.data(), header.numBytes, static_cast<int> (juce::jlimit (std::int64_t { 0 }, static_cast<std::int64_t> (numSamples - 1), at)));
    }
    fifo.finishedRead (ready);
}
} // namespace tulo
