/*
 * Draws the mixer and turns pointer input into calls on the view-model, keeping no control value
 * of its own beyond the start of a drag. resized() fits the artwork's design units into the
 * component, and painting, hit testing, help and MIDI hotspots all work from the resulting scale,
 * offset and pixel areas. A press goes through controlAt() into a per-pointer Drag, and
 * applyDrag() turns each movement into a new model value. In the other direction
 * turntableStateChanged() refreshes the waveform window and repaints, and paint() reads the knobs
 * and faders from the model again. Without a model the panel still draws, with resting values.
 */
#include "MixerComponent.h"

#include "state/IPadManager.h"
#include "ui/face/assets/MachineAssets.h"
#include "ui/rack/PadLabels.h"
#include "ui/turntable/DeckControls.h"

#include <cmath>

namespace tulo
{
namespace
{
    // A position in the background picture's pixel space; it becomes a component position only
    // through toPixels().
    struct DesignPoint
    {
        float x, y;
    };

    // EQ channel 1 hi, mid, low; EQ channel 2 hi, mid, low; the curve knob.
    constexpr std::array<DesignPoint, 7> knobDesign { { { 493, 257 }, { 493, 423 }, { 493, 584 }, { 848, 257 }, { 849, 424 }, { 847, 585 }, { 660, 2444 } } };
    // Index of the curve knob in knobDesign, knobNames and knobCentres. The six EQ knobs must stay
    // in front of it as deck * 3 + band, because painting and hit testing compute their indices
    // that way.
    constexpr int curveKnob = 6;
    constexpr float knobRadius = 78.0f;
    // The cap's centre at value 0; full travel puts it at 2354 - 638 = 1716. With a cap 68 high
    // its edges then run from 1682 to 2388, which is the press area set in resized(). paint() and
    // applyDrag() share these numbers, so a change moves the cap and the pointer mapping together.
    constexpr float upfaderBottom = 2354.0f;
    constexpr float upfaderTravel = 638.0f;
    constexpr float crossfaderLeft = 227.0f;
    constexpr float crossfaderTravel = 883.0f;
    // Component pixels of vertical drag for a knob's full range. It is not multiplied by the
    // design scale, so knobs feel equally fast at each panel size.
    constexpr float relativeDragPixels = 200.0f;

    const char* const eqHelpIds[] = { "turntable.mixer.eq-hi", "turntable.mixer.eq-mid", "turntable.mixer.eq-low" };
    // In the order of knobDesign: buildAssignHotspots() pairs entry i with knob i, so reordering
    // one list alone would bind a MIDI control to the wrong knob.
    const char* const eqControlIds[] = { "ttEqHiDeck", "ttEqMidDeck", "ttEqLowDeck", "ttEqHiSp", "ttEqMidSp", "ttEqLowSp" };

    float unit (float value) noexcept { return juce::jlimit (0.0f, 1.0f, value); }

    /** Whole pixels: the scaled copy is then copied, not resampled again on every paint. */
    juce::Rectangle<float> onPixels (juce::Rectangle<float> area) noexcept { return area.toNearestInt().toFloat(); }

    /** A knob's name on the panel, in design units: its box, and the letters' height the
        panel was drawn with. */
    struct KnobName
    {
        const char* text;
        float left, right, top, bottom;
    };
    // Beside the EQ knobs (left of channel 1's, right of channel 2's) and above the curve knob.
    constexpr std::array<KnobName, 7> knobNames { { { "HI", 233, 423, 207, 307 },
                                                    { "MID", 233, 423, 373, 473 },
                                                    { "LOW", 233, 423, 534, 634 },
                                                    { "HI", 918, 1108, 207, 307 },
                                                    { "MID", 919, 1109, 374, 474 },
                                                    { "LOW", 917, 1107, 535, 635 },
                                                    { "CURVE", 560, 760, 2306, 2388 } } };
    constexpr float designNameHeight = 40.0f;
    // Bebas's capitals stand at 0.7 of its height; the names want 9 of them on the screen.
    constexpr float capitalShare = 0.7f;
    constexpr float readableCapitals = 9.0f;
} // namespace

MixerComponent::MixerComponent()
{
    // Presses on the window are the mixer's: they open the pad selector.
    waveform.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (waveform);
}

MixerComponent::~MixerComponent()
{
    // The model holds a plain pointer to this listener, so it must be withdrawn here. A model
    // still set at this point must therefore be alive; one that goes away earlier has to be
    // detached first with setViewModel (nullptr).
    if (viewModel != nullptr)
        viewModel->removeListener (this);
}

void MixerComponent::setViewModel (TurntableViewModel* model)
{
    // Setting the same model again must not register this listener a second time.
    if (model == viewModel)
        return;
    if (viewModel != nullptr)
        viewModel->removeListener (this);
    viewModel = model;
    if (viewModel != nullptr)
        viewModel->addListener (this);
    // Also right for a null model: the refresh then empties the waveform window.
    refreshFromModel();
    repaint();
}

void MixerComponent::setMidiAssignController (MidiAssignController* controller)
{
    // The hotspots are added at the first call only; a later change of controller reuses them
    // instead of adding each one twice.
    if (! hotspotsBuilt)
        buildAssignHotspots();
    hotspots.setController (controller, [this]
                            { repaint(); });
}

void MixerComponent::turntableStateChanged()
{
    // Only the waveform needs its data pushed to it. Knobs and faders are read from the model in
    // paint(), so the repaint is enough for them.
    refreshFromModel();
    repaint();
}

int MixerComponent::getArtworkRebuilds() const noexcept
{
    return scaledBase.rebuildCount() + scaledUpfaderCap.rebuildCount() + scaledCrossfaderCap.rebuildCount();
}

//==============================================================================
juce::Point<int> MixerComponent::toPixels (float x, float y) const noexcept
{
    return { juce::roundToInt (designOffsetX + designScale * x), juce::roundToInt (designOffsetY + designScale * y) };
}

juce::Rectangle<int> MixerComponent::designArea (float left, float right, float top, float bottom) const noexcept
{
    // Rounds the two corners rather than a corner and a size, so areas sharing a design edge share
    // a pixel edge. At scale 0.5 with no offset, 347.5 to 486.5 becomes 174 to 243, 69 pixels
    // wide.
    const auto topLeft = toPixels (left, top);
    const auto bottomRight = toPixels (right, bottom);
    return juce::Rectangle<int>::leftTopRightBottom (topLeft.x, topLeft.y, bottomRight.x, bottomRight.y);
}

juce::Rectangle<int> MixerComponent::getWaveformWindow() const
{
    return designArea (192, 1148, 994, 1212);
}

juce::Rectangle<int> MixerComponent::knobLabelBox (int index) const noexcept
{
    // A square of 160 design units centred 35 below the knob, used for help and as the hotspot's
    // label box. It is separate from knobHitSquare(), which sits on the knob itself.
    const auto& k = knobDesign[(size_t) index];
    const auto centre = toPixels (k.x, k.y + 35.0f);
    const auto half = juce::roundToInt (80.0f * designScale);
    return { centre.x - half, centre.y - half, 2 * half, 2 * half };
}

juce::Rectangle<int> MixerComponent::knobHitSquare (int index) const noexcept
{
    // The square around the circle that controlAt() tests, so its corners reach slightly beyond
    // where a press turns the knob.
    const auto centre = knobCentres[(size_t) index];
    const auto half = juce::roundToInt (knobRadius * designScale);
    return { centre.x - half, centre.y - half, 2 * half, 2 * half };
}

void MixerComponent::resized()
{
    // The smaller ratio keeps the picture's proportions, and the spare room is split evenly on
    // both sides. At 672 x 1700 the ratios are 0.5 and about 0.536, so the scale is 0.5, the x
    // offset 0 and the y offset (1700 - 1586) / 2 = 57.
    designScale = juce::jmin (static_cast<float> (getHeight()) / designHeight, static_cast<float> (getWidth()) / designWidth);
    // With an empty component the areas keep their last values, but the scale is already 0, and
    // paint(), applyDrag() and helpTargetAt() stop on that.
    if (designScale <= 0.0f)
        return;
    designOffsetX = (static_cast<float> (getWidth()) - designWidth * designScale) / 2.0f;
    designOffsetY = (static_cast<float> (getHeight()) - designHeight * designScale) / 2.0f;

    // The offsets must be set before this point, since designArea() and toPixels() add them to
    // each result.
    upfaderAreas[0] = designArea (347.5f, 486.5f, 1682, 2388);
    upfaderAreas[1] = designArea (859.5f, 998.5f, 1682, 2388);
    crossfaderArea = designArea (47, 1290, 2690, 3078);
    for (size_t i = 0; i < knobDesign.size(); ++i)
        knobCentres[i] = toPixels (knobDesign[i].x, knobDesign[i].y);
    waveform.setBounds (getWaveformWindow());
}

//==============================================================================
void MixerComponent::paint (juce::Graphics& g)
{
    const auto s = designScale;
    if (s <= 0.0f)
        return;
    // One check on the base picture loads all three images; each cap is still tested for itself
    // before it is drawn.
    if (baseImage.isNull())
    {
        // Decoded at the first paint: the deck this sits in is closed in most sessions.
        baseImage = MachineAssets::sharedImage ("mixerbase_png");
        upfaderCapImage = MachineAssets::sharedImage ("mixerlfader_png");
        crossfaderCapImage = MachineAssets::sharedImage ("mixerxfader_png");
    }
    const auto scale = ui::effectiveScaleFor (*this);
    const auto at = [this, s] (float x, float y, float w, float h)
    { return juce::Rectangle<float> (designOffsetX + s * x, designOffsetY + s * y, s * w, s * h); };

    if (baseImage.isValid())
        scaledBase.draw (g, baseImage, onPixels (at (0, 0, designWidth, designHeight)), scale);

    // The knobs' names are live text at the size they are seen: readable on the screen where
    // their boxes leave room, never smaller than the panel's own print.
    const auto readable = readableCapitals / capitalShare / juce::jmax (scale, 0.01f);
    g.setColour (juce::Colour (0xffe8e6e0).withAlpha (0.8f));
    for (const auto& name : knobNames)
    {
        const auto box = at (name.left, name.top, name.right - name.left, name.bottom - name.top);
        // The larger of the panel's own print size and the readable size, capped by the box. At
        // design scale 0.25 and display scale 1, HI would print at 10, needs 9 / 0.7 = 12.9 to be
        // readable and has a box of 25, so it gets 12.9. At design scale 0.1 the box is only 10
        // high, and 10 wins.
        g.setFont (MachineAssets::bebasFont (juce::jmin (box.getHeight(), juce::jmax (designNameHeight * s, readable))));
        g.drawText (name.text, box, juce::Justification::centred, false);
    }

    // Index i splits into deck i / 3 and band i % 3: knob 4 is deck 1, mid.
    for (int i = 0; i < 6; ++i)
        paintPointer (g, knobCentres[(size_t) i], viewModel != nullptr ? viewModel->eqBand (i / 3, i % 3) : 0.5f);
    paintPointer (g, knobCentres[curveKnob], viewModel != nullptr ? viewModel->crossfaderCurve() : 1.0f);

    if (upfaderCapImage.isValid())
        for (int channel = 0; channel < 2; ++channel)
        {
            // Limited to 0..1 so the cap cannot be drawn beyond its slot, whatever the model
            // returns.
            const auto v = unit (viewModel != nullptr ? viewModel->upfader (channel) : 1.0f);
            const auto centre = juce::Point<float> (designOffsetX + s * (channel == 0 ? 417.0f : 929.0f),
                                                    designOffsetY + s * (upfaderBottom - upfaderTravel * v));
            scaledUpfaderCap.draw (g, upfaderCapImage, onPixels (juce::Rectangle<float> (139.0f * s, 68.0f * s).withCentre (centre)), scale);
        }

    if (crossfaderCapImage.isValid())
    {
        const auto v = unit (viewModel != nullptr ? viewModel->crossfaderPosition() : 0.5f);
        const auto centre = juce::Point<float> (designOffsetX + s * (crossfaderLeft + crossfaderTravel * v), designOffsetY + s * 2884.0f);
        scaledCrossfaderCap.draw (g, crossfaderCapImage, onPixels (juce::Rectangle<float> (63.0f * s, 168.0f * s).withCentre (centre)), scale);
    }

    // Last, so the assign overlays lie above the artwork and the caps.
    hotspots.paintOverlays (g);
}

void MixerComponent::paintPointer (juce::Graphics& g, juce::Point<int> centre, float value) const
{
    // The sweep is 270 degrees with 0.5 pointing straight up: 0 gives -135 degrees, 0.75 gives
    // 67.5 and 1 gives 135. The negative cosine below is needed because y grows downwards.
    const auto angle = juce::degreesToRadians ((unit (value) - 0.5f) * 2.0f * 135.0f);
    const auto direction = juce::Point<float> (std::sin (angle), -std::cos (angle));
    const auto c = centre.toFloat();
    const auto inner = c + direction * (0.2f * 52.0f * designScale);
    const auto outer = c + direction * (0.85f * 52.0f * designScale);
    g.setColour (juce::Colour (0xff1a1a1a));
    // At least two pixels thick, so the pointer stays visible on a small panel.
    g.drawLine ({ inner, outer }, juce::jmax (7.0f * designScale, 2.0f));
}

//==============================================================================
MixerComponent::Control MixerComponent::controlAt (juce::Point<int> point) const
{
    // Knobs are tested as circles. The closest EQ centres are 161 design units apart and two radii
    // make 156, so neighbouring circles do not meet and the order of the tests does not decide
    // between them.
    const auto radius = knobRadius * designScale;
    const auto within = [point, radius] (juce::Point<int> centre)
    { return point.toFloat().getDistanceFrom (centre.toFloat()) <= radius; };

    for (int deck = 0; deck < 2; ++deck)
        for (int band = 0; band < 3; ++band)
            if (within (knobCentres[(size_t) (deck * 3 + band)]))
                return { 4, deck, band };
    if (within (knobCentres[curveKnob]))
        return { 3, 0, 0 };
    for (int channel = 0; channel < 2; ++channel)
        if (upfaderAreas[(size_t) channel].contains (point))
            return { 1, channel, 0 };
    if (crossfaderArea.contains (point))
        return { 2, 0, 0 };
    return {};
}

void MixerComponent::mouseMove (const juce::MouseEvent& event)
{
    // The waveform window is asked for separately because controlAt() does not report it.
    const auto over = controlAt (event.getPosition()).kind != 0 || getWaveformWindow().contains (event.getPosition());
    setMouseCursor (over ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
}

void MixerComponent::mouseDown (const juce::MouseEvent& event)
{
    const auto point = event.getPosition();
    // A press that assign mode took ends here: the control under it must not move too.
    if (hotspots.isAssignModeOn() && event.mods.isRightButtonDown())
    {
        hotspots.unbindAt (point);
        repaint();
        return;
    }
    if (hotspots.learnAt (point))
    {
        repaint();
        return;
    }
    if (viewModel == nullptr)
        return;
    if (getWaveformWindow().contains (point))
    {
        showPadSelector();
        return;
    }

    const auto control = controlAt (point);
    if (control.kind == 0)
        return;
    // The start height and the start value are kept together because a knob's new value is
    // computed from the whole distance since the press, not from step to step.
    Drag drag { control.kind, control.channel, control.band, point.y, 0.5f };
    switch (control.kind)
    {
        case 1: drag.startValue = viewModel->upfader (control.channel); break;
        case 2: drag.startValue = viewModel->crossfaderPosition(); break;
        case 3: drag.startValue = viewModel->crossfaderCurve(); break;
        case 4: drag.startValue = viewModel->eqBand (control.channel, control.band); break;
        default: break;
    }
    // Keyed by pointer, so two fingers can move two controls at once without disturbing each
    // other's drag.
    drags[deckControls::pointerKey (event.source)] = drag;
    // Faders jump to the pointer; knobs move only with the drag.
    if (control.kind == 1 || control.kind == 2)
        applyDrag (drag, point);
}

void MixerComponent::mouseDrag (const juce::MouseEvent& event)
{
    // Presses that assign mode, the waveform window or an empty spot took left no entry here, so
    // their movement is ignored.
    const auto found = drags.find (deckControls::pointerKey (event.source));
    if (found != drags.end())
        applyDrag (found->second, event.getPosition());
}

void MixerComponent::applyDrag (const Drag& drag, juce::Point<int> at)
{
    const auto s = designScale;
    if (viewModel == nullptr || s <= 0.0f)
        return;
    // Upwards raises the value: from 0.5, a drag 50 pixels up gives 0.5 + 50 / 200 = 0.75. Only
    // the two knob cases use this; the faders go by the pointer's absolute place.
    const auto relative = drag.startValue + static_cast<float> (drag.startY - at.y) / relativeDragPixels;
    switch (drag.kind)
    {
        // The inverse of the cap position in paint(): design y 2035 gives (2354 - 2035) / 638 =
        // 0.5. Positions past the ends of the travel give values outside 0..1, which are passed on
        // as they are.
        case 1: viewModel->setUpfader (drag.channel, (upfaderBottom - (static_cast<float> (at.y) - designOffsetY) / s) / upfaderTravel); break;
        case 2: viewModel->setCrossfaderPosition (((static_cast<float> (at.x) - designOffsetX) / s - crossfaderLeft) / crossfaderTravel); break;
        case 3: viewModel->setCrossfaderCurve (relative); break;
        case 4: viewModel->setEqBand (drag.channel, drag.band, relative); break;
        default: break;
    }
}

void MixerComponent::mouseUp (const juce::MouseEvent& event)
{
    drags.erase (deckControls::pointerKey (event.source));
}

void MixerComponent::mouseDoubleClick (const juce::MouseEvent& event)
{
    if (hotspots.isAssignModeOn() || viewModel == nullptr)
        return;
    // Puts an EQ knob back to the middle, where its pointer stands upright. The curve knob and the
    // faders do not react to a double click.
    if (const auto control = controlAt (event.getPosition()); control.kind == 4)
        viewModel->setEqBand (control.channel, control.band, 0.5f);
}

//==============================================================================
void MixerComponent::showPadSelector()
{
    auto* pads = viewModel != nullptr ? viewModel->getPadManager() : nullptr;
    if (pads == nullptr)
        return;
    // The menu is asynchronous, so this returns before a choice is made. The callback's copy of
    // the look-and-feel pointer keeps that object alive until the callback is gone, even if the
    // mixer is deleted meanwhile.
    padLabels::buildPadMenu (*pads, padSelectorLookAndFeel.get(), viewModel->selectedPad())
        .showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea (localAreaToGlobal (getWaveformWindow())),
                        [safe = juce::Component::SafePointer<MixerComponent> (this), look = padSelectorLookAndFeel] (int result)
                        {
                            juce::ignoreUnused (look);
                            padSelectorChosen (safe, result);
                        });
}

void MixerComponent::padSelectorChosen (juce::Component::SafePointer<MixerComponent> mixer, int result)
{
    // The menu may outlive the mixer.
    if (mixer != nullptr && result > 0 && mixer->viewModel != nullptr)
        mixer->viewModel->selectPad (result - 1);
}

void MixerComponent::refreshFromModel()
{
    const auto dropShown = [this]
    {
        // Does its work only while something is shown, so repeated notifications without a sample
        // do not clear the waveform again.
        if (shownSampleBuffer != nullptr || shownSampleLength > 0)
        {
            waveform.clear();
            shownSampleBuffer = nullptr;
            shownSampleLength = 0;
            shownPlayPosition = -1;
        }
    };
    if (viewModel == nullptr)
    {
        dropShown();
        return;
    }

    // Buffer address and length together identify the sample shown. While both stay the same, a
    // notification updates only the markers and the play window and does not load the sample
    // again.
    const auto bound = viewModel->boundPadSample();
    if (bound.buffer == nullptr || bound.numSamples <= 0)
    {
        dropShown();
        return;
    }
    if (bound.buffer != shownSampleBuffer || bound.numSamples != shownSampleLength)
    {
        waveform.setSample (bound.buffer, 0, bound.sampleRate);
        waveform.setVisibleRange (0, bound.numSamples);
        waveform.repaint();
        shownSampleBuffer = bound.buffer;
        shownSampleLength = bound.numSamples;
        shownPlayPosition = -1;
    }

    std::vector<juce::int64> markers;
    // Unset cues are skipped, so a marker's place in the list is not its cue number. The fractions
    // are scaled by shownSampleLength, which must already belong to the current sample.
    for (int i = 0; i < 8; ++i)
        if (const auto cue = viewModel->cuePosition (i); cue.has_value())
            markers.push_back (TurntableViewModel::sampleIndexOfFraction (*cue, shownSampleLength));
    waveform.setMarkers (std::move (markers));
    waveform.repaint();
    updatePlayWindow();
}

void MixerComponent::updatePlayWindow()
{
    // Relies on the length stored by refreshFromModel() and touches only the visible range and the
    // playhead, not the sample or its markers.
    const auto length = shownSampleLength;
    if (viewModel == nullptr || length <= 0)
    {
        if (shownPlayPosition != -1)
        {
            shownPlayPosition = -1;
            waveform.setPlayhead (-1, false);
            waveform.repaint();
        }
        return;
    }

    const auto position = viewModel->playPosition();
    const auto half = viewModel->viewHalfSpan();
    const auto span = half > 0 ? 2 * half : juce::int64 { 0 };
    juce::int64 start = 0, end = length;
    // The window is centred on the play position and pushed back inside the sample at both ends.
    // With length 1000 and half span 100, position 500 shows 400 to 600, position 30 shows 0 to
    // 200 and position 950 shows 800 to 1000. Without a position, or with a span of 0 or no
    // shorter than the sample, the whole sample stays visible.
    if (position >= 0 && span > 0 && span < length)
    {
        start = position - span / 2;
        if (start < 0)
            start = 0;
        else
            start = juce::jmin (start, length - span);
        end = start + span;
    }
    waveform.setVisibleRange (start, end);
    waveform.setPlayhead (position, position >= 0);
    shownPlayPosition = position;
    waveform.repaint();
}

//==============================================================================
help::HelpTarget MixerComponent::helpTargetAt (juce::Point<int> point)
{
    if (designScale <= 0.0f)
        return {};
    if (const auto window = getWaveformWindow(); window.contains (point))
        return { "turntable.mixer.waveform", window };
    const auto control = controlAt (point);
    // Ids count channels from 1: the low EQ knob of channel index 1 becomes
    // "turntable.mixer.eq-low#2", with the label box of knob 1 * 3 + 2 = 5.
    const auto number = "#" + juce::String (control.channel + 1);
    switch (control.kind)
    {
        case 1: return { "turntable.mixer.level" + number, upfaderAreas[(size_t) control.channel] };
        case 2: return { "turntable.mixer.crossfader", crossfaderArea };
        case 3: return { "turntable.mixer.cf-curve", knobLabelBox (curveKnob) };
        case 4:
        {
            const auto band = juce::jlimit (0, 2, control.band);
            return { juce::String (eqHelpIds[band]) + number, knobLabelBox (control.channel * 3 + band) };
        }
        default: return {};
    }
}

void MixerComponent::buildAssignHotspots()
{
    hotspotsBuilt = true;
    // Bounds are handed over as functions, not rectangles, so each call reads the areas of the
    // latest resized(), and the hotspots may be built before the first layout.
    const auto area = [this] (const char* id, std::function<juce::Rectangle<int>()> bounds)
    { hotspots.addHotspot (deckControls::address (id), std::move (bounds)); };
    const auto knob = [this] (const char* id, int index)
    {
        hotspots.addHotspot (
            deckControls::address (id), [this, index]
            { return knobHitSquare (index); },
            {}, 1, [this, index]
            { return knobLabelBox (index); });
    };

    area ("ttXfader", [this]
          { return crossfaderArea; });
    knob ("ttCfCurve", curveKnob);
    area ("ttUpDeck", [this]
          { return upfaderAreas[0]; });
    area ("ttUpSp", [this]
          { return upfaderAreas[1]; });
    for (int i = 0; i < 6; ++i)
        knob (eqControlIds[i], i);
}
} // namespace tulo
