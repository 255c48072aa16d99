#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <optional>

namespace tulo
{
/** One hit of a segment. Ticks count at 960 per quarter note from the segment start. */
struct SequencerEvent
{
    int eventPad = 0; // 0..31
    int tick = 0;
    float velocity = 1.0f;
    int gateLength = 0; // ticks; 0 schedules no note end
    float pitchOffset = 0.0f; // semitones over the base pitch
    std::optional<float> startOverride; // fractions of the sample
    std::optional<float> endOverride;
    std::optional<float> capturedBasePitch; // replaces the pad's pitch as the base when present
    int eventId = 0;

    bool operator== (const SequencerEvent&) const = default;
};

/** The typed view of one `segment` node: length, time signature, swing, quantize and its
    hit events. It caches nothing, so edits made to the tree by anyone are seen at once; it
    must not outlive the replacement of its node. Message thread only. */
class SegmentModel
{
public:
    /** Writes the defaults the node lacks and makes sure it has its `events` child. */
    explicit SegmentModel (juce::ValueTree segmentNode);

    juce::String getTimeSignature() const;
    int getLengthBars() const;
    int getQuantize() const;

    /** Writes the length as given: the commands that set it clamp it themselves. */
    void setLengthBars (int bars);
    /** Clamps to the quantize codes 0..9. */
    void setQuantize (int code);
    /** Writes the text as given; ticksPerBar copes with a malformed one. */
    void setTimeSignature (const juce::String& text);

    double getSwing() const;
    /** Clamps to 0..100; a value that is not a number plays straight (50). */
    void setSwing (double percent);

    /** The length of one bar at the given resolution; a malformed time signature counts
        4 for each part that is not a positive integer. 0 when ppq is not positive. */
    int ticksPerBar (int ppq) const;

    int getNumEvents() const { return eventsTree.getNumChildren(); }

    /** The event at a position; outside the list, the default record. */
    SequencerEvent getEvent (int position) const;
    std::optional<SequencerEvent> getEventById (int id) const;

    /** Rewrites the event with that id, keeping the id whatever the record carries. */
    bool updateEventById (int id, const SequencerEvent& event);
    bool removeEventById (int id);

    /** Appends the event with the id it carries; callers take ids from the sequencer. */
    void addEvent (const SequencerEvent& event);
    void clearEvents();

    const juce::ValueTree& getTree() const noexcept { return segmentTree; }
    const juce::ValueTree& getEventsTree() const noexcept { return eventsTree; }

    static SequencerEvent readEvent (const juce::ValueTree& eventNode);
    static void writeEvent (juce::ValueTree& eventNode, const SequencerEvent& event);

private:
    juce::ValueTree findEventById (int id) const;

    juce::ValueTree segmentTree;
    juce::ValueTree eventsTree;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SegmentModel)
};

/** The nearest of the six swing settings 50, 54, 58, 63, 67 and 71 percent, as 0..5; at equal
    distance the lower setting wins, and a value that is not a number gives 0. */
int swingIndexFromPercent (double percent);
} // namespace tulo
