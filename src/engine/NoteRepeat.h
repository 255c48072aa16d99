#pragma once

#include <cstdint>

namespace tulo
{
/** One pad repeating at a fixed interval: on the transport grid while it plays, freely in
    samples from the press while it is stopped. */
struct RepeatSlot
{
    std::int32_t pad = -1; // −1: free
    float velocity = 0.0f;
    double interval = 0.0; // quarter notes
    bool synced = false;
    double nextBeat = 0.0; // song position of the next grid hit, while synced
    double samplesUntilNext = 0.0; // from the next block's start, while free-running
    bool firePending = false; // a free-running start from a command fires at the next block's start
};

/** A timed pad start of the current block, made by note repeat. */
struct BlockTrigger
{
    std::int32_t pad = -1;
    float velocity = 0.0f;
    std::int32_t offset = 0;
};

/** The smallest multiple of the interval at or after the position. */
double gridCeil (double position, double interval) noexcept;
} // namespace tulo
