#pragma once

#include "sampleproc/DecodeSink.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace tulo
{
/** The samples of one decode, per channel, in chunks that grow with what is decoded and
    never reach past a bound set up front. Nothing already stored is moved while decoding, so
    growing costs no copy and no doubling; the result is handed over as one buffer of the exact
    length, each chunk returned to the system as soon as it has been copied, so the peak stays
    near one copy of the audio. Not thread-safe: one decode owns it. */
class DecodedChannels
{
public:
    /** Up to `maxFrames` frames of `numChannels` channels (1 or 2). */
    DecodedChannels (int numChannels, std::int64_t maxFrames);

    using Append = DecodeSink::Append;

    /** Stores `count` frames, one plane per channel. */
    Append append (const float* const* planes, int count);

    /** Frames held after the front and back cuts. */
    std::int64_t frames() const noexcept { return stored - front - back; }

    /** Drops up to `count` frames from the front (an encoder's priming). */
    void dropFront (std::int64_t count) noexcept;

    /** Drops up to `count` frames from the end (an encoder's padding). */
    void dropBack (std::int64_t count) noexcept;

    /** Cuts what lies past `count` frames. */
    void keepAtMost (std::int64_t count) noexcept;

    /** The held frames as one buffer, emptying the store; null when there are none or the
        buffer cannot be allocated. */
    std::unique_ptr<juce::AudioBuffer<float>> take();

private:
    /** One channel's part of a chunk, mapped from the system rather than the heap: freeing it
        gives the memory back at once, wherever it lay. */
    class Plane
    {
    public:
        explicit Plane (std::int64_t frames); // throws std::bad_alloc
        Plane (Plane&& other) noexcept;
        Plane& operator= (Plane&& other) noexcept;
        Plane (const Plane&) = delete;
        Plane& operator= (const Plane&) = delete;
        ~Plane();

        float* data() const noexcept { return samples; }

    private:
        float* samples = nullptr;
        std::size_t bytes = 0;
    };

    struct Chunk
    {
        std::vector<Plane> channels;
        std::int64_t capacity = 0;
        std::int64_t used = 0;
    };

    bool addChunk();

    int numChannels;
    std::int64_t maxFrames;
    std::vector<Chunk> chunks;
    std::int64_t stored = 0;
    std::int64_t front = 0;
    std::int64_t back = 0;
};
} // namespace tulo
