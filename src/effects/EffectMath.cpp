#include "effects/EffectMath.h"

#include "engine/dsp/TargetClones.h"
#include "engine/dsp/VectorMath.h"

#include <bit>
#include <cstdint>

namespace tulo::effectMath
{
TULO_TARGET_CLONES void keepFinite (float* samples, int count) noexcept
{
    // A magnitude beyond 1e30 (NaN and the infinities included) becomes +0, as `finiteOrZero`
    // makes it; the magnitude's bits order as the magnitudes do, NaN above them all.
    constexpr auto largest = std::bit_cast<std::uint32_t> (1.0e30f);
    for (int i = 0; i < count; ++i)
    {
        const auto bits = std::bit_cast<std::uint32_t> (samples[i]);
        samples[i] = std::bit_cast<float> (bits & vectorMath::mask ((bits & 0x7fffffffu) <= largest));
    }
}
} // namespace tulo::effectMath
