#include "ui/face/help/HelpToggleButton.h"

namespace tulo::help
{
HelpToggleButton::HelpToggleButton()
    : juce::Button ("Help")
{
    setComponentID ("helpButton");
    setClickingTogglesState (false);
    mode.referTo (helpMode());
    mode.addListener (this);
    setToggleState (static_cast<bool> (mode.getValue()), juce::dontSendNotification);
}

HelpToggleButton::~HelpToggleButton()
{
    mode.removeListener (this);
}

juce::Value& HelpToggleButton::helpMode()
{
    static juce::Value value (false);
    return value;
}

void HelpToggleButton::clicked()
{
    mode.setValue (! static_cast<bool> (mode.getValue()));
}

void HelpToggleButton::valueChanged (juce::Value& value)
{
    setToggleState (static_cast<bool> (value.getValue()), juce::dontSendNotification);
    repaint();
}

void HelpToggleButton::paintButton (juce::Graphics& g, bool highlighted, bool)
{
    const auto area = getLocalBounds().toFloat().reduced (4.0f);
    const auto colour = getToggleState() ? juce::Colour (0xff2796dd) : juce::Colour (0xffcccccc).withAlpha (highlighted ? 1.0f : 0.7f);
    g.setColour (colour);
    g.drawEllipse (area, 1.5f);
    g.setFont (juce::Font (area.getHeight() * 0.7f, juce::Font::bold));
    g.drawText ("?", area, juce::Justification::centred, false);
}
} // namespace tulo::help
