/*
 * Implements four undoable edits that each change a single segment value. They share one path:
 * create reads the old value through readOr and stores it beside the new one, and perform and undo
 * hand one of the two to the class's write, which goes through writeAndNotify. The segment is
 * looked up again on every write, so no pointer to a segment is held between calls.
 */
#include "edit/SegmentValueCommands.h"

#include "edit/SegmentLookup.h"

namespace tulo
{
namespace
{
    /** The value read from the segment, or the reader's default when there is none to read. */
    template <typename Read, typename Value>
    Value readOr (SequencerModel* sequencer, int segment, Read read, Value fallback)
    {
        // The return type is that of the fallback, not of the reader, so the fallback has to be
        // passed in the type the command stores.
        if (auto* model = findEditableSegment (sequencer, segment))
            return read (*model);
        // A fallback is never written to a segment: the sequencer and number that failed the
        // lookup here fail it again in writeAndNotify.
        return fallback;
    }

    /** Writes through the setter when the segment can be edited, then reports the change. */
    template <typename Write>
    bool writeAndNotify (SequencerModel* sequencer, int segment, const std::function<void()>& onChanged, Write write)
    {
        // The setter runs before the callback, so a listener that reads the segment sees the new
        // value.
        if (auto* model = findEditableSegment (sequencer, segment))
            write (*model);

        if (onChanged)
            onChanged();

        // Success is reported even when nothing was written; a false result from undo would make
        // juce::UndoManager clear its history.
        return true;
    }
} // namespace

//==============================================================================
SegmentQuantizeCommand::SegmentQuantizeCommand (SequencerModel* model, int segmentNumber, int oldValue, int newValue)
    : sequencer (model), segment (segmentNumber), oldQuantize (oldValue), newQuantize (newValue)
{
}

// A command is returned even without an editable segment. Only the new value is limited, so 12 is
// stored as 9 and −3 as 0, while the old one is kept exactly as read and undo can put it back
// unchanged.
std::unique_ptr<SegmentQuantizeCommand> SegmentQuantizeCommand::create (SequencerModel* sequencer, int segment, int value)
{
    const auto old = readOr (
        sequencer, segment, [] (const SegmentModel& s)
        { return s.getQuantize(); },
        0);
    return std::unique_ptr<SegmentQuantizeCommand> (new SegmentQuantizeCommand (sequencer, segment, old, juce::jlimit (0, 9, value)));
}

bool SegmentQuantizeCommand::write (int value)
{
    // The callback is taken from the member at the time of the write, so it can be assigned after
    // create and before the command is performed.
    return writeAndNotify (sequencer, segment, onChanged, [value] (SegmentModel& s)
                           { s.setQuantize (value); });
}

bool SegmentQuantizeCommand::perform() { return write (newQuantize); }
bool SegmentQuantizeCommand::undo() { return write (oldQuantize); }

//==============================================================================
SegmentTimeSignatureCommand::SegmentTimeSignatureCommand (SequencerModel* model, int segmentNumber, juce::String oldValue, juce::String newValue)
    : sequencer (model), segment (segmentNumber), oldText (std::move (oldValue)), newText (std::move (newValue))
{
}

// Unlike the three numeric commands, this one passes the new value on without limiting it.
std::unique_ptr<SegmentTimeSignatureCommand> SegmentTimeSignatureCommand::create (SequencerModel* sequencer, int segment,
                                                                                  const juce::String& text)
{
    const auto old = readOr (
        sequencer, segment, [] (const SegmentModel& s)
        { return s.getTimeSignature(); },
        juce::String ("4/4"));
    return std::unique_ptr<SegmentTimeSignatureCommand> (new SegmentTimeSignatureCommand (sequencer, segment, old, text));
}

bool SegmentTimeSignatureCommand::write (const juce::String& text)
{
    // Capturing the text by reference is enough, since the lambda runs before writeAndNotify
    // returns.
    return writeAndNotify (sequencer, segment, onChanged, [&text] (SegmentModel& s)
                           { s.setTimeSignature (text); });
}

bool SegmentTimeSignatureCommand::perform() { return write (newText); }
bool SegmentTimeSignatureCommand::undo() { return write (oldText); }

//==============================================================================
SegmentLengthCommand::SegmentLengthCommand (SequencerModel* model, int segmentNumber, int oldValue, int newValue)
    : sequencer (model), segment (segmentNumber), oldLength (oldValue), newLength (newValue)
{
}

std::unique_ptr<SegmentLengthCommand> SegmentLengthCommand::create (SequencerModel* sequencer, int segment, int bars)
{
    const auto old = readOr (
        sequencer, segment, [] (const SegmentModel& s)
        { return s.getLengthBars(); },
        2);
    // The limits keep a segment at one bar or more: 0 is stored as 1, and 120 as 99.
    return std::unique_ptr<SegmentLengthCommand> (new SegmentLengthCommand (sequencer, segment, old, juce::jlimit (1, 99, bars)));
}

bool SegmentLengthCommand::write (int bars)
{
    return writeAndNotify (sequencer, segment, onChanged, [bars] (SegmentModel& s)
                           { s.setLengthBars (bars); });
}

bool SegmentLengthCommand::perform() { return write (newLength); }
bool SegmentLengthCommand::undo() { return write (oldLength); }

//==============================================================================
SegmentSwingCommand::SegmentSwingCommand (SequencerModel* model, int segmentNumber, double oldValue, double newValue)
    : sequencer (model), segment (segmentNumber), oldSwing (oldValue), newSwing (newValue)
{
}

std::unique_ptr<SegmentSwingCommand> SegmentSwingCommand::create (SequencerModel* sequencer, int segment, double percent)
{
    const auto old = readOr (
        sequencer, segment, [] (const SegmentModel& s)
        { return s.getSwing(); },
        50.0);
    // The limits are doubles like the argument, so fractions survive: 54.5 stays 54.5, while 130
    // becomes 100.
    return std::unique_ptr<SegmentSwingCommand> (new SegmentSwingCommand (sequencer, segment, old, juce::jlimit (0.0, 100.0, percent)));
}

bool SegmentSwingCommand::write (double percent)
{
    return writeAndNotify (sequencer, segment, onChanged, [percent] (SegmentModel& s)
                           { s.setSwing (percent); });
}

bool SegmentSwingCommand::perform() { return write (newSwing); }
bool SegmentSwingCommand::undo() { return write (oldSwing); }
} // namespace tulo
