#include "effects/dynamics/CompressorGainLaw.h"

#include "effects/EffectMath.h"
#include "engine/dsp/TargetClones.h"
#include "engine/dsp/VectorMath.h"

#include <bit>
#include <cstdint>

namespace tulo::compressorGain
{
namespace
{
    using vectorMath::mask;
    using vectorMath::select;

    // Each the same comparison as the recursion's own `?:` once was, as integer-mask selects so
    // that the loops vectorise; a NaN (which never arrives) would pick the same side.
    TULO_VECTOR_INLINE float atLeast (float value, float floor) noexcept { return select (mask (value > floor), value, floor); }
    TULO_VECTOR_INLINE float atMost (float value, float ceiling) noexcept { return select (mask (value < ceiling), value, ceiling); }

    // The auto-mode time constants use the linear approximation of the one-pole coefficient.
    TULO_VECTOR_INLINE float linearCoefficient (float milliseconds, float sampleRate) noexcept
    {
        return atLeast (1.0f - 1.0f / (milliseconds * 0.001f * sampleRate), 0.0f);
    }
} // namespace

TULO_TARGET_CLONES void follow (const GainLaw& lawIn, const float* levels, float& gainChangeDb, float& releaseMemory, float* changes,
                                float* gains, int m) noexcept
{
    const auto law = lawIn;
    float effectives[mostSamples], targets[mostSamples], attacks[mostSamples], releases[mostSamples];
    m = m < mostSamples ? m : mostSamples;

    const auto knee = law.kneeDb > 0.0001f;
    for (int i = 0; i < m; ++i)
    {
        const auto overshoot = levels[i] - law.thresholdDb;
        const auto into = overshoot + law.kneeDb * 0.5f;
        const auto inKnee = knee && overshoot > -law.kneeDb * 0.5f && overshoot < law.kneeDb * 0.5f;
        const auto effective = select (mask (inKnee), into * into / (2.0f * law.kneeDb), atLeast (overshoot, 0.0f));
        effectives[i] = effective;
        targets[i] = effective * law.slope;
    }

    auto memory = releaseMemory;
    if (law.manual)
    {
        for (int i = 0; i < m; ++i)
        {
            attacks[i] = law.manualAttack;
            releases[i] = law.manualRelease;
        }
    }
    else
    {
        // The release memory waits on itself (a short chain of its own, kept in float registers
        // by plain selects); the coefficients do not.
        for (int i = 0; i < m; ++i)
        {
            const auto risen = memory + law.memoryRise;
            const auto fallen = memory - law.memoryFall;
            memory = effectives[i] > 0.0f ? (risen < 1.0f ? risen : 1.0f) : (fallen > 0.0f ? fallen : 0.0f);
            releases[i] = memory;
        }
        for (int i = 0; i < m; ++i)
        {
            const auto autoAttackMs = 150.0f / (effectives[i] + 4.0f);
            const auto limited = select (mask (autoAttackMs < 3.0f), 3.0f, select (mask (30.0f < autoAttackMs), 30.0f, autoAttackMs));
            attacks[i] = linearCoefficient (limited, law.rate);
            releases[i] = linearCoefficient (80.0f + 320.0f * releases[i], law.rate);
        }
    }

    auto change = gainChangeDb;
    for (int i = 0; i < m; ++i)
    {
        const auto target = targets[i];
        change = target + (change - target) * (target < change ? attacks[i] : releases[i]);
        // A change too small to matter (or one an overflowing input left non-finite) settles
        // at once, wherever the blocks fall: effectMath::flushed, as a branch that predicts
        // (it holds for long runs), so that the next sample need not wait on its test.
        // Magnitudes order as their bits do (NaN above infinity), so one unsigned test of the
        // bits asks both questions.
        constexpr auto lowest = std::bit_cast<std::uint32_t> (1.0e-15f), highest = std::bit_cast<std::uint32_t> (1.0e30f);
        const auto magnitudeBits = std::bit_cast<std::uint32_t> (change) & 0x7fffffffu;
        if (__builtin_expect (magnitudeBits - lowest > highest - lowest, 0))
            change = 0.0f;
        changes[i] = change;
    }
    for (int i = 0; i < m; ++i)
        gains[i] = changes[i] + law.outputDb;

    gainChangeDb = change;
    releaseMemory = memory;
}
} // namespace tulo::compressorGain
