#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>

namespace tulo
{
/** How many of `count` samples lie at or beyond digital full scale (|x| ≥ 1), non-finite ones
    included: a file cannot hold +1 and flattens whatever lies beyond, so such a sample on its
    way out is a clipped one. Any thread; allocates nothing. */
inline std::int64_t countAtFullScale (const float* samples, int count) noexcept
{
    std::int64_t found = 0;
    for (int i = 0; i < count; ++i)
        found += std::abs (samples[i]) < 1.0f ? 0 : 1;
    return found;
}

/** `countAtFullScale` over frames [first, first + count) of the buffer's first two channels
    (a mono buffer's one channel counts for both sides, as the files take it). */
inline std::int64_t countAtFullScale (const juce::AudioBuffer<float>& buffer, int first, int count) noexcept
{
    count = juce::jmin (count, buffer.getNumSamples() - first);
    const auto channels = buffer.getNumChannels();
    if (count <= 0 || first < 0 || channels <= 0 || buffer.hasBeenCleared())
        return 0;
    std::int64_t found = 0;
    for (int c = 0; c < 2; ++c)
        found += countAtFullScale (buffer.getReadPointer (juce::jmin (c, channels - 1), first), count);
    return found;
}
} // namespace tulo
