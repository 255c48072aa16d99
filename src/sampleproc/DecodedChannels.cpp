/*
 * Stores decoded planar floats in anonymous memory mappings that grow by doubling, then joins them
 * into one audio buffer. Appending fills the last chunk and maps another when it is full. The cuts
 * only move the front and back counters, and no sample is touched until take() works out which
 * part of each chunk survives. The stored count, the chunks' used counts and the two cuts have to
 * agree, since the held length is derived from them.
 */
#include "sampleproc/DecodedChannels.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

namespace tulo
{
namespace
{
    // Chunks double from a quarter of a megabyte to 4 MiB a channel: few mappings for a long
    // file, and little left over in the last one (untouched pages of which cost nothing).
    constexpr std::int64_t firstChunkFrames = std::int64_t { 1 } << 16;
    constexpr std::int64_t largestChunkFrames = std::int64_t { 1 } << 20;
} // namespace

DecodedChannels::Plane::Plane (std::int64_t frames) : bytes ((std::size_t) frames * sizeof (float))
{
    auto* mapped = ::mmap (nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        throw std::bad_alloc();
    samples = static_cast<float*> (mapped);
}

DecodedChannels::Plane::Plane (Plane&& other) noexcept
    : samples (std::exchange (other.samples, nullptr)), bytes (std::exchange (other.bytes, 0))
{
}

// The swap leaves the old mapping with `other`, whose destructor unmaps it, so no mapping is lost
// or freed twice.
DecodedChannels::Plane& DecodedChannels::Plane::operator= (Plane&& other) noexcept
{
    std::swap (samples, other.samples);
    std::swap (bytes, other.bytes);
    return *this;
}

DecodedChannels::Plane::~Plane()
{
    if (samples != nullptr)
        ::munmap (samples, bytes);
}

DecodedChannels::DecodedChannels (int channelCount, std::int64_t frameBound)
    : numChannels (std::max (channelCount, 1)), maxFrames (std::max<std::int64_t> (frameBound, 0))
{
}

// Sizes the next chunk by what the bound still leaves: with maxFrames 100,000 the chunks hold
// 65,536 and 34,464 frames, and a third call returns false.
bool DecodedChannels::addChunk()
{
    std::int64_t capacity = 0;
    for (const auto& chunk : chunks)
        capacity += chunk.capacity;

    const auto grown = chunks.empty() ? firstChunkFrames : std::min (chunks.back().capacity * 2, largestChunkFrames);
    const auto size = std::min (grown, maxFrames - capacity);
    if (size <= 0)
        return false;

    Chunk chunk;
    chunk.capacity = size;
    chunk.channels.reserve ((size_t) numChannels);
    for (int c = 0; c < numChannels; ++c)
        chunk.channels.emplace_back (size);
    // Added only once its planes are all mapped: if one throws, the local chunk unmaps the others
    // and the store is unchanged.
    chunks.push_back (std::move (chunk));
    return true;
}

DecodedChannels::Append DecodedChannels::append (const float* const* planes, int count)
{
    if (count <= 0)
        return Append::done;
    // Checked before anything is copied, and by subtraction so that no sum can overflow.
    if (count > maxFrames - stored)
        return Append::pastTheBound;

    try
    {
        for (int written = 0; written < count;)
        {
            if ((chunks.empty() || chunks.back().used == chunks.back().capacity) && ! addChunk())
                return Append::pastTheBound;

            auto& chunk = chunks.back();
            const auto part = (int) std::min<std::int64_t> (count - written, chunk.capacity - chunk.used);
            for (int c = 0; c < numChannels; ++c)
                std::memcpy (chunk.channels[(size_t) c].data() + chunk.used, planes[c] + written, (size_t) part * sizeof (float));
            chunk.used += part;
            stored += part;
            written += part;
        }
    }
    catch (const std::bad_alloc&)
    {
        // Frames copied before the failure stay counted, so frames() still matches what is held.
        return Append::outOfMemory;
    }
    return Append::done;
}

void DecodedChannels::dropFront (std::int64_t count) noexcept
{
    front += std::clamp<std::int64_t> (count, 0, frames());
}

void DecodedChannels::dropBack (std::int64_t count) noexcept
{
    back += std::clamp<std::int64_t> (count, 0, frames());
}

// A count above what is held gives a negative drop, which dropBack clamps to zero.
void DecodedChannels::keepAtMost (std::int64_t count) noexcept
{
    dropBack (frames() - std::max<std::int64_t> (count, 0));
}

std::unique_ptr<juce::AudioBuffer<float>> DecodedChannels::take()
{
    const auto length = frames();
    if (length <= 0 || length > std::numeric_limits<int>::max())
        return nullptr;

    std::unique_ptr<juce::AudioBuffer<float>> buffer;
    try
    {
        buffer = std::make_unique<juce::AudioBuffer<float>> (numChannels, (int) length);
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }

    // Chunk by chunk, each freed once copied.
    std::int64_t position = 0; // in the frames stored, before the cuts
    std::int64_t written = 0;
    for (auto& chunk : chunks)
    {
        // The kept range in this chunk's own frames: with 70,000 cut in front, 20,000 kept and a
        // first chunk of 65,536, the first chunk gives an empty range and the second gives 4,464
        // to 24,464.
        const auto from = std::clamp<std::int64_t> (front - position, 0, chunk.used);
        const auto to = std::clamp<std::int64_t> (front + length - position, 0, chunk.used);
        for (int c = 0; c < numChannels && to > from; ++c)
            buffer->copyFrom (c, (int) written, chunk.channels[(size_t) c].data() + from, (int) (to - from));
        written += std::max<std::int64_t> (to - from, 0);
        position += chunk.used;
        chunk = {};
    }
    chunks.clear();
    stored = front = back = 0;
    return buffer;
}
} // namespace tulo
