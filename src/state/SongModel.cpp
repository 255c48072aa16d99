/*
 * Finds songs by number under the project's songs node and hands out a cached step list for each
 * one requested. Only getOrCreateSong() adds songs; the queries search the tree directly and leave
 * both tree and cache alone. After the songs are replaced, reset() must run so that the lists and
 * the step counter follow the new nodes.
 */
#include "state/SongModel.h"

#include "state/Identifiers.h"
#include "state/StateTree.h"

#include <vector>

namespace tulo
{
SongModel::SongModel (juce::ValueTree& root)
    : projectState (root)
{
    attachSongsNode();
}

void SongModel::attachSongsNode()
{
    songs = state::getOrCreateChild (projectState, ids::songs);

    state::setIfAbsent (songs, ids::activeSong, 1);
}

void SongModel::recomputeNextStepId()
{
    std::vector<int> liveIds;

    // Steps of all songs feed one counter, which keeps an identity unique across the project
    // rather than within one song.
    for (const auto& song : songs)
        if (song.hasType (ids::song))
            for (const auto& step : song.getChildWithName (ids::steps))
                liveIds.push_back (static_cast<int> (step.getProperty (ids::stepId, 0)));

    nextStepId.recompute (std::move (liveIds));
}

void SongModel::reset()
{
    // Cleared first because each cached list still points at the steps of the node it was built
    // on.
    songCache.clear();
    attachSongsNode();
    recomputeNextStepId();
}

SongStepList& SongModel::getOrCreateSong (int songNumber)
{
    // Clamped before the cache lookup, so 150 and 99 share one entry and one node.
    const auto number = juce::jlimit (0, numSongs - 1, songNumber);

    if (auto it = songCache.find (number); it != songCache.end())
        return *it->second;

    auto node = state::findChildWithKey (songs, ids::song, ids::index, number);
    if (! node.isValid())
    {
        node = juce::ValueTree (ids::song);
        node.setProperty (ids::index, number, nullptr);

        // Without a songs node the new song stays detached: its list still works and is cached,
        // but its steps are not part of the project.
        if (songs.isValid())
            songs.appendChild (node, nullptr);
    }

    auto& slot = songCache[number];
    slot = std::make_unique<SongStepList> (node);
    return *slot;
}

bool SongModel::songHasSteps (int songNumber) const
{
    // A song node with no index reads as -1 in the lookup, so a negative number must be turned
    // away first.
    if (songNumber < 0)
        return false;

    const auto song = state::findChildWithKey (songs, ids::song, ids::index, songNumber);
    return song.getChildWithName (ids::steps).getNumChildren() > 0;
}

int SongModel::countSongsWithSteps() const
{
    int count = 0;
    for (const auto& song : songs)
        count += song.hasType (ids::song) && song.getChildWithName (ids::steps).getNumChildren() > 0 ? 1 : 0;
    return count;
}

int SongModel::segmentOfStep (int songNumber, int position) const
{
    const auto song = state::findChildWithKey (songs, ids::song, ids::index, juce::jlimit (0, numSongs - 1, songNumber));
    const auto steps = song.getChildWithName (ids::steps);
    // A missing song or steps child has no children, so this one range check covers those cases
    // too.
    if (! juce::isPositiveAndBelow (position, steps.getNumChildren()))
        return -1;
    return readSongStep (steps.getChild (position)).segmentRef;
}

//==============================================================================
int readActiveSong (const SongModel& songs)
{
    return static_cast<int> (songs.getSongsTree().getProperty (ids::activeSong, 1));
}

void writeActiveSong (SongModel& songs, int song)
{
    if (auto node = songs.getSongsTree(); node.isValid())
        node.setProperty (ids::activeSong, song, nullptr);
}
} // namespace tulo
