#pragma once

#include "engine/sequencer/CompiledPlayback.h"
#include "engine/sequencer/SequencerTrigger.h"
#include "state/MachineCounts.h"

#include <juce_data_structures/juce_data_structures.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <vector>

namespace tulo
{
class MixesModel;
class SegmentModel;
class SequencerModel;
class SongStepList;

/** Plays the sequence. Once per block, on the audio thread, it turns the published
    `CompiledPlayback` (the active segment as a loop, or the active song as steps) into a
    queue of note starts and ends at sample offsets inside the block, keeps the releases of
    gated notes, and in song mode runs its own song clock at each step's tempo.

    The message thread compiles playbacks into four slots owned here and publishes one by
    storing its address; the audio thread takes it once per block. A slot is reused only once
    the audio thread has taken a newer playback, so a published playback is never rewritten
    while a block reads it. A compile that finds every slot still in use is held and published
    by `retryPendingCompile` (or the next compile) once one frees.

    Methods run on the message thread unless they say otherwise. */
class SequencerScheduler
{
public:
    static constexpr int numSlots = 4;
    static constexpr int maxTriggers = 512;
    static constexpr int maxPendingReleases = 256;
    static constexpr int maxCompiledEvents = CompiledPlayback::maxEvents;
    static constexpr int numPads = tulo::numPads;
    static constexpr int defaultPpq = 960;

    SequencerScheduler();
    ~SequencerScheduler();

    //==============================================================================
    /** Audio thread: fills the trigger queue for a block of n samples and returns how many
        records it holds. Takes no locks and allocates nothing. */
    int scheduleBlock (bool playing, double ppqPosition, double tempo, int numSamples, double sampleRate);

    /** Audio thread, after scheduleBlock: the queued records, sorted by offset, note ends
        before note starts at equal offsets. */
    std::span<const SequencerTrigger> getTriggers() const noexcept;
    int getTriggerCount() const noexcept { return triggerCount; }
    /** Audio thread: bit p set while a release of pad p is pending. */
    std::uint32_t getHeldPadMask() const noexcept { return heldPadMask; }
    /** Audio thread: a song without loop has reached its end (in this block or before). */
    bool hasSongEnded() const noexcept { return songEnded; }
    /** Audio thread: the id of the stored mix playing at the start of the block, or −1. */
    int getActiveMixId() const noexcept { return activeMixId; }

    /** Any thread: what the song views show; −1 outside song playback. */
    int getCurrentSongStep() const noexcept { return currentSongStep.load (std::memory_order_relaxed); }
    std::int64_t getSongTickPosition() const noexcept { return songTickPosition.load (std::memory_order_relaxed); }
    int getDisplayMixId() const noexcept { return displayMixId.load (std::memory_order_relaxed); }

    /** Any thread: the next song-mode block plays from this song tick. */
    void requestSongSeek (std::int64_t tick) noexcept { pendingSeekTick.store (tick, std::memory_order_relaxed); }

    /** The next segment compile plays the loop start's events at once when they have just
        passed (recorded hits at the loop start during playback). */
    void requestLoopStartRetrigger() noexcept { retriggerRequested = true; }

    //==============================================================================
    /** The first slot that is not published and that the audio thread no longer reads. */
    CompiledPlayback* findFreeSlot();

    void compileSegment (const SegmentModel& segment, int ppq, bool sixteenthSwing);
    void compileSong (const SongStepList& steps,
                      const juce::ValueTree& songNode,
                      SequencerModel& sequencer,
                      const MixesModel& mixes,
                      int ppq,
                      double projectBpm);
    /** Publishes an empty playback: the sequencer plays nothing. */
    void clearPlayback (int ppq);

    /** Publishes the held compile when a slot has freed; true when it did. The processor's
        housekeeping timer calls it. */
    bool retryPendingCompile();
    bool hasPendingCompile() const noexcept { return holdingCompile; }

    /** Reads, swings and sorts a segment's events into `out` (at most its size, at most
        1024); returns their number. A negative (or NaN) swing uses the segment's own. */
    static int compileSegmentEvents (const SegmentModel& segment,
                                     int swingStep,
                                     std::int64_t loopLengthTicks,
                                     std::span<CompiledEvent> out,
                                     double swingPercent,
                                     bool halveSwingStep);

    /** The index in songMixes of the stored mix with that id, resolved once per compile
        through the cache; −1 when no stored mix has it. */
    static int resolveStepMix (int mixId,
                               const MixesModel& mixes,
                               std::map<int, int>& cache,
                               std::vector<CompiledMix>& songMixes);

    //==============================================================================
    // Queries on the published playback, for the song views.
    std::int64_t stepStartTick (int stepIndex) const;
    bool songTiming (std::int64_t tick, double& elapsedSeconds, double& totalSeconds) const;
    std::vector<std::int64_t> stepDurations() const;
    std::int64_t lengthInSamples (double sampleRate, double fallbackBpm) const;
    /** One pass of a playback in samples: a song sums max(repeats, 1) passes of each step at
        its tempo, a segment is one pass at `fallbackBpm`; a step or a segment without ticks or
        without a positive, finite tempo adds nothing; 0 without a playback or a rate. */
    static std::int64_t playbackLength (const CompiledPlayback* playback, double sampleRate, double fallbackBpm) noexcept;

    /** The published playback, or null; it stays valid while published. */
    const CompiledPlayback* getCurrentPlayback() const noexcept { return current.load (std::memory_order_acquire); }

private:
    struct PendingRelease
    {
        std::int32_t pad = 0;
        std::int64_t releaseTick = 0;
        float pitchOffset = 0.0f;
    };

    // Audio thread.
    void scheduleSegmentBlock (const CompiledPlayback* playback, bool playing, double ppqPosition, double tempo, int n, double rate);
    void scheduleSongBlock (const CompiledPlayback& playback, bool playing, double ppqPosition, double tempo, int n, double rate);
    void stopSegment (int ppq, double ppqPosition);
    void startNote (const CompiledEvent& event, int offset, std::int64_t baseTick, const PadMixOverride* mix);
    /** Queues a full note end: it releases a sample pad's gate voice and ends an
        instrument's note. */
    void endNote (const PendingRelease& release, int offset);
    /** Ends every pending release at the offset and empties the list. */
    void flush (int offset = 0);
    /** Ends the releases that fall before `to` (those before `from`, skipped by a jump, at
        offset 0) and keeps the rest in order. */
    template <typename OffsetOf>
    void endReleasesBefore (double from, double to, const OffsetOf& offsetOf);
    void markLoopStartPad (int pad, std::int64_t pass);
    void finishBlock();
    void clearSongReadouts() noexcept;

    // Message thread.
    CompiledPlayback& beginCompile();
    void publish (CompiledPlayback& filled);

    std::array<std::unique_ptr<CompiledPlayback>, numSlots> slots;
    std::unique_ptr<CompiledPlayback> heldCompile;
    bool holdingCompile = false;

    std::atomic<CompiledPlayback*> current { nullptr };
    std::atomic<std::int32_t> observedGeneration { 0 };
    std::int32_t generationCounter = 0;
    bool retriggerRequested = false;

    // Audio thread state.
    std::array<SequencerTrigger, maxTriggers> unsortedQueue {};
    std::array<SequencerTrigger, maxTriggers> triggerQueue {};
    std::array<std::uint16_t, maxTriggers> sortOrder {};
    int triggerCount = 0;

    std::array<PendingRelease, maxPendingReleases> pendingReleases {};
    int pendingReleaseCount = 0;

    bool wasPlaying = false;
    std::int32_t lastGeneration = 0;
    double lastEndTick = 0.0;
    std::int64_t lastLoopIndex = -1;
    std::uint32_t loopStartMask = 0;

    double songPosition = 0.0;
    std::int64_t lastSongLength = -1;
    std::atomic<std::int32_t> currentSongStep { -1 };
    std::atomic<std::int64_t> songTickPosition { -1 };
    std::atomic<std::int64_t> pendingSeekTick { -1 };
    int activeMixId = -1;
    std::atomic<std::int32_t> displayMixId { -1 };
    bool songEnded = false;
    std::uint32_t heldPadMask = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SequencerScheduler)
};
} // namespace tulo
