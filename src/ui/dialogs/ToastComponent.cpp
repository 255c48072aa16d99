/*
 * Shows a message for a fixed number of timer ticks, then hides itself. show() sets the text, the
 * tick count and the position, and timerCallback() counts down to the point where it stops the
 * timer. paint() reads the same count through fadeFactor(), so the remaining time alone decides
 * how faint the strip is.
 */
#include "ToastComponent.h"

#include "ui/dialogs/DialogLook.h"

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

void ToastComponent::show (const juce::String& text)
{
    message = text;
    ticksLeft = shownTicks;
    if (auto* parent = getParentComponent())
    {
        const auto pw = parent->getWidth();
        // The width is the parent's less both margins, held within 160 to 360: a parent 300 wide
        // gives 260, and one 1000 wide gives 360.
        const auto w = std::min (std::max (pw - 2 * sideMargin, minimumWidth), maximumWidth);
        setBounds ((pw - w) / 2, parent->getHeight() - bottomOffset, w, height);
    }
    setVisible (true);
    toFront (false);
    startTimer (tickMs);
    repaint();
}

void ToastComponent::timerCallback()
{
    if (ticksLeft > 0)
    {
        --ticksLeft;
        // Until the fade begins the picture does not change, so earlier ticks skip the repaint.
        if (ticksLeft < fadeTicks)
            repaint();
        if (ticksLeft > 0)
            return;
    }
    stopTimer();
    setVisible (false);
}

float ToastComponent::fadeFactor() const noexcept
{
    if (ticksLeft >= fadeTicks)
        return 1.0f;
    // With 9 of the 18 fade ticks left the factor is 0.5.
    return std::max (static_cast<float> (ticksLeft) / static_cast<float> (fadeTicks), 0.0f);
}

void ToastComponent::paint (juce::Graphics& g)
{
    if (message.isEmpty())
        return;
    const auto f = fadeFactor();
    const auto w = getWidth();
    const auto h = getHeight();
    g.setColour (dialogs::withAlphaFactor (juce::Colour (0xff000000), f * 0.55f));
    g.fillRect (getLocalBounds());
    g.setColour (dialogs::withAlphaFactor (juce::Colour (dialogs::accent), f * 0.95f));
    g.fillRect (0, h - 2, w, 2);
    g.setColour (dialogs::withAlphaFactor (juce::Colours::white, f * 0.95f));
    g.setFont (dialogs::machineFont (16.0f, 15.0f));
    g.drawText (message, 0, 0, w, h, juce::Justification::centred, true);
}
} // namespace tulo
