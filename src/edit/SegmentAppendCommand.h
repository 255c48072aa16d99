#pragma once

#include "state/SequencerModel.h"

#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <memory>
#include <vector>

namespace tulo
{
/** Appends the hits of one segment to the end of another (or of itself), lengthening the
    target by the source's bars. The copies take fresh event ids; undo gives the target back
    its own hits, ids and length. Message thread only. */
class SegmentAppendCommand : public juce::UndoableAction
{
public:
    /** Null without a sequencer, for numbers outside 0..99, for a source without hits and
        when the two lengths together pass 99 bars. */
    static std::unique_ptr<SegmentAppendCommand> create (SequencerModel* sequencer, int source, int target);

    bool perform() override;
    bool undo() override;
    int getSizeInUnits() override;

    /** Called at the end of every perform and undo. */
    std::function<void()> onChanged;

private:
    SegmentAppendCommand (SequencerModel*, int target);

    /** Empties the target, sets its length and appends the hits. */
    void restoreTarget (int length, const std::vector<SequencerEvent>& hits);
    void changed() const;

    SequencerModel* sequencer;
    int target;
    std::vector<SequencerEvent> appendedHits;
    std::vector<SequencerEvent> earlierHits;
    int oldLength = 0;
    int newLength = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SegmentAppendCommand)
};
} // namespace tulo
