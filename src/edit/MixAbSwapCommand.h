#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <memory>

namespace tulo
{
class EffectsController;
class IPadManager;
class MasterStripModel;
class MixApplyCommand;
class MixesModel;
class PadGroupModel;
class SequencerModel;

/** One press of the mixer's A/B compare. Turning A/B on keeps the live mixer in the pool's
    alternate (a `mixScratch` tagged with the compared mix's `mixId`) and recalls the compared
    mix; turning it off recalls the alternate and drops it. So the alternate exists exactly
    while A/B is on, and holds the user's own mixer, which any editor reopened meanwhile reads
    from the pool. The recall is an owned MixApplyCommand; this command keeps the alternate's
    state before and after, so undo and redo restore or re-create it even after it was
    discarded. Message thread only. */
class MixAbSwapCommand : public juce::UndoableAction
{
public:
    /** Null when there is nothing to swap: no pool, pad manager or sequencer; swapBack set
        and no alternate; no stored mix with the identity (unless the alternate was taken
        against it, which makes this a swap back); swapBack clear while an alternate taken
        against another mix exists (comparing would overwrite the mixer it holds); or no
        recall possible. */
    static std::unique_ptr<MixAbSwapCommand> create (MixesModel* mixPool, IPadManager* padManager, SequencerModel* sequencer,
                                                     int targetMixId, bool swapBack, EffectsController* effectsController,
                                                     PadGroupModel* groupModel, MasterStripModel* masterMix);

    /** A new `mixScratch` node with the identity, filled from the live mixer. */
    static juce::ValueTree captureAlternate (int mixId, IPadManager& padManager, SequencerModel& sequencer,
                                             EffectsController* effectsController, PadGroupModel* groupModel,
                                             MasterStripModel* masterMix);

    ~MixAbSwapCommand() override;

    bool perform() override;
    bool undo() override;
    int getSizeInUnits() override;

    /** Called after every perform and undo of the recall; may be empty. It must not hold a
        view that can go away while the history keeps this command. */
    std::function<void()> onChanged;

private:
    MixAbSwapCommand (MixesModel* mixPool, std::unique_ptr<MixApplyCommand> inner, juce::ValueTree alternate,
                      juce::ValueTree before, juce::ValueTree after);

    /** The alternate by its identity, else the remembered node, else a copy of `fallback`;
        put back into the pool when it was not there. */
    juce::ValueTree resolveAlternate (const juce::ValueTree& fallback);
    /** Puts the alternate as `state` has it into the pool, or takes it out for an invalid one. */
    void restoreAlternate (const juce::ValueTree& state);

    MixesModel* mixPool;
    std::unique_ptr<MixApplyCommand> inner;
    juce::ValueTree alternate;
    int alternateId;
    // Invalid where there is no alternate: before turning A/B on, after turning it off.
    juce::ValueTree before;
    juce::ValueTree after;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MixAbSwapCommand)
};
} // namespace tulo
