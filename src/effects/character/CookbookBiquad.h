#pragma once

#include <array>
#include <cmath>

namespace tulo
{
/** An Audio EQ Cookbook biquad in transposed direct form II, with one state pair per
    channel. After every update a state beyond +-1e30, or smaller in magnitude than the flush
    threshold, becomes 0, so that no denormal or runaway value survives. Designing touches only
    the five coefficients: safe on the audio thread. */
template <typename Sample>
class CookbookBiquad
{
public:
    explicit CookbookBiquad (Sample flushBelowMagnitude) noexcept : flushBelow (flushBelowMagnitude) {}

    void setLowPass (double hertz, double q, double rate) noexcept
    {
        const auto [cosW, alpha] = angle (hertz, q, rate);
        assign ((1.0 - cosW) * 0.5, 1.0 - cosW, (1.0 - cosW) * 0.5, 1.0 + alpha, -2.0 * cosW, 1.0 - alpha);
    }

    void setHighPass (double hertz, double q, double rate) noexcept
    {
        const auto [cosW, alpha] = angle (hertz, q, rate);
        assign ((1.0 + cosW) * 0.5, -(1.0 + cosW), (1.0 + cosW) * 0.5, 1.0 + alpha, -2.0 * cosW, 1.0 - alpha);
    }

    /** A low shelf with the given shelf slope and amplitude A (10^(dB / 40)). */
    void setLowShelf (double hertz, double slope, double a, double rate) noexcept
    {
        const auto w = 2.0 * 3.14159265358979323846 * hertz / rate;
        const auto cosW = std::cos (w);
        const auto alpha = std::sin (w) * 0.5 * std::sqrt ((a + 1.0 / a) * (1.0 / slope - 1.0) + 2.0);
        const auto twoRootAAlpha = 2.0 * std::sqrt (a) * alpha;
        assign (a * ((a + 1.0) - (a - 1.0) * cosW + twoRootAAlpha),
                2.0 * a * ((a - 1.0) - (a + 1.0) * cosW),
                a * ((a + 1.0) - (a - 1.0) * cosW - twoRootAAlpha),
                (a + 1.0) + (a - 1.0) * cosW + twoRootAAlpha,
                -2.0 * ((a - 1.0) + (a + 1.0) * cosW),
                (a + 1.0) + (a - 1.0) * cosW - twoRootAAlpha);
    }

    Sample process (Sample x, int channel = 0) noexcept
    {
        auto& [s1, s2] = state[(size_t) channel];
        const auto y = b0 * x + s1;
        s1 = flushed (b1 * x - a1 * y + s2);
        s2 = flushed (b2 * x - a2 * y);
        return y;
    }

    void clear() noexcept { state = {}; }

private:
    struct Angle
    {
        double cosW, alpha;
    };

    static Angle angle (double hertz, double q, double rate) noexcept
    {
        const auto w = 2.0 * 3.14159265358979323846 * hertz / rate;
        return { std::cos (w), std::sin (w) / (2.0 * q) };
    }

    void assign (double nb0, double nb1, double nb2, double na0, double na1, double na2) noexcept
    {
        b0 = static_cast<Sample> (nb0 / na0);
        b1 = static_cast<Sample> (nb1 / na0);
        b2 = static_cast<Sample> (nb2 / na0);
        a1 = static_cast<Sample> (na1 / na0);
        a2 = static_cast<Sample> (na2 / na0);
    }

    Sample flushed (Sample v) const noexcept
    {
        const auto magnitude = std::abs (v);
        return magnitude < flushBelow || ! (magnitude <= Sample (1.0e30)) ? Sample (0) : v;
    }

    Sample b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    std::array<std::array<Sample, 2>, 2> state {};
    Sample flushBelow;
};
} // namespace tulo
