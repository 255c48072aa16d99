#pragma once

#include "state/IdCounter.h"
#include "state/MachineCounts.h"
#include "state/SongStepList.h"

#include <juce_data_structures/juce_data_structures.h>

#include <map>
#include <memory>

namespace tulo
{
/** The project's songs (numbered 0..99) under the `songs` node, one cached step list per
    song, and the counter new steps take their identities from. Holds handles only; every
    value lives in the tree. Message thread only. */
class SongModel
{
public:
    static constexpr int numSongs = tulo::numSongs;

    explicit SongModel (juce::ValueTree& projectState);

    /** Finds (or creates and appends) the `songs` node and gives it `activeSong` 1 when it
        has none. */
    void attachSongsNode();

    /** nextStepId := the largest step identity in any song + 1 (1 when there is none), or
        the smallest free identity when the largest is the top of the range. */
    void recomputeNextStepId();

    /** Drops the cached lists, re-attaches and recomputes nextStepId: after the songs were
        replaced (a load, a clear or its undo). References taken before must not be used. */
    void reset();

    /** The step list of the song, the number clamped to 0..99; the song (and its steps)
        are created and appended when the project has none with that number. */
    SongStepList& getOrCreateSong (int songNumber);

    /** True when a song with exactly that number holds at least one step; creates nothing. */
    bool songHasSteps (int songNumber) const;
    /** The songs holding at least one step; creates nothing. */
    int countSongsWithSteps() const;

    /** The segment of the step at that position of the song (the number clamped to 0..99);
        -1 without the song or the step. Creates nothing, so a timer may ask. */
    int segmentOfStep (int songNumber, int position) const;

    const juce::ValueTree& getSongsTree() const noexcept { return songs; }

    /** The identity the next new step takes: read it, then increment it. */
    IdCounter nextStepId;

private:
    juce::ValueTree& projectState;
    juce::ValueTree songs;
    std::map<int, std::unique_ptr<SongStepList>> songCache;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SongModel)
};

/** The song model's `activeSong`, 1 when absent. Not clamped. */
int readActiveSong (const SongModel& songs);
/** Writes `activeSong` when the model has its node. Not clamped: callers keep it to 0..99. */
void writeActiveSong (SongModel& songs, int song);
} // namespace tulo
