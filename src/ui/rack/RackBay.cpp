/*
 * Runs one bay of the effects rack: it wires the bay's controls to the host, shows the effect in
 * that slot and lays the controls out. A bay has two sets of controls, a plain row and a faceplate
 * with its face buttons, all children of the shared strip. The constructor binds both sets once,
 * rebuild() then chooses which is visible from the host's slot tree, and layOut() places the
 * visible set, so it has to run after rebuild(). User actions go to the host with the bay's
 * number, and wet/dry slider drags go through the shared drag object.
 */
#include "ui/rack/RackBay.h"

#include "effects/Effect.h"
#include "effects/EffectCatalogue.h"
#include "effects/EffectType.h"
#include "hosting/HostedEffect.h"
#include "state/Identifiers.h"
#include "ui/face/ButtonComponent.h"
#include "ui/face/assets/MachineAssets.h"
#include "ui/rack/EffectsRackComponent.h"
#include "ui/rack/FaceplateSpec.h"
#include "ui/rack/RackColours.h"

#include <algorithm>

namespace tulo
{
namespace
{
    using rack::accentBlue;
    using rack::bypassOrange;
    using rack::clamped;
    using rack::dimGrey;
    using rack::textGrey;
    // Width over height for a hosted plate, and the fallback for a faceplate without a usable
    // picture: a plate 828 wide becomes about 148 high.
    constexpr float hostedAspect = 5.593f;

    // A slot without the property counts as fully wet, and a stored value outside 0 to 1 is
    // limited to that range.
    float wetDryOf (const juce::ValueTree& slot)
    {
        return juce::jlimit (0.0f, 1.0f, static_cast<float> (slot.getProperty (ids::wetDry, 1.0f)));
    }

    // Visibility has to be tested because layOut() places one set of controls at a time and the
    // hidden set keeps its old bounds. The point is in the strip's coordinates, like the bounds.
    bool shownAt (const juce::Component& c, juce::Point<int> point) { return c.isVisible() && c.getBounds().contains (point); }
} // namespace

// The callbacks bound here capture this, so the bay must stay at the same address for as long as
// its controls can call back.
RackBay::RackBay (int bayToShow, RackBayHost& hostToUse, RackSliderDrag& dragToUse, juce::Component& stripToUse)
    : bay (bayToShow), host (hostToUse), drag (dragToUse), strip (stripToUse), indexLabel ("n" + juce::String (bay), juce::String (bay + 1)), wetDryLabel ("wdl" + juce::String (bay), "W/D"), presetChip ("Preset", [this]
                                                                                                                                                                                                           { host.showPresetMenuForSlot (bay); })
{
    faceUp = std::make_unique<ButtonComponent> (ButtonType::button);
    faceDown = std::make_unique<ButtonComponent> (ButtonType::button);
    faceRemove = std::make_unique<ButtonComponent> (ButtonType::redButton);
    faceUp->setIcon (&MachineAssets::rackArrowUp);
    faceDown->setIcon (&MachineAssets::rackArrowDown);
    faceRemove->setIcon (&MachineAssets::rackRemove);
    bindRow();
    bindFaceplate();
    bindHostedFaceplate();
}

RackBay::~RackBay() = default;

// Wires the plain row and also the face buttons and preset chip. Row controls are added visible
// and the face ones hidden, but that only holds until rebuild() sets visibility for both.
void RackBay::bindRow()
{
    indexLabel.setJustificationType (juce::Justification::centred);
    strip.addAndMakeVisible (indexLabel);
    nameButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff333333));
    for (auto* button : { &nameButton, &bypassButton, &removeButton, &upButton, &downButton, &presetButton })
        strip.addAndMakeVisible (*button);
    nameButton.onClick = [this]
    { host.selectSlot (bay); };
    bypassButton.onClick = [this]
    { host.toggleBypass (bay); };
    removeButton.onClick = [this]
    { host.removeSlot (bay); };
    upButton.onClick = [this]
    { host.moveSlot (bay, -1); };
    downButton.onClick = [this]
    { host.moveSlot (bay, 1); };
    presetButton.onClick = [this]
    { host.showPresetMenuForSlot (bay); };

    // The face buttons do nothing while a playing mix is shown.
    faceUp->onPress = [this]
    {
        if (host.faceButtonsLive())
            host.moveSlot (bay, -1);
    };
    faceDown->onPress = [this]
    {
        if (host.faceButtonsLive())
            host.moveSlot (bay, 1);
    };
    faceRemove->onPress = [this]
    {
        if (host.faceButtonsLive())
            host.removeSlot (bay);
    };
    strip.addChildComponent (*faceUp);
    strip.addChildComponent (*faceDown);
    strip.addChildComponent (*faceRemove);
    strip.addChildComponent (presetChip);

    wetDrySlider.setRange (0.0, 1.0);
    // Keeps a surrounding viewport from scrolling by drag while the slider is being dragged.
    wetDrySlider.setViewportIgnoreDragFlag (true);
    // The drag edits the effect it began on, whatever the bay shows by its release.
    wetDrySlider.onDragStart = [this]
    {
        auto edit = host.chainEdit();
        // rebuild() compares this id with the effect then in the bay to decide whether the drag
        // may go on.
        edit.instanceId = host.slotInstanceId (bay);
        edit.wetDry = true;
        drag.begin (wetDrySlider, edit);
    };
    wetDrySlider.onValueChange = [this]
    { drag.moved (wetDrySlider); };
    wetDrySlider.onDragEnd = [this]
    { drag.end (wetDrySlider); };
    strip.addAndMakeVisible (wetDrySlider);
    wetDryLabel.setColour (juce::Label::textColourId, juce::Colour (dimGrey));
    strip.addAndMakeVisible (wetDryLabel);
}

// Wires the faceplate for effects that have a layout. The plate keeps no slot state of its own for
// bypass, meter or mode: it asks through these getters, so it gets what the host shows at that
// moment. Knob gestures pass on the plate's disabled state, leaving it to the host what a
// read-only plate may do.
void RackBay::bindFaceplate()
{
    // A reference to the member, so the lambdas that capture it by reference stay valid after this
    // method returns.
    auto& plate = faceplate;
    plate.setViewportIgnoreDragFlag (true);
    plate.getInstanceId = [this]
    { return host.slotInstanceId (bay); };
    plate.onBackgroundClicked = [this]
    { host.selectSlot (bay); };
    plate.onBypassClicked = [this]
    { host.toggleBypass (bay); };
    plate.isBypassed = [this]
    { return static_cast<bool> (host.shownSlotTree (bay).getProperty (ids::bypass, false)); };
    plate.getMeterLevel = [this]
    { return host.gainReductionDb (bay); };
    plate.getSidechainText = [this]
    { return host.sidechainText (bay); };
    plate.onSidechainClicked = [this] (juce::Rectangle<int> area)
    { host.showFaceplateSidechainMenu (bay, area); };
    plate.getModeIndex = [this]
    { return host.modeIndexOf (bay); };
    plate.onModeSelected = [this] (int mode)
    { host.modeSelected (bay, mode); };
    plate.getChoiceText = [this]
    { return choiceText; };
    plate.onChoiceClicked = [this] (juce::Rectangle<int> area)
    { host.showFaceplateEnumMenu (bay, area); };
    plate.onKnobDragStarted = [this, &plate] (const FaceplateKnobSpec& knob, float value)
    { host.beginGesture (bay, plate.isDisabled(), knob.role, knob.paramId, value); };
    plate.onKnobValueChanged = [this, &plate] (const FaceplateKnobSpec&, float value)
    { host.changeGesture (plate.isDisabled(), value); };
    plate.onKnobDragEnded = [this, &plate] (const FaceplateKnobSpec&, float value)
    { host.endGesture (bay, plate.isDisabled(), value); };
    plate.onGestureCancelled = [this]
    { host.cancelGesture(); };
    strip.addChildComponent (plate);
    // Later children are placed in front, so without this the plate would cover the face buttons
    // and chip wherever their bounds overlap.
    plate.toBack();
}

// Wires the plate for hosted plugins to the same host gestures as the other faceplate; in addition
// it needs the live effect, its latency, the plugin editor and a parameter menu for each knob.
void RackBay::bindHostedFaceplate()
{
    auto& hosted = hostedFaceplate;
    hosted.setViewportIgnoreDragFlag (true);
    hosted.getInstanceId = [this]
    { return host.slotInstanceId (bay); };
    hosted.getEffect = [this]
    { return host.liveEffectOf (bay); };
    hosted.getSlotState = [this]
    { return host.shownSlotTree (bay); };
    hosted.getMeterLevel = [this]
    { return host.gainReductionDb (bay); };
    hosted.isBypassed = [this]
    { return static_cast<bool> (host.shownSlotTree (bay).getProperty (ids::bypass, false)); };
    hosted.onBackgroundClicked = [this]
    { host.selectSlot (bay); };
    hosted.onBypassClicked = [this]
    { host.toggleBypass (bay); };
    // One knob position is reserved for wet/dry; every other position edits the parameter named by
    // its id.
    const auto editOf = [] (int knob)
    { return knob == HostedFaceplateComponent::wetDryPosition ? FaceplateKnobSpec::wetDry : FaceplateKnobSpec::parameter; };
    hosted.onKnobDragStarted = [this, &hosted, editOf] (int knob, const juce::String& paramId, float value)
    { host.beginGesture (bay, hosted.isDisabled(), editOf (knob), paramId, value); };
    hosted.onKnobDragged = [this, &hosted] (int, const juce::String&, float value)
    { host.changeGesture (hosted.isDisabled(), value); };
    hosted.onKnobDragEnded = [this, &hosted] (int, const juce::String&, float value)
    { host.endGesture (bay, hosted.isDisabled(), value); };
    hosted.onDragCancelled = [this]
    { host.cancelGesture(); };
    hosted.getLatency = [this]
    {
        HostedFaceplateComponent::LatencyReading reading;
        // The cast gives null when the bay has no live effect or one that is not hosted, and the
        // reading then keeps its default values.
        if (const auto* probe = dynamic_cast<const HostedEffect*> (host.liveEffectOf (bay)))
        {
            // Without a plugin instance the latency reads 0 samples.
            reading.samples = probe->hasPluginInstance() ? probe->latencySamples() : 0;
            // The rate reads 0.0 while maxBlockSize is 0, whatever sampleRate holds.
            reading.sampleRate = probe->maxBlockSize > 0 ? probe->sampleRate : 0.0;
        }
        return reading;
    };
    hosted.onOpenEditor = [this]
    { host.openPluginEditor (bay); };
    hosted.onKnobLcdClicked = [this] (int knob, juce::Rectangle<int> area)
    { host.showHostedKnobParamMenu (bay, knob, area); };
    strip.addChildComponent (hosted);
    hosted.toBack();
}

// Both plates get the controller, since the next rebuild() may show either one.
void RackBay::setMidiAssignController (MidiAssignController* controller)
{
    faceplate.setMidiAssignController (controller);
    hostedFaceplate.setMidiAssignController (controller);
}

// The plate fetches this text through getChoiceText, so storing it is not enough without a
// repaint. The next rebuild() that shows a faceplate replaces it with the host's text.
void RackBay::showChoice (const juce::String& text)
{
    choiceText = text;
    faceplate.repaint();
}

// Menus open from the chip when a faceplate shows it, and otherwise from the row's button.
juce::Component& RackBay::presetMenuAnchor() { return presetChip.isVisible() ? static_cast<juce::Component&> (presetChip) : presetButton; }

//==============================================================================
void RackBay::rebuild (bool readOnly, bool selected)
{
    // The slot decides between three looks: an empty bay, a plain row, or a plate, which is either
    // a faceplate with a layout or the hosted one.
    const auto tree = host.shownSlotTree (bay);
    const auto exists = tree.isValid();
    // Type 0 covers both an empty bay and a slot whose key gives no known type. The second still
    // gets a row, labelled with the raw key and without a preset button.
    const auto type = exists ? static_cast<int> (effectCatalogue::typeForKey (tree.getProperty (ids::effectType).toString())) : 0;
    const auto* spec = type != 0 ? faceplateLayouts::specFor (type) : nullptr;
    const auto hosted = type == static_cast<int> (EffectType::hostedPlugin);
    const auto faced = spec != nullptr || hosted;
    const auto row = exists && ! faced;

    // A wet/dry drag whose effect no longer shows here, editable, ends now as its release
    // would; one that still does goes on, its thumb where the hand holds it.
    auto dragging = drag.isOn (wetDrySlider);
    // Reverb counts as gone because its row has no wet/dry slider. This must come before the
    // slider is given a value or hidden below: once the old drag is finished, the slider is free
    // to take the new effect's value.
    if (dragging && (readOnly || ! row || type == static_cast<int> (EffectType::reverb) || host.slotInstanceId (bay) != drag.getEdit().instanceId))
    {
        drag.finish();
        dragging = false;
    }

    if (exists)
    {
        nameButton.setButtonText (type != 0 ? effectCatalogue::brandedName (static_cast<EffectType> (type)) : tree.getProperty (ids::effectType).toString());
        nameButton.setColour (juce::TextButton::textColourOffId, juce::Colour (selected ? accentBlue : textGrey));
        bypassButton.setColour (juce::TextButton::textColourOffId, juce::Colour (static_cast<bool> (tree.getProperty (ids::bypass, false)) ? bypassOrange : dimGrey));
        // With a notification, onValueChange would pass the stored value to the drag object as if
        // the user had moved the thumb.
        if (! dragging)
            wetDrySlider.setValue (wetDryOf (tree), juce::dontSendNotification);
    }

    faceplate.setSpec (spec);
    faceplate.setEffectKey (type != 0 ? effectCatalogue::keyFor (static_cast<EffectType> (type)) : juce::String());
    faceplate.updateModeVisibility();
    faceplate.setVisible (spec != nullptr);
    if (spec != nullptr)
    {
        faceplate.setDisabled (readOnly);
        const auto effectType = static_cast<EffectType> (type);
        // When the slot has no such child the tree is invalid, and reading from it yields the
        // fallback, so the knobs show their defaults.
        const auto params = tree.getChildWithName (ids::effectParams);
        const auto stored = [&params] (const juce::String& id, float fallback)
        { return static_cast<float> (params.getProperty (juce::Identifier (id), fallback)); };
        const auto defaultOf = [effectType] (const juce::String& id, float fallback)
        {
            const auto* descriptor = effectCatalogue::findParamDescriptor (effectType, id);
            return descriptor != nullptr ? descriptor->defaultValue : fallback;
        };
        for (int k = 0; k < static_cast<int> (spec->knobs.size()); ++k)
        {
            const auto& knob = spec->knobs[static_cast<size_t> (k)];
            if (knob.role == FaceplateKnobSpec::wetDry)
            {
                // An interval of 0 makes the knob continuous; its default is fully wet.
                faceplate.setKnobRange (k, 0.0, 1.0, 1.0, 0.0);
                faceplate.setKnobValue (k, wetDryOf (tree));
            }
            else if (knob.role == FaceplateKnobSpec::dryWet)
            {
                // One knob stands for two stored levels, showing the wet share w / (d + w): dry
                // 0.5 and wet 1.5 give 0.75. The default position is derived in the same way from
                // the two default levels. When both levels are 0 the position is 0, which avoids
                // dividing by zero.
                const auto d0 = defaultOf ("dry", 1.0f), w0 = defaultOf ("wet", 1.0f);
                const auto fallback = w0 + d0 > 0.0f ? juce::jlimit (0.0f, 1.0f, w0 / (w0 + d0)) : 0.0f;
                faceplate.setKnobRange (k, 0.0, 1.0, fallback, 0.0);
                const auto d = stored ("dry", d0), w = stored ("wet", w0);
                faceplate.setKnobValue (k, d + w > 0.0f ? juce::jlimit (0.0f, 1.0f, w / (d + w)) : 0.0f);
            }
            else if (const auto* found = effectCatalogue::findParamDescriptor (effectType, knob.paramId))
            {
                const auto& descriptor = *found;
                const auto steps = descriptor.choices.size();
                // A parameter with choices snaps to evenly spaced steps: three choices over 0 to 1
                // give an interval of 0.5. With fewer than two choices it is continuous, which
                // also avoids dividing by zero for a single one.
                const auto interval = steps >= 2 ? (descriptor.maxValue - descriptor.minValue) / static_cast<float> (steps - 1) : 0.0f;
                faceplate.setKnobRange (k, descriptor.minValue, descriptor.maxValue, descriptor.defaultValue, interval);
                faceplate.setKnobValue (k, stored (knob.paramId, descriptor.defaultValue));
            }
            else
            {
                // A parameter unknown to the catalogue has no range to offer, so the knob gets a
                // plain 0 to 1, and no value is set for it here.
                faceplate.setKnobRange (k, 0.0, 1.0, 1.0, 0.0);
            }
        }
        faceplate.refreshAssignTargets();
        // Fetched again each time, because the text kept from before may belong to another effect.
        choiceText = host.faceplateEnumText (bay);
        faceplate.repaint();
    }

    hostedFaceplate.setVisible (hosted);
    if (hosted)
    {
        hostedFaceplate.setDisabled (readOnly);
        hostedFaceplate.refresh();
        hostedFaceplate.repaint();
    }

    // The number is shown whenever there is no plate, so an empty bay shows nothing but its
    // number.
    indexLabel.setVisible (! faced);
    nameButton.setVisible (row);
    bypassButton.setVisible (row);
    removeButton.setVisible (row);
    // The first bay has nowhere to move up to and the last nowhere to move down to; the face
    // buttons below follow the same rule.
    upButton.setVisible (row && bay > 0);
    downButton.setVisible (row && bay < EffectsRackComponent::numBays - 1);
    presetButton.setVisible (row && type != 0);
    wetDrySlider.setVisible (row && type != static_cast<int> (EffectType::reverb));
    wetDryLabel.setVisible (row && type != static_cast<int> (EffectType::reverb));
    faceUp->setVisible (faced && bay >= 1);
    faceDown->setVisible (faced && bay < EffectsRackComponent::numBays - 1);
    faceRemove->setVisible (faced);
    presetChip.setVisible (spec != nullptr);

    // The face buttons are absent here because their handlers ask the host on each press whether
    // they are live.
    for (juce::Component* control : { static_cast<juce::Component*> (&presetChip), static_cast<juce::Component*> (&bypassButton),
                                      static_cast<juce::Component*> (&removeButton), static_cast<juce::Component*> (&upButton),
                                      static_cast<juce::Component*> (&downButton), static_cast<juce::Component*> (&presetButton),
                                      static_cast<juce::Component*> (&wetDrySlider) })
        control->setEnabled (! readOnly);
    // The name button only asks the host to select the slot, so it stays usable when the bay is
    // read-only.
    nameButton.setEnabled (true);
}

//==============================================================================
void RackBay::layOut (juce::Rectangle<int> area, bool compact)
{
    // Which plate to place is read from the visibility that rebuild() set; with neither visible,
    // the row is laid out.
    const auto* plate = faceplate.isVisible()         ? static_cast<juce::Component*> (&faceplate)
                        : hostedFaceplate.isVisible() ? static_cast<juce::Component*> (&hostedFaceplate)
                                                      : nullptr;
    if (plate == nullptr)
    {
        auto row = juce::Rectangle<int> (area.getX() + 16, area.getCentreY() - 17, clamped (area.getWidth() - 32), 34);
        // Takes no more than is left, so in a narrow bay the later controls shrink to nothing
        // instead of running out of the row. Hidden controls are cut too, which keeps the others
        // in place: without an up button, the down button does not move.
        const auto cut = [&row] (int width)
        { return row.removeFromLeft (std::min (width, row.getWidth())); };
        indexLabel.setBounds (cut (24));
        nameButton.setBounds (cut (150));
        cut (6);
        bypassButton.setBounds (cut (40));
        cut (4);
        upButton.setBounds (cut (28));
        downButton.setBounds (cut (28));
        cut (4);
        removeButton.setBounds (cut (28));
        cut (8);
        presetButton.setBounds (cut (44));
        cut (10);
        wetDryLabel.setBounds (cut (34));
        // The slider gets what remains. The widths and gaps before it add up to 408, so a bay 1000
        // wide leaves 968 - 408 = 560.
        wetDrySlider.setBounds (row);
        return;
    }

    // The plate takes the proportions of its background picture so that the picture is not
    // distorted. The height test guards the division.
    auto aspect = hostedAspect;
    if (plate == &faceplate)
        if (const auto* spec = faceplate.getSpec())
            if (const auto& picture = resolveFaceplateImage (spec->background); picture.isValid() && picture.getHeight() > 0)
                aspect = static_cast<float> (picture.getWidth()) / static_cast<float> (picture.getHeight());
    const auto bounds = faceplateBoundsIn (area, bay, aspect);
    if (plate == &faceplate)
        faceplate.setBounds (bounds);
    else
        hostedFaceplate.setBounds (bounds);

    // The compact margin is 0.6 percent of the width but at least 4: a width of 1000 gives 6, and
    // 500 gives 3, raised to 4.
    const auto m = compact ? std::max (4, juce::roundToInt (static_cast<float> (area.getWidth()) * 0.006f)) : 16;
    const auto cy = bounds.getY() + bounds.getHeight() / 2;
    // The up button ends 3 above the plate's centre and the down button starts 3 below it; the
    // remove button is centred on it. Their x comes from the bay's edges, not the plate's.
    faceUp->setBounds (area.getX() + m, cy - 30, 28, 27);
    faceDown->setBounds (area.getX() + m, cy + 3, 28, 27);
    faceRemove->setBounds (area.getRight() - m - 28, cy - 13, 28, 27);
    if (plate == &faceplate)
    {
        const auto chipHeight = compact ? 23 : 26;
        // Centres the 96 wide chip over the plate and keeps it 4 away from the bay's edges. The
        // inner max keeps the upper limit from falling below the lower one, which jlimit requires;
        // in a very narrow bay the left edge wins.
        const auto x = juce::jlimit (area.getX() + 4, std::max (area.getX() + 4, area.getRight() - 100), bounds.getCentreX() - 48);
        // The chip sits above the plate: a compact one, 23 high, touches its top edge, while the
        // full one, 26 high and 30 up, leaves a gap of 4.
        presetChip.setBounds (x, bounds.getY() - (compact ? 23 : 30), 96, chipHeight);
    }
}

// Finds the first visible control under a point given in the strip's coordinates. The row and face
// versions of an action share one help id, so the help is the same in either look.
help::HelpTarget RackBay::helpTargetAt (juce::Point<int> position) const
{
    const std::initializer_list<std::pair<const juce::Component*, const char*>> controls {
        { faceUp.get(), "rack.slot-up" },
        { &upButton, "rack.slot-up" },
        { faceDown.get(), "rack.slot-down" },
        { &downButton, "rack.slot-down" },
        { faceRemove.get(), "rack.slot-remove" },
        { &removeButton, "rack.slot-remove" },
        { &presetChip, "rack.slot-preset" },
        { &presetButton, "rack.slot-preset" },
        { &nameButton, "rack.slot-name" },
        { &bypassButton, "effect.bypass" },
    };
    for (const auto& [control, id] : controls)
        if (shownAt (*control, position))
            return { id, control->getBounds() };
    // The slider and its label count as one target, and the area returned covers both.
    if (shownAt (wetDrySlider, position) || shownAt (wetDryLabel, position))
        return { "effect.wet-dry", wetDrySlider.getBounds().getUnion (wetDryLabel.getBounds()) };
    // The plates are not consulted here, so a point on one but outside these controls gives an
    // empty target.
    return {};
}

//==============================================================================
void RackBay::LcdChipButton::mouseUp (const juce::MouseEvent& event)
{
    // Acts on release, so dragging off the chip before letting go cancels the click. During
    // mouseUp the modifiers still include the button being released. The popup test rules out a
    // ctrl-click on macOS, which is a left click too.
    if (isEnabled() && onClick && event.mods.isLeftButtonDown() && ! event.mods.isPopupMenu() && getLocalBounds().contains (event.getPosition()))
        onClick();
}

void RackBay::LcdChipButton::paint (juce::Graphics& g) { EffectsRackComponent::paintLcdChip (g, getLocalBounds(), text, ! isEnabled()); }

// Fits a plate of the given proportions, which must be above zero, into a bay. The first bay's
// plate starts 27 percent down instead of 16.5, and the bottom may pass the bay's edge by 5
// percent of its height.
juce::Rectangle<int> RackBay::faceplateBoundsIn (juce::Rectangle<int> bayArea, int bay, float aspect)
{
    const auto bw = static_cast<float> (bayArea.getWidth()), bh = static_cast<float> (bayArea.getHeight());
    const auto top = static_cast<float> (bayArea.getY()) + bh * (bay == 0 ? 0.27f : 0.165f);
    const auto room = static_cast<float> (bayArea.getBottom()) + bh * 0.05f - top;
    auto width = 0.8284f * bw;
    auto height = width / aspect;
    // When the height does not fit, it is cut and the width follows. For a later bay of 1000 by
    // 200 at the origin and aspect 4, 828.4 wide would be 207.1 high, but the room is 210 - 33 =
    // 177, so the plate becomes 708 by 177 with x at 146.
    if (height > room)
    {
        height = std::max (0.0f, room);
        width = height * aspect;
    }
    const auto x = static_cast<float> (bayArea.getX()) + (bw - width) * 0.5f;
    return { juce::roundToInt (x), juce::roundToInt (top), juce::roundToInt (width), juce::roundToInt (height) };
}
} // namespace tulo
