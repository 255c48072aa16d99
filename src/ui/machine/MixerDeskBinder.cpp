/*
 * Connects the mixer desk to the machine: it builds the desk with its model, answers meter and
 * transport questions, and turns fader, mute, solo, group and mix commands into steps of the edit
 * history. A fader drag writes straight to the project while it moves and becomes one undo step
 * when it ends or when pending edits are flushed. Mix commands work on a pool of stored mixes,
 * with compareMixId as the chosen one and a held alternate marking A/B. Callbacks that the history
 * keeps hold the binder weakly or not at all, as they can outlive it.
 */
#include "ui/machine/MixerDeskBinder.h"

#include "edit/ChannelParamCommand.h"
#include "edit/EditHistory.h"
#include "edit/MixAbSwapCommand.h"
#include "edit/MixApplyCommand.h"
#include "edit/MixDefineCommand.h"
#include "edit/MixerStripCommands.h"
#include "edit/effects/EffectsController.h"
#include "engine/AudioEngine.h"
#include "processor/PluginProcessor.h"
#include "processor/SettingsStore.h"
#include "state/Identifiers.h"
#include "state/MachineCounts.h"
#include "state/MasterStripModel.h"
#include "state/MixesModel.h"
#include "state/PadGroupModel.h"
#include "state/PadManager.h"
#include "state/PadParameters.h"
#include "state/SequencerModel.h"
#include "ui/dialogs/ToastComponent.h"
#include "ui/face/help/HelpModeViewModel.h"
#include "ui/mixer/MixerDeskComponent.h"
#include "ui/mixer/MixerViewModel.h"
#include "ui/plugins/HostedEditorWindowManager.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tulo
{
namespace
{
    /** A tap's level as the meters may show it: NaN, negative and absurd levels are silence. */
    float usableLevel (float level) noexcept
    {
        return std::isfinite (level) && level >= 0.0f && level < 1.0e6f ? level : 0.0f;
    }

    /** The tap of a strip, -1 for a pad or group out of range; any other kind is the master. */
    int meterTapOf (const MixerStripRef& strip, bool preFader) noexcept
    {
        using namespace meterTaps;
        // Pads are numbered as validPad() accepts them, groups from 1 to numGroups. The -1 matters
        // because the result is used as an index into the meter bank, so callers test it first.
        if (strip.kind == MixerStripRef::pad)
            return validPad (strip.index) ? (preFader ? padPreFader (strip.index) : padPostFader (strip.index)) : -1;
        if (strip.kind == MixerStripRef::group)
            return strip.index >= 1 && strip.index <= numGroups ? (preFader ? groupPreFader (strip.index) : groupPostFader (strip.index)) : -1;
        return preFader ? masterPreFader : masterPostFader;
    }

    int commandTargetOf (const MixerStripRef& strip) noexcept
    {
        return strip.kind == MixerStripRef::pad     ? StripParamCommand::pad
               : strip.kind == MixerStripRef::group ? StripParamCommand::group
                                                    : StripParamCommand::master;
    }

    bool approximatelyEqual (float a, float b) noexcept
    {
        // An infinity equals itself and NaN equals nothing, not even NaN. Otherwise the tolerance
        // grows with the values: near 0.5 it is about 6.0e-8, the gap between neighbouring floats
        // there, so a rounding difference passes as equal and a real fader move does not.
        if (! std::isfinite (a) || ! std::isfinite (b))
            return a == b;
        const auto difference = std::abs (a - b);
        return difference <= std::numeric_limits<float>::min()
               || difference <= std::max (std::abs (a), std::abs (b)) * std::numeric_limits<float>::epsilon();
    }

    MixerStripRef stripOfTier (assignTargets::DeskTier tier, int index)
    {
        return { tier == assignTargets::DeskTier::group ? MixerStripRef::group : MixerStripRef::pad, index };
    }

    /** The display name of the stored mix at its position, a missing one counting as the first. */
    juce::String targetName (const MixesModel& pool, int mixId)
    {
        const auto position = juce::jmax (0, pool.indexOfMix (mixId));
        return MixesModel::mixDisplayName (pool.findMix (mixId), position);
    }

    /** The stored mix the A/B alternate was taken against. */
    int comparedMixId (const juce::ValueTree& alternate) { return static_cast<int> (alternate.getProperty (ids::abTargetMixId, 0)); }

    int usableGroups (PluginProcessor& processor)
    {
        // A nonzero mode leaves 8 groups to choose from; mode 0 leaves all numGroups.
        return processor.getAudioEngine().getSp1200Mode() != 0 ? 8 : numGroups;
    }
} // namespace

// processor is taken from the member, since m has been moved from; this needs machine to be
// declared before processor in the class.
MixerDeskBinder::MixerDeskBinder (Machine m) : machine (std::move (m)), processor (machine.processor) {}

MixerDeskBinder::~MixerDeskBinder() = default;

//==============================================================================
void MixerDeskBinder::build()
{
    // Can be called again: the old desk goes, a new model and desk are made, and the machine view
    // adopts the result. The services below run when the desk calls them, so they look up the
    // engine, the settings and the windows at that moment.
    auto& effects = processor.getEffectsController();
    MixerViewModel::Services modelServices;
    modelServices.padManager = &processor.getPadManager();
    modelServices.groupModel = &processor.getPadGroupModel();
    modelServices.mixModel = &processor.getMasterStripModel();
    modelServices.sequencerModel = &processor.getSequencerModel();
    modelServices.chainTreeFor = [&effects] (EffectChainTarget target, int index)
    { return effects.chainTree (target, index); };
    modelServices.projectState = processor.getProjectState();
    // The desk listens to the model: the old desk goes first.
    desk.reset();
    model = std::make_unique<MixerViewModel> (std::move (modelServices));
    desk = std::make_unique<MixerDeskComponent>();

    MixerDeskComponent::Services services;
    services.readMeter = [this] (const MixerStripRef& strip, bool pre)
    { return readMixerMeter (strip, pre); };
    services.clearMeterClip = [this] (const MixerStripRef& strip, bool pre)
    { clearMixerMeterClip (strip, pre); };
    services.effectChainFor = [this] (EffectChainTarget target, int index)
    { return processor.getEffectsController().chainTree (target, index); };
    services.openHostedEffectEditor = [this] (EffectChainTarget target, int index, juce::int64 instanceId)
    {
        if (auto* windows = machine.hostedEditors())
            windows->openEffectEditor (target, index, instanceId);
    };
    services.openEffectFaceplate = [this] (EffectChainTarget target, int index, int slot)
    { machine.openEffectFaceplate (target, index, slot); };
    services.openEffectsRack = [this] (EffectChainTarget target, int index)
    { machine.openEffectsRack (target, index); };
    // The gesture services belong together: begin records the starting value, live updates count
    // only after a begin, and end makes the undo step. commitPendingStripEdits finishes gestures
    // whose end has not arrived.
    services.beginStripGesture = [this] (const MixerStripRef& strip, StripField field, float value)
    { beginStripEdit (strip, field, value); };
    services.setStripParamLive = [this] (const MixerStripRef& strip, StripField field, float value)
    { updateStripEdit (strip, field, value); };
    services.endStripGesture = [this] (const MixerStripRef& strip, StripField field, float value)
    { endStripEdit (strip, field, value); };
    services.commitPendingStripEdits = [this]
    { flushStripEdits(); };
    services.toggleRunStop = [this]
    { processor.toggleRunStop(); };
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
    services.toggleStripMute = [this] (const MixerStripRef& strip)
    { toggleMixerMuteSolo (strip, true); };
    services.toggleStripSolo = [this] (const MixerStripRef& strip)
    { toggleMixerMuteSolo (strip, false); };
    services.defineMix = [this]
    { saveMixerMix(); };
    services.compareMix = [this]
    { toggleMixerAb(); };
    services.exportMixdown = [this]
    { machine.exportMixdown(); };
    services.exportStems = [this]
    { machine.exportStems(); };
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
    services.isDarkMode = [this]
    { return static_cast<bool> (processor.getSettingsStore().get (ids::mixerDarkMode)); };
    services.setDarkMode = [this] (bool dark)
    { processor.getSettingsStore().set (ids::mixerDarkMode, dark); };
    desk->setServices (std::move (services));
    desk->setViewModel (model.get());

    desk->setHelpModeViewModel (&machine.helpMode);
    // The view table's row was made before the desk: the desk joins it now.
    machine.adopt (*desk);
}

void MixerDeskBinder::attachControls()
{
    auto& assign = processor.getMidiAssign();
    desk->setMidiAssignController (&assign);

    DeskButtonRegistrar::Hooks hooks;
    hooks.isOn = [this] (assignTargets::DeskTier tier, int index, bool isMute)
    { return isDeskButtonOn (tier, index, isMute); };
    // A bound control's toggle and its explicit on or off end in the same mute and solo code as a
    // click on the desk, so they make the same undo steps.
    hooks.toggle = [this] (assignTargets::DeskTier tier, int index, bool isMute)
    { toggleMixerMuteSolo (stripOfTier (tier, index), isMute); };
    hooks.setOn = [this] (assignTargets::DeskTier tier, int index, bool isMute, bool on)
    { setMixerMuteSolo (stripOfTier (tier, index), isMute, on); };
    hooks.stepGroup = [this] (int pad, int delta)
    { stepPadGroup (pad, delta); };
    deskButtons.attach (processor.getControlRegistry(), std::move (hooks));
    // Slots are resolved at the time of use, so a control follows what the desk has scrolled into
    // view instead of staying with one strip.
    deskSlots.attach (processor.getControlRegistry(), [this] (int slot, assignTargets::DeskTier& tier, int& index)
                      { return resolveDeskSlot (slot, tier, index); });
}

void MixerDeskBinder::detachControls()
{
    deskSlots.detach();
    deskButtons.detach();
}

void MixerDeskBinder::refreshMasterStrip()
{
    if (desk != nullptr && model != nullptr)
        desk->updateStrip (desk->getMasterStrip());
}

ViewRow MixerDeskBinder::row (ViewRow::MenuEntry menu)
{
    // The row can be made before build(): component reads the desk at each call and gives null
    // until it exists. open and close use the desk unchecked, so they need a built one.
    return { .id = ViewId::mixer,
             .component = [this]
             { return static_cast<juce::Component*> (desk.get()); },
             .open = [this]
             { open(); },
             .close = [this]
             { desk->close(); },
             .statusNumber = 6,
             .menu = menu };
}

void MixerDeskBinder::open()
{
    // The strips are refreshed before the desk is made visible, so it appears with current values.
    // Focus is asked for only when the whole parent chain is showing, as JUCE asserts when a
    // component that is not on screen tries to take it.
    machine.fit (*desk);
    desk->refreshStrips();
    desk->setVisible (true);
    desk->toFront (true);
    if (desk->isShowing())
        desk->grabKeyboardFocus();
}

std::function<void()> MixerDeskBinder::followMix()
{
    // For commands that change a whole mix. The history may run this after the binder is gone, so
    // the processor is captured on its own and still gets its mutes, solos and mix snapshot; only
    // the desk refresh depends on the weak reference.
    return [&owner = processor, binder = juce::WeakReference<MixerDeskBinder> (this)]
    {
        owner.getAudioEngine().applyMuteSoloFromMix (owner.getSequencerModel());
        owner.pushMixSnapshot (true);
        if (binder != nullptr)
            binder->refreshMixerDesk();
    };
}

void MixerDeskBinder::refreshMixerDesk()
{
    if (desk != nullptr)
        desk->refreshStrips();
}

bool MixerDeskBinder::deskHasSomethingToSave() const
{
    if (model == nullptr)
        return false;
    // A lone entry in refs does not count as content. With one entry and no hidden channels the
    // answer is no; one entry and 3 hidden channels make it yes.
    const auto list = model->stripTargets();
    return list.refs.size() > 1 || list.hiddenChannelCount > 0;
}

//==============================================================================
MeterTap::Reading MixerDeskBinder::readMixerMeter (const MixerStripRef& strip, bool preFader)
{
    // A strip without a tap gives a default reading, so the bank is not indexed with -1. Each
    // level is checked separately, so a NaN on the left leaves the right one as it was; the other
    // fields of the reading pass through.
    const auto tap = meterTapOf (strip, preFader);
    if (tap < 0)
        return {};
    auto& meter = processor.getAudioEngine().getMeterBank()[static_cast<std::size_t> (tap)];
    auto reading = meter.read();
    reading.left = usableLevel (reading.left);
    reading.right = usableLevel (reading.right);
    reading.peak = usableLevel (reading.peak);
    return reading;
}

void MixerDeskBinder::clearMixerMeterClip (const MixerStripRef& strip, bool preFader)
{
    // meterTapOf() takes an unknown kind for the master, so without this test a bad kind would
    // clear the master's clip mark.
    if (strip.kind < MixerStripRef::master || strip.kind > MixerStripRef::pad)
        return;
    if (const auto tap = meterTapOf (strip, preFader); tap >= 0)
        processor.getAudioEngine().getMeterBank()[static_cast<std::size_t> (tap)].clearClip();
}

bool MixerDeskBinder::resolveDeskSlot (int slot, assignTargets::DeskTier& tier, int& index) const
{
    if (desk == nullptr || slot < 0 || slot >= desk->getVisibleStripCount())
        return false;
    const auto& list = desk->getStripList();
    // The list's first entry cannot be reached through a slot, hence the + 1 and the shorter
    // limit. With 5 entries and a scroll offset of 2, slot 1 gives position 3 and takes list[4];
    // slot 2 gives position 4 and is refused. Testing the size before the subtraction keeps an
    // empty list from wrapping round, as size() is unsigned.
    const auto position = static_cast<std::size_t> (desk->getScrollOffset() + slot);
    if (list.size() < 2 || position >= list.size() - 1)
        return false;
    const auto& strip = list[position + 1];
    if (strip.kind == MixerStripRef::master)
        return false;
    tier = strip.kind == MixerStripRef::group ? assignTargets::DeskTier::group : assignTargets::DeskTier::pad;
    index = strip.index;
    return true;
}

bool MixerDeskBinder::isDeskButtonOn (assignTargets::DeskTier tier, int index, bool isMute) const
{
    // Read from the project, so a binding works before anything built the desk's model.
    const auto& sequencer = processor.getSequencerModel();
    const auto flagOf = [&sequencer, isMute] (int pad)
    { return isMute ? sequencer.isPadMuted (pad) : sequencer.isPadSoloed (pad); };
    if (tier != assignTargets::DeskTier::group)
        return validPad (index) && flagOf (index);
    const auto pads = processor.getPadGroupModel().buildMembership (index);
    // An empty group has to be caught here, because all_of over no pads is true and would make it
    // read as muted.
    if (pads.empty())
        return false;
    // A group is muted when all its pads are, soloed when one is.
    return isMute ? std::all_of (pads.begin(), pads.end(), flagOf) : std::any_of (pads.begin(), pads.end(), flagOf);
}

void MixerDeskBinder::requestRename (const MixerStripRef& strip)
{
    if (! machine.hasNameDialog() || model == nullptr)
        return;
    if (strip.kind == MixerStripRef::pad)
    {
        machine.renamePad (strip.index);
        return;
    }
    if (strip.kind != MixerStripRef::group || strip.index < 1 || strip.index > numGroups)
        return;
    const auto group = strip.index;
    const auto reference = PadGroupModel::defaultGroupName (group);
    // The answer may come after the binder is gone, so the dialog holds it weakly and reaches the
    // models through it only then. create() can return null, and then no step is made.
    machine.askName ("Rename Group " + juce::String (group), model->stripName (strip),
                     [binder = juce::WeakReference<MixerDeskBinder> (this), group, reference] (juce::String name)
                     {
                         if (binder == nullptr || name == reference)
                             return;
                         auto& owner = binder->processor;
                         if (auto command = StripNameCommand::create (StripNameCommand::group, group, &owner.getMixesModel(),
                                                                      &owner.getPadManager(), &owner.getPadGroupModel(), name))
                             owner.getEditHistory().perform (command.release(), -1, StripNameCommand::labelFor (StripNameCommand::group));
                     });
}

//==============================================================================
void MixerDeskBinder::beginStripEdit (const MixerStripRef& strip, StripField field, float value)
{
    // There is at most one open edit for a strip and field. A second begin restarts the existing
    // one from the new value instead of adding another, so a later end or flush commits it once.
    const auto same = std::find_if (stripEdits.begin(), stripEdits.end(), [&] (const StripEdit& edit)
                                    { return edit.strip.kind == strip.kind && edit.strip.index == strip.index && edit.field == field; });
    if (same != stripEdits.end())
    {
        same->startValue = value;
        same->currentValue = value;
        return;
    }
    stripEdits.push_back ({ strip, field, value, value });
}

void MixerDeskBinder::updateStripEdit (const MixerStripRef& strip, StripField field, float value)
{
    const auto edit = std::find_if (stripEdits.begin(), stripEdits.end(), [&] (const StripEdit& e)
                                    { return e.strip.kind == strip.kind && e.strip.index == strip.index && e.field == field; });
    // An update without a begin is dropped, so a drag does not change the project without a
    // starting value to undo to.
    if (edit == stripEdits.end())
        return;
    // currentValue is what flushStripEdits() commits if the gesture gets no end. The snapshot is
    // pushed after the model write so that it can carry the new value.
    edit->currentValue = value;
    applyStripValueLive (strip, field, value);
    processor.pushMixSnapshot (true);
}

void MixerDeskBinder::endStripEdit (const MixerStripRef& strip, StripField field, float value)
{
    const auto edit = std::find_if (stripEdits.begin(), stripEdits.end(), [&] (const StripEdit& e)
                                    { return e.strip.kind == strip.kind && e.strip.index == strip.index && e.field == field; });
    if (edit == stripEdits.end())
        return;
    // Copied out first, because erase() invalidates the iterator. The value handed to the end of
    // the gesture is committed, not the last one from an update.
    const auto start = edit->startValue;
    stripEdits.erase (edit);
    commitMixerParamFromValues (strip, field, start, value);
}

void MixerDeskBinder::flushStripEdits()
{
    while (! stripEdits.empty())
    {
        // Each edit is copied and removed before it is committed, so callbacks run by the commit
        // no longer find it. The newest edit goes first.
        const auto edit = stripEdits.back();
        stripEdits.pop_back();
        commitMixerParamFromValues (edit.strip, edit.field, edit.startValue, edit.currentValue);
    }
}

void MixerDeskBinder::applyStripValueLive (const MixerStripRef& strip, StripField field, float value)
{
    // Writes to the model without touching the history; the step comes from
    // commitMixerParamFromValues() at the end of the gesture. The field's enum value doubles as
    // the parameter number passed to the master and group models, so reordering the enum would
    // send values to other parameters.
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
    auto* pad = validPad (strip.index) ? processor.getPadManager().getPadParametersByIndex (strip.index) : nullptr;
    if (pad == nullptr)
        return;
    switch (field)
    {
        // Volume is limited to 0..1 here, as in the undo step for the same field; the other fields
        // are passed on as they come.
        case StripField::gain: pad->setVolume (juce::jlimit (0.0f, 1.0f, value)); break;
        case StripField::eqHi: pad->setStripEqHi (value); break;
        case StripField::eqHiMid: pad->setStripEqHiMid (value); break;
        case StripField::eqLoMid: pad->setStripEqLoMid (value); break;
        case StripField::eqLow: pad->setStripEqLow (value); break;
        case StripField::comp: pad->setStripComp (value); break;
        case StripField::fader: pad->setStripFader (value); break;
    }
}

void MixerDeskBinder::commitMixerParamFromValues (const MixerStripRef& strip, StripField field, float oldValue, float newValue)
{
    // A fader dragged from 0.5 to 0.8 and back to 0.5 leaves no undo step.
    if (approximatelyEqual (oldValue, newValue))
        return;
    auto& pads = processor.getPadManager();
    auto& history = processor.getEditHistory();
    const auto kind = static_cast<int> (field);

    // A pad's gain is its volume, which the pad's other faders share: a "Mix" step.
    if (strip.kind == MixerStripRef::pad && field == StripField::gain)
    {
        if (! validPad (strip.index))
            return;
        // Both ends are limited in the same way as the live write, so undo and redo stay in the
        // range the pad was given: a drag from 0.9 to 1.2 is stored as 0.9 to 1.0.
        auto command = std::make_unique<FaderParamCommand> (&pads, strip.index, 1, juce::jlimit (0.0f, 1.0f, oldValue),
                                                            juce::jlimit (0.0f, 1.0f, newValue));
        // The command is kept by the history, so the callback captures the processor and not the
        // binder, which may be gone by then.
        command->onChanged = [&owner = processor]
        { owner.pushMixSnapshot (true); };
        history.perform (command.release(), strip.index, FaderParamCommand::labelFor (1));
        return;
    }

    const auto target = commandTargetOf (strip);
    // commandTargetOf() would send an unknown kind to the master, so the kind and index are
    // checked before a command is made. Groups count from 1.
    const auto valid = strip.kind == MixerStripRef::master || (strip.kind == MixerStripRef::group && strip.index >= 1 && strip.index <= numGroups)
                       || (strip.kind == MixerStripRef::pad && validPad (strip.index));
    if (! valid)
        return;
    auto command = std::make_unique<StripParamCommand> (&pads, &processor.getPadGroupModel(), &processor.getMasterStripModel(), target,
                                                        strip.index, kind, oldValue, newValue);
    command->onChanged = [&owner = processor]
    { owner.pushMixSnapshot (true); };
    history.perform (command.release(), StripParamCommand::historyPad (target, strip.index, kind), StripParamCommand::labelFor (target, kind));
}

//==============================================================================
bool MixerDeskBinder::isMixerAbActive() const { return processor.getMixesModel().firstScratch().isValid(); }

void MixerDeskBinder::validateMixerCompareTarget()
{
    // Leaves compareMixId on a mix that exists, or on 0 when the pool is empty. The order of
    // choice is the mix that A/B is held against, then the present choice, then the first mix in
    // the pool. If the held mix has been deleted, the present choice is tried.
    auto& pool = processor.getMixesModel();
    // While A/B is on, the target is the mix the alternate was taken against, whichever view
    // pressed A/B.
    if (const auto held = pool.firstScratch(); held.isValid())
    {
        if (pool.indexOfMix (comparedMixId (held)) >= 0)
            compareMixId = comparedMixId (held);
    }
    if (pool.indexOfMix (compareMixId) >= 0)
        return;

    int firstId = 0;
    juce::String name;
    compareMixId = pool.selectMixAt (0, firstId, name) ? firstId : 0;
}

MixerDeskBinder::AbState MixerDeskBinder::mixerAbState()
{
    // Asking for the state can move the selection, since a choice that is no longer in the pool is
    // replaced first.
    validateMixerCompareTarget();
    const auto& pool = processor.getMixesModel();
    const auto count = pool.getNumMixes();

    AbState state;
    state.abActive = isMixerAbActive();
    state.hasMix = count > 0 && compareMixId != 0;
    // Stepping is off during A/B, as validateMixerCompareTarget() would put the target straight
    // back to the held mix. It also needs a second mix to go to.
    state.canStep = state.hasMix && ! state.abActive && count > 1;
    // Without a desk there is no strip list to judge by, so saving is offered; saveMixerMix()
    // skips the same test then but still refuses a full pool.
    state.canSave = desk == nullptr || (count < MixDefineCommand::maxMixes && deskHasSomethingToSave());
    if (state.hasMix)
        state.mixName = targetName (pool, compareMixId);
    return state;
}

void MixerDeskBinder::stepMixerCompareTarget (int delta)
{
    if (isMixerAbActive())
        return;

    const auto& pool = processor.getMixesModel();
    const auto count = pool.getNumMixes();
    if (count == 0)
    {
        compareMixId = 0;
        refreshMixerDesk();
        return;
    }

    const auto position = pool.indexOfMix (compareMixId);
    // Wraps both ways. With 3 mixes, position 0 and delta -1 give (3 + 0 - 1) % 3 = 2, the last
    // mix. With delta -5 the first remainder is -2, and adding 3 before the second one gives 1. A
    // choice that is no longer in the pool starts at the first mix.
    const auto next = position < 0 ? 0 : ((count + position + delta) % count + count) % count;
    juce::String name;
    pool.selectMixAt (next, compareMixId, name);
    refreshMixerDesk();
}

void MixerDeskBinder::saveMixerMix()
{
    auto& pool = processor.getMixesModel();
    if (desk != nullptr && ! deskHasSomethingToSave())
    {
        machine.toast.show ("Nothing to save");
        return;
    }
    if (pool.getNumMixes() >= MixDefineCommand::maxMixes)
    {
        machine.toast.show ("Mix pool full");
        return;
    }

    // Taken before the command runs, since the new mix is expected at the end of the pool: with 3
    // mixes stored, it is looked up at position 3 afterwards.
    const auto position = pool.getNumMixes();
    auto command = MixDefineCommand::create (&pool, &processor.getPadManager(), &processor.getSequencerModel(),
                                             &processor.getEffectsController(), &processor.getPadGroupModel(),
                                             &processor.getMasterStripModel());
    if (command == nullptr)
        return;

    // The history outlives the view (the editor may close and reopen): the step reaches it
    // only while it exists.
    command->onChanged = [binder = juce::WeakReference<MixerDeskBinder> (this)]
    {
        if (binder != nullptr)
            binder->refreshMixerDesk();
    };
    if (! processor.getEditHistory().perform (command.release(), -1, "Define Mix"))
        return;

    juce::String name;
    if (pool.selectMixAt (position, compareMixId, name))
    {
        // Saving ends A/B: the new mix is what the mixer is now.
        pool.discardAlternate();
        machine.toast.show ("Saved " + name);
    }
    refreshMixerDesk();
}

void MixerDeskBinder::toggleMixerAb()
{
    validateMixerCompareTarget();
    auto& pool = processor.getMixesModel();
    // A held alternate means that A/B is on, so this press goes back; without one it goes to the
    // chosen mix.
    const auto held = pool.firstScratch();
    // Back from A/B even when the compared mix is gone: the alternate holds the user's mixer.
    const auto target = held.isValid() ? comparedMixId (held) : compareMixId;
    // Only going into A/B needs a chosen mix; the way back uses the id stored in the alternate.
    if (! held.isValid() && compareMixId == 0)
    {
        machine.toast.show ("No mix to compare");
        return;
    }

    auto command = MixAbSwapCommand::create (&pool, &processor.getPadManager(), &processor.getSequencerModel(), target,
                                             held.isValid(), &processor.getEffectsController(), &processor.getPadGroupModel(),
                                             &processor.getMasterStripModel());
    if (command == nullptr)
    {
        machine.toast.show ("No mix to compare");
        return;
    }

    // The A/B state itself is in the pool, where every view reads it.
    command->onChanged = followMix();
    processor.getEditHistory().perform (command.release(), -1, "A/B Mix");
}

void MixerDeskBinder::applyMixerCompareTarget()
{
    validateMixerCompareTarget();
    if (compareMixId == 0)
    {
        machine.toast.show ("No mix to load");
        return;
    }

    auto& pool = processor.getMixesModel();
    const auto name = targetName (pool, compareMixId);
    auto command = MixApplyCommand::create (&pool, &processor.getPadManager(), &processor.getSequencerModel(), compareMixId,
                                            &processor.getEffectsController(), &processor.getPadGroupModel(),
                                            &processor.getMasterStripModel());
    if (command == nullptr)
    {
        machine.toast.show ("No mix to load");
        return;
    }

    command->onChanged = followMix();
    // The alternate is given up only once the mix has been applied; a failed step leaves A/B as it
    // was, so the user can still go back.
    if (! processor.getEditHistory().perform (command.release(), -1, "Apply Mix"))
        return;

    pool.discardAlternate();
    machine.toast.show ("Loaded " + name);
    refreshMixerDesk();
}

void MixerDeskBinder::requestRenameMixerCompareTarget()
{
    validateMixerCompareTarget();
    if (compareMixId == 0 || ! machine.hasNameDialog())
    {
        machine.toast.show ("No mix to rename");
        return;
    }
    const auto name = targetName (processor.getMixesModel(), compareMixId);
    // The id is captured when the dialog opens, so choosing another mix meanwhile does not
    // redirect the new name. An unchanged name makes no step.
    machine.askName ("Rename Mix", name, [binder = juce::WeakReference<MixerDeskBinder> (this), mixId = compareMixId, name] (juce::String text)
                     {
                        if (binder == nullptr || text == name)
                            return;
                        auto& owner = binder->processor;
                        if (auto command = StripNameCommand::create (StripNameCommand::mix, mixId, &owner.getMixesModel(), &owner.getPadManager(),
                                                                           &owner.getPadGroupModel(), text))
                            if (owner.getEditHistory().perform (command.release(), -1, StripNameCommand::labelFor (StripNameCommand::mix)))
                                binder->refreshMixerDesk(); });
}

void MixerDeskBinder::resetMixerCompareTarget()
{
    // The alternate has to go before validation, which would otherwise choose the held mix again.
    // Starting from 0, the result is the first mix, or 0 for an empty pool.
    compareMixId = 0;
    processor.getMixesModel().discardAlternate();
    validateMixerCompareTarget();
}

//==============================================================================
void MixerDeskBinder::toggleMixerMuteSolo (const MixerStripRef& strip, bool mute)
{
    const auto& sequencer = processor.getSequencerModel();
    const auto flagOf = [&sequencer, mute] (int pad)
    { return mute ? sequencer.isPadMuted (pad) : sequencer.isPadSoloed (pad); };

    if (strip.kind == MixerStripRef::pad)
    {
        if (validPad (strip.index))
            setMixerMuteSolo (strip, mute, ! flagOf (strip.index));
        return;
    }
    if (strip.kind != MixerStripRef::group)
        return;

    // A partly set group is set whole; only a group set whole is cleared.
    const auto pads = processor.getPadGroupModel().buildMembership (strip.index);
    // With two pads, one of them muted, all_of is false and the press mutes both; the next press
    // finds both muted and clears them. An empty group does nothing.
    if (! pads.empty())
        setMixerMuteSolo (strip, mute, ! std::all_of (pads.begin(), pads.end(), flagOf));
}

void MixerDeskBinder::setMixerMuteSolo (const MixerStripRef& strip, bool mute, bool on)
{
    auto& sequencer = processor.getSequencerModel();
    auto& history = processor.getEditHistory();
    const auto kind = mute ? MixerEditCommand::mute : MixerEditCommand::solo;
    const auto flagOf = [&sequencer, mute] (int pad)
    { return mute ? sequencer.isPadMuted (pad) : sequencer.isPadSoloed (pad); };

    const auto performFor = [&] (int pad, const juce::String& label)
    {
        auto command = MixerEditCommand::create (kind, &sequencer, pad, on);
        if (command == nullptr)
            return;
        command->onChanged = [&owner = processor, binder = juce::WeakReference<MixerDeskBinder> (this)]
        {
            owner.getAudioEngine().applyMuteSoloFromMix (owner.getSequencerModel());
            if (binder != nullptr)
                binder->refreshMixerDesk();
        };
        history.perform (command.release(), pad, label);
    };

    const auto label = MixerEditCommand::labelFor (kind, on);
    if (strip.kind == MixerStripRef::pad)
    {
        if (validPad (strip.index) && flagOf (strip.index) != on)
            performFor (strip.index, label);
        return;
    }
    if (strip.kind != MixerStripRef::group)
        return;

    const auto pads = processor.getPadGroupModel().buildMembership (strip.index);
    // Without this test, a group already in the wanted state, or one with no pads, would open and
    // close an empty transaction.
    if (std::none_of (pads.begin(), pads.end(), [&] (int pad)
                      { return flagOf (pad) != on; }))
        return;

    // One step for the whole group; a transaction already open is joined and left open.
    const auto opensStep = ! history.isTransactionOpen();
    // Ending a transaction that a caller opened would split the caller's step in two, so it is
    // ended here only if it was begun here.
    if (opensStep)
        history.beginTransaction (label);
    for (const auto pad : pads)
        if (flagOf (pad) != on)
            performFor (pad, label);
    if (opensStep)
        history.endTransaction();
}

GroupResetContext MixerDeskBinder::makeGroupResetContext()
{
    GroupResetContext context;
    context.groups = &processor.getPadGroupModel();
    context.onReset = [&owner = processor, binder = juce::WeakReference<MixerDeskBinder> (this)]
    {
        owner.pushMixSnapshot (true);
        if (binder != nullptr)
            binder->refreshMixerDesk();
    };
    return context;
}

void MixerDeskBinder::setPadMixGroup (int pad, int group)
{
    auto* parameters = validPad (pad) ? processor.getPadManager().getPadParametersByIndex (pad) : nullptr;
    if (parameters == nullptr)
        return;

    const auto current = PadGroupModel::groupOfPad (parameters->getTree());
    // The same channel goes in as old and new, so the command changes the group alone.
    const auto channel = parameters->getLiveSnapshot().channelAssignment.get();
    // Clamped rather than refused: group 0 becomes 1, and group 9 becomes 8 when 8 is the limit. A
    // request that ends on the present group makes no step.
    const auto target = juce::jlimit (1, usableGroups (processor), group);
    if (target == current)
        return;

    auto command = std::make_unique<ChannelParamCommand> (&processor.getPadManager(), pad, channel, channel, current, target);
    makeGroupResetContext().applyTo (*command);
    processor.getEditHistory().perform (command.release(), pad, "Pad Group");
}

void MixerDeskBinder::stepPadGroup (int pad, int delta)
{
    // Limits are left to setPadMixGroup(): a pad in group 1 with delta -1 asks for 0, is brought
    // back to 1 and stays there without an undo step.
    auto* parameters = validPad (pad) ? processor.getPadManager().getPadParametersByIndex (pad) : nullptr;
    if (parameters != nullptr)
        setPadMixGroup (pad, PadGroupModel::groupOfPad (parameters->getTree()) + delta);
}
} // namespace tulo
