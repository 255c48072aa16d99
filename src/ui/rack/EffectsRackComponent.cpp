#include "ui/rack/EffectsRackComponent.h"

#include "edit/EditHistory.h"
#include "effects/Effect.h"
#include "effects/EffectCatalogue.h"
#include "effects/SidechainSource.h"
#include "engine/AudioEngine.h"
#include "engine/sequencer/SequencerScheduler.h"
#include "hosting/HostedEffect.h"
#include "hosting/PluginListStore.h"
#include "processor/PluginProcessor.h"
#include "state/MixesModel.h"
#include "state/PadGroupModel.h"
#include "state/PadManager.h"
#include "state/SequencerModel.h"
#include "ui/face/ButtonComponent.h"
#include "ui/face/DragDescriptors.h"
#include "ui/face/assets/MachineAssets.h"
#include "ui/face/help/HelpModeHost.h"
#include "ui/face/help/HelpToggleButton.h"
#include "ui/rack/FaceplateSpec.h"
#include "ui/rack/PadLabels.h"
#include "ui/rack/RackPresets.h"

#include <algorithm>
#include <cmath>

namespace tulo
{
namespace
{
    constexpr juce::uint32 accentBlue = 0xff2796dd, textGrey = 0xffcccccc, dimGrey = 0xff888888, bypassOrange = 0xffe67e22;

    juce::String padCodeOf (int pad) { return padLabels::padCode (pad); }

    float wetDryOf (const juce::ValueTree& slot)
    {
        return juce::jlimit (0.0f, 1.0f, static_cast<float> (slot.getProperty ("wetDry", 1.0f)));
    }

    int descriptorIndex (const Effect& probe, const juce::String& id)
    {
        for (size_t i = 0; i < probe.descriptors.size(); ++i)
            if (probe.descriptors[i].id == id)
                return static_cast<int> (i);
        return -1;
    }
} // namespace

//==============================================================================
EffectsRackComponent::SlotControls::SlotControls (int bay)
    : indexLabel ("n" + juce::String (bay), juce::String (bay + 1)), wetDryLabel ("wdl" + juce::String (bay), "W/D")
{
    faceUp = std::make_unique<ButtonComponent> (ButtonType::button);
    faceDown = std::make_unique<ButtonComponent> (ButtonType::button);
    faceRemove = std::make_unique<ButtonComponent> (ButtonType::redButton);
    faceUp->setIcon (MachineAssets::rackArrowUp());
    faceDown->setIcon (MachineAssets::rackArrowDown());
    faceRemove->setIcon (MachineAssets::rackRemove());
}

EffectsRackComponent::SlotControls::~SlotControls() = default;

//==============================================================================
EffectsRackComponent::EffectsRackComponent (PluginProcessor& owner)
    : processor (owner), sliderDrag (owner.getEffectsController(), owner.getEditHistory())
{
    setComponentID ("effectsRack");
    setWantsKeyboardFocus (true);
    processor.getPadManager().addListener (this);

    rackLookAndFeel.setColour (juce::ComboBox::backgroundColourId, juce::Colour (0xff333333));
    rackLookAndFeel.setColour (juce::ComboBox::textColourId, juce::Colour (textGrey));
    rackLookAndFeel.setColour (juce::ComboBox::outlineColourId, juce::Colour (accentBlue));
    rackLookAndFeel.setColour (juce::Slider::trackColourId, juce::Colour (accentBlue));
    rackLookAndFeel.setColour (juce::Slider::backgroundColourId, juce::Colour (0xff333333));
    rackLookAndFeel.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff333333));
    rackLookAndFeel.setColour (juce::TextButton::textColourOffId, juce::Colour (textGrey));
    rackLookAndFeel.setColour (juce::Label::textColourId, juce::Colour (textGrey));
    setLookAndFeel (&rackLookAndFeel);

    sidechainLabel.setColour (juce::Label::textColourId, juce::Colour (dimGrey));
    addChildComponent (sidechainLabel);
    sidechainBox.addItem ("None", 1);
    for (int pad = 0; pad < 32; ++pad)
        sidechainBox.addItem ("Pad " + padCodeOf (pad), pad + 2);
    for (int group = 1; group <= 32; ++group)
        sidechainBox.addItem ("Group " + juce::String (group), group + 33);
    sidechainBox.onChange = [this]
    { applySidechainFromBox(); };
    addChildComponent (sidechainBox);

    viewport.setScrollBarsShown (true, false);
    viewport.setViewedComponent (&strip, false);
    addAndMakeVisible (viewport);

    for (int bay = 0; bay < numBays; ++bay)
    {
        slots[static_cast<size_t> (bay)] = std::make_unique<SlotControls> (bay);
        bindSlot (bay);
    }

    effects().addListener (this);

    helpButton = std::make_unique<help::HelpToggleButton>();
    addAndMakeVisible (*helpButton);

    bindPicker();
    addChildComponent (picker);
    setVisible (false);
}

EffectsRackComponent::~EffectsRackComponent()
{
    processor.getPadManager().removeListener (this);
    sliderDrag.finish();
    clearInspector();
    history().endTransaction();
    effects().removeListener (this);
    masterReference.clear();
    stopTimer();
    viewport.setViewedComponent (nullptr, false);
    setLookAndFeel (nullptr);
}

EffectsController& EffectsRackComponent::effects() { return processor.getEffectsController(); }
EditHistory& EffectsRackComponent::history() { return processor.getEditHistory(); }
int EffectsRackComponent::overlayMixId() { return processor.getAudioEngine().getScheduler().getDisplayMixId(); }

void EffectsRackComponent::bindSlot (int bay)
{
    auto& s = *slots[static_cast<size_t> (bay)];
    s.indexLabel.setJustificationType (juce::Justification::centred);
    strip.addAndMakeVisible (s.indexLabel);
    s.nameButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff333333));
    for (auto* button : { &s.nameButton, &s.bypassButton, &s.removeButton, &s.upButton, &s.downButton, &s.presetButton })
        strip.addAndMakeVisible (*button);
    s.nameButton.onClick = [this, bay]
    { selectSlot (bay); };
    s.bypassButton.onClick = [this, bay]
    { toggleBypass (bay); };
    s.removeButton.onClick = [this, bay]
    { removeSlot (bay); };
    s.upButton.onClick = [this, bay]
    { moveSlot (bay, -1); };
    s.downButton.onClick = [this, bay]
    { moveSlot (bay, 1); };
    s.presetButton.onClick = [this, bay]
    { showPresetMenuForSlot (bay); };

    // The face buttons do nothing while a playing mix is shown.
    s.faceUp->onPress = [this, bay]
    {
        if (faceButtonsLive())
            moveSlot (bay, -1);
    };
    s.faceDown->onPress = [this, bay]
    {
        if (faceButtonsLive())
            moveSlot (bay, 1);
    };
    s.faceRemove->onPress = [this, bay]
    {
        if (faceButtonsLive())
            removeSlot (bay);
    };
    strip.addChildComponent (*s.faceUp);
    strip.addChildComponent (*s.faceDown);
    strip.addChildComponent (*s.faceRemove);
    s.presetChip.onClick = [this, bay]
    { showPresetMenuForSlot (bay); };
    strip.addChildComponent (s.presetChip);

    s.wetDrySlider.setRange (0.0, 1.0);
    s.wetDrySlider.setViewportIgnoreDragFlag (true);
    // The drag edits the effect it began on, whatever the bay shows by its release.
    s.wetDrySlider.onDragStart = [this, bay, &s]
    {
        auto edit = sliderEdit (slotInstanceId (bay), {});
        edit.wetDry = true;
        sliderDrag.begin (s.wetDrySlider, edit);
    };
    s.wetDrySlider.onValueChange = [this, &s]
    { sliderDrag.moved (s.wetDrySlider); };
    s.wetDrySlider.onDragEnd = [this, &s]
    { sliderDrag.end (s.wetDrySlider); };
    strip.addAndMakeVisible (s.wetDrySlider);
    s.wetDryLabel.setColour (juce::Label::textColourId, juce::Colour (dimGrey));
    strip.addAndMakeVisible (s.wetDryLabel);

    auto& plate = s.faceplate;
    plate.setViewportIgnoreDragFlag (true);
    plate.getInstanceId = [this, bay]
    { return slotInstanceId (bay); };
    plate.onBackgroundClicked = [this, bay]
    { selectSlot (bay); };
    plate.onBypassClicked = [this, bay]
    { toggleBypass (bay); };
    plate.isBypassed = [this, bay]
    { return static_cast<bool> (shownSlotTree (bay).getProperty ("bypass", false)); };
    plate.getMeterLevel = [this, bay]
    { return effects().gainReductionDb (target(), targetIndex, slotInstanceId (bay)); };
    plate.getSidechainText = [this, bay]
    { return sidechainText (bay); };
    plate.onSidechainClicked = [this, bay] (juce::Rectangle<int> area)
    { showFaceplateSidechainMenu (bay, area); };
    plate.getModeIndex = [this, bay]
    { return modeIndexOf (bay); };
    plate.onModeSelected = [this, bay] (int mode)
    { modeSelected (bay, mode); };
    plate.getChoiceText = [&s]
    { return s.choiceText; };
    plate.onChoiceClicked = [this, bay] (juce::Rectangle<int> area)
    { showFaceplateEnumMenu (bay, area); };
    plate.onKnobDragStarted = [this, bay, &plate] (const FaceplateKnobSpec& knob, float value)
    { beginGesture (bay, plate.isDisabled(), knob.role, knob.paramId, value); };
    plate.onKnobValueChanged = [this, &plate] (const FaceplateKnobSpec&, float value)
    { changeGesture (plate.isDisabled(), value); };
    plate.onKnobDragEnded = [this, bay, &plate] (const FaceplateKnobSpec&, float value)
    { endGesture (bay, plate.isDisabled(), value); };
    plate.onGestureCancelled = [this]
    { cancelGesture(); };
    strip.addChildComponent (plate);
    plate.toBack();

    auto& hosted = s.hostedFaceplate;
    hosted.setViewportIgnoreDragFlag (true);
    hosted.getInstanceId = [this, bay]
    { return slotInstanceId (bay); };
    hosted.getEffect = [this, bay]() -> const Effect*
    {
        const auto id = slotInstanceId (bay);
        return id != 0 ? effects().findEffect (target(), targetIndex, id) : nullptr;
    };
    hosted.getSlotState = [this, bay]
    { return shownSlotTree (bay); };
    hosted.getMeterLevel = [this, bay]
    { return effects().gainReductionDb (target(), targetIndex, slotInstanceId (bay)); };
    hosted.isBypassed = [this, bay]
    { return static_cast<bool> (shownSlotTree (bay).getProperty ("bypass", false)); };
    hosted.onBackgroundClicked = [this, bay]
    { selectSlot (bay); };
    hosted.onBypassClicked = [this, bay]
    { toggleBypass (bay); };
    const auto editOf = [] (int knob)
    { return knob == HostedFaceplateComponent::wetDryPosition ? PendingGesture::wetDry : PendingGesture::parameter; };
    hosted.onKnobDragStarted = [this, bay, &hosted, editOf] (int knob, const juce::String& paramId, float value)
    { beginGesture (bay, hosted.isDisabled(), editOf (knob), paramId, value); };
    hosted.onKnobDragged = [this, &hosted] (int, const juce::String&, float value)
    { changeGesture (hosted.isDisabled(), value); };
    hosted.onKnobDragEnded = [this, bay, &hosted] (int, const juce::String&, float value)
    { endGesture (bay, hosted.isDisabled(), value); };
    hosted.onDragCancelled = [this]
    { cancelGesture(); };
    hosted.getLatency = [this, bay]
    {
        HostedFaceplateComponent::LatencyReading reading;
        const auto id = slotInstanceId (bay);
        if (auto* probe = dynamic_cast<HostedEffect*> (id != 0 ? effects().findEffect (target(), targetIndex, id) : nullptr))
        {
            reading.samples = probe->hasPluginInstance() ? probe->latencySamples() : 0;
            reading.sampleRate = probe->maxBlockSize > 0 ? probe->sampleRate : 0.0;
        }
        return reading;
    };
    hosted.onOpenEditor = [this, bay]
    {
        if (onOpenPluginEditor)
            onOpenPluginEditor (targetKind, targetIndex, slotInstanceId (bay));
    };
    hosted.onKnobLcdClicked = [this, bay] (int knob, juce::Rectangle<int> area)
    { showHostedKnobParamMenu (bay, knob, area); };
    strip.addChildComponent (hosted);
    hosted.toBack();
}

void EffectsRackComponent::bindPicker()
{
    picker.modelProvider = [this] (const juce::String& search)
    { return buildRackPickerModel (pickerPlugins, processor.getPluginListStore(), search); };
    picker.isPluginListEmpty = [this]
    { return processor.isStandaloneWrapper(); };
    const auto safe = juce::WeakReference<EffectsRackComponent> (this);
    picker.onBuiltInChosen = [safe] (EffectType type)
    {
        if (auto* rack = safe.get())
            rack->builtInChosen (type);
    };
    picker.onPluginChosen = [safe] (const juce::String& id)
    {
        if (auto* rack = safe.get())
            rack->pluginChosen (id);
    };
    picker.onDismiss = [safe]
    {
        if (auto* rack = safe.get())
            rack->closePicker();
    };
    picker.onFavouriteToggled = [this] (const juce::String& group, const juce::String& name, bool favourite)
    { processor.getPluginListStore().setPluginFavorite (group, name, favourite); };
}

//==============================================================================
void EffectsRackComponent::open()
{
    flashBay = -1;
    flashCountdown = 0;
    resized();
    repaint();
    mixOverlay.select (overlayMixId(), processor.getMixesModel(), targetKind, targetIndex);
    rebuild();
    setVisible (true);
    toFront (true);
    if (isShowing())
        grabKeyboardFocus();
    auto& engine = processor.getAudioEngine();
    lastTriggeredPadSeen = engine.getLastTriggeredPad();
    transportShownRunning = engine.wasLastBlockPlaying();
    soloShown = isTargetSoloed();
    startTimer (timerIntervalMs);
}

void EffectsRackComponent::openForTarget (int kind, int index)
{
    sliderDrag.finish();
    history().endTransaction();
    targetKind = kind;
    targetIndex = index;
    selectedSlot = -1;
    viewport.setViewPosition (0, 0);
    open();
}

void EffectsRackComponent::close()
{
    sliderDrag.finish();
    history().endTransaction();
    closePicker();
    for (auto& s : slots)
        s->hostedFaceplate.setVisible (false);
    stopTimer();
    flashBay = -1;
    flashCountdown = 0;
    setVisible (false);
}

void EffectsRackComponent::revealEffect (juce::int64 instanceId)
{
    const auto bay = dragdrop::indexOfInstance (effects().chainTree (target(), targetIndex), instanceId);
    if (! juce::isPositiveAndBelow (bay, numBays))
        return;
    selectedSlot = bay;
    rebuild();
    scrollToSlot (bay);
    flashBay = bay;
    flashCountdown = flashTicks;
    repaintBay (bay);
}

void EffectsRackComponent::setMidiAssignController (MidiAssignController* controller)
{
    assignController = controller;
    for (auto& s : slots)
    {
        s->faceplate.setMidiAssignController (controller);
        s->hostedFaceplate.setMidiAssignController (controller);
    }
}

//==============================================================================
juce::ValueTree EffectsRackComponent::shownSlotTree (int slot) const
{
    if (mixOverlay.active)
    {
        int count = 0;
        for (const auto& child : mixOverlay.chain)
            if (child.hasType ("effectSlot") && count++ == slot)
                return child;
        return {};
    }
    return processor.getEffectsController().slotTree (target(), targetIndex, slot);
}

juce::int64 EffectsRackComponent::slotInstanceId (int slot) const
{
    const auto tree = shownSlotTree (slot);
    return tree.isValid() ? static_cast<juce::int64> (tree.getProperty ("effectInstanceId", 0)) : 0;
}

int EffectsRackComponent::slotEffectType (int slot) const
{
    const auto tree = shownSlotTree (slot);
    return tree.isValid() ? static_cast<int> (effectCatalogue::typeForKey (tree.getProperty ("effectType").toString())) : 0;
}

void EffectsRackComponent::selectSlot (int slot)
{
    selectedSlot = slotEffectType (slot) != 0 ? slot : -1;
    rebuild();
}

void EffectsRackComponent::showPadChain (int pad)
{
    // A step left open would swallow the edits made on the new pad's chain.
    sliderDrag.finish();
    history().endTransaction();
    targetKind = 0;
    targetIndex = pad;
    selectedSlot = -1;
    flashCountdown = 0;
    resized();
    repaint();
    rebuild();
}

void EffectsRackComponent::scrollToSlot (int slot)
{
    if (viewport.getViewedComponent() == &strip && juce::isPositiveAndBelow (slot, numBays))
        viewport.setViewPosition (0, bayBounds[static_cast<size_t> (slot)].getY());
}

bool EffectsRackComponent::isTargetSoloed() const
{
    const auto& sequencer = processor.getSequencerModel();
    if (targetKind == 0)
        return juce::isPositiveAndBelow (targetIndex, 32) && sequencer.isPadSoloed (targetIndex);
    if (targetKind == 1)
    {
        const auto pads = processor.getPadGroupModel().buildMembership (targetIndex);
        return std::any_of (pads.begin(), pads.end(), [&sequencer] (int pad)
                            { return sequencer.isPadSoloed (pad); });
    }
    return false;
}

bool EffectsRackComponent::canSoloTarget() const
{
    if (targetKind == 0)
        return juce::isPositiveAndBelow (targetIndex, 32);
    return targetKind == 1 && ! processor.getPadGroupModel().buildMembership (targetIndex).empty();
}

void EffectsRackComponent::closePicker()
{
    picker.setVisible (false);
    const auto bay = pendingInsertSlot;
    pendingInsertSlot = -1;
    pickerBay = -1;
    repaintBay (bay);
}

void EffectsRackComponent::repaintBay (int bay)
{
    if (juce::isPositiveAndBelow (bay, numBays))
        strip.repaint (bayBounds[static_cast<size_t> (bay)]);
}

//==============================================================================
void EffectsRackComponent::rebuild()
{
    const auto readOnly = mixOverlay.active;
    hoveredBay = -1;
    for (int bay = 0; bay < numBays; ++bay)
        rebuildBay (bay, readOnly);
    rebuildInspector (readOnly);
    layoutContent();
    repaint();
}

void EffectsRackComponent::rebuildBay (int bay, bool readOnly)
{
    auto& s = *slots[static_cast<size_t> (bay)];
    const auto tree = shownSlotTree (bay);
    const auto exists = tree.isValid();
    const auto type = exists ? static_cast<int> (effectCatalogue::typeForKey (tree.getProperty ("effectType").toString())) : 0;
    const auto* spec = type != 0 ? faceplateLayouts::specFor (type) : nullptr;
    const auto hosted = type == hostedType;
    const auto faced = spec != nullptr || hosted;
    const auto row = exists && ! faced;

    // A wet/dry drag whose effect no longer shows here, editable, ends now as its release
    // would; one that still does goes on, its thumb where the hand holds it.
    auto dragging = sliderDrag.isOn (s.wetDrySlider);
    if (dragging && (readOnly || ! row || type == reverbType || slotInstanceId (bay) != sliderDrag.getEdit().instanceId))
    {
        sliderDrag.finish();
        dragging = false;
    }

    if (exists)
    {
        s.nameButton.setButtonText (type != 0 ? effectCatalogue::brandedName (static_cast<EffectType> (type)) : tree.getProperty ("effectType").toString());
        s.nameButton.setColour (juce::TextButton::textColourOffId, juce::Colour (bay == selectedSlot ? accentBlue : textGrey));
        s.bypassButton.setColour (juce::TextButton::textColourOffId, juce::Colour (static_cast<bool> (tree.getProperty ("bypass", false)) ? bypassOrange : dimGrey));
        if (! dragging)
            s.wetDrySlider.setValue (wetDryOf (tree), juce::dontSendNotification);
    }

    s.faceplate.setSpec (spec);
    s.faceplate.setEffectKey (type != 0 ? effectCatalogue::keyFor (static_cast<EffectType> (type)) : juce::String());
    s.faceplate.updateModeVisibility();
    s.faceplate.setVisible (spec != nullptr);
    if (spec != nullptr)
    {
        s.faceplate.setDisabled (readOnly);
        const auto probe = effectCatalogue::createEffect (static_cast<EffectType> (type));
        const auto params = tree.getChildWithName ("effectParams");
        const auto stored = [&params] (const juce::String& id, float fallback)
        { return static_cast<float> (params.getProperty (juce::Identifier (id), fallback)); };
        const auto defaultOf = [&probe] (const juce::String& id, float fallback)
        {
            const auto i = probe != nullptr ? descriptorIndex (*probe, id) : -1;
            return i >= 0 ? probe->descriptors[static_cast<size_t> (i)].defaultValue : fallback;
        };
        for (int k = 0; k < static_cast<int> (spec->knobs.size()); ++k)
        {
            const auto& knob = spec->knobs[static_cast<size_t> (k)];
            if (knob.role == FaceplateKnobSpec::wetDry)
            {
                s.faceplate.setKnobRange (k, 0.0, 1.0, 1.0, 0.0);
                s.faceplate.setKnobValue (k, wetDryOf (tree));
            }
            else if (knob.role == FaceplateKnobSpec::dryWet)
            {
                const auto d0 = defaultOf ("dry", 1.0f), w0 = defaultOf ("wet", 1.0f);
                const auto fallback = w0 + d0 > 0.0f ? juce::jlimit (0.0f, 1.0f, w0 / (w0 + d0)) : 0.0f;
                s.faceplate.setKnobRange (k, 0.0, 1.0, fallback, 0.0);
                const auto d = stored ("dry", d0), w = stored ("wet", w0);
                s.faceplate.setKnobValue (k, d + w > 0.0f ? juce::jlimit (0.0f, 1.0f, w / (d + w)) : 0.0f);
            }
            else if (const auto i = probe != nullptr ? descriptorIndex (*probe, knob.paramId) : -1; i >= 0)
            {
                const auto& descriptor = probe->descriptors[static_cast<size_t> (i)];
                const auto steps = descriptor.choices.size();
                const auto interval = steps >= 2 ? (descriptor.maxValue - descriptor.minValue) / static_cast<float> (steps - 1) : 0.0f;
                s.faceplate.setKnobRange (k, descriptor.minValue, descriptor.maxValue, descriptor.defaultValue, interval);
                s.faceplate.setKnobValue (k, stored (knob.paramId, descriptor.defaultValue));
            }
            else
            {
                s.faceplate.setKnobRange (k, 0.0, 1.0, 1.0, 0.0);
            }
        }
        s.faceplate.refreshAssignTargets();
        s.choiceText = faceplateEnumText (bay);
        s.faceplate.repaint();
    }

    s.hostedFaceplate.setVisible (hosted);
    if (hosted)
    {
        s.hostedFaceplate.setDisabled (readOnly);
        s.hostedFaceplate.refresh();
        s.hostedFaceplate.repaint();
    }

    s.indexLabel.setVisible (! faced);
    s.nameButton.setVisible (row);
    s.bypassButton.setVisible (row);
    s.removeButton.setVisible (row);
    s.upButton.setVisible (row && bay > 0);
    s.downButton.setVisible (row && bay < numBays - 1);
    s.presetButton.setVisible (row && type != 0);
    s.wetDrySlider.setVisible (row && type != reverbType);
    s.wetDryLabel.setVisible (row && type != reverbType);
    s.faceUp->setVisible (faced && bay >= 1);
    s.faceDown->setVisible (faced && bay < numBays - 1);
    s.faceRemove->setVisible (faced);
    s.presetChip.setVisible (spec != nullptr);

    for (juce::Component* control : { static_cast<juce::Component*> (&s.presetChip), static_cast<juce::Component*> (&s.bypassButton),
                                      static_cast<juce::Component*> (&s.removeButton), static_cast<juce::Component*> (&s.upButton),
                                      static_cast<juce::Component*> (&s.downButton), static_cast<juce::Component*> (&s.presetButton),
                                      static_cast<juce::Component*> (&s.wetDrySlider) })
        control->setEnabled (! readOnly);
    s.nameButton.setEnabled (true);
}

void EffectsRackComponent::clearInspector()
{
    for (const auto& slider : inspectorSliders)
    {
        if (sliderDrag.isOn (*slider))
            sliderDrag.finish();
        slider->onDragStart = nullptr;
        slider->onValueChange = nullptr;
        slider->onDragEnd = nullptr;
    }
    inspectorSliders.clear();
    inspectorLabels.clear();
}

RackSliderDrag::Edit EffectsRackComponent::sliderEdit (juce::int64 instanceId, const juce::String& paramId) const
{
    RackSliderDrag::Edit edit;
    edit.target = target();
    edit.index = targetIndex;
    edit.instanceId = instanceId;
    edit.paramId = paramId;
    return edit;
}

void EffectsRackComponent::rebuildInspector (bool readOnly)
{
    clearInspector();
    auto showSidechain = false;

    const auto tree = selectedSlot >= 0 ? shownSlotTree (selectedSlot) : juce::ValueTree();
    if (tree.isValid())
    {
        const auto type = effectCatalogue::typeForKey (tree.getProperty ("effectType").toString());
        const auto id = static_cast<juce::int64> (tree.getProperty ("effectInstanceId", 0));
        if (auto probe = effectCatalogue::createEffect (type))
        {
            probe->loadState (tree);
            const auto* spec = faceplateLayouts::specFor (static_cast<int> (type));
            if (probe->usesSidechain() && (spec == nullptr || spec->sidechainArea.isEmpty()))
            {
                showSidechain = true;
                for (int item = 1; item <= 65; ++item)
                    sidechainBox.changeItemText (item, sidechainSourceLabel (item));
                const auto source = parseSidechainSource (tree.getProperty ("sidechainSource").toString());
                sidechainBox.setSelectedId (source < 0 ? 1 : source + 2, juce::dontSendNotification);
            }
            if (spec == nullptr)
            {
                for (size_t i = 0; i < probe->descriptors.size(); ++i)
                {
                    const auto& descriptor = probe->descriptors[i];
                    auto label = std::make_unique<juce::Label> (juce::String(), descriptor.name);
                    label->setColour (juce::Label::textColourId, juce::Colour (textGrey));
                    auto slider = std::make_unique<juce::Slider> (juce::Slider::LinearHorizontal, juce::Slider::TextBoxRight);
                    slider->setRange (descriptor.minValue, descriptor.maxValue, 0.0);
                    if (descriptor.unit.isNotEmpty())
                        slider->setTextValueSuffix (" " + descriptor.unit);
                    const auto value = i < probe->values.size() ? probe->values[i].load() : 0.0f;
                    slider->setValue (value, juce::dontSendNotification);
                    slider->setEnabled (! readOnly);
                    auto* raw = slider.get();
                    const auto paramId = descriptor.id;
                    raw->onDragStart = [this, id, paramId, raw]
                    { sliderDrag.begin (*raw, sliderEdit (id, paramId)); };
                    raw->onValueChange = [this, raw]
                    { sliderDrag.moved (*raw); };
                    raw->onDragEnd = [this, raw]
                    { sliderDrag.end (*raw); };
                    addAndMakeVisible (*label);
                    addAndMakeVisible (*raw);
                    inspectorLabels.push_back (std::move (label));
                    inspectorSliders.push_back (std::move (slider));
                }
            }
        }
    }
    sidechainShown = showSidechain;
    sidechainLabel.setVisible (showSidechain);
    sidechainBox.setVisible (showSidechain);
    sidechainBox.setEnabled (! readOnly);
}

//==============================================================================
void EffectsRackComponent::chainChanged (EffectChainTarget, int)
{
    // The controller may be mid-edit: rebuild once it is done, if the rack still shows.
    juce::MessageManager::callAsync ([safe = juce::WeakReference<EffectsRackComponent> (this)]
                                     {
                                         if (auto* rack = safe.get(); rack != nullptr && rack->isVisible())
                                         {
                                             rack->rebuild();
                                             rack->repaint();
                                         } });
}

void EffectsRackComponent::selectedPadChanged (int)
{
    followPad (processor.getPadManager().getSelectedPad());
}

void EffectsRackComponent::followPad (int pad)
{
    if (isVisible() && juce::isPositiveAndBelow (pad, 32) && ! mixOverlay.active && ! isDragInProgress() && pendingInsertSlot < 0
        && targetKind == 0 && pad != targetIndex)
        showPadChain (pad);
}

void EffectsRackComponent::showDspLoad (float load)
{
    if (std::abs (load - dspLoadShown) <= 0.005f)
        return;
    dspLoadShown = load;
    if (! dspArea.isEmpty())
        repaint (0, 0, getWidth(), std::min (getHeight(), 60));
}

void EffectsRackComponent::timerCallback()
{
    if (flashCountdown > 0)
    {
        const auto bay = flashBay;
        if (--flashCountdown == 0)
            flashBay = -1;
        repaintBay (bay);
    }

    auto& engine = processor.getAudioEngine();
    showDspLoad (engine.getCpuLoad());

    if (const auto running = engine.wasLastBlockPlaying(); running != transportShownRunning)
    {
        transportShownRunning = running;
        if (! transportArea.isEmpty())
            repaint (transportArea.expanded (2));
    }
    if (const auto soloed = isTargetSoloed(); soloed != soloShown)
    {
        soloShown = soloed;
        if (! soloArea.isEmpty())
            repaint (soloArea.expanded (2));
    }
    if (const auto pad = engine.getLastTriggeredPad(); pad != lastTriggeredPadSeen)
    {
        lastTriggeredPadSeen = pad;
        followPad (pad);
    }
    if (mixOverlay.select (overlayMixId(), processor.getMixesModel(), targetKind, targetIndex))
    {
        if (picker.isVisible())
            closePicker();
        rebuild();
        repaint();
    }
}

//==============================================================================
bool EffectsRackComponent::keyPressed (const juce::KeyPress& key)
{
    if (help::dismissHelpOnEscape (this, key))
        return true;
    const auto mods = key.getModifiers();
    const auto plain = ! mods.isShiftDown() && ! mods.isCtrlDown() && ! mods.isAltDown();
    if (key.getKeyCode() == juce::KeyPress::escapeKey && plain)
    {
        close();
        return true;
    }
    if (key.getKeyCode() == juce::KeyPress::spaceKey && plain)
    {
        processor.toggleRunStop();
        return true;
    }
    if (mods.isCtrlDown())
    {
        const auto code = juce::CharacterFunctions::toUpperCase (static_cast<juce::juce_wchar> (key.getKeyCode()));
        if ((code == 'Z' && mods.isShiftDown()) || code == 'Y')
        {
            if (onRedo)
                onRedo();
            return true;
        }
        if (code == 'Z')
        {
            if (onUndo)
                onUndo();
            return true;
        }
    }
    return false;
}

void EffectsRackComponent::mouseMove (const juce::MouseEvent& event)
{
    const auto hovered = closeArea.contains (event.getPosition());
    if (hovered != closeHovered)
    {
        closeHovered = hovered;
        repaint (closeArea.expanded (2));
    }
}

void EffectsRackComponent::mouseExit (const juce::MouseEvent&)
{
    if (closeHovered)
    {
        closeHovered = false;
        repaint (closeArea.expanded (2));
    }
}

void EffectsRackComponent::mouseDown (const juce::MouseEvent& event)
{
    const auto at = event.getPosition();
    if (closeArea.contains (at))
        close();
    else if (! transportArea.isEmpty() && transportArea.contains (at))
        processor.toggleRunStop();
    else if (! soloArea.isEmpty() && soloArea.contains (at))
    {
        if (onToggleSolo)
            onToggleSolo (targetKind, targetIndex);
        soloShown = isTargetSoloed();
        repaint (soloArea.expanded (2));
    }
    else if (targetChip.contains (at))
        showTargetMenu();
    else if (targetKind != 2 && indexChip.contains (at))
        showIndexMenu();
    else if (presetChip.contains (at) && ! mixOverlay.active)
        showChainPresetMenu();
}

//==============================================================================
// Bay, faceplate and picker actions.

void EffectsRackComponent::toggleBypass (int bay)
{
    if (const auto id = slotInstanceId (bay); id != 0)
    {
        const auto bypassed = static_cast<bool> (effects().slotTree (target(), targetIndex, bay).getProperty ("bypass", false));
        effects().setBypass (target(), targetIndex, id, ! bypassed);
    }
}

void EffectsRackComponent::removeSlot (int bay)
{
    if (const auto id = slotInstanceId (bay); id != 0)
    {
        effects().removeEffect (target(), targetIndex, id);
        if (bay == selectedSlot)
            selectedSlot = -1;
    }
}

void EffectsRackComponent::moveSlot (int bay, int delta)
{
    const auto to = bay + delta;
    if (const auto id = slotInstanceId (bay); id != 0 && juce::isPositiveAndBelow (to, numBays))
        effects().reorderEffect (target(), targetIndex, id, to);
}

void EffectsRackComponent::applyLive (juce::int64 id, int edit, const juce::String& paramId, float value)
{
    if (edit == PendingGesture::wetDry)
        effects().setWetDryLive (target(), targetIndex, id, value);
    else if (edit == PendingGesture::dryWet)
    {
        const auto c = juce::jlimit (0.0f, 1.0f, value);
        effects().setParamLive (target(), targetIndex, id, "dry", (1.0f - c) * 100.0f);
        effects().setParamLive (target(), targetIndex, id, "wet", c * 100.0f);
    }
    else
        effects().setParamLive (target(), targetIndex, id, paramId, value);
}

void EffectsRackComponent::beginGesture (int bay, bool faceplateDisabled, int edit, const juce::String& paramId, float value)
{
    pendingGesture = {};
    const auto id = slotInstanceId (bay);
    if (faceplateDisabled || id == 0)
        return;
    pendingGesture = { true, id, value, edit, paramId };
    history().beginTransaction (edit == PendingGesture::wetDry   ? juce::String ("Set wet/dry")
                                : edit == PendingGesture::dryWet ? juce::String ("Set dry/wet")
                                                                 : "Set " + paramId);
}

void EffectsRackComponent::changeGesture (bool faceplateDisabled, float value)
{
    if (pendingGesture.active && ! faceplateDisabled)
        applyLive (pendingGesture.instanceId, pendingGesture.edit, pendingGesture.paramId, value);
}

void EffectsRackComponent::endGesture (int bay, bool faceplateDisabled, float value)
{
    if (! pendingGesture.active)
        return;
    const auto gesture = pendingGesture;
    pendingGesture = {};
    if (! faceplateDisabled && slotInstanceId (bay) == gesture.instanceId)
    {
        if (value != gesture.startValue)
        {
            if (gesture.edit == PendingGesture::wetDry)
                effects().setWetDry (target(), targetIndex, gesture.instanceId, value);
            else if (gesture.edit == PendingGesture::dryWet)
            {
                const auto c = juce::jlimit (0.0f, 1.0f, value);
                effects().setParam (target(), targetIndex, gesture.instanceId, "dry", (1.0f - c) * 100.0f);
                effects().setParam (target(), targetIndex, gesture.instanceId, "wet", c * 100.0f);
            }
            else
                effects().setParam (target(), targetIndex, gesture.instanceId, gesture.paramId, value);
        }
    }
    else
    {
        // Nothing is stored for an orphaned drag, so what plays must match the tree again.
        applyLive (gesture.instanceId, gesture.edit, gesture.paramId, gesture.startValue);
    }
    history().endTransaction();
}

void EffectsRackComponent::cancelGesture()
{
    const auto gesture = pendingGesture;
    pendingGesture = {};
    if (gesture.active)
        applyLive (gesture.instanceId, gesture.edit, gesture.paramId, gesture.startValue);
    history().endTransaction();
}

juce::String EffectsRackComponent::sidechainText (int bay) const
{
    const auto source = parseSidechainSource (shownSlotTree (bay).getProperty ("sidechainSource").toString());
    if (source < 0)
        return "NONE";
    if (source > 31)
        return "GR " + juce::String (source - 31);
    return padCodeOf (source);
}

int EffectsRackComponent::modeIndexOf (int bay) const
{
    const auto* spec = slots[static_cast<size_t> (bay)]->faceplate.getSpec();
    if (spec == nullptr || spec->modeParamId.isEmpty())
        return 0;
    const auto params = shownSlotTree (bay).getChildWithName ("effectParams");
    return juce::roundToInt (static_cast<double> (params.getProperty (juce::Identifier (spec->modeParamId), spec->defaultMode)));
}

void EffectsRackComponent::modeSelected (int bay, int mode)
{
    const auto& plate = slots[static_cast<size_t> (bay)]->faceplate;
    const auto* spec = plate.getSpec();
    if (const auto id = slotInstanceId (bay); id != 0 && spec != nullptr && spec->modeParamId.isNotEmpty() && mode != plate.currentModeIndex())
        effects().setParam (target(), targetIndex, id, spec->modeParamId, static_cast<float> (mode));
}

void EffectsRackComponent::applySidechainFromBox()
{
    const auto s = selectedSlot;
    const auto id = s >= 0 ? slotInstanceId (s) : 0;
    if (id == 0)
        return;
    const auto tree = effects().slotTree (target(), targetIndex, s);
    const auto probe = effectCatalogue::createEffect (effectCatalogue::typeForKey (tree.getProperty ("effectType").toString()));
    if (probe != nullptr && probe->usesSidechain())
        effects().setSidechainSource (target(), targetIndex, id, sidechainSourceForChoice (sidechainBox.getSelectedId()));
}

void EffectsRackComponent::builtInChosen (EffectType type)
{
    const auto slot = pendingInsertSlot;
    if (! mixOverlay.active && slot >= 0)
    {
        if (effects().addEffect (target(), targetIndex, type, slot) == 0)
        {
            picker.setNote ("That slot is no longer available.");
            return;
        }
        selectedSlot = slot;
    }
    closePicker();
}

void EffectsRackComponent::pluginChosen (const juce::String& pluginId)
{
    const auto slot = pendingInsertSlot;
    if (mixOverlay.active || slot < 0 || pluginId.isEmpty())
    {
        closePicker();
        return;
    }
    const auto description = processor.getPluginListStore().knownList.getTypeForIdentifierString (pluginId);
    if (description == nullptr)
    {
        picker.setNote ("Plugin unavailable - rescan in Settings > Plugins.");
        return;
    }
    if (effects().addHostedEffect (target(), targetIndex, *description, slot) == 0)
    {
        picker.setNote ("That slot is no longer available.");
        return;
    }
    selectedSlot = slot;
    closePicker();
}

//==============================================================================
void RackMenuLookAndFeel::drawPopupMenuSectionHeaderWithOptions (juce::Graphics& g, const juce::Rectangle<int>& area, const juce::String& sectionName,
                                                                 const juce::PopupMenu::Options&)
{
    g.setFont (getPopupMenuFont().boldened());
    g.setColour (juce::Colour (0xfffefefe));
    g.drawFittedText (sectionName, area.getX() + 12, area.getY(), std::max (0, area.getWidth() - 24), area.getHeight() - 3,
                      juce::Justification::centredLeft, 1);
    g.setColour (juce::Colour (accentBlue));
    g.fillRect (static_cast<float> (area.getX() + 12), static_cast<float> (area.getBottom() - 3), static_cast<float> (area.getWidth() - 24), 1.5f);
}

void RackMenuLookAndFeel::getIdealSectionHeaderSize (const juce::String& text, int standardMenuItemHeight, int& idealWidth, int& idealHeight)
{
    getIdealPopupMenuItemSize (text, false, standardMenuItemHeight, idealWidth, idealHeight);
    idealWidth += idealWidth / 4;
    idealHeight = juce::roundToInt (getPopupMenuFont().getHeight()) + 12;
}

namespace
{
    class RackMenuSectionHeader final : public juce::PopupMenu::CustomComponent
    {
    public:
        explicit RackMenuSectionHeader (const juce::String& title) : juce::PopupMenu::CustomComponent (false) { setName (title); }

        void paint (juce::Graphics& g) override
        {
            if (auto* look = dynamic_cast<RackMenuLookAndFeel*> (&getLookAndFeel()))
                look->drawPopupMenuSectionHeaderWithOptions (g, getLocalBounds(), getName(), {});
            else
                getLookAndFeel().drawPopupMenuSectionHeaderWithOptions (g, getLocalBounds(), getName(), {});
        }

        void getIdealSize (int& idealWidth, int& idealHeight) override
        {
            if (auto* look = dynamic_cast<RackMenuLookAndFeel*> (&getLookAndFeel()))
                return look->getIdealSectionHeaderSize (getName(), 0, idealWidth, idealHeight);
            getLookAndFeel().getIdealPopupMenuItemSize (getName(), false, 0, idealWidth, idealHeight);
        }
    };
} // namespace

void RackMenuLookAndFeel::addSectionHeader (juce::PopupMenu& menu, const juce::String& title)
{
    juce::PopupMenu::Item item (title);
    item.itemID = sectionHeaderId;
    item.isEnabled = false;
    item.customComponent = new RackMenuSectionHeader (title);
    menu.addItem (std::move (item));
}

bool RackMenuLookAndFeel::isSectionHeader (const juce::PopupMenu::Item& item) noexcept
{
    return item.itemID == sectionHeaderId && dynamic_cast<const RackMenuSectionHeader*> (item.customComponent.get()) != nullptr;
}
} // namespace tulo
