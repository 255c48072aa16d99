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

MixAbSwapCommand::MixAbSwapCommand (MixesModel* pool, std::unique_ptr<MixApplyCommand> recall, juce::ValueTree liveAlternate,
                                    juce::ValueTree beforeSwap, juce::ValueTree afterSwap, bool alternateExisted)
    : mixPool (pool),
      inner (std::move (recall)),
      alternate (std::move (liveAlternate)),
      before (std::move (beforeSwap)),
      after (std::move (afterSwap)),
      existedBefore (alternateExisted)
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
    const auto existed = alternate.isValid();
    if (swapBack && ! existed)
        return nullptr;

    const auto isSwapBack = swapBack || (existed && static_cast<int> (alternate.getProperty (ids::abTargetMixId, 0)) == targetMixId);
    if (! isSwapBack && ! pool->findMix (targetMixId).hasType (ids::mix))
        return nullptr;

    if (! existed)
    {
        alternate = juce::ValueTree (ids::mixScratch);
        alternate.setProperty (ids::mixId, pool->nextMixId++, nullptr);
        pool->appendMix (alternate);
    }

    const auto alternateId = mixIdOf (alternate);
    auto recall = MixApplyCommand::create (pool, pads, sequencer, isSwapBack ? alternateId : targetMixId, effects, groups, master);
    if (recall == nullptr)
    {
        if (! existed)
            pool->removeMix (alternate);
        return nullptr;
    }

    auto beforeSwap = alternate.createCopy();
    auto afterSwap = captureAlternate (alternateId, *pads, *sequencer, effects, groups, master);
    afterSwap.setProperty (ids::abTargetMixId, targetMixId, nullptr);
    alternate.copyPropertiesAndChildrenFrom (afterSwap, nullptr);

    return std::unique_ptr<MixAbSwapCommand> (
        new MixAbSwapCommand (pool, std::move (recall), alternate, std::move (beforeSwap), std::move (afterSwap), existed));
}

juce::ValueTree MixAbSwapCommand::captureAlternate (int mixId, IPadManager& pads, SequencerModel& sequencer, EffectsController* effects,
                                                    PadGroupModel* groups, MasterStripModel* master)
{
    juce::ValueTree node (ids::mixScratch);
    node.setProperty (ids::mixId, mixId, nullptr);
    const juce::ValueTree none;
    MixModel (node).defineMix (pads, sequencer, effects != nullptr ? effects->getChannelEffects() : none,
                               effects != nullptr ? effects->getMasterEffects() : none, groups, master);
    return node;
}

juce::ValueTree MixAbSwapCommand::resolveAlternate (const juce::ValueTree& fallback)
{
    if (mixPool == nullptr)
        return {};

    auto found = mixPool->findScratch (mixIdOf (after));
    if (! found.isValid())
    {
        // Discarded meanwhile: the node this command knew, or failing that a fresh copy.
        found = alternate.isValid() ? alternate : fallback.createCopy();
        mixPool->appendMix (found);
    }
    alternate = found;
    return found;
}

bool MixAbSwapCommand::perform()
{
    if (inner == nullptr)
        return false;

    auto resolved = resolveAlternate (after);
    if (! resolved.isValid())
        return false;

    resolved.copyPropertiesAndChildrenFrom (after, nullptr);
    return inner->perform();
}

bool MixAbSwapCommand::undo()
{
    if (inner == nullptr || ! inner->undo())
        return false;

    if (mixPool != nullptr)
    {
        if (existedBefore)
            resolveAlternate (before).copyPropertiesAndChildrenFrom (before, nullptr);
        else
            mixPool->removeMix (mixPool->findScratch (mixIdOf (after)));
    }
    return true;
}

int MixAbSwapCommand::getSizeInUnits()
{
    const auto innerSize = inner != nullptr ? inner->getSizeInUnits() : 0;
    return juce::jmax (512, 192 + innerSize + xmlLength (before) + xmlLength (after));
}
} // namespace tulo
