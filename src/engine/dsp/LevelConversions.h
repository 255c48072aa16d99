#pragma once

/* The two conversions a compressor makes for every sample, over whole stretches so that they
   vectorise (the loops run on the x86-64-v3 clone where the processor has it). */
namespace tulo::levelConversions
{
/** Mean squares to levels in dB, in place: 20 log10 (sqrt (power)), floored at −120 dB. Infinite
    power stays infinite, as libm's log would leave it; NaN and negative values count as silence. */
void meanSquaresToDecibels (float* levels, int count) noexcept;

/** Levels in dB to gain factors, in place: 10^(dB / 20), and 0 at −100 dB and below (and for NaN). */
void decibelsToGains (float* levels, int count) noexcept;
} // namespace tulo::levelConversions
