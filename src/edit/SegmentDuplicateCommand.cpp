/*
 * Overwrites one segment with a copy of another and switches to it, undoably. Everything needed in
 * both directions is captured by create: settings and hits of both segments and the active segment
 * number. After that perform and undo are mirror images, each passing one stored set to
 * writeSegment and then setting the active segment, without reading the source again.
 */
#include "edit/SegmentDuplicateCommand.h"

#include "edit/SegmentLookup.h"

namespace tulo
{
SegmentSettings SegmentSettings::readFrom (const SegmentModel& segment)
{
    // The values fill the struct by position, so this order must match the order of its members.
    return { segment.getLengthBars(), segment.getTimeSignature(), segment.getSwing(), segment.getQuantize() };
}

//==============================================================================
SegmentDuplicateCommand::SegmentDuplicateCommand (SequencerModel* model, int sourceSegment, int targetSegment)
    : sequencer (model), source (sourceSegment), target (targetSegment)
{
}

std::unique_ptr<SegmentDuplicateCommand> SegmentDuplicateCommand::create (SequencerModel* sequencer, int source, int target)
{
    if (sequencer == nullptr || ! juce::isPositiveAndBelow (source, numSegments) || ! juce::isPositiveAndBelow (target, numSegments)
        || source == target)
        return nullptr;

    std::unique_ptr<SegmentDuplicateCommand> command (new SegmentDuplicateCommand (sequencer, source, target));
    // Read at creation, so undo returns to the segment that was active then, not to one chosen
    // between create and perform.
    command->previouslyActive = readActiveSegment (*sequencer);

    const auto& from = sequencer->getSegment (source);
    command->sourceSettings = SegmentSettings::readFrom (from);
    command->sourceHits = copyEvents (from);
    // Source and copy both stay in the sequencer, so the copies need ids of their own; drawing
    // them here keeps them the same on every redo.
    for (auto& hit : command->sourceHits)
        hit.eventId = sequencer->nextEventId++;

    const auto& to = sequencer->getSegment (target);
    command->targetSettings = SegmentSettings::readFrom (to);
    // These copies keep their ids, so commands made earlier for the target's hits still find them
    // by id after an undo.
    command->earlierHits = copyEvents (to);
    return command;
}

void SegmentDuplicateCommand::writeSegment (int segmentNumber, const SegmentSettings& settings, const std::vector<SequencerEvent>& hits)
{
    auto* segment = findEditableSegment (sequencer, segmentNumber);
    if (segment == nullptr)
        return;

    segment->clearEvents();
    segment->setLengthBars (settings.lengthBars);
    segment->setTimeSignature (settings.timeSignature);
    segment->setSwing (settings.swing);
    segment->setQuantize (settings.quantize);

    for (const auto& hit : hits)
        segment->addEvent (hit);
}

void SegmentDuplicateCommand::changed() const
{
    if (onChanged)
        onChanged();
}

bool SegmentDuplicateCommand::perform()
{
    if (sequencer != nullptr)
    {
        writeSegment (target, sourceSettings, sourceHits);
        // The switch comes after the write, so the target already holds the copy when it becomes
        // active.
        writeActiveSegment (*sequencer, target);
    }

    changed();
    return true;
}

bool SegmentDuplicateCommand::undo()
{
    if (sequencer != nullptr)
    {
        writeSegment (target, targetSettings, earlierHits);
        writeActiveSegment (*sequencer, previouslyActive);
    }

    changed();
    return true;
}

int SegmentDuplicateCommand::getSizeInUnits()
{
    // A fixed share plus 48 units for each hit the two vectors have room for; juce::UndoManager
    // uses the figure to limit its history.
    return 208 + 48 * static_cast<int> (sourceHits.capacity() + earlierHits.capacity());
}
} // namespace tulo
