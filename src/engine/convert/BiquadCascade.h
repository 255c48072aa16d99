#pragma once

namespace tulo
{
/** Second-order sections in direct form I, run in order, in float: the coefficients as
    arrays per coefficient (all b0, then all b1, ...), then the histories the same way. The
    body of the converter's image and anti-alias filters.

    A value type; it runs on its owner's thread. */
template <int numSections>
struct BiquadCascade
{
    /** Clears the histories; the coefficients stay. */
    void reset() noexcept
    {
        for (int s = 0; s < numSections; ++s)
            x1[s] = x2[s] = y1[s] = y2[s] = 0.0f;
    }

    /** y = b0·x + b1·x1 + b2·x2 − a1·y1 − a2·y2 per section, summed with the current input
        last, so that a sample's way through the sections is as short as it can be. */
    float processSample (float x) noexcept
    {
        for (int s = 0; s < numSections; ++s)
        {
            const auto y = (b1[s] * x1[s] + b2[s] * x2[s] - a2[s] * y2[s] - a1[s] * y1[s]) + b0[s] * x;
            x2[s] = x1[s];
            x1[s] = x;
            y2[s] = y1[s];
            y1[s] = y;
            x = y;
        }
        return x;
    }

    float b0[numSections] {}, b1[numSections] {}, b2[numSections] {}, a1[numSections] {}, a2[numSections] {};
    float x1[numSections] {}, x2[numSections] {}, y1[numSections] {}, y2[numSections] {};
};
} // namespace tulo
