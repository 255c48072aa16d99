/*
 * Runs a rotary slider over 0 to 127 that paints itself and gives up the mouse while its
 * MIDI-assign hotspot is active. Mouse events are checked against the hotspot before they reach
 * juce::Slider, and a press that was taken stays taken until its release. Assign changes arrive
 * through the listener calls, which copy the hotspot's label and state into fields that paint
 * reads. Drawing is static and takes the caller's Art, so other controls can share it; the shadow
 * goes down first, then the picture, the pointer and any assign overlay.
 */
#include "ui/face/KnobComponent.h"

#include "ui/face/MidiAssignOverlay.h"
#include "ui/face/assets/MachineAssets.h"

#include <cmath>

namespace tulo
{
namespace
{
    // In radians, 40 and 320 degrees, a span equal to pointerSweep. The painted pointer takes its
    // angle from pointerAngle, so changing these alone would not move it.
    constexpr float arcStart = 0.6981316f;
    constexpr float arcEnd = 5.585054f;
    // Mouse travel for the whole range: one pixel is about 0.85 of a step.
    constexpr int dragPixels = 150;
    // The lengths here are fractions of the knob's side, so shadow and pointer scale with it.
    constexpr float pointerLength = 0.25f;
    constexpr float shadowDistance = 0.14f;
    constexpr float shadowBlur = 0.16f;
    constexpr int shadowStyle = 0;
    constexpr int ellipseShape = 1;
    const juce::Colour shadowColour (0x90000100);
    const juce::Colour knobFallback (0xff666666);
} // namespace

KnobComponent::KnobComponent()
{
    setSliderStyle (juce::Slider::RotaryVerticalDrag);
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    setRange (0.0, 127.0, 1.0);
    setValue (64.0, juce::dontSendNotification);
    setRotaryParameters (arcStart, arcEnd, true);
    setDoubleClickReturnValue (true, defaultValue);
    setMouseDragSensitivity (dragPixels);
    // The shadow and the assign overlay fall outside the knob.
    setPaintingIsUnclipped (true);
}

KnobComponent::~KnobComponent()
{
    // The controller holds a plain pointer to this listener, so it must still be alive here.
    if (hotspot.controller != nullptr)
        hotspot.controller->removeListener (this);
}

void KnobComponent::setMidiAssignTarget (MidiAssignController* controller, ControlAddress target)
{
    hotspot.retarget (*this, controller, std::move (target));
    refreshAssignLabel();
    repaintAssignOverlay (*this);
}

void KnobComponent::refreshAssignLabel()
{
    assignLabel = hotspot.describe();
    assignState = hotspot.bindingState();
}

void KnobComponent::midiAssignStateChanged()
{
    refreshAssignLabel();
    repaintAssignOverlay (*this);
}

void KnobComponent::midiAssignResult (const juce::String&, bool)
{
    // Success and failure are handled alike: the hotspot is asked again for what now holds.
    refreshAssignLabel();
    repaintAssignOverlay (*this);
}

void KnobComponent::setDefaultValue (double value)
{
    // Changes where a double click leads, not the current value.
    defaultValue = value;
    setDoubleClickReturnValue (true, value);
}

void KnobComponent::mouseDown (const juce::MouseEvent& event)
{
    // A right press in assign mode goes to the hotspot; other presses while it is active are
    // swallowed without effect. Only an inactive hotspot lets the slider see the press.
    if (hotspot.isAssignMode() && event.mods.isRightButtonDown())
        hotspot.onClick();
    else if (! hotspot.isActive())
    {
        pressSwallowed = false;
        juce::Slider::mouseDown (event);
        return;
    }
    // The drag and release that follow a press taken by assign mode must not turn the knob.
    pressSwallowed = true;
    repaint();
}

void KnobComponent::mouseDrag (const juce::MouseEvent& event)
{
    if (pressSwallowed || ! isEnabled())
        return;
    juce::Slider::mouseDrag (event);
}

void KnobComponent::mouseUp (const juce::MouseEvent& event)
{
    if (pressSwallowed)
    {
        pressSwallowed = false;
        return;
    }
    juce::Slider::mouseUp (event);
}

void KnobComponent::mouseDoubleClick (const juce::MouseEvent& event)
{
    if (hotspot.isActive())
    {
        repaint();
        return;
    }
    if (isEnabled())
        juce::Slider::mouseDoubleClick (event);
}

float KnobComponent::pointerAngle (float normalised) noexcept
{
    // 0 gives about -2.44, 0.5 gives 0 (straight up) and 1 gives about 2.44.
    return normalised * pointerSweep - pointerSweep * 0.5f;
}

void KnobComponent::drawKnob (juce::Graphics& g, const juce::Component& component, juce::Rectangle<float> area, float normalised, Art& art)
{
    drawKnobBody (g, component, area, art);
    const auto side = juce::jmin (area.getWidth(), area.getHeight());
    const auto angle = pointerAngle (normalised);
    const auto centre = area.getCentre();
    // Y grows downwards, hence the minus: angle 0 puts the tip above the centre, 10 pixels up for
    // a side of 40.
    const auto tip = centre + juce::Point<float> (std::sin (angle), -std::cos (angle)) * (pointerLength * side);
    g.setColour (juce::Colours::white);
    g.drawLine ({ centre, tip }, 2.0f);
}

void KnobComponent::drawKnobBody (juce::Graphics& g, const juce::Component& component, juce::Rectangle<float> area, Art& art)
{
    const auto side = juce::jmin (area.getWidth(), area.getHeight());
    const auto square = juce::Rectangle<float> (side, side).withCentre (area.getCentre());

    const auto distance = shadowDistance * side;
    const auto blur = juce::roundToInt (shadowBlur * side);
    const auto direction = ui::ShadowCache::lightDirection (component, square.getCentre());
    const juce::Point<int> offset (juce::roundToInt (direction.x * distance), juce::roundToInt (direction.y * distance));
    // Room for the blur and the offset around the knob. A side of 100 gives distance 14, blur 16
    // and margin 34.
    const auto margin = juce::roundToInt (static_cast<float> (blur) + 4.0f + distance);
    {
        const juce::Graphics::ScopedSaveState saved (g);
        const auto origin = area.getTopLeft().roundToInt();
        g.setOrigin (origin);
        const auto width = juce::roundToInt (area.getWidth());
        const auto height = juce::roundToInt (area.getHeight());
        // The origin has moved to the area's corner, so the square is made relative to it; the
        // saved state undoes the move before the picture is drawn.
        const auto local = square - area.getTopLeft();
        art.shadow.render (g, width, height, margin, ui::ShadowCache::packShadowKey (width, height, offset.x, offset.y, shadowStyle),
                           [&] (juce::Graphics& sg)
                           {
                               juce::Path ellipse;
                               ellipse.addEllipse (local);
                               // Only the part outside the knob shows: the knob's own image covers
                               // the rest, and a half-transparent shadow under it would darken its rim.
                               const auto spread = static_cast<float> (blur) + distance + 4.0f;
                               juce::Path outside;
                               outside.addRectangle (area.withPosition (0.0f, 0.0f).expanded (spread));
                               outside.addEllipse (local);
                               // With even-odd filling the ellipse, lying inside the rectangle,
                               // becomes a hole.
                               outside.setUsingNonZeroWinding (false);
                               sg.reduceClipRegion (outside);
                               juce::DropShadow (shadowColour, blur, offset).drawForPath (sg, ellipse);
                           });
    }

    const auto& image = MachineAssets::knob();
    if (image.isValid())
        art.picture.drawVisiblePart (g, image, area, area.getSmallestIntegerContainer(), ui::effectiveScaleFor (component));
    else
    {
        g.setColour (knobFallback);
        g.fillEllipse (area.reduced (2.0f));
    }
}

void KnobComponent::paint (juce::Graphics& g)
{
    const auto range = getMaximum() - getMinimum();
    // An empty range would divide by zero, so it draws the pointer at its lowest position.
    const auto normalised = range > 0.0 ? static_cast<float> ((getValue() - getMinimum()) / range) : 0.0f;
    const auto bounds = getLocalBounds().toFloat();
    drawKnob (g, *this, bounds, normalised, knobArt);
    if (hotspot.isAssignMode())
        drawMidiAssignOverlay (g, bounds, assignLabel, assignState, ellipseShape);
}
} // namespace tulo
