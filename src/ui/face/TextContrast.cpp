/*
 * Chooses between two fixed text colours by the WCAG contrast ratio: channels are made linear,
 * summed into a luminance and compared with each candidate's.
 */
#include "ui/face/TextContrast.h"

#include <cmath>

namespace tulo::ui
{
namespace
{
    constexpr juce::uint32 darkText = 0xff141414;
    constexpr juce::uint32 lightText = 0xffffffff;

    float linear (juce::uint8 channel) noexcept
    {
        const auto c = static_cast<float> (channel) / 255.0f;
        return c <= 0.04045f ? c / 12.92f : std::pow ((c + 0.055f) / 1.055f, 2.4f);
    }

    float contrast (float a, float b) noexcept
    {
        return (juce::jmax (a, b) + 0.05f) / (juce::jmin (a, b) + 0.05f);
    }
} // namespace

float relativeLuminance (juce::Colour colour) noexcept
{
    return 0.2126f * linear (colour.getRed()) + 0.7152f * linear (colour.getGreen()) + 0.0722f * linear (colour.getBlue());
}

juce::Colour textColourOn (juce::Colour fill) noexcept
{
    const auto background = relativeLuminance (fill);
    const auto dark = juce::Colour (darkText);
    const auto light = juce::Colour (lightText);
    // Pure red has luminance 0.2126: about 4.6 against the dark text and 4.0 against white, so it
    // gets dark. A tie goes to light.
    return contrast (background, relativeLuminance (dark)) > contrast (background, relativeLuminance (light)) ? dark : light;
}
} // namespace tulo::ui
