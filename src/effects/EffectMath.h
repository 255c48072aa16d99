#pragma once

#include <cmath>

/* The level conventions every effect shares. */
namespace tulo::effectMath
{
/** Decibels to a linear gain; -100 dB or lower is silence. */
inline float decibelsToGain (float db) noexcept
{
    return db <= -100.0f ? 0.0f : std::pow (10.0f, db * 0.05f);
}

/** A linear amplitude in decibels, floored at -120 dB (which also stands for 0 and below). */
inline float levelDb (float amplitude) noexcept
{
    if (! (amplitude > 0.0f))
        return -120.0f;

    return std::fmax (20.0f * std::log10 (amplitude), -120.0f);
}

/** The coefficient of a one-pole smoother with the time constant, moving as
    y = x + (y - x) * coefficient. */
inline float onePoleCoefficient (double seconds, double sampleRate) noexcept
{
    return static_cast<float> (std::exp (-1.0 / (seconds * sampleRate)));
}
} // namespace tulo::effectMath
