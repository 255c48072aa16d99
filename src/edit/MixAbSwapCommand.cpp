/*
 * Switches the live mixer to a stored mix and back, as undoable steps. The mixer that was replaced
 * waits in the pool as a scratch mix, the alternate, and its presence decides the direction:
 * without one, create captures the live mixer and recalls the target; with one, it recalls the
 * alternate. The command keeps the alternate's state before and after the swap, where an invalid
 * tree means there is none. Both perform and undo first bring the pool to that state and then run
 * the inner recall.
 */
#include "edit/MixAbSwapCommand.h"

#include "edit/MixApplyCommand.h"
#include "edit/effects/EffectsController.h"
#include "state/Identifiers.h"
#include "state/MixModel.h"
#include "state/MixesModel.h"

namespace tulo
{
namespace
{
    int mixIdOf (const juce::ValueTree& node) { return static_cast<int> (node.getProperty (ids::mixId, 0)); }

    int xmlLength (const juce::ValueTree& tree) { return tree.isValid() ? tree.toXmlString().length() : 0; }
} // namespace

// As create builds it, exactly one of the two states is valid, and the alternate's id is taken
// from that one.
MixAbSwapCommand::MixAbSwapCommand (MixesModel* pool, std::unique_ptr<MixApplyCommand> recall, juce::ValueTree liveAlternate,
                                    juce::ValueTree beforeSwap, juce::ValueTree afterSwap)
    : mixPool (pool),
      inner (std::move (recall)),
      alternate (std::move (liveAlternate)),
      alternateId (mixIdOf (beforeSwap.isValid() ? beforeSwap : afterSwap)),
      before (std::move (beforeSwap)),
      after (std::move (afterSwap))
{
    // Read when called, so a callback the creator sets later is the one heard.
    if (inner != nullptr)
        inner->onChanged = [this]
        {
            if (onChanged)
                onChanged();
        };
}

MixAbSwapCommand::~MixAbSwapCommand() = default;

std::unique_ptr<MixAbSwapCommand> MixAbSwapCommand::create (MixesModel* pool, IPadManager* pads, SequencerModel* sequencer,
                                                            int targetMixId, bool swapBack, EffectsController* effects,
                                                            PadGroupModel* groups, MasterStripModel* master)
{
    if (pool == nullptr || pads == nullptr || sequencer == nullptr)
        return nullptr;

    auto alternate = pool->firstScratch();
    const auto held = alternate.isValid();
    if (swapBack && ! held)
        return nullptr;

    // With an alternate stored for target 5, asking for 5 or swapping back is accepted, while
    // asking for 7 gives null.
    if (held)
    {
        // The alternate holds the mixer A/B replaced: the only way on is back to it.
        if (! swapBack && static_cast<int> (alternate.getProperty (ids::abTargetMixId, 0)) != targetMixId)
            return nullptr;
        auto recall = MixApplyCommand::create (pool, pads, sequencer, mixIdOf (alternate), effects, groups, master);
        if (recall == nullptr)
            return nullptr;
        // The pool's own node can change or be removed later, so undo needs a separate copy of its
        // contents.
        auto beforeSwap = alternate.createCopy();
        return std::unique_ptr<MixAbSwapCommand> (new MixAbSwapCommand (pool, std::move (recall), alternate, std::move (beforeSwap), {}));
    }

    // The type check rejects an unknown id and also a scratch mix as target.
    if (! pool->findMix (targetMixId).hasType (ids::mix))
        return nullptr;
    // Made before the capture, so a recall that cannot be built uses up no mix id.
    auto recall = MixApplyCommand::create (pool, pads, sequencer, targetMixId, effects, groups, master);
    if (recall == nullptr)
        return nullptr;

    // The live mixer as it is now; it goes into the pool when the command is performed.
    auto afterSwap = captureAlternate (pool->nextMixId++, *pads, *sequencer, effects, groups, master);
    // A later create compares its target with this id to recognise the way back. No undo manager
    // is passed, because the command itself is the undo step.
    afterSwap.setProperty (ids::abTargetMixId, targetMixId, nullptr);
    return std::unique_ptr<MixAbSwapCommand> (new MixAbSwapCommand (pool, std::move (recall), {}, {}, std::move (afterSwap)));
}

juce::ValueTree MixAbSwapCommand::captureAlternate (int mixId, IPadManager& pads, SequencerModel& sequencer, EffectsController* effects,
                                                    PadGroupModel* groups, MasterStripModel* master)
{
    juce::ValueTree node (ids::mixScratch);
    node.setProperty (ids::mixId, mixId, nullptr);
    const juce::ValueTree none;
    // Without an effects controller the mix is defined from invalid effect trees.
    MixModel (node).defineMix (pads, sequencer, effects != nullptr ? effects->getChannelEffects() : none,
                               effects != nullptr ? effects->getMasterEffects() : none, groups, master);
    return node;
}

juce::ValueTree MixAbSwapCommand::resolveAlternate (const juce::ValueTree& fallback)
{
    // Looked up by id first, since the pool may by now hold another node for the same alternate.
    auto found = mixPool->findScratch (alternateId);
    if (! found.isValid())
    {
        // Discarded meanwhile, or not made yet: the node this command knew, or a fresh copy.
        found = alternate.isValid() ? alternate : fallback.createCopy();
        mixPool->appendMix (found);
    }
    // Remembered, so that a redo after an undo puts the same node back rather than another copy.
    alternate = found;
    return found;
}

void MixAbSwapCommand::restoreAlternate (const juce::ValueTree& state)
{
    if (mixPool == nullptr)
        return;
    // An existing node is overwritten in place and stays in the pool. For a first swap, perform
    // adds the alternate and undo removes it; for a swap back it is the reverse.
    if (state.isValid())
        resolveAlternate (state).copyPropertiesAndChildrenFrom (state, nullptr);
    else
        mixPool->removeMix (mixPool->findScratch (alternateId));
}

// The pool changes before the recall, so whoever the recall's callback tells reads the
// A/B state it leads to.
bool MixAbSwapCommand::perform()
{
    if (inner == nullptr)
        return false;
    restoreAlternate (after);
    return inner->perform();
}

bool MixAbSwapCommand::undo()
{
    if (inner == nullptr)
        return false;
    // The pool goes first here too, for the same reason as in perform.
    restoreAlternate (before);
    return inner->undo();
}

int MixAbSwapCommand::getSizeInUnits()
{
    const auto innerSize = inner != nullptr ? inner->getSizeInUnits() : 0;
    // An inner size of 100 and one state of 150 characters make 442, raised to 512; with 1000
    // characters the result is 1292.
    return juce::jmax (512, 192 + innerSize + xmlLength (before) + xmlLength (after));
}
} // namespace tulo
