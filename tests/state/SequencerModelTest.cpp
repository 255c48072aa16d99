/*
 * Tests the sequencer's model classes on plain juce::ValueTree data, from the project root down to
 * single events. SequencerModel builds the sequencer subtree under the root and gives out segments
 * by index; SegmentModel wraps one segment node and its events. Many tests edit the tree directly,
 * as a loaded project would, and then ask the model, so they cover stored data that never passed
 * through a setter. After the subtree is replaced, reset has to be called before the model is used
 * again.
 */
#include "state/SequencerModel.h"
#include "state/Identifiers.h"

#include <gtest/gtest.h>

#include <limits>

using tulo::SegmentModel;
using tulo::SequencerEvent;
using tulo::SequencerModel;
namespace ids = tulo::ids;

namespace
{
// Members are initialised in the order of declaration, so root must stay ahead of the model that
// is built on it.
struct Project
{
    juce::ValueTree root { ids::projectState };
    SequencerModel sequencer { root };

    // Searches from the root on each call, so it finds the subtree that is attached at that
    // moment. The result is an invalid tree if a level is missing.
    juce::ValueTree node (const juce::Identifier& type) const
    {
        return root.getChildWithName (ids::sequencer).getChildWithName (type);
    }
};

// Builds a segment with only an index and events that carry only ids, without the other properties
// the model would write.
juce::ValueTree makeSegment (int index, std::initializer_list<int> eventIds)
{
    juce::ValueTree segment (ids::segment);
    segment.setProperty (ids::index, index, nullptr);
    juce::ValueTree events (ids::events);
    for (const auto id : eventIds)
    {
        juce::ValueTree event (ids::event);
        event.setProperty (ids::eventId, id, nullptr);
        events.appendChild (event, nullptr);
    }
    segment.appendChild (events, nullptr);
    return segment;
}
} // namespace

// Constructing the model is enough to create the structure. The stored count-in is an int by
// default, although its setter writes a double.
TEST (SequencerModel, FreshProjectGainsTheStructureWithItsDefaults)
{
    Project p;
    const auto sequencer = p.root.getChildWithName (ids::sequencer);

    ASSERT_TRUE (sequencer.isValid());
    EXPECT_EQ (static_cast<int> (sequencer[ids::ppqResolution]), 960);
    EXPECT_EQ (static_cast<int> (sequencer[ids::activeSegment]), 1);
    ASSERT_EQ (sequencer.getNumChildren(), 3);
    EXPECT_TRUE (sequencer.getChild (0).hasType (ids::segments));
    EXPECT_TRUE (sequencer.getChild (1).hasType (ids::mixer));
    EXPECT_TRUE (sequencer.getChild (2).hasType (ids::recorder));

    const auto recorder = p.node (ids::recorder);
    EXPECT_TRUE (recorder[ids::countInBars].equalsWithSameType (1));
    EXPECT_TRUE (recorder[ids::metronomeMode].equalsWithSameType (1));
    EXPECT_TRUE (recorder[ids::metronomeRate].equalsWithSameType (1));
    EXPECT_TRUE (recorder[ids::metronomeGain].equalsWithSameType (0.5));

    EXPECT_EQ (p.sequencer.getPpqResolution(), 960);
    EXPECT_EQ (p.sequencer.getGridPpq(), 24);
    EXPECT_EQ (p.sequencer.getSwingResolution(), 0);
    EXPECT_EQ (p.sequencer.getCountInBars(), 1.0);
    EXPECT_EQ (p.sequencer.getMetronomeGain(), 0.5f);
    // With no events in the tree, numbering starts at 1.
    EXPECT_EQ (p.sequencer.nextEventId, 1);
    EXPECT_EQ (tulo::readActiveSegment (p.sequencer), 1);

    // A deep copy is needed, since a second handle would change along with root. The repeated call
    // must find everything in place and add nothing.
    const auto before = p.root.createCopy();
    p.sequencer.ensureStructure();
    EXPECT_TRUE (p.root.isEquivalentTo (before));
}

// The values are written past the setters, so the getters have to limit what they read on their
// own.
TEST (SequencerModel, StoredValuesReadBackClamped)
{
    struct Case
    {
        const juce::Identifier& node;
        const juce::Identifier& property;
        juce::var stored;
        double expected;
        // Returning double lets the int, float and double getters share one table.
        std::function<double (const SequencerModel&)> read;
    };

    const auto mode = [] (const SequencerModel& s)
    { return s.getMetronomeMode(); };
    const auto rate = [] (const SequencerModel& s)
    { return s.getMetronomeRate(); };
    const auto gain = [] (const SequencerModel& s)
    { return s.getMetronomeGain(); };
    const auto countIn = [] (const SequencerModel& s)
    { return s.getCountInBars(); };
    const auto swingRes = [] (const SequencerModel& s)
    { return s.getSwingResolution(); };

    // Gain and count-in go to the nearest limit, so 1.7 reads as 1.0. Metronome mode and rate
    // return to 1 instead: mode 5 does not become the highest mode. Swing resolution accepts the
    // text " 1 " with its spaces, while 1.5 and "yes" read as 0.
    const Case cases[] = {
        { ids::recorder, ids::metronomeMode, 5, 1, mode },
        { ids::recorder, ids::metronomeMode, 2, 2, mode },
        { ids::recorder, ids::metronomeRate, -1, 1, rate },
        { ids::recorder, ids::metronomeRate, 3, 3, rate },
        { ids::recorder, ids::metronomeGain, 1.7, 1.0, gain },
        { ids::recorder, ids::metronomeGain, -0.2, 0.0, gain },
        { ids::recorder, ids::countInBars, -2, 0.0, countIn },
        { ids::recorder, ids::countInBars, 2.5, 2.5, countIn },
        { ids::sequencer, ids::swingResolution, " 1 ", 1, swingRes },
        { ids::sequencer, ids::swingResolution, 1.5, 0, swingRes },
        { ids::sequencer, ids::swingResolution, "yes", 0, swingRes },
    };

    for (const auto& c : cases)
    {
        Project p;
        // The sequencer node is not a child of itself, so the helper, which searches below it,
        // cannot return it.
        auto node = c.node == ids::sequencer ? p.root.getChildWithName (ids::sequencer) : p.node (c.node);
        node.setProperty (c.property, c.stored, nullptr);
        EXPECT_NEAR (c.read (p.sequencer), c.expected, 1.0e-6) << c.property.toString() << " " << c.stored.toString();
    }
}

TEST (SequencerModel, SettersClampWhatTheyWrite)
{
    Project p;
    const auto sequencer = p.root.getChildWithName (ids::sequencer);
    const auto recorder = p.node (ids::recorder);

    // The grid is limited to 24 through 96: 12 is raised, 200 is lowered and 48 stays.
    for (const auto& [asked, stored] : { std::pair { 12, 24 }, { 200, 96 }, { 48, 48 } })
    {
        p.sequencer.setGridPpq (asked);
        EXPECT_EQ (static_cast<int> (sequencer[ids::sequencerGridPpq]), stored);
    }

    // Not a clamp to the nearest limit: 2 is stored as 0, not as 1.
    p.sequencer.setSwingResolution (2);
    EXPECT_TRUE (sequencer[ids::swingResolution].equalsWithSameType (0));
    p.sequencer.setSwingResolution (1);
    EXPECT_TRUE (sequencer[ids::swingResolution].equalsWithSameType (1));

    p.sequencer.setCountInBars (-3.0);
    EXPECT_TRUE (recorder[ids::countInBars].equalsWithSameType (0.0));
    p.sequencer.setCountInBars (2.0);
    EXPECT_TRUE (recorder[ids::countInBars].equalsWithSameType (2.0));

    // NaN becomes 0.5, the same gain a fresh project has. The stored type is double, and 0.25f
    // widens to it exactly.
    for (const auto& [asked, stored] : { std::pair { 1.5f, 1.0 }, { -1.0f, 0.0 }, { 0.25f, 0.25 }, { std::numeric_limits<float>::quiet_NaN(), 0.5 } })
    {
        p.sequencer.setMetronomeGain (asked);
        EXPECT_TRUE (recorder[ids::metronomeGain].equalsWithSameType (stored)) << asked;
    }
}

// getSegment creates a segment that does not exist and gives it defaults. The new node goes to the
// end, so a child's position says nothing about its index.
TEST (SequencerModel, MissingSegmentIsAppendedAfterTheExistingOnes)
{
    Project p;
    auto segments = p.node (ids::segments);
    segments.appendChild (makeSegment (9, {}), nullptr);
    segments.appendChild (makeSegment (3, {}), nullptr);

    auto& segment = p.sequencer.getSegment (7);

    ASSERT_EQ (segments.getNumChildren(), 3);
    const auto node = segments.getChild (2);
    // Tree equality means the same underlying node, not equal contents.
    EXPECT_EQ (segment.getTree(), node);
    EXPECT_EQ (static_cast<int> (node[ids::index]), 7);
    EXPECT_TRUE (node[ids::lengthBars].equalsWithSameType (2));
    EXPECT_EQ (node[ids::timeSignature].toString(), "4/4");
    EXPECT_TRUE (node[ids::swing].equalsWithSameType (50.0));
    EXPECT_TRUE (node[ids::quantize].equalsWithSameType (5));
    ASSERT_TRUE (node.getChildWithName (ids::events).isValid());
    EXPECT_EQ (segment.getNumEvents(), 0);

    // Found by its index property: segment 3 is the second child.
    EXPECT_EQ (p.sequencer.getSegment (3).getTree(), segments.getChild (1));

    const auto before = p.root.createCopy();
    // A repeated request returns the same object and leaves the tree alone, so callers get one
    // wrapper per segment.
    EXPECT_EQ (&p.sequencer.getSegment (7), &segment);
    EXPECT_TRUE (p.root.isEquivalentTo (before));
}

// Unlike getSegment, these queries must not add a node for an index they do not find; the child
// count at the end proves it. Negative indexes simply answer false.
TEST (SequencerModel, SegmentLookupsCreateNothing)
{
    Project p;
    auto segments = p.node (ids::segments);
    segments.appendChild (makeSegment (4, {}), nullptr);
    segments.appendChild (makeSegment (5, { 1 }), nullptr);

    EXPECT_TRUE (p.sequencer.hasSegment (4));
    EXPECT_FALSE (p.sequencer.hasSegment (6));
    EXPECT_FALSE (p.sequencer.hasSegment (-1));
    EXPECT_FALSE (p.sequencer.segmentHasEvents (4));
    EXPECT_TRUE (p.sequencer.segmentHasEvents (5));
    EXPECT_FALSE (p.sequencer.segmentHasEvents (-5));
    EXPECT_EQ (segments.getNumChildren(), 2);
}

// Only indexes 0 to 99 count. With all of them holding an event there is no free one, and the
// answer is -1.
TEST (SequencerModel, FreeSegmentIsTheLowestWithoutEvents)
{
    Project p;
    auto segments = p.node (ids::segments);
    for (int index = 0; index < 100; ++index)
        segments.appendChild (makeSegment (index, { index + 1 }), nullptr);

    EXPECT_EQ (p.sequencer.findFreeSegmentIndex(), -1);

    // Segment 42 keeps an empty events node and segment 61 loses its events node altogether. The
    // lower of the two is returned.
    segments.getChild (42).getChildWithName (ids::events).removeAllChildren (nullptr);
    segments.getChild (61).removeAllChildren (nullptr);
    EXPECT_EQ (p.sequencer.findFreeSegmentIndex(), 42);
}

TEST (SequencerModel, NextEventIdIsRecomputedFromTheLoadedEvents)
{
    Project p;
    // A value far above any stored id shows that reset computes the number anew and does not keep
    // the larger one.
    p.sequencer.nextEventId = 500;
    p.sequencer.reset();
    EXPECT_EQ (p.sequencer.nextEventId, 1);

    auto segments = p.node (ids::segments);
    segments.appendChild (makeSegment (0, { 3, 41, 7 }), nullptr);
    segments.appendChild (makeSegment (1, { 12 }), nullptr);
    p.sequencer.getSegment (0); // cached over the node the load is about to replace

    // A load replaces the whole sequencer subtree.
    auto loaded = p.root.getChildWithName (ids::sequencer).createCopy();
    p.root.removeChild (p.root.getChildWithName (ids::sequencer), nullptr);
    p.root.appendChild (loaded, nullptr);
    // Has to follow the swap, as it reads the tree that is attached now. The highest id there is
    // 41, so the next is 42.
    p.sequencer.reset();

    EXPECT_EQ (p.sequencer.nextEventId, 42);
    // The wrapper cached for segment 0 must be gone too, otherwise edits would go to the detached
    // node.
    EXPECT_EQ (p.sequencer.getSegment (0).getTree(), loaded.getChildWithName (ids::segments).getChild (0));
}

// Asking for mute or solo creates nothing and answers false. Setting either one creates the pad's
// child on first use, and the other flag then reuses it.
TEST (SequencerModel, MuteAndSoloShareOneMixerChildPerPad)
{
    Project p;
    const auto mixer = p.node (ids::mixer);

    EXPECT_FALSE (p.sequencer.isPadMuted (3));
    EXPECT_FALSE (p.sequencer.isPadSoloed (3));
    EXPECT_EQ (mixer.getNumChildren(), 0);

    p.sequencer.setPadMuted (3, true);
    p.sequencer.setPadSoloed (3, true);
    p.sequencer.setPadSoloed (20, true);

    // Three writes, but two children: pad 3 holds both flags in one and pad 20 has its own.
    ASSERT_EQ (mixer.getNumChildren(), 2);
    EXPECT_TRUE (mixer.getChild (0).hasType (ids::pad));
    EXPECT_EQ (static_cast<int> (mixer.getChild (0)[ids::index]), 3);
    EXPECT_TRUE (p.sequencer.isPadMuted (3));
    EXPECT_TRUE (p.sequencer.isPadSoloed (3));
    EXPECT_FALSE (p.sequencer.isPadMuted (20));
    EXPECT_TRUE (p.sequencer.isPadSoloed (20));
}

//==============================================================================
TEST (SegmentModel, ExistingValuesSurviveConstruction)
{
    // Only swing and time signature are present, so the constructor must keep these two and fill
    // in 2 bars and quantize 5 for the rest.
    juce::ValueTree node (ids::segment);
    node.setProperty (ids::swing, 62.0, nullptr);
    node.setProperty (ids::timeSignature, "7/8", nullptr);
    SegmentModel segment (node);

    EXPECT_EQ (segment.getSwing(), 62.0);
    EXPECT_EQ (segment.getTimeSignature(), "7/8");
    EXPECT_EQ (segment.getLengthBars(), 2);
    EXPECT_EQ (segment.getQuantize(), 5);
}

// A bar is ppq * 4 / denominator * numerator: for 3/16 that is 240 * 3 = 720. A malformed part
// counts as 4, so "3/x" is read as 3/4. "/8" gives a whole 4/4 bar of 3840, not the 1920 of 4/8.
TEST (SegmentModel, TicksPerBarFollowsTheTimeSignature)
{
    const std::pair<const char*, int> cases[] = {
        { "4/4", 3840 },
        { "3/4", 2880 },
        { "7/8", 3360 },
        { "5/4", 4800 },
        { "3/16", 720 },
        { "6/8", 2880 },
        { "x/4", 3840 },
        { "4", 3840 },
        { "3", 2880 },
        { "/8", 3840 },
        { "", 3840 },
        { "abc", 3840 },
        { "0/0", 3840 },
        { "-3/4", 3840 },
        { "3/-8", 2880 },
        { "3/x", 2880 },
    };

    for (const auto& [signature, ticks] : cases)
    {
        juce::ValueTree node (ids::segment);
        node.setProperty (ids::timeSignature, signature, nullptr);
        SegmentModel segment (node);
        EXPECT_EQ (segment.ticksPerBar (960), ticks) << signature;
    }

    // A resolution of zero or less gives 0 ticks, never a negative length. The new node has the
    // default 4/4, hence 96 * 4 = 384.
    SegmentModel segment (juce::ValueTree (ids::segment));
    EXPECT_EQ (segment.ticksPerBar (0), 0);
    EXPECT_EQ (segment.ticksPerBar (-960), 0);
    EXPECT_EQ (segment.ticksPerBar (96), 384);
}

// NaN has no nearest limit and becomes 50, the default swing.
TEST (SegmentModel, SwingIsClampedToAPercentage)
{
    SegmentModel segment (juce::ValueTree (ids::segment));
    for (const auto& [asked, stored] : { std::pair { 120.0, 100.0 }, { -5.0, 0.0 }, { 58.5, 58.5 }, { std::numeric_limits<double>::quiet_NaN(), 50.0 } })
    {
        segment.setSwing (asked);
        EXPECT_EQ (segment.getSwing(), stored) << asked;
    }
}

// On a tie the lower setting wins: 52.0 still gives index 0 and 52.0001 gives 1. Percentages
// beyond the settings take the end index, so 100 gives 5. Infinity is equally far from every
// setting and gives 0, as NaN does.
TEST (SegmentModel, SwingIndexIsTheNearestSetting)
{
    const std::pair<double, int> cases[] = {
        { 50.0, 0 },
        { 52.0, 0 },
        { 52.0001, 1 },
        { 56.0, 1 },
        { 60.5, 2 },
        { 60.4, 2 },
        { 61.0, 3 },
        { 65.0, 3 },
        { 70.0, 5 },
        { 100.0, 5 },
        { 0.0, 0 },
        { -1.0e12, 0 },
        { std::numeric_limits<double>::quiet_NaN(), 0 },
        { std::numeric_limits<double>::infinity(), 0 },
    };

    for (const auto& [percent, index] : cases)
        EXPECT_EQ (tulo::swingIndexFromPercent (percent), index) << percent;
}

// Exact equality after the round trip works because a float widened to double narrows back to the
// same float.
TEST (SegmentModel, EventRecordsRoundTripThroughTheirNodes)
{
    SequencerEvent full;
    full.eventPad = 17;
    full.tick = 1920;
    full.velocity = 0.8f;
    full.gateLength = 240;
    full.pitchOffset = -3.5f;
    full.startOverride = 0.25f;
    full.endOverride = 0.75f;
    full.capturedBasePitch = 2.0f;
    full.eventId = 33;

    juce::ValueTree node (ids::event);
    SegmentModel::writeEvent (node, full);
    EXPECT_TRUE (node[ids::velocity].equalsWithSameType (static_cast<double> (0.8f)));
    EXPECT_EQ (SegmentModel::readEvent (node), full);

    auto bare = full;
    bare.startOverride.reset();
    bare.endOverride.reset();
    bare.capturedBasePitch.reset();
    // Written over the node that still holds the full event. An empty optional has to remove its
    // property, or the old 0.25 would be read back as the start override.
    SegmentModel::writeEvent (node, bare);

    for (const auto& property : { ids::startOverride, ids::endOverride, ids::capturedBasePitch })
        EXPECT_FALSE (node.hasProperty (property)) << property.toString();
    EXPECT_EQ (SegmentModel::readEvent (node), bare);

    // Properties missing from the node read as the defaults of SequencerEvent.
    juce::ValueTree onlyTick (ids::event);
    onlyTick.setProperty (ids::tick, 480, nullptr);
    SequencerEvent expected;
    expected.tick = 480;
    EXPECT_EQ (SegmentModel::readEvent (onlyTick), expected);
}

// Ids and positions are separate: getEvent takes a position, while the ById calls search for the
// stored id.
TEST (SegmentModel, EventsAreFoundAndEditedById)
{
    SegmentModel segment (juce::ValueTree (ids::segment));

    for (const auto id : { 12, 13 })
    {
        SequencerEvent event;
        event.eventId = id;
        event.tick = id * 10;
        segment.addEvent (event);
    }
    // Adds an event without any properties at position 2, through a new handle to the segment's
    // own events node.
    juce::ValueTree (segment.getEventsTree()).appendChild (juce::ValueTree (ids::event), nullptr);

    SequencerEvent changed;
    changed.eventId = 99;
    changed.eventPad = 5;
    // Everything but the id is taken from the new record: the event keeps 12, and the 99 is not
    // stored.
    EXPECT_TRUE (segment.updateEventById (12, changed));
    EXPECT_EQ (segment.getEvent (0).eventPad, 5);
    EXPECT_EQ (segment.getEvent (0).eventId, 12);
    EXPECT_FALSE (segment.updateEventById (14, changed));
    EXPECT_FALSE (segment.getEventById (99).has_value());

    // An event without an id reads as id 0 but is found only by a search for −1.
    EXPECT_EQ (segment.getEvent (2).eventId, 0);
    EXPECT_FALSE (segment.getEventById (0).has_value());
    EXPECT_TRUE (segment.getEventById (-1).has_value());

    // A position outside the list gives a default event, so an empty result cannot be told from a
    // stored default.
    EXPECT_EQ (segment.getEvent (7), SequencerEvent {});
    EXPECT_EQ (segment.getEvent (-1), SequencerEvent {});

    // The second call finds nothing and says so. Event 12 and the one without an id remain.
    EXPECT_TRUE (segment.removeEventById (13));
    EXPECT_FALSE (segment.removeEventById (13));
    EXPECT_EQ (segment.getNumEvents(), 2);

    segment.clearEvents();
    EXPECT_EQ (segment.getNumEvents(), 0);
}
