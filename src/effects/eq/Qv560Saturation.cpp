/*
 * Shapes oversampled audio through an asymmetric tanh curve, one sample at a time with no state
 * carried between them. Branches are replaced by selects, so the candidate values are all computed
 * and one is picked.
 */
#include "effects/eq/Qv560Saturation.h"

#include "engine/dsp/TargetClones.h"
#include "engine/dsp/VectorMath.h"

#include <bit>
#include <cmath>
#include <cstdint>

namespace tulo
{
TULO_TARGET_CLONES void qv560Saturate (float* samples, std::size_t numSamples) noexcept
{
    using vectorMath::mask;
    using vectorMath::select;

    for (std::size_t i = 0; i < numSamples; ++i)
    {
        const auto x = samples[i];
        const auto clamped = select (mask (x > 8.0f), 8.0f, select (mask (x < -8.0f), -8.0f, x));
        const auto w = clamped * 1.3f;
        // After the clamp |w| is at most 10.4, so the cap of 20 is reached only by NaN and keeps
        // the exp argument finite.
        const auto fade = vectorMath::exp (-select (mask (std::abs (w) < 20.0f), std::abs (w), 20.0f));
        // At w = 1 this gives about 1.066, at w = -1 about -0.934.
        const auto v = w + 0.18f * w * w * fade;

        // tanh (v): a series near 0, ±1 from 10 on, (1 − e^(−2|v|)) / (1 + e^(−2|v|)) between.
        const auto magnitude = std::abs (v);
        const auto square = v * v;
        const auto series = v * (1.0f - square * (1.0f / 3.0f - square * (2.0f / 15.0f)));
        const auto e = vectorMath::exp (-2.0f * select (mask (magnitude < 10.0f), magnitude, 10.0f));
        const auto middle = std::copysign ((1.0f - e) / (1.0f + e), v);
        const auto outer = select (mask (v != v), v, std::copysign (1.0f, v));
        const auto t = select (mask (magnitude < 0.0125f), series, select (mask (magnitude < 10.0f), middle, outer));
        samples[i] = t * 0.7692308f;
    }
}
} // namespace tulo
