#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <functional>

namespace tulo
{
class EffectsController;

/** One undoable change of an effect chain: the whole chain tree before and after. Perform
    and undo hand the tree to the controller, which copies it into the project and rebuilds
    the live chain. */
class EffectChainCommand : public juce::UndoableAction
{
public:
    /** The target kind counts as the controller does (0 pad, 1 group, 2 master); an invalid
        tree stands for no chain. */
    EffectChainCommand (EffectsController* controller, int targetKind, int targetIndex, juce::ValueTree oldTree, juce::ValueTree newTree);

    bool perform() override;
    bool undo() override;
    int getSizeInUnits() override { return 512; }

    /** Called after every perform and undo when set. */
    std::function<void()> onChanged;

    const juce::ValueTree& getOldTree() const noexcept { return oldTree; }
    const juce::ValueTree& getNewTree() const noexcept { return newTree; }

private:
    void apply (const juce::ValueTree& tree);

    EffectsController* controller;
    int targetKind;
    int targetIndex;
    juce::ValueTree oldTree;
    juce::ValueTree newTree;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EffectChainCommand)
};
} // namespace tulo
