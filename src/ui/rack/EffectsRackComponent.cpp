/*
 * Runs the rack overlay that shows and edits one effect chain at a time: a pad's, a group's or a
 * third kind that has no index. The target kind and index, the selected slot and the mix overlay
 * decide what is shown, and rebuild() passes that state to the bays and the inspector. Edits go to
 * the effects controller, whose change notices come back through chainChanged() and cause a
 * rebuild on a later message. While open, a timer polls the engine for load, transport, solo, the
 * last pad hit and the displayed mix. An active mix overlay supplies the slots in place of the
 * stored chain and makes the rack read-only. Message thread only.
 */
#include "ui/rack/EffectsRackComponent.h"

#include "edit/EditHistory.h"
#include "effects/Effect.h"
#include "effects/EffectCatalogue.h"
#include "effects/SidechainSource.h"
#include "engine/AudioEngine.h"
#include "engine/sequencer/SequencerScheduler.h"
#include "hosting/PluginListStore.h"
#include "processor/PluginProcessor.h"
#include "state/Identifiers.h"
#include "state/MixesModel.h"
#include "state/PadGroupModel.h"
#include "state/PadManager.h"
#include "state/SequencerModel.h"
#include "ui/face/DragDescriptors.h"
#include "ui/face/help/HelpModeHost.h"
#include "ui/face/help/HelpToggleButton.h"
#include "ui/rack/FaceplateSpec.h"
#include "ui/rack/PadLabels.h"
#include "ui/rack/RackBay.h"
#include "ui/rack/RackColours.h"
#include "ui/rack/RackInspector.h"
#include "ui/rack/RackMenus.h"
#include "ui/rack/RackPresets.h"

#include <algorithm>
#include <cmath>

namespace tulo
{
using rack::accentBlue;
using rack::textGrey;

//==============================================================================
EffectsRackComponent::EffectsRackComponent (PluginProcessor& owner)
    : processor (owner), sliderDrag (owner.getEffectsController(), owner.getEditHistory()), menus (std::make_unique<RackMenus> (static_cast<RackMenuHost&> (*this), owner.getEffectsController(), owner.getPadManager(), owner.getPadGroupModel()))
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
    // Child components without a look-and-feel of their own inherit these colours, so one call
    // styles the whole rack.
    setLookAndFeel (&rackLookAndFeel);

    inspector = std::make_unique<RackInspector> (*this, sliderDrag, [this] (int itemId)
                                                 { applySidechainChoiceFromInspector (itemId); });

    viewport.setScrollBarsShown (true, false);
    // False means the viewport does not own the strip and will not delete it.
    viewport.setViewedComponent (&strip, false);
    addAndMakeVisible (viewport);

    for (int bay = 0; bay < numBays; ++bay)
    {
        slots[static_cast<size_t> (bay)] = std::make_unique<RackBay> (bay, static_cast<RackBayHost&> (*this), sliderDrag, strip);
    }

    effects().addListener (this);

    helpButton = std::make_unique<help::HelpToggleButton>();
    addAndMakeVisible (*helpButton);

    bindPicker();
    addChildComponent (picker);
    // The rack starts hidden; open() shows it and starts the timer.
    setVisible (false);
}

// The order matters. An unfinished slider edit is closed while the inspector, controller and
// history are still there to receive it, and the undo step is ended after it. Clearing the weak
// references then turns any rebuild still queued by chainChanged() into a no-op.
EffectsRackComponent::~EffectsRackComponent()
{
    processor.getPadManager().removeListener (this);
    sliderDrag.finish();
    inspector->clear();
    history().endTransaction();
    effects().removeListener (this);
    masterReference.clear();
    stopTimer();
    // The strip and the look-and-feel are only borrowed by the viewport and the component, so both
    // are let go before members are destroyed.
    viewport.setViewedComponent (nullptr, false);
    setLookAndFeel (nullptr);
}

EffectsController& EffectsRackComponent::effects() { return processor.getEffectsController(); }
EditHistory& EffectsRackComponent::history() { return processor.getEditHistory(); }
int EffectsRackComponent::overlayMixId() { return processor.getAudioEngine().getScheduler().getDisplayMixId(); }

void EffectsRackComponent::bindPicker()
{
    picker.modelProvider = [this] (const juce::String& search)
    { return buildRackPickerModel (pickerPlugins, processor.getPluginListStore(), search); };
    picker.isPluginListEmpty = [this]
    { return processor.isStandaloneWrapper(); };
    // The choice and dismiss callbacks hold a weak reference, so one that runs after the rack is
    // gone does nothing.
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
    // Opening again keeps the target and selected slot from last time, as close() leaves them
    // alone; only a leftover flash is dropped.
    flashBay = -1;
    flashCountdown = 0;
    resized();
    repaint();
    // The overlay must be chosen before rebuild(), which asks it whether the bays are read-only
    // and which slots to show.
    mixOverlay.select (overlayMixId(), processor.getMixesModel(), targetKind, targetIndex);
    rebuild();
    setVisible (true);
    toFront (true);
    // JUCE expects a component to be on screen before it takes keyboard focus, and a visible rack
    // may still sit inside a hidden parent.
    if (isShowing())
        grabKeyboardFocus();
    auto& engine = processor.getAudioEngine();
    // These three seed what the timer compares against. Without the first, a pad hit before
    // opening would look new on the first tick, and followPad() could move the rack off the pad it
    // was opened for.
    lastTriggeredPadSeen = engine.getLastTriggeredPad();
    transportShownRunning = engine.wasLastBlockPlaying();
    soloShown = isTargetSoloed();
    startTimer (timerIntervalMs);
}

// Kind 0 is a pad and index its number from 0 to 31; kind 1 is a group; kind 2 has neither index
// menu nor solo. The open drag and undo step are ended before the target changes, so they close
// against the chain they began on.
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

// Finishes pending edits first, then drops the picker's pending insert and stops polling. It is
// also what Escape and the close button call.
void EffectsRackComponent::close()
{
    sliderDrag.finish();
    history().endTransaction();
    closePicker();
    for (auto& s : slots)
        s->getHostedFaceplate().setVisible (false);
    stopTimer();
    flashBay = -1;
    flashCountdown = 0;
    setVisible (false);
}

// Selects the effect's bay, scrolls to it and flashes it for flashTicks timer ticks. An instance
// that is not in the target's stored chain, or lies beyond the last bay, is ignored. Call it after
// open(), which clears any flash and starts the timer that counts it down.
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
    for (auto& bay : slots)
        bay->setMidiAssignController (controller);
}

//==============================================================================
juce::ValueTree EffectsRackComponent::shownSlotTree (int slot) const
{
    if (mixOverlay.isActive())
    {
        // Only effectSlot children are counted, so other children do not shift slot numbers. With
        // children [other, slot A, slot B], slot 1 skips the first, counts A as 0 and returns B. A
        // slot past the end gives an invalid tree.
        int count = 0;
        for (const auto& child : mixOverlay.getChain())
            if (child.hasType (ids::effectSlot) && count++ == slot)
                return child;
        return {};
    }
    return processor.getEffectsController().slotTree (target(), targetIndex, slot);
}

// Returns 0 for an empty bay. The editing methods take 0 to mean there is nothing to act on.
juce::int64 EffectsRackComponent::slotInstanceId (int slot) const
{
    const auto tree = shownSlotTree (slot);
    return tree.isValid() ? static_cast<juce::int64> (tree.getProperty (ids::effectInstanceId, 0)) : 0;
}

int EffectsRackComponent::slotEffectType (int slot) const
{
    const auto tree = shownSlotTree (slot);
    return tree.isValid() ? static_cast<int> (effectCatalogue::typeForKey (tree.getProperty (ids::effectType).toString())) : 0;
}

void EffectsRackComponent::selectSlot (int slot)
{
    // Choosing an empty bay clears the selection, so the inspector then gets an invalid tree.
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
    // A bay number has meaning only within one chain, so the selection does not carry over to the
    // new pad.
    selectedSlot = -1;
    flashCountdown = 0;
    resized();
    repaint();
    rebuild();
}

void EffectsRackComponent::scrollToSlot (int slot)
{
    // Puts the bay's top edge at the top of the view. The viewport limits the position to its
    // content, so the last bays may end up lower down.
    if (viewport.getViewedComponent() == &strip && juce::isPositiveAndBelow (slot, numBays))
        viewport.setViewPosition (0, bayBounds[static_cast<size_t> (slot)].getY());
}

// A group counts as soloed as soon as one of its pads is; kind 2 never does. The timer polls this
// to notice solo changes made elsewhere.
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

// A group without pads cannot be soloed, since a group's solo state is read from its pads.
bool EffectsRackComponent::canSoloTarget() const
{
    if (targetKind == 0)
        return juce::isPositiveAndBelow (targetIndex, 32);
    return targetKind == 1 && ! processor.getPadGroupModel().buildMembership (targetIndex).empty();
}

void EffectsRackComponent::closePicker()
{
    picker.setVisible (false);
    // The slot is copied before it is reset, because its bay still has to be repainted. With no
    // insert pending it is -1, which repaintBay() ignores. Resetting it also lets followPad() work
    // again.
    const auto bay = pendingInsertSlot;
    pendingInsertSlot = -1;
    pickerBay = -1;
    repaintBay (bay);
}

// Out-of-range bays are ignored, so callers may pass -1 for no bay.
void EffectsRackComponent::repaintBay (int bay)
{
    if (juce::isPositiveAndBelow (bay, numBays))
        strip.repaint (bayBounds[static_cast<size_t> (bay)]);
}

//==============================================================================
void EffectsRackComponent::rebuild()
{
    // Rereads everything from the shown slots, so it can be called after any change of target,
    // selection, chain or overlay. Layout comes last, once the bays and the inspector have their
    // new content.
    const auto readOnly = mixOverlay.isActive();
    hoveredBay = -1;
    for (int bay = 0; bay < numBays; ++bay)
        slots[static_cast<size_t> (bay)]->rebuild (readOnly, bay == selectedSlot);
    rebuildInspector (readOnly);
    layoutContent();
    repaint();
}

// Names the effect by instance id and not by bay, so the edit does not depend on where the effect
// sits in the chain.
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
    // The edit passed here is a template with only the target filled in: instance id 0 and an
    // empty parameter id.
    inspector->show (selectedSlot >= 0 ? shownSlotTree (selectedSlot) : juce::ValueTree(), sliderEdit (0, {}), readOnly, [this] (int itemId)
                     { return sidechainSourceLabel (itemId); });
}

//==============================================================================
void EffectsRackComponent::chainChanged (EffectChainTarget, int)
{
    // The controller may be mid-edit: rebuild once it is done, if the rack still shows.
    juce::MessageManager::callAsync ([safe = juce::WeakReference<EffectsRackComponent> (this)]
                                     {
                                         // The chain named in the notice is not compared with the
                                         // target, so a change to another chain also causes a
                                         // rebuild.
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

// Moves the rack to a newly selected or triggered pad, but only when that disturbs nothing: it
// must be visible and showing a pad, with no mix overlay, no drag and no insert waiting in the
// picker. A rack showing a group or kind 2 stays where it is.
void EffectsRackComponent::followPad (int pad)
{
    if (isVisible() && juce::isPositiveAndBelow (pad, 32) && ! mixOverlay.isActive() && ! isDragInProgress() && pendingInsertSlot < 0
        && targetKind == 0 && pad != targetIndex)
        showPadChain (pad);
}

void EffectsRackComponent::showDspLoad (float load)
{
    // The comparison is with the last load drawn, not the last one read, so slow drift still gets
    // through. After drawing 0.200, a reading of 0.203 is skipped and 0.206 is drawn.
    if (std::abs (load - dspLoadShown) <= 0.005f)
        return;
    dspLoadShown = load;
    if (! headerAreas.dspMeter.isEmpty())
        repaint (0, 0, getWidth(), std::min (getHeight(), 60));
}

void EffectsRackComponent::timerCallback()
{
    if (flashCountdown > 0)
    {
        // The bay is copied first because flashBay becomes -1 on the last tick, and that tick must
        // still repaint the bay to remove the flash.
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
        if (! headerAreas.transport.isEmpty())
            repaint (headerAreas.transport.expanded (2));
    }
    if (const auto soloed = isTargetSoloed(); soloed != soloShown)
    {
        soloShown = soloed;
        if (! headerAreas.solo.isEmpty())
            repaint (headerAreas.solo.expanded (2));
    }
    if (const auto pad = engine.getLastTriggeredPad(); pad != lastTriggeredPadSeen)
    {
        lastTriggeredPadSeen = pad;
        followPad (pad);
    }
    // Runs after followPad(), so the overlay is chosen for the pad now shown. When the shown mix
    // changes, an open picker is closed because its pending slot was picked from the chain shown
    // before.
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
    // Help gets the key first, so Escape leaves help before a second press closes the rack.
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
        // Letters are upper-cased so that z and Z match alike.
        const auto code = juce::CharacterFunctions::toUpperCase (static_cast<juce::juce_wchar> (key.getKeyCode()));
        // Redo is tested before undo because Ctrl+Shift+Z would also pass the plain Z test below.
        // Both keys are consumed even when no handler is set.
        if ((code == 'Z' && mods.isShiftDown()) || code == 'Y')
        {
            if (services.redo)
                services.redo();
            return true;
        }
        if (code == 'Z')
        {
            if (services.undo)
                services.undo();
            return true;
        }
    }
    return false;
}

void EffectsRackComponent::mouseMove (const juce::MouseEvent& event)
{
    // Repaints only when the pointer crosses the button's edge, not on each move.
    const auto hovered = headerAreas.close.contains (event.getPosition());
    if (hovered != closeHovered)
    {
        closeHovered = hovered;
        repaint (headerAreas.close.expanded (2));
    }
}

void EffectsRackComponent::mouseExit (const juce::MouseEvent&)
{
    if (closeHovered)
    {
        closeHovered = false;
        repaint (headerAreas.close.expanded (2));
    }
}

void EffectsRackComponent::mouseDown (const juce::MouseEvent& event)
{
    const auto at = event.getPosition();
    if (headerAreas.close.contains (at))
        close();
    else if (! headerAreas.transport.isEmpty() && headerAreas.transport.contains (at))
        processor.toggleRunStop();
    else if (! headerAreas.solo.isEmpty() && headerAreas.solo.contains (at))
    {
        if (services.toggleSolo)
            services.toggleSolo (targetKind, targetIndex);
        // Storing the new state here updates the button at once and keeps the next timer tick from
        // seeing the same change again.
        soloShown = isTargetSoloed();
        repaint (headerAreas.solo.expanded (2));
    }
    else if (headerAreas.targetChip.contains (at))
        showTargetMenu();
    else if (targetKind != 2 && headerAreas.indexChip.contains (at))
        showIndexMenu();
    else if (headerAreas.presetChip.contains (at) && ! mixOverlay.isActive())
        showChainPresetMenu();
}

//==============================================================================
void EffectsRackComponent::showTargetMenu() { menus->showTargetMenu (localAreaToGlobal (headerAreas.targetChip)); }

void EffectsRackComponent::showIndexMenu() { menus->showIndexMenu (localAreaToGlobal (headerAreas.indexChip)); }

void EffectsRackComponent::showChainPresetMenu()
{
    // Checked here as well as in mouseDown(), so other callers cannot open the menu on a read-only
    // chain.
    if (! mixOverlay.isActive())
        menus->showChainPresetMenu (localAreaToGlobal (headerAreas.presetChip));
}

void EffectsRackComponent::showPresetMenuForSlot (int slot) { menus->showPresetMenuForSlot (slot); }

void EffectsRackComponent::showFaceplateSidechainMenu (int slot, juce::Rectangle<int> screenArea) { menus->showFaceplateSidechainMenu (slot, screenArea); }

void EffectsRackComponent::showFaceplateEnumMenu (int slot, juce::Rectangle<int> screenArea) { menus->showFaceplateEnumMenu (slot, screenArea); }

void EffectsRackComponent::showHostedKnobParamMenu (int slot, int knob, juce::Rectangle<int> screenArea) { menus->showHostedKnobParamMenu (slot, knob, screenArea); }

void EffectsRackComponent::applySidechainChoice (int slot, int result) { menus->applySidechainChoice (slot, result); }

void EffectsRackComponent::applyFaceplateEnumChoice (int slot, int result) { menus->applyFaceplateEnumChoice (slot, result); }

void EffectsRackComponent::assignHostedKnobParam (int slot, int knob, const juce::String& paramId) { menus->assignHostedKnobParam (slot, knob, paramId); }

void EffectsRackComponent::promptForPresetName (const juce::String& title, const juce::String& initialText, std::function<void (const juce::String&)> onName)
{
    menus->promptForPresetName (title, initialText, std::move (onName));
}

juce::String EffectsRackComponent::faceplateEnumText (int bay) const { return menus->faceplateEnumText (bay); }

juce::String EffectsRackComponent::sidechainSourceLabel (int itemId) const { return menus->sidechainSourceLabel (itemId); }

void EffectsRackComponent::retarget (int kind, int index)
{
    targetKind = kind;
    targetIndex = index;
    selectedSlot = -1;
    resized();
    repaint();
    rebuild();
}

// Gives null for a bay out of range or a faceplate without a spec. The faceplate methods below
// index the slots directly, so their callers must pass a valid bay.
const FaceplateSpec* EffectsRackComponent::faceplateSpecOf (int bay) const
{
    return juce::isPositiveAndBelow (bay, numBays) ? slots[static_cast<size_t> (bay)]->getFaceplate().getSpec() : nullptr;
}

void EffectsRackComponent::showFaceplateChoice (int bay, const juce::String& text)
{
    slots[static_cast<size_t> (bay)]->showChoice (text);
}

void EffectsRackComponent::repaintFaceplate (int bay) { slots[static_cast<size_t> (bay)]->getFaceplate().repaint(); }

juce::Component& EffectsRackComponent::presetMenuAnchor (int bay)
{
    return slots[static_cast<size_t> (bay)]->presetMenuAnchor();
}

//==============================================================================
// Bay, faceplate and picker actions.

void EffectsRackComponent::toggleBypass (int bay)
{
    if (const auto id = slotInstanceId (bay); id != 0)
    {
        const auto bypassed = static_cast<bool> (effects().slotTree (target(), targetIndex, bay).getProperty (ids::bypass, false));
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
    // A move off either end is ignored: bay 0 with delta -1 gives -1, which fails the range check.
    const auto to = bay + delta;
    if (const auto id = slotInstanceId (bay); id != 0 && juce::isPositiveAndBelow (to, numBays))
        effects().reorderEffect (target(), targetIndex, id, to);
}

float EffectsRackComponent::gainReductionDb (int bay) { return effects().gainReductionDb (target(), targetIndex, slotInstanceId (bay)); }

const Effect* EffectsRackComponent::liveEffectOf (int bay)
{
    const auto id = slotInstanceId (bay);
    return id != 0 ? effects().findEffect (target(), targetIndex, id) : nullptr;
}

void EffectsRackComponent::openPluginEditor (int bay)
{
    if (services.openPluginEditor)
        services.openPluginEditor (targetKind, targetIndex, slotInstanceId (bay));
}

// Changes what plays without storing it; endGesture() does the storing. Keep the three cases in
// step with those in endGesture(), or the sound heard during a drag will differ from the value
// kept.
void EffectsRackComponent::applyLive (juce::int64 id, int edit, const juce::String& paramId, float value)
{
    if (edit == PendingGesture::wetDry)
        effects().setWetDryLive (target(), targetIndex, id, value);
    else if (edit == PendingGesture::dryWet)
    {
        // One 0 to 1 position drives two percentage parameters that add up to 100. For example,
        // 0.25 sets dry to 75 and wet to 25.
        const auto c = juce::jlimit (0.0f, 1.0f, value);
        effects().setParamLive (target(), targetIndex, id, "dry", (1.0f - c) * 100.0f);
        effects().setParamLive (target(), targetIndex, id, "wet", c * 100.0f);
    }
    else
        effects().setParamLive (target(), targetIndex, id, paramId, value);
}

// Starts a faceplate drag: remembers the effect and its starting value, and opens an undo
// transaction that endGesture() or cancelGesture() must end. On a disabled faceplate or an empty
// bay the gesture stays inactive, so later change and end calls do nothing.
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
    // Uses the instance id stored at the start, so the drag keeps addressing the same effect even
    // if the bays change under it.
    if (pendingGesture.active && ! faceplateDisabled)
        applyLive (pendingGesture.instanceId, pendingGesture.edit, pendingGesture.paramId, value);
}

void EffectsRackComponent::endGesture (int bay, bool faceplateDisabled, float value)
{
    if (! pendingGesture.active)
        return;
    // Copied and cleared before any edit is made, so a second end call finds no active gesture.
    const auto gesture = pendingGesture;
    pendingGesture = {};
    // The value is stored only if the bay still holds the effect the drag began on. If the effect
    // was moved, removed or replaced, the drag is orphaned and takes the branch below.
    if (! faceplateDisabled && slotInstanceId (bay) == gesture.instanceId)
    {
        // Releasing at the starting value stores nothing.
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

// Puts the starting value back into what plays and stores nothing.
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
    // Sources 0 to 31 are pads and higher ones are groups counted from 1, so 32 reads "GR 1" and
    // 35 reads "GR 4". A negative source means none.
    const auto source = parseSidechainSource (shownSlotTree (bay).getProperty (ids::sidechainSource).toString());
    if (source < 0)
        return "NONE";
    if (source > 31)
        return "GR " + juce::String (source - 31);
    return padLabels::padCode (source);
}

int EffectsRackComponent::modeIndexOf (int bay) const
{
    const auto* spec = slots[static_cast<size_t> (bay)]->getFaceplate().getSpec();
    if (spec == nullptr || spec->modeParamId.isEmpty())
        return 0;
    const auto params = shownSlotTree (bay).getChildWithName (ids::effectParams);
    // Falls back to the spec's default mode when the parameter is not stored. Modes are stored as
    // floats by modeSelected(), so the value is rounded back to an index.
    return juce::roundToInt (static_cast<double> (params.getProperty (juce::Identifier (spec->modeParamId), spec->defaultMode)));
}

void EffectsRackComponent::modeSelected (int bay, int mode)
{
    const auto& plate = slots[static_cast<size_t> (bay)]->getFaceplate();
    const auto* spec = plate.getSpec();
    // Choosing the mode already shown makes no edit.
    if (const auto id = slotInstanceId (bay); id != 0 && spec != nullptr && spec->modeParamId.isNotEmpty() && mode != plate.currentModeIndex())
        effects().setParam (target(), targetIndex, id, spec->modeParamId, static_cast<float> (mode));
}

void EffectsRackComponent::applySidechainChoiceFromInspector (int itemId)
{
    // The inspector has no bay of its own, so its choice applies to the selected slot. With no
    // selection or an empty slot it is dropped, as it is for an effect type that takes no
    // sidechain.
    const auto s = selectedSlot;
    const auto id = s >= 0 ? slotInstanceId (s) : 0;
    if (id == 0)
        return;
    const auto tree = effects().slotTree (target(), targetIndex, s);
    if (effectCatalogue::usesSidechain (effectCatalogue::typeForKey (tree.getProperty (ids::effectType).toString())))
        effects().setSidechainSource (target(), targetIndex, id, sidechainSourceForChoice (itemId));
}

void EffectsRackComponent::builtInChosen (EffectType type)
{
    // Without a pending slot, or while a mix overlay is active, the choice adds nothing and just
    // closes the picker.
    const auto slot = pendingInsertSlot;
    if (! mixOverlay.isActive() && slot >= 0)
    {
        if (effects().addEffect (target(), targetIndex, type, slot) == 0)
        {
            // On failure the picker stays open and the pending slot is kept, so the user can read
            // the note and choose again or dismiss.
            picker.setNote ("That slot is no longer available.");
            return;
        }
        // Set right after the add. chainChanged() defers its rebuild, so a notice sent during
        // addEffect() still finds the new selection.
        selectedSlot = slot;
    }
    closePicker();
}

void EffectsRackComponent::pluginChosen (const juce::String& pluginId)
{
    const auto slot = pendingInsertSlot;
    if (mixOverlay.isActive() || slot < 0 || pluginId.isEmpty())
    {
        closePicker();
        return;
    }
    // The id is looked up again at the moment of choice, since the known list may no longer hold
    // the plug-in the picker listed. A miss gives null and leaves the picker open with a note.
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
    // As with built-in effects, the new effect becomes the selection, and closePicker() then
    // clears the pending slot.
    selectedSlot = slot;
    closePicker();
}
} // namespace tulo
