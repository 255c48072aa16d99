#pragma once

#include <cmath>
#include <cstdint>

/* Arithmetic that gives the same bits on every build: only the operations IEEE 754 rounds
   exactly (+, -, *, /, sqrt, floor) are used, so neither the optimiser's constant folding nor
   another maths library can change a generated sample. */
namespace irgen
{
inline constexpr double pi = 3.14159265358979323846;
inline constexpr double twoPi = 2.0 * pi;

inline double exponential (double x)
{
    if (x < -700.0)
        return 0.0;

    constexpr double ln2 = 0.69314718055994530942;
    const auto k = std::floor (x / ln2 + 0.5);
    const auto r = x - k * ln2; // |r| <= ln2 / 2

    // Taylor series, more than enough terms for |r| <= 0.35.
    double term = 1.0;
    double sum = 1.0;
    for (int n = 1; n < 24; ++n)
    {
        term = term * r / n;
        sum += term;
    }

    auto scale = 1.0;
    const auto factor = k < 0.0 ? 0.5 : 2.0;
    for (auto steps = k < 0.0 ? -k : k; steps > 0.0; steps -= 1.0)
        scale *= factor;

    return sum * scale;
}

inline double sine (double x)
{
    // Reduce to -pi..pi, then to -pi/2..pi/2 where the series converges fast.
    x -= twoPi * std::floor (x / twoPi + 0.5);
    if (x > pi / 2.0)
        x = pi - x;
    else if (x < -pi / 2.0)
        x = -pi - x;

    const auto square = x * x;
    double term = x;
    double sum = x;
    for (int n = 1; n < 14; ++n)
    {
        term = -term * square / ((2.0 * n) * (2.0 * n + 1.0));
        sum += term;
    }
    return sum;
}

inline double cosine (double x) { return sine (x + pi / 2.0); }

/** The level a decay reaches after `seconds` when it falls 60 dB in `rt60` seconds. */
inline double decayGain (double seconds, double rt60) { return exponential (-6.907755278982137 * seconds / rt60); }

/** SplitMix64: a seeded, platform-independent sequence. */
class Random
{
public:
    explicit Random (std::uint64_t seed) : state (seed) {}

    std::uint64_t next()
    {
        auto z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    /** Uniform in 0..1. */
    double unit() { return static_cast<double> (next() >> 11) * (1.0 / 9007199254740992.0); }

    /** Uniform in -1..1. */
    double bipolar() { return unit() * 2.0 - 1.0; }

    /** Roughly normal, unit variance (a sum of four uniforms). */
    double gaussian() { return (bipolar() + bipolar() + bipolar() + bipolar()) * 0.8660254037844386; }

private:
    std::uint64_t state;
};

/** y += c (x - y): a one-pole low-pass. */
struct OnePole
{
    void setCutoff (double hertz, double rate) { coefficient = 1.0 - exponential (-twoPi * hertz / rate); }
    double process (double x) { return state += coefficient * (x - state); }

    double coefficient = 1.0;
    double state = 0.0;
};

/** A cookbook second-order filter in direct form I. */
struct SecondOrder
{
    enum class Shape
    {
        lowPass,
        highPass,
        bandPass,
        peak
    };

    void design (Shape shape, double hertz, double q, double gainDb, double rate)
    {
        const auto w = twoPi * hertz / rate;
        const auto cosW = cosine (w);
        const auto alpha = sine (w) / (2.0 * q);
        const auto a = exponential (gainDb * 0.05756462732485114); // 10^(dB / 40)

        double c[6] {};
        switch (shape)
        {
            case Shape::lowPass:
                c[0] = c[2] = (1.0 - cosW) / 2.0;
                c[1] = 1.0 - cosW;
                c[3] = 1.0 + alpha;
                c[4] = -2.0 * cosW;
                c[5] = 1.0 - alpha;
                break;
            case Shape::highPass:
                c[0] = c[2] = (1.0 + cosW) / 2.0;
                c[1] = -(1.0 + cosW);
                c[3] = 1.0 + alpha;
                c[4] = -2.0 * cosW;
                c[5] = 1.0 - alpha;
                break;
            case Shape::bandPass:
                c[0] = alpha;
                c[1] = 0.0;
                c[2] = -alpha;
                c[3] = 1.0 + alpha;
                c[4] = -2.0 * cosW;
                c[5] = 1.0 - alpha;
                break;
            case Shape::peak:
                c[0] = 1.0 + alpha * a;
                c[1] = -2.0 * cosW;
                c[2] = 1.0 - alpha * a;
                c[3] = 1.0 + alpha / a;
                c[4] = -2.0 * cosW;
                c[5] = 1.0 - alpha / a;
                break;
        }

        b0 = c[0] / c[3];
        b1 = c[1] / c[3];
        b2 = c[2] / c[3];
        a1 = c[4] / c[3];
        a2 = c[5] / c[3];
    }

    double process (double x)
    {
        const auto y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }

    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
};

/** A first-order all-pass: many of them in a row smear a click into a chirp, as a spring
    does. */
struct AllPass
{
    double process (double x)
    {
        const auto y = coefficient * x + previousIn - coefficient * previousOut;
        previousIn = x;
        previousOut = y;
        return y;
    }

    double coefficient = 0.0;
    double previousIn = 0.0;
    double previousOut = 0.0;
};
} // namespace irgen
