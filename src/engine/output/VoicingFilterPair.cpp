#include "engine/output/VoicingFilterPair.h"

#include <cmath>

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

void VoicingFilterPair::processInSeries (VoicingFilterPair& first, VoicingFilterPair& second, juce::AudioBuffer<float>& buffer) noexcept
{
    if (buffer.getNumChannels() < 2)
    {
        first.process (buffer);
        second.process (buffer);
        return;
    }

    // Each sample goes through the first pair and then the second, as two passes would take
    // it, but the second's recursion now runs beside the first's.
    auto* left = buffer.getWritePointer (0);
    auto* right = buffer.getWritePointer (1);
    const auto n = buffer.getNumSamples();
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
}
} // namespace tulo
