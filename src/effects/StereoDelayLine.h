#pragma once

#include <array>
#include <vector>

namespace tulo
{
/** A two-channel delay line with fractional reads, sized for a longest delay once, off the
    audio thread. Reads and writes are per channel: an effect reads behind the write position
    and then writes, so that a delay of d samples reads the sample written d samples ago.

    Audio thread for everything but `prepare`. */
class StereoDelayLine
{
public:
    /** Sizes both channels to max(ceil(maxDelayMs / 1000 * rate) + 4, 8) samples and clears
        them; a rate that is not positive counts as 44,100 Hz. */
    void prepare (double newSampleRate, double maxDelayMs);

    /** Zeroes both channels and their write positions. */
    void clear() noexcept;

    /** The sample `delay` samples behind the channel's write position, interpolated linearly;
        the delay is clamped to 1 .. length - 2. */
    float read (int channel, double delay) const noexcept;

    /** Stores a sample at the channel's write position and moves the position on. */
    void write (int channel, float sample) noexcept;

    int getLength() const noexcept { return length; }
    double getSampleRate() const noexcept { return sampleRate; }

private:
    double sampleRate = 44100.0;
    int length = 0;
    std::array<std::vector<float>, 2> buffers;
    std::array<int, 2> writeIndex {};
};
} // namespace tulo
