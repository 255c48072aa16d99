/*
 * Turns a cut-off and a sample rate into float coefficients for four second-order low-pass
 * sections that share one frequency and differ only in their Q. `design` ends in `reset`, so no
 * history from an earlier design runs through the new coefficients.
 */
#include "engine/convert/ButterworthLowpass8.h"

#include "engine/convert/ImpulsePeak.h"

#include <juce_core/juce_core.h>

#include <cmath>

namespace tulo
{
namespace
{
    // 2Q of the four sections of an eighth-order Butterworth.
    constexpr double twoQ[ButterworthLowpass8::numSections] { 1.01959116, 1.20268978, 1.79995244, 5.1258309 };
} // namespace

ButterworthLowpass8::ButterworthLowpass8()
{
    for (auto& b0 : sections.b0)
        b0 = 1.0f; // passes everything until designed
}

void ButterworthLowpass8::design (double cutoffHz, double sampleRate) noexcept
{
    // A rate of zero or less keeps the earlier coefficients and histories.
    if (sampleRate <= 0.0)
        return;

    const auto fc = juce::jlimit (10.0, 0.49 * sampleRate, cutoffHz);
    const auto w = 2.0 * juce::MathConstants<double>::pi * fc / sampleRate;
    const auto cosw = std::cos (w);

    for (int s = 0; s < numSections; ++s)
    {
        const auto alpha = std::sin (w) / twoQ[s];
        const auto norm = 1.0 + alpha;
        // b1 is twice b0 and b2 equals it, so numerator and denominator both sum to 2 (1 - cos w)
        // / norm at DC: a gain of 1.
        sections.b0[s] = static_cast<float> ((1.0 - cosw) * 0.5 / norm);
        sections.b2[s] = sections.b0[s];
        sections.b1[s] = static_cast<float> ((1.0 - cosw) / norm);
        sections.a1[s] = static_cast<float> (-2.0 * cosw / norm);
        sections.a2[s] = static_cast<float> ((1.0 - alpha) / norm);
    }
    reset();
}

void ButterworthLowpass8::reset() noexcept
{
    sections.reset();
}

int ButterworthLowpass8::impulsePeakIndex (int length) const noexcept
{
    return firstLargestImpulseIndex (*this, length);
}
} // namespace tulo
