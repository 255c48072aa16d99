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
    constexpr int vectors = mostLanes / width;
    typedef std::uint32_t UnsignedLanes __attribute__ ((vector_size (32)));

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

    /** Lane k of the rows: sample i of lane k is `rows[i][k / width][k % width]`. */
    using Rows = Lanes[mostSamples][vectors];

    template <bool manual>
    TULO_TARGET_CLONES void followRows (const GainLaw* laws, const float* const* levels, float* gainChangeDb, float* releaseMemory,
                                        float* const* changesOut, float* const* gainsOut, int lanes, int m) noexcept
    {
        // What `follow` keeps in scalars, lane by lane; the lanes past the last run on silence.
        Lanes threshold[vectors] {}, kneeDb[vectors] {}, slope[vectors] {}, manualAttack[vectors] {},
            manualRelease[vectors] {}, memoryRise[vectors] {}, memoryFall[vectors] {}, rate[vectors] {}, change[vectors] {}, memory[vectors] {};
        LaneMask knee[vectors] {};
        for (int k = 0; k < lanes; ++k)
        {
            const auto v = k / width, j = k % width;
            const auto& law = laws[k];
            threshold[v][j] = law.thresholdDb;
            kneeDb[v][j] = law.kneeDb;
            knee[v][j] = law.kneeDb > 0.0001f ? -1 : 0;
            slope[v][j] = law.slope;
            manualAttack[v][j] = law.manualAttack;
            manualRelease[v][j] = law.manualRelease;
            memoryRise[v][j] = law.memoryRise;
            memoryFall[v][j] = law.memoryFall;
            rate[v][j] = law.rate;
            change[v][j] = gainChangeDb[k];
            memory[v][j] = releaseMemory[k];
        }

        Rows effectives, targets, attacks, releases;
        for (int i = 0; i < m; ++i)
            for (int v = 0; v < vectors; ++v)
                effectives[i][v] = Lanes {} - 120.0f;
        for (int k = 0; k < lanes; ++k)
            for (int i = 0; i < m; ++i)
                effectives[i][k / width][k % width] = levels[k][i];

        for (int i = 0; i < m; ++i)
            for (int v = 0; v < vectors; ++v)
            {
                const auto overshoot = effectives[i][v] - threshold[v];
                const auto into = overshoot + kneeDb[v] * 0.5f;
                const auto inKnee = knee[v] & (overshoot > -kneeDb[v] * 0.5f) & (overshoot < kneeDb[v] * 0.5f);
                const auto effective = choose (inKnee, into * into / (2.0f * kneeDb[v]), atLeastLanes (overshoot, Lanes {}));
                effectives[i][v] = effective;
                targets[i][v] = effective * slope[v];
            }

        if constexpr (manual)
        {
            for (int i = 0; i < m; ++i)
                for (int v = 0; v < vectors; ++v)
                {
                    attacks[i][v] = manualAttack[v];
                    releases[i][v] = manualRelease[v];
                }
        }
        else
        {
            for (int i = 0; i < m; ++i)
                for (int v = 0; v < vectors; ++v)
                {
                    const auto risen = memory[v] + memoryRise[v];
                    const auto fallen = memory[v] - memoryFall[v];
                    memory[v] = choose (effectives[i][v] > 0.0f, choose (risen < 1.0f, risen, Lanes {} + 1.0f), choose (fallen > 0.0f, fallen, Lanes {}));
                    releases[i][v] = memory[v];
                }
            for (int i = 0; i < m; ++i)
                for (int v = 0; v < vectors; ++v)
                {
                    const auto autoAttackMs = 150.0f / (effectives[i][v] + 4.0f);
                    const auto limited = choose (autoAttackMs < 3.0f, Lanes {} + 3.0f, choose (30.0f < autoAttackMs, Lanes {} + 30.0f, autoAttackMs));
                    attacks[i][v] = linearCoefficientLanes (limited, rate[v]);
                    releases[i][v] = linearCoefficientLanes (80.0f + 320.0f * releases[i][v], rate[v]);
                }
        }

        // The change's recursion, each lane waiting on itself only, settling by a mask.
        constexpr auto lowest = std::bit_cast<std::uint32_t> (1.0e-15f), highest = std::bit_cast<std::uint32_t> (1.0e30f);
        for (int i = 0; i < m; ++i)
            for (int v = 0; v < vectors; ++v)
            {
                const auto target = targets[i][v];
                auto c = target + (change[v] - target) * choose (target < change[v], attacks[i][v], releases[i][v]);
                const auto magnitudeBits = (UnsignedLanes) c & 0x7fffffffu;
                c = choose ((LaneMask) (magnitudeBits - lowest > highest - lowest), Lanes {}, c);
                change[v] = c;
                targets[i][v] = c;
            }

        for (int k = 0; k < lanes; ++k)
        {
            const auto v = k / width, j = k % width;
            for (int i = 0; i < m; ++i)
            {
                changesOut[k][i] = targets[i][v][j];
                gainsOut[k][i] = targets[i][v][j] + laws[k].outputDb;
            }
            gainChangeDb[k] = change[v][j];
            if constexpr (! manual)
                releaseMemory[k] = memory[v][j];
        }
    }
} // namespace

void followLanes (const GainLaw* laws, const float* const* levels, float* gainChangeDb, float* releaseMemory, float* const* changes,
                  float* const* gains, int lanes, int m) noexcept
{
    m = m < mostSamples ? m : mostSamples;
    lanes = lanes < mostLanes ? lanes : mostLanes;
    if (lanes <= 0 || m <= 0)
        return;
    if (laws[0].manual)
        followRows<true> (laws, levels, gainChangeDb, releaseMemory, changes, gains, lanes, m);
    else
        followRows<false> (laws, levels, gainChangeDb, releaseMemory, changes, gains, lanes, m);
}
} // namespace tulo::compressorGain
