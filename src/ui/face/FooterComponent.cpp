/*
 * Paints the strip as a textured background with rounded bottom corners and one line of text over
 * it. paint() takes the background from a cache, which is refilled, clipped to outline(), when the
 * size, scale or texture changes. The text is drawn afresh at each paint and is not part of the
 * cached pixels.
 */
#include "ui/face/FooterComponent.h"

#include "ui/face/assets/MachineAssets.h"

#include <utility>

namespace tulo
{
namespace
{
    constexpr float cornerRadius = 16.0f;
    // Cubic handles at 0.45 of the radius from the corner give the artwork's softer-than-round corner.
    constexpr float handle = 0.45f;
    constexpr int textInset = 32;
    const juce::Colour fallbackFill (0xff2a2a2a);
    const juce::Colour textColour (0xff444444);
} // namespace

FooterComponent::FooterComponent()
{
    setComponentID ("footer");
}

juce::Path FooterComponent::outline (float w, float h)
{
    // Each radius is capped at half its side so the two curves meet without crossing: at w = 20,
    // rx is 10 and the straight bottom edge shrinks to nothing.
    const auto rx = juce::jmin (w / 2.0f, cornerRadius);
    const auto ry = juce::jmin (h / 2.0f, cornerRadius);
    juce::Path path;
    path.startNewSubPath (0.0f, 0.0f);
    path.lineTo (w, 0.0f);
    path.lineTo (w, h - ry);
    path.cubicTo (w, h - handle * ry, w - handle * rx, h, w - rx, h);
    path.lineTo (rx, h);
    path.cubicTo (handle * rx, h, 0.0f, h - handle * ry, 0.0f, h - ry);
    path.closeSubPath();
    return path;
}

void FooterComponent::paint (juce::Graphics& g)
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto& background = MachineAssets::headerFooterBg();
    // The key below holds the size and whether a texture exists, so it cannot tell one valid
    // texture from another; comparing pixel data pointers catches that change.
    if (std::exchange (backingTexture, background.getPixelData()) != background.getPixelData())
        backing = {};
    backing.render (g, w, h, 0, ui::ShadowCache::packShadowKey (w, h, 0, 0, background.isValid() ? 1 : 0),
                    [&] (juce::Graphics& bg)
                    {
                        bg.reduceClipRegion (outline (static_cast<float> (w), static_cast<float> (h)));
                        if (background.isValid())
                            bg.setTiledImageFill (background, 0, 0, 1.0f);
                        else
                            bg.setColour (fallbackFill);
                        bg.fillRect (0, 0, w, h);
                    });

    g.setColour (textColour);
    g.setFont (MachineAssets::europaFont (28.0f));
    g.drawText (makerName, textInset, 0, juce::jmax (w - textInset, 0), h,
                juce::Justification::centredLeft, true);
}
} // namespace tulo
