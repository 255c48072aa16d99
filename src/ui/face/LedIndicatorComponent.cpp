/*
 * Draws a small lamp from the machine artwork, or from plain ellipses when that picture is not
 * available, and finds the named lamp near a point for the help system. Setting the state
 * invalidates part of the parent, since a lit lamp paints past its own edge. The margin used there
 * and the reach of the painted glow have to be changed together.
 */
#include "ui/face/LedIndicatorComponent.h"

#include "ui/face/assets/MachineAssets.h"

namespace tulo
{
namespace
{
    const juce::Colour litColour (0xffc42424);
    const juce::Colour unlitColour (0xff777777);
    constexpr juce::uint8 glowAlpha = 0x4c;
} // namespace

LedIndicatorComponent::LedIndicatorComponent()
{
    setSize (12, 12);
    setInterceptsMouseClicks (false, false);
    setPaintingIsUnclipped (true);
}

void LedIndicatorComponent::setLit (bool shouldBeLit)
{
    if (lit == shouldBeLit)
        return;
    lit = shouldBeLit;

    auto* parent = getParentComponent();
    if (parent == nullptr)
    {
        repaint();
        return;
    }
    auto area = getBounds();
    if (! getTransform().isIdentity())
        area = area.transformedBy (getTransform());
    // The drawn glow reaches 0.75 of the radius past the edge, 4.5 pixels for a 12 pixel lamp.
    // Here 12 * 0.6 * 0.5 = 3.6 rounds to 4, and 1 more gives 5, which covers it.
    const auto margin = juce::roundToInt (static_cast<float> (juce::jmax (getWidth(), getHeight())) * 0.6f * 0.5f) + 1;
    const auto grown = juce::Rectangle<int> (area.getX() - margin, area.getY() - margin,
                                             juce::jmax (0, area.getWidth() + 2 * margin),
                                             juce::jmax (0, area.getHeight() + 2 * margin));
    // A component's own repaint is cut to its bounds, which would leave stale glow around a lamp
    // that has just gone out.
    parent->repaint (grown);
}

void LedIndicatorComponent::paint (juce::Graphics& g)
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    if (MachineAssets::loaded() && (lit ? MachineAssets::ledOn() : MachineAssets::ledOff()).isValid())
    {
        MachineAssets::drawLed (g, { 0.0f, 0.0f, w, h }, lit);
        return;
    }

    if (! lit)
    {
        g.setColour (unlitColour);
        g.fillEllipse (0.0f, 0.0f, w, h);
        return;
    }

    const auto cx = w / 2.0f;
    const auto cy = h / 2.0f;
    const auto r = juce::jmin (w, h) / 2.0f;
    // The gradient is transparent from 1.5 radii outwards and the ellipse ends at 1.75, so the
    // glow has no hard rim.
    g.setGradientFill (juce::ColourGradient (litColour.withAlpha (glowAlpha), cx, cy,
                                             litColour.withAlpha (static_cast<juce::uint8> (0)), cx + 1.5f * r, cy, true));
    g.fillEllipse (-0.75f * r, -0.75f * r, juce::jmax (0.0f, w + 1.5f * r), juce::jmax (0.0f, h + 1.5f * r));
    g.setColour (litColour);
    g.fillEllipse (0.0f, 0.0f, w, h);
    g.setColour (juce::Colours::white.withAlpha (glowAlpha));
    g.fillEllipse (cx - 0.3f * r, cy - 0.3f * r, 0.4f * r, 0.4f * r);
}

namespace help
{
    HelpTarget findChildHelpTarget (const juce::Component& parent, juce::Point<int> point)
    {
        for (auto* child : parent.getChildren())
        {
            if (dynamic_cast<const LedIndicatorComponent*> (child) == nullptr || ! child->isVisible()
                || child->getComponentID().isEmpty())
                continue;
            const auto bounds = child->getBounds();
            // Only the hit area grows; the returned bounds stay the lamp's own. A 12 pixel lamp at
            // x = 100 answers for x from 95 to 116. Where two grown areas overlap, the earlier
            // child wins.
            const juce::Rectangle<int> grown (bounds.getX() - 5, bounds.getY() - 5, juce::jmax (0, bounds.getWidth() + 10),
                                              juce::jmax (0, bounds.getHeight() + 10));
            if (grown.contains (point))
                return { child->getComponentID(), bounds };
        }
        return {};
    }
} // namespace help
} // namespace tulo
