#include "WaveformEditorComponent.h"

#include "engine/interfaces/IEditorPlayback.h"
#include "state/IPadManager.h"
#include "state/PadParameters.h"
#include "ui/face/CloseAffordanceComponent.h"
#include "ui/face/assets/MachineAssets.h"
#include "ui/waveform/CanvasShading.h"
#include "ui/waveform/KeyColours.h"
#include "ui/waveform/ScaledArtCache.h"
#include "ui/waveform/WaveformConfirmOverlay.h"

#include <algorithm>
#include <cmath>

namespace tulo
{
namespace
{
    using Control = WaveformEditorComponent::Control;
    using Light = WaveformEditorComponent::Light;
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
        juce::Graphics::ScopedSaveState state (g);
        g.setTiledImageFill (image, 0, 0, 1.0f);
        g.fillRect (area);
    }

    void veil (juce::Graphics& g, juce::Rectangle<int> r, float alpha)
    {
        g.setColour (disabledGrey.withAlpha (alpha));
        g.fillRect (r);
    }
} // namespace

//==============================================================================
void WaveformEditorComponent::paint (juce::Graphics& g)
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto images = MachineAssets::loaded();
    g.fillAll (juce::Colour (0x9e000000));
    if (images && MachineAssets::bgTexture().isValid())
        fillTiled (g, MachineAssets::bgTexture(), getLocalBounds());
    else
        g.fillAll (backdrop);

    if (images)
    {
        if (MachineAssets::headerFooterBg().isValid())
            fillTiled (g, MachineAssets::headerFooterBg(), { 0, 0, w, 54 });
        art->drawStretched (g, MachineAssets::screw(), { 5, h / 2 - 8, 16, 16 });
        art->drawStretched (g, MachineAssets::screw(), { w - 21, h / 2 - 8, 16, 16 });
        const auto titleWidth = std::max (0, std::max (0, w - 48) - closeCornerInset (*this) - helpButton.getWidth() - 54);
        drawTitle (g, { 24, 10, titleWidth, 44 });
    }

    if (const auto r = getControlBounds (Control::close); ! r.isEmpty())
    {
        const auto bw = static_cast<float> (r.getWidth());
        const auto bh = static_cast<float> (r.getHeight());
        const auto i = 0.32f * bw;
        const auto x0 = static_cast<float> (r.getX()) + i;
        const auto y0 = static_cast<float> (r.getY()) + i;
        const auto x1 = x0 + std::max (0.0f, bw - 2.0f * i);
        const auto y1 = y0 + std::max (0.0f, bh - 2.0f * i);
        const auto thickness = std::max (2.0f, 0.09f * bw);
        g.setColour (isControlHovered (Control::close) ? juce::Colours::black : titleInk);
        g.drawLine (x0, y0, x1, y1, thickness);
        g.drawLine (x0, y1, x1, y0, thickness);
    }

    const auto box = getControlBounds (Control::padSelector);
    if (images)
    {
        if (! box.isEmpty())
        {
            g.setColour (valueTeal);
            g.fillRect (box);
            g.setColour (juce::Colours::black);
            g.drawRect (box);
            g.setColour (valueInk);
            g.setFont (MachineAssets::lcdFont (10.0f));
            g.drawText (padCaption, box.getX() + 8, box.getY(), std::max (0, std::max (0, box.getWidth() - 16) - 18), box.getHeight(),
                        juce::Justification::centredLeft, true);
            const auto cy = static_cast<float> (box.getY()) + static_cast<float> (box.getHeight()) / 2.0f;
            const auto right = static_cast<float> (box.getRight());
            juce::Path arrow;
            arrow.addTriangle (right - 15.0f, cy - 2.5f, right - 7.0f, cy - 2.5f, right - 11.0f, cy + 3.0f);
            g.fillPath (arrow);
        }

        drawToolbarButton (g, Control::zoomIn, &MachineAssets::waveIcon (Icon::zoom));
        drawToolbarButton (g, Control::zoomOut, &MachineAssets::waveIcon (Icon::unzoom));
        drawToolbarButton (g, Control::fit, &MachineAssets::waveIcon (Icon::fit));
        drawToolbarButton (g, Control::undo, &MachineAssets::waveIcon (Icon::undo));
        drawToolbarButton (g, Control::redo, &MachineAssets::waveIcon (Icon::redo));

        drawToolbarButton (g, Control::move, nullptr);
        if (const auto r = getControlBounds (Control::move); ! r.isEmpty())
        {
            if (moveMode)
            {
                art->drawStretched (g, MachineAssets::buttonPressedNew(), r);
                if (! isControlEnabled (Control::move))
                    veil (g, r, 0.55f);
            }
            drawLedIfShown (g, { r.getCentreX() - 7, r.getCentreY() - 7, 14, 14 }, moveMode);
        }
        drawToolbarButton (g, Control::cut, &MachineAssets::waveIcon (Icon::cut));
        drawToolbarButton (g, Control::copy, &MachineAssets::waveIcon (Icon::copy));
        drawToolbarButton (g, Control::paste, &MachineAssets::waveIcon (Icon::paste));

        drawLedIfShown (g, getLightBounds (Light::setLoop), setLoopMode);
        drawToolbarButton (g, Control::setLoop, &MachineAssets::waveIcon (Icon::loop));
        if (const auto r = getControlBounds (Control::setLoop); setLoopMode && ! r.isEmpty())
        {
            art->drawStretched (g, MachineAssets::buttonPressedNew(), r);
            if (! isControlEnabled (Control::setLoop))
                veil (g, r, 0.55f);
            art->drawIconIn (g, MachineAssets::waveIcon (Icon::loop), r);
        }
        drawLedIfShown (g, getLightBounds (Light::zeroX), padManager != nullptr && padManager->isZeroCrossingSnapEnabled());
        drawToolbarButton (g, Control::zeroX, &MachineAssets::waveIcon (Icon::snap));

        const auto multi = shownPad >= 0 && isMultiBank (shownPad);
        if (! multi)
        {
            drawToolbarButton (g, Control::add, &MachineAssets::waveIcon (Icon::add));
            drawToolbarButton (g, Control::remove, &MachineAssets::waveIcon (Icon::remove));
            drawToolbarButton (g, Control::trim, &MachineAssets::waveIcon (Icon::trim));
            drawToolbarButton (g, Control::trimSilence, &MachineAssets::waveIcon (Icon::silence));
            drawToolbarButton (g, Control::autoChop, &MachineAssets::waveIcon (Icon::autochop));
            if (canExportChops())
                drawToolbarButton (g, Control::exportToBank, &MachineAssets::waveIcon (Icon::exportToBank));
            drawToolbarButton (g, Control::timeStretch, &MachineAssets::waveIcon (Icon::stretch));
            drawToolbarButton (g, Control::finePitch, &MachineAssets::waveIcon (Icon::finePitch));
        }

        drawLedIfShown (g, getLightBounds (Light::play), playing);
        if (const auto r = getControlBounds (Control::play); ! r.isEmpty())
        {
            art->drawStretched (g, MachineAssets::padBase(), r);
            const auto alpha = isPlayTarget() ? 1.0f : 0.4f;
            art->drawTinted (g, r, MachineAssets::waveIcon (playing ? Icon::stop : Icon::play), juce::Colours::white.withMultipliedAlpha (alpha), 0.3f);
        }

        drawLedIfShown (g, getLightBounds (Light::loop), loopPlayback);
        drawToolbarButton (g, Control::loop, nullptr);
        drawLoopGlyph (g, getControlBounds (Control::loop));

        const auto padEditable = canEditPad();
        drawToolbarButton (g, Control::normalize, nullptr);
        art->drawTinted (g, getControlBounds (Control::normalize), MachineAssets::waveIcon (Icon::normalize), juce::Colours::black.withAlpha (static_cast<juce::uint8> (padEditable ? 255 : 102)));
        drawToolbarButton (g, Control::reverse, nullptr);
        art->drawTinted (g, getControlBounds (Control::reverse), MachineAssets::waveIcon (Icon::reverse), juce::Colours::black.withAlpha (static_cast<juce::uint8> (padEditable ? 255 : 102)));
        if (const auto r = getControlBounds (Control::deletePad); ! r.isEmpty())
        {
            drawToolbarButton (g, Control::deletePad, nullptr);
            art->drawTinted (g, r, MachineAssets::padMenuIcon (7), juce::Colours::black.withMultipliedAlpha (isControlEnabled (Control::deletePad) ? 1.0f : 0.4f));
        }

        if (! multi)
        {
            const auto gridBox = getControlBounds (Control::gridBox);
            drawValueBox (g, gridBox, gridDivisionLabel (gridDivision), juce::Justification::centred, canEdit());
            drawCaption (g, gridBox, "Grid", 120, captionGrey);
            if (const auto r = getLightBounds (Light::gridArrow); ! r.isEmpty())
            {
                g.setColour (captionGrey.withMultipliedAlpha (canEdit() ? 1.0f : 0.4f));
                const auto cy = static_cast<float> (r.getY()) + static_cast<float> (r.getHeight()) / 2.0f;
                const auto x = static_cast<float> (r.getX());
                const auto right = static_cast<float> (r.getRight());
                g.drawLine (x + 2.0f, cy, right - 2.0f, cy, 1.6f);
                juce::Path head;
                head.addTriangle (right - 2.0f, cy, right - 6.5f, cy - 3.5f, right - 6.5f, cy + 3.5f);
                g.fillPath (head);
            }
            drawToolbarButton (g, Control::gridChop, &MachineAssets::waveIcon (Icon::autochop));
        }

        drawBpmBox (g);
        if (! getControlBounds (Control::keyBox).isEmpty())
            drawKeyBox (g);
        if (regionNameEditor.isVisible())
            drawCaption (g, regionNameEditor.getBounds(), "Chop Name", regionNameEditor.getWidth(), captionGrey);
        drawInputGainSection (g);
    }

    hotspots.paintOverlays (g);
}

void WaveformEditorComponent::drawTitle (juce::Graphics& g, juce::Rectangle<int> r)
{
    const auto bold = MachineAssets::europaBoldFont (27.0f);
    const auto plain = regular (27.0f);
    const auto baseline = static_cast<float> (r.getY()) + (static_cast<float> (r.getHeight()) - bold.getHeight()) / 2.0f + bold.getAscent();
    auto x = static_cast<float> (r.getX());
    const auto words = juce::StringArray::fromTokens (title, " ", "");
    g.setColour (titleInk);
    for (int i = 0; i < words.size(); ++i)
    {
        const auto word = words[i];
        const auto first = word.substring (0, 1);
        const auto rest = word.substring (1) + (i + 1 < words.size() ? " " : "");
        g.setFont (bold);
        g.drawSingleLineText (first, juce::roundToInt (x), juce::roundToInt (baseline));
        x += bold.getStringWidthFloat (first);
        g.setFont (plain);
        g.drawSingleLineText (rest, juce::roundToInt (x), juce::roundToInt (baseline));
        x += plain.getStringWidthFloat (rest);
    }
}

void WaveformEditorComponent::drawCaption (juce::Graphics& g, juce::Rectangle<int> control, const juce::String& caption, int width, juce::Colour colour)
{
    if (caption.isEmpty() || control.isEmpty() || ! MachineAssets::loaded())
        return;
    g.setColour (colour);
    g.setFont (regular (14.72f));
    g.drawText (caption, control.getX() + control.getWidth() / 2 - width / 2, control.getY() - 20, width, 18, juce::Justification::centred, false);
}

void WaveformEditorComponent::drawToolbarButton (juce::Graphics& g, Control control, const juce::Image* icon)
{
    const auto enabled = isControlEnabled (control);
    drawToolbarButton (g, getControlBounds (control), icon, controlCaption (control), enabled, enabled && isControlHovered (control), captionGrey);
}

void WaveformEditorComponent::drawToolbarButton (juce::Graphics& g, juce::Rectangle<int> r, const juce::Image* icon, const juce::String& caption, bool enabled,
                                                 bool hovered, juce::Colour captionColour)
{
    if (r.isEmpty())
        return;
    const auto images = MachineAssets::loaded();
    const juce::Image* face = nullptr;
    if (images)
    {
        face = hovered && MachineAssets::buttonPressedNew().isValid() ? &MachineAssets::buttonPressedNew() : &MachineAssets::buttonNew();
        if (! face->isValid())
            face = nullptr;
    }
    if (face != nullptr)
        art->drawStretched (g, *face, r);
    else
    {
        g.setColour (enabled ? juce::Colour (0xfffdfdfd) : disabledGrey);
        g.fillRect (r);
    }
    if (! enabled)
        veil (g, r, 140.0f / 255.0f);
    if (icon != nullptr && images)
        art->drawIconIn (g, *icon, r);
    drawCaption (g, r, caption, 200, captionColour);
}

void WaveformEditorComponent::drawValueBox (juce::Graphics& g, juce::Rectangle<int> r, const juce::String& text, juce::Justification justification, bool enabled)
{
    if (r.getWidth() < 1 || r.getHeight() < 1)
        return;
    g.setColour (enabled ? valueTeal : valueTeal.withSaturation (std::min (1.0f, valueTeal.getSaturation() * 0.5f)).darker (0.1f));
    g.fillRect (r);
    g.setColour (juce::Colours::black);
    g.drawRect (r);
    if (! MachineAssets::loaded())
        return;
    g.setColour (valueInk.withMultipliedAlpha (enabled ? 1.0f : 0.6f));
    g.setFont (MachineAssets::lcdFont (12.0f));
    g.drawText (text, r.getX() + 6, r.getY(), std::max (0, r.getWidth() - 12), r.getHeight(), justification, false);
}

void WaveformEditorComponent::drawLedIfShown (juce::Graphics& g, juce::Rectangle<int> r, bool on)
{
    if (! r.isEmpty() && MachineAssets::loaded())
        MachineAssets::drawLed (g, r.toFloat(), on);
}

void WaveformEditorComponent::drawBpmBox (juce::Graphics& g)
{
    const auto r = getControlBounds (Control::bpmBox);
    drawValueBox (g, r, afterFirstSpace (bpmText()), juce::Justification::centred, isPlayTarget());
    drawCaption (g, r, "BPM", 120, captionGrey);
}

void WaveformEditorComponent::drawKeyBox (juce::Graphics& g)
{
    const auto r = getControlBounds (Control::keyBox);
    const auto text = afterFirstSpace (keyText());
    const auto target = isPlayTarget();
    const auto hovered = isControlHovered (Control::keyBox);
    auto key = juce::Colours::transparentBlack;
    if (target && padManager != nullptr)
        key = KeyColours::colourForKey (text.endsWithChar ('*') ? text.dropLastCharacters (1) : text);
    juce::Colour ink = juce::Colours::white;
    if (key.getAlpha() > 0)
        g.setColour (hovered ? key.brighter (0.15f) : key);
    else
    {
        const auto alpha = target ? 1.0f : 0.4f;
        g.setColour (panelGrey.brighter (hovered ? 0.18f : 0.08f).withMultipliedAlpha (alpha));
        ink = captionGrey.withMultipliedAlpha (alpha);
    }
    g.fillRect (r);
    g.setColour (ink);
    g.setFont (regular (15.0f));
    g.drawText (text, r, juce::Justification::centred, false);
    drawCaption (g, r, "Key", 120, captionGrey);
}

void WaveformEditorComponent::drawLoopGlyph (juce::Graphics& g, juce::Rectangle<int> r)
{
    if (r.getWidth() <= 0 || r.getHeight() <= 0)
        return;
    const auto bw = static_cast<float> (r.getWidth());
    const auto bh = static_cast<float> (r.getHeight());
    const auto s = 0.3f * bw;
    const auto iw = std::max (0.0f, bw - 2.0f * s);
    const auto ih = std::max (0.0f, bh - 2.0f * s);
    const auto rad = iw / 2.0f;
    const auto cx = static_cast<float> (r.getX()) + s + rad;
    const auto cy = static_cast<float> (r.getY()) + s + ih / 2.0f;
    constexpr auto from = 0.61086524f;
    juce::Path arc;
    arc.addCentredArc (cx, cy, rad, rad, 0.0f, from, 5.5850534f, true);
    g.setColour (juce::Colours::black);
    g.strokePath (arc, juce::PathStrokeType (1.8f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    const juce::Point<float> p { cx + std::sin (from) * rad, cy - std::cos (from) * rad };
    juce::Path head;
    head.addTriangle (p.x + 3.2f, p.y - 0.5f, p.x - 2.8f, p.y - 3.0f, p.x - 1.0f, p.y + 3.4f);
    g.fillPath (head);
}

void WaveformEditorComponent::drawInputGainSection (juce::Graphics& g)
{
    if (! inputGainOffered() || ! MachineAssets::loaded())
        return;
    const auto enabled = inputGainKnob.isEnabled();
    drawValueBox (g, getLightBounds (Light::inputGainValue), juce::String (juce::roundToInt (inputGainKnob.getValue())) + "dB", juce::Justification::centred, enabled);
    drawCaption (g, inputGainKnob.getBounds(), "SP Input Gain", 490, captionGrey.withMultipliedAlpha (enabled ? 1.0f : 0.5f));
    drawLedIfShown (g, getLightBounds (Light::makeupGain), padManager != nullptr && padManager->isMakeupGainEnabled());
    drawToolbarButton (g, Control::makeupGain, nullptr);
}

void WaveformEditorComponent::paintChrome (juce::Graphics& g)
{
    if (! MachineAssets::loaded())
        return;
    // The chrome covers the editor: its coordinates are the editor's.
    if (const auto d = display.getBounds(); d.getWidth() > 0 && d.getHeight() > 0)
    {
        g.setColour (gutter);
        g.fillRect (d.getX() - 6, d.getY(), 6, d.getHeight());
        g.fillRect (d.getRight(), d.getY(), 6, d.getHeight());
        CanvasShading::drawEdgeFade (g, { d.getX() - 6, d.getY(), d.getWidth() + 12, d.getHeight() }, 14.0f, 0.58f);
    }
    CanvasShading::drawEdgeFade (g, overview.getBounds(), 14.0f, 0.58f);
}

//==============================================================================
void WaveformEditorComponent::paintOverChildren (juce::Graphics& g)
{
    if (! MachineAssets::loaded())
        return;
    const auto c = display.getBounds();
    if (noticeText.isNotEmpty())
    {
        const juce::Rectangle<float> n { static_cast<float> (c.getX()) + static_cast<float> (c.getWidth()) * 0.5f - 140.0f,
                                         static_cast<float> (c.getY()) + static_cast<float> (c.getHeight()) * 0.5f - 20.0f, 280.0f, 40.0f };
        g.setColour (panelGrey.brighter (0.12f).withAlpha (static_cast<juce::uint8> (235)));
        g.fillRoundedRectangle (n, 6.0f);
        g.setColour (accentBlue);
        g.drawRoundedRectangle (n, 6.0f, 1.0f);
        g.setColour (captionGrey);
        g.setFont (regular (18.0f));
        g.drawText (noticeText, n, juce::Justification::centred, false);
    }
    if (confirm->isShowing())
        confirm->paint (g, c, confirm->deletesPad() ? "Delete pad " + padLabel (confirm->getPad()) + "?\nClears its sample, settings and effects." : exportConfirmText());
}

//==============================================================================
void WaveformEditorComponent::timerCallback()
{
    const auto selected = padManager != nullptr ? padManager->getSelectedPad() : -1;
    const auto pad = selected >= 0 && selected < numPads && selected == shownPad ? selected : -1;
    auto pos = pad >= 0 && editorPlayback != nullptr ? editorPlayback->editorPlayhead (pad) : juce::int64 { -1 };

    const auto armed = pad >= 0 && playing && loopPlayback && playStartedFromButton;
    const auto* params = armed ? pointParamsFor (pad) : nullptr;
    if (params != nullptr && editorPlayback != nullptr)
    {
        const auto points = TruncationValues::capture (*params);
        const auto startIndex = toSample (points.startPoint);
        if (pos < 0)
        {
            editorPlayback->playPadFromEditor (pad);
            pos = startIndex;
        }
        else if (cachedStart < 0.0f)
        {
            cachedStart = points.startPoint;
            cachedEnd = points.endPoint;
            cachedLoop = points.loopPoint;
        }
        else if (points.startPoint != cachedStart || points.endPoint != cachedEnd || points.loopPoint != cachedLoop)
        {
            cachedStart = points.startPoint;
            cachedEnd = points.endPoint;
            cachedLoop = points.loopPoint;
            const auto endIndex = toSample (points.endPoint);
            if (pos < startIndex || pos >= endIndex - 1)
            {
                // The playhead is outside the new range: the loop starts over from its start.
                editorPlayback->cutPadFromEditor (pad);
                editorPlayback->playPadFromEditor (pad);
                pos = startIndex;
            }
            else
                editorPlayback->setPlayingRegion (pad, points.startPoint, points.endPoint, points.loopPoint);
        }
    }
    else
        cachedStart = cachedEnd = cachedLoop = -1.0f;

    const auto sounding = pos >= 0;
    if (sounding != playheadShown || (sounding && pos != shownPlayhead))
    {
        shownPlayhead = pos;
        playheadShown = sounding;
        display.setPlayhead (std::max<juce::int64> (pos, 0), sounding);
    }
    if (! loopDragActive)
        showLoopMarker();

    const auto transpose = pad >= 0 ? shownPitchSemitones() : 0.0;
    if (transpose != cachedTranspose)
    {
        cachedTranspose = transpose;
        repaint (getControlBounds (Control::bpmBox));
        repaint (getControlBounds (Control::keyBox));
    }
    if (sounding != playing)
    {
        playing = sounding;
        repaint();
    }
    finePitchDialog.setAuditionPlaying (playing);

    if (noticeTicks >= 1 && --noticeTicks == 0)
    {
        noticeText = {};
        repaint();
    }
}
} // namespace tulo
