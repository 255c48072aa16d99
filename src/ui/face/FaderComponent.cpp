#include "ui/face/FaderComponent.h"

#include "ui/face/KnobComponent.h"
#include "ui/face/MidiAssignOverlay.h"
#include "ui/face/assets/MachineAssets.h"

namespace tulo
{
namespace
{
    constexpr float capCorner = 8.0f;
    // The cap's photographed grip covers its top; the value text sits in the plain part below.
    constexpr float capGripHeight = 22.255f;
    constexpr float knobStart = 0.6981317f;
    constexpr float knobEnd = 5.5850537f;
    constexpr int knobDragPixels = 150;
    constexpr int roundedShape = 0;
    constexpr int ellipseShape = 1;
    const juce::Colour capFallback (0xff666666);
    const juce::Colour capTextColour (0xffe8dccc);
    const juce::Colour numberColour (0xffcccccc);
    const juce::Colour knobTextColour (0xffe8e8e8);

    juce::Rectangle<int> rounded (float x, float y, float w, float h)
    {
        return { juce::roundToInt (x), juce::roundToInt (y), juce::roundToInt (w), juce::roundToInt (h) };
    }
} // namespace

/** Sits in the framework's image-cache slot only to see the whole-component repaints the
    slider asks for on every value change, and to narrow them to the cap's old and new place. */
struct FaderComponent::CapRepaints final : juce::CachedComponentImage
{
    explicit CapRepaints (FaderComponent& f) : fader (f) {}
    void paint (juce::Graphics& g) override { fader.paintEntireComponent (g, false); }
    bool invalidateAll() override { return ! fader.repaintCapOnly(); }
    bool invalidate (const juce::Rectangle<int>&) override { return true; }
    void releaseResources() override {}

    FaderComponent& fader;
};

FaderComponent::FaderComponent()
{
    setSliderStyle (juce::Slider::LinearVertical);
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    setRange (0.0, 127.0, 1.0);
    setValue (64.0, juce::dontSendNotification);
    setDoubleClickReturnValue (true, defaultValue);
    setPaintingIsUnclipped (true);
    setCachedComponentImage (new CapRepaints (*this));
}

FaderComponent::~FaderComponent()
{
    // The slider's own teardown must not reach a half-destroyed fader through the repaint hook.
    setCachedComponentImage (nullptr);
    if (hotspot.controller != nullptr)
        hotspot.controller->removeListener (this);
}

void FaderComponent::setMidiAssignTarget (MidiAssignController* controller, ControlAddress target)
{
    hotspot.retarget (*this, controller, std::move (target));
    refreshAssignLabel();
    repaintAssignOverlay (*this);
}

void FaderComponent::refreshAssignLabel()
{
    assignLabel = hotspot.describe();
    assignState = hotspot.bindingState();
}

void FaderComponent::midiAssignStateChanged()
{
    refreshAssignLabel();
    repaintAssignOverlay (*this);
}

void FaderComponent::midiAssignResult (const juce::String&, bool)
{
    refreshAssignLabel();
    repaintAssignOverlay (*this);
}

void FaderComponent::setDefaultValue (double value)
{
    defaultValue = value;
    setDoubleClickReturnValue (true, value);
}

void FaderComponent::setValueText (juce::String text)
{
    if (text == valueText)
        return;
    valueText = std::move (text);
    repaint();
}

float FaderComponent::normalisedValue() const
{
    const auto range = getMaximum() - getMinimum();
    return range > 0.0 ? static_cast<float> ((getValue() - getMinimum()) / range) : 0.0f;
}

juce::Rectangle<float> FaderComponent::capBounds() const
{
    const auto p = normalisedValue();
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    return { w * 0.5f - capWidth * 0.5f, (1.0f - p) * (h - capHeight), capWidth, capHeight };
}

juce::Rectangle<int> FaderComponent::capArea() const
{
    // One pixel more for the antialiased rim.
    return capBounds().getSmallestIntegerContainer().expanded (1);
}

bool FaderComponent::repaintCapOnly()
{
    // In fader form everything this component draws lies on the cap; the knob and the assign
    // overlay, a new size or a first paint take the whole component.
    if (knobMode || hotspot.isAssignMode() || shownArea.isEmpty() || shownBounds != getLocalBounds())
        return false;
    const auto now = capArea().getIntersection (getLocalBounds());
    if (now.intersects (shownArea))
    {
        repaint (now.getUnion (shownArea));
    }
    else
    {
        repaint (shownArea);
        repaint (now);
    }
    return true;
}

juce::Rectangle<float> FaderComponent::knobBounds() const
{
    const auto side = juce::jmax (0, juce::jmin (getHeight() - knobCaptionHeight, getWidth()));
    return { static_cast<float> (getWidth() - side) / 2.0f, 0.0f, static_cast<float> (side), static_cast<float> (side) };
}

void FaderComponent::setKnobMode (bool knob, int newNumber)
{
    number = newNumber;
    if (knob == knobMode)
        return;
    knobMode = knob;
    if (knob)
    {
        setSliderStyle (juce::Slider::RotaryVerticalDrag);
        setRotaryParameters (knobStart, knobEnd, true);
        setMouseDragSensitivity (knobDragPixels);
    }
    else
    {
        setSliderStyle (juce::Slider::LinearVertical);
    }
    repaint();
}

void FaderComponent::mouseDown (const juce::MouseEvent& event)
{
    if (hotspot.isAssignMode() && event.mods.isRightButtonDown())
        hotspot.onClick();
    else if (! hotspot.isActive())
    {
        // Drags and releases go to the slider, which ignores them after a press it never saw.
        juce::Slider::mouseDown (event);
        return;
    }
    repaint();
}

void FaderComponent::mouseDoubleClick (const juce::MouseEvent& event)
{
    if (hotspot.isActive())
    {
        repaint();
        return;
    }
    if (onGestureStart)
        onGestureStart();
    // The slider brackets its own reset with a drag notification, so a reset reports start and
    // end twice, nested: owners count gestures rather than pair them.
    if (isEnabled())
        juce::Slider::mouseDoubleClick (event);
    if (onGestureEnd)
        onGestureEnd();
}

void FaderComponent::startedDragging()
{
    if (onGestureStart)
        onGestureStart();
}

void FaderComponent::stoppedDragging()
{
    if (onGestureEnd)
        onGestureEnd();
}

void FaderComponent::paint (juce::Graphics& g)
{
    // Repaints never reach past the component, so neither does what they must cover.
    const auto painted = knobMode || hotspot.isAssignMode() ? getLocalBounds() : capArea().getIntersection (getLocalBounds());
    // A paint that covers only part of what it draws may leave an older cap beside it.
    const auto whole = shownBounds == getLocalBounds() && g.getClipBounds().contains (painted);
    shownArea = whole || shownArea.isEmpty() ? painted : shownArea.getUnion (painted);
    shownBounds = getLocalBounds();
    if (knobMode)
        paintKnob (g);
    else
        paintFader (g);
}

juce::Rectangle<float> FaderComponent::capPictureBounds (float scale) const
{
    // The copy lands on whole physical pixels at its own size: stretched to the cap's
    // fractional bounds it would be resampled on every paint of a moving fader.
    const auto cap = capBounds();
    const auto pixels = ui::fitImageSize (MachineAssets::faderCap(), cap.getWidth(), cap.getHeight(), scale);
    const auto size = juce::Point<float> (static_cast<float> (pixels.first), static_cast<float> (pixels.second)) / scale;
    const auto topLeft = ((cap.getCentre() - size / 2.0f) * scale).roundToInt().toFloat() / scale;
    return { topLeft.x, topLeft.y, size.x, size.y };
}

juce::Rectangle<int> FaderComponent::opaqueCapArea (float scale) const
{
    const auto& image = MachineAssets::faderCap();
    if (knobMode || hotspot.isAssignMode() || ! isVisible() || ! image.isValid() || ! (scale > 0.0f))
        return {};
    // Inside the rounded outline the cap is clipped to, and inside the fader, which clips it.
    const auto inset = capCorner * 0.3f;
    const auto insideOutline = capBounds().reduced (inset).getSmallestIntegerContainer().reduced (1);
    return capImage.opaqueAreaOf (image, capPictureBounds (scale), scale).getIntersection (insideOutline).getIntersection (getLocalBounds());
}

void FaderComponent::paintFader (juce::Graphics& g)
{
    const auto cap = capBounds();
    const auto& image = MachineAssets::faderCap();
    if (image.isValid())
    {
        const juce::Graphics::ScopedSaveState saved (g);
        juce::Path outline;
        outline.addRoundedRectangle (cap, capCorner);
        g.reduceClipRegion (outline);
        const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
        capImage.draw (g, image, capPictureBounds (scale), scale);
    }
    else
    {
        g.setColour (capFallback);
        g.fillRoundedRectangle (cap, capCorner);
    }

    if (valueText.isNotEmpty())
    {
        g.setColour (capTextColour);
        g.setFont (MachineAssets::europaBoldFont (15.0f));
        g.drawFittedText (valueText,
                          rounded (cap.getX(), cap.getY() + capGripHeight, cap.getWidth(),
                                   juce::jmax (0.0f, cap.getHeight() - capGripHeight)),
                          juce::Justification::centred, 1);
    }

    if (hotspot.isAssignMode())
        drawMidiAssignOverlay (g, cap, assignLabel, assignState, roundedShape);
}

void FaderComponent::paintKnob (juce::Graphics& g)
{
    const auto square = knobBounds();
    const auto side = square.getWidth();
    KnobComponent::drawKnob (g, *this, square, normalisedValue(), knobArt);
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    const auto caption = rounded (0.0f, side + 2.0f, w, juce::jmax (0.0f, h - side - 2.0f));
    if (valueText.isEmpty())
    {
        g.setColour (numberColour);
        g.setFont (MachineAssets::europaFont (17.0f));
        g.drawFittedText (juce::String (number), caption, juce::Justification::centredTop, 1, 0.7f);
    }
    else
    {
        g.setColour (knobTextColour);
        g.setFont (MachineAssets::europaBoldFont (17.0f));
        g.drawFittedText (valueText, caption, juce::Justification::centredTop, 1, 0.7f);
    }

    if (hotspot.isAssignMode())
        drawMidiAssignOverlay (g, square, assignLabel, assignState, ellipseShape);
}
} // namespace tulo
