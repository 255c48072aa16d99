#include "ui/mixer/MixerStripComponent.h"

#include "edit/MixerStripCommands.h"
#include "ui/face/MidiAssignOverlay.h"
#include "ui/face/assets/MachineAssets.h"
#include "ui/mixer/AssignTargets.h"

namespace tulo
{
namespace
{
    struct KnobPlace
    {
        StripField field;
        float cx, cy, r;
    };

    // Knob centres and radii on the pictures, in the order the row is built.
    constexpr std::array<KnobPlace, 6> channelKnobs { { { StripField::gain, 0.398658f, 0.079063f, 0.105705f },
                                                        { StripField::comp, 0.397987f, 0.166963f, 0.105705f },
                                                        { StripField::eqHi, 0.397651f, 0.257948f, 0.105705f },
                                                        { StripField::eqHiMid, 0.397651f, 0.319751f, 0.105705f },
                                                        { StripField::eqLoMid, 0.398322f, 0.381198f, 0.105705f },
                                                        { StripField::eqLow, 0.396644f, 0.442408f, 0.105705f } } };
    constexpr std::array<KnobPlace, 2> masterKnobsLight { { { StripField::gain, 0.508117f, 0.175326f, 0.103896f },
                                                            { StripField::comp, 0.50487f, 0.276691f, 0.103896f } } };
    constexpr std::array<KnobPlace, 2> masterKnobsDark { { { StripField::gain, 0.508117f, 0.177106f, 0.103896f },
                                                           { StripField::comp, 0.508117f, 0.279062f, 0.103896f } } };
    constexpr float masterKnobSpacing = 0.101365f;

    struct FaderPlace
    {
        float x, top, bottom;
    };
    constexpr FaderPlace padFader { 0.627517f, 0.612989f, 0.821471f };
    constexpr FaderPlace groupFader { 0.627517f, 0.554448f, 0.817082f };
    constexpr FaderPlace masterFaderLight { 0.603896f, 0.560973f, 0.823606f };
    constexpr FaderPlace masterFaderDark { 0.608766f, 0.563167f, 0.828944f };
    constexpr float capHeight = 0.0569395f;

    const juce::Rectangle<float> numberRect { 0.667785f, 0.019573f, 0.265101f, 0.024911f };
    const juce::Rectangle<float> groupTextRect { 0.144295f, 0.505338f, 0.728188f, 0.029063f };
    const juce::Rectangle<float> muteLedRect { 0.288591f, 0.893238f, 0.080537f, 0.014235f };
    const juce::Rectangle<float> soloLedRect { 0.627517f, 0.893238f, 0.080537f, 0.014235f };
    const auto masterChainLight = juce::Rectangle<float>::leftTopRightBottom (0.159091f, 0.362989f, 0.863636f, 0.392645f);
    const auto masterChainDark = juce::Rectangle<float>::leftTopRightBottom (0.152597f, 0.366548f, 0.866883f, 0.396797f);

    const juce::Colour labelLight (0xff241e1a);
    const juce::Colour labelDark (0xffb9b2ab);
    const juce::Colour lcdText (0xff1a3a35);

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
        const auto corners = [] (float x1, float y1, float x2, float y2)
        { return juce::Rectangle<float>::leftTopRightBottom (x1, y1, x2, y2); };
        const bool master = look == S::masterLook;
        const bool pad = look == S::padLook;
        switch (region)
        {
            case S::fx:
                return master ? corners (0.097403f, 0.352313f, 0.925325f, 0.404508f) : corners (0.671141f, 0.058126f, 0.936242f, 0.107355f);
            case S::meter:
                if (pad)
                    return corners (0.144295f, 0.597865f, 0.352349f, 0.83452f);
                return master ? corners (0.11039f, 0.532622f, 0.344156f, 0.844009f) : corners (0.127517f, 0.524318f, 0.369128f, 0.835706f);
            case S::groupMinus:
                return pad ? juce::Rectangle<float> (0.09396f, 0.553381f, 0.157718f, 0.027283f) : juce::Rectangle<float>();
            case S::groupPlus:
                return pad ? juce::Rectangle<float> (0.765101f, 0.553381f, 0.157718f, 0.027283f) : juce::Rectangle<float>();
            case S::groupDisplay:
                return pad ? juce::Rectangle<float> (0.080537f, 0.494069f, 0.855705f, 0.052194f) : juce::Rectangle<float>();
            case S::namePlate:
                return master ? juce::Rectangle<float>() : juce::Rectangle<float> (0.077181f, 0.909846f, 0.838926f, 0.051601f);
            case S::mute:
                return master ? juce::Rectangle<float>() : juce::Rectangle<float> (0.201342f, 0.852313f, 0.251678f, 0.040925f);
            case S::solo:
                return master ? juce::Rectangle<float>() : juce::Rectangle<float> (0.543624f, 0.852313f, 0.258389f, 0.040925f);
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
        if (look == MixerStripComponent::padLook)
            return { 21, 0.225807f, 0.435483f, 0.596773f, 0.806454f, 0.065163f, 0.027568f, 0.042357f };
        if (look == MixerStripComponent::groupLook)
            return { 27, 0.249997f, 0.430556f, 0.597220f, 0.777775f, 0.080000f, 0.020951f, 0.031941f };
        return { 27, 0.249998f, 0.430555f, 0.597221f, 0.777778f, 0.080000f, 0.020951f, 0.031941f };
    }

    void drawFitted (juce::Graphics& g, const juce::String& text, const juce::Font& font, juce::Rectangle<float> area, juce::Colour colour)
    {
        g.setFont (font);
        g.setColour (colour);
        g.drawText (MixerStripComponent::fitText (text, font, area.getWidth()), area.toNearestInt(), juce::Justification::centred, false);
    }

    juce::Rectangle<int> roundedOut (juce::Rectangle<float> area) { return area.getSmallestIntegerContainer(); }
} // namespace

MixerStripComponent::MixerStripComponent()
{
    meterComponent = std::make_unique<MixerMeterComponent>();
    addAndMakeVisible (*meterComponent);

    fader = createFader();
    fader->setLookAndFeel (&faderLookAndFeel);
    fader->onDragStart = [this]
    {
        if (onFaderGestureStart)
            onFaderGestureStart (faderGain());
    };
    fader->onValueChange = [this]
    {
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
    for (auto& knob : knobs)
        removeChildComponent (knob.get());
    knobs.clear();

    const auto addKnob = [this] (StripField field)
    {
        auto knob = createKnob (field, look);
        auto* raw = knob.get();
        raw->onDragStart = [this, raw]
        {
            if (onKnobGestureStart)
                onKnobGestureStart (raw->getField(), static_cast<float> (raw->getValue()));
        };
        raw->onValueChange = [this, raw]
        {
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

    if (look == masterLook)
        for (const auto& place : masterKnobsLight)
            addKnob (place.field);
    else
        for (const auto& place : channelKnobs)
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

void MixerStripComponent::applyFaderDefault()
{
    fader->setDoubleClickReturnValue (true, faderGainToPosition (1.0f, currentLaw()));
}

void MixerStripComponent::placeFaderAt (float gain)
{
    if (! fader->isHeldByMouse())
        fader->setValue (faderGainToPosition (gain, currentLaw()), juce::dontSendNotification);
}

void MixerStripComponent::setTarget (int newLook, const MixerStripRef& newRef)
{
    if (newLook == look && newRef.kind == ref.kind && newRef.index == ref.index)
        ref = newRef;
    else
    {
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
    resized();
    repaint();
}

void MixerStripComponent::setState (const StripState& newState)
{
    state = newState;
    for (const auto& knob : knobs)
    {
        if (knob->isHeldByMouse())
            continue;
        float value = 0.0f;
        switch (knob->getField())
        {
            case StripField::gain: value = look == padLook ? state.padGain : state.gainDb; break;
            case StripField::eqHi: value = state.eqHiDb; break;
            case StripField::eqHiMid: value = state.eqHiMidDb; break;
            case StripField::eqLoMid: value = state.eqLoMidDb; break;
            case StripField::eqLow: value = state.eqLowDb; break;
            case StripField::comp: value = state.comp; break;
            case StripField::fader: value = state.faderField; break;
        }
        knob->setValue (value, juce::dontSendNotification);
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
    applyFaderDefault();
    placeFaderAt (state.faderGain);
    resized();
    repaint();
}

void MixerStripComponent::setBackgroundImage (const juce::Image& image)
{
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
    const bool useSlot = deskSlot >= 0 && look != masterLook;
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
        if (spot.region == runStop)
        {
            spot.hotspot.target = look == masterLook ? runStopTarget() : ControlAddress();
            continue;
        }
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
    if (w <= 0.0f || h <= 0.0f)
        return {};
    if (region == runStop)
    {
        if (look != masterLook)
            return {};
        const auto side = 0.04745f * h;
        const auto ledGap = 0.003559f * h;
        const auto led = 0.010676f * h;
        const auto top = 0.844009f * h;
        const auto bottom = 0.925267f * h;
        const auto y = top + led + ledGap + juce::jmax (0.0f, (bottom - top - (ledGap + led + side)) / 2.0f);
        return { w / 2.0f - side / 2.0f, y, side, side };
    }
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
        const auto area = regionBounds (region);
        if (area.getWidth() > 0.0f && area.getHeight() > 0.0f && point.x >= area.getX() && point.x < area.getRight()
            && point.y >= area.getY() && point.y < area.getBottom())
            return region;
    }
    return none;
}

juce::Rectangle<int> MixerStripComponent::screenRectOf (Region region) const
{
    return localAreaToGlobal (regionBounds (region).toNearestInt());
}

//==============================================================================
bool MixerStripComponent::nudge (StripField field, int direction, bool fine)
{
    auto* control = controlFor (field);
    if (control == nullptr || direction == 0 || isInteracting())
        return false;
    const auto minimum = control->getMinimum();
    const auto maximum = control->getMaximum();
    auto step = (juce::jmax (maximum, minimum) - minimum) * (fine ? 0.001 : 0.01);
    if (direction < 1)
        step = -step;
    const auto value = juce::jlimit (minimum, juce::jmax (maximum, minimum), control->getValue() + step);
    if (value != control->getValue())
    {
        const juce::Slider::ScopedDragNotification gesture (*control);
        control->setValue (value, juce::sendNotificationSync);
    }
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
    if (! event.mods.isLeftButtonDown() || event.mods.isRightButtonDown() || event.mouseWasDraggedSinceMouseDown())
        return;
    dispatch (hitTestControl (event.getPosition()));
}

void MixerStripComponent::dispatch (Region region)
{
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
        const auto f = h / juce::jmax (w, 1.0f) * spacing * 0.5f;
        const auto s = juce::jmin (f, 2.0f * place.r) * w;
        knob.setBounds (juce::Rectangle<float> (place.cx * w - s, place.cy * h - s, 2.0f * s, 2.0f * s).toNearestInt());
        knob.setArtScale (s > 0.0f ? juce::jlimit (0.05f, 1.0f, w * place.r / s) : 1.0f);
    };

    if (look == masterLook)
    {
        const auto& places = darkMode ? masterKnobsDark : masterKnobsLight;
        for (const auto& place : places)
            if (auto* knob = findKnob (place.field))
                placeKnob (*knob, place, masterKnobSpacing);
    }
    else
    {
        for (const auto& place : channelKnobs)
        {
            auto spacing = 1.0f;
            for (const auto& other : channelKnobs)
                if (other.field != place.field)
                    spacing = juce::jmin (spacing, std::abs (place.cy - other.cy));
            if (auto* knob = findKnob (place.field))
                placeKnob (*knob, place, spacing);
        }
    }

    const auto& track = look == padLook     ? padFader
                        : look == groupLook ? groupFader
                        : darkMode          ? masterFaderDark
                                            : masterFaderLight;
    const auto k = capHeight * h;
    const auto artWidth = look == masterLook ? 308.0f : 298.0f;
    const auto capWidth = juce::jmax (58.0f / artWidth * w, 0.453125f * k);
    fader->setCapHalfHeight (k / 2.0f);
    fader->setBounds (juce::Rectangle<float> (track.x * w - capWidth / 2.0f, track.top * h - k / 2.0f, capWidth, (track.bottom - track.top) * h + k)
                          .toNearestInt());

    meterComponent->setBounds (regionBounds (meter).toNearestInt());
}

juce::String MixerStripComponent::fitText (const juce::String& text, const juce::Font& font, float width)
{
    if (text.isEmpty() || font.getStringWidthFloat (text) <= width)
        return text;
    const juce::String ellipsis ("...");
    auto shortened = text;
    while (shortened.isNotEmpty() && font.getStringWidthFloat (shortened + ellipsis) > width)
        shortened = shortened.dropLastCharacters (1);
    return shortened + ellipsis;
}

void MixerStripComponent::paint (juce::Graphics& g)
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    if (w <= 0.0f || h <= 0.0f || ! MachineAssets::loaded())
        return;
    const auto bounds = getLocalBounds().toFloat();

    if (backgroundImage.isValid())
        g.drawImage (backgroundImage, bounds);
    else
    {
        const auto& picture = look == masterLook  ? MachineAssets::mixerMasterStrip (darkMode)
                              : look == groupLook ? MachineAssets::mixerStripGroup (darkMode)
                                                  : MachineAssets::mixerStrip (darkMode);
        if (picture.isValid())
        {
            g.setImageResamplingQuality (juce::Graphics::mediumResamplingQuality);
            g.drawImage (picture, bounds);
        }
    }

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

    const auto labelColour = darkMode ? labelDark : labelLight;
    if (look != masterLook)
    {
        const auto number = numberBounds();
        drawFitted (g, state.numberText, MachineAssets::europaFont (number.getHeight() * 0.72f), number, labelColour);
        const auto plate = regionBounds (namePlate);
        drawFitted (g, state.nameText, MachineAssets::timegoingFont (plate.getHeight() * 0.55f), plate, labelColour);
        if (look == padLook)
        {
            const auto groupArea = scaled (groupTextRect, w, h);
            drawFitted (g, state.groupText, MachineAssets::lcdFont (groupArea.getHeight() * 0.52f), groupArea, lcdText);
        }

        const auto& led = MachineAssets::soloMuteLed();
        if (led.isValid())
        {
            g.setImageResamplingQuality (juce::Graphics::mediumResamplingQuality);
            if (state.muted)
                g.drawImage (led, scaled (muteLedRect, w, h));
            if (state.soloed)
                g.drawImage (led, scaled (soloLedRect, w, h));
        }
        return;
    }

    const auto chainArea = scaled (darkMode ? masterChainDark : masterChainLight, w, h);
    drawFitted (g, state.chainText.isEmpty() ? juce::String ("ADD FX") : state.chainText,
                MachineAssets::lcdFont (chainArea.getHeight() * 0.52f), chainArea, lcdText);

    const auto button = regionBounds (runStop);
    const auto side = button.getWidth();
    const auto ledSide = 0.010676f * h;
    MachineAssets::drawLed (g, { button.getX() + side / 2.0f - ledSide / 2.0f, button.getY() - 0.003559f * h - ledSide, ledSide, ledSide }, state.running);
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
        g.drawImage (icon, { button.getX() + 0.3f * side, button.getY() + 0.3f * side, 0.4f * side, side - 0.6f * side }, juce::RectanglePlacement::stretchToFit, true);
    }
}

void MixerStripComponent::paintOverChildren (juce::Graphics& g)
{
    if (state.dimmed)
        g.fillAll (juce::Colours::black.withAlpha (static_cast<juce::uint8> (64)));
    if (assignController == nullptr || ! assignController->isAssignMode())
        return;

    for (const auto& knob : knobs)
    {
        const auto q = static_cast<float> (juce::jmin (knob->getWidth(), knob->getHeight())) * knob->getArtScale() / 2.0f;
        const auto centre = knob->getBounds().toFloat().getCentre();
        const auto area = juce::Rectangle<float> (2.54f * q, 2.54f * q).withCentre ({ centre.x, centre.y + 0.22f * q });
        drawMidiAssignOverlay (g, area, knob->assignLabel, knob->assignState, 1);
    }
    drawMidiAssignOverlay (g, fader->getBounds().toFloat(), fader->assignLabel, fader->assignState, 0);
    for (const auto& spot : hotspots)
    {
        const auto area = regionBounds (spot.region);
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
        if (look == groupLook)
            return juce::String (groupId) + "#" + juce::String (ref.index);
        return juce::String (padId);
    };

    for (const auto& knob : knobs)
    {
        if (! knob->isVisible() || ! knob->getBounds().contains (position))
            continue;
        const auto area = knob->getBounds().toFloat();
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
        case namePlate: id = byLook ("mixer.strip.name", "mixer.group.name", "mixer.strip.name"); break;
        case mute: id = byLook ("mixer.strip.mute", "mixer.group.mute", "mixer.strip.mute"); break;
        case solo: id = byLook ("mixer.strip.solo", "mixer.group.solo", "mixer.strip.solo"); break;
        case none: break;
    }
    if (region != none)
        return { id, roundedOut (regionBounds (region)) };

    if (look != masterLook && numberBounds().contains (position.toFloat()))
        return { byLook ("", "mixer.group.number", "mixer.strip.number"), roundedOut (numberBounds()) };
    return {};
}
} // namespace tulo
