/*
 * Draws the round close button of a view and tells views how much of their top-right corner to
 * keep free for it. Entering and leaving with the mouse only switch the hover look and repaint; a
 * press calls onClick straight away. The corner inset travels separately, as a component property
 * looked up through the parents.
 */
#include "ui/face/CloseAffordanceComponent.h"

namespace tulo
{
const juce::Identifier& closeCornerInsetProperty()
{
    static const juce::Identifier id ("tuloCloseCornerInset");
    return id;
}

int closeCornerInset (const juce::Component& component)
{
    for (auto* c = &component; c != nullptr; c = c->getParentComponent())
        if (const auto* value = c->getProperties().getVarPointer (closeCornerInsetProperty()))
            return static_cast<int> (*value);
    return 0;
}

CloseAffordanceComponent::CloseAffordanceComponent()
{
    setOpaque (false);
}

CloseAffordanceComponent::~CloseAffordanceComponent() = default;

void CloseAffordanceComponent::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void CloseAffordanceComponent::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

void CloseAffordanceComponent::mouseDown (const juce::MouseEvent&)
{
    // The press acts at once, whichever button: the view may be gone before a release.
    if (onClick)
        onClick();
}

void CloseAffordanceComponent::paint (juce::Graphics& g)
{
    // Both measures are the size beyond 24 pixels, so disc and cross grow with the component. At
    // 48 wide, e is 24: the disc spans 5 to 43, the cross 12 to 36.
    const auto e = juce::jmax (0.0f, static_cast<float> (getWidth()) - 24.0f);
    const auto f = juce::jmax (0.0f, static_cast<float> (getHeight()) - 24.0f);

    g.setColour (juce::Colours::black.withAlpha (static_cast<juce::uint8> (hovered ? 140 : 89)));
    g.fillEllipse (5.0f, 5.0f, e + 14.0f, f + 14.0f);

    g.setColour (juce::Colour (hovered ? 0xffffffffu : 0xd9ffffffu));
    g.drawLine (12.0f, 12.0f, e + 12.0f, f + 12.0f, 2.0f);
    g.drawLine (12.0f, f + 12.0f, e + 12.0f, 12.0f, 2.0f);
}
} // namespace tulo
