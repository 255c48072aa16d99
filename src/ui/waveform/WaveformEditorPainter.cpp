/*
 * Paints the editor's face from a WaveformEditorFace, a plain description of what is shown, where
 * and in which state. paint() keeps the result as a picture at screen resolution and calls
 * drawFace() again only when the description, the scale or the art has changed, so whatever
 * drawFace() shows must come from one of those or it goes stale. A control with an empty rectangle
 * is hidden, and most helpers return at once for it. paintChrome() and paintNotice() draw straight
 * to the given context, outside the kept picture.
 */
#include "WaveformEditorPainter.h"

#include "ui/face/BoldInitials.h"
#include "ui/face/assets/MachineAssets.h"
#include "ui/waveform/CanvasShading.h"
#include "ui/waveform/KeyColours.h"
#include "ui/waveform/ScaledArtCache.h"

#include <algorithm>
#include <cmath>

namespace tulo
{
namespace
{
    using Control = WaveformControl;
    using Light = WaveformLight;
    using Icon = MachineAssets::WaveIcon;

    const juce::Colour panelGrey { 0xff333333 };
    const juce::Colour accentBlue { 0xff2796dd };
    const juce::Colour captionGrey { 0xffcccccc };
    const juce::Colour valueTeal { 0xff459a90 };
    const juce::Colour valueInk { 0xff1a3a35 };
    const juce::Colour disabledGrey { 0xffbdc3c7 };
    const juce::Colour titleInk { 0xff343434 };
    const juce::Colour gutter { 0xff1e1e1e };
    const juce::Colour backdrop { 0xff3a3a3a };

    juce::Font regular (float height) { return MachineAssets::europaFont (height); }

    /** The text after the first space; empty when there is none. */
    juce::String afterFirstSpace (const juce::String& text)
    {
        const auto space = text.indexOfChar (' ');
        return space < 0 ? juce::String() : text.substring (space + 1);
    }

    void fillTiled (juce::Graphics& g, const juce::Image& image, juce::Rectangle<int> area)
    {
        // Restores the previous fill afterwards, so the tiled image does not leak into later
        // drawing.
        juce::Graphics::ScopedSaveState state (g);
        g.setTiledImageFill (image, 0, 0, 1.0f);
        g.fillRect (area);
    }

    // Greys out something already painted by laying translucent grey over it, so it must come
    // after the art it dims.
    void veil (juce::Graphics& g, juce::Rectangle<int> r, float alpha)
    {
        g.setColour (disabledGrey.withAlpha (alpha));
        g.fillRect (r);
    }

    // The face's arrays are indexed by the enum's own value, so the enumerators and the array
    // sizes have to stay in step.
    juce::Rectangle<int> boundsOf (const WaveformEditorFace& face, Control control) { return face.controls[static_cast<size_t> (control)]; }
    juce::Rectangle<int> boundsOf (const WaveformEditorFace& face, Light light) { return face.lights[static_cast<size_t> (light)]; }
    bool enabledOf (const WaveformEditorFace& face, Control control) { return face.enabled[static_cast<size_t> (control)]; }
    bool hoveredOf (const WaveformEditorFace& face, Control control) { return face.hovered[static_cast<size_t> (control)]; }
} // namespace

//==============================================================================
WaveformEditorPainter::FaceArt WaveformEditorPainter::currentFaceArt()
{
    // Notes which pictures the face is drawn with, so that paint() can tell when one of them has
    // been loaded or replaced since.
    return { MachineAssets::bgTexture(), MachineAssets::headerFooterBg(), MachineAssets::screw(),
             MachineAssets::buttonNew(), MachineAssets::buttonPressedNew(), MachineAssets::padBase() };
}

void WaveformEditorPainter::paint (juce::Graphics& g, const WaveformEditorFace& face)
{
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    // The picture is sized in physical pixels: a face 800 wide at scale 1.5 needs 1200. Drawn back
    // at 1 / 1.5 it covers 800 units again, one picture pixel to each screen pixel.
    const auto width = juce::roundToInt (static_cast<float> (face.bounds.getWidth()) * scale);
    const auto height = juce::roundToInt (static_cast<float> (face.bounds.getHeight()) * scale);
    // The picture is copied to the origin with nothing but a scale, so a face placed elsewhere is
    // drawn directly, as is one with no area.
    if (width <= 0 || height <= 0 || ! face.bounds.getPosition().isOrigin())
    {
        drawFace (g, face);
        return;
    }

    auto faceArt = currentFaceArt();
    if (facePicture.isNull() || scale != pictureScale || face != pictureFace || faceArt != pictureArt)
    {
        // A picture of the right size is reused to save an allocation. It must be cleared first,
        // since translucent parts of the new face would otherwise blend with the old one.
        if (facePicture.getWidth() == width && facePicture.getHeight() == height)
            facePicture.clear (facePicture.getBounds());
        else
            facePicture = juce::Image (juce::Image::ARGB, width, height, true);
        {
            // The inner scope ends this context before the picture is used, so that all drawing
            // into it is finished.
            juce::Graphics pictureGraphics (facePicture);
            pictureGraphics.addTransform (juce::AffineTransform::scale (scale));
            drawFace (pictureGraphics, face);
        }
        // Remembered only after a redraw, as the key the next paint() compares against.
        pictureFace = face;
        pictureArt = std::move (faceArt);
        pictureScale = scale;
    }
    // At the screen's own pixels, so the copy is neither resampled nor blurred.
    g.drawImageTransformed (facePicture, juce::AffineTransform::scale (1.0f / scale));
}

void WaveformEditorPainter::drawFace (juce::Graphics& g, const WaveformEditorFace& face) const
{
    const auto w = face.bounds.getWidth();
    const auto h = face.bounds.getHeight();
    const auto images = MachineAssets::loaded();
    g.fillAll (juce::Colour (0x9e000000));
    if (images && MachineAssets::bgTexture().isValid())
        fillTiled (g, MachineAssets::bgTexture(), face.bounds);
    else
        g.fillAll (backdrop);

    if (images)
    {
        if (MachineAssets::headerFooterBg().isValid())
            fillTiled (g, MachineAssets::headerFooterBg(), { 0, 0, w, 54 });
        // Each 16-pixel screw sits 5 pixels from its edge, as w - 21 + 16 = w - 5, and is centred
        // on the height: h = 300 puts its top at 142 and its middle at 150.
        art.drawStretched (g, MachineAssets::screw(), { 5, h / 2 - 8, 16, 16 });
        art.drawStretched (g, MachineAssets::screw(), { w - 21, h / 2 - 8, 16, 16 });
        drawTitle (g, { 24, 10, face.titleWidth, 44 }, face.title);
    }

    drawCloseCross (g, boundsOf (face, Control::close), hoveredOf (face, Control::close));
    // Without the art only the backdrop and the close cross are drawn, so the way out stays
    // visible.
    if (! images)
        return;

    drawPadSelector (g, boundsOf (face, Control::padSelector), face.padCaption);
    drawToolbarButton (g, face, Control::zoomIn, &MachineAssets::waveIcon (Icon::zoom));
    drawToolbarButton (g, face, Control::zoomOut, &MachineAssets::waveIcon (Icon::unzoom));
    drawToolbarButton (g, face, Control::fit, &MachineAssets::waveIcon (Icon::fit));
    drawToolbarButton (g, face, Control::undo, &MachineAssets::waveIcon (Icon::undo));
    drawToolbarButton (g, face, Control::redo, &MachineAssets::waveIcon (Icon::redo));

    drawToolbarButton (g, face, Control::move, nullptr);
    if (const auto r = boundsOf (face, Control::move); ! r.isEmpty())
    {
        // While the mode is on, the pressed art is stretched over the finished button. It also
        // covers the veil a disabled button was given, so the veil is laid again.
        if (face.moveMode)
        {
            art.drawStretched (g, MachineAssets::buttonPressedNew(), r);
            if (! enabledOf (face, Control::move))
                veil (g, r, 0.55f);
        }
        // This button has no icon; a 14-pixel lamp in its middle shows the state, hence the offset
        // of 7 from the centre.
        drawLedIfShown (g, { r.getCentreX() - 7, r.getCentreY() - 7, 14, 14 }, face.moveMode);
    }
    drawToolbarButton (g, face, Control::cut, &MachineAssets::waveIcon (Icon::cut));
    drawToolbarButton (g, face, Control::copy, &MachineAssets::waveIcon (Icon::copy));
    drawToolbarButton (g, face, Control::paste, &MachineAssets::waveIcon (Icon::paste));

    drawLedIfShown (g, boundsOf (face, Light::setLoop), face.setLoopMode);
    drawToolbarButton (g, face, Control::setLoop, &MachineAssets::waveIcon (Icon::loop));
    // Works like the move button, but the pressed art hides the icon as well, so that is drawn
    // once more on top of the veil.
    if (const auto r = boundsOf (face, Control::setLoop); face.setLoopMode && ! r.isEmpty())
    {
        art.drawStretched (g, MachineAssets::buttonPressedNew(), r);
        if (! enabledOf (face, Control::setLoop))
            veil (g, r, 0.55f);
        art.drawIconIn (g, MachineAssets::waveIcon (Icon::loop), r);
    }
    drawLedIfShown (g, boundsOf (face, Light::zeroX), face.zeroCrossingSnap);
    drawToolbarButton (g, face, Control::zeroX, &MachineAssets::waveIcon (Icon::snap));

    // These controls change the pad's own regions or sample and are left out for a multi-mode
    // bank, as is the grid section further down.
    if (! face.multiBank)
    {
        drawToolbarButton (g, face, Control::add, &MachineAssets::waveIcon (Icon::add));
        drawToolbarButton (g, face, Control::remove, &MachineAssets::waveIcon (Icon::remove));
        drawToolbarButton (g, face, Control::trim, &MachineAssets::waveIcon (Icon::trim));
        drawToolbarButton (g, face, Control::trimSilence, &MachineAssets::waveIcon (Icon::silence));
        drawToolbarButton (g, face, Control::autoChop, &MachineAssets::waveIcon (Icon::autochop));
        if (face.exportsChops)
            drawToolbarButton (g, face, Control::exportToBank, &MachineAssets::waveIcon (Icon::exportToBank));
        drawToolbarButton (g, face, Control::timeStretch, &MachineAssets::waveIcon (Icon::stretch));
        drawToolbarButton (g, face, Control::finePitch, &MachineAssets::waveIcon (Icon::finePitch));
    }

    drawLedIfShown (g, boundsOf (face, Light::play), face.playing);
    if (const auto r = boundsOf (face, Control::play); ! r.isEmpty())
    {
        // Play is built from the pad art instead of a toolbar button, so it has no veil; with
        // nothing to play its icon fades to 40 percent.
        art.drawStretched (g, MachineAssets::padBase(), r);
        const auto alpha = face.playTarget ? 1.0f : 0.4f;
        art.drawTinted (g, r, MachineAssets::waveIcon (face.playing ? Icon::stop : Icon::play), juce::Colours::white.withMultipliedAlpha (alpha), 0.3f);
    }

    drawLedIfShown (g, boundsOf (face, Light::loop), face.loopPlayback);
    drawToolbarButton (g, face, Control::loop, nullptr);
    drawLoopGlyph (g, boundsOf (face, Control::loop));

    // The cast selects the overload of withAlpha() that counts from 0 to 255, where 102 is 40
    // percent. The float overload expects 0 to 1.
    const auto ink = juce::Colours::black.withAlpha (static_cast<juce::uint8> (face.padEditable ? 255 : 102));
    drawToolbarButton (g, face, Control::normalize, nullptr);
    art.drawTinted (g, boundsOf (face, Control::normalize), MachineAssets::waveIcon (Icon::normalize), ink);
    drawToolbarButton (g, face, Control::reverse, nullptr);
    art.drawTinted (g, boundsOf (face, Control::reverse), MachineAssets::waveIcon (Icon::reverse), ink);
    if (const auto r = boundsOf (face, Control::deletePad); ! r.isEmpty())
    {
        drawToolbarButton (g, face, Control::deletePad, nullptr);
        art.drawTinted (g, r, MachineAssets::padMenuIcon (7), juce::Colours::black.withMultipliedAlpha (enabledOf (face, Control::deletePad) ? 1.0f : 0.4f));
    }

    if (! face.multiBank)
        drawGridSection (g, face);

    const auto bpmBox = boundsOf (face, Control::bpmBox);
    // The box shows what follows the first space: "BPM 120" would give "120", and a text without a
    // space leaves it blank.
    drawValueBox (g, bpmBox, afterFirstSpace (face.bpm), face.playTarget);
    drawCaption (g, bpmBox, "BPM", 120, captionGrey);
    if (! boundsOf (face, Control::keyBox).isEmpty())
        drawKeyBox (g, face);
    if (! face.chopNameEditor.isEmpty())
        drawCaption (g, face.chopNameEditor, "Chop Name", face.chopNameEditor.getWidth(), captionGrey);
    drawInputGainSection (g, face);
}

void WaveformEditorPainter::drawCloseCross (juce::Graphics& g, juce::Rectangle<int> r, bool hovered)
{
    if (r.isEmpty())
        return;
    const auto bw = static_cast<float> (r.getWidth());
    const auto bh = static_cast<float> (r.getHeight());
    // The inset is 32 percent of the width on both axes. In a box 30 wide and high the strokes run
    // from 9.6 to 20.4 and are 2.7 thick; the thickness never falls below 2.
    const auto i = 0.32f * bw;
    const auto x0 = static_cast<float> (r.getX()) + i;
    const auto y0 = static_cast<float> (r.getY()) + i;
    const auto x1 = x0 + std::max (0.0f, bw - 2.0f * i);
    const auto y1 = y0 + std::max (0.0f, bh - 2.0f * i);
    const auto thickness = std::max (2.0f, 0.09f * bw);
    g.setColour (hovered ? juce::Colours::black : titleInk);
    g.drawLine (x0, y0, x1, y1, thickness);
    g.drawLine (x0, y1, x1, y0, thickness);
}

void WaveformEditorPainter::drawPadSelector (juce::Graphics& g, juce::Rectangle<int> box, const juce::String& caption)
{
    if (box.isEmpty())
        return;
    g.setColour (valueTeal);
    g.fillRect (box);
    g.setColour (juce::Colours::black);
    g.drawRect (box);
    g.setColour (valueInk);
    g.setFont (MachineAssets::lcdFont (10.0f));
    // Takes 16 off the width for padding and 18 for the arrow: a box 200 wide leaves 166, so the
    // text ends 174 in, short of the arrow at 185. Longer captions are cut with an ellipsis, and
    // the limits keep a narrow box from giving a negative width.
    g.drawText (caption, box.getX() + 8, box.getY(), std::max (0, std::max (0, box.getWidth() - 16) - 18), box.getHeight(), juce::Justification::centredLeft, true);
    const auto cy = static_cast<float> (box.getY()) + static_cast<float> (box.getHeight()) / 2.0f;
    const auto right = static_cast<float> (box.getRight());
    juce::Path arrow;
    arrow.addTriangle (right - 15.0f, cy - 2.5f, right - 7.0f, cy - 2.5f, right - 11.0f, cy + 3.0f);
    g.fillPath (arrow);
}

void WaveformEditorPainter::drawGridSection (juce::Graphics& g, const WaveformEditorFace& face) const
{
    const auto gridBox = boundsOf (face, Control::gridBox);
    drawValueBox (g, gridBox, gridDivisionLabel (face.gridDivision), face.canEdit);
    drawCaption (g, gridBox, "Grid", 120, captionGrey);
    if (const auto r = boundsOf (face, Light::gridArrow); ! r.isEmpty())
    {
        // The arrow between box and chop button fades together with the value box, as both follow
        // canEdit.
        g.setColour (captionGrey.withMultipliedAlpha (face.canEdit ? 1.0f : 0.4f));
        const auto cy = static_cast<float> (r.getY()) + static_cast<float> (r.getHeight()) / 2.0f;
        const auto x = static_cast<float> (r.getX());
        const auto right = static_cast<float> (r.getRight());
        g.drawLine (x + 2.0f, cy, right - 2.0f, cy, 1.6f);
        juce::Path head;
        head.addTriangle (right - 2.0f, cy, right - 6.5f, cy - 3.5f, right - 6.5f, cy + 3.5f);
        g.fillPath (head);
    }
    drawToolbarButton (g, face, Control::gridChop, &MachineAssets::waveIcon (Icon::autochop));
}

void WaveformEditorPainter::drawTitle (juce::Graphics& g, juce::Rectangle<int> r, const juce::String& title)
{
    const auto bold = MachineAssets::europaBoldFont (27.0f);
    const auto plain = regular (27.0f);
    // Centres the line of text and then goes down by the ascent, since the text is placed by its
    // baseline. Both fonts share the bold one's baseline, so the initials and the other letters
    // stand on one line.
    const auto baseline = static_cast<float> (r.getY()) + (static_cast<float> (r.getHeight()) - bold.getHeight()) / 2.0f + bold.getAscent();
    g.setColour (titleInk);
    drawBoldInitials (g, title, static_cast<float> (r.getX()), baseline, bold, plain);
}

void WaveformEditorPainter::drawCaption (juce::Graphics& g, juce::Rectangle<int> control, const juce::String& caption, int width, juce::Colour colour)
{
    if (caption.isEmpty() || control.isEmpty() || ! MachineAssets::loaded())
        return;
    g.setColour (colour);
    g.setFont (regular (14.72f));
    // The caption is centred on the control and may be wider than it: a control at x = 100, 40
    // wide, with a width of 120 starts its caption at 60. It takes 18 pixels starting 20 above the
    // control, which leaves a gap of 2.
    g.drawText (caption, control.getX() + control.getWidth() / 2 - width / 2, control.getY() - 20, width, 18, juce::Justification::centred, false);
}

void WaveformEditorPainter::drawToolbarButton (juce::Graphics& g, const WaveformEditorFace& face, Control control, const juce::Image* icon) const
{
    const auto enabled = enabledOf (face, control);
    // A disabled button does not react to the mouse, so hovering counts only together with
    // enabled.
    drawToolbarButton (g, boundsOf (face, control), icon, waveformControlCaption (control), enabled, enabled && hoveredOf (face, control));
}

void WaveformEditorPainter::drawToolbarButton (juce::Graphics& g, juce::Rectangle<int> r, const juce::Image* icon, const juce::String& caption, bool enabled, bool hovered) const
{
    if (r.isEmpty())
        return;
    const auto images = MachineAssets::loaded();
    const juce::Image* face = nullptr;
    if (images)
    {
        // Hovering borrows the pressed art. If that is not valid the normal art is used, and if
        // that is not valid either the button becomes a flat rectangle.
        face = hovered && MachineAssets::buttonPressedNew().isValid() ? &MachineAssets::buttonPressedNew() : &MachineAssets::buttonNew();
        if (! face->isValid())
            face = nullptr;
    }
    if (face != nullptr)
        art.drawStretched (g, *face, r);
    else
    {
        g.setColour (enabled ? juce::Colour (0xfffdfdfd) : disabledGrey);
        g.fillRect (r);
    }
    // The veil goes on before the icon, so a disabled button's face is greyed while its icon keeps
    // full strength. 140 / 255 is about 0.55, the same strength as on the latched buttons.
    if (! enabled)
        veil (g, r, 140.0f / 255.0f);
    if (icon != nullptr && images)
        art.drawIconIn (g, *icon, r);
    drawCaption (g, r, caption, 200, captionGrey);
}

void WaveformEditorPainter::drawValueBox (juce::Graphics& g, juce::Rectangle<int> r, const juce::String& text, bool enabled)
{
    if (r.getWidth() < 1 || r.getHeight() < 1)
        return;
    // A disabled box keeps its hue at half the saturation and a little darker, so it still reads
    // as the same kind of display.
    g.setColour (enabled ? valueTeal : valueTeal.withSaturation (std::min (1.0f, valueTeal.getSaturation() * 0.5f)).darker (0.1f));
    g.fillRect (r);
    g.setColour (juce::Colours::black);
    g.drawRect (r);
    if (! MachineAssets::loaded())
        return;
    g.setColour (valueInk.withMultipliedAlpha (enabled ? 1.0f : 0.6f));
    g.setFont (MachineAssets::lcdFont (12.0f));
    g.drawText (text, r.getX() + 6, r.getY(), std::max (0, r.getWidth() - 12), r.getHeight(), juce::Justification::centred, false);
}

void WaveformEditorPainter::drawLedIfShown (juce::Graphics& g, juce::Rectangle<int> r, bool on)
{
    if (! r.isEmpty() && MachineAssets::loaded())
        MachineAssets::drawLed (g, r.toFloat(), on);
}

void WaveformEditorPainter::drawKeyBox (juce::Graphics& g, const WaveformEditorFace& face)
{
    const auto r = boundsOf (face, Control::keyBox);
    const auto text = afterFirstSpace (face.key);
    const auto hovered = hoveredOf (face, Control::keyBox);
    auto key = juce::Colours::transparentBlack;
    // A trailing star is dropped for the colour lookup alone: "A min*" is looked up as "A min" but
    // still shown with its star.
    if (face.playTarget && face.keyColoured)
        key = KeyColours::colourForKey (text.endsWithChar ('*') ? text.dropLastCharacters (1) : text);
    juce::Colour ink = juce::Colours::white;
    // Key colours are used only when the lookup gave one. A key without a colour, or a pad with
    // nothing to play, falls back to the grey panel with grey ink.
    if (key.getAlpha() > 0)
        g.setColour (hovered ? key.brighter (0.15f) : key);
    else
    {
        const auto alpha = face.playTarget ? 1.0f : 0.4f;
        g.setColour (panelGrey.brighter (hovered ? 0.18f : 0.08f).withMultipliedAlpha (alpha));
        ink = captionGrey.withMultipliedAlpha (alpha);
    }
    g.fillRect (r);
    g.setColour (ink);
    g.setFont (regular (15.0f));
    g.drawText (text, r, juce::Justification::centred, false);
    drawCaption (g, r, "Key", 120, captionGrey);
}

void WaveformEditorPainter::drawLoopGlyph (juce::Graphics& g, juce::Rectangle<int> r)
{
    if (r.getWidth() <= 0 || r.getHeight() <= 0)
        return;
    const auto bw = static_cast<float> (r.getWidth());
    const auto bh = static_cast<float> (r.getHeight());
    // The glyph is inset by 30 percent of the width: a button 40 by 40 leaves 16, so the radius is
    // 8 and the centre is at 20, 20.
    const auto s = 0.3f * bw;
    const auto iw = std::max (0.0f, bw - 2.0f * s);
    const auto ih = std::max (0.0f, bh - 2.0f * s);
    const auto rad = iw / 2.0f;
    const auto cx = static_cast<float> (r.getX()) + s + rad;
    const auto cy = static_cast<float> (r.getY()) + s + ih / 2.0f;
    constexpr auto from = 0.61086524f;
    juce::Path arc;
    // JUCE measures these angles clockwise from the top. The arc runs from 35 to 320 degrees,
    // leaving a gap of 75 degrees around the top for the arrowhead.
    arc.addCentredArc (cx, cy, rad, rad, 0.0f, from, 5.5850534f, true);
    g.setColour (juce::Colours::black);
    g.strokePath (arc, juce::PathStrokeType (1.8f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    // The point where the arc starts, by the same clockwise convention: x takes the sine and y
    // subtracts the cosine. With centre 20, 20 and radius 8 it is about 24.6, 13.4. The head is
    // placed around it in fixed pixels and does not grow with the button.
    const juce::Point<float> p { cx + std::sin (from) * rad, cy - std::cos (from) * rad };
    juce::Path head;
    head.addTriangle (p.x + 3.2f, p.y - 0.5f, p.x - 2.8f, p.y - 3.0f, p.x - 1.0f, p.y + 3.4f);
    g.fillPath (head);
}

void WaveformEditorPainter::drawInputGainSection (juce::Graphics& g, const WaveformEditorFace& face) const
{
    if (! face.inputGainOffered || ! MachineAssets::loaded())
        return;
    // The value is rounded for display, so 5.6 reads "6dB". Only the caption is painted for the
    // knob here, placed above the rectangle the face gives for it.
    drawValueBox (g, boundsOf (face, Light::inputGainValue), juce::String (juce::roundToInt (face.inputGain)) + "dB", face.inputGainEnabled);
    drawCaption (g, face.inputGainKnob, "SP Input Gain", 490, captionGrey.withMultipliedAlpha (face.inputGainEnabled ? 1.0f : 0.5f));
    drawLedIfShown (g, boundsOf (face, Light::makeupGain), face.makeupGain);
    drawToolbarButton (g, face, Control::makeupGain, nullptr);
}

void WaveformEditorPainter::paintChrome (juce::Graphics& g, juce::Rectangle<int> canvas, juce::Rectangle<int> overview)
{
    if (! MachineAssets::loaded())
        return;
    if (canvas.getWidth() > 0 && canvas.getHeight() > 0)
    {
        g.setColour (gutter);
        g.fillRect (canvas.getX() - 6, canvas.getY(), 6, canvas.getHeight());
        g.fillRect (canvas.getRight(), canvas.getY(), 6, canvas.getHeight());
        // Widened by the two 6-pixel gutters, so the shading runs over canvas and gutters as one
        // surface; the gutters must be filled first.
        CanvasShading::drawEdgeFade (g, canvas.expanded (6, 0), 14.0f, 0.58f);
    }
    CanvasShading::drawEdgeFade (g, overview, 14.0f, 0.58f);
}

void WaveformEditorPainter::paintNotice (juce::Graphics& g, juce::Rectangle<int> canvas, const juce::String& text)
{
    if (text.isEmpty() || ! MachineAssets::loaded())
        return;
    // A box of 280 by 40 centred on the canvas, hence the offsets of 140 and 20. On a canvas 600
    // wide starting at 0 it spans 160 to 440; its size does not follow the text.
    const juce::Rectangle<float> n { static_cast<float> (canvas.getX()) + static_cast<float> (canvas.getWidth()) * 0.5f - 140.0f,
                                     static_cast<float> (canvas.getY()) + static_cast<float> (canvas.getHeight()) * 0.5f - 20.0f, 280.0f, 40.0f };
    g.setColour (panelGrey.brighter (0.12f).withAlpha (static_cast<juce::uint8> (235)));
    g.fillRoundedRectangle (n, 6.0f);
    g.setColour (accentBlue);
    g.drawRoundedRectangle (n, 6.0f, 1.0f);
    g.setColour (captionGrey);
    g.setFont (regular (18.0f));
    g.drawText (text, n, juce::Justification::centred, false);
}
} // namespace tulo
