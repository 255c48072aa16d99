/*
 * Builds the knobs and faders of a mixer strip, draws them and handles their mouse input. Both
 * kinds share AssignableSlider, which decides at the press whether assign mode takes the gesture
 * or the slider does, and holds to that until release. The fader's look-and-feel, its drawing and
 * its drag length all derive from the cap's half height, so that cap and mouse move together.
 */
#include "ui/face/KnobComponent.h"
#include "ui/face/assets/MachineAssets.h"
#include "ui/mixer/MixerStripComponent.h"

#include <cmath>

namespace tulo
{
namespace
{
    // Pixels of drag for the full range: on a knob from -12 to 12, one pixel changes the value by
    // 24 / 150 = 0.16.
    constexpr int knobDragPixels = 150;
    const juce::Colour pointerColour (0xffffffff);
    const juce::Colour capFallback (0xff808080);

    /** A hotspot that took a press repaints the whole strip, whose overlays show the change. */
    void repaintStrip (juce::Component& control)
    {
        if (auto* parent = control.getParentComponent())
            parent->repaint();
        else
            control.repaint();
    }
} // namespace

int MixerStripComponent::StripFaderLookAndFeel::getSliderThumbRadius (juce::Slider& slider)
{
    // The slider insets its travel by the thumb radius at both ends. Giving it the cap's half
    // height makes its mapping from mouse to value match capBounds.
    if (auto* stripFader = dynamic_cast<StripFader*> (&slider))
        return juce::jmax (1, juce::roundToInt (stripFader->getCapHalfHeight()));
    return juce::LookAndFeel_V4::getSliderThumbRadius (slider);
}

std::unique_ptr<MixerStripComponent::StripKnob> MixerStripComponent::createKnob (StripField field, int look)
{
    auto knob = std::make_unique<StripKnob> (field);
    knob->setSliderStyle (juce::Slider::RotaryVerticalDrag);
    knob->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    knob->setRotaryParameters (juce::MathConstants<float>::pi * 0.25f, juce::MathConstants<float>::pi * 1.75f, true);
    knob->setMouseDragSensitivity (knobDragPixels);
    knob->setScrollWheelEnabled (false);
    knob->setMouseCursor (juce::MouseCursor::PointingHandCursor);
    knob->setOpaque (false);

    // The gain field has two meanings: 0 to 1, resting at 1, in the pad look, and -24 to 24,
    // resting at 0, in the others.
    double minimum = 0.0, maximum = 1.0, defaultValue = 0.0;
    switch (field)
    {
        case StripField::gain:
            if (look == padLook)
                defaultValue = 1.0;
            else
                minimum = -24.0, maximum = 24.0;
            break;
        case StripField::eqHi:
        case StripField::eqHiMid:
        case StripField::eqLoMid:
        case StripField::eqLow:
            minimum = -12.0, maximum = 12.0;
            break;
        case StripField::comp:
        case StripField::fader:
            break;
    }
    // The interval of 0 leaves the value unstepped. The default is set silently, so building a
    // knob does not look like an edit.
    knob->setRange (minimum, maximum, 0.0);
    knob->setValue (defaultValue, juce::dontSendNotification);
    knob->setDoubleClickReturnValue (true, defaultValue);
    return knob;
}

std::unique_ptr<MixerStripComponent::StripFader> MixerStripComponent::createFader()
{
    auto fader = std::make_unique<StripFader>();
    fader->setSliderStyle (juce::Slider::LinearVertical);
    fader->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    fader->setRange (0.0, 1.0, 0.0);
    fader->setSliderSnapsToMousePosition (true);
    fader->setScrollWheelEnabled (false);
    fader->setMouseCursor (juce::MouseCursor::PointingHandCursor);
    fader->setOpaque (false);
    return fader;
}

//==============================================================================
bool MixerStripComponent::AssignableSlider::isHeldByMouse() const
{
    // The button state counts too, so a press taken by assign mode also reads as held while the
    // button is down.
    return held || isMouseButtonDown();
}

void MixerStripComponent::AssignableSlider::mouseDown (const juce::MouseEvent& event)
{
    if (hotspot.isActive())
    {
        // The drag and release that follow a press taken by assign mode must not turn the knob.
        pressConsumed = true;
        repaintStrip (*this);
        return;
    }
    pressConsumed = false;
    held = true;
    juce::Slider::mouseDown (event);
}

void MixerStripComponent::AssignableSlider::mouseDrag (const juce::MouseEvent& event)
{
    // The enabled test also stops a drag whose control is disabled halfway through.
    if (pressConsumed || ! isEnabled())
        return;
    juce::Slider::mouseDrag (event);
}

void MixerStripComponent::AssignableSlider::mouseUp (const juce::MouseEvent& event)
{
    if (pressConsumed)
    {
        // Ends the consumed gesture without telling the slider, which never saw its press.
        pressConsumed = false;
        return;
    }
    held = false;
    juce::Slider::mouseUp (event);
}

void MixerStripComponent::AssignableSlider::mouseEnter (const juce::MouseEvent& event)
{
    hovered = true;
    repaintStrip (*this);
    juce::Slider::mouseEnter (event);
}

void MixerStripComponent::AssignableSlider::mouseExit (const juce::MouseEvent& event)
{
    hovered = false;
    repaintStrip (*this);
    juce::Slider::mouseExit (event);
}

void MixerStripComponent::AssignableSlider::mouseDoubleClick (const juce::MouseEvent& event)
{
    // In assign mode a double click must not reset the control to its default value.
    if (hotspot.isActive())
    {
        repaintStrip (*this);
        return;
    }
    if (isEnabled())
        juce::Slider::mouseDoubleClick (event);
}

juce::Rectangle<float> MixerStripComponent::StripKnob::knobArea() const
{
    const auto side = static_cast<float> (juce::jmin (getWidth(), getHeight())) * artScale;
    return juce::Rectangle<float> (side, side).withCentre (getLocalBounds().toFloat().getCentre());
}

void MixerStripComponent::StripKnob::paint (juce::Graphics& g)
{
    const auto radius = static_cast<float> (juce::jmin (getWidth(), getHeight())) * 0.5f * artScale;
    if (radius <= 0.0f)
        return;
    KnobComponent::drawKnobBody (g, *this, knobArea(), art);
    const auto range = getMaximum() - getMinimum();
    // A range of zero width would divide by zero, so it reads as the minimum.
    const auto proportion = range > 0.0 ? juce::jlimit (0.0f, 1.0f, static_cast<float> ((getValue() - getMinimum()) / range)) : 0.0f;
    const auto pi = juce::MathConstants<float>::pi;
    // The angle runs clockwise from straight up, from -135 to 135 degrees. A knob from -12 to 12
    // set to 6 has proportion 0.75 and points 67.5 degrees to the right of the top.
    const auto angle = proportion * 1.5f * pi - 0.75f * pi;
    const auto centre = getLocalBounds().toFloat().getCentre();
    // The cosine is negated because y grows downwards on screen.
    const juce::Point<float> direction (std::sin (angle), -std::cos (angle));

    juce::Path pointer;
    pointer.startNewSubPath (centre + direction * (pointerInner * radius));
    pointer.lineTo (centre + direction * (pointerOuter * radius));
    g.setColour (pointerColour);
    g.strokePath (pointer, juce::PathStrokeType (juce::jmax (2.0f, 0.06f * radius), juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

//==============================================================================
juce::Rectangle<float> MixerStripComponent::StripFader::capBounds() const
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    const auto d = capHalfHeight;
    if (w <= 0.0f || h <= 0.0f || d <= 0.0f)
        return {};
    const auto v = juce::jlimit (0.0f, 1.0f, static_cast<float> (getValue()));
    // The cap's centre stays its half height away from both ends. With h = 200 and d = 20, value 0
    // puts it at 180, value 0.25 at 140 and value 1 at 20.
    const auto y = (h - d) - v * (h - 2.0f * d);
    const auto& cap = MachineAssets::mixerFaderCap();
    // The image sets the width from its own proportions; paint must use the same test, or the art
    // would be stretched into the fallback's shape.
    if (MachineAssets::loaded() && cap.isValid() && cap.getHeight() > 0)
        return juce::Rectangle<float> (2.0f * d * static_cast<float> (cap.getWidth()) / static_cast<float> (cap.getHeight()), 2.0f * d).withCentre ({ w * 0.5f, y });
    return { w * 0.5f - 0.4f * w, y - d, 0.8f * w, 2.0f * d };
}

void MixerStripComponent::StripFader::mouseDown (const juce::MouseEvent& event)
{
    // Taken by the cap (anywhere across the fader at its height), the press keeps the value and
    // the drag follows the mouse over the travel, so a fader set from elsewhere (a controller)
    // is picked up where it stands.
    const auto cap = capBounds();
    const auto onCap = event.position.y >= cap.getY() && event.position.y < cap.getBottom();
    // Must precede the base call, since the slider already jumps to the mouse during the press
    // when snapping is on.
    setSliderSnapsToMousePosition (! onCap);
    // The drag length equals the cap's travel, 160 pixels for a height of 200 and a half height of
    // 20, so a held cap moves pixel for pixel with the mouse.
    setMouseDragSensitivity (juce::jmax (1, juce::roundToInt (static_cast<float> (getHeight()) - 2.0f * capHalfHeight)));
    AssignableSlider::mouseDown (event);
}

void MixerStripComponent::StripFader::paint (juce::Graphics& g)
{
    const auto cap = capBounds();
    // A fader without size or cap height yields an empty rectangle and draws nothing.
    if (cap.isEmpty())
        return;
    const auto& image = MachineAssets::mixerFaderCap();
    if (MachineAssets::loaded() && image.isValid() && image.getHeight() > 0)
    {
        g.setImageResamplingQuality (juce::Graphics::mediumResamplingQuality);
        g.drawImage (image, cap);
        return;
    }
    g.setColour (capFallback);
    g.fillRoundedRectangle (cap, 3.0f);
}
} // namespace tulo
