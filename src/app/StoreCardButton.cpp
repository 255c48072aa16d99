/*
 * Draws one store card as a button: icon at the left, name and kind badge on top, description in
 * the middle, price and platform at the bottom. The constructor sets the accessible texts and, for
 * a card with a link, the pointer and tooltip. paintButton() works out the layout afresh from the
 * current size on each paint, and falls back to a drawn glyph while the cache gives no valid icon.
 * Sizes are clamped step by step so that a very small card yields empty areas and not negative
 * ones.
 */
#include "StorePanelComponent.h"

namespace tulo
{
namespace
{
    constexpr juce::uint32 tileFill = 0xff262626;
    constexpr juce::uint32 placeholderFill = 0xff333333;
    constexpr juce::uint32 mainText = 0xffcccccc;
    constexpr juce::uint32 secondaryText = 0xff9c9c9c;
    constexpr juce::uint32 accent = 0xff2796dd;

    // Turns a fraction from 0 to 1 into an alpha byte: 0.6 gives 153. A fraction outside that
    // range would not fit the byte.
    juce::uint8 alphaOf (float fraction)
    {
        return static_cast<juce::uint8> (juce::roundToInt (fraction * 255.0f));
    }
} // namespace

StorePanelComponent::CardButton::CardButton (const StoreCard& storeCard, StoreIconCache* icons)
    : juce::Button (storeCard.name), card (storeCard), iconCache (icons)
{
    setTitle (card.name);
    juce::StringArray parts;
    // Empty parts are left out so that the joined text has no stray separators: "APP", an empty
    // price and "macOS" give "APP. macOS".
    for (const auto* part : { &card.kindLabel, &card.priceText, &card.platformLabel, &card.description })
        if (part->isNotEmpty())
            parts.add (*part);
    setDescription (parts.joinIntoString (". "));
    setWantsKeyboardFocus (true);
    if (card.link.isNotEmpty())
    {
        setMouseCursor (juce::MouseCursor::PointingHandCursor);
        setTooltip ("Opens in your browser or store");
    }
}

juce::Colour StorePanelComponent::CardButton::outlineColour (bool highlighted, bool down) const
{
    // Only a card with a link lights up under the mouse; one without keeps the grey outline, as it
    // has nothing to open.
    if (highlighted && card.link.isNotEmpty())
        return juce::Colour (accent).withAlpha (alphaOf (down ? 0.9f : 0.6f));
    // The cast picks the withAlpha() overload that takes a byte, where 89 of 255 is about 35
    // percent; the float overload expects 0 to 1.
    return juce::Colour (secondaryText).withAlpha (static_cast<juce::uint8> (89));
}

void StorePanelComponent::CardButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto w = getWidth(), h = getHeight();
    g.setColour (juce::Colour (tileFill));
    g.fillRoundedRectangle (0.0f, 0.0f, static_cast<float> (w), static_cast<float> (h), 5.0f);
    g.setColour (outlineColour (highlighted, down));
    // The half-pixel inset puts the middle of the 1 px stroke on pixel centres, so the line stays
    // sharp and inside the bounds.
    g.drawRoundedRectangle (0.5f, 0.5f, static_cast<float> (std::max (w - 1, 0)), static_cast<float> (std::max (h - 1, 0)), 5.0f, 1.0f);

    // A 12 px margin on each side leaves u by b. The icon takes its width first, then the gap,
    // then the text. At 300 px wide: u 276, iw 56, gap 12, textX 80, tw 208. At 60 px wide: u 36,
    // iw 36, and both gap and tw are 0.
    const auto u = std::max (w - 24, 0), b = std::max (h - 24, 0);
    const auto iw = std::min (u, 56);
    const auto gap = std::min (u - iw, 12);
    const auto textX = 12 + iw + gap, tw = u - iw - gap;

    const juce::Rectangle<int> iconBox (12, 12, iw, 56);
    const auto icon = iconCache != nullptr ? iconCache->iconFor (card.productId, card.iconUrl) : juce::Image();
    if (icon.isValid())
    {
        g.setOpacity (1.0f); // images take the current colour's alpha, here the outline's
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.drawImage (icon, iconBox.toFloat(), juce::RectanglePlacement::centred);
    }
    else
    {
        g.setColour (juce::Colour (placeholderFill));
        g.fillRoundedRectangle (iconBox.toFloat(), 8.0f);
        paintFallbackIcon (g, iconBox.toFloat());
    }

    // Title row: the name, cut to leave room for the badge 8 px after it.
    const auto th = std::min (b, 22);
    const auto nameFont = vyr::ui::boldCondensedFont (16.0f);
    const auto badgeFont = vyr::ui::regularCondensedFont (14.0f);
    // The extra 14 px are the badge's side padding, 7 px at each end of the label.
    const auto labelWidth = badgeFont.getStringWidthFloat (card.kindLabel) + 14.0f;
    const auto bw = juce::roundToInt (labelWidth);
    // With tw 208 and a labelWidth of 50 the name gets at most 150 px; a longer one ends in an
    // ellipsis.
    const auto n = juce::roundToInt (std::max (std::min (nameFont.getStringWidthFloat (card.name) + 2.0f, static_cast<float> (tw) - labelWidth - 8.0f), 0.0f));
    const auto nw = std::min (tw, n);
    g.setFont (nameFont);
    g.setColour (juce::Colour (mainText));
    g.drawText (card.name, textX, 12, nw, th, juce::Justification::centredLeft, true);

    const auto q = std::min (tw - nw, 8);
    // When the badge fits, the last term is 0 and it starts right after the gap. When it does not,
    // the term is negative and centres the badge over the space left.
    const auto badgeX = textX + nw + q + (std::min (tw - nw - q, bw) - bw) / 2;
    const auto badgeY = (th - 20) / 2 + 12;
    g.setColour (juce::Colour (secondaryText));
    g.drawRoundedRectangle (static_cast<float> (badgeX) + 0.5f, static_cast<float> (badgeY) + 0.5f, static_cast<float> (std::max (bw - 1, 0)), 19.0f, 9.0f, 1.0f);
    g.setFont (badgeFont);
    g.drawText (card.kindLabel, badgeX, badgeY, bw, 20, juce::Justification::centred, false);

    // Bottom row, 12 px above the bottom edge when the card is high enough.
    auto r = b - th;
    const auto rh = std::min (r, 20);
    r -= rh;
    const juce::Rectangle<int> row (textX, 12 + th + r, tw, rh);
    g.setFont (vyr::ui::boldCondensedFont (14.0f));
    g.setColour (juce::Colour (mainText));
    g.drawText (card.priceText, row, juce::Justification::centredLeft, true);
    g.setFont (badgeFont);
    g.setColour (juce::Colour (secondaryText));
    g.drawText (card.platformLabel, row, juce::Justification::centredRight, true);

    const auto a = std::min (r, 2);
    // Keeps 2 px clear above and below while there is room: in the 120 px example the area runs
    // from 36 to 86. The text gets at most two lines, and the scale of 1.0 forbids squeezing it
    // sideways.
    const juce::Rectangle<int> descriptionArea (textX, 12 + th + a, tw, r - a - std::min (r - a, 2));
    g.setFont (badgeFont);
    g.setColour (juce::Colour (mainText));
    g.drawFittedText (card.description, descriptionArea, juce::Justification::topLeft, 2, 1.0f);
}

void StorePanelComponent::CardButton::paintFallbackIcon (juce::Graphics& g, juce::Rectangle<float> box) const
{
    // The product's kind, drawn while no icon of its own is there: a knob for a plug-in, a
    // window for an app, a waveform for a sample pack.
    const auto side = std::min (box.getWidth(), box.getHeight()) * 0.5f;
    // A box less than 8 px across leaves no room for a readable glyph, so only the placeholder
    // fill shows.
    if (side < 4.0f)
        return;
    const auto glyph = juce::Rectangle<float> (side, side).withCentre (box.getCentre());
    g.setColour (juce::Colour (secondaryText));

    if (card.kindLabel == "APP")
    {
        g.drawRoundedRectangle (glyph, 3.0f, 2.0f);
        g.fillRect (glyph.withHeight (side * 0.22f));
        return;
    }
    if (card.kindLabel == "SAMPLE PACK")
    {
        juce::Path wave;
        const auto heights = { 0.3f, 0.7f, 1.0f, 0.55f, 0.85f, 0.4f, 0.2f };
        auto x = glyph.getX();
        // Each bar owns one step and fills the middle 60 percent of it. With a side of 28 the
        // seven steps are 4 px, the bars 2.4 px wide, and level 1.0 spans the full height.
        const auto step = side / static_cast<float> (heights.size());
        for (const auto level : heights)
        {
            const auto half = level * side * 0.5f;
            wave.addRoundedRectangle (x + step * 0.2f, glyph.getCentreY() - half, step * 0.6f, half * 2.0f, step * 0.3f);
            x += step;
        }
        g.fillPath (wave);
        return;
    }

    // Any other kind label, an empty one included, gets the knob.
    g.drawEllipse (glyph.reduced (1.0f), 2.0f);
    const auto centre = glyph.getCentre();
    // JUCE measures this angle clockwise from the top, so 1.75 pi points to the upper left. At 0.4
    // of the side the pointer ends inside the ring.
    const auto pointer = juce::Line<float> (centre, centre.getPointOnCircumference (side * 0.4f, juce::MathConstants<float>::pi * 1.75f));
    g.drawLine (pointer, 2.0f);
}
} // namespace tulo
