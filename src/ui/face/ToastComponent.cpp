/*
 * Shows a message for a fixed number of timer ticks, then hides itself. show() places the strip by
 * the parent's size at that moment and refills ticksLeft, which timerCallback counts down.
 */
#include "ToastComponent.h"

#include "ui/face/assets/MachineAssets.h"

namespace tulo
{
ToastComponent::ToastComponent()
{
    setInterceptsMouseClicks (false, false);
    setVisible (false);
}

ToastComponent::~ToastComponent()
{
    stopTimer();
}

void ToastComponent::show (const juce::String& message)
{
    auto* parent = getParentComponent();
    if (parent == nullptr)
        return;

    text = message;
    // A parent 300 wide gives 260; one under 200 still gets 160.
    const auto width = juce::jlimit (160, 360, parent->getWidth() - 40);
    setBounds ((parent->getWidth() - width) / 2, parent->getHeight() - 62, width, 34);
    setVisible (true);
    toFront (false);
    repaint();
    // Refilled on each call, so a replacing message gets its full 108 ticks.
    ticksLeft = shownTicks;
    startTimer (tickMs);
}

void ToastComponent::timerCallback()
{
    if (--ticksLeft > 0)
        return;
    stopTimer();
    setVisible (false);
}

void ToastComponent::paint (juce::Graphics& g)
{
    const auto area = getLocalBounds().toFloat();
    g.setColour (juce::Colour (0xe0202020));
    g.fillRoundedRectangle (area, 6.0f);
    g.setColour (juce::Colour (0xffcccccc));
    g.setFont (MachineAssets::europaFont (14.0f));
    g.drawFittedText (text, getLocalBounds().reduced (10, 2), juce::Justification::centred, 2);
}
} // namespace tulo
