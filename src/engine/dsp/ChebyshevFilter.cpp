/*
 * Designs the two sections of a channel's filter from a preset table and runs them over blocks,
 * several filters at once where possible. The setters store their value and redesign only when the
 * filter is enabled and something differs from the last design; applyPreset() turns preset,
 * brightness and rate into coefficients. The block methods take the widest path the enabled flags
 * allow and otherwise fall back step by step to each filter's own processBlock.
 */
#include "engine/dsp/ChebyshevFilter.h"

#include "engine/dsp/BiquadPair.h"
#include "engine/dsp/CascadeAcrossVoices.h"
#include "engine/dsp/TargetClones.h"

#include <juce_core/juce_core.h>

#include <cmath>

namespace tulo
{
namespace
{
    struct SectionSpec
    {
        double poleHz, poleQ, zeroHz, zeroQ;
    };

    // Row 0 belongs to preset 1, as preset 0 has no design. Frequencies are in Hz before the
    // brightness scaling.
    constexpr std::array<std::array<SectionSpec, 2>, ChebyshevFilter::numPresets> presetTable { {
        { { { 12476.7, 2.5, 39999.9, 1.2498 }, { 6687.2, 0.3, 8327.4, 1.0421 } } },
        { { { 10745.6, 0.4498, 7102.1, 1.0849 }, { 12999.9, 0.8942, 39999.9, 2.5 } } },
        { { { 12985.6, 0.8758, 7930.9, 0.6312 }, { 6526.4, 0.4681, 39973.6, 0.2 } } },
        { { { 5707.5, 0.3, 5357.5, 0.3627 }, { 12946.9, 0.637, 39842.9, 0.2131 } } },
    } };

#if defined(__SSE2__)
    /** The two channels' recursions and both sections side by side instead of one after the other. */
    TULO_TARGET_CLONES void runSectionPairs (std::array<Biquad, 2>& left, std::array<Biquad, 2>& right, float* leftSamples,
                                             float* rightSamples, int n) noexcept
    {
        if (n <= 0)
            return;
        // First sections of both channels, then second sections; storeInto must name them in the
        // same order, or one section would receive another's values.
        BiquadPair all (left[0], right[0], left[1], right[1]);
        runCascade<false> (all, leftSamples, rightSamples, n, 1.0f);
        all.storeInto (left[0], right[0], left[1], right[1]);
    }
#endif
} // namespace

void ChebyshevFilter::processStereoBlock (ChebyshevFilter& left, ChebyshevFilter& right, float* leftSamples, float* rightSamples, int n) noexcept
{
#if defined(__SSE2__)
    if (left.enabled && right.enabled)
    {
        runSectionPairs (left.sections, right.sections, leftSamples, rightSamples, n);
        return;
    }
#endif
    // Reached with one or both filters disabled: a disabled one leaves its samples untouched.
    left.processBlock (leftSamples, n);
    right.processBlock (rightSamples, n);
}

void ChebyshevFilter::processStereoBlockSideBySide (ChebyshevFilter& firstLeft, ChebyshevFilter& firstRight, float* firstLeftSamples,
                                                    float* firstRightSamples, ChebyshevFilter& secondLeft, ChebyshevFilter& secondRight,
                                                    float* secondLeftSamples, float* secondRightSamples, int n) noexcept
{
    if (n > 0 && firstLeft.enabled && firstRight.enabled && secondLeft.enabled && secondRight.enabled && cascadeAcrossVoices::available())
    {
        cascadeAcrossVoices::run (false,
                                  { { &firstLeft.sections[0], &firstRight.sections[0], &firstLeft.sections[1], &firstRight.sections[1] },
                                    firstLeftSamples,
                                    firstRightSamples },
                                  { { &secondLeft.sections[0], &secondRight.sections[0], &secondLeft.sections[1], &secondRight.sections[1] },
                                    secondLeftSamples,
                                    secondRightSamples },
                                  n, 1.0f);
        return;
    }
    // One disabled filter among the four, or an empty stretch, ends up here; each voice can still
    // take its own paired path.
    processStereoBlock (firstLeft, firstRight, firstLeftSamples, firstRightSamples, n);
    processStereoBlock (secondLeft, secondRight, secondLeftSamples, secondRightSamples, n);
}

void ChebyshevFilter::prepare (double sampleRate) noexcept
{
    rate = sampleRate;
    clear();
    // Values no enabled filter can hold (brightness is at least 0.5), so needsDesign() is true
    // until the next design, even if the filter is enabled later.
    appliedPreset = 0;
    appliedBrightness = -1.0;
    appliedRate = 0.0;
    if (enabled)
        applyPreset();
}

void ChebyshevFilter::setPreset (int newPreset) noexcept
{
    preset = juce::jlimit (0, numPresets, newPreset);
    enabled = preset != 0;
    // A brightness set while disabled was only stored; this check picks it up on enabling.
    if (enabled && needsDesign())
        applyPreset();
}

void ChebyshevFilter::setBrightness (double newBrightness) noexcept
{
    // NaN is caught first because it would pass through the limits, and as it never equals itself
    // would force a redesign on every call.
    brightness = std::isnan (newBrightness) ? 1.0 : juce::jlimit (0.5, 1.6, newBrightness);
    if (enabled && needsDesign())
        applyPreset();
}

bool ChebyshevFilter::needsDesign() const noexcept
{
    return preset != appliedPreset || brightness != appliedBrightness || rate != appliedRate;
}

void ChebyshevFilter::clear() noexcept
{
    for (auto& section : sections)
        section.clear();
}

void ChebyshevFilter::applyPreset() noexcept
{
    if (preset == 0 || rate <= 0.0)
        return;

    // Recorded only past the check above, so a call without a usable rate leaves needsDesign()
    // true.
    appliedPreset = preset;
    appliedBrightness = brightness;
    appliedRate = rate;

    // Bilinear transform (no prewarping) of (ωp²/ωz²)(s² + (ωz/Qz)s + ωz²) / (s² + (ωp/Qp)s + ωp²).
    const auto k = 2.0 * rate;
    const auto kk = k * k;
    const auto& specs = presetTable[static_cast<size_t> (preset - 1)];
    for (size_t i = 0; i < sections.size(); ++i)
    {
        const auto& spec = specs[i];
        const auto wz = juce::MathConstants<double>::twoPi * spec.zeroHz * brightness;
        // Without prewarping, frequencies land lower than the table says: at 44,100 Hz and
        // brightness 1, a 12,476.7 Hz pole lands near 10,200 Hz.
        const auto wp = juce::MathConstants<double>::twoPi * spec.poleHz * brightness;
        const auto nz = wz / spec.zeroQ * k;
        const auto np = wp / spec.poleQ * k;
        const auto g = np + kk + wp * wp;
        // Makes the gain 1 at 0 Hz. Brightness cancels out: 12,476.7 over 39,999.9, squared, is
        // about 0.097 at any setting.
        const auto gain = (wp * wp) / (wz * wz);

        sections[i].setCoefficients (static_cast<float> ((nz + kk + wz * wz) * gain / g),
                                     static_cast<float> (gain * (2.0 * wz * wz - 2.0 * kk) / g),
                                     static_cast<float> (gain * (kk - nz + wz * wz) / g),
                                     static_cast<float> ((2.0 * wp * wp - 2.0 * kk) / g),
                                     static_cast<float> ((kk - np + wp * wp) / g));
    }
}
} // namespace tulo
