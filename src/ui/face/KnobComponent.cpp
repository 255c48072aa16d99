#include "ui/face/KnobComponent.h"

#include "ui/face/assets/MachineAssets.h"

#include <cmath>

namespace tulo
{
namespace
{
    constexpr float arcStart = 0.6981316f;
    constexpr float arcEnd = 5.585054f;
    constexpr int dragPixels = 150;
    constexpr float pointerLength = 0.25f;
    const juce::Colour knobFallback (0xff666666);
} // namespace

KnobComponent::KnobComponent()
{
    setSliderStyle (juce::Slider::RotaryVerticalDrag);
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    setRange (0.0, 127.0, 1.0);
    setValue (64.0, juce::dontSendNotification);
    setRotaryParameters (arcStart, arcEnd, true);
    setDoubleClickReturnValue (true, defaultValue);
    setMouseDragSensitivity (dragPixels);
    // The shadow falls outside the knob.
    setPaintingIsUnclipped (true);
}

void KnobComponent::setDefaultValue (double value)
{
    defaultValue = value;
    setDoubleClickReturnValue (true, value);
}

float KnobComponent::pointerAngle (float normalised) noexcept
{
    return normalised * pointerSweep - pointerSweep * 0.5f;
}

void KnobComponent::drawKnob (juce::Graphics& g, juce::Component& component, juce::Rectangle<float> area, float normalised)
{
    juce::ignoreUnused (component);
    const auto side = juce::jmin (area.getWidth(), area.getHeight());
    const auto angle = pointerAngle (normalised);

    const auto& image = MachineAssets::knob();
    if (image.isValid())
        g.drawImage (image, area, juce::RectanglePlacement::stretchToFit);
    else
    {
        g.setColour (knobFallback);
        g.fillEllipse (area.reduced (2.0f));
    }

    const auto centre = area.getCentre();
    const auto tip = centre + juce::Point<float> (std::sin (angle), -std::cos (angle)) * (pointerLength * side);
    g.setColour (juce::Colours::white);
    g.drawLine ({ centre, tip }, 2.0f);
}

void KnobComponent::paint (juce::Graphics& g)
{
    const auto range = getMaximum() - getMinimum();
    const auto normalised = range > 0.0 ? static_cast<float> ((getValue() - getMinimum()) / range) : 0.0f;
    drawKnob (g, *this, getLocalBounds().toFloat(), normalised);
}
} // namespace tulo
