#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

/* FLAC files built byte by byte whose every frame is one constant subframe per channel: a few
   bytes that decode to a whole block of 65,535 frames, so a file of a hundred kilobytes can
   really hold ten minutes at 768 kHz, the shape of a file that costs far more to decode than
   it weighs. */
namespace tulo::test
{
/** `frames` frames of `channels` channels (1 to 8) of 16-bit samples that all hold `value`, at
    `rate`. The STREAMINFO block states the length when `statesLength`, else 0 ("unknown"). */
juce::MemoryBlock constantFlacBytes (int channels, int rate, std::int64_t frames, bool statesLength, std::int16_t value = 0x2000);

/** The FLAC of `constantFlacBytes` with `blocks` PADDING blocks of `blockBytes` zeros (at most
    16 MiB - 1) between its STREAMINFO and its audio, as a tagger leaves room: a decoder reads
    through them at every open. */
juce::MemoryBlock withPaddingBlocks (const juce::MemoryBlock& flac, int blocks, int blockBytes = (1 << 24) - 1);
} // namespace tulo::test
