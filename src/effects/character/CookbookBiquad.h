#pragma once

#include "effects/EffectMath.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <cmath>

namespace tulo
{
/** An Audio EQ Cookbook biquad (the framework's `juce::dsp::IIR::ArrayCoefficients` designs,
    made in double) in transposed direct form II, with one state pair per channel. After every
    update a state beyond +-1e30, or smaller in magnitude than the flush threshold, becomes 0,
    so that no denormal or runaway value survives. Designing touches only the five
    coefficients: safe on the audio thread. */
template <typename Sample>
class CookbookBiquad
{
public:
    explicit CookbookBiquad (Sample flushBelowMagnitude) noexcept : flushBelow (flushBelowMagnitude) {}

    void setLowPass (double hertz, double q, double rate) noexcept { assign (Design::makeLowPass (rate, hertz, q)); }

    void setHighPass (double hertz, double q, double rate) noexcept { assign (Design::makeHighPass (rate, hertz, q)); }

    /** A low shelf with the quality and the linear gain of the shelf (q = 1/sqrt 2 is the
        cookbook's shelf slope 1). */
    void setLowShelf (double hertz, double q, double gainFactor, double rate) noexcept
    {
        assign (Design::makeLowShelf (rate, hertz, q, gainFactor));
    }

    Sample process (Sample x, int channel = 0) noexcept
    {
        auto& [s1, s2] = state[(size_t) channel];
        const auto y = b0 * x + s1;
        s1 = effectMath::flushed (b1 * x - a1 * y + s2, flushBelow);
        s2 = effectMath::flushed (b2 * x - a2 * y, flushBelow);
        return y;
    }

    void clear() noexcept { state = {}; }

private:
    using Design = juce::dsp::IIR::ArrayCoefficients<double>;

    void assign (const std::array<double, 6>& raw) noexcept // b0, b1, b2, a0, a1, a2
    {
        b0 = static_cast<Sample> (raw[0] / raw[3]);
        b1 = static_cast<Sample> (raw[1] / raw[3]);
        b2 = static_cast<Sample> (raw[2] / raw[3]);
        a1 = static_cast<Sample> (raw[4] / raw[3]);
        a2 = static_cast<Sample> (raw[5] / raw[3]);
    }

    Sample b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    std::array<std::array<Sample, 2>, 2> state {};
    Sample flushBelow;
};
} // namespace tulo
