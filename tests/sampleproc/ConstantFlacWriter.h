#pragma once

#include <juce_core/juce_core.h>

/* FLAC streams of constant subframes, built byte for byte: each frame of each channel is one
   16-bit value, so a file of a few hundred kilobytes really holds minutes of sound at a high
   rate. The shape that costs gigabytes to decode while within every bound in seconds. */
namespace tulo::test
{
/** A FLAC stream of `frames` frames of `channels` channels at `rate`, every sample at a fixed
    small level, in blocks of 65,535 frames. STREAMINFO states the length when `statesLength`,
    else 0 ("unknown"). */
juce::MemoryBlock constantFlacBytes (int rate, int channels, juce::int64 frames, bool statesLength);
} // namespace tulo::test
