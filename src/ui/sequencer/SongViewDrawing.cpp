/*
 * Shared drawing helpers for the song views, covering fonts, background, title, buttons and value
 * boxes. They use the skin's images where these are available and fall back to plain fills, text
 * or shapes otherwise. Most buttons are built in layers: drawButtonBase first, then the symbol,
 * then drawDisabledOverlay, which has to come last to dim both. The helpers keep no state of their
 * own, but they do change the colour and font of the Graphics they are given.
 */
#include "ui/sequencer/SongViewDrawing.h"

#include "ui/face/BoldInitials.h"
#include "ui/face/assets/ImageTint.h"
#include "ui/face/assets/MachineAssets.h"
#include "ui/sequencer/DrumGridDrawing.h"

namespace tulo::songview
{
namespace
{
    void fillTiled (juce::Graphics& g, const juce::Image& image, juce::Rectangle<int> area)
    {
        // The tiled fill replaces the current fill of the context, so the state is saved and
        // restored around it.
        juce::Graphics::ScopedSaveState state (g);
        // Tiles are anchored at the origin of the context and not at the area, so the pattern does
        // not shift with the area's position.
        g.setTiledImageFill (image, 0, 0, 1.0f);
        g.fillRect (area);
    }
} // namespace

juce::Font labelFont (float height)
{
    return drumgrid::sansFont (height);
}

juce::Font labelBoldFont (float height)
{
    return drumgrid::sansBoldFont (height);
}

juce::Font cellFont (float height)
{
    return drumgrid::lcdFont (height);
}

void drawBackground (juce::Graphics& g, juce::Rectangle<int> view)
{
    const auto texture = drumgrid::skinImage ("bgtexture_png");
    if (! texture.isValid())
    {
        g.setColour (juce::Colour (colours::background));
        g.fillRect (view);
        return;
    }
    fillTiled (g, texture, view);
    // The header strip is laid over the texture and is at most 46 pixels high, less in a lower
    // view. Without its image the texture simply shows through.
    if (const auto header = drumgrid::skinImage ("headerfooterbg_png"); header.isValid())
        fillTiled (g, header, view.withHeight (juce::jmin (46, view.getHeight())));
}

void drawTitle (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& text)
{
    const auto bold = labelBoldFont (27.0f);
    const auto plain = labelFont (27.0f);
    // Centres the text by its ascent and descent, then goes down by the ascent to reach the
    // baseline. In a 46-pixel area with an ascent of 21 and a descent of 6, that is (46 - 27) / 2
    // + 21 = 30.5 below the top.
    const auto baseline = static_cast<float> (area.getY()) + (static_cast<float> (area.getHeight()) - (plain.getAscent() + plain.getDescent())) / 2.0f
                          + plain.getAscent();
    g.setColour (juce::Colour (colours::ink));
    drawBoldInitials (g, text, static_cast<float> (area.getX()), baseline, bold, plain);
}

void drawButtonBase (juce::Graphics& g, juce::Rectangle<int> r, bool hovered)
{
    drumgrid::drawButtonBackground (g, r, hovered);
}

void drawDisabledOverlay (juce::Graphics& g, juce::Rectangle<int> r, bool enabled)
{
    if (enabled)
        return;
    g.setColour (juce::Colour (colours::disabledOverlay));
    g.fillRect (r);
}

void drawArrowButton (juce::Graphics& g, juce::Rectangle<int> r, float angle, bool enabled, bool hovered)
{
    drawButtonBase (g, r, hovered);
    // The margin is 30 percent of the width on all four sides: a 30-pixel square button keeps a
    // 12-pixel arrow.
    const auto a = r.toFloat().reduced (static_cast<float> (r.getWidth()) * 0.3f);
    juce::Path p;
    // The triangle points right at angle 0. As y grows downwards, positive angles turn it
    // clockwise: pi / 2 points down, -pi / 2 up and pi left.
    p.addTriangle (a.getX(), a.getY(), a.getX(), a.getBottom(), a.getRight(), a.getCentreY());
    p.applyTransform (juce::AffineTransform::rotation (angle, a.getCentreX(), a.getCentreY()));
    g.setColour (juce::Colour (colours::ink));
    g.fillPath (p);
    drawDisabledOverlay (g, r, enabled);
}

// Empty text is allowed and leaves a bare button, on which the caller can draw its own symbol.
void drawTextButton (juce::Graphics& g, juce::Rectangle<int> r, const juce::String& text, bool enabled, bool hovered)
{
    drawButtonBase (g, r, hovered);
    g.setColour (juce::Colour (colours::ink));
    g.setFont (labelFont (16.0f));
    g.drawText (text, r, juce::Justification::centred, false);
    drawDisabledOverlay (g, r, enabled);
}

void drawIconButton (juce::Graphics& g, juce::Rectangle<int> r, int icon, const juce::String& fallback, bool enabled, bool hovered)
{
    // Without the skin the fallback text stands in for the icon, with the same enabled and hover
    // states.
    if (! drumgrid::skinLoaded())
        return drawTextButton (g, r, fallback, enabled, hovered);

    // 4 is undo and 5 is redo; any other number gives the add icon.
    const auto which = icon == 4 ? MachineAssets::WaveIcon::undo : icon == 5 ? MachineAssets::WaveIcon::redo
                                                                             : MachineAssets::WaveIcon::add;
    drawButtonBase (g, r, hovered);
    const auto& image = MachineAssets::waveIcon (which);
    // A 30-pixel button gets a margin of 6.6, rounded to 7, which leaves 16 pixels for the icon. A
    // very small button can leave nothing, hence the isEmpty test below.
    const auto inner = r.reduced (juce::roundToInt (static_cast<float> (r.getWidth()) * 0.22f));
    if (image.isValid() && ! inner.isEmpty())
        g.drawImage (image, inner.toFloat(), juce::RectanglePlacement::centred);
    drawDisabledOverlay (g, r, enabled);
}

void drawValueBox (juce::Graphics& g, juce::Rectangle<int> r, const juce::String& text, float fontHeight, bool enabled)
{
    g.setColour (juce::Colour (colours::valueFill));
    g.fillRect (r);
    g.setColour (juce::Colours::black);
    g.drawRect (r, 1);
    g.setColour (juce::Colour (colours::valueText));
    g.setFont (cellFont (fontHeight));
    // Only the text is inset, by 5 pixels left and right; fill and frame cover the full box.
    g.drawText (text, r.reduced (5, 0), juce::Justification::centred, false);
    drawDisabledOverlay (g, r, enabled);
}

// Draws the cross alone, so it can also go on top of a button that is already painted.
void drawCloseCross (juce::Graphics& g, juce::Rectangle<int> r, juce::Colour colour)
{
    drumgrid::drawCross (g, r, colour);
}

void drawPlayButton (juce::Graphics& g, juce::Rectangle<int> r, juce::Colour plainFill, bool playing, bool hovered)
{
    const auto area = r.toFloat();
    const auto skin = drumgrid::skinLoaded();
    // The face is translucent at its rim: the plain square under it keeps it dark on a light header.
    g.setColour (plainFill);
    g.fillRoundedRectangle (area, 4.0f);
    // JUCE draws images with the opacity of the current colour, so the alpha of plainFill also
    // applies to the face. An invalid image leaves the plain square.
    if (const auto face = skin ? MachineAssets::pad() : juce::Image(); face.isValid())
        g.drawImage (face, area, juce::RectanglePlacement::stretchToFit);

    const auto glyph = area.reduced (area.getWidth() * 0.3f);
    const auto opacity = hovered ? 0.85f : 1.0f;
    if (skin)
    {
        // A missing icon does not end the method: control falls through to the drawn shapes below,
        // so the button still has a symbol.
        if (const auto icon = drumgrid::skinImage (playing ? "stop_png" : "play_png"); icon.isValid())
        {
            g.setColour (juce::Colours::white.withAlpha (opacity));
            ui::fillImageAlpha (g, icon, glyph, juce::RectanglePlacement::centred);
            return;
        }
    }
    g.setColour (juce::Colours::white.withAlpha (opacity));
    // The symbol shows what a click will do: a square to stop while playing, a triangle to start
    // otherwise.
    if (playing)
        g.fillRect (glyph);
    else
    {
        juce::Path triangle;
        triangle.addTriangle (glyph.getX(), glyph.getY(), glyph.getX(), glyph.getBottom(), glyph.getRight(), glyph.getCentreY());
        g.fillPath (triangle);
    }
}
} // namespace tulo::songview
