#include "effects/dynamics/CompressorGainLaw.h"

#include "effects/EffectMath.h"
#include "engine/dsp/RecursionScans.h"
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

namespace
{
    using recursionScans::LaneMask;
    using recursionScans::Lanes;
    constexpr int width = recursionScans::width;
    typedef std::uint32_t UnsignedLanes __attribute__ ((vector_size (32)));
    static_assert (lanesPerRegister == width && mostSamples % width == 0);

    TULO_VECTOR_INLINE Lanes choose (LaneMask where, Lanes whereSet, Lanes otherwise) noexcept
    {
        return (Lanes) (((LaneMask) whereSet & where) | ((LaneMask) otherwise & ~where));
    }

    // The lane forms of the helpers above, the same comparisons.
    TULO_VECTOR_INLINE Lanes atLeastLanes (Lanes value, Lanes floor) noexcept { return choose (value > floor, value, floor); }

    TULO_VECTOR_INLINE Lanes linearCoefficientLanes (Lanes milliseconds, Lanes sampleRate) noexcept
    {
        return atLeastLanes (1.0f - 1.0f / (milliseconds * 0.001f * sampleRate), Lanes {});
    }

    /** Eight lanes of one mode: each sample's curve, time constants and recursions in one pass,
        every quantity as `follow` works it out for the lane. */
    template <bool manual>
    TULO_TARGET_CLONES void followRows (const GainLaw* laws, const float* const* levels, float* gainChangeDb, float* releaseMemory,
                                        float* const* changesOut, float* const* gainsOut, int lanes, int m) noexcept
    {
        // What `follow` keeps in scalars, lane by lane; the lanes past the last run on silence.
        Lanes threshold {}, kneeDb {}, slope {}, outputDb {}, manualAttack {}, manualRelease {}, memoryRise {}, memoryFall {}, rate {},
            change {}, memory {};
        LaneMask knee {};
        for (int k = 0; k < lanes; ++k)
        {
            const auto& law = laws[k];
            threshold[k] = law.thresholdDb;
            kneeDb[k] = law.kneeDb;
            knee[k] = law.kneeDb > 0.0001f ? -1 : 0;
            slope[k] = law.slope;
            outputDb[k] = law.outputDb;
            manualAttack[k] = law.manualAttack;
            manualRelease[k] = law.manualRelease;
            memoryRise[k] = law.memoryRise;
            memoryFall[k] = law.memoryFall;
            rate[k] = law.rate;
            change[k] = gainChangeDb[k];
            memory[k] = releaseMemory[k];
        }

        // Sample i of every lane in row i, eight rows at a time.
        Lanes rows[mostSamples];
        for (int i = 0; i < m; i += width)
        {
            Lanes block[width];
            for (int k = 0; k < width; ++k)
                if (k < lanes && i + width <= m)
                    block[k] = recursionScans::load (levels[k] + i);
                else
                    for (int j = 0; j < width; ++j)
                        block[k][j] = k < lanes && i + j < m ? levels[k][i + j] : -120.0f;
            recursionScans::transposeEight (block);
            for (int j = 0; j < width; ++j)
                rows[i + j] = block[j];
        }

        constexpr auto lowest = std::bit_cast<std::uint32_t> (1.0e-15f), highest = std::bit_cast<std::uint32_t> (1.0e30f);
        for (int i = 0; i < m; ++i)
        {
            const auto overshoot = rows[i] - threshold;
            const auto into = overshoot + kneeDb * 0.5f;
            const auto inKnee = knee & (overshoot > -kneeDb * 0.5f) & (overshoot < kneeDb * 0.5f);
            const auto effective = choose (inKnee, into * into / (2.0f * kneeDb), atLeastLanes (overshoot, Lanes {}));
            const auto target = effective * slope;

            Lanes attack, release;
            if constexpr (manual)
            {
                attack = manualAttack;
                release = manualRelease;
            }
            else
            {
                // The release memory waits on itself; the coefficients do not.
                const auto risen = memory + memoryRise;
                const auto fallen = memory - memoryFall;
                memory = choose (effective > 0.0f, choose (risen < 1.0f, risen, Lanes {} + 1.0f), choose (fallen > 0.0f, fallen, Lanes {}));
                const auto autoAttackMs = 150.0f / (effective + 4.0f);
                const auto limited = choose (autoAttackMs < 3.0f, Lanes {} + 3.0f, choose (30.0f < autoAttackMs, Lanes {} + 30.0f, autoAttackMs));
                attack = linearCoefficientLanes (limited, rate);
                release = linearCoefficientLanes (80.0f + 320.0f * memory, rate);
            }

            // The change's recursion, settling by a mask.
            auto c = target + (change - target) * choose (target < change, attack, release);
            const auto magnitudeBits = (UnsignedLanes) c & 0x7fffffffu;
            change = choose ((LaneMask) (magnitudeBits - lowest > highest - lowest), Lanes {}, c);
            rows[i] = change;
        }

        for (int i = 0; i < m; i += width)
        {
            Lanes block[width], withOutput[width];
            for (int j = 0; j < width; ++j)
            {
                block[j] = rows[i + j];
                withOutput[j] = rows[i + j] + outputDb;
            }
            recursionScans::transposeEight (block);
            recursionScans::transposeEight (withOutput);
            for (int k = 0; k < lanes; ++k)
                if (i + width <= m)
                {
                    recursionScans::store (changesOut[k] + i, block[k]);
                    recursionScans::store (gainsOut[k] + i, withOutput[k]);
                }
                else
                    for (int j = 0; i + j < m; ++j)
                    {
                        changesOut[k][i + j] = block[k][j];
                        gainsOut[k][i + j] = withOutput[k][j];
                    }
        }
        for (int k = 0; k < lanes; ++k)
        {
            gainChangeDb[k] = change[k];
            if constexpr (! manual)
                releaseMemory[k] = memory[k];
        }
    }
} // namespace

void followLanes (const GainLaw* laws, const float* const* levels, float* gainChangeDb, float* releaseMemory, float* const* changes,
                  float* const* gains, int lanes, int m) noexcept
{
    m = m < mostSamples ? m : mostSamples;
    if (m <= 0)
        return;
    for (int first = 0; first < lanes; first += width)
    {
        const auto here = lanes - first < width ? lanes - first : width;
        (laws[first].manual ? followRows<true> : followRows<false>) (laws + first, levels + first, gainChangeDb + first, releaseMemory + first,
                                                                     changes + first, gains + first, here, m);
    }
}
} // namespace tulo::compressorGain
