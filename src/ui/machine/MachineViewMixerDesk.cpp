/*
 * Connects the mixer desk to the processor's models: buildMixerDesk creates the view model and the
 * desk's table of callbacks, and the functions after it answer those callbacks. A meter read goes
 * from strip to tap number to the engine's meter bank. A control gesture runs begin, update, end:
 * begin stores the start value in stripEdits, updates write straight to the model, and end turns
 * the start and final values into one undoable command. Assigned desk buttons use the same mute
 * and solo functions as the desk itself. buildMixerDesk must run before attachMixerDeskControls
 * and openMixerDesk, which dereference mixerDesk directly.
 */
#include "ui/machine/MachineView.h"

#include "edit/EditHistory.h"
#include "edit/MixerStripCommands.h"
#include "edit/effects/EffectsController.h"
#include "engine/AudioEngine.h"
#include "processor/PluginProcessor.h"
#include "processor/SettingsStore.h"
#include "state/Identifiers.h"
#include "state/MachineCounts.h"
#include "state/MasterStripModel.h"
#include "state/PadGroupModel.h"
#include "state/PadManager.h"
#include "state/PadParameters.h"
#include "state/SequencerModel.h"
#include "ui/dialogs/RenamePadDialog.h"
#include "ui/mixer/MixerDeskComponent.h"
#include "ui/mixer/MixerViewModel.h"
#include "ui/plugins/HostedEditorWindowManager.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
using tulo::MixerStripRef;

/** A tap's level as the meters may show it: NaN, negative and absurd levels are silence. */
float usableLevel (float level) noexcept
{
    // The limit is exclusive: 999999 passes unchanged, while 1.0e6 and infinity read as 0. Levels
    // above 1.0 are kept, so a reading of 1.5 still shows as an over.
    return std::isfinite (level) && level >= 0.0f && level < 1.0e6f ? level : 0.0f;
}

/** The tap of a strip, -1 for a pad or group out of range; any other kind is the master. */
int meterTapOf (const MixerStripRef& strip, bool preFader) noexcept
{
    using namespace tulo::meterTaps;
    if (strip.kind == MixerStripRef::pad)
        return tulo::validPad (strip.index) ? (preFader ? padPreFader (strip.index) : padPostFader (strip.index)) : -1;
    // Groups count from 1, so index 0 gives -1 just as numGroups + 1 does.
    if (strip.kind == MixerStripRef::group)
        return strip.index >= 1 && strip.index <= tulo::numGroups ? (preFader ? groupPreFader (strip.index) : groupPostFader (strip.index)) : -1;
    return preFader ? masterPreFader : masterPostFader;
}

// Translates the strip kind into the command's own target constants. An unknown kind falls through
// to master, so the strip has to be checked before the result is used, as
// commitMixerParamFromValues does.
int commandTargetOf (const MixerStripRef& strip) noexcept
{
    return strip.kind == MixerStripRef::pad     ? tulo::StripParamCommand::pad
           : strip.kind == MixerStripRef::group ? tulo::StripParamCommand::group
                                                : tulo::StripParamCommand::master;
}

// The tolerance grows with the values: around 0.5 a gap of about 6e-8 still counts as equal,
// around 100 about 1.2e-5.
bool approximatelyEqual (float a, float b) noexcept
{
    // Infinity minus infinity is NaN and would fail both tests below, so equal infinities are
    // matched here by ==. NaN equals nothing, itself included, and therefore counts as a change.
    if (! std::isfinite (a) || ! std::isfinite (b))
        return a == b;
    const auto difference = std::abs (a - b);
    // The smallest normal float covers values at or next to zero, where the relative tolerance
    // vanishes: 0 against 1e-39 is equal by this test, though the relative one would reject it.
    return difference <= std::numeric_limits<float>::min()
           || difference <= std::max (std::abs (a), std::abs (b)) * std::numeric_limits<float>::epsilon();
}

// Any tier other than group becomes a pad, so a desk button cannot reach the master strip through
// this.
MixerStripRef stripOfTier (tulo::assignTargets::DeskTier tier, int index)
{
    return { tier == tulo::assignTargets::DeskTier::group ? MixerStripRef::group : MixerStripRef::pad, index };
}
} // namespace

//==============================================================================
void MachineView::buildMixerDesk()
{
    // The chainTreeFor lambda keeps this reference, so the controller has to outlive the view
    // model that stores the lambda.
    auto& effects = processor.getEffectsController();
    tulo::MixerViewModel::Services model;
    model.padManager = &processor.getPadManager();
    model.groupModel = &processor.getPadGroupModel();
    model.mixModel = &processor.getMasterStripModel();
    model.sequencerModel = &processor.getSequencerModel();
    model.chainTreeFor = [&effects] (tulo::EffectChainTarget target, int index)
    { return effects.chainTree (target, index); };
    model.projectState = processor.getProjectState();
    // The desk listens to the model: the old desk goes first.
    mixerDesk.reset();
    mixerModel = std::make_unique<tulo::MixerViewModel> (std::move (model));
    mixerDesk = std::make_unique<tulo::MixerDeskComponent>();

    tulo::MixerDeskComponent::Services services;
    // The callbacks capture this unguarded, which relies on the view outliving the desk it owns.
    services.readMeter = [this] (const MixerStripRef& strip, bool pre)
    { return readMixerMeter (strip, pre); };
    services.clearMeterClip = [this] (const MixerStripRef& strip, bool pre)
    { clearMixerMeterClip (strip, pre); };
    services.effectChainFor = [this] (tulo::EffectChainTarget target, int index)
    { return processor.getEffectsController().chainTree (target, index); };
    services.openHostedEffectEditor = [this] (tulo::EffectChainTarget target, int index, juce::int64 instanceId)
    {
        // Without a window manager the request is dropped silently.
        if (hostedEditorWindows != nullptr)
            hostedEditorWindows->openEffectEditor (target, index, instanceId);
    };
    services.openEffectFaceplate = [this] (tulo::EffectChainTarget target, int index, int slot)
    { openEffectFaceplate (target, index, slot); };
    services.openEffectsRack = [this] (tulo::EffectChainTarget target, int index)
    { openEffectsRack (target, index); };
    // These three calls belong together: begin records the start value, live changes the model
    // without history, and end makes the undo step. A live or end call without a begin finds no
    // entry and does nothing.
    services.beginStripGesture = [this] (const MixerStripRef& strip, tulo::StripField field, float value)
    { beginStripEdit (strip, field, value); };
    services.setStripParamLive = [this] (const MixerStripRef& strip, tulo::StripField field, float value)
    { updateStripEdit (strip, field, value); };
    services.endStripGesture = [this] (const MixerStripRef& strip, tulo::StripField field, float value)
    { endStripEdit (strip, field, value); };
    // Closes gestures that are still open, so their changes reach the history before something
    // else is done.
    services.commitPendingStripEdits = [this]
    { flushStripEdits(); };
    services.toggleRunStop = [this]
    { processor.toggleRunStop(); };
    // The transport is looked up at each call and not captured, so the answer follows whichever
    // one the engine currently holds.
    services.isTransportRunning = [this]
    { return processor.getAudioEngine().getCurrentTransport().snapshot().playing; };
    services.stepPadGroup = [this] (int pad, int delta)
    { stepPadGroup (pad, delta); };
    services.setPadGroup = [this] (int pad, int group)
    { setPadMixGroup (pad, group); };
    services.sp1200Mode = [this]
    { return processor.getAudioEngine().getSp1200Mode(); };
    services.renameStrip = [this] (const MixerStripRef& strip)
    { requestRename (strip); };
    // The last argument picks the flag for this and the next callback: true is mute, false is
    // solo.
    services.toggleStripMute = [this] (const MixerStripRef& strip)
    { toggleMixerMuteSolo (strip, true); };
    services.toggleStripSolo = [this] (const MixerStripRef& strip)
    { toggleMixerMuteSolo (strip, false); };
    services.defineMix = [this]
    { saveMixerMix(); };
    services.compareMix = [this]
    { toggleMixerAb(); };
    services.exportMixdown = [this]
    { exportMixdownVerb(); };
    services.exportStems = [this]
    { exportStemsVerb(); };
    services.stepMix = [this] (int delta)
    { stepMixerCompareTarget (delta); };
    services.loadMix = [this]
    { applyMixerCompareTarget(); };
    services.renameMix = [this]
    { requestRenameMixerCompareTarget(); };
    services.currentMixInfo = [this]
    { return mixerAbState(); };
    services.resetMixSelection = [this]
    { resetMixerCompareTarget(); };
    // Dark mode goes straight to the settings store and makes no history step.
    services.isDarkMode = [this]
    { return static_cast<bool> (processor.getSettingsStore().get (tulo::ids::mixerDarkMode)); };
    services.setDarkMode = [this] (bool dark)
    { processor.getSettingsStore().set (tulo::ids::mixerDarkMode, dark); };
    mixerDesk->setServices (std::move (services));
    // The desk gets a raw pointer while the view keeps ownership, so mixerModel must not be
    // replaced while a desk still uses it.
    mixerDesk->setViewModel (mixerModel.get());

    // The view table's row was made before the desk: the desk joins it now.
    if (const auto* row = findViewRow (ViewId::mixer))
    {
        adoptViewRow (*row);
        watchViewRow (*row, true);
    }
}

// Offers the desk's buttons to the control registry in two ways: by strip, given as tier and
// index, and by visible slot, which resolveDeskSlot turns into a strip from the current scroll
// position.
void MachineView::attachMixerDeskControls()
{
    auto& assign = processor.getMidiAssign();
    mixerDesk->setMidiAssignController (&assign);

    tulo::DeskButtonRegistrar::Hooks hooks;
    hooks.isOn = [this] (tulo::assignTargets::DeskTier tier, int index, bool isMute)
    { return isDeskButtonOn (tier, index, isMute); };
    hooks.toggle = [this] (tulo::assignTargets::DeskTier tier, int index, bool isMute)
    { toggleMixerMuteSolo (stripOfTier (tier, index), isMute); };
    // Unlike toggle, this states the wanted result. Sending the same state twice is harmless,
    // because setMixerMuteSolo skips pads that already have it.
    hooks.setOn = [this] (tulo::assignTargets::DeskTier tier, int index, bool isMute, bool on)
    { setMixerMuteSolo (stripOfTier (tier, index), isMute, on); };
    hooks.stepGroup = [this] (int pad, int delta)
    { stepPadGroup (pad, delta); };
    deskButtonRegistrar.attach (processor.getControlRegistry(), std::move (hooks));
    deskSlotRegistrar.attach (processor.getControlRegistry(), [this] (int slot, tulo::assignTargets::DeskTier& tier, int& index)
                              { return resolveDeskSlot (slot, tier, index); });
}

// The strips are refreshed before the desk becomes visible, so it does not appear with outdated
// ones.
void MachineView::openMixerDesk()
{
    fitEditorToView (mixerDesk.get());
    mixerDesk->refreshStrips();
    mixerDesk->setVisible (true);
    mixerDesk->toFront (true);
    // JUCE expects a component to be showing when it grabs the keyboard focus. The visible flag
    // alone is not enough, since a parent may be hidden.
    if (mixerDesk->isShowing())
        mixerDesk->grabKeyboardFocus();
}

// Does nothing when there is no desk, so edit callbacks can call it whether or not one has been
// built.
void MachineView::refreshMixerDesk()
{
    if (mixerDesk != nullptr)
        mixerDesk->refreshStrips();
}

bool MachineView::deskHasSomethingToSave() const
{
    if (mixerModel == nullptr)
        return false;
    const auto list = mixerModel->stripTargets();
    // A single strip does not count by itself: 1 ref with no hidden channels gives false, 1 ref
    // with 3 hidden channels gives true.
    return list.refs.size() > 1 || list.hiddenChannelCount > 0;
}

//==============================================================================
tulo::MeterTap::Reading MachineView::readMixerMeter (const MixerStripRef& strip, bool preFader)
{
    const auto tap = meterTapOf (strip, preFader);
    // A strip without a tap gets a default reading; -1 must not reach the cast below, where it
    // would become a huge index.
    if (tap < 0)
        return {};
    auto& meter = processor.getAudioEngine().getMeterBank()[static_cast<std::size_t> (tap)];
    // The reading is a local copy, so cleaning its levels leaves the meter itself alone. The
    // fields not named below pass through as read.
    auto reading = meter.read();
    reading.left = usableLevel (reading.left);
    reading.right = usableLevel (reading.right);
    reading.peak = usableLevel (reading.peak);
    return reading;
}

void MachineView::clearMixerMeterClip (const MixerStripRef& strip, bool preFader)
{
    // meterTapOf treats an unknown kind as the master, so without this test a stray kind would
    // clear the master's clip. The test relies on the kind values running from master up to pad.
    if (strip.kind < MixerStripRef::master || strip.kind > MixerStripRef::pad)
        return;
    if (const auto tap = meterTapOf (strip, preFader); tap >= 0)
        processor.getAudioEngine().getMeterBank()[static_cast<std::size_t> (tap)].clearClip();
}

// Finds the strip shown in a visible slot. The tier and index are written only on success, so the
// caller's values are untouched when it returns false.
bool MachineView::resolveDeskSlot (int slot, tulo::assignTargets::DeskTier& tier, int& index) const
{
    if (mixerDesk == nullptr || slot < 0 || slot >= mixerDesk->getVisibleStripCount())
        return false;
    const auto& list = mixerDesk->getStripList();
    // Entry 0 of the list is skipped when counting slots: slot 2 at scroll offset 5 is position 7,
    // which is list entry 8.
    const auto position = static_cast<std::size_t> (mixerDesk->getScrollOffset() + slot);
    // The size is unsigned, so the test for fewer than two entries has to come first: with an
    // empty list, size() - 1 would wrap to a huge limit. With 10 entries, position 8 is the last
    // one accepted.
    if (list.size() < 2 || position >= list.size() - 1)
        return false;
    const auto& strip = list[position + 1];
    if (strip.kind == MixerStripRef::master)
        return false;
    tier = strip.kind == MixerStripRef::group ? tulo::assignTargets::DeskTier::group : tulo::assignTargets::DeskTier::pad;
    index = strip.index;
    return true;
}

bool MachineView::isDeskButtonOn (tulo::assignTargets::DeskTier tier, int index, bool isMute) const
{
    // Read from the project, so a binding works before anything built the desk's model.
    const auto& sequencer = processor.getSequencerModel();
    const auto flagOf = [&sequencer, isMute] (int pad)
    { return isMute ? sequencer.isPadMuted (pad) : sequencer.isPadSoloed (pad); };
    if (tier != tulo::assignTargets::DeskTier::group)
        return tulo::validPad (index) && flagOf (index);
    // For a group of pads 3 and 4 with only pad 3 set, the mute button reads off and the solo
    // button reads on.
    const auto pads = processor.getPadGroupModel().buildMembership (index);
    // all_of is true for an empty range, so a group without pads would otherwise read as muted.
    if (pads.empty())
        return false;
    // A group is muted when all its pads are, soloed when one is.
    return isMute ? std::all_of (pads.begin(), pads.end(), flagOf) : std::any_of (pads.begin(), pads.end(), flagOf);
}

// Pads go to their own rename flow and groups to the name dialog. Any other kind, the master
// included, is ignored.
void MachineView::requestRename (const MixerStripRef& strip)
{
    if (renamePadDialog == nullptr || mixerModel == nullptr)
        return;
    if (strip.kind == MixerStripRef::pad)
    {
        renamePadFlow (strip.index);
        return;
    }
    if (strip.kind != MixerStripRef::group || strip.index < 1 || strip.index > tulo::numGroups)
        return;
    const auto group = strip.index;
    const auto reference = tulo::PadGroupModel::defaultGroupName (group);
    // The answer arrives later, when the view may be gone. The SafePointer turns null once the
    // component is deleted, and the group number is copied so that it does not depend on the strip
    // reference.
    showNameDialog ("Rename Group " + juce::String (group), mixerModel->stripName (strip),
                    [view = juce::Component::SafePointer<MachineView> (this), group, reference] (juce::String name)
                    {
                        if (view == nullptr || name == reference)
                            return;
                        auto& owner = view->processor;
                        // When create gives nothing, no step is made. Otherwise release() hands
                        // the command over to the history.
                        if (auto command = tulo::StripNameCommand::create (tulo::StripNameCommand::group, group, &owner.getMixesModel(),
                                                                           &owner.getPadManager(), &owner.getPadGroupModel(), name))
                            owner.getEditHistory().perform (command.release(), -1, tulo::StripNameCommand::labelFor (tulo::StripNameCommand::group));
                    });
}

//==============================================================================
void MachineView::beginStripEdit (const MixerStripRef& strip, tulo::StripField field, float value)
{
    // Strip and field together identify an edit, so several fields of one strip can be open at
    // once. A second begin for the same pair restarts its entry; a duplicate would end up as a
    // second history step.
    const auto same = std::find_if (stripEdits.begin(), stripEdits.end(), [&] (const StripEdit& edit)
                                    { return edit.strip.kind == strip.kind && edit.strip.index == strip.index && edit.field == field; });
    if (same != stripEdits.end())
    {
        same->startValue = value;
        same->currentValue = value;
        return;
    }
    // Start and current value begin equal, so a flush before the first update sees no change and
    // records nothing.
    stripEdits.push_back ({ strip, field, value, value });
}

void MachineView::updateStripEdit (const MixerStripRef& strip, tulo::StripField field, float value)
{
    const auto edit = std::find_if (stripEdits.begin(), stripEdits.end(), [&] (const StripEdit& e)
                                    { return e.strip.kind == strip.kind && e.strip.index == strip.index && e.field == field; });
    // Without a begin there is no start value to undo to, so the update is ignored.
    if (edit == stripEdits.end())
        return;
    edit->currentValue = value;
    // The model is written before the snapshot is pushed; the other way round, the snapshot would
    // miss this value.
    applyStripValueLive (strip, field, value);
    processor.pushMixSnapshot (true);
}

void MachineView::endStripEdit (const MixerStripRef& strip, tulo::StripField field, float value)
{
    const auto edit = std::find_if (stripEdits.begin(), stripEdits.end(), [&] (const StripEdit& e)
                                    { return e.strip.kind == strip.kind && e.strip.index == strip.index && e.field == field; });
    if (edit == stripEdits.end())
        return;
    // The start value is copied out first, because erase invalidates the iterator. The entry is
    // gone before the commit runs, so a flush during the commit cannot record the same gesture
    // twice.
    const auto start = edit->startValue;
    stripEdits.erase (edit);
    commitMixerParamFromValues (strip, field, start, value);
}

// Commits the open gestures, newest first, with the last live value as the end value. An end call
// that arrives afterwards finds no entry and adds no second step.
void MachineView::flushStripEdits()
{
    while (! stripEdits.empty())
    {
        // This has to be a copy, since pop_back destroys the element. Popping before the commit
        // also lets the loop finish when the commit returns early.
        const auto edit = stripEdits.back();
        stripEdits.pop_back();
        commitMixerParamFromValues (edit.strip, edit.field, edit.startValue, edit.currentValue);
    }
}

// Writes a value into the strip's model without touching the history; the undo step is made later,
// when the gesture ends or is flushed.
void MachineView::applyStripValueLive (const MixerStripRef& strip, tulo::StripField field, float value)
{
    const auto kind = static_cast<int> (field);
    if (strip.kind == MixerStripRef::master)
    {
        processor.getMasterStripModel().setStripValue (kind, value);
        return;
    }
    if (strip.kind == MixerStripRef::group)
    {
        processor.getPadGroupModel().setGroupStripParam (strip.index, kind, value);
        return;
    }
    auto* pad = tulo::validPad (strip.index) ? processor.getPadManager().getPadParametersByIndex (strip.index) : nullptr;
    if (pad == nullptr)
        return;
    switch (field)
    {
        // Only gain is limited here, to the same 0 to 1 range the commit uses: 1.3 is set as 1.0.
        // The other fields are passed on as they come.
        case tulo::StripField::gain: pad->setVolume (juce::jlimit (0.0f, 1.0f, value)); break;
        case tulo::StripField::eqHi: pad->setStripEqHi (value); break;
        case tulo::StripField::eqHiMid: pad->setStripEqHiMid (value); break;
        case tulo::StripField::eqLoMid: pad->setStripEqLoMid (value); break;
        case tulo::StripField::eqLow: pad->setStripEqLow (value); break;
        case tulo::StripField::comp: pad->setStripComp (value); break;
        case tulo::StripField::fader: pad->setStripFader (value); break;
    }
}

// Makes one history step out of a finished gesture. The live updates have usually put the new
// value into the model already, so the old value must come from the gesture and cannot be read
// back here.
void MachineView::commitMixerParamFromValues (const MixerStripRef& strip, tulo::StripField field, float oldValue, float newValue)
{
    // A control that is dragged and brought back to its start leaves no step behind.
    if (approximatelyEqual (oldValue, newValue))
        return;
    auto& pads = processor.getPadManager();
    auto& history = processor.getEditHistory();
    const auto kind = static_cast<int> (field);

    // A pad's gain is its volume, which the pad's other faders share: a "Mix" step.
    if (strip.kind == MixerStripRef::pad && field == tulo::StripField::gain)
    {
        if (! tulo::validPad (strip.index))
            return;
        // Both ends are limited, so undo and redo stay within the range of a volume: a gesture
        // from 0.8 to 1.2 is recorded as 0.8 to 1.0.
        auto command = std::make_unique<tulo::FaderParamCommand> (&pads, strip.index, 1, juce::jlimit (0.0f, 1.0f, oldValue),
                                                                  juce::jlimit (0.0f, 1.0f, newValue));
        // Captures the processor and not the view, because the command stays in the history and
        // may run after the view is gone.
        command->onChanged = [&owner = processor]
        { owner.pushMixSnapshot (true); };
        history.perform (command.release(), strip.index, tulo::FaderParamCommand::labelFor (1));
        return;
    }

    const auto target = commandTargetOf (strip);
    // The index is checked per kind, and an unknown kind is refused here; otherwise
    // commandTargetOf would have turned it into an edit of the master.
    const auto valid = strip.kind == MixerStripRef::master || (strip.kind == MixerStripRef::group && strip.index >= 1 && strip.index <= tulo::numGroups)
                       || (strip.kind == MixerStripRef::pad && tulo::validPad (strip.index));
    if (! valid)
        return;
    auto command = std::make_unique<tulo::StripParamCommand> (&pads, &processor.getPadGroupModel(), &processor.getMasterStripModel(), target,
                                                              strip.index, kind, oldValue, newValue);
    command->onChanged = [&owner = processor]
    { owner.pushMixSnapshot (true); };
    history.perform (command.release(), tulo::StripParamCommand::historyPad (target, strip.index, kind), tulo::StripParamCommand::labelFor (target, kind));
}
