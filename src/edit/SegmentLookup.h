#pragma once

#include "state/MachineCounts.h"
#include "state/SequencerModel.h"

namespace tulo
{
/** The segment an edit command writes, or null without a sequencer or for a number outside
    0..99: the sequencer would append a stray segment node for any other number. */
inline SegmentModel* findEditableSegment (SequencerModel* sequencer, int segment)
{
    if (sequencer == nullptr || ! juce::isPositiveAndBelow (segment, numSegments))
        return nullptr;

    return &sequencer->getSegment (segment);
}

/** Every event of the segment, in order. */
inline std::vector<SequencerEvent> copyEvents (const SegmentModel& segment)
{
    std::vector<SequencerEvent> events;
    events.reserve (static_cast<std::size_t> (segment.getNumEvents()));

    for (int i = 0; i < segment.getNumEvents(); ++i)
        events.push_back (segment.getEvent (i));

    return events;
}
} // namespace tulo
