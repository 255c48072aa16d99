#pragma once

#include "state/SequencerModel.h"

#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <memory>
#include <vector>

namespace tulo
{
/** The four settings of a segment, in the order they are written back. */
struct SegmentSettings
{
    int lengthBars = 2;
    juce::String timeSignature = "4/4";
    double swing = 50.0;
    int quantize = 0;

    static SegmentSettings readFrom (const SegmentModel& segment);
};

/** Copies a segment's settings and hits over another and makes the copy the active
    segment. The copied hits take fresh event ids; undo gives the target back its own
    settings and hits and reactivates the segment that was active. Message thread only. */
class SegmentDuplicateCommand : public juce::UndoableAction
{
public:
    /** Null without a sequencer, for numbers outside 0..99 and onto the source itself. */
    static std::unique_ptr<SegmentDuplicateCommand> create (SequencerModel* sequencer, int source, int target);

    bool perform() override;
    bool undo() override;
    int getSizeInUnits() override;

    /** Called at the end of every perform and undo. */
    std::function<void()> onChanged;

private:
    SegmentDuplicateCommand (SequencerModel*, int source, int target);

    /** Empties the target, writes the settings, then appends the hits. */
    void writeSegment (int segment, const SegmentSettings& settings, const std::vector<SequencerEvent>& hits);
    void changed() const;

    SequencerModel* sequencer;
    int source;
    int target;
    int previouslyActive = 1;
    SegmentSettings sourceSettings;
    std::vector<SequencerEvent> sourceHits;
    SegmentSettings targetSettings;
    std::vector<SequencerEvent> earlierHits;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SegmentDuplicateCommand)
};
} // namespace tulo
