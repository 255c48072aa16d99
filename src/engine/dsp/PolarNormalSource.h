#pragma once

#include <cmath>
#include <cstdint>
#include <random>

namespace tulo
{
/** Standard normal draws from a 32-bit Mersenne Twister by the polar method, with the second
    value of each pair cached. Spelled out rather than taken from std::normal_distribution so
    that the converter and noise tables come out the same with every standard library. */
class PolarNormalSource
{
public:
    explicit PolarNormalSource (std::uint32_t seed) : generator (seed) {}

    double next()
    {
        if (hasCached)
        {
            hasCached = false;
            return cached;
        }

        double u = 0.0, v = 0.0, s = 0.0;
        do
        {
            u = uniform();
            v = uniform();
            s = u * u + v * v;
        } while (! (s > 0.0 && s < 1.0) || u == 0.0 || v == 0.0);

        const auto f = std::sqrt (-2.0 * std::log (s) / s);
        cached = v * f;
        hasCached = true;
        return u * f;
    }

private:
    /** A uniform value in (−1, 1) from the top 24 bits of one draw. */
    double uniform() { return static_cast<double> (generator() >> 8) * (1.0 / 16777216.0) * 2.0 - 1.0; }

    std::mt19937 generator;
    double cached = 0.0;
    bool hasCached = false;
};
} // namespace tulo
