#pragma once

#include "state/IdCounter.h"
#include "state/SegmentModel.h"

#include <juce_data_structures/juce_data_structures.h>

#include <map>
#include <memory>

namespace tulo
{
/** The typed wrapper over the `sequencer` node: its `segments`, `mixer` and `recorder`
    children, one cached SegmentModel per segment index, the sequencer mixer's mute and solo
    switches, the recorder and resolution settings, and the counter new events take their
    ids from. Holds handles only; every value lives in the tree. Message thread only. */
class SequencerModel
{
public:
    explicit SequencerModel (juce::ValueTree& projectState);

    /** Creates what is missing, with its defaults; changes nothing that exists. */
    void ensureStructure();

    /** Drops the cached segments, re-attaches to the tree and recomputes nextEventId: after
        the sequence data was replaced (a load, a clear or its undo). Segment references taken
        before must not be used after. */
    void reset();

    /** nextEventId := the largest event id present + 1 (1 when there is none), or the
        smallest free id when the largest is the top of the range. */
    void recomputeNextEventId();

    /** The segment with that index, its node created (and appended) when the project has
        none. Not clamped: callers pass 0..99. */
    SegmentModel& getSegment (int index);
    bool hasSegment (int index) const;
    bool segmentHasEvents (int index) const;
    /** The segments whose events hold at least one event. */
    int countSegmentsWithEvents() const;

    /** The lowest index 0..99 whose segment is missing or empty; −1 when all hold events. */
    int findFreeSegmentIndex() const;

    juce::ValueTree getOrCreateMixerPad (int pad);
    void setPadMuted (int pad, bool muted);
    void setPadSoloed (int pad, bool soloed);
    bool isPadMuted (int pad) const;
    bool isPadSoloed (int pad) const;

    int getPpqResolution() const;
    int getGridPpq() const;
    /** Clamps to 24..96. */
    void setGridPpq (int value);

    /** 0 swings the eighth-note off-beats, 1 the sixteenth-note ones. */
    int getSwingResolution() const;
    void setSwingResolution (int value);

    double getCountInBars() const;
    void setCountInBars (double bars);

    /** 0 off, 1 while recording, 2 while recording and playing. */
    int getMetronomeMode() const;
    /** 0 half notes, 1 quarters, 2 eighths, 3 sixteenths. */
    int getMetronomeRate() const;
    float getMetronomeGain() const;
    void setMetronomeGain (float gain);

    const juce::ValueTree& getSequencerTree() const noexcept { return sequencer; }
    const juce::ValueTree& getSegmentsTree() const noexcept { return segments; }
    const juce::ValueTree& getMixerTree() const noexcept { return mixer; }
    const juce::ValueTree& getRecorderTree() const noexcept { return recorder; }

    /** The id the next new event takes: read it, then increment it. */
    IdCounter nextEventId;

private:
    juce::ValueTree findSegment (int index) const;
    juce::ValueTree findMixerPad (int pad) const;

    juce::ValueTree& projectState;
    juce::ValueTree sequencer;
    juce::ValueTree segments;
    juce::ValueTree mixer;
    juce::ValueTree recorder;
    std::map<int, std::unique_ptr<SegmentModel>> segmentCache;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SequencerModel)
};

/** The segment the machine plays and edits: `activeSegment`, 1 when absent. Not clamped. */
int readActiveSegment (const SequencerModel& sequencer);
/** Writes `activeSegment` unchanged: callers keep it to 0..99. */
void writeActiveSegment (SequencerModel& sequencer, int segment);

/** A segment node's `lengthBars`, 2 when absent. */
int readSegmentLengthBars (const juce::ValueTree& segmentNode);
/** A segment node's `quantize` index, 0 when absent. */
int readSequencerQuantize (const juce::ValueTree& segmentNode);
} // namespace tulo
