#pragma once

#include "engine/dsp/Biquad.h"

namespace tulo
{
/** Two voices' stereo cascades of two sections per channel in one eight-lane AVX register:
    each voice's four sections in the lanes `runCascade` gives them (BiquadPair.h), the first
    voice in the lower half and the second in the upper. Each lane adds as its section's own
    `processDirect` or `processNegatedFeedback` adds, its non-finite guard included, so each
    voice's samples and memory come out as its own cascade alone gives them, bit for bit.
    Audio thread. */
namespace cascadeAcrossVoices
{
    /** The four sections of one voice in `BiquadPair`'s order: the first section's left and
        right, then the second's. */
    struct Voice
    {
        Biquad* sections[4];
        float* left;
        float* right;
    };

    /** Whether the processor runs the eight-lane loop (AVX); where not, the caller runs each
        voice alone. Checked once. */
    bool available() noexcept;

    /** `n` stereo samples of both voices in place, each output times `gain`. Only where
        `available`. */
    void run (bool negatedFeedback, const Voice& first, const Voice& second, int n, float gain) noexcept;
} // namespace cascadeAcrossVoices
} // namespace tulo
