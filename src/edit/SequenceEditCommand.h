#pragma once

#include "state/SequencerModel.h"

#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <memory>
#include <vector>

namespace tulo
{
/** The undoable edit of hits inside one segment: add, delete, move, nudge, trim, velocity,
    gate, pitch, clears, draws and erases. The kind decides what perform and undo do and the
    label of the step. Hits are found by their `eventId`; one that is gone is skipped. The
    segment is looked up on every run, and a command for a segment outside 0..99 (or without
    a sequencer) changes nothing. Message thread only. */
class SequenceEditCommand : public juce::UndoableAction
{
public:
    enum class Kind
    {
        addHit = 0,
        deleteHit = 1,
        moveHit = 2,
        setVelocity = 3,
        setVelocities = 4,
        clearPadRow = 5,
        nudgeHit = 6,
        setGateLength = 7,
        setPitch = 8,
        clearSegment = 9,
        drawNotes = 10,
        erase = 11,
        trimEventStart = 12,
        deleteNotes = 13,
    };

    using Hits = std::vector<SequencerEvent>;

    /** A single-hit rewrite (move, velocity, nudge, gate, pitch, trim): perform writes
        newHit, undo oldHit. */
    static std::unique_ptr<SequenceEditCommand> createSingle (Kind kind, SequencerModel* sequencer, int segment,
                                                              const SequencerEvent& oldHit, const SequencerEvent& newHit);
    static std::unique_ptr<SequenceEditCommand> createAddHit (SequencerModel* sequencer, int segment, const SequencerEvent& newHit);
    static std::unique_ptr<SequenceEditCommand> createDeleteHit (SequencerModel* sequencer, int segment, const SequencerEvent& oldHit);

    /** A rewrite of many hits, whatever the kind: perform writes afterHits, undo beforeHits. */
    static std::unique_ptr<SequenceEditCommand> createWithLists (Kind kind, SequencerModel* sequencer, int segment,
                                                                 Hits beforeHits, Hits afterHits);
    static std::unique_ptr<SequenceEditCommand> createVelocityEdit (SequencerModel* sequencer, int segment,
                                                                    Hits beforeHits, Hits afterHits);

    // Removals (the removed hits) and the draw (the added hits).
    static std::unique_ptr<SequenceEditCommand> createClearPadRow (SequencerModel* sequencer, int segment, Hits hits);
    static std::unique_ptr<SequenceEditCommand> createClearSegment (SequencerModel* sequencer, int segment, Hits hits);
    static std::unique_ptr<SequenceEditCommand> createDrawNotes (SequencerModel* sequencer, int segment, Hits hits);
    static std::unique_ptr<SequenceEditCommand> createErase (SequencerModel* sequencer, int segment, Hits hits);
    static std::unique_ptr<SequenceEditCommand> createDeleteNotes (SequencerModel* sequencer, int segment, Hits hits);

    /** The undo label of a kind number; "Edit" outside 0..13. */
    static juce::String labelFor (int kind);
    static juce::String labelFor (Kind kind) { return labelFor (static_cast<int> (kind)); }

    /** One "Set Pitch" list edit per segment that lowers the captured base pitch of the
        pad's hits by the amount; hits without one are left alone. Nothing is applied. */
    static std::vector<std::unique_ptr<SequenceEditCommand>> transposePadNotes (SequencerModel* sequencer, int pad, float amount);

    /** The pad every hit of the edit belongs to, or −1. */
    int affectedPad() const;

    Kind getKind() const noexcept { return kind; }
    int getSegment() const noexcept { return segment; }

    bool perform() override;
    bool undo() override;
    int getSizeInUnits() override;

    /** Called at the end of every perform and undo. */
    std::function<void()> onChanged;

private:
    SequenceEditCommand (Kind, SequencerModel*, int segment);
    static std::unique_ptr<SequenceEditCommand> createWithHits (Kind, SequencerModel*, int segment, Hits);

    void apply (bool forwards);
    void removeHits (SegmentModel&, const Hits&);
    void restoreHits (SegmentModel&, const Hits&);
    void changed() const;

    Kind kind;
    SequencerModel* sequencer;
    int segment;
    SequencerEvent oldHit;
    SequencerEvent newHit;
    Hits hits;
    Hits beforeHits;
    bool listForm = false;

    // Where perform found each removed hit, so that undo puts it back in its place.
    std::vector<int> removedAt;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SequenceEditCommand)
};
} // namespace tulo
