#pragma once

#include "engine/sequencer/SequencerTrigger.h"

#include <array>
#include <cstdint>
#include <vector>

namespace tulo
{
/** One sequence event ready to play; ticks count from the start of its segment. */
struct CompiledEvent
{
    std::int32_t pad = 0;
    std::int32_t tick = 0;
    float velocity = 1.0f;
    std::int32_t gateLength = 0; // ticks; 0 schedules no note end
    float pitchOffset = 0.0f;
    bool hasStartOverride = false;
    float startOverride = 0.0f;
    bool hasEndOverride = false;
    float endOverride = 0.0f;
    bool hasBasePitch = false;
    float basePitch = 0.0f;

    bool operator== (const CompiledEvent&) const = default;
};

/** One step of a compiled song, its events a range of the song's event list. */
struct CompiledSongStep
{
    std::int64_t startTick = 0; // song position where the step begins
    std::int64_t lengthTicks = 0; // one pass of its segment
    std::int32_t repeats = 1;
    double bpm = 120.0; // 30..400
    std::int32_t firstEvent = 0;
    std::int32_t eventCount = 0;
    std::int32_t mixIndex = -1; // into songMixes; −1 for none
    std::int32_t stepIndex = 0; // position in the song's step list
};

/** A stored mix resolved into per-pad values when the song was compiled. */
struct CompiledMix
{
    std::array<PadMixOverride, 32> pads {};
    std::int32_t soloCount = 0;
    std::int32_t mixId = 0;
};

/** One published playback: a segment as a loop, or a song as a list of steps (song mode
    whenever songSteps is not empty). Filled on the message thread in a slot the audio thread
    no longer reads, and never changed once published. */
struct CompiledPlayback
{
    static constexpr int maxEvents = 1024;

    std::int32_t generation = 0; // 0 when never published
    std::int32_t eventCount = 0;
    std::array<CompiledEvent, maxEvents> events {}; // sorted by tick
    std::int32_t ppq = 960;
    std::int64_t loopLengthTicks = 0;

    std::vector<CompiledSongStep> songSteps;
    std::vector<CompiledEvent> songEvents;
    std::vector<CompiledMix> songMixes;
    std::int64_t songLengthTicks = 0;
    bool songLoop = false;

    bool retriggerLoopStart = false; // play the loop start's events once when taken up

    bool isSongMode() const noexcept { return ! songSteps.empty(); }
};
} // namespace tulo
