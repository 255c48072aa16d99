/*
 * Paints one mixer strip in a pad, group or master look and turns mouse work on it into callbacks.
 * Knobs, fader and meter are child components; buttons, name plate and displays are painted
 * regions, found by hit-testing rectangles that are mostly kept as fractions of the strip's size.
 * setTarget() picks the look and the strip, and rebuilds the knobs if the look changed; setState()
 * then fills the controls without notification. Edits leave through the gesture and value
 * callbacks. MIDI assign targets follow from look, ref and desk slot and are refreshed when one of
 * these changes.
 */
#include "ui/mixer/MixerStripComponent.h"

#include "edit/MixerStripCommands.h"
#include "ui/face/MidiAssignOverlay.h"
#include "ui/face/assets/ImageTint.h"
#include "ui/face/assets/MachineAssets.h"
#include "ui/mixer/AssignTargets.h"
#include "ui/mixer/StripGeometry.h"
#include "ui/mixer/StripReadout.h"

namespace tulo
{
namespace
{
    namespace geometry = stripGeometry;
    using geometry::KnobPlace;

    juce::Rectangle<float> toRectangle (const geometry::Box& box) { return { box.x, box.y, box.w, box.h }; }

    const auto numberRect = toRectangle (geometry::numberRect);
    const auto groupTextRect = toRectangle (geometry::groupTextRect);
    const auto muteLedRect = toRectangle (geometry::muteLedRect);
    const auto soloLedRect = toRectangle (geometry::soloLedRect);
    const auto masterChainLight = toRectangle (geometry::masterChainLight);
    const auto masterChainDark = toRectangle (geometry::masterChainDark);

    const juce::Colour labelLight (0xff241e1a);
    const juce::Colour labelDark (0xffb9b2ab);
    const juce::Colour lcdText (0xff1a3a35);
    const juce::Colour readoutFill (0xff459a90);
    const juce::Colour readoutOutline (0xb8000000);

    // Texts as fractions of their rectangle's height. The LCD lines fill most of their window so
    // that they read at the desk's smallest default size.
    constexpr float numberTextRatio = 0.72f;
    constexpr float nameTextRatio = 0.55f;
    constexpr float lcdTextRatio = 0.66f;
    // A knob's caption and a read-out, as fractions of the strip's height.
    constexpr float captionHeight = 0.0168f;
    constexpr float captionBoxHeight = 0.0208f;
    constexpr float captionGap = 0.0012f;
    constexpr float captionWidth = 0.54f;

    // The first region that holds the point wins, so this order decides where rectangles overlap.
    // A new region has to be listed here before it can be clicked.
    constexpr std::array<MixerStripComponent::Region, 9> hitOrder { MixerStripComponent::fx, MixerStripComponent::meter,
                                                                    MixerStripComponent::runStop, MixerStripComponent::groupMinus,
                                                                    MixerStripComponent::groupPlus, MixerStripComponent::groupDisplay,
                                                                    MixerStripComponent::mute, MixerStripComponent::solo,
                                                                    MixerStripComponent::namePlate };

    /** A region's rectangle as fractions of the strip; empty where the look has none. Run/stop
        is not a fixed fraction and is computed by the strip. */
    juce::Rectangle<float> regionFractions (MixerStripComponent::Region region, int look)
    {
        using S = MixerStripComponent;
        const bool master = look == S::masterLook;
        const bool pad = look == S::padLook;
        // This picker and the next give an empty rectangle where the look lacks the region. An
        // empty rectangle contains no point, so such a region cannot be hit either.
        const auto onlyPads = [pad] (const geometry::Box& box)
        { return pad ? toRectangle (box) : juce::Rectangle<float>(); };
        const auto channels = [master] (const geometry::Box& box)
        { return master ? juce::Rectangle<float>() : toRectangle (box); };
        switch (region)
        {
            case S::fx: return toRectangle (master ? geometry::masterFx : geometry::channelFx);
            case S::meter: return toRectangle (geometry::meterFor (look));
            case S::groupMinus: return onlyPads (geometry::groupMinus);
            case S::groupPlus: return onlyPads (geometry::groupPlus);
            case S::groupDisplay: return onlyPads (geometry::groupDisplay);
            case S::namePlate: return channels (geometry::namePlate);
            case S::mute: return channels (geometry::mute);
            case S::solo: return channels (geometry::solo);
            case S::none:
            case S::runStop:
                break;
        }
        return {};
    }

    juce::Rectangle<float> scaled (juce::Rectangle<float> fractions, float w, float h)
    {
        return { fractions.getX() * w, fractions.getY() * h, fractions.getWidth() * w, fractions.getHeight() * h };
    }

    MeterGeometry meterGeometryFor (int look)
    {
        // The list below is positional and has to follow the field order of MeterGeometry: count,
        // left pair, right pair, first top, segment height, pitch.
        const auto& m = geometry::meterSegmentsFor (look);
        return { m.count, m.leftFrom, m.leftTo, m.rightFrom, m.rightTo, m.firstTop, m.segmentHeight, m.pitch };
    }

    void drawCaption (juce::Graphics& g, const MixerStripComponent::Caption& caption)
    {
        // The meters repaint their windows thirty times a second: texts outside cost nothing.
        if (! g.clipRegionIntersects (caption.area.getSmallestIntegerContainer()))
            return;
        if (caption.readout)
        {
            // The outline further down is drawn half a pixel inside the box, so its 1 pixel stroke
            // stays within the caption's area.
            const auto corner = caption.area.getHeight() * 0.25f;
            g.setColour (readoutFill);
            g.fillRoundedRectangle (caption.area, corner);
            g.setColour (readoutOutline);
            g.drawRoundedRectangle (caption.area.reduced (0.5f), corner, 1.0f);
        }
        g.setFont (caption.font);
        g.setColour (caption.colour);
        g.drawText (MixerStripComponent::fitText (caption.text, caption.font, caption.area.getWidth()), caption.area.toNearestInt(),
                    juce::Justification::centred, false);
    }

    juce::Rectangle<int> roundedOut (juce::Rectangle<float> area) { return area.getSmallestIntegerContainer(); }
} // namespace

MixerStripComponent::MixerStripComponent()
{
    meterComponent = std::make_unique<MixerMeterComponent>();
    addAndMakeVisible (*meterComponent);

    // The fader has to exist before rebuildKnobs() runs, because refreshAssignTargets(), called at
    // its end, does nothing without one. The fader's callbacks speak in gain, converted from the
    // cap's position by faderGain().
    fader = createFader();
    fader->setLookAndFeel (&faderLookAndFeel);
    fader->onDragStart = [this]
    {
        if (onFaderGestureStart)
            onFaderGestureStart (faderGain());
    };
    fader->onValueChange = [this]
    {
        repaintReadout (*fader);
        if (onFaderValue)
            onFaderValue (faderGain());
    };
    fader->onDragEnd = [this]
    {
        if (onFaderGestureEnd)
            onFaderGestureEnd (faderGain());
    };
    addAndMakeVisible (*fader);

    rebuildKnobs();
    applyFaderDefault();
    placeFaderAt (state.faderGain);
}

MixerStripComponent::~MixerStripComponent()
{
    // The strip is a listener of a controller it does not own, so it unregisters first. The fader
    // drops faderLookAndFeel, since JUCE wants no component still using a look-and-feel when that
    // is destroyed. The meter's source and callbacks are emptied before the children go, so it
    // holds no outside function while the strip is taken apart.
    if (assignController != nullptr)
        assignController->removeListener (this);
    fader->setLookAndFeel (nullptr);
    meterComponent->setLevelSource ({});
    meterComponent->onClipCleared = nullptr;
    meterComponent->isOnScreen = nullptr;
    meterComponent.reset();
    fader.reset();
    knobs.clear();
}

//==============================================================================
void MixerStripComponent::rebuildKnobs()
{
    // The old knobs leave the strip before the vector that owns them is cleared. This method gives
    // the new ones no bounds, so a strip that already has a size needs resized() afterwards, as
    // setTarget() arranges.
    for (auto& knob : knobs)
        removeChildComponent (knob.get());
    knobs.clear();

    const auto addKnob = [this] (StripField field)
    {
        auto knob = createKnob (field, look);
        // The lambdas may keep this raw pointer because they are stored in the knob itself and go
        // with it. Moving the unique_ptr into the vector does not move the knob.
        auto* raw = knob.get();
        raw->onDragStart = [this, raw]
        {
            if (onKnobGestureStart)
                onKnobGestureStart (raw->getField(), static_cast<float> (raw->getValue()));
        };
        raw->onValueChange = [this, raw]
        {
            repaintReadout (*raw);
            if (onKnobValue)
                onKnobValue (raw->getField(), static_cast<float> (raw->getValue()));
        };
        raw->onDragEnd = [this, raw]
        {
            if (onKnobGestureEnd)
                onKnobGestureEnd (raw->getField(), static_cast<float> (raw->getValue()));
        };
        addAndMakeVisible (*raw);
        knobs.push_back (std::move (knob));
    };

    // The light table decides which knobs the master has in both modes. resized() looks up places
    // by field in the table for the current mode, so the two tables need the same fields.
    if (look == masterLook)
        for (const auto& place : geometry::masterKnobsLight)
            addKnob (place.field);
    else
        for (const auto& place : geometry::channelKnobs)
            addKnob (place.field);

    refreshAssignTargets();
}

MixerStripComponent::StripKnob* MixerStripComponent::getKnob (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, static_cast<int> (knobs.size())) ? knobs[(size_t) index].get() : nullptr;
}

MixerStripComponent::StripKnob* MixerStripComponent::findKnob (StripField field) const noexcept
{
    for (const auto& knob : knobs)
        if (knob->getField() == field)
            return knob.get();
    return nullptr;
}

// The fader is a slider of its own and not part of knobs, so it is answered first. Null means that
// this look has no such control, and callers such as nudge() test for it.
juce::Slider* MixerStripComponent::controlFor (StripField field) const noexcept
{
    if (field == StripField::fader)
        return fader.get();
    return findKnob (field);
}

//==============================================================================
float MixerStripComponent::faderGain() const
{
    return faderPositionToGain (static_cast<float> (fader->getValue()), currentLaw());
}

// A double-click returns the cap to a gain of 1.0. The position for that gain depends on the law
// in force, so setTarget() and setDarkMode() call this again.
void MixerStripComponent::applyFaderDefault()
{
    fader->setDoubleClickReturnValue (true, faderGainToPosition (1.0f, currentLaw()));
}

void MixerStripComponent::placeFaderAt (float gain)
{
    // A held fader is left alone, so incoming state does not pull the cap from under the hand.
    // With notification off, placing the cap does not go back out through onFaderValue as if it
    // were an edit.
    if (! fader->isHeldByMouse())
        fader->setValue (faderGainToPosition (gain, currentLaw()), juce::dontSendNotification);
}

// For the same look, kind and index the ref is just refreshed, and a drag in progress goes on. The
// layout and target steps at the end run in both cases. No values are written into the controls
// here; that is left to setState().
void MixerStripComponent::setTarget (int newLook, const MixerStripRef& newRef)
{
    if (newLook == look && newRef.kind == ref.kind && newRef.index == ref.index)
        ref = newRef;
    else
    {
        // An edit in progress is committed while look and ref still name the strip it belongs to.
        // This also has to come before rebuildKnobs(), which destroys the knob being held.
        if (isInteracting() && onCommitPendingEdits)
            onCommitPendingEdits();
        const bool lookChanged = newLook != look;
        look = newLook;
        ref = newRef;
        if (lookChanged)
            rebuildKnobs();
    }
    meterComponent->setGeometry (meterGeometryFor (look));
    refreshAssignTargets();
    applyFaderDefault();
    // Called directly because the size may not have changed, in which case JUCE would not call it,
    // yet the new look has its own places for knobs, fader and meter.
    resized();
    repaint();
}

void MixerStripComponent::setState (const StripState& newState)
{
    state = newState;
    for (const auto& knob : knobs)
    {
        // A held knob keeps the user's value and takes the stored one at the first setState()
        // after its release.
        if (knob->isHeldByMouse())
            continue;
        float value = 0.0f;
        switch (knob->getField())
        {
            // One gain knob serves two state fields: padGain in the pad look and gainDb in the
            // others.
            case StripField::gain: value = look == padLook ? state.padGain : state.gainDb; break;
            case StripField::eqHi: value = state.eqHiDb; break;
            case StripField::eqHiMid: value = state.eqHiMidDb; break;
            case StripField::eqLoMid: value = state.eqLoMidDb; break;
            case StripField::eqLow: value = state.eqLowDb; break;
            case StripField::comp: value = state.comp; break;
            case StripField::fader: value = state.faderField; break;
        }
        knob->setValue (value, juce::dontSendNotification);
        // Setting a slider to the value it already has triggers no repaint, so one is asked for
        // here.
        knob->repaint();
    }
    placeFaderAt (state.faderGain);
    repaint();
}

void MixerStripComponent::setDarkMode (bool dark)
{
    if (dark == darkMode)
        return;
    darkMode = dark;
    // The stored gain can lie at another position under another law, so the default and the cap
    // are set anew. resized() follows because the places of the master's knobs and of the fader
    // are looked up by mode.
    applyFaderDefault();
    placeFaderAt (state.faderGain);
    resized();
    repaint();
}

void MixerStripComponent::setBackgroundImage (const juce::Image& image)
{
    // JUCE images compare equal when they share the same pixel data, not when their pixels match.
    // Drawing into the image already held and passing it again therefore asks for no repaint.
    if (image == backgroundImage)
        return;
    backgroundImage = image;
    repaint();
}

void MixerStripComponent::setDeskSlot (int slot)
{
    if (slot == deskSlot)
        return;
    deskSlot = slot;
    refreshAssignTargets();
    repaint();
}

void MixerStripComponent::setMidiAssignController (MidiAssignController* controller)
{
    // The controller is not owned. It has to be replaced or set to null before it dies, because
    // the destructor unregisters from it. Passing the one already held refreshes the targets
    // without registering a second time.
    if (controller == assignController)
    {
        refreshAssignTargets();
        return;
    }
    if (assignController != nullptr)
        assignController->removeListener (this);
    assignController = controller;
    if (assignController != nullptr)
        assignController->addListener (this);
    refreshAssignTargets();
    repaint();
}

bool MixerStripComponent::isInteracting() const
{
    for (const auto& knob : knobs)
        if (knob->isHeldByMouse())
            return true;
    return fader != nullptr && fader->isHeldByMouse();
}

//==============================================================================
void MixerStripComponent::refreshAssignTargets()
{
    if (fader == nullptr)
        return;
    using namespace assignTargets;
    // With a desk slot the targets belong to the position on the desk, so an assignment stays with
    // the slot whichever strip is shown in it. Without a slot, or in the master look, they come
    // from the strip's own kind and index.
    const bool useSlot = deskSlot >= 0 && look != masterLook;
    // A ref that is neither pad nor group counts as the master.
    const auto scope = ref.kind == MixerStripRef::pad     ? StripParamCommand::pad
                       : ref.kind == MixerStripRef::group ? StripParamCommand::group
                                                          : StripParamCommand::master;

    for (const auto& knob : knobs)
    {
        knob->hotspot.controller = assignController;
        knob->hotspot.target = useSlot ? deskParamTarget (deskSlot, knob->getField()) : stripTarget (scope, ref.index, knob->getField());
    }
    fader->hotspot.controller = assignController;
    fader->hotspot.target = useSlot ? deskParamTarget (deskSlot, StripField::fader) : stripParamTarget (scope, ref.index, StripField::fader);

    for (auto& spot : hotspots)
    {
        spot.hotspot.controller = assignController;
        // Run/stop has a target in the master look and an empty one elsewhere. It leaves the loop
        // here because the button mapping below would take it for group up.
        if (spot.region == runStop)
        {
            spot.hotspot.target = look == masterLook ? runStopTarget() : ControlAddress();
            continue;
        }
        // A region not named in this chain counts as group up, so a new hotspot region needs a
        // branch of its own.
        const auto button = spot.region == mute ? DeskButton::mute : spot.region == solo     ? DeskButton::solo
                                                                 : spot.region == groupMinus ? DeskButton::groupDown
                                                                                             : DeskButton::groupUp;
        if (useSlot)
            spot.hotspot.target = deskButtonTarget (deskSlot, button);
        else if (ref.kind == MixerStripRef::pad)
            spot.hotspot.target = stripButtonTarget (DeskTier::pad, ref.index, button);
        else if (ref.kind == MixerStripRef::group)
            spot.hotspot.target = stripButtonTarget (DeskTier::group, ref.index, button);
        else
            spot.hotspot.target = {};
    }
    refreshAssignLabels();
}

// Labels and states are stored beside the controls and read back by paintOverChildren(). This has
// to run after a change of target and after a change the controller reports, or the overlays show
// old text.
void MixerStripComponent::refreshAssignLabels()
{
    for (const auto& knob : knobs)
    {
        knob->assignLabel = knob->hotspot.describe();
        knob->assignState = knob->hotspot.bindingState();
    }
    fader->assignLabel = fader->hotspot.describe();
    fader->assignState = fader->hotspot.bindingState();
    for (auto& spot : hotspots)
    {
        spot.label = spot.hotspot.describe();
        spot.state = spot.hotspot.bindingState();
    }
}

void MixerStripComponent::midiAssignStateChanged()
{
    refreshAssignLabels();
    repaint();
}

void MixerStripComponent::midiAssignResult (const juce::String&, bool)
{
    refreshAssignLabels();
    repaint();
}

// Null means that the region has no hotspot. mouseDown() then consumes nothing and leaves the
// click to mouseUp().
MidiAssignHotspot* MixerStripComponent::hotspotFor (Region region)
{
    for (auto& spot : hotspots)
        if (spot.region == region)
            return &spot.hotspot;
    return nullptr;
}

const MidiAssignHotspot* MixerStripComponent::getHotspot (Region region) const noexcept
{
    for (const auto& spot : hotspots)
        if (spot.region == region)
            return &spot.hotspot;
    return nullptr;
}

//==============================================================================
juce::Rectangle<float> MixerStripComponent::regionBounds (Region region) const
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    // This return comes before the run/stop case, which divides the height by the width.
    if (w <= 0.0f || h <= 0.0f)
        return {};
    if (region == runStop)
        return look == masterLook ? scaled (toRectangle (geometry::runStopButton (h / w)), w, h) : juce::Rectangle<float>();
    return scaled (regionFractions (region, look), w, h);
}

juce::Rectangle<float> MixerStripComponent::numberBounds() const
{
    return scaled (numberRect, static_cast<float> (getWidth()), static_cast<float> (getHeight()));
}

MixerStripComponent::Region MixerStripComponent::hitTestControl (juce::Point<int> position) const
{
    const auto point = position.toFloat();
    for (const auto region : hitOrder)
    {
        if (regionBounds (region).contains (point))
            return region;
    }
    return none;
}

juce::Rectangle<int> MixerStripComponent::screenRectOf (Region region) const
{
    // The FX, meter and group menu callbacks get this rectangle in screen coordinates, so the
    // receiver can place something beside the region without knowing where the strip lies.
    return localAreaToGlobal (regionBounds (region).toNearestInt());
}

//==============================================================================
bool MixerStripComponent::nudge (StripField field, int direction, bool fine)
{
    auto* control = controlFor (field);
    // A step is refused while a knob or the fader is held, so it cannot mix with a drag gesture in
    // progress.
    if (control == nullptr || direction == 0 || isInteracting())
        return false;
    const auto minimum = control->getMinimum();
    const auto maximum = control->getMaximum();
    // One step is a hundredth of the range, or a thousandth when fine: on a range from -12 to 12
    // that is 0.24 or 0.024. Just the sign of direction counts, so 3 moves no further than 1.
    auto step = (juce::jmax (maximum, minimum) - minimum) * (fine ? 0.001 : 0.01);
    if (direction < 1)
        step = -step;
    const auto value = juce::jlimit (minimum, juce::jmax (maximum, minimum), control->getValue() + step);
    if (value != control->getValue())
    {
        // The scoped notification fires onDragStart and onDragEnd around the change, so a nudge
        // goes out as a complete gesture. The value is sent synchronously so that it arrives
        // between the two.
        const juce::Slider::ScopedDragNotification gesture (*control);
        control->setValue (value, juce::sendNotificationSync);
    }
    // A control already at the end of its range also gives true, although no gesture was sent.
    return true;
}

//==============================================================================
void MixerStripComponent::mouseMove (const juce::MouseEvent& event)
{
    setMouseCursor (hitTestControl (event.getPosition()) != none ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
}

void MixerStripComponent::mouseExit (const juce::MouseEvent&)
{
    setMouseCursor (juce::MouseCursor::NormalCursor);
}

void MixerStripComponent::mouseDown (const juce::MouseEvent& event)
{
    clickConsumed = false;
    auto* spot = hotspotFor (hitTestControl (event.getPosition()));
    if (spot == nullptr)
        return;
    // A right press is handed to the hotspot, which reports whether it used it; any other press is
    // taken when the hotspot is active. A consumed press is remembered so that its release does
    // not also work the button.
    const auto consumed = event.mods.isRightButtonDown() ? spot->onClick() : spot->isActive();
    if (consumed)
    {
        clickConsumed = true;
        repaint();
    }
}

void MixerStripComponent::mouseUp (const juce::MouseEvent& event)
{
    if (clickConsumed)
    {
        clickConsumed = false;
        return;
    }
    // In mouseUp() the JUCE modifiers still carry the button being released, so this asks which
    // button it was. Regions act on release, and a drag since the press cancels the click.
    if (! event.mods.isLeftButtonDown() || event.mods.isRightButtonDown() || event.mouseWasDraggedSinceMouseDown())
        return;
    dispatch (hitTestControl (event.getPosition()));
}

void MixerStripComponent::dispatch (Region region)
{
    // An unset callback is skipped, so an owner can leave out the actions it does not use.
    const auto call = [] (const std::function<void()>& callback)
    {
        if (callback)
            callback();
    };
    const auto callWithArea = [this, region] (const std::function<void (juce::Rectangle<int>)>& callback)
    {
        if (callback)
            callback (screenRectOf (region));
    };
    switch (region)
    {
        case fx: callWithArea (onFxClicked); break;
        case meter: callWithArea (onMeterClicked); break;
        case runStop:
            call (onRunStopClicked);
            repaint();
            break;
        case groupMinus:
            if (onGroupStep)
                onGroupStep (-1);
            break;
        case groupPlus:
            if (onGroupStep)
                onGroupStep (1);
            break;
        case groupDisplay: callWithArea (onGroupMenu); break;
        case namePlate: call (onRenameClicked); break;
        case mute: call (onMuteClicked); break;
        case solo: call (onSoloClicked); break;
        case none: break;
    }
}

//==============================================================================
void MixerStripComponent::resized()
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    if (w <= 0.0f || h <= 0.0f)
        return;

    const auto placeKnob = [&] (StripKnob& knob, const KnobPlace& place, float spacing)
    {
        // Spacing is a fraction of the height, and f turns half of it into a fraction of the
        // width. The half side s stops there or at twice the knob's radius, whichever is smaller.
        // In a strip of 100 by 600 with spacing 0.1 and r 0.2, f is 0.3, s is 30 and the box is 60
        // pixels square.
        const auto f = h / juce::jmax (w, 1.0f) * spacing * 0.5f;
        const auto s = juce::jmin (f, 2.0f * place.r) * w;
        knob.setBounds (juce::Rectangle<float> (place.cx * w - s, place.cy * h - s, 2.0f * s, 2.0f * s).toNearestInt());
        // The box is larger than the art where there is room, which gives the mouse more to grab,
        // and the art scale brings the drawing back to radius r: 20 / 30, about 0.67, in the same
        // example. A crowded knob is held at 1, and an s of zero gives 1 without dividing.
        knob.setArtScale (s > 0.0f ? juce::jlimit (0.05f, 1.0f, w * place.r / s) : 1.0f);
    };

    if (look == masterLook)
    {
        const auto& places = darkMode ? geometry::masterKnobsDark : geometry::masterKnobsLight;
        for (const auto& place : places)
            if (auto* knob = findKnob (place.field))
                placeKnob (*knob, place, geometry::masterKnobSpacing);
    }
    else
    {
        for (const auto& place : geometry::channelKnobs)
        {
            // This becomes the vertical distance to the nearest other knob, at most the full
            // height. Two entries at the same height would bring it to zero and leave both knobs
            // with empty boxes.
            auto spacing = 1.0f;
            for (const auto& other : geometry::channelKnobs)
                if (other.field != place.field)
                    spacing = juce::jmin (spacing, std::abs (place.cy - other.cy));
            if (auto* knob = findKnob (place.field))
                placeKnob (*knob, place, spacing);
        }
    }

    const auto& track = geometry::faderFor (look, darkMode);
    const auto k = geometry::capHeight * h;
    // The width follows the art but does not fall below 0.453125 of the cap's height, about 13.6
    // pixels for a cap of 30.
    const auto capWidth = juce::jmax (geometry::capArtWidth / geometry::artWidth (look) * w, 0.453125f * k);
    fader->setCapHalfHeight (k / 2.0f);
    // The bounds reach half a cap beyond the track at both ends, so the cap's centre can travel
    // the whole track. With a height of 600, a track from 0.5 to 0.9 and a cap of 30 pixels, the
    // fader runs from 285 to 555.
    fader->setBounds (juce::Rectangle<float> (track.x * w - capWidth / 2.0f, track.top * h - k / 2.0f, capWidth, (track.bottom - track.top) * h + k)
                          .toNearestInt());

    meterComponent->setBounds (regionBounds (meter).toNearestInt());
}

juce::String MixerStripComponent::fitText (const juce::String& text, const juce::Font& font, float width)
{
    // Text that fits comes back unchanged. Otherwise characters are dropped from the end until the
    // rest fits together with the dots. If even the dots are too wide, they are returned alone.
    if (text.isEmpty() || font.getStringWidthFloat (text) <= width)
        return text;
    const juce::String ellipsis ("...");
    auto shortened = text;
    while (shortened.isNotEmpty() && font.getStringWidthFloat (shortened + ellipsis) > width)
        shortened = shortened.dropLastCharacters (1);
    return shortened + ellipsis;
}

juce::Font MixerStripComponent::captionFont() const
{
    return MachineAssets::europaBoldFont (captionHeight * static_cast<float> (getHeight()));
}

juce::Rectangle<float> MixerStripComponent::knobCaptionBounds (const StripKnob& knob) const
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    // knobArea() is in the knob's own coordinates, and adding the knob's position brings it into
    // the strip's. The caption hangs from the bottom of that area and not from the knob's larger
    // box.
    const auto drawn = knob.knobArea() + knob.getPosition().toFloat();
    return { drawn.getCentreX() - captionWidth * w * 0.5f, drawn.getBottom() + captionGap * h, captionWidth * w, captionBoxHeight * h };
}

juce::Rectangle<float> MixerStripComponent::faderReadoutBounds (const juce::Font& font, const juce::String& text) const
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    const auto cap = fader->capBounds() + fader->getPosition().toFloat();
    const auto boxHeight = captionBoxHeight * h;
    // One font height is added to the text's width as padding, half of it at each end, and the box
    // is kept 2 pixels narrower than the strip.
    const auto boxWidth = juce::jmin (w - 2.0f, font.getStringWidthFloat (text) + font.getHeight());
    // Above the cap, or under it where the strip has no room above.
    auto top = cap.getY() - captionGap * h - boxHeight;
    if (top < 0.0f)
        top = cap.getBottom() + captionGap * h;
    // In a strip 80 wide, a 40 pixel box for a cap centred at 70 would start at 50 and is moved to
    // 39, which leaves 1 pixel at the edge. The inner maximum keeps the two limits in order when
    // the strip is very narrow.
    const auto left = juce::jlimit (1.0f, juce::jmax (1.0f, w - 1.0f - boxWidth), cap.getCentreX() - boxWidth * 0.5f);
    return { left, top, boxWidth, boxHeight };
}

// The strip paints the read-outs, not the controls, so a control's own repaint does not cover
// them. This is called on value changes to invalidate the area where the box was and where it will
// be.
void MixerStripComponent::repaintReadout (const juce::Slider& control)
{
    if (&control == fader.get())
    {
        // The box rides with the cap: the column from above the track's top to its bottom.
        const auto track = fader->getBounds();
        const auto reach = juce::roundToInt (2.0f * captionBoxHeight * static_cast<float> (getHeight()));
        repaint (0, track.getY() - reach, getWidth(), track.getHeight() + 2 * reach);
        return;
    }
    // The extra pixel takes in edges that fall between whole pixels.
    if (const auto* knob = dynamic_cast<const StripKnob*> (&control))
        repaint (knobCaptionBounds (*knob).getSmallestIntegerContainer().expanded (1));
}

// Both paint passes build this list: paint() draws the entries without the readout flag and
// paintOverChildren() those with it. It is empty until the assets are loaded, since its fonts come
// from them.
std::vector<MixerStripComponent::Caption> MixerStripComponent::captions() const
{
    std::vector<Caption> list;
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    if (w <= 0.0f || h <= 0.0f || ! MachineAssets::loaded())
        return list;

    const auto labelColour = darkMode ? labelDark : labelLight;
    if (look != masterLook)
    {
        const auto number = numberBounds();
        list.push_back ({ state.numberText, MachineAssets::europaFont (number.getHeight() * numberTextRatio), number, labelColour });
        const auto plate = regionBounds (namePlate);
        list.push_back ({ state.nameText, MachineAssets::timegoingFont (plate.getHeight() * nameTextRatio), plate, labelColour });
        if (look == padLook)
        {
            const auto groupArea = scaled (groupTextRect, w, h);
            list.push_back ({ state.groupText, MachineAssets::lcdFont (groupArea.getHeight() * lcdTextRatio), groupArea, lcdText });
        }
    }
    else
    {
        const auto chainArea = scaled (darkMode ? masterChainDark : masterChainLight, w, h);
        list.push_back ({ state.chainText.isEmpty() ? juce::String ("ADD FX") : state.chainText,
                          MachineAssets::lcdFont (chainArea.getHeight() * lcdTextRatio), chainArea, lcdText });
    }

    const auto font = captionFont();
    for (const auto& knob : knobs)
    {
        const auto area = knobCaptionBounds (*knob);
        // Caption and read-out share one place under the knob, so a knob shows one or the other.
        // The flag at the end of the entry also moves it to the later paint pass.
        if (knob->showsReadout())
            list.push_back ({ stripReadout::knobValueText (knob->getField(), look, knob->getValue()), font, area, lcdText, true });
        else
            list.push_back ({ stripReadout::knobCaption (knob->getField(), look), font, area, labelColour });
    }
    if (fader->showsReadout())
    {
        // Held, the read-out says what the cap sends; at rest, what the strip holds.
        const auto text = stripReadout::faderGainText (fader->isHeldByMouse() ? faderGain() : state.faderGain);
        list.push_back ({ text, font, faderReadoutBounds (font, text), lcdText, true });
    }
    return list;
}

void MixerStripComponent::paint (juce::Graphics& g)
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    if (w <= 0.0f || h <= 0.0f || ! MachineAssets::loaded())
        return;
    const auto bounds = getLocalBounds().toFloat();

    // The desk's prepared picture is a pixel off the strip's own width on alternate strips:
    // drawn through a transform that costs a resampling of the whole strip every frame.
    const auto& picture = backgroundImage.isValid() ? backgroundImage
                          : look == masterLook      ? MachineAssets::mixerMasterStrip (darkMode)
                          : look == groupLook       ? MachineAssets::mixerStripGroup (darkMode)
                                                    : MachineAssets::mixerStrip (darkMode);
    if (picture.isValid())
        backgroundArt.drawVisiblePart (g, picture, bounds, getLocalBounds(), ui::effectiveScaleFor (*this));

    // An alpha of zero means that there is no group colour to show. withAlpha() replaces the
    // colour's own alpha, so the strength of the tint is set here: 140 of 255 on a group's name
    // plate and 76 on a pad's.
    if (state.groupColour.getAlpha() != 0 && look != masterLook)
    {
        g.setColour (state.groupColour.withAlpha (static_cast<juce::uint8> (look == groupLook ? 140 : 76)));
        g.fillRect (regionBounds (namePlate));
        if (look == padLook)
        {
            g.setColour (state.groupColour.withAlpha (static_cast<juce::uint8> (115)));
            g.fillRect (scaled (groupTextRect, w, h));
        }
    }

    // The read-outs go over the knobs and the veil, in paintOverChildren.
    for (const auto& caption : captions())
        if (! caption.readout)
            drawCaption (g, caption);

    if (look != masterLook)
    {
        const auto& led = MachineAssets::soloMuteLed();
        if (led.isValid())
        {
            g.setImageResamplingQuality (juce::Graphics::mediumResamplingQuality);
            if (state.muted)
                g.drawImage (led, scaled (muteLedRect, w, h));
            if (state.soloed)
                g.drawImage (led, scaled (soloLedRect, w, h));
        }
        // Channel strips are finished here. What follows draws the run/stop button, for which
        // these looks have an empty rectangle.
        return;
    }

    const auto button = regionBounds (runStop);
    const auto side = button.getWidth();
    MachineAssets::drawLed (g, scaled (toRectangle (geometry::runStopLed (h / w)), w, h), state.running);
    const auto& face = MachineAssets::padBase();
    if (face.isValid())
        g.drawImage (face, button);
    else
    {
        g.setColour (juce::Colours::black.withAlpha (static_cast<juce::uint8> (115)));
        g.fillRoundedRectangle (button, 0.08f * side);
    }
    const auto& icon = MachineAssets::waveIcon (state.running ? MachineAssets::WaveIcon::stop : MachineAssets::WaveIcon::play);
    if (icon.isValid())
    {
        g.setColour (juce::Colours::white);
        // The icon takes the middle 0.4 of the button: on a button of 50 pixels it is 20 pixels
        // square, set in by 15.
        ui::fillImageAlpha (g, icon, { button.getX() + 0.3f * side, button.getY() + 0.3f * side, 0.4f * side, side - 0.6f * side }, juce::RectanglePlacement::stretchToFit);
    }
}

void MixerStripComponent::paintOverChildren (juce::Graphics& g)
{
    // The order matters. The dimming comes first so that it covers the strip and its children but
    // not the read-outs, and the assign overlays lie on top of both. 64 of 255 is about a quarter
    // black.
    if (state.dimmed)
        g.fillAll (juce::Colours::black.withAlpha (static_cast<juce::uint8> (64)));
    if (MachineAssets::loaded())
        for (const auto& caption : captions())
            if (caption.readout)
                drawCaption (g, caption);
    if (assignController == nullptr || ! assignController->isAssignMode())
        return;

    for (const auto& knob : knobs)
    {
        // q is half the size of the drawn knob. A 60 pixel box at an art scale of two thirds gives
        // q = 20, so the overlay is 50.8 pixels square and its centre lies 4.4 pixels below that
        // of the box.
        const auto q = static_cast<float> (juce::jmin (knob->getWidth(), knob->getHeight())) * knob->getArtScale() / 2.0f;
        const auto centre = knob->getBounds().toFloat().getCentre();
        const auto area = juce::Rectangle<float> (2.54f * q, 2.54f * q).withCentre ({ centre.x, centre.y + 0.22f * q });
        drawMidiAssignOverlay (g, area, knob->assignLabel, knob->assignState, 1);
    }
    drawMidiAssignOverlay (g, fader->getBounds().toFloat(), fader->assignLabel, fader->assignState, 0);
    for (const auto& spot : hotspots)
    {
        const auto area = regionBounds (spot.region);
        // The hotspot list is not rebuilt for a look, so a region that the current look lacks
        // comes out empty and is passed over.
        if (! area.isEmpty())
            drawMidiAssignOverlay (g, area, spot.label, spot.state, 0);
    }
}

//==============================================================================
help::HelpTarget MixerStripComponent::helpTargetAt (juce::Point<int> position)
{
    // Group ids carry the group's number after a "#".
    const auto byLook = [this] (const char* masterId, const char* groupId, const char* padId)
    {
        if (look == masterLook)
            return juce::String (masterId);
        // With a ref.index of 2 the group gain's id becomes mixer.group.gain#2; the index is used
        // as it stands.
        if (look == groupLook)
            return juce::String (groupId) + "#" + juce::String (ref.index);
        return juce::String (padId);
    };

    // Knobs and fader are asked before the painted regions because they lie on top of them. Where
    // knob boxes overlap, the first in the list answers.
    for (const auto& knob : knobs)
    {
        if (! knob->isVisible() || ! knob->getBounds().contains (position))
            continue;
        const auto area = knob->getBounds().toFloat();
        // The whole box answers to the position, but the area returned is shrunk to the drawn art:
        // a 60 pixel box at two thirds gives 40.
        const auto shrunk = area.withSizeKeepingCentre (area.getWidth() * knob->getArtScale(), area.getHeight() * knob->getArtScale());
        juce::String id;
        switch (knob->getField())
        {
            case StripField::gain: id = byLook ("mixer.master.trim", "mixer.group.gain", "mixer.strip.gain"); break;
            case StripField::eqHi: id = "mixer.strip.eq-hi"; break;
            case StripField::eqHiMid: id = "mixer.strip.eq-hi-mid"; break;
            case StripField::eqLoMid: id = "mixer.strip.eq-lo-mid"; break;
            case StripField::eqLow: id = "mixer.strip.eq-low"; break;
            case StripField::comp: id = look == masterLook ? "mixer.master.comp" : "mixer.strip.comp"; break;
            case StripField::fader: break;
        }
        return { id, roundedOut (shrunk) };
    }

    if (fader->isVisible() && fader->getBounds().contains (position))
        return { byLook ("mixer.master.fader", "mixer.group.fader", "mixer.strip.fader"), fader->getBounds() };

    const auto region = hitTestControl (position);
    juce::String id;
    switch (region)
    {
        case fx: id = byLook ("mixer.master.fx", "mixer.group.fx", "mixer.strip.fx"); break;
        case meter: id = look == masterLook ? "mixer.master.meter" : "mixer.strip.meter"; break;
        case runStop: id = "mixer.master.run-stop"; break;
        case groupMinus: id = "mixer.strip.group-minus"; break;
        case groupPlus: id = "mixer.strip.group-plus"; break;
        case groupDisplay: id = "mixer.strip.group-lcd"; break;
        // In the master look the name plate, mute and solo regions are empty and hitTestControl()
        // cannot return them, so the first id in these three cases does not come into use.
        case namePlate: id = byLook ("mixer.strip.name", "mixer.group.name", "mixer.strip.name"); break;
        case mute: id = byLook ("mixer.strip.mute", "mixer.group.mute", "mixer.strip.mute"); break;
        case solo: id = byLook ("mixer.strip.solo", "mixer.group.solo", "mixer.strip.solo"); break;
        case none: break;
    }
    if (region != none)
        return { id, roundedOut (regionBounds (region)) };

    // The number is not a click region, so hitTestControl() does not know it and it is tested on
    // its own, after the regions. The master shows no number and is left out.
    if (look != masterLook && numberBounds().contains (position.toFloat()))
        return { byLook ("", "mixer.group.number", "mixer.strip.number"), roundedOut (numberBounds()) };
    return {};
}
} // namespace tulo
