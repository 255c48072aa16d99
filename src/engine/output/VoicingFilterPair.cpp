#include "engine/output/VoicingFilterPair.h"

#include "engine/dsp/TargetClones.h"

#include <cmath>
#include <cstdint>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tulo
{
namespace
{
    constexpr iir::BandShape lowMidVoicingShape { iir::SectionKind::lowShelf, 1346.0f, 0.58266f };
    constexpr iir::BandShape presenceDipShape { iir::SectionKind::peak, 10000.0f, 2.3f };
} // namespace

VoicingFilterPair::VoicingFilterPair() = default;

void VoicingFilterPair::prepareLowMidVoicing (double sampleRate)
{
    prepareDesign (lowMidVoicingShape, sampleRate, std::pow (10.0, 0.0325)); // +0.65 dB
}

void VoicingFilterPair::preparePresenceDip (double sampleRate)
{
    prepareDesign (presenceDipShape, sampleRate, std::pow (10.0, -0.11)); // −2.2 dB
}

void VoicingFilterPair::prepareDesign (const iir::BandShape& shape, double sampleRate, double gainFactor)
{
    const auto rate = sampleRate > 0.0 ? sampleRate : 26040.0;
    frequency = iir::bandFrequency (shape, rate);
    design = iir::design (shape, rate, gainFactor);
    reset();
}

void VoicingFilterPair::reset() noexcept
{
    for (auto& state : states)
        state.reset();
}

namespace
{
    // A state that small (−400 dB) is taken as silence, sample by sample, so that a decay
    // never reaches denormals; wherever the blocks fall, the same samples settle. A state
    // gone non-finite stays so, for the guard to clear.
    inline float settled (float s) noexcept { return std::abs (s) < 1.0e-20f ? 0.0f : s; }

    // One channel's sample, with the guard: a non-finite input or output clears the history.
    float guardedSample (const iir::SectionCoefficients& design, iir::SectionState& state, float x) noexcept
    {
        if (! std::isfinite (x))
        {
            state.reset();
            return 0.0f;
        }

        const auto y = iir::processSection (design, state, x);
        state.s1 = settled (state.s1);
        state.s2 = settled (state.s2);
        if (! std::isfinite (y))
        {
            state.reset();
            return 0.0f;
        }
        return y;
    }
} // namespace

namespace
{
    // One stereo sample through one pair's section: the section's arithmetic on both sides at
    // once, and the guarded path for a side whose input or output is not finite.
    inline void stepPair (const iir::SectionCoefficients& c, iir::SectionState& leftState, iir::SectionState& rightState,
                          float& left, float& right) noexcept
    {
        const auto xl = left;
        const auto xr = right;
        if (std::isfinite (xl) && std::isfinite (xr))
        {
            const auto yl = c.b0 * xl + leftState.s1;
            const auto yr = c.b0 * xr + rightState.s1;
            if (std::isfinite (yl) && std::isfinite (yr))
            {
                leftState.s1 = settled (c.b1 * xl - c.a1 * yl + leftState.s2);
                rightState.s1 = settled (c.b1 * xr - c.a1 * yr + rightState.s2);
                leftState.s2 = settled (c.b2 * xl - c.a2 * yl);
                rightState.s2 = settled (c.b2 * xr - c.a2 * yr);
                left = yl;
                right = yr;
                return;
            }
        }
        left = guardedSample (c, leftState, xl);
        right = guardedSample (c, rightState, xr);
    }
} // namespace

void VoicingFilterPair::process (juce::AudioBuffer<float>& buffer) noexcept
{
    const auto channels = juce::jmin (2, buffer.getNumChannels());
    const auto n = buffer.getNumSamples();
    if (channels == 0)
        return;

    auto* left = buffer.getWritePointer (0);
    auto* right = channels > 1 ? buffer.getWritePointer (1) : nullptr;

    if (right == nullptr)
    {
        for (int i = 0; i < n; ++i)
            left[i] = guardedSample (design, states[0], left[i]);
    }
    else
    {
        // Both channels in one pass with the state in locals, so that the two recursions
        // overlap.
        auto leftState = states[0];
        auto rightState = states[1];
        const auto c = design;
        for (int i = 0; i < n; ++i)
            stepPair (c, leftState, rightState, left[i], right[i]);
        states[0] = leftState;
        states[1] = rightState;
    }
}

namespace
{
#if defined(__GNUC__)
    using Four = float __attribute__ ((vector_size (16)));
    using FourBits = std::int32_t __attribute__ ((vector_size (16)));

    // Whether any lane's test holds: one move of the sign bits where SSE has it.
    inline bool anyLane (FourBits test) noexcept
    {
#if defined(__SSE2__)
        return _mm_movemask_ps (reinterpret_cast<__m128> (test)) != 0;
#else
        return (test[0] | test[1] | test[2] | test[3]) != 0;
#endif
    }

    /** The two pairs' sections in series on both channels, all four recursions in one
        register: lanes 0 and 1 the first pair's left and right on sample k, lanes 2 and 3 the
        second pair's on sample k − 1, fed by what the first gave there. Lane by lane the
        arithmetic of `stepPair`, which is that of `guardedSample` on each side: an output that
        is not finite (as any from an input that is not) clears its lane's history and gives 0,
        and a state below the settling level becomes 0. Either is rare while sound plays, so a
        predicted branch handles them and no sample waits on a select. */
    TULO_TARGET_CLONES void runInSeries (const iir::SectionCoefficients& c, const iir::SectionCoefficients& d, iir::SectionState* states,
                                         float* left, float* right, int n) noexcept
    {
        const Four b0 { c.b0, c.b0, d.b0, d.b0 }, b1 { c.b1, c.b1, d.b1, d.b1 }, b2 { c.b2, c.b2, d.b2, d.b2 };
        const Four a1 { c.a1, c.a1, d.a1, d.a1 }, a2 { c.a2, c.a2, d.a2, d.a2 };
        Four s1 { states[0].s1, states[1].s1, states[2].s1, states[3].s1 };
        Four s2 { states[0].s2, states[1].s2, states[2].s2, states[3].s2 };
        const FourBits magnitude { 0x7fffffff, 0x7fffffff, 0x7fffffff, 0x7fffffff };
        const auto absolute = [magnitude] (Four v) noexcept
        { return reinterpret_cast<Four> (reinterpret_cast<FourBits> (v) & magnitude); };
        const auto step = [&] (Four x) noexcept
        {
            auto y = b0 * x + s1;
            auto next1 = b1 * x - a1 * y + s2;
            auto next2 = b2 * x - a2 * y;
            const auto failed = ! (absolute (y) <= std::numeric_limits<float>::max());
            const auto small1 = absolute (next1) < 1.0e-20f;
            const auto small2 = absolute (next2) < 1.0e-20f;
            const auto any = failed | small1 | small2;
            if (__builtin_expect (anyLane (any), 0))
            {
                next1 = reinterpret_cast<Four> (reinterpret_cast<FourBits> (next1) & ~(small1 | failed));
                next2 = reinterpret_cast<Four> (reinterpret_cast<FourBits> (next2) & ~(small2 | failed));
                y = reinterpret_cast<Four> (reinterpret_cast<FourBits> (y) & ~failed);
            }
            s1 = next1;
            s2 = next2;
            return y;
        };
        // Steps that move only some lanes keep the others' histories as they were.
        const auto stepLanes = [&] (Four x, FourBits moving) noexcept
        {
            const auto kept1 = s1, kept2 = s2;
            const auto y = step (x);
            s1 = reinterpret_cast<Four> ((reinterpret_cast<FourBits> (s1) & moving) | (reinterpret_cast<FourBits> (kept1) & ~moving));
            s2 = reinterpret_cast<Four> ((reinterpret_cast<FourBits> (s2) & moving) | (reinterpret_cast<FourBits> (kept2) & ~moving));
            return y;
        };

        auto y = stepLanes (Four { left[0], right[0], 0.0f, 0.0f }, FourBits { -1, -1, 0, 0 });
        for (int k = 1; k < n; ++k)
        {
            y = step (Four { left[k], right[k], y[0], y[1] });
            left[k - 1] = y[2];
            right[k - 1] = y[3];
        }
        y = stepLanes (Four { 0.0f, 0.0f, y[0], y[1] }, FourBits { 0, 0, -1, -1 });
        left[n - 1] = y[2];
        right[n - 1] = y[3];

        for (int lane = 0; lane < 4; ++lane)
            states[lane] = { s1[lane], s2[lane] };
    }
#endif
} // namespace

void VoicingFilterPair::processInSeries (VoicingFilterPair& first, VoicingFilterPair& second, juce::AudioBuffer<float>& buffer) noexcept
{
    if (buffer.getNumChannels() < 2)
    {
        first.process (buffer);
        second.process (buffer);
        return;
    }

    auto* left = buffer.getWritePointer (0);
    auto* right = buffer.getWritePointer (1);
    const auto n = buffer.getNumSamples();
    if (n <= 0)
        return;
#if defined(__GNUC__)
    iir::SectionState states[4] { first.states[0], first.states[1], second.states[0], second.states[1] };
    runInSeries (first.design, second.design, states, left, right, n);
    first.states[0] = states[0];
    first.states[1] = states[1];
    second.states[0] = states[2];
    second.states[1] = states[3];
#else
    // Each sample goes through the first pair and then the second, as two passes would take
    // it, but the second's recursion now runs beside the first's.
    auto firstLeft = first.states[0], firstRight = first.states[1];
    auto secondLeft = second.states[0], secondRight = second.states[1];
    const auto c = first.design;
    const auto d = second.design;
    for (int i = 0; i < n; ++i)
    {
        auto l = left[i], r = right[i];
        stepPair (c, firstLeft, firstRight, l, r);
        stepPair (d, secondLeft, secondRight, l, r);
        left[i] = l;
        right[i] = r;
    }
    first.states[0] = firstLeft;
    first.states[1] = firstRight;
    second.states[0] = secondLeft;
    second.states[1] = secondRight;
#endif
}
} // namespace tulo
