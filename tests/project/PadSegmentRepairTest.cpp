/*
 * Builds small project trees by hand, runs repairPads, repairPadSound or repairSegments on them,
 * and checks both the changed tree and the report. The repairs edit in place, and a
 * juce::ValueTree is a shared handle, so a node kept in a local variable shows the repaired state
 * afterwards. Report lines are compared in full and in order, which makes their wording, paths and
 * sequence part of the contract. Regions, cue points and events are reported from the last child
 * to the first, so an index in a line is the child's position before any drop.
 */
#include "project/format/PadSegmentRepair.h"
#include "project/format/StateTreeRepair.h"
#include "state/Identifiers.h"

#include <gtest/gtest.h>

using namespace tulo::project;
namespace ids = tulo::ids;

namespace
{
// Returns a fresh bank on every call. That matters because a ValueTree node has at most one
// parent, so one bank could not stand in several places of the same tree.
juce::ValueTree padsOf (int count)
{
    juce::ValueTree bank ("bank");
    for (int i = 0; i < count; ++i)
        bank.appendChild (juce::ValueTree ("pad", { { "index", i } }), nullptr);
    return bank;
}

// Eight is the count the repair fills up to: fewer instances trigger a top-up, while eight or nine
// keep their number.
juce::ValueTree multiModeWith (int instances)
{
    juce::ValueTree multiMode ("multiMode");
    for (int i = 0; i < instances; ++i)
        multiMode.appendChild (juce::ValueTree ("multiInstance", { { "index", i } }), nullptr);
    return multiMode;
}

// Looks at the types of the direct children only, in order, so a test can check which nodes
// survived and where without comparing their properties.
juce::StringArray childTypes (const juce::ValueTree& node)
{
    juce::StringArray types;
    for (const auto& child : node)
        types.add (child.getType().toString());
    return types;
}

// A length of 2 bars draws no report line, so unless a test overrides it, the lines come from the
// time signature or the events passed in. The events node is shared with the caller, who can
// inspect it after the repair.
juce::ValueTree segmentIn (const juce::String& timeSignature, juce::ValueTree events)
{
    return juce::ValueTree ("segment", { { "timeSignature", timeSignature }, { "lengthBars", 2 } }, { events });
}

// Nests one segment at the depth repairSegments walks, which gives it the path
// sequencer/segments/segment[0] in the report.
juce::ValueTree sequencerOf (juce::ValueTree segment)
{
    return juce::ValueTree ("sequencer", {}, { juce::ValueTree ("segments", {}, { segment }) });
}

// A void argument leaves the property out altogether, which is how a test makes an event with no
// tick, as opposed to one with a bad value.
juce::ValueTree event (const juce::var& pad, const juce::var& tick)
{
    juce::ValueTree e ("event");
    if (! pad.isVoid())
        e.setProperty (ids::eventPad, pad, nullptr);
    if (! tick.isVoid())
        e.setProperty (ids::tick, tick, nullptr);
    return e;
}
} // namespace

TEST (PadSegmentRepair, PadsKeepAtMostFourBanksAndNothingElse)
{
    // Six children: a bank, a stray node at index 1, then four more banks. Dropping the stray
    // leaves five banks, one over the limit of four.
    juce::ValueTree pads ("pads",
                          { { "activeBank", -2 } },
                          { padsOf (8), juce::ValueTree ("metadata"), padsOf (8), padsOf (8), padsOf (8), padsOf (8) });
    RepairReport report;
    repairPads (pads, report);

    EXPECT_EQ (report.lines,
               juce::StringArray ({ "pads/activeBank: -2 -> 0", "pads[1]: not a bank child", "pads: extra bank child beyond 4" }));
    // Three lines but two drops: the metadata node and the fifth bank. Raising activeBank from -2
    // to 0 changes a value and is not counted here.
    EXPECT_EQ (report.droppedCount, 2);
    EXPECT_EQ (childTypes (pads), juce::StringArray ({ "bank", "bank", "bank", "bank" }));
}

TEST (PadSegmentRepair, NonPadsAmongTheFirstEightAreDroppedAndMultiModeStaysAfterThem)
{
    // A region at 2 and a multi-mode node at 5 sit where pads belong.
    auto bank = padsOf (8);
    // The second insertion counts the region already in place, so the bank reads pad, pad, region,
    // pad, pad, multiMode, four pads, multiMode: eleven children in all.
    bank.addChild (juce::ValueTree ("region"), 2, nullptr);
    bank.addChild (multiModeWith (8), 5, nullptr);
    bank.appendChild (multiModeWith (8), nullptr);
    juce::ValueTree pads ("pads", {}, { bank });

    RepairReport report;
    repairPads (pads, report);

    // Index 5 comes before index 2 because the walk runs backwards. A forward walk that removed
    // the region first would find the misplaced multiMode at 4.
    EXPECT_EQ (report.lines,
               juce::StringArray ({ "pads/bank[0][5]: not a pad child among the first 8",
                                    "pads/bank[0][2]: not a pad child among the first 8" }));
    // Only the multiMode inside the first eight places goes. The one after the pads is kept and
    // ends up at index 8.
    EXPECT_EQ (childTypes (bank).joinIntoString (","), "pad,pad,pad,pad,pad,pad,pad,pad,multiMode");
}

TEST (PadSegmentRepair, MultiModeKeepsIndexEightOverRepeatedRepairs)
{
    // Seven pads, a stray child at 2, then the multi-mode node: dropping the stray would pull
    // the multi-mode node into the pads' places, where the bank model would wrap it as a pad.
    auto bank = padsOf (7);
    bank.addChild (juce::ValueTree ("stray"), 2, nullptr);
    bank.appendChild (multiModeWith (8), nullptr);
    juce::ValueTree pads ("pads", {}, { bank });

    RepairReport first;
    repairPads (pads, first);
    EXPECT_EQ (first.lines, juce::StringArray ("pads/bank[0][2]: not a pad child among the first 8"));
    // Seven pads, one empty pad as filler at index 7, and multiMode at index 8. Without the
    // filler, multiMode would have slid to 7.
    ASSERT_EQ (bank.getNumChildren(), 9);
    EXPECT_TRUE (bank.getChild (8).hasType (ids::multiMode));
    EXPECT_EQ (bank.getChild (7).getNumProperties(), 0) << "an empty pad fills the gap, without a line";

    // A repaired tree must be a fixed point: if the second pass still found something, each load
    // of the same project would change it again.
    RepairReport second;
    repairPads (pads, second);
    EXPECT_TRUE (second.lines.isEmpty());
    EXPECT_TRUE (bank.getChild (8).hasType (ids::multiMode));

    // A short bank of pads alone is left short: the model appends the rest.
    auto shortBank = padsOf (3);
    juce::ValueTree shortPads ("pads", {}, { shortBank });
    RepairReport none;
    repairPads (shortPads, none);
    EXPECT_EQ (shortBank.getNumChildren(), 3);
}

TEST (PadSegmentRepair, MultiModeIsToppedUpToEightInstances)
{
    auto bank = padsOf (8);
    auto multiMode = multiModeWith (5);
    // Three values outside the usual pad ranges: multiSourcePad and startPoint are clamped, while
    // a channelAssignment of 40 on an instance is left alone, unlike the same value on a pad.
    multiMode.setProperty (ids::multiSourcePad, 9, nullptr);
    multiMode.getChild (1).setProperty (ids::channelAssignment, 40, nullptr);
    multiMode.getChild (2).setProperty (ids::startPoint, 2, nullptr);
    bank.appendChild (multiMode, nullptr);
    auto otherBank = padsOf (8);
    auto nine = multiModeWith (9);
    otherBank.appendChild (nine, nullptr);
    juce::ValueTree pads ("pads", {}, { bank, otherBank });

    RepairReport report;
    repairPads (pads, report);

    // The node's own property comes first, then the top-up from 5 to 8, then the instances, so
    // instances added by the top-up are in place before the children are checked.
    EXPECT_EQ (report.lines,
               juce::StringArray ({ "pads/bank[0]/multiMode/multiSourcePad: 9 -> 7",
                                    "pads/bank[0]/multiMode: multiInstance children topped up 5 -> 8",
                                    "pads/bank[0]/multiMode/multiInstance[2]/startPoint: 2 -> 1" }));
    EXPECT_EQ (multiMode.getNumChildren(), 8);
    EXPECT_EQ (multiMode.getChild (1).getProperty (ids::channelAssignment), juce::var (40)) << "channels are the pads' own";
    // The ninth instance survives and draws no line: the repair adds missing instances but does
    // not trim extra ones.
    EXPECT_EQ (nine.getNumChildren(), 9);
}

TEST (PadSegmentRepair, PadSoundSettingsRegionsAndCuePoints)
{
    // One case per child: an empty range, since start must be strictly below end; a good range
    // with a colour index above 7; a node of the wrong type; and a start that is not a number.
    juce::ValueTree regions ("regions",
                             {},
                             { juce::ValueTree ("region", { { "regionStart", 0.5 }, { "regionEnd", 0.5 } }),
                               juce::ValueTree ("region", { { "regionStart", 0 }, { "regionEnd", 1 }, { "regionColorIndex", 9 } }),
                               juce::ValueTree ("cuePoint"),
                               juce::ValueTree ("region", { { "regionStart", "nan" }, { "regionEnd", 1 } }) });
    // Position -0.25 becomes the tombstone -1, an existing -1 is already one and stays without a
    // line, 1.5 is dropped, a missing position is accepted, and a region node does not belong
    // here.
    juce::ValueTree cuePoints ("cuePoints",
                               {},
                               { juce::ValueTree ("cuePoint", { { "cuePosition", -0.25 } }),
                                 juce::ValueTree ("cuePoint", { { "cuePosition", -1 } }),
                                 juce::ValueTree ("cuePoint", { { "cuePosition", 1.5 } }),
                                 juce::ValueTree ("cuePoint"),
                                 juce::ValueTree ("region") });
    // The startPoint of 1.4 takes two steps: it is clamped to 1, which then lies above the
    // endPoint of 0.5, so both ends are reset to 0 and 1. Each step has its own line.
    juce::ValueTree pad ("pad",
                         { { "channelAssignment", 40 },
                           { "mixGroup", 0 },
                           { "startPoint", 1.4 },
                           { "endPoint", 0.5 },
                           { "pitch", "high" },
                           { "volume", 0.5 } },
                         { regions,
                           cuePoints,
                           juce::ValueTree ("effectChain", {}, { juce::ValueTree ("effectSlot", { { "effectType", "reverb" }, { "wetDry", 0.5 } }) }) });
    auto bank = padsOf (8);
    // Swaps the pad under test in for the first one, so the bank still holds eight pads and the
    // path ends in pad[0].
    bank.removeChild (0, nullptr);
    bank.addChild (pad, 0, nullptr);
    juce::ValueTree pads ("pads", {}, { bank });

    RepairReport report;
    repairPads (pads, report);

    const juce::String p ("pads/bank[0]/pad[0]");
    EXPECT_EQ (report.lines,
               juce::StringArray (juce::Array<juce::String> { p + "/channelAssignment: 40 -> 32",
                                                              p + "/mixGroup: 0 -> 1",
                                                              p + "/startPoint: 1.4 -> 1",
                                                              p + ": startPoint > endPoint -> reset to [0,1]",
                                                              p + "/pitch: non-numeric or non-finite -> default",
                                                              p + "/regions[3]: region range invalid (needs 0 <= start < end <= 1)",
                                                              p + "/regions[2]: not a region child",
                                                              p + "/regions[1]/regionColorIndex: 9 -> 7",
                                                              p + "/regions[0]: region range invalid (needs 0 <= start < end <= 1)",
                                                              p + "/cuePoints[4]: not a cuePoint child",
                                                              p + "/cuePoints[2]: cuePosition invalid",
                                                              p + "/cuePoints[0]: negative cuePosition -> tombstone",
                                                              p + "/effectChain/effectSlot[0]: reverb wetDry forced to 1.0" }));
    // Every line is either a fix or a drop, 8 + 5 = 13. The fixes include both startPoint steps,
    // the tombstone and the reverb wetDry; the drops are three children of regions and two of
    // cuePoints.
    EXPECT_EQ (report.fixedCount, 8);
    EXPECT_EQ (report.droppedCount, 5);
    EXPECT_EQ (static_cast<double> (pad.getProperty (ids::startPoint)), 0.0);
    EXPECT_EQ (static_cast<double> (pad.getProperty (ids::endPoint)), 1.0);
    EXPECT_EQ (regions.getNumChildren(), 1);
    // The children left are the new tombstone, the old one and the cue point without a position.
    EXPECT_EQ (childTypes (cuePoints).size(), 3);
    EXPECT_EQ (static_cast<double> (cuePoints.getChild (0).getProperty (ids::cuePosition)), -1.0);
}

TEST (PadSegmentRepair, StartAfterEndResetsWithOneLine)
{
    // Both values lie within 0 to 1, so no clamp line comes before the reset.
    juce::ValueTree pad ("pad", { { "startPoint", 0.8 }, { "endPoint", 0.2 } });
    RepairReport report;
    repairPadSound (pad, "p", report, false);
    EXPECT_EQ (report.lines, juce::StringArray ("p: startPoint > endPoint -> reset to [0,1]"));
}

TEST (PadSegmentRepair, TimeSignaturesParseAndRepair)
{
    struct Case
    {
        // An empty line means that the stored text must come through unchanged and unreported,
        // spaces included.
        juce::String stored, expected, line;
    };
    // The numerator is limited to 1 to 32, and the denominators 3 and 2147483647 both become 4.
    // Numbers too large for 32 bits are held at 2147483647 while parsing, so "99999999999/4" is
    // clamped instead of being rejected. Text that is not two unsigned numbers around one slash
    // falls back to 4/4.
    const Case cases[] = {
        { "7/8", "7/8", {} },
        { " 3 / 4 ", " 3 / 4 ", {} },
        { "0/3", "1/4", "1/4 (was 0/3)" },
        { "40/16", "32/16", "32/16 (was 40/16)" },
        { "99999999999/4", "32/4", "32/4 (was 2147483647/4)" },
        { "3/99999999999", "3/4", "3/4 (was 3/2147483647)" },
        { "6", "4/4", "unparseable -> 4/4" },
        { "3/x", "4/4", "unparseable -> 4/4" },
        { "-3/4", "4/4", "unparseable -> 4/4" },
        { "3/4/4", "4/4", "unparseable -> 4/4" },
        { "", "4/4", "unparseable -> 4/4" },
    };

    for (const auto& c : cases)
    {
        auto sequencer = sequencerOf (segmentIn (c.stored, juce::ValueTree ("events")));
        RepairReport report;
        repairSegments (sequencer, report);
        const auto segment = sequencer.getChild (0).getChild (0);
        EXPECT_EQ (segment.getProperty (ids::timeSignature).toString(), c.expected) << c.stored;
        EXPECT_EQ (report.lines,
                   c.line.isEmpty() ? juce::StringArray() : juce::StringArray ("sequencer/segments/segment[0]/timeSignature: " + c.line))
            << c.stored;
    }

    // The parser itself accepts the spaces, which is why the repair can leave " 3 / 4 " as it is
    // stored.
    juce::int32 n = 0, d = 0;
    EXPECT_TRUE (parseTimeSignature (" 3 / 4 ", n, d));
    EXPECT_EQ (n, 3);
    EXPECT_EQ (d, 4);
}

TEST (PadSegmentRepair, EventsAreCheckedAgainstTheLongestSegmentInItsTimeSignature)
{
    // 99 bars of 7/8: 99 x 3360 - 1 = 332,639, whatever the segment's own length.
    juce::ValueTree events ("events",
                            {},
                            { event (0, 332639),
                              event (1, 332640),
                              event (31.7, 12.9),
                              event (32, 0),
                              event (-1, 0),
                              event (2, juce::var()),
                              juce::ValueTree ("note"),
                              event ("3", -0.5) });
    // 1e10 does not fit a 32-bit int, so it is first held at 2147483647 and then clamped to
    // 1073741823. The report line shows the held value, not 1e10.
    events.getChild (0).setProperty (ids::gateLength, 1e10, nullptr);
    events.getChild (0).setProperty (ids::pitchOffset, -60, nullptr);
    events.getChild (0).setProperty (ids::velocity, 1.5, nullptr);
    auto segment = segmentIn ("7/8", events);
    // 120 bars is above the limit of 99, yet the tick limit does not depend on this value: it is
    // taken from 99 bars in any case.
    segment.setProperty (ids::lengthBars, 120, nullptr);
    segment.setProperty (ids::swing, "nan", nullptr);
    // The pattern node draws no line of its own but still takes index 0, so the segment is
    // reported as segment[1].
    juce::ValueTree segments ("segments", {}, { juce::ValueTree ("pattern"), segment });
    juce::ValueTree sequencer ("sequencer", {}, { segments });

    RepairReport report;
    repairSegments (sequencer, report);

    const juce::String s ("sequencer/segments/segment[1]");
    // The segment's own properties come first, then events 7 down to 0. Event 2 is missing from
    // the list because cutting 31.7 to 31 and 12.9 to 12 is not reported.
    EXPECT_EQ (report.lines,
               juce::StringArray (juce::Array<juce::String> { s + "/lengthBars: 120 -> 99",
                                                              s + "/swing: non-numeric or non-finite -> default",
                                                              s + "/events[7]: tick out of range",
                                                              s + "/events[6]: not an event child",
                                                              s + "/events[5]: tick out of range",
                                                              s + "/events[4]: eventPad out of range",
                                                              s + "/events[3]: eventPad out of range",
                                                              s + "/events[1]: tick out of range",
                                                              s + "/events[0]/gateLength: 2147483647 -> 1073741823",
                                                              s + "/events[0]/pitchOffset: -60 -> -55",
                                                              s + "/events[0]/velocity: 1.5 -> 1" }));
    // Events 7, 6, 5, 4, 3 and 1 go. The tick of -0.5 is refused although cutting its fraction
    // would give 0, so the range check sees the value before truncation.
    EXPECT_EQ (report.droppedCount, 6);
    ASSERT_EQ (events.getNumChildren(), 2);
    EXPECT_EQ (events.getChild (0).getProperty (ids::tick), juce::var (332639));
    // This was event 2; it moved up to index 1 once event 1 was dropped.
    EXPECT_EQ (events.getChild (1).getProperty (ids::eventPad), juce::var (31));
    EXPECT_EQ (events.getChild (1).getProperty (ids::tick), juce::var (12));
    // The tick is stored back as an int, since a var comparison alone could accept a double of
    // equal value.
    EXPECT_TRUE (events.getChild (1).getProperty (ids::tick).isInt());
}

TEST (PadSegmentRepair, DefaultTimeSignatureLimitsTicksToFourFour)
{
    // With no timeSignature a bar is 4/4, or 3840 ticks. 99 x 3840 = 380160 is the first tick past
    // the end, so 380159 stays. The missing property is not reported either.
    juce::ValueTree events ("events", {}, { event (0, 380159), event (0, 380160) });
    auto sequencer = sequencerOf (juce::ValueTree ("segment", {}, { events }));
    RepairReport report;
    repairSegments (sequencer, report);
    EXPECT_EQ (report.lines, juce::StringArray ("sequencer/segments/segment[0]/events[1]: tick out of range"));
}
