/*
 * Keeps one ring buffer per channel, with a write index that wraps at the shared length. `prepare`
 * must size the rings first; until then reads give silence and writes do nothing.
 */
#include "effects/StereoDelayLine.h"

#include <algorithm>
#include <cmath>

namespace tulo
{
void StereoDelayLine::prepare (double newSampleRate, double maxDelayMs)
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0;
    length = std::max (static_cast<int> (std::ceil (maxDelayMs * 0.001 * sampleRate)) + 4, 8);

    for (auto& buffer : buffers)
        buffer.assign (static_cast<size_t> (length), 0.0f);

    writeIndex = {};
}

void StereoDelayLine::clear() noexcept
{
    for (auto& buffer : buffers)
        std::fill (buffer.begin(), buffer.end(), 0.0f);

    writeIndex = {};
}

float StereoDelayLine::read (int channel, double delay) const noexcept
{
    if (length < 4)
        return 0.0f;

    const auto& buffer = buffers[(size_t) channel];
    // The newest sample lies at delay 1, because the write index already points at the next cell
    // to fill.
    const auto clamped = std::clamp (delay, 1.0, static_cast<double> (length - 2));

    auto position = static_cast<double> (writeIndex[(size_t) channel]) - clamped;
    if (position < 0.0)
        position += length;

    auto index = static_cast<int> (position);
    const auto fraction = static_cast<float> (position - index);
    // A tiny negative position plus `length` can round to exactly `length`, which would index past
    // the end.
    if (index >= length)
        index -= length;
    const auto next = index + 1 < length ? index + 1 : 0;

    const auto a = buffer[(size_t) index];
    return a + fraction * (buffer[(size_t) next] - a);
}

void StereoDelayLine::write (int channel, float sample) noexcept
{
    if (length < 4)
        return;

    auto& index = writeIndex[(size_t) channel];
    buffers[(size_t) channel][(size_t) index] = sample;
    if (++index >= length)
        index = 0;
}
} // namespace tulo
