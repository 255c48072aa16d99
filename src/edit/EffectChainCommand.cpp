/*
 * Swaps a whole effect chain tree for another through the controller; perform() and undo() share
 * apply() and differ only in the tree they pass.
 */
#include "edit/EffectChainCommand.h"

#include "edit/effects/EffectsController.h"

namespace tulo
{
EffectChainCommand::EffectChainCommand (EffectsController* controllerToUse, int kind, int index, juce::ValueTree before, juce::ValueTree after)
    : controller (controllerToUse), targetKind (kind), targetIndex (index), oldTree (std::move (before)), newTree (std::move (after))
{
}

void EffectChainCommand::apply (const juce::ValueTree& tree)
{
    // Without a controller no tree is replaced, yet onChanged still runs.
    if (controller != nullptr)
        controller->replaceChainTree (effectChainTarget::fromKind (targetKind), targetIndex, tree);
    if (onChanged)
        onChanged();
}

bool EffectChainCommand::perform()
{
    apply (newTree);
    return true;
}

bool EffectChainCommand::undo()
{
    apply (oldTree);
    return true;
}
} // namespace tulo
