/*
 * Checks that the next-id counter hands out positive ids that no live item holds, first alone and
 * then inside the sequencer, song and mix models. A counter learns the live ids from recompute,
 * and each increment then moves on to the next free one. The hard case is a live id at the largest
 * int, where adding one to the highest id is impossible and the counter has to look for gaps from
 * 1 upwards.
 */
#include "state/IdCounter.h"
#include "state/Identifiers.h"
#include "state/MixesModel.h"
#include "state/SequencerModel.h"
#include "state/SongModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <set>
#include <vector>

namespace ids = tulo::ids;

namespace
{
constexpr int top = std::numeric_limits<int>::max();

juce::ValueTree makeChildren (const juce::Identifier& parentType,
                              const juce::Identifier& childType,
                              const juce::Identifier& idProperty,
                              std::initializer_list<int> idValues)
{
    juce::ValueTree parent (parentType);
    for (const auto id : idValues)
    {
        juce::ValueTree child (childType);
        child.setProperty (idProperty, id, nullptr);
        parent.appendChild (child, nullptr);
    }
    return parent;
}

// Hands out `count` ids and checks each is positive, not live and not handed out before.
void expectFreshIds (tulo::IdCounter& counter, std::set<int> taken, int count)
{
    for (int i = 0; i < count; ++i)
    {
        const int id = counter++;
        EXPECT_GT (id, 0);
        EXPECT_TRUE (taken.insert (id).second) << "id " << id << " is already in use";
    }
}
} // namespace

TEST (IdCounter, NextIdsSkipLiveOnesAndNeverPassTheTop)
{
    struct Case
    {
        std::vector<int> live;
        std::vector<int> expected;
    };

    // Normally the next id is the highest live one plus one: 3, 41, 7 gives 42. With the top
    // taken, the lowest gap is used, so 1, 3, top gives 2, 4, 5. With top - 1 as the highest, top
    // itself is handed out once and the counter then wraps to the gap at 3. Zero, negative and
    // duplicate ids do not disturb the result.
    const Case cases[] = {
        { {}, { 1, 2, 3 } },
        { { 3, 41, 7 }, { 42, 43 } },
        { { top }, { 1, 2, 3 } },
        { { 1, 3, top }, { 2, 4, 5 } },
        { { 1, 2, top - 1 }, { top, 3, 4 } },
        { { 0, -5, top, top }, { 1, 2 } },
        { { 1, top - 1, top }, { 2, 3 } },
    };

    for (const auto& c : cases)
    {
        tulo::IdCounter counter;
        EXPECT_EQ (counter.recompute (c.live), c.expected.front());

        std::vector<int> handedOut;
        for (std::size_t i = 0; i < c.expected.size(); ++i)
            handedOut.push_back (counter++);

        EXPECT_EQ (handedOut, c.expected) << "first live id " << (c.live.empty() ? 0 : c.live.front());
    }
}

TEST (IdCounter, AssignedStartStillSkipsLiveIds)
{
    tulo::IdCounter counter;
    counter.recompute ({ 5, 6, top });
    // An assignment sets only where the search begins: 5 and 6 are live, so reading gives 7, and a
    // negative start is raised to 1.
    counter = 5;
    EXPECT_EQ (counter, 7);
    counter = -3;
    EXPECT_EQ (counter, 1);
}

// A corrupt or hand-edited file holding the largest int as event, step and mix ids loads,
// and every counter then hands out ids that are valid and free.
TEST (IdCounter, ProjectWithIdsAtTheIntMaximumLoadsWithFreeNextIds)
{
    juce::ValueTree root (ids::projectState);
    tulo::SequencerModel sequencer (root);
    tulo::SongModel songs (root);
    tulo::MixesModel mixes (root);

    // The models have to be built before this, as their constructors add the nodes looked up here.
    auto segments = root.getChildWithName (ids::sequencer).getChildWithName (ids::segments);
    auto segment = juce::ValueTree (ids::segment).setProperty (ids::index, 0, nullptr);
    segment.appendChild (makeChildren (ids::events, ids::event, ids::eventId, { 1, top, 2 }), nullptr);
    segments.appendChild (segment, nullptr);

    auto song = juce::ValueTree (ids::song).setProperty (ids::index, 0, nullptr);
    song.appendChild (makeChildren (ids::steps, ids::step, ids::stepId, { top, 2 }), nullptr);
    root.getChildWithName (ids::songs).appendChild (song, nullptr);

    auto mixesNode = root.getChildWithName (ids::mixes);
    for (const auto id : { top, 1 })
        mixesNode.appendChild (juce::ValueTree (ids::mix).setProperty (ids::mixId, id, nullptr), nullptr);
    mixesNode.appendChild (juce::ValueTree (ids::mixScratch).setProperty (ids::mixId, 3, nullptr), nullptr);

    // The nodes were added behind the models' backs, so each model has to read the tree again
    // before its counter knows the live ids.
    sequencer.reset();
    songs.reset();
    mixes.rebuild();

    EXPECT_EQ (sequencer.nextEventId, 3);
    EXPECT_EQ (songs.nextStepId, 1);
    EXPECT_EQ (mixes.nextMixId, 2);
    EXPECT_EQ (mixes.findMix (top)[ids::mixId], juce::var (top));

    expectFreshIds (sequencer.nextEventId, { 1, 2, top }, 5);
    // The scratch mix holds id 3, so the mix counter has to go from 2 straight to 4.
    expectFreshIds (songs.nextStepId, { 2, top }, 5);
    expectFreshIds (mixes.nextMixId, { 1, 3, top }, 5);
}
