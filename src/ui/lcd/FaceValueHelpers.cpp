#include "ui/lcd/FaceValueHelpers.h"

#include <array>
#include <cmath>

namespace tulo
{
namespace
{
    float clampedFader (float value) noexcept
    {
        // A value that is not a number counts as the bottom of the fader.
        return std::isfinite (value) ? juce::jlimit (0.0f, 1.0f, value) : (value > 0.0f ? 1.0f : 0.0f);
    }
} // namespace

juce::String formatMinutesSeconds (double seconds)
{
    const auto whole = std::isfinite (seconds) && seconds > 0.0 ? static_cast<juce::int64> (std::floor (seconds)) : juce::int64 { 0 };
    return juce::String (whole / 60).paddedLeft ('0', 2) + ":" + juce::String (whole % 60).paddedLeft ('0', 2);
}

float inputGainForStep (int step) noexcept
{
    static const std::array<float, 5> gains { 1.0f, std::pow (10.0f, 5.0f / 20.0f), std::pow (10.0f, 10.0f / 20.0f),
                                              std::pow (10.0f, 15.0f / 20.0f), 10.0f };
    return gains[static_cast<size_t> (juce::jlimit (0, 4, step))];
}

float thresholdGainFromFader (float value) noexcept
{
    return std::pow (10.0f, (60.0f * clampedFader (value) - 60.0f) / 20.0f);
}

int thresholdColumnFromFader (float value) noexcept
{
    return juce::jlimit (0, 19, static_cast<int> (std::floor (clampedFader (value) * 20.0f)));
}

float sampleLengthSecondsFromFader (float value) noexcept
{
    const auto seconds = std::pow (600.0, static_cast<double> (clampedFader (value))) * 0.1;
    return juce::jlimit (0.1f, 60.0f, static_cast<float> (std::round (seconds * 10.0) / 10.0));
}
} // namespace tulo
