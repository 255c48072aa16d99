#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <vector>

class PluginProcessor;

namespace tulo
{
/** One macro's change of target and value. */
struct HostSlotChange
{
    int slot = 0; // the macro number 1..64
    juce::String oldInstanceId, oldParamKey;
    juce::String newInstanceId, newParamKey;
    float oldValue = 0.0f;
    float newValue = 0.0f;
};

/** Every change of the macro mappings as one undoable step: perform applies the new side of
    each change, undo the old side, and either writes the mappings into the project. A side
    that fails part way puts the other side back and reports failure. */
class HostSlotMappingCommand final : public juce::UndoableAction
{
public:
    HostSlotMappingCommand (PluginProcessor& processor, std::vector<HostSlotChange> changes);

    bool perform() override;
    bool undo() override;
    int getSizeInUnits() override;

private:
    bool applySide (bool newSide);
    /** Applies one side and stores the mappings; when it fails part way, puts the other side back. */
    bool switchTo (bool newSide);

    PluginProcessor& processor;
    std::vector<HostSlotChange> changes;
};
} // namespace tulo
