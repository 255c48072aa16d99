#pragma once

#include "state/SequencerModel.h"

#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <memory>

/* The undoable settings of one segment: quantize, time signature, length and swing. Each
   factory clamps the new value and reads the old one; perform writes the new value, undo
   the old. Without a sequencer, or for a segment outside 0..99, they change nothing but
   still call onChanged. Message thread only. */
namespace tulo
{
class SegmentQuantizeCommand : public juce::UndoableAction
{
public:
    /** The value clamped to the quantize codes 0..9. */
    static std::unique_ptr<SegmentQuantizeCommand> create (SequencerModel* sequencer, int segment, int value);

    bool perform() override;
    bool undo() override;
    int getSizeInUnits() override { return 96; }

    std::function<void()> onChanged;

private:
    SegmentQuantizeCommand (SequencerModel*, int segment, int oldValue, int newValue);
    bool write (int value);

    SequencerModel* sequencer;
    int segment;
    int oldQuantize;
    int newQuantize;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SegmentQuantizeCommand)
};

class SegmentTimeSignatureCommand : public juce::UndoableAction
{
public:
    /** The text is kept as given: the bar arithmetic copes with any form. */
    static std::unique_ptr<SegmentTimeSignatureCommand> create (SequencerModel* sequencer, int segment, const juce::String& text);

    bool perform() override;
    bool undo() override;
    int getSizeInUnits() override { return 104; }

    std::function<void()> onChanged;

private:
    SegmentTimeSignatureCommand (SequencerModel*, int segment, juce::String oldValue, juce::String newValue);
    bool write (const juce::String& text);

    SequencerModel* sequencer;
    int segment;
    juce::String oldText;
    juce::String newText;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SegmentTimeSignatureCommand)
};

class SegmentLengthCommand : public juce::UndoableAction
{
public:
    /** The length clamped to 1..99 bars. */
    static std::unique_ptr<SegmentLengthCommand> create (SequencerModel* sequencer, int segment, int bars);

    bool perform() override;
    bool undo() override;
    int getSizeInUnits() override { return 96; }

    std::function<void()> onChanged;

private:
    SegmentLengthCommand (SequencerModel*, int segment, int oldValue, int newValue);
    bool write (int bars);

    SequencerModel* sequencer;
    int segment;
    int oldLength;
    int newLength;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SegmentLengthCommand)
};

class SegmentSwingCommand : public juce::UndoableAction
{
public:
    /** The swing clamped to 0..100 percent. */
    static std::unique_ptr<SegmentSwingCommand> create (SequencerModel* sequencer, int segment, double percent);

    bool perform() override;
    bool undo() override;
    int getSizeInUnits() override { return 104; }

    std::function<void()> onChanged;

private:
    SegmentSwingCommand (SequencerModel*, int segment, double oldValue, double newValue);
    bool write (double percent);

    SequencerModel* sequencer;
    int segment;
    double oldSwing;
    double newSwing;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SegmentSwingCommand)
};
} // namespace tulo
