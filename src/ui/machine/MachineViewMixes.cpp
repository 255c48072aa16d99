/*
 * Handles the stored mixes as the mixer sees them, and the mute, solo and pad group edits.
 * compareMixId names the mix that A/B, load and rename act on; validateMixerCompareTarget runs
 * before they use it and leaves it at 0 or at a mix in the pool. The view keeps no A/B flag: a
 * valid scratch entry in the pool means A/B is on. Edits are commands given to the history, and
 * their onChanged callbacks update the engine and, while the view exists, the desk.
 * toggleMixerMuteSolo only works out the wanted state and leaves the change to setMixerMuteSolo.
 */
#include "ui/machine/MachineView.h"

#include "edit/ChannelParamCommand.h"
#include "edit/EditHistory.h"
#include "edit/GroupResetContext.h"
#include "edit/MixAbSwapCommand.h"
#include "edit/MixApplyCommand.h"
#include "edit/MixDefineCommand.h"
#include "edit/MixerStripCommands.h"
#include "engine/AudioEngine.h"
#include "processor/PluginProcessor.h"
#include "state/Identifiers.h"
#include "state/MachineCounts.h"
#include "state/MixesModel.h"
#include "state/PadGroupModel.h"
#include "state/PadManager.h"
#include "state/PadParameters.h"
#include "state/SequencerModel.h"
#include "ui/mixer/MixerDeskComponent.h"

#include <algorithm>

namespace
{
/** The display name of the stored mix at its position, a missing one counting as the first. */
juce::String targetName (const tulo::MixesModel& pool, int mixId)
{
    const auto position = juce::jmax (0, pool.indexOfMix (mixId));
    return tulo::MixesModel::mixDisplayName (pool.findMix (mixId), position);
}

/** The stored mix the A/B alternate was taken against. */
int comparedMixId (const juce::ValueTree& alternate) { return static_cast<int> (alternate.getProperty (tulo::ids::abTargetMixId, 0)); }

// The highest group a pad can be put in at the moment: 8 while getSp1200Mode is not 0, otherwise
// numGroups. It is asked afresh for each edit, so a change of mode takes effect at once.
int usableGroups (PluginProcessor& processor)
{
    return processor.getAudioEngine().getSp1200Mode() != 0 ? 8 : tulo::numGroups;
}
} // namespace

//==============================================================================
bool MachineView::isMixerAbActive() const { return processor.getMixesModel().firstScratch().isValid(); }

// Tries the mix held by A/B, then the current choice, then the first stored mix, and settles on 0
// when the pool is empty.
void MachineView::validateMixerCompareTarget()
{
    auto& pool = processor.getMixesModel();
    // While A/B is on, the target is the mix the alternate was taken against, whichever view
    // pressed A/B.
    if (const auto held = pool.firstScratch(); held.isValid())
    {
        // A compared mix that has left the pool is not taken over; the current choice then stands
        // and is tested below.
        if (pool.indexOfMix (comparedMixId (held)) >= 0)
            compareMixId = comparedMixId (held);
    }
    if (pool.indexOfMix (compareMixId) >= 0)
        return;

    int firstId = 0;
    juce::String name;
    // With mixes 4 and 7 stored and compareMixId at 5, the target becomes 4.
    compareMixId = pool.selectMixAt (0, firstId, name) ? firstId : 0;
}

// Mute and solo reach the engine by one call and the mix snapshot by the other, so both are
// needed. The onChanged callbacks below make the same two calls through the processor, because
// they may run without a view.
void MachineView::republishMix()
{
    processor.getAudioEngine().applyMuteSoloFromMix (processor.getSequencerModel());
    processor.pushMixSnapshot (true);
}

// Validates first, so the state describes a mix that exists. This query can therefore change
// compareMixId.
MachineView::AbState MachineView::mixerAbState()
{
    validateMixerCompareTarget();
    const auto& pool = processor.getMixesModel();
    const auto count = pool.getNumMixes();

    AbState state;
    state.abActive = isMixerAbActive();
    state.hasMix = count > 0 && compareMixId != 0;
    // Stepping needs a second mix to go to, and it is off during A/B, when the held alternate
    // decides the target.
    state.canStep = state.hasMix && ! state.abActive && count > 1;
    // Without a desk, saving is always offered, and saveMixerMix then skips its own test for
    // something to save. With a desk, the pool must have room and the desk something to save.
    state.canSave = mixerDesk == nullptr || (count < tulo::MixDefineCommand::maxMixes && deskHasSomethingToSave());
    if (state.hasMix)
        state.mixName = targetName (pool, compareMixId);
    return state;
}

void MachineView::stepMixerCompareTarget (int delta)
{
    // A step made now would not last: the next validation would set the target back to the mix A/B
    // was taken against.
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
    // Wraps in both directions. The second remainder is for large negative steps: with 3 mixes,
    // position 0 and delta -5, the first gives -2 and the second 1. A target that is no longer in
    // the pool restarts at the first mix.
    const auto next = position < 0 ? 0 : ((count + position + delta) % count + count) % count;
    juce::String name;
    // The new id is written straight into compareMixId.
    pool.selectMixAt (next, compareMixId, name);
    refreshMixerDesk();
}

void MachineView::saveMixerMix()
{
    auto& pool = processor.getMixesModel();
    if (mixerDesk != nullptr && ! deskHasSomethingToSave())
    {
        toast.show ("Nothing to save");
        return;
    }
    if (pool.getNumMixes() >= tulo::MixDefineCommand::maxMixes)
    {
        toast.show ("Mix pool full");
        return;
    }

    // Read before the command runs: the new mix is expected at the end, so the old count is its
    // position. With 3 mixes stored, it is looked up at position 3.
    const auto position = pool.getNumMixes();
    auto command = tulo::MixDefineCommand::create (&pool, &processor.getPadManager(), &processor.getSequencerModel(),
                                                   &processor.getEffectsController(), &processor.getPadGroupModel(),
                                                   &processor.getMasterStripModel());
    if (command == nullptr)
        return;

    // The history outlives this view (the editor may close and reopen): the step reaches it
    // only while it exists.
    command->onChanged = [view = juce::Component::SafePointer<MachineView> (this)]
    {
        if (view != nullptr)
            view->refreshMixerDesk();
    };
    // When the history refuses the step, the target and any running A/B stay as they were.
    if (! processor.getEditHistory().perform (command.release(), -1, "Define Mix"))
        return;

    juce::String name;
    if (pool.selectMixAt (position, compareMixId, name))
    {
        // Saving ends A/B: the new mix is what the mixer is now.
        pool.discardAlternate();
        toast.show ("Saved " + name);
    }
    // onChanged has already refreshed the desk once, but the target and the alternate have changed
    // since then.
    refreshMixerDesk();
}

// One command serves both directions, and whether an alternate is held decides which. With none
// held the mixer goes to the compared mix, otherwise it returns to the alternate.
void MachineView::toggleMixerAb()
{
    validateMixerCompareTarget();
    auto& pool = processor.getMixesModel();
    const auto held = pool.firstScratch();
    // Back from A/B even when the compared mix is gone: the alternate holds the user's mixer.
    const auto target = held.isValid() ? comparedMixId (held) : compareMixId;
    // Only the way in needs a chosen mix; the way back works even when compareMixId is 0.
    if (! held.isValid() && compareMixId == 0)
    {
        toast.show ("No mix to compare");
        return;
    }

    auto command = tulo::MixAbSwapCommand::create (&pool, &processor.getPadManager(), &processor.getSequencerModel(), target,
                                                   held.isValid(), &processor.getEffectsController(), &processor.getPadGroupModel(),
                                                   &processor.getMasterStripModel());
    if (command == nullptr)
    {
        toast.show ("No mix to compare");
        return;
    }

    // The engine follows every perform, undo and redo; the desk only while this view lives.
    // The A/B state itself is in the pool, where every view reads it.
    command->onChanged = [&owner = processor, view = juce::Component::SafePointer<MachineView> (this)]
    {
        owner.getAudioEngine().applyMuteSoloFromMix (owner.getSequencerModel());
        owner.pushMixSnapshot (true);
        if (view != nullptr)
            view->refreshMixerDesk();
    };
    processor.getEditHistory().perform (command.release(), -1, "A/B Mix");
}

void MachineView::applyMixerCompareTarget()
{
    validateMixerCompareTarget();
    if (compareMixId == 0)
    {
        toast.show ("No mix to load");
        return;
    }

    auto& pool = processor.getMixesModel();
    const auto name = targetName (pool, compareMixId);
    auto command = tulo::MixApplyCommand::create (&pool, &processor.getPadManager(), &processor.getSequencerModel(), compareMixId,
                                                  &processor.getEffectsController(), &processor.getPadGroupModel(),
                                                  &processor.getMasterStripModel());
    if (command == nullptr)
    {
        toast.show ("No mix to load");
        return;
    }

    command->onChanged = [&owner = processor, view = juce::Component::SafePointer<MachineView> (this)]
    {
        owner.getAudioEngine().applyMuteSoloFromMix (owner.getSequencerModel());
        owner.pushMixSnapshot (true);
        if (view != nullptr)
            view->refreshMixerDesk();
    };
    // A refused step returns before the alternate is dropped, so A/B stays on and nothing is
    // reported as loaded.
    if (! processor.getEditHistory().perform (command.release(), -1, "Apply Mix"))
        return;

    // Loading ends A/B. With no alternate held, the next A/B press starts a new comparison from
    // the mixer as it then is.
    pool.discardAlternate();
    toast.show ("Loaded " + name);
    refreshMixerDesk();
}

void MachineView::requestRenameMixerCompareTarget()
{
    validateMixerCompareTarget();
    if (compareMixId == 0 || getRenamePadDialog() == nullptr)
    {
        toast.show ("No mix to rename");
        return;
    }
    const auto name = targetName (processor.getMixesModel(), compareMixId);
    // The id is copied because compareMixId may move to another mix while the dialog is open, and
    // the new name belongs to the mix the dialog was opened for.
    showNameDialog ("Rename Mix", name, [view = juce::Component::SafePointer<MachineView> (this), mixId = compareMixId, name] (juce::String text)
                    {
                        if (view == nullptr || text == name)
                            return;
                        auto& owner = view->processor;
                        // The desk is refreshed only after a step that was really performed; a
                        // missing command or a refused step changes nothing.
                        if (auto command = tulo::StripNameCommand::create (tulo::StripNameCommand::mix, mixId, &owner.getMixesModel(), &owner.getPadManager(),
                                                                           &owner.getPadGroupModel(), text))
                            if (owner.getEditHistory().perform (command.release(), -1, tulo::StripNameCommand::labelFor (tulo::StripNameCommand::mix)))
                                view->refreshMixerDesk(); });
}

// The alternate has to go before the validation, which would otherwise pick the held mix again.
// Starting from 0 makes it choose the first stored mix.
void MachineView::resetMixerCompareTarget()
{
    compareMixId = 0;
    processor.getMixesModel().discardAlternate();
    validateMixerCompareTarget();
}

//==============================================================================
void MachineView::toggleMixerMuteSolo (const tulo::MixerStripRef& strip, bool mute)
{
    const auto& sequencer = processor.getSequencerModel();
    const auto flagOf = [&sequencer, mute] (int pad)
    { return mute ? sequencer.isPadMuted (pad) : sequencer.isPadSoloed (pad); };

    if (strip.kind == tulo::MixerStripRef::pad)
    {
        if (tulo::validPad (strip.index))
            setMixerMuteSolo (strip, mute, ! flagOf (strip.index));
        return;
    }
    // The master has neither mute nor solo here, so it is ignored.
    if (strip.kind != tulo::MixerStripRef::group)
        return;

    // A partly set group is set whole; only a group set whole is cleared.
    const auto pads = processor.getPadGroupModel().buildMembership (strip.index);
    // With pads 1 to 3 and only pad 2 muted, the first press mutes 1 and 3 and the next one clears
    // all three. An empty group is left out, because all_of over nothing is true and would ask for
    // a clear.
    if (! pads.empty())
        setMixerMuteSolo (strip, mute, ! std::all_of (pads.begin(), pads.end(), flagOf));
}

// Brings a pad or a whole group to the given state. Pads already in that state get no command, so
// repeating a call adds nothing to the history.
void MachineView::setMixerMuteSolo (const tulo::MixerStripRef& strip, bool mute, bool on)
{
    auto& sequencer = processor.getSequencerModel();
    auto& history = processor.getEditHistory();
    const auto kind = mute ? tulo::MixerEditCommand::mute : tulo::MixerEditCommand::solo;
    const auto flagOf = [&sequencer, mute] (int pad)
    { return mute ? sequencer.isPadMuted (pad) : sequencer.isPadSoloed (pad); };

    // Performs the command for one pad. Its onChanged is kept with the command, so it captures the
    // processor and a guarded view pointer and none of the locals used here.
    const auto performFor = [&] (int pad, const juce::String& label)
    {
        auto command = tulo::MixerEditCommand::create (kind, &sequencer, pad, on);
        if (command == nullptr)
            return;
        command->onChanged = [&owner = processor, view = juce::Component::SafePointer<MachineView> (this)]
        {
            owner.getAudioEngine().applyMuteSoloFromMix (owner.getSequencerModel());
            if (view != nullptr)
                view->refreshMixerDesk();
        };
        history.perform (command.release(), pad, label);
    };

    const auto label = tulo::MixerEditCommand::labelFor (kind, on);
    if (strip.kind == tulo::MixerStripRef::pad)
    {
        if (tulo::validPad (strip.index) && flagOf (strip.index) != on)
            performFor (strip.index, label);
        return;
    }
    if (strip.kind != tulo::MixerStripRef::group)
        return;

    const auto pads = processor.getPadGroupModel().buildMembership (strip.index);
    // Tested before a transaction is opened, so an unchanged group leaves no empty step. An empty
    // group ends here too, since none_of over nothing is true.
    if (std::none_of (pads.begin(), pads.end(), [&] (int pad)
                      { return flagOf (pad) != on; }))
        return;

    // One step for the whole group; a transaction already open is joined and left open.
    const auto opensStep = ! history.isTransactionOpen();
    if (opensStep)
        history.beginTransaction (label);
    // Skipping pads that already match keeps undo exact: if pad 2 was muted before the group was,
    // undo brings back 1 and 3 and leaves 2 muted.
    for (const auto pad : pads)
        if (flagOf (pad) != on)
            performFor (pad, label);
    if (opensStep)
        history.endTransaction();
}

// Gathers what a group change needs to reach the group model and to refresh afterwards. The
// callback can run after this call has returned, so the view is held by a SafePointer.
tulo::GroupResetContext MachineView::makeGroupResetContext()
{
    tulo::GroupResetContext context;
    context.groups = &processor.getPadGroupModel();
    context.onReset = [&owner = processor, view = juce::Component::SafePointer<MachineView> (this)]
    {
        owner.pushMixSnapshot (true);
        if (view != nullptr)
            view->refreshMixerDesk();
    };
    return context;
}

void MachineView::setPadMixGroup (int pad, int group)
{
    auto* parameters = tulo::validPad (pad) ? processor.getPadManager().getPadParametersByIndex (pad) : nullptr;
    if (parameters == nullptr)
        return;

    const auto current = tulo::PadGroupModel::groupOfPad (parameters->getTree());
    const auto channel = parameters->getLiveSnapshot().channelAssignment.get();
    // Limited before the comparison, so a step past the end is no change: with 8 usable groups, a
    // pad in group 8 asked to go to 9 stays at 8 and makes no step.
    const auto target = juce::jlimit (1, usableGroups (processor), group);
    if (target == current)
        return;

    // The command carries a channel and a group. Passing the same channel as old and new value
    // leaves it alone, so only the group changes.
    auto command = std::make_unique<tulo::ChannelParamCommand> (&processor.getPadManager(), pad, channel, channel, current, target);
    // The context must be attached before the command is handed over, because perform already runs
    // it.
    makeGroupResetContext().applyTo (*command);
    processor.getEditHistory().perform (command.release(), pad, "Pad Group");
}

// Adds the delta without checking the range, since setPadMixGroup limits it. It does not wrap:
// from group 1, a delta of -1 asks for 0, which becomes 1 again and changes nothing.
void MachineView::stepPadGroup (int pad, int delta)
{
    auto* parameters = tulo::validPad (pad) ? processor.getPadManager().getPadParametersByIndex (pad) : nullptr;
    if (parameters != nullptr)
        setPadMixGroup (pad, tulo::PadGroupModel::groupOfPad (parameters->getTree()) + delta);
}
