/*
 * Builds small projects in memory and drives a scheduler over them, so that a test can compare
 * queued records with sample positions worked out by hand. Segments, events, steps and mixes go in
 * first, a compile then hands them to the scheduler, and the runner calls scheduleBlock at evenly
 * spaced positions and stamps the records with absolute samples. The runner keeps its block count
 * between calls, so several runs in a row form one unbroken transport.
 */
#pragma once

#include "engine/sequencer/SequencerScheduler.h"
#include "state/Identifiers.h"
#include "state/MixesModel.h"
#include "state/SegmentModel.h"
#include "state/SequencerModel.h"
#include "state/SongModel.h"

#include <vector>

namespace tulo::test
{
// At 120 BPM a quarter note is 13,020 samples and a tick, at 960 to the quarter, 13.5625 samples.
inline constexpr double engineRate = 26040.0;
inline constexpr int blockSize = 512;

/** A project with a sequencer, songs and stored mixes, and helpers to fill segments. */
struct SequenceProject
{
    // Must stay above the models: members are built in declaration order, and each model is built
    // from this tree.
    juce::ValueTree root { ids::projectState };
    SequencerModel sequencer { root };
    SongModel songs { root };
    MixesModel mixes { root };

    SegmentModel& segment (int index, int bars = 1, const char* timeSignature = "4/4")
    {
        auto& model = sequencer.getSegment (index);
        auto node = model.getTree();
        node.setProperty (ids::lengthBars, bars, nullptr);
        node.setProperty (ids::timeSignature, timeSignature, nullptr);
        return model;
    }

    // Ticks count 960 to the quarter note; a gate of 0 gives a hit without a scheduled note end.
    void addEvent (int segmentIndex, int pad, int tick, int gate = 0, float velocity = 1.0f, float pitch = 0.0f)
    {
        SequencerEvent event;
        event.eventPad = pad;
        event.tick = tick;
        event.gateLength = gate;
        event.velocity = velocity;
        event.pitchOffset = pitch;
        event.eventId = sequencer.nextEventId++;
        sequencer.getSegment (segmentIndex).addEvent (event);
    }

    SongStepList& song (int number) { return songs.getOrCreateSong (number); }

    void addStep (int songNumber, const SongStep& step)
    {
        auto& list = song (songNumber);
        // The copy gets a fresh id, so a test can add the same step several times.
        auto copy = step;
        copy.stepId = songs.nextStepId++;
        list.insertStep (list.stepCount(), copy);
    }

    void compileSong (SequencerScheduler& scheduler, int songNumber, double projectBpm = 120.0)
    {
        auto& list = song (songNumber);
        scheduler.compileSong (list, list.getSongTree(), sequencer, mixes, 960, projectBpm);
    }
};

/** One queued record with the absolute engine sample it falls on. */
struct TimedTrigger
{
    std::int64_t sample = 0;
    int block = 0;
    SequencerTrigger trigger;
};

/** Plays blocks the way the block render does: the transport moves on by each block's
    length at a fixed tempo from a start position. */
struct BlockRunner
{
    SequencerScheduler& scheduler;
    double tempo = 120.0;
    double startPpq = 0.0;
    int block = 0;

    // Worked out from the index instead of summed up, so rounding does not pile up over many
    // blocks. A tempo changed between runs rescales the blocks already played too, which moves the
    // position by a jump.
    double positionOf (int blockIndex) const
    {
        return startPpq + blockIndex * (tempo / 60.0) * blockSize / engineRate;
    }

    // Stopped blocks advance the block count as well.
    std::vector<TimedTrigger> run (int blocks, bool playing = true)
    {
        std::vector<TimedTrigger> out;
        for (int i = 0; i < blocks; ++i, ++block)
        {
            const auto count = scheduler.scheduleBlock (playing, positionOf (block), tempo, blockSize, engineRate);
            for (const auto& trigger : scheduler.getTriggers().first (static_cast<std::size_t> (count)))
                out.push_back ({ static_cast<std::int64_t> (block) * blockSize + trigger.sampleOffset, block, trigger });
        }
        return out;
    }
};

inline std::vector<TimedTrigger> onlyStarts (const std::vector<TimedTrigger>& triggers, bool starts = true)
{
    std::vector<TimedTrigger> out;
    for (const auto& t : triggers)
        if (t.trigger.isNoteOn == starts)
            out.push_back (t);
    return out;
}
} // namespace tulo::test
