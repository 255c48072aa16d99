/*
 * Draws popup menus as a dark rounded panel and paints their rows by hand, so the colours set in
 * the constructor matter just where JUCE itself looks them up. JUCE asks for the item sizes and
 * the border first, then has the background drawn, then the rows over it. The background tells a
 * menu opened at a point from one opened at a wider target, and both the header band and the
 * pointer depend on that. Row text passes through a virtual method, so a derived look can change
 * it without redoing the row.
 */
#include "PadMenuLookAndFeel.h"

#include "ui/face/assets/MachineAssets.h"

#include <cmath>

namespace
{
const juce::Colour panelColour (0xff333333);
const juce::Colour bandColour (0xff185e88);
const juce::Colour accentBlue (0xff2796dd);
const juce::Colour lightText (0xffeeeeee);
const juce::Colour textGrey (0xffcccccc);

// Moves the red, green and blue channels about 13% of the way to white (the factor is 1 / 1.15)
// and keeps the alpha. A channel of 24 becomes 255 - 231 * 0.87 = 54, and 255 stays 255.
juce::Colour brightened (juce::Colour c)
{
    const auto channel = [] (juce::uint8 v)
    { return static_cast<juce::uint8> (255.0f - (255.0f - static_cast<float> (v)) * 0.8695652f); };
    return juce::Colour (channel (c.getRed()), channel (c.getGreen()), channel (c.getBlue()), c.getAlpha());
}

// Scales the alpha the colour already has instead of replacing it, so half of an opaque colour is
// 127 and a translucent one gets fainter still. The cap at 255 keeps the cast in range for factors
// above 1.
juce::Colour timesAlpha (juce::Colour c, float factor)
{
    return c.withAlpha (static_cast<juce::uint8> (juce::jmin (255.0f, static_cast<float> (c.getAlpha()) * factor)));
}
} // namespace

PadMenuLookAndFeel::PadMenuLookAndFeel (bool withPointer) : drawsPointer (withPointer)
{
    // Transparent, so that JUCE does not treat the menu window as opaque; the corners outside the
    // rounded panel and the space beside the pointer stay see-through.
    setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0x00000000));
    setColour (juce::PopupMenu::textColourId, textGrey);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, accentBlue);
    setColour (juce::PopupMenu::highlightedTextColourId, juce::Colours::white);
    setColour (juce::PopupMenu::headerTextColourId, accentBlue);
}

void PadMenuLookAndFeel::drawPopupMenuBackgroundWithOptions (juce::Graphics& g, int width, int height, const juce::PopupMenu::Options& options)
{
    const auto narrowTarget = options.getTargetScreenArea().getWidth() <= 1;
    const auto pointer = drawsPointer && narrowTarget;
    const auto band = narrowTarget ? headerHeight : 0;
    const auto w = static_cast<float> (width), h = static_cast<float> (height);

    juce::Path panel;
    // The pointer takes the bottom 8 pixels from the panel. In a menu 200 wide and 300 high the
    // panel ends at 292 and the triangle runs from 92 to 108 there, down to its tip at (100, 300).
    panel.addRoundedRectangle (0.0f, 0.0f, w, h - (pointer ? 8.0f : 0.0f), 5.0f);
    if (pointer)
        panel.addTriangle (w / 2.0f - 8.0f, h - 8.0f, w / 2.0f + 8.0f, h - 8.0f, w / 2.0f, h);

    g.setColour (panelColour);
    g.fillPath (panel);

    if (band > 0)
    {
        const juce::Graphics::ScopedSaveState saved (g);
        // Clipping to the panel keeps the band inside the rounded top corners. The band also
        // covers the border above the first row, so a headerHeight of 30 fills 40 pixels.
        g.reduceClipRegion (panel);
        g.setColour (bandColour);
        g.fillRect (0, 0, width, band + getPopupMenuBorderSize());
    }
}

void PadMenuLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                                            const juce::String&, const juce::Drawable* icon, const juce::Colour* textColour)
{
    if (isSeparator)
    {
        const auto height = juce::jmax (0, area.getHeight());
        // Offset of a line one pixel high in the middle of the row: a height of 9 gives 4. A row
        // without height gets a line without height, and a row narrower than 17 pixels gets no
        // width.
        const auto k = juce::jmin (height, static_cast<int> (std::nearbyint (static_cast<float> (height) * 0.5f - 0.5f)));
        // The cast selects the 8-bit overload of withAlpha; a plain int would be ambiguous between
        // that one and the float one.
        g.setColour (accentBlue.withAlpha (static_cast<juce::uint8> (0x59)));
        g.fillRect (area.getX() + 8, area.getY() + k, area.getWidth() >= 17 ? area.getWidth() - 16 : 0, juce::jmin (1, height - k));
        return;
    }

    auto r = area.reduced (1);
    const auto alphaFactor = isActive ? 1.0f : 0.5f;
    juce::Colour textFill;

    // A coloured item with a submenu is filled with its colour at all times, and the highlight
    // just brightens it. Without a submenu the colour tints the text, and fills the row when
    // highlighted.
    if (textColour != nullptr && hasSubMenu)
    {
        g.setColour (isHighlighted && isActive ? brightened (*textColour) : *textColour);
        g.fillRect (r);
        textFill = timesAlpha (lightText, alphaFactor);
    }
    else if (isHighlighted && isActive)
    {
        g.setColour (textColour != nullptr ? *textColour : accentBlue);
        g.fillRect (r);
        textFill = juce::Colours::white;
    }
    else
    {
        textFill = timesAlpha (textColour != nullptr ? *textColour : textGrey, alphaFactor);
    }

    const auto inset = juce::jmin (area.getWidth() / 20, 5);
    r = r.withX (r.getX() + inset).withWidth (juce::jmax (0, r.getWidth() - 2 * inset));

    auto font = getPopupMenuFont();
    // The largest font height that fits the row, which also sizes the icon and tick column. A row
    // of 34 leaves 32 after the reduction, so m is about 24.6 and the 18 point font stays as it
    // is.
    const auto m = static_cast<float> (r.getHeight()) / 1.3f;
    if (font.getHeight() > m)
        font = font.withHeight (juce::jlimit (0.1f, 10000.0f, m));

    if (icon != nullptr)
    {
        const juce::Rectangle<float> box (static_cast<float> (r.getX() + 3), static_cast<float> (r.getY() + 3), juce::jmax (0.0f, m - 6.0f),
                                          juce::jmax (0.0f, static_cast<float> (r.getHeight() - 6)));
        const auto placement = juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize;
        // An active icon is recoloured just when the row behind it has been filled with the item's
        // own colour; an inactive one is recoloured in every case.
        const auto overlaid = isActive ? (textColour != nullptr && ! hasSubMenu && isHighlighted) : true;

        if (! overlaid)
        {
            icon->drawWithin (g, box, placement, 1.0f);
        }
        else
        {
            // The icon is const and belongs to the menu item, so the overlay goes on a copy.
            // Drawables other than images take no overlay here and change in opacity alone.
            auto copy = icon->createCopy();
            if (auto* image = dynamic_cast<juce::DrawableImage*> (copy.get()))
                image->setOverlayColour (isActive ? juce::Colours::white : textFill.withAlpha (1.0f));
            copy->drawWithin (g, box, placement, isActive ? 1.0f : 0.5f);
        }
    }
    else if (isTicked)
    {
        const auto tick = getTickShape (1.0f);
        const juce::Rectangle<float> tickArea (static_cast<float> (r.getX()) + m / 5.0f, static_cast<float> (r.getY()), juce::jmax (0.0f, 0.6f * m),
                                               juce::jmax (0.0f, static_cast<float> (r.getHeight())));
        g.setColour (textFill);
        g.fillPath (tick, tick.getTransformToScaleToFit (tickArea, true));
    }

    if (hasSubMenu)
    {
        // The arrow is as high as 0.6 of the font's ascent, so it shrinks together with the font
        // in low rows.
        const auto s = font.getHeight() * font.getAscent() / (font.getAscent() + font.getDescent()) * 0.6f;
        const auto right = static_cast<float> (r.getRight());
        const auto centreY = static_cast<float> (r.getCentreY());
        juce::Path arrow;
        arrow.startNewSubPath (right - s, centreY - s / 2.0f);
        arrow.lineTo (right - s + 0.6f * s, centreY);
        arrow.lineTo (right - s, centreY + s / 2.0f);
        g.setColour (textFill);
        g.strokePath (arrow, juce::PathStrokeType (2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }

    g.setColour (textFill);
    if (leftAlignText && ! hasSubMenu)
    {
        // Skips the icon column whether or not the item has an icon, so the texts line up; with m
        // at 24.6 the shift is 29. It is capped at the row width, so a very narrow row ends up
        // empty rather than negative.
        const auto shift = juce::jmin (r.getWidth(), juce::roundToInt (m) + 4);
        drawMenuItemText (g, text, r.withTrimmedLeft (shift), font, juce::Justification::centredLeft);
    }
    else
    {
        drawMenuItemText (g, text, r, font, juce::Justification::centred);
    }
}

juce::Font PadMenuLookAndFeel::getPopupMenuFont()
{
    if (MachineAssets::loaded())
        return MachineAssets::europaFont (18.0f);
    return juce::Font (18.0f);
}

void PadMenuLookAndFeel::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight, int& idealWidth,
                                                    int& idealHeight)
{
    LookAndFeel_V4::getIdealPopupMenuItemSize (text, isSeparator, standardMenuItemHeight, idealWidth, idealHeight);
    // Raises low rows to 34 pixels after the base class has worked out the size; separators keep
    // the base height.
    if (! isSeparator)
        idealHeight = juce::jmax (idealHeight, 34);
}

int PadMenuLookAndFeel::getPopupMenuBorderSize()
{
    // Has to stay above the 8 pixels the pointer takes, or the last row would run past the panel's
    // lower edge.
    return 10;
}

void PadMenuLookAndFeel::drawMenuItemText (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area, const juce::Font& font,
                                           juce::Justification justification)
{
    // The text colour is already set on the graphics context by drawPopupMenuItem, so a
    // replacement inherits it.
    g.setFont (font);
    g.drawFittedText (text, area, justification, 1);
}
