#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

/* The level conventions every effect shares. */
namespace tulo::effectMath
{
/** Decibels to a linear gain; -100 dB or lower is silence. */
inline float decibelsToGain (float db) noexcept
{
    return db <= -100.0f ? 0.0f : std::exp (db * 0.115129255f); // 10^(dB / 20)
}

/** A mean square in decibels: the level of its root, floored at -120 dB. */
inline float meanSquareDb (float meanSquare) noexcept
{
    if (! (meanSquare > 0.0f))
        return -120.0f;

    return std::fmax (10.0f * std::log10 (meanSquare), -120.0f);
}

/** A linear amplitude in decibels, floored at -120 dB (which also stands for 0 and below). */
inline float levelDb (float amplitude) noexcept
{
    if (! (amplitude > 0.0f))
        return -120.0f;

    return std::fmax (20.0f * std::log10 (amplitude), -120.0f);
}

/** The hyperbolic tangent, within 2e-7 of the exact value, several times faster than the
    library's: per-sample saturation runs it on every sample of every chain. */
inline float tanh (float x) noexcept
{
    const auto magnitude = std::abs (x);
    if (magnitude < 0.0125f)
    {
        const auto square = x * x;
        return x * (1.0f - square * (1.0f / 3.0f - square * (2.0f / 15.0f)));
    }

    if (! (magnitude < 10.0f))
        return std::isnan (x) ? x : std::copysign (1.0f, x);

    const auto e = std::exp (-2.0f * magnitude);
    return std::copysign ((1.0f - e) / (1.0f + e), x);
}

/** The coefficient of a one-pole smoother with the time constant, moving as
    y = x + (y - x) * coefficient. */
inline float onePoleCoefficient (double seconds, double sampleRate) noexcept
{
    return static_cast<float> (std::exp (-1.0 / (seconds * sampleRate)));
}

/** The one-pole coefficient of an attack or release time in milliseconds; times below
    0.001 ms count as 0.001 ms, so that 0 never divides by zero. */
inline float onePoleCoefficientForMs (float milliseconds, double sampleRate) noexcept
{
    return onePoleCoefficient (std::fmax (milliseconds, 0.001f) * 0.001, sampleRate);
}

/** The guard of every recursive state, and of every sample on its way into one: a value whose
    magnitude is below the floor (a denormal on its way) or beyond 1e30 (a runaway, NaN and the
    infinities included) becomes 0, so the state starts again from silence. `std::clamp` and
    `juce::jlimit` pass NaN through, so a bounded value is flushed before it is clamped. */
template <typename Sample>
inline Sample flushed (Sample x, Sample floor = Sample (1.0e-15)) noexcept
{
    const auto magnitude = std::abs (x);
    return magnitude < floor || ! (magnitude <= Sample (1.0e30)) ? Sample (0) : x;
}

/** The same guard for a sample on its way into a state: a non-finite or runaway sample
    becomes silence, and every other sample, however quiet, passes as it is. */
inline float finiteOrZero (float x) noexcept
{
    return flushed (x, 0.0f);
}

/** `finiteOrZero` over `count` samples in place, by the bits and an integer mask so that the
    loop vectorises (on the x86-64-v3 clone where the processor has it). */
void keepFinite (float* samples, int count) noexcept;

/** `finiteOrZero` over the first samples of the first channels of a buffer, in place: at the
    start of an effect with memory, so that its states hear a non-finite sample as silence, and
    after an effect, so that nothing downstream hears one. One pass that vectorises costs far
    less than a guard inside each recursion; a buffer marked clear holds nothing to guard. */
inline void zeroNonFinite (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept
{
    if (buffer.hasBeenCleared())
        return;

    for (int c = 0; c < juce::jmin (numChannels, buffer.getNumChannels()); ++c)
        keepFinite (buffer.getWritePointer (c), numSamples);
}
} // namespace tulo::effectMath
