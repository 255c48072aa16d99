#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <vector>

class PluginProcessor;

namespace tulo
{
class ChainTrees;
class IPadInstrumentApplier;

/** "Clear Bank A" … "Clear All Banks": empties every pad of the listed banks (samples,
    parameters, hosted instruments, effect chains) and puts them back exactly on undo. A bank
    index outside 0..3 or without a tree is skipped. */
class ClearBankCommand : public juce::UndoableAction
{
public:
    ClearBankCommand (PluginProcessor& processor, std::vector<int> banks);

    /** Where hosted instruments are removed and re-created; without one they stay in the
        tree only. */
    void setInstrumentApplier (IPadInstrumentApplier* applier) { instrumentApplier = applier; }
    /** Where pad chains are emptied and rebuilt; without it they follow the tree only. */
    void setChainTrees (ChainTrees* chains) { chainTrees = chains; }

    bool perform() override;
    bool undo() override;
    int getSizeInUnits() override { return sizeInUnits; }

    static juce::String labelFor (const std::vector<int>& banks);

private:
    juce::ValueTree bankTree (int bank) const;
    void cutVoices();
    void refresh();

    PluginProcessor& processor;
    std::vector<int> banks;
    std::vector<juce::ValueTree> savedBanks;
    IPadInstrumentApplier* instrumentApplier = nullptr;
    ChainTrees* chainTrees = nullptr;
    int sizeInUnits = 512;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ClearBankCommand)
};
} // namespace tulo
