/*
 * Decides on mouse entry whether a key hint shows, and draws it over the control afterwards. Entry
 * stores the label text and the visible flag, and paint works from those and the style, measuring
 * the text anew for the area it is given. One flag shared by all badges gates entry.
 */
#include "ui/face/ShortcutHintBadge.h"

#include "ui/face/TouchInput.h"
#include "ui/face/assets/MachineAssets.h"
#include "ui/lcd/PhysicalKeyLabel.h"

namespace tulo
{
namespace
{
    bool hintsShown = false;

    bool isPlainAscii (const juce::String& text)
    {
        // Walks characters, not bytes; a single one above 126 moves the whole label to the default
        // font in paint.
        for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
            if (*p > 126)
                return false;
        return true;
    }
} // namespace

void ShortcutHintBadge::setHintsShown (bool shown) noexcept
{
    hintsShown = shown;
}

bool ShortcutHintBadge::areHintsShown() noexcept
{
    return hintsShown;
}

bool ShortcutHintBadge::onMouseEnter (const juce::MouseEvent& event)
{
    if (! hintsShown || ! enabled || ui::TouchInput::isTouch (event))
        return false;
    text = physicalKeyLabel (keyCode);
    // A key without a label gives an empty text, which keeps the badge hidden.
    visible = text.isNotEmpty();
    return visible;
}

float ShortcutHintBadge::fontHeightFor (juce::Rectangle<float> area) const noexcept
{
    const auto s = juce::jmin (area.getWidth(), area.getHeight());
    // Centred on 40 by 30 this gives 0.30 * 30 = 9; on 60 by 60 the 18 is cut to 13.
    return juce::jlimit (7.0f, 13.0f, (style == 0 ? 0.30f : 0.17f) * s);
}

void ShortcutHintBadge::paint (juce::Graphics& g, juce::Rectangle<float> area) const
{
    if (! visible)
        return;

    const auto s = juce::jmin (area.getWidth(), area.getHeight());
    const auto f = fontHeightFor (area);
    const auto font = isPlainAscii (text) ? MachineAssets::europaFont (f) : juce::Font (f);

    const auto px = 0.45f * f;
    const auto py = 0.25f * f;
    // Leaves 4 units of the area's width free; a label too long for that is squeezed by
    // drawFittedText below.
    const auto bw = juce::jmin (2.0f * px + font.getStringWidthFloat (text), area.getWidth() - 4.0f);
    const auto bh = 2.0f * py + font.getHeight();

    juce::Rectangle<float> badge;
    if (style == 0)
    {
        badge = juce::Rectangle<float> (bw, bh).withCentre (area.getCentre());
    }
    else
    {
        const auto margin = 0.06f * s;
        badge = { area.getRight() - margin - bw, area.getBottom() - margin - bh, bw, bh };
    }

    g.setColour (juce::Colour (0xd0101010));
    g.fillRoundedRectangle (badge, 0.25f * bh);

    g.setColour (juce::Colour (0xebffffff));
    g.setFont (font);
    g.drawFittedText (text,
                      juce::Rectangle<int> (juce::roundToInt (badge.getX() + px / 2.0f), juce::roundToInt (badge.getY()),
                                            juce::roundToInt (juce::jmax (bw - px, 0.0f)), juce::roundToInt (juce::jmax (bh, 0.0f))),
                      juce::Justification::centred, 1, 0.6f);
}
} // namespace tulo
