/*
 * Declares an undoable action holding both sides of an instrument change, so that either can be
 * applied without reading the pad's current state.
 */
#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <optional>

namespace tulo
{
class IPadManager;
class IPadInstrumentApplier;

/** Swaps a pad's `padInstrument` subtree (an invalid one: none) and, when given, its
    trigger mode. */
class PadInstrumentCommand : public juce::UndoableAction
{
public:
    PadInstrumentCommand (IPadInstrumentApplier* controller,
                          IPadManager* padManager,
                          int pad,
                          juce::ValueTree oldInstrument,
                          juce::ValueTree newInstrument,
                          std::optional<int> oldTriggerMode,
                          std::optional<int> newTriggerMode);

    bool perform() override;
    bool undo() override;
    // A flat figure, whatever the size of the two trees, for the UndoManager's limit on stored
    // history.
    int getSizeInUnits() override { return 64; }

private:
    bool apply (const juce::ValueTree& instrument, std::optional<int> triggerMode);

    IPadInstrumentApplier* controller;
    IPadManager* padManager;
    int pad;
    // A ValueTree is a handle to shared data, so these stay fixed only if the caller passes trees
    // that nothing else edits.
    juce::ValueTree oldInstrument;
    juce::ValueTree newInstrument;
    std::optional<int> oldTriggerMode;
    std::optional<int> newTriggerMode;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PadInstrumentCommand)
};
} // namespace tulo
