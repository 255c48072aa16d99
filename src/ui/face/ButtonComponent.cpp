/*
 * Turns mouse, touch and setPressed() input into onPress, onLongPress and onRelease, and paints
 * the key in its current state. Handlers change the pressed flag and the timers; paint() only
 * reads the flags, so a state change must be followed by a repaint that also covers the glow.
 * Auto-repeat and long press run on separate timers whose ticks check again that the button is
 * held and shown. While a MIDI assignment is active, mouseDown() hands over to the hotspot or
 * swallows the click before any press begins.
 */
#include "ui/face/ButtonComponent.h"

#include "ui/face/MidiAssignOverlay.h"
#include "ui/face/TextContrast.h"
#include "ui/face/TouchInput.h"
#include "ui/face/assets/MachineAssets.h"

namespace tulo
{
namespace
{
    float cornerRadius (ButtonType type) { return type == ButtonType::pad ? 8.0f : 4.0f; }

    juce::Colour plainColour (ButtonType type)
    {
        switch (type)
        {
            case ButtonType::redButton: return juce::Colour (0xffaa3333);
            case ButtonType::pad: return juce::Colour (0xff333333);
            case ButtonType::button: break;
        }
        return juce::Colour (0xff555555);
    }

    /** Visible all the way up. A tree that is not on the desktop counts as shown, so a face
        painted into an image (and its tests) behaves as on screen; a minimised window does not. */
    bool isShownOnFace (const juce::Component& component)
    {
        const auto* c = &component;
        for (; c->getParentComponent() != nullptr; c = c->getParentComponent())
            if (! c->isVisible())
                return false;
        if (! c->isVisible())
            return false;
        auto* peer = c->getPeer();
        return peer == nullptr || ! peer->isMinimised();
    }

    juce::Point<int> roundedPoint (juce::Point<float> p) { return { juce::roundToInt (p.x), juce::roundToInt (p.y) }; }
} // namespace

ButtonComponent::ButtonComponent (ButtonType typeToUse)
    : type (typeToUse), longPressTimer ([this]
                                        { longPressTick(); })
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    // The glow, the shadow and the assign overlay all reach past the bounds.
    setPaintingIsUnclipped (true);
}

ButtonComponent::~ButtonComponent()
{
    // The controller holds this button as a listener, and the timer callbacks capture this, so
    // both ties are cut before the members go.
    if (hotspot.controller != nullptr)
        hotspot.controller->removeListener (this);
    longPressTimer.stopTimer();
    autoRepeatTimer.reset();
    flashTimer.reset();
}

void ButtonComponent::setAutoRepeat (bool enabled)
{
    // Both times return to their defaults on every call. Enabling repeat during a press does not
    // start it, since beginAutoRepeat() runs only when a press begins.
    autoRepeatEnabled = enabled;
    autoRepeatDelayMs = defaultRepeatDelayMs;
    autoRepeatIntervalMs = defaultRepeatIntervalMs;
    if (! enabled)
        stopAutoRepeat();
}

void ButtonComponent::beginAutoRepeat()
{
    if (! autoRepeatEnabled)
        return;
    if (autoRepeatTimer == nullptr)
        autoRepeatTimer = std::make_unique<AutoRepeatTimer> ([this]
                                                             { autoRepeatTick(); });
    // The flag marks the initial wait: the timer first runs with the longer-term delay setting,
    // and the first tick swaps it for the interval.
    repeating = false;
    autoRepeatTimer->startTimer (autoRepeatDelayMs);
}

void ButtonComponent::stopAutoRepeat()
{
    repeating = false;
    if (autoRepeatTimer != nullptr)
        autoRepeatTimer->stopTimer();
}

void ButtonComponent::autoRepeatTick()
{
    // A hidden parent or a minimised window may leave the button marked as pressed, so each tick
    // checks before it sends another press.
    if (! pressed || ! isShownOnFace (*this))
    {
        stopAutoRepeat();
        return;
    }
    // The first tick restarts the timer at the interval and then also sends a press, so the delay
    // ends with a press rather than with a further wait.
    if (! repeating)
    {
        repeating = true;
        autoRepeatTimer->startTimer (autoRepeatIntervalMs);
    }
    if (onPress)
        onPress();
}

void ButtonComponent::setPressed (bool down, bool notify)
{
    // A repeated state is ignored, so calling this twice with true sends one onPress and starts
    // one repeat. With notify false the key only looks pressed: neither onPress nor auto-repeat
    // starts.
    if (pressed == down)
        return;
    pressed = down;
    repaintWithGlow();
    if (down)
    {
        if (notify)
        {
            if (onPress)
                onPress();
            beginAutoRepeat();
        }
        return;
    }
    // A release always reports, so an owner holding a note or a gesture never misses its end.
    stopAutoRepeat();
    if (onRelease)
        onRelease();
}

void ButtonComponent::flashPressed (int durationMs)
{
    // The flash has its own flag, so it sends no callbacks and leaves a real press alone. A second
    // call during a flash restarts the timer and so lengthens it.
    if (! flashing)
    {
        flashing = true;
        repaintWithGlow();
    }
    if (flashTimer == nullptr)
        flashTimer = std::make_unique<LongPressTimer> ([this]
                                                       {
                                                           // The check makes a tick that finds the flash
                                                           // already over do nothing.
                                                           if (flashing)
                                                           {
                                                               flashing = false;
                                                               repaintWithGlow();
                                                           } });
    flashTimer->startTimer (durationMs);
}

void ButtonComponent::repaintWithGlow()
{
    // The glow lies outside the button's bounds, where its own repaint() does not reach, so the
    // parent is asked to redraw a larger area.
    auto* parent = getParentComponent();
    if (parent == nullptr)
    {
        repaint();
        return;
    }
    auto area = getBounds();
    if (! getTransform().isIdentity())
        area = area.transformedBy (getTransform());
    // The margin is 35% of the longer side: a 100 by 40 button has 35 pixels redrawn on each side.
    const auto m = juce::roundToInt (0.35f * static_cast<float> (juce::jmax (getWidth(), getHeight())));
    parent->repaint (juce::Rectangle<int> (area.getX() - m, area.getY() - m, juce::jmax (0, area.getWidth() + 2 * m),
                                           juce::jmax (0, area.getHeight() + 2 * m)));
}

void ButtonComponent::setIcon (juce::Image newIcon)
{
    // An equal image is skipped only when no source is set; otherwise the source would go on
    // overriding the image in paint().
    if (newIcon == icon && iconSource == nullptr)
        return;
    icon = std::move (newIcon);
    iconSource = nullptr;
    repaint();
}

void ButtonComponent::setIcon (IconSource source)
{
    if (source == iconSource)
        return;
    // Image and source exclude each other, so setting one clears the other.
    icon = {};
    iconSource = source;
    repaint();
}

void ButtonComponent::setText (const juce::String& newText)
{
    if (newText == text)
        return;
    text = newText;
    repaint();
}

void ButtonComponent::setUseSkinTint (bool shouldUse)
{
    if (shouldUse == useSkinTint)
        return;
    useSkinTint = shouldUse;
    repaint();
}

void ButtonComponent::setMidiAssignTarget (MidiAssignController* controller, ControlAddress target)
{
    // The hotspot must have its new target before the label is refreshed, because the label and
    // state are read from it.
    hotspot.retarget (*this, controller, std::move (target));
    refreshAssignLabel();
    repaintAssignOverlay (*this);
}

void ButtonComponent::refreshAssignLabel()
{
    // paint() draws these stored copies, so they need refreshing whenever the binding or the
    // assign state changes.
    assignLabel = hotspot.describe();
    assignState = hotspot.bindingState();
}

void ButtonComponent::midiAssignStateChanged()
{
    refreshAssignLabel();
    repaintAssignOverlay (*this);
}

void ButtonComponent::midiAssignResult (const juce::String&, bool)
{
    // The arguments are not used; the hotspot is asked for the resulting state instead.
    refreshAssignLabel();
    repaintAssignOverlay (*this);
}

void ButtonComponent::mouseEnter (const juce::MouseEvent& event)
{
    if (hint.onMouseEnter (event))
        repaint();
}

void ButtonComponent::mouseExit (const juce::MouseEvent&)
{
    if (std::exchange (hint.visible, false))
        repaint();
}

void ButtonComponent::mouseDown (const juce::MouseEvent& event)
{
    // In assign mode a right click goes to the hotspot. Other clicks end at the next test while
    // the hotspot is active, so neither kind sets the pressed flag or calls onPress.
    if (hotspot.isAssignMode() && event.mods.isRightButtonDown())
    {
        hotspot.onClick();
        repaint();
        return;
    }
    if (hotspot.isActive())
    {
        repaint();
        return;
    }

    pressed = true;
    repaintWithGlow();

    // With a long-press handler, a right click fires it at once, and a touch arms the timer and
    // holds onPress back until the finger lifts. Both return early, so neither starts auto-repeat.
    // A left mouse click falls through and presses immediately, as on a button without a handler.
    if (onLongPress)
    {
        longPressFired = false;
        if (event.mods.isRightButtonDown())
        {
            fireLongPress();
            return;
        }
        if (ui::TouchInput::isTouch (event))
        {
            longPressArmed = true;
            longPressTimer.startTimer (longPressMs);
            return;
        }
    }

    if (onPress)
        onPress();
    beginAutoRepeat();
}

void ButtonComponent::mouseDrag (const juce::MouseEvent& event)
{
    // Small movements within the limit are tolerated. Beyond it the key still looks pressed until
    // mouseUp(), which then finds nothing armed and sends no late onPress.
    if (event.getDistanceFromDragStart() <= dragCancelPixels)
        return;
    // A finger sliding off is not a press: neither the short nor the long one fires.
    longPressArmed = false;
    longPressTimer.stopTimer();
    stopAutoRepeat();
}

void ButtonComponent::mouseUp (const juce::MouseEvent&)
{
    // Still being armed means that the touch ended before the long-press time and without sliding
    // off. The held-back onPress is then sent here, ahead of onRelease, so owners receive the two
    // in the usual order.
    const auto wasArmed = std::exchange (longPressArmed, false);
    longPressTimer.stopTimer();
    stopAutoRepeat();

    pressed = false;
    repaintWithGlow();

    if (onLongPress && wasArmed && ! longPressFired && onPress)
        onPress();
    if (onRelease)
        onRelease();
}

void ButtonComponent::longPressTick()
{
    // If the button was released, hidden or disarmed in the meantime, the tick only disarms it.
    if (longPressArmed && pressed && isShownOnFace (*this))
        fireLongPress();
    else
        longPressArmed = false;
}

void ButtonComponent::fireLongPress()
{
    // Disarming before the callback keeps the following mouseUp() from adding a short press to the
    // long one.
    longPressArmed = false;
    longPressTimer.stopTimer();
    longPressFired = true;
    if (onLongPress)
        onLongPress();
}

void ButtonComponent::visibilityChanged()
{
    // Hiding a pressed button ends the press here, timers included, so that an owner holding a
    // note hears of its end. JUCE calls this for the component's own visibility, not for a
    // parent's; the tick handlers cover that case through isShownOnFace().
    if (isVisible() || ! pressed)
        return;
    pressed = false;
    longPressArmed = false;
    longPressTimer.stopTimer();
    stopAutoRepeat();
    repaintWithGlow();
    if (onRelease)
        onRelease();
}

void ButtonComponent::resized()
{
    imageArea = getLocalBounds().toFloat();
}

ButtonComponent::Images ButtonComponent::images() const
{
    switch (type)
    {
        case ButtonType::redButton:
            return useSkinTint ? Images { &MachineAssets::redButton (false), &MachineAssets::redButton (true) }
                               : Images { &MachineAssets::buttonRedNew(), &MachineAssets::buttonRedPressedNew() };
        case ButtonType::pad:
            // A pad has no pressed image, and the null tells paint() to shrink the pad instead.
            return { useSkinTint ? &MachineAssets::pad() : &MachineAssets::padBase(), nullptr };
        case ButtonType::button: break;
    }
    return useSkinTint ? Images { &MachineAssets::button (false), &MachineAssets::button (true) }
                       : Images { &MachineAssets::buttonNew(), &MachineAssets::buttonPressedNew() };
}

void ButtonComponent::paintShadow (juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> area)
{
    const auto direction = ui::ShadowCache::lightDirection (*this, area.getCentre());
    if (type != ButtonType::pad)
    {
        const auto offset = roundedPoint (direction * 9.0f);
        const auto sx = area.getWidth() / static_cast<float> (image.getWidth());
        const auto sy = area.getHeight() / static_cast<float> (image.getHeight());
        // The shadow is drawn in image pixels under a scale, so its margin scales too. The 24
        // equals the blur of 15 plus the offset factor of 9: an image drawn at half size gets 12 +
        // 2, or 14 pixels.
        const auto margin = juce::roundToInt (juce::jmax (sx, sy) * 24.0f) + 2;
        shadow.renderShared (g, getWidth(), getHeight(), margin,
                             ui::ShadowCache::packShadowKey (getWidth(), getHeight(), offset.x, offset.y, 1), image, area,
                             [&] (juce::Graphics& sg)
                             {
                                 sg.addTransform (juce::AffineTransform::scale (sx, sy).translated (area.getX(), area.getY()));
                                 juce::DropShadow (juce::Colours::black.withAlpha (static_cast<juce::uint8> (0x54)), 15, offset)
                                     .drawForImage (sg, image);
                             });
        return;
    }

    // A pad's shadow follows its rounded box rather than an image and grows with the shorter side.
    // At 100 pixels the blur is 9; if the light direction is (0, 1), the offset is (0, 7) and the
    // margin 9 + 2 + 7, or 18.
    const auto m = juce::jmin (area.getWidth(), area.getHeight());
    const auto radius = juce::roundToInt (0.09f * m);
    const auto offset = roundedPoint (direction * (0.07f * m));
    const auto margin = radius + 2 + juce::jmax (std::abs (offset.x), std::abs (offset.y));
    shadow.render (g, getWidth(), getHeight(), margin,
                   ui::ShadowCache::packShadowKey (getWidth(), getHeight(), offset.x, offset.y, 2),
                   [&] (juce::Graphics& sg)
                   {
                       juce::Path box;
                       box.addRoundedRectangle (area, 8.0f);
                       juce::DropShadow (juce::Colour (0x90000100), radius, offset).drawForPath (sg, box);
                   });
}

void ButtonComponent::paint (juce::Graphics& g)
{
    // The bounds stand in while resized() has not yet given a usable image area.
    const auto area = imageArea.getWidth() > 0.0f && imageArea.getHeight() > 0.0f ? imageArea : getLocalBounds().toFloat();
    const auto set = images();
    const auto looksPressed = pressed || flashing;
    const auto hasPressedImage = set.down != nullptr && set.down->isValid();
    const auto& image = looksPressed && hasPressedImage ? *set.down : *set.normal;

    // Without a photographed pressed key, pressing sinks the key instead.
    const auto shrunk = looksPressed && ! hasPressedImage;
    // The transform stays in force for the rest of this paint, so the icon and caption sink with
    // the key. A key 100 wide is drawn 97 wide, 1.5 pixels in on each side.
    if (shrunk)
        g.addTransform (juce::AffineTransform::scale (0.97f, 0.97f, area.getCentreX(), area.getCentreY()));

    if (image.isValid())
    {
        // The normal and pressed images use separate scaled copies, so a press does not put one in
        // the other's place.
        auto& face = &image == set.down ? scaledPressedImage : scaledImage;
        const auto scale = ui::effectiveScaleFor (*this);
        // The shadow belongs to the resting key only and is drawn before the face, which then
        // covers it. Keys other than pads need an alpha channel, since an image without one would
        // cast a plain rectangle.
        if (! looksPressed && (type == ButtonType::pad || image.hasAlphaChannel()))
        {
            shadow.leaveOut (face.opaqueAreaOf (image, area, scale));
            paintShadow (g, image, area);
        }
        face.draw (g, image, area, scale);
    }
    else
    {
        g.setColour (plainColour (type));
        g.fillRoundedRectangle (area, cornerRadius (type));
    }

    if (shrunk)
    {
        g.setColour (juce::Colour (0x30000000));
        g.fillRoundedRectangle (area.getX() + 2.0f, area.getY() + 2.0f, juce::jmax (0.0f, area.getWidth() - 4.0f),
                                juce::jmax (0.0f, area.getHeight() - 4.0f), 3.0f);
    }

    // A source is asked anew at each paint, so a changed icon appears with the next repaint. The
    // icon fills the middle 56% of the key, leaving 22% on each side.
    if (const auto& shownIcon = iconSource != nullptr ? iconSource() : icon; shownIcon.isValid())
        g.drawImage (shownIcon,
                     { area.getX() + 0.22f * area.getWidth(), area.getY() + 0.22f * area.getHeight(), 0.56f * area.getWidth(),
                       0.56f * area.getHeight() },
                     juce::RectanglePlacement::centred);

    if (text.isNotEmpty())
    {
        // The face's caption height, so a caption reads at the default window size; a long
        // one takes a second line or narrows rather than leaving its key.
        // On a key the user coloured, dark or light by that colour.
        const auto kind = static_cast<int> (type);
        // The contrast colour needs both the tint switched on and an override for this type;
        // otherwise the caption is translucent white.
        const auto colour = useSkinTint && MachineAssets::skinOverride (kind).has_value() ? ui::textColourOn (MachineAssets::skinColour (kind)).withAlpha (0.9f)
                                                                                          : juce::Colour (0xb2ffffff);
        // On a key 100 wide the caption gets 84 pixels, up to two lines, and may be squeezed to
        // 70% of its width.
        caption.drawFittedText (g, text, MachineAssets::europaFont (captionHeight), colour,
                                area.reduced (0.08f * area.getWidth(), 0.08f * area.getHeight()).toNearestInt(), juce::Justification::centred, 2, 0.7f);
    }

    // The overlay takes the hint's place in assign mode, so the two are not drawn over each other.
    if (hotspot.isAssignMode())
        drawMidiAssignOverlay (g, getLocalBounds().toFloat(), assignLabel, assignState, 0);
    else
        hint.paint (g, area);
}
} // namespace tulo
