/*
 * Joins one segment's hits onto the end of another as an undoable step. The checking and computing
 * happen in create, which snapshots the target and prepares shifted copies of the source's hits.
 * Performing just adds those stored copies, and undoing rewrites the target from the snapshot, so
 * both rely on the target being as the previous step left it.
 */
#include "edit/SegmentAppendCommand.h"

#include "edit/SegmentLookup.h"

#include <limits>

namespace tulo
{
namespace
{
    constexpr int maxBars = 99;
} // namespace

SegmentAppendCommand::SegmentAppendCommand (SequencerModel* model, int targetSegment)
    : sequencer (model), target (targetSegment)
{
}

std::unique_ptr<SegmentAppendCommand> SegmentAppendCommand::create (SequencerModel* sequencer, int source, int target)
{
    if (sequencer == nullptr || ! juce::isPositiveAndBelow (source, numSegments) || ! juce::isPositiveAndBelow (target, numSegments))
        return nullptr;

    if (! sequencer->segmentHasEvents (source))
        return nullptr;

    const auto& from = sequencer->getSegment (source);
    const auto& to = sequencer->getSegment (target);

    const auto targetBars = to.getLengthBars();
    // The sum is made in 64 bits so that two large lengths cannot overflow int before the
    // comparison.
    if (static_cast<juce::int64> (targetBars) + from.getLengthBars() > maxBars)
        return nullptr;

    std::unique_ptr<SegmentAppendCommand> command (new SegmentAppendCommand (sequencer, target));
    command->oldLength = targetBars;
    command->earlierHits = copyEvents (to);

    // The copies start where the target ends, measured in the target's own bars.
    const auto offset = static_cast<juce::int64> (to.ticksPerBar (sequencer->getPpqResolution())) * targetBars;

    // Nothing has been written yet, so appending a segment to itself copies just its original
    // hits.
    command->appendedHits = copyEvents (from);
    for (auto& hit : command->appendedHits)
    {
        // With 384 ticks per bar and 2 target bars the offset is 768, so a hit at tick 10 lands on
        // 778. The 64-bit sum is held within int's range before it is narrowed.
        hit.tick = static_cast<int> (juce::jlimit (static_cast<juce::int64> (std::numeric_limits<int>::min()),
                                                   static_cast<juce::int64> (std::numeric_limits<int>::max()),
                                                   hit.tick + offset));
        // Ids are drawn once, at creation, so a redo adds the hits under the same ids as the first
        // perform.
        hit.eventId = sequencer->nextEventId++;
    }

    command->newLength = targetBars + from.getLengthBars();
    return command;
}

void SegmentAppendCommand::restoreTarget (int length, const std::vector<SequencerEvent>& hits)
{
    auto* segment = findEditableSegment (sequencer, target);
    if (segment == nullptr)
        return;

    segment->clearEvents();
    segment->setLengthBars (length);
    for (const auto& hit : hits)
        segment->addEvent (hit);
}

void SegmentAppendCommand::changed() const
{
    if (onChanged)
        onChanged();
}

bool SegmentAppendCommand::perform()
{
    if (auto* segment = findEditableSegment (sequencer, target))
    {
        for (const auto& hit : appendedHits)
            segment->addEvent (hit);
        segment->setLengthBars (newLength);
    }

    changed();
    // True even when no segment was written, because juce::UndoManager does not keep an action
    // whose perform returns false.
    return true;
}

bool SegmentAppendCommand::undo()
{
    restoreTarget (oldLength, earlierHits);
    changed();
    return true;
}

int SegmentAppendCommand::getSizeInUnits()
{
    return 48 * static_cast<int> (3 + appendedHits.capacity() + earlierHits.capacity());
}
} // namespace tulo
