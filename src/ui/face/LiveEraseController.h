#pragma once

#include <juce_events/juce_events.h>

#include <array>
#include <cstdint>
#include <functional>

namespace tulo
{
class AudioEngine;
class EditHistory;
class IPadManager;
class Recorder;
class SequencerModel;

/** Live erase: once armed, holding pads erases their recorded hits around the play position
    every 30 ms, and keeps the engine from playing those pads' recorded hits while they are
    held. The erasures of one arming form one undo step: the recording pass's "Record" step
    when one is open, else an "Erase" step of its own, which it closes itself and never
    leaves open past the recording pass it erased in. Message thread only. */
class LiveEraseController : public juce::Timer
{
public:
    static constexpr int numSlots = 8;
    static constexpr int tickIntervalMs = 30;

    LiveEraseController (Recorder& recorder, AudioEngine& engine, EditHistory& history, SequencerModel& sequencer, IPadManager& padManager);
    /** Clears the held pads' engine flags and closes its own step; calls no callback. */
    ~LiveEraseController() override;

    void arm();
    void stop();
    bool isArmed() const noexcept { return armed; }

    /** False (the caller plays the pad as usual) when not armed or out of range. A pad of
        another bank in the same slot replaces the slot's pad. */
    bool holdPad (int slot, int pad);
    bool holdAbsolutePad (int pad);
    /** The slot's pad in the active bank. */
    bool holdSlot (int slot);
    void releasePad (int pad);
    void releaseSlot (int slot);

    /** The absolute pad held in the slot, −1 for none or a slot outside 0..7. */
    int getHeldPad (int slot) const noexcept;

    /** The erase tick. */
    void timerCallback() override;

    std::function<void()> onStarted;
    std::function<void()> onEnded;

private:
    void beginEraseTransaction();
    /** True once a recording pass that ran while armed has ended: live erase then ends. */
    bool recordingPassEnded();
    bool ownsOpenTransaction() const noexcept;
    void clearSlot (int slot);
    void stopTimerWhenIdle();
    std::int64_t currentTick() const;
    bool activeSegmentHasEvents() const;

    Recorder& recorder;
    AudioEngine& engine;
    EditHistory& history;
    SequencerModel& sequencer;
    IPadManager& padManager;

    bool armed = false;
    bool ownsTransaction = false;
    std::uint64_t ownedTransaction = 0; // the history's serial of the step this opened
    bool sawRecording = false;
    std::array<int, numSlots> heldPads;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LiveEraseController)
};
} // namespace tulo
