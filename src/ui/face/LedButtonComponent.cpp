/*
 * Stacks a lamp over a square key, centres both, and forwards the key's press to the owner's
 * callback.
 */
#include "ui/face/LedButtonComponent.h"

namespace tulo
{
namespace
{
    constexpr int ledSide = 12;
    constexpr int stripHeight = 12;
    constexpr int gapHeight = 12;
} // namespace

LedButtonComponent::LedButtonComponent (ButtonType type) : button (type), led (std::make_unique<LedIndicatorComponent>())
{
    // The key's glow and shadow and the lamp's glow reach past the bounds.
    setPaintingIsUnclipped (true);
    addAndMakeVisible (button);
    addAndMakeVisible (*led);
    // onClick is looked up at press time, so the owner may set it later or leave it empty.
    button.onPress = [this]
    {
        if (onClick)
            onClick();
    };
}

LedButtonComponent::~LedButtonComponent() = default;

void LedButtonComponent::setLit (bool shouldBeLit)
{
    led->setLit (shouldBeLit);
}

void LedButtonComponent::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    // Height goes to the lamp strip first, then the gap, then the key. At 40 by 60 the key is 36
    // pixels square at (2, 24); at height 20 nothing is left and it is 0.
    const auto strip = juce::jmin (h, stripHeight);
    led->setBounds ((w - ledSide) / 2, (strip - ledSide) / 2, ledSide, ledSide);

    const auto gap = juce::jmin (h - strip, gapHeight);
    const auto room = h - strip - gap;
    const auto key = juce::jmin (room, w);
    button.setBounds ((w - key) / 2, strip + gap + (room - key) / 2, key, key);
}
} // namespace tulo
