/*
 * Checks how a bundle's state tree is lifted from older format versions to version 4. A test
 * builds a small tree, wraps it in a bundle, calls migrateToCurrent and then reads its own tree
 * variable: juce::ValueTree is a handle to shared data, so changes made through the bundle show up
 * there. The result carries report lines and an updated flag, which is true here when starting
 * from version 0 and false from 1 and 3. The last test covers the rule that picks version 4 or 0
 * from the tree's layout alone.
 */
#include "project/format/StateMigration.h"
#include "state/Identifiers.h"

#include <gtest/gtest.h>

using namespace tulo::project;
namespace ids = tulo::ids;

namespace
{
// Both version fields start out equal, so a test can see them raised together. The bundle shares
// the caller's tree data rather than copying it.
ProjectBundle bundleAt (int version, juce::ValueTree state)
{
    ProjectBundle bundle;
    bundle.formatVersion = version;
    bundle.minReaderVersion = version;
    bundle.state = state;
    return bundle;
}

// Zero-based numbers as version 3 holds them, with the gaps a migration has to cope with: a
// segment and a song without an index, songs without activeSong, and a step with a negative
// segmentRef.
juce::ValueTree versionThreeSequencing()
{
    return juce::ValueTree (
        "projectState",
        {},
        { juce::ValueTree ("sequencer",
                           { { "activeSegment", 0 } },
                           { juce::ValueTree ("segments",
                                              {},
                                              { juce::ValueTree ("segment", { { "index", 0 } }),
                                                juce::ValueTree ("segment", { { "index", 5 } }),
                                                juce::ValueTree ("segment") }) }),
          juce::ValueTree ("songs",
                           {},
                           { juce::ValueTree ("song",
                                              {},
                                              { juce::ValueTree ("steps", {}, { juce::ValueTree ("step", { { "segmentRef", -1 } }) }) }) }) });
}
} // namespace

TEST (StateMigration, VersionZeroRunsEveryStepAndReportsAnUpdate)
{
    // Pads at several depths, one with its own group; a retired version text; unmarked mixes.
    juce::ValueTree state (
        "projectState",
        {},
        { juce::ValueTree ("metadata", { { "version", "1.2" }, { "name", "Old" } }),
          juce::ValueTree ("pads",
                           {},
                           { juce::ValueTree ("bank",
                                              {},
                                              { juce::ValueTree ("pad", { { "channelAssignment", 3 } }),
                                                juce::ValueTree ("pad", { { "channelAssignment", 3 }, { "mixGroup", 9 } }),
                                                juce::ValueTree ("pad") }) }),
          juce::ValueTree ("deep", {}, { juce::ValueTree ("deeper", {}, { juce::ValueTree ("pad", { { "channelAssignment", 3 } }) }) }),
          juce::ValueTree ("mixes",
                           {},
                           { juce::ValueTree ("mix"), juce::ValueTree ("mix", { { "mixCaptured", true } }), juce::ValueTree ("mix") }) });
    auto bundle = bundleAt (0, state);

    const auto result = migrateToCurrent (bundle);

    // There are four pads, three in the bank and one under deep/deeper, and none names a pitch
    // mode. Two of them have a channelAssignment but no mixGroup, so two get a group. Two of the
    // three mixes lack the marker.
    EXPECT_EQ (result.lines,
               juce::StringArray ({ "2 pads: group from choke channel",
                                    "4 pads: pitch mode sp1200",
                                    "metadata/version 1.2 retired",
                                    "2 mixes: marker absent (pre-23-1)" }));
    EXPECT_TRUE (result.updated);
    EXPECT_EQ (bundle.formatVersion, 4);
    EXPECT_EQ (bundle.minReaderVersion, 4);

    const auto bank = state.getChildWithName (ids::pads).getChild (0);
    EXPECT_EQ (bank.getChild (0).getProperty (ids::mixGroup), juce::var (3));
    EXPECT_EQ (bank.getChild (1).getProperty (ids::mixGroup), juce::var (9)) << "an own group is kept";
    // With no channelAssignment there is nothing to take a group from, so the property stays
    // absent instead of getting a default.
    EXPECT_FALSE (bank.getChild (2).hasProperty (ids::mixGroup));
    EXPECT_EQ (bank.getChild (2).getProperty (ids::pitchMode), juce::var ("sp1200"));
    // This pad lies outside the pads node, so the search has to cover the other branches of the
    // tree as well.
    EXPECT_EQ (state.getChild (2).getChild (0).getChild (0).getProperty (ids::mixGroup), juce::var (3));
    EXPECT_FALSE (state.getChildWithName (ids::metadata).hasProperty (ids::version));
    // The marker is added as false where it was absent; a mix that already says true keeps its
    // value.
    EXPECT_EQ (state.getChildWithName (ids::mixes).getChild (0).getProperty (ids::mixCaptured), juce::var (false));
    EXPECT_EQ (state.getChildWithName (ids::mixes).getChild (1).getProperty (ids::mixCaptured), juce::var (true));
}

TEST (StateMigration, VersionZeroWithNothingToChangeAddsNoLine)
{
    auto bundle = bundleAt (0, juce::ValueTree ("projectState", {}, { juce::ValueTree ("metadata") }));
    const auto result = migrateToCurrent (bundle);
    // The updated flag does not depend on a line having been written: the tree needed no change,
    // yet a start at version 0 sets it.
    EXPECT_TRUE (result.lines.isEmpty());
    EXPECT_TRUE (result.updated);
    EXPECT_EQ (bundle.formatVersion, 4);
}

TEST (StateMigration, VersionThreeMakesSegmentNumbersOneBasedSilently)
{
    const auto state = versionThreeSequencing();
    auto bundle = bundleAt (3, state);

    const auto result = migrateToCurrent (bundle);

    // Counts the numbers that were shifted: indices 0 and 5 make 2 seg. The song has no index and
    // the step's reference is negative, so both stay at 0. The active segment and active song are
    // raised as well but not counted.
    EXPECT_EQ (result.lines, juce::StringArray ("Seg/song numbers kept (00-99): 2 seg, 0 song, 0 step"));
    EXPECT_FALSE (result.updated);
    EXPECT_EQ (bundle.formatVersion, 4);
    EXPECT_EQ (bundle.minReaderVersion, 4);

    const auto sequencer = state.getChildWithName (ids::sequencer);
    const auto segments = sequencer.getChildWithName (ids::segments);
    EXPECT_EQ (sequencer.getProperty (ids::activeSegment), juce::var (1));
    EXPECT_EQ (segments.getChild (0).getProperty (ids::index), juce::var (1));
    EXPECT_EQ (segments.getChild (1).getProperty (ids::index), juce::var (6));
    // A missing index stays missing, unlike a missing active song, which is read as 0 and written
    // as 1.
    EXPECT_FALSE (segments.getChild (2).hasProperty (ids::index));
    const auto songs = state.getChildWithName (ids::songs);
    EXPECT_EQ (songs.getProperty (ids::activeSong), juce::var (1)) << "an absent active song starts at 0";
    EXPECT_EQ (songs.getChild (0).getChild (0).getChild (0).getProperty (ids::segmentRef), juce::var (-1));
}

TEST (StateMigration, AddingOneReadsTheLeadingIntegerAndSaturates)
{
    juce::ValueTree state (
        "projectState",
        {},
        { juce::ValueTree ("sequencer",
                           { { "activeSegment", " 7 bars" } },
                           { juce::ValueTree ("segments",
                                              {},
                                              { juce::ValueTree ("segment", { { "index", 2147483647 } }),
                                                juce::ValueTree ("segment", { { "index", "99999999999999" } }),
                                                juce::ValueTree ("segment", { { "index", 1e300 } }),
                                                juce::ValueTree ("segment", { { "index", "x" } }),
                                                juce::ValueTree ("segment", { { "index", "-3" } }) }) }),
          juce::ValueTree ("songs",
                           { { "activeSong", 4 } },
                           { juce::ValueTree ("song",
                                              { { "index", 2 } },
                                              { juce::ValueTree ("steps",
                                                                 {},
                                                                 { juce::ValueTree ("step", { { "segmentRef", "12" } }),
                                                                   juce::ValueTree ("step", { { "segmentRef", 2147483647 } }),
                                                                   juce::ValueTree ("step", { { "segmentRef", "-2147483649" } }),
                                                                   juce::ValueTree ("step") }) }),
                             juce::ValueTree ("notASong", { { "index", 1 } }) }) });
    auto bundle = bundleAt (3, state);

    const auto result = migrateToCurrent (bundle);
    // All five indices count, even the one already at the int maximum, whose value cannot rise. Of
    // the four steps, "12" and the maximum count; the negative and the absent reference do not.
    EXPECT_EQ (result.lines, juce::StringArray ("Seg/song numbers kept (00-99): 5 seg, 1 song, 2 step"));

    const auto segments = state.getChildWithName (ids::sequencer).getChildWithName (ids::segments);
    // In child order: the int maximum stays, since adding one would overflow; the 14-digit text
    // saturates to the same value; 1e300 gives 2, in line with reading the leading 1 of its text;
    // "x" reads as 0 and gives 1; "-3" gives -2, so a negative index is shifted although a
    // negative segmentRef is not.
    const juce::var expected[] = { 2147483647, 2147483647, 2, 1, -2 };
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ (segments.getChild (i).getProperty (ids::index), expected[i]) << i;
        // juce::var values of different types can compare equal, so the stored type needs its own
        // check.
        EXPECT_TRUE (segments.getChild (i).getProperty (ids::index).isInt()) << i;
    }
    // The leading space and the word after the number are ignored: " 7 bars" reads as 7 and
    // becomes 8.
    EXPECT_EQ (state.getChildWithName (ids::sequencer).getProperty (ids::activeSegment), juce::var (8));

    const auto songs = state.getChildWithName (ids::songs);
    EXPECT_EQ (songs.getProperty (ids::activeSong), juce::var (5));
    EXPECT_EQ (songs.getChild (0).getProperty (ids::index), juce::var (3));
    // The child is not of type song, so its index is left alone.
    EXPECT_EQ (songs.getChild (1).getProperty (ids::index), juce::var (1));
    const auto steps = songs.getChild (0).getChild (0);
    EXPECT_EQ (steps.getChild (0).getProperty (ids::segmentRef), juce::var (13));
    EXPECT_EQ (steps.getChild (1).getProperty (ids::segmentRef), juce::var (2147483647));
    // The value is below the int range, yet it still counts as negative and is neither clamped nor
    // turned into a number.
    EXPECT_EQ (steps.getChild (2).getProperty (ids::segmentRef), juce::var ("-2147483649")) << "negative stays as stored";
}

TEST (StateMigration, VersionThreeSequencerWithoutActiveSegmentStartsAtOne)
{
    juce::ValueTree state ("projectState", {}, { juce::ValueTree ("sequencer") });
    auto bundle = bundleAt (3, state);
    const auto result = migrateToCurrent (bundle);
    EXPECT_TRUE (result.lines.isEmpty()) << "the active segment is not counted";
    EXPECT_EQ (state.getChild (0).getProperty (ids::activeSegment), juce::var (1));
}

TEST (StateMigration, CurrentNewerAndNegativeVersionsAreLeftUntouched)
{
    // 4 is the current version, 7 and the int maximum are newer, and -1 must not be taken for a
    // very old project.
    for (int version : { 4, 7, -1, 2147483647 })
    {
        const auto state = versionThreeSequencing();
        // A deep copy is needed: a second handle to the same tree would follow any change and the
        // comparison below would prove nothing.
        const auto before = state.createCopy();
        auto bundle = bundleAt (version, state);
        // Differs from each version in the list, so raising it to match would be noticed.
        bundle.minReaderVersion = 2;

        const auto result = migrateToCurrent (bundle);

        EXPECT_FALSE (result.updated) << version;
        EXPECT_TRUE (result.lines.isEmpty()) << version;
        EXPECT_EQ (bundle.formatVersion, version);
        EXPECT_EQ (bundle.minReaderVersion, 2) << version;
        EXPECT_TRUE (state.isEquivalentTo (before)) << version;
    }
}

TEST (StateMigration, InvalidStatePassesThroughAndVersionsStillRise)
{
    ProjectBundle bundle;
    // The default-constructed state is an invalid tree. There is nothing to migrate in it, but the
    // version number still has to reach 4.
    bundle.formatVersion = 1;
    const auto result = migrateToCurrent (bundle);
    EXPECT_TRUE (result.lines.isEmpty());
    EXPECT_FALSE (result.updated);
    EXPECT_EQ (bundle.formatVersion, 4);
    EXPECT_FALSE (bundle.state.isValid());
}

TEST (StateMigration, OnlyATreeWhosePadsAllNameAPitchModeHasTheCurrentLayout)
{
    const auto pad = [] (bool pitchMode)
    { return pitchMode ? juce::ValueTree ("pad", { { "pitchMode", "sp1200" } }) : juce::ValueTree ("pad"); };
    const auto project = [] (std::initializer_list<juce::ValueTree> pads, juce::ValueTree metadata = juce::ValueTree ("metadata"))
    { return juce::ValueTree ("projectState", {}, { juce::ValueTree ("pads", {}, { juce::ValueTree ("bank", {}, pads) }), metadata }); };

    struct Case
    {
        const char* tree;
        juce::ValueTree state;
        int version;
    };
    // Version 4 takes at least one pad, a pitchMode on each pad and no version left in the
    // metadata. Each case after the first misses one of these or has no tree at all, and gets 0,
    // the version from which the pad, metadata and mix steps run.
    const Case cases[] = {
        { "pads that name their pitch mode", project ({ pad (true), pad (true) }), 4 },
        { "one pad without", project ({ pad (true), pad (false) }), 0 },
        { "a retired metadata version", project ({ pad (true) }, juce::ValueTree ("metadata", { { "version", "1.2" } })), 0 },
        { "no pads at all", juce::ValueTree ("projectState", {}, { juce::ValueTree ("metadata") }), 0 },
        { "no tree", juce::ValueTree(), 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (formatVersionOfLayout (c.state), c.version) << c.tree;
}
