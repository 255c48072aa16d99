/*
 * Stateless conversions from a step or fader position to gain, LCD column or seconds, each
 * clamping its input first.
 */
#include "SamplingPageValues.h"

#include <juce_core/juce_core.h>

#include <cmath>

namespace tulo
{
float inputGainForStep (int step) noexcept
{
    static constexpr float gains[] = { 1.0f, 1.7782794f, 3.1622777f, 5.6234133f, 10.0f };
    return gains[juce::jlimit (0, 4, step)];
}

float thresholdGainFromFader (float value) noexcept
{
    const auto v = juce::jlimit (0.0f, 1.0f, value);
    // 0.5 gives -30 dB, a factor of about 0.032.
    return std::pow (10.0f, (60.0f * v - 60.0f) / 20.0f);
}

int thresholdColumnFromFader (float value) noexcept
{
    // A full fader gives 20, which the outer limit brings back to column 19.
    return juce::jlimit (0, 19, static_cast<int> (std::floor (juce::jlimit (0.0f, 1.0f, value) * 20.0f)));
}

float sampleLengthSecondsFromFader (float value) noexcept
{
    const auto seconds = std::pow (600.0, static_cast<double> (juce::jlimit (0.0f, 1.0f, value))) * 0.1;
    // 0.5 gives 2.449 seconds, rounded to 2.4.
    return juce::jlimit (0.1f, 60.0f, static_cast<float> (std::round (seconds * 10.0) / 10.0));
}
} // namespace tulo
