#include "effects/eq/Qv560Saturation.h"

#include "effects/EffectMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
// The soft clipping as it was written before it was vectorised, one sample at a time.
float referenceSaturate (float x)
{
    const auto w = juce::jlimit (-8.0f, 8.0f, x) * 1.3f;
    return tulo::effectMath::tanh (w + 0.18f * w * w * std::exp (-std::abs (w))) * 0.7692308f;
}
} // namespace

// Across the whole range the oversampled path sees (and past the clamp), in runs of every
// length the loop may split into, the curve is the plain formula's within float rounding.
TEST (Qv560Saturation, MatchesThePlainFormulaEverywhere)
{
    std::vector<float> input;
    for (float x = -12.0f; x <= 12.0f; x += 0.00037f)
        input.push_back (x);
    for (const auto x : { 0.0f, -0.0f, 1.0e-30f, -1.0e-30f, 0.0125f / 1.69f, 10.0f / 1.3f, 8.0f, -8.0f, 1.0e30f, -1.0e30f })
        input.push_back (x);

    for (const std::size_t length : { std::size_t { 1 }, std::size_t { 7 }, std::size_t { 128 }, std::size_t { 2048 } })
    {
        auto output = input;
        for (std::size_t start = 0; start < output.size(); start += length)
            tulo::qv560Saturate (output.data() + start, std::min (length, output.size() - start));

        float worst = 0.0f;
        for (std::size_t i = 0; i < input.size(); ++i)
        {
            const auto expected = referenceSaturate (input[i]);
            worst = std::max (worst, std::abs (output[i] - expected));
        }
        // Of the order of the float spacing near 1, where the curve saturates.
        EXPECT_LT (worst, 3.0e-7f) << "runs of " << length;
    }

    float nan[] { std::numeric_limits<float>::quiet_NaN() };
    tulo::qv560Saturate (nan, 1);
    EXPECT_TRUE (std::isnan (nan[0]));
}
