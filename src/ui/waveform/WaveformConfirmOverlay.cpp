/*
 * Holds the state of one yes/no question and draws it over the waveform canvas. Opening it sets
 * what is asked, and layout has to follow, because the tick row gets bounds for an export but not
 * for a delete. hitTest and paint both work from those stored bounds, so what is drawn and what
 * can be hit stay together. No answer is carried out here: the owner maps a pointer to a Hit,
 * passes it on to setHover or toggleSameChannel, and reads back the pad, bank and tick.
 */
#include "WaveformConfirmOverlay.h"

#include "ui/face/assets/MachineAssets.h"

#include <algorithm>

namespace tulo
{
namespace
{
    const juce::Colour panelGrey { 0xff333333 };
    const juce::Colour accentBlue { 0xff2796dd };
    const juce::Colour captionGrey { 0xffcccccc };

    juce::Font regular (float height) { return MachineAssets::europaFont (height); }

    void drawButton (juce::Graphics& g, juce::Rectangle<int> r, const juce::String& text, bool hovered, juce::Colour colour)
    {
        // The bounds are empty until the first layout, and then no button is drawn.
        if (r.isEmpty())
            return;
        g.setColour (hovered ? colour.brighter (0.12f) : colour);
        g.fillRoundedRectangle (r.toFloat(), 4.0f);
        g.setColour (colour.brighter (0.2f));
        g.drawRoundedRectangle (r.toFloat(), 4.0f, 1.0f);
        const auto font = regular (15.0f);
        const auto height = font.getHeight();
        // Centring works on the whole line box, which leaves capitals looking high because they
        // have no descenders. The nudge lowers them by half the descent: ascent 11 and descent 4
        // in a height of 15 give (15 - 11) / 2 = 2 px.
        const auto nudge = juce::roundToInt ((height - height * font.getAscent() / (font.getAscent() + font.getDescent())) / 2.0f);
        g.setColour (juce::Colours::white);
        g.setFont (font);
        g.drawText (text, r.translated (0, nudge), juce::Justification::centred, false);
    }
} // namespace

void WaveformConfirmOverlay::openDeletePad (int padToDelete) noexcept
{
    showing = true;
    deleting = true;
    pad = padToDelete;
    // Just one of pad and bank is set while a question is open; the other is -1.
    bank = -1;
    hovered = Hit::none;
}

void WaveformConfirmOverlay::openExport (int toBank) noexcept
{
    showing = true;
    deleting = false;
    pad = -1;
    bank = toBank;
    sameChannel = false;
    hovered = Hit::none;
}

void WaveformConfirmOverlay::close() noexcept
{
    showing = false;
    deleting = false;
    pad = -1;
    bank = -1;
    hovered = Hit::none;
}

void WaveformConfirmOverlay::toggleSameChannel() noexcept
{
    if (showing && ! deleting)
        sameChannel = ! sameChannel;
}

void WaveformConfirmOverlay::layout (juce::Rectangle<int> canvas)
{
    // For a centre of (400, 300), YES covers x 320 to 392 and NO 408 to 480, both from y 336 to
    // 368, inside the 440 x 240 panel that paint puts about the same centre.
    const auto centre = canvas.getCentre();
    yesBounds = { centre.x - 80, centre.y + 36, 72, 32 };
    noBounds = { centre.x + 8, centre.y + 36, 72, 32 };
    sameChannelRowBounds = {};
    if (! deleting)
    {
        const auto font = MachineAssets::loaded() ? MachineAssets::europaFont (16.0f) : juce::Font (16.0f);
        const auto width = static_cast<int> (font.getStringWidthFloat ("Chops on same channel"));
        // The extra 28 is the 20 px tick box and the 8 px gap that paintSameChannelRow takes off
        // again, so the caption keeps its measured width.
        sameChannelRowBounds = { centre.x - 208, centre.y + 92, width + 28, 20 };
    }
}

WaveformConfirmOverlay::Hit WaveformConfirmOverlay::hitTest (juce::Point<int> p) const noexcept
{
    // Tests the bounds of the last layout without looking at showing; close() leaves those bounds
    // in place, so the caller asks isShowing() first.
    if (yesBounds.contains (p))
        return Hit::yes;
    if (noBounds.contains (p))
        return Hit::no;
    if (! deleting && sameChannelRowBounds.contains (p))
        return Hit::sameChannel;
    return Hit::none;
}

bool WaveformConfirmOverlay::setHover (Hit hit) noexcept
{
    return std::exchange (hovered, hit) != hit;
}

void WaveformConfirmOverlay::paint (juce::Graphics& g, juce::Rectangle<int> c, const juce::String& body) const
{
    if (! showing)
        return;
    // The cast picks the byte overload of withAlpha; a plain int would be ambiguous between byte
    // and float. 140 of 255 is about 55% black.
    g.setColour (juce::Colours::black.withAlpha (static_cast<juce::uint8> (140)));
    g.fillRect (c);
    // Must be given the same canvas as layout, or the buttons no longer sit on the panel.
    const juce::Rectangle<int> panel { c.getX() + c.getWidth() / 2 - 220, c.getY() + c.getHeight() / 2 - 120, 440, 240 };
    const auto p = panel.toFloat();
    g.setColour (panelGrey.brighter (0.1f));
    g.fillRoundedRectangle (p, 8.0f);
    if (const auto& texture = MachineAssets::headerFooterBg(); texture.isValid())
    {
        // The header outline repeats the panel's 8 px top corners and ends flat 42 px down, so the
        // clipped texture stays inside the rounded shape. The literals follow from width 440 and
        // radius 8: 432 = 440 - 8, 3.6 = 0.45 * 8 and 436.4 = 440 - 3.6. Change them together with
        // the panel.
        constexpr auto r = 8.0f;
        juce::Path header;
        header.startNewSubPath (p.getX(), p.getY() + r);
        header.cubicTo (p.getX(), p.getY() + 0.45f * r, p.getX() + 3.6f, p.getY(), p.getX() + 8.0f, p.getY());
        header.lineTo (p.getX() + 432.0f, p.getY());
        header.cubicTo (p.getX() + 436.4f, p.getY(), p.getX() + 440.0f, p.getY() + 0.45f * r, p.getX() + 440.0f, p.getY() + r);
        header.lineTo (p.getX() + 440.0f, p.getY() + 42.0f);
        header.lineTo (p.getX(), p.getY() + 42.0f);
        header.closeSubPath();
        // Restores the clip at the end of this block; otherwise the border, body and buttons would
        // be cut to the header.
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (header);
        g.setTiledImageFill (texture, 0, 0, 1.0f);
        g.fillRect (panel.withHeight (42));
    }
    g.setColour (juce::Colours::black);
    g.drawRoundedRectangle (p, 8.0f, 1.5f);

    g.setColour (panelGrey);
    g.setFont (regular (24.6f).boldened());
    g.drawText (deleting ? "Delete Pad" : "Export Chops to Bank", panel.getX() + 12, panel.getY() + 12, 416, 30, juce::Justification::centred, false);
    g.setColour (captionGrey);
    g.setFont (regular (16.0f));
    // An export uses a shorter box, which moves the centred text up from 115 to 101 px below the
    // panel top.
    g.drawFittedText (body, panel.getX() + 12, panel.getY() + 42, 416, deleting ? 146 : 118, juce::Justification::centred, 4);

    if (! deleting && ! sameChannelRowBounds.isEmpty())
        paintSameChannelRow (g);
    drawButton (g, yesBounds, "YES", hovered == Hit::yes, juce::Colour (0xff27ae60));
    drawButton (g, noBounds, "NO", hovered == Hit::no, juce::Colour (0xffc0392b));
}

void WaveformConfirmOverlay::paintSameChannelRow (juce::Graphics& g) const
{
    const auto row = sameChannelRowBounds;
    // The limits keep the box and gap within a narrow row, so the caption width cannot go below
    // zero.
    const auto b = std::min (20, row.getWidth());
    const auto gap = std::min (8, row.getWidth() - b);
    const juce::Rectangle<float> tickBox { static_cast<float> (row.getX() + 1), static_cast<float> (row.getY() + 1), static_cast<float> (std::max (0, b - 2)),
                                           static_cast<float> (std::max (0, row.getHeight() - 2)) };
    const auto outline = hovered == Hit::sameChannel ? accentBlue.brighter (0.25f) : accentBlue;
    g.setColour (sameChannel ? outline : panelGrey.brighter (0.2f));
    g.fillRect (tickBox);
    g.setColour (outline);
    g.drawRect (tickBox, 1.5f);
    if (sameChannel)
    {
        // An 18 px box is inset by 4.68 on each side, leaving 8.64 px for the tick.
        const auto inner = tickBox.reduced (0.26f * tickBox.getWidth());
        juce::Path tick;
        tick.startNewSubPath (inner.getX(), inner.getY() + 0.55f * inner.getHeight());
        tick.lineTo (inner.getX() + 0.4f * inner.getWidth(), inner.getBottom());
        tick.lineTo (inner.getRight(), inner.getY());
        g.setColour (juce::Colours::white);
        g.strokePath (tick, juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
    g.setColour (captionGrey);
    g.setFont (regular (16.0f));
    g.drawText ("Chops on same channel", row.getX() + b + gap, row.getY(), row.getWidth() - b - gap, row.getHeight(), juce::Justification::centredLeft, false);
}
} // namespace tulo
