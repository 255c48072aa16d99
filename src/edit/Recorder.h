#pragma once

#include "state/MachineCounts.h"

#include <juce_events/juce_events.h>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

namespace tulo
{
class AudioEngine;
class EditHistory;
class SequencerModel;
struct RecordedEvent;

/** Writes the pads that are played into the active segment while recording is on, the way a
    drum machine's record mode does: each hit starts on the segment's quantize grid, wrapped
    into its loop, and lasts as long as the pad was held. A recording pass is one undo step
    "Record". It also erases a pad's hits around the play position ("Erase"), starts the
    internal transport with a count-in, and asks for the playback to be rebuilt once the
    segment changed.

    Hits arrive from the audio thread through the engine's recorded-event queue, which a
    16 ms timer drains; everything here runs on the message thread. */
class Recorder : public juce::Timer
{
public:
    static constexpr int numPadSlots = numPads;
    static constexpr int numInstrumentSlots = 64;
    static constexpr int drainBatchSize = 256;
    static constexpr int timerIntervalMs = 16;

    Recorder (SequencerModel& sequencer, EditHistory& history, AudioEngine& engine, std::function<void()> onRecordedChange);
    /** Ends a running pass without writing out what is still held. */
    ~Recorder() override;

    /** Starts a pass on the active segment: the engine queues played hits, the "Record" step
        opens and, unless a host or MIDI clock drives the transport, the internal transport
        starts with the count-in. Nothing while a pass runs. */
    void startRecording();
    /** Writes out every held hit up to the play position and closes the "Record" step.
        Nothing while no pass runs. */
    void stopRecording();
    bool isRecording() const noexcept { return recording; }

    /** One "Erase" of the pad's hits within three grid steps of the tick, around the loop. */
    void eraseHeldPads (int pad, std::int64_t tick);
    /** `eraseHeldPads` at the play position, for pads 0..31. */
    void erasePadAtPlayPosition (int pad);

    /** Drains the recorded hits and follows the loop passes; every 16 ms during a pass. */
    void timerCallback() override;

    /** Which pass through the segment loop the play position is in; negative during the
        count-in. */
    std::int64_t getPassIndex() const noexcept { return passIndex; }
    int getRecordSegment() const noexcept { return recordSegment; }

    /** Called once recorded or erased hits changed the segment (the processor rebuilds the
        playback). */
    std::function<void()> onRecordedChange;
    /** The SP-1200 sequence memory still free; hits are dropped at 0 or less. */
    std::function<int()> eventAllowance;
    /** The engine's SP-1200 memory mode; 0 sets no limit. */
    std::function<int()> memoryMode;
    /** Called once when hits start being dropped for lack of sequence memory. */
    std::function<void()> onSequenceFull;

private:
    struct PendingHit
    {
        bool active = false;
        std::int64_t start = 0;
        float velocity = 0.0f;
        int recordPad = 0;
        float pitchOffset = 0.0f;
        std::optional<float> startOverride, endOverride, capturedBasePitch;
        int playedPad = -1; // instrument slots only
        int note = 0; // instrument slots only
    };

    void processRecordedEvents();
    void handleEvent (const RecordedEvent& event);
    void handleInstrumentNote (const RecordedEvent& event);
    void handlePadHit (const RecordedEvent& event);
    void writeOut (const PendingHit& hit, std::int64_t length);
    /** Sequence memory: false (and `onSequenceFull` once per run of drops) when the hit must go. */
    bool hasSequenceRoom();

    std::int64_t playPositionTicks() const;
    std::int64_t segmentTicks (int segment) const;
    int activeSegmentClamped() const;

    SequencerModel& sequencer;
    EditHistory& history;
    AudioEngine& engine;

    bool recording = false;
    bool fullReported = false;
    int recordSegment = 0;
    std::array<PendingHit, numPadSlots> padSlots {};
    std::array<PendingHit, numInstrumentSlots> instrumentSlots {};
    std::int64_t passIndex = 0;
    bool segmentDirty = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Recorder)
};
} // namespace tulo
