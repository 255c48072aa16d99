#pragma once

#include "engine/dsp/RecursionScans.h"
#include "engine/dsp/VectorMath.h"

#include <bit>
#include <cstdint>

/* The detector and the two conversions a compressor makes for every sample, over whole
   stretches so that they vectorise or, for the detector's recursion, take fused multiply-adds
   (the loops run on the x86-64-v3 clone where the processor has it). */
namespace tulo::levelConversions
{
/** A mean square as a level in dB: 20 log10 (sqrt (power)), floored at −120 dB. Infinite
    power stays infinite, as libm's log would leave it; NaN and negative values count as silence. */
TULO_VECTOR_INLINE float meanSquareToDecibels (float power) noexcept
{
    using vectorMath::mask;
    using vectorMath::select;
    constexpr auto infinity = 0x7f800000u;
    const auto bits = std::bit_cast<std::uint32_t> (power);
    // Positive floats order as their bits do, as signed integers too (one comparison each where
    // unsigned ones take two); negative ones and NaN fall outside.
    const auto signedBits = std::bit_cast<std::int32_t> (power);
    const auto usable = mask (signedBits > std::bit_cast<std::int32_t> (1.0e-12f) && signedBits < static_cast<std::int32_t> (infinity));
    const auto decibels = vectorMath::log (select (usable, power, 1.0f)) * 4.34294481903251828f; // 10 / ln 10
    const auto floored = select (mask (decibels < -120.0f), -120.0f, decibels);
    return select (usable, floored, select (mask (bits == infinity), power, -120.0f));
}

/** A level in dB as a gain factor: 10^(dB / 20), and 0 at −100 dB and below (and for NaN). */
TULO_VECTOR_INLINE float decibelsToGain (float totalDb) noexcept
{
    using vectorMath::mask;
    using vectorMath::select;
    // Kept inside the polynomial's range: past it the nearest end, NaN (after an
    // overflowing input) the bottom end, which is silence.
    auto exponent = totalDb * 0.11512925465f;
    exponent = select (mask (exponent > -80.0f), exponent, -80.0f);
    exponent = select (mask (exponent < 80.0f), exponent, 80.0f);
    return select (mask (totalDb <= -100.0f), 0.0f, vectorMath::exp (exponent));
}

/** A compressor's RMS detector: its leak, with the weights of its scan worked out for it. */
using DetectorCoefficients = recursionScans::ConstantPole;

/** A compressor's RMS detector over `count` samples: each step moves the mean square by the
    leak of the way to the mean of the two channels' squares (`right` may be null: mono), and
    `meanSquares` receives every step's value. Returns the last. The same stream gives the same
    values however it is cut into calls; a mean square that overflows starts again from silence
    at the end of its group of eight. */
float detectMeanSquares (const float* left, const float* right, recursionScans::ScanState& meanSquare, const DetectorCoefficients& detector,
                         float* meanSquares, int count) noexcept;

/** `detectMeanSquares` for `lanes` detectors over `count` samples each, detector k over
    `left[k]` and `right[k]` (null: mono) from `states[k]` with `detectors[k]` into
    `meanSquares[k]`: their recursions interleaved, each giving the values
    `detectMeanSquares` gives it. */
void detectMeanSquaresSideBySide (const float* const* left, const float* const* right, recursionScans::ScanState* const* states,
                                  const DetectorCoefficients* const* detectors, float* const* meanSquares, int lanes, int count) noexcept;

/** The largest sample a detector takes: two squares of it still add up to a finite float. */
inline constexpr float largestSquarable = 1.0e19f;

/** Every sample a detector cannot square (non-finite, or so loud that its square would
    overflow) becomes silence, in place: `std::abs (x) <= largestSquarable ? x : 0`. */
void keepSquarable (float* samples, int count) noexcept;

/** A count rounded up to whole groups of eight: a conversion over a scratch array with room for
    it runs without a shorter last pass, and what it works out past the count goes unread. */
constexpr int wholeGroups (int count) noexcept
{
    return (count + recursionScans::width - 1) / recursionScans::width * recursionScans::width;
}

/** `meanSquareToDecibels` in place over `count` values. */
void meanSquaresToDecibels (float* levels, int count) noexcept;

/** `decibelsToGain` in place over `count` values. */
void decibelsToGains (float* levels, int count) noexcept;
} // namespace tulo::levelConversions
