#pragma once

#include <cstdint>

namespace tulo
{
/** Where one decode puts its planar float samples: memory of the program's own, or a memory
    file that another process reads. Told the stream's shape once it is set up, then given
    frames until the end; the cuts come last. One decode owns it. */
class DecodeSink
{
public:
    virtual ~DecodeSink() = default;

    enum class Append
    {
        done,
        pastTheBound, // nothing was stored: the frames would have gone past the bound
        outOfMemory
    };

    /** Up to `maxFrames` frames of `numChannels` channels (1 or 2) at `sampleRate`; false when
        the sink cannot take them. */
    virtual bool begin (int numChannels, double sampleRate, std::int64_t maxFrames) = 0;

    /** Stores `count` frames, one plane per channel. */
    virtual Append append (const float* const* planes, int count) = 0;

    /** Frames held after the front and back cuts. */
    virtual std::int64_t frames() const noexcept = 0;

    virtual void dropFront (std::int64_t count) noexcept = 0;
    virtual void dropBack (std::int64_t count) noexcept = 0;
    virtual void keepAtMost (std::int64_t count) noexcept = 0;
};
} // namespace tulo
