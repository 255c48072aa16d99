/*
 * Checks SongModel, its step lists and the free functions for single steps against the ValueTree
 * that holds their data. Apart from the record test, every test attaches a model to a fresh
 * projectState root, then compares what the model reports with the nodes under that root. Some
 * tests put song nodes in by hand, so that the model meets data it did not create. A
 * juce::ValueTree is a handle to shared data, so a node fetched early on shows what the model
 * changes later.
 */
#include "state/SongModel.h"
#include "state/Identifiers.h"

#include <gtest/gtest.h>

using tulo::SongModel;
using tulo::SongStep;
namespace ids = tulo::ids;

namespace
{
// Builds a detached song whose step nodes carry nothing but an id. With an empty id list the steps
// child is still there, so makeSong (2, {}) is a song that exists but has no steps.
juce::ValueTree makeSong (int index, std::initializer_list<int> stepIds)
{
    juce::ValueTree song (ids::song);
    song.setProperty (ids::index, index, nullptr);
    juce::ValueTree steps (ids::steps);
    for (const auto id : stepIds)
    {
        juce::ValueTree step (ids::step);
        step.setProperty (ids::stepId, id, nullptr);
        steps.appendChild (step, nullptr);
    }
    song.appendChild (steps, nullptr);
    return song;
}

// Fields other than these two keep their defaults, so the result can be compared with a whole
// record read back.
SongStep stepWithId (int id, int segment = 1)
{
    SongStep step;
    step.stepId = id;
    step.segmentRef = segment;
    return step;
}

std::vector<int> idsInOrder (const tulo::SongStepList& list)
{
    std::vector<int> result;
    for (int i = 0; i < list.stepCount(); ++i)
        result.push_back (list.getStep (i).stepId);
    return result;
}
} // namespace

TEST (SongModel, AttachGivesTheSongsNodeAnActiveSong)
{
    juce::ValueTree root (ids::projectState);
    SongModel songs (root);
    const auto node = root.getChildWithName (ids::songs);

    ASSERT_TRUE (node.isValid());
    EXPECT_TRUE (node[ids::activeSong].equalsWithSameType (1));
    // With no step in any song the ids start at 1.
    EXPECT_EQ (songs.nextStepId, 1);

    tulo::writeActiveSong (songs, 7);
    // reset() may fill in an active song only where there is none: the 7 written above has to
    // survive it.
    songs.reset();
    EXPECT_EQ (tulo::readActiveSong (songs), 7);
    EXPECT_TRUE (node[ids::activeSong].equalsWithSameType (7));

    // The temporary copy is there because node is const. It refers to the same data, so the model
    // loses the property too, and the reader falls back to 1.
    juce::ValueTree (node).removeProperty (ids::activeSong, nullptr);
    EXPECT_EQ (tulo::readActiveSong (songs), 1);
}

TEST (SongModel, SongNumbersAreClampedAndEachHasOneList)
{
    juce::ValueTree root (ids::projectState);
    SongModel songs (root);

    auto& first = songs.getOrCreateSong (-5);
    auto& last = songs.getOrCreateSong (150);

    // Addresses are compared, not contents: −5 and 0 must lead to the same list object, as must
    // 150 and 99. The two children counted below show that the clamped numbers made no further
    // songs.
    EXPECT_EQ (&first, &songs.getOrCreateSong (0));
    EXPECT_EQ (&last, &songs.getOrCreateSong (99));
    EXPECT_EQ (static_cast<int> (first.getSongTree()[ids::index]), 0);
    EXPECT_EQ (static_cast<int> (last.getSongTree()[ids::index]), 99);
    EXPECT_EQ (root.getChildWithName (ids::songs).getNumChildren(), 2);
}

TEST (SongModel, MissingSongIsAppendedAfterTheExistingOnes)
{
    juce::ValueTree root (ids::projectState);
    SongModel songs (root);
    auto node = root.getChildWithName (ids::songs);
    // The numbers are out of order and 2 occurs twice, so child order and number order differ:
    // song 3 has to land at child index 3, not between 2 and 5.
    node.appendChild (makeSong (5, { 1 }), nullptr);
    node.appendChild (makeSong (2, { 2 }), nullptr);
    node.appendChild (makeSong (2, {}), nullptr);

    auto& created = songs.getOrCreateSong (3);
    ASSERT_EQ (node.getNumChildren(), 4);
    EXPECT_EQ (created.getSongTree(), node.getChild (3));
    EXPECT_EQ (static_cast<int> (node.getChild (3)[ids::index]), 3);
    EXPECT_TRUE (node.getChild (3).getChildWithName (ids::steps).isValid());
    EXPECT_EQ (created.stepCount(), 0);

    // Of two songs with one number, the first in child order is the song.
    EXPECT_EQ (songs.getOrCreateSong (2).getSongTree(), node.getChild (1));
}

TEST (SongModel, SongHasStepsCreatesNothing)
{
    juce::ValueTree root (ids::projectState);
    SongModel songs (root);
    auto node = root.getChildWithName (ids::songs);
    node.appendChild (makeSong (1, { 4 }), nullptr);
    node.appendChild (makeSong (2, {}), nullptr);

    // Song 1 has a step, song 2 is there but empty, song 3 is absent, and −1 and 150 lie outside 0
    // to 99. The child count afterwards proves that asking added no song.
    for (const auto& [number, has] : { std::pair { 1, true }, { 2, false }, { 3, false }, { -1, false }, { 150, false } })
        EXPECT_EQ (songs.songHasSteps (number), has) << number;

    EXPECT_EQ (node.getNumChildren(), 2);
}

TEST (SongModel, NextStepIdIsRecomputedAcrossAllSongs)
{
    juce::ValueTree root (ids::projectState);
    SongModel songs (root);
    songs.getOrCreateSong (0); // cached over the node the load is about to replace

    juce::ValueTree loaded (ids::songs);
    loaded.appendChild (makeSong (0, { 4, 9 }), nullptr);
    loaded.appendChild (makeSong (1, { 2 }), nullptr);
    // Replaces the whole songs node while the model still has a list for the old one. Only after
    // reset() is the model expected to work on the new node.
    root.removeChild (root.getChildWithName (ids::songs), nullptr);
    root.appendChild (loaded, nullptr);
    songs.reset();

    // The highest id is 9, in the first song, so the next is 10; counting from the last song alone
    // would give 3, an id that could later collide.
    EXPECT_EQ (songs.nextStepId, 10);
    EXPECT_TRUE (loaded[ids::activeSong].equalsWithSameType (1));
    EXPECT_EQ (songs.getOrCreateSong (0).getSongTree(), loaded.getChild (0));
    EXPECT_EQ (songs.getOrCreateSong (0).stepCount(), 2);
}

TEST (SongStep, RecordsRoundTripAndRepeatsNeverFallBelowOne)
{
    SongStep full { 12, 4, 128.5, 62.0, -3, 7, 21 };
    juce::ValueTree node (ids::step);
    tulo::writeSongStep (node, full);
    EXPECT_EQ (tulo::readSongStep (node), full);
    // The stored type matters as well as the value: a transposition stays an integer, a tempo a
    // double.
    EXPECT_TRUE (node[ids::transposeOverride].equalsWithSameType (-3));
    EXPECT_TRUE (node[ids::bpmOverride].equalsWithSameType (128.5));

    // The node still holds the full record. Writing one without overrides must remove their
    // properties, or the old 128.5 would be read back as if it were set.
    const auto bare = stepWithId (21, 12);
    tulo::writeSongStep (node, bare);
    for (const auto& property : { ids::bpmOverride, ids::swingOverride, ids::transposeOverride, ids::mixRef })
        EXPECT_FALSE (node.hasProperty (property)) << property.toString();
    EXPECT_EQ (tulo::readSongStep (node), bare);

    for (const auto repeats : { 0, -3 })
    {
        auto step = bare;
        step.repeatCount = repeats;
        tulo::writeSongStep (node, step);
        EXPECT_EQ (static_cast<int> (node[ids::repeatCount]), 1) << repeats;
    }

    // Sets the count behind the writer's back, so this checks the reader's own lower limit of 1.
    node.setProperty (ids::repeatCount, 0, nullptr);
    EXPECT_EQ (tulo::readSongStep (node).repeatCount, 1);
    EXPECT_EQ (tulo::readSongStep (juce::ValueTree (ids::step)), SongStep {});
}

TEST (SongStepList, StepsAreInsertedMovedAndEditedByIdentity)
{
    juce::ValueTree root (ids::projectState);
    SongModel songs (root);
    auto& list = songs.getOrCreateSong (4);

    list.insertStep (0, stepWithId (1));
    list.insertStep (1, stepWithId (2));
    // Positions out of range go to the nearest end: −1 puts step 3 before 1 and 2, and 100 puts
    // step 4 last.
    list.insertStep (-1, stepWithId (3));
    list.insertStep (100, stepWithId (4));
    EXPECT_EQ (idsInOrder (list), (std::vector<int> { 3, 1, 2, 4 }));

    // The first argument is a step's id, the second its new position: step 3 goes to the end, then
    // step 4 to the front. No step has id 8, so that move reports false.
    EXPECT_TRUE (list.moveStep (3, 50));
    EXPECT_EQ (idsInOrder (list), (std::vector<int> { 1, 2, 4, 3 }));
    EXPECT_TRUE (list.moveStep (4, -2));
    EXPECT_EQ (idsInOrder (list), (std::vector<int> { 4, 1, 2, 3 }));
    EXPECT_FALSE (list.moveStep (8, 0));

    // The record passed in says id 12, but the step keeps its id 1 and takes over only the rest,
    // here segment 40. Hence no step 12 can be found afterwards.
    EXPECT_TRUE (list.updateStep (1, stepWithId (12, 40)));
    EXPECT_EQ (list.readStep (1), stepWithId (1, 40));
    EXPECT_FALSE (list.readStep (12).has_value());
    EXPECT_FALSE (list.updateStep (12, stepWithId (12)));
    EXPECT_EQ (list.findStepIndex (2), 2);
    EXPECT_EQ (list.findStepIndex (99), -1);

    EXPECT_TRUE (list.removeStep (2));
    EXPECT_FALSE (list.removeStep (2));
    EXPECT_EQ (idsInOrder (list), (std::vector<int> { 4, 1, 3 }));

    // Three steps are left, so 3 and −1 are the positions just outside the list; both give a
    // default record.
    EXPECT_EQ (list.getStep (3), SongStep {});
    EXPECT_EQ (list.getStep (-1), SongStep {});

    // A step without an identity is found only by a search for −1.
    juce::ValueTree (list.getStepsTree()).appendChild (juce::ValueTree (ids::step), nullptr);
    EXPECT_EQ (list.findStepIndex (0), -1);
    EXPECT_EQ (list.findStepIndex (-1), 3);
}
