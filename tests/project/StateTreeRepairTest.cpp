/*
 * Checks the repair of loaded project state: numbers outside their range are clamped, unreadable
 * ones reset, and nodes that cannot be kept are dropped. Tests call one repair function with a
 * RepairReport of their own, or run the whole chain through validateBundle or validateStateTree.
 * The report gathers text lines in the order of the repairs and counts fixes and drops separately.
 * Trees are changed in place, and since juce::ValueTree handles share their data, the tests see
 * the result in their own variables. Pad audio records are bundle data rather than tree nodes and
 * have their own pass.
 */
#include "project/format/StateTreeRepair.h"
#include "state/Identifiers.h"

#include <gtest/gtest.h>

#include <limits>

using namespace tulo::project;
namespace ids = tulo::ids;

namespace
{
// The defaults describe an unmapped slot, with both the instance and the parameter key empty. The
// number is a var so that tests can pass text, fractions and doubles beyond the int range.
juce::ValueTree slot (const juce::var& number, juce::String instance = {}, juce::String key = {})
{
    return juce::ValueTree ("hostParamSlot", { { "slot", number }, { "instanceId", instance }, { "paramKey", key }, { "lastValue", 0.0 } });
}

// A complete, ordered set, so a repair reports just what a test changes afterwards. Slot n sits at
// child index n - 1.
juce::ValueTree allSlots()
{
    juce::ValueTree hostParams ("hostParams");
    for (int n = 1; n <= 64; ++n)
        hostParams.appendChild (slot (n), nullptr);
    return hostParams;
}

// Children of another type appear under their type name, so a single comparison covers both the
// order and the place of foreign nodes.
juce::StringArray slotNumbers (const juce::ValueTree& hostParams)
{
    juce::StringArray numbers;
    for (const auto& child : hostParams)
        numbers.add (child.hasType (ids::hostParamSlot) ? juce::String (varToInt32 (child.getProperty (ids::slot))) : child.getType().toString());
    return numbers;
}

juce::StringArray oneToSixtyFour()
{
    juce::StringArray numbers;
    for (int n = 1; n <= 64; ++n)
        numbers.add (juce::String (n));
    return numbers;
}

// Bank and pad count from 0, while the report names them by letter and a number from 1: bank 1,
// pad 2 appears as B:3. The rate is a valid one, so a test sets it just where the rate matters.
PadAudioRecord record (int bank, int pad, juce::uint32 channels, juce::int64 length)
{
    PadAudioRecord r;
    r.bank = bank;
    r.pad = pad;
    r.channels = channels;
    r.lengthSamples = length;
    r.sourceRate = 44100.0;
    return r;
}
} // namespace

TEST (StateTreeRepair, PassesRunInTheirFixedOrderWhateverTheChildOrder)
{
    auto hostParams = allSlots();
    // Child 4 is slot 5; the report names the child index, hence slot[4] below.
    hostParams.getChild (4).setProperty (ids::lastValue, 2, nullptr);

    // The children stand nearly in reverse of the repair order, so passes that followed the tree
    // would give a different list.
    juce::ValueTree state (
        "projectState",
        { { "masterMixGain", 9 } },
        { hostParams,
          juce::ValueTree ("metadata", { { "bpm", 1000 } }),
          juce::ValueTree ("settings", {}, { juce::ValueTree ("engine", { { "engineBitDepth", 8 } }) }),
          juce::ValueTree ("turntable", { { "turntableSelectedPad", 40 } }),
          juce::ValueTree ("masterEffects", {}, { juce::ValueTree ("effectSlot", { { "effectType", "reverb" } }) }),
          juce::ValueTree ("channelEffects", {}, { juce::ValueTree ("channelFx", { { "channelIndex", 40 } }) }),
          juce::ValueTree ("groups", {}, { juce::ValueTree ("group", { { "groupIndex", 0 } }) }),
          juce::ValueTree ("mixes", {}, { juce::ValueTree ("mix") }),
          juce::ValueTree ("songs",
                           {},
                           { juce::ValueTree ("song", {}, { juce::ValueTree ("steps", {}, { juce::ValueTree ("step", { { "bpmOverride", 12 } }) }) }) }),
          juce::ValueTree ("sequencer", {}, { juce::ValueTree ("segments", {}, { juce::ValueTree ("segment", { { "lengthBars", 0 } }) }) }),
          juce::ValueTree ("pads", { { "activeBank", 7 } }) });

    ProjectBundle bundle;
    bundle.state = state;
    // With this false, a settings node does not belong in the tree and is removed as the last
    // step.
    bundle.embedSettings = false;
    const auto report = validateBundle (bundle);

    EXPECT_EQ (report.lines,
               juce::StringArray ({ "projectState/masterMixGain: 9 -> 8",
                                    "pads/activeBank: 7 -> 3",
                                    "sequencer/segments/segment[0]/lengthBars: 0 -> 1",
                                    "songs/song[0]/steps/step[0]/bpmOverride: 12 -> 30",
                                    "mixes/mix[0]: mixCaptured absent -> false",
                                    "groups/group[0]: groupIndex out of range",
                                    "channelEffects[0]/channelIndex: 40 -> 32",
                                    "masterEffects/effectSlot[0]: reverb wetDry forced to 1.0",
                                    "turntable/turntableSelectedPad: 40 -> 31",
                                    "metadata/bpm: 1000 -> 400",
                                    "hostParams/slot[4]/lastValue: 2 -> 1",
                                    "settings: present but embedSettings is false" }));
    // Of the twelve lines, the group with index 0 and the settings node are drops; the other ten
    // are fixes.
    EXPECT_EQ (report.fixedCount, 10);
    EXPECT_EQ (report.droppedCount, 2);
    EXPECT_FALSE (state.getChildWithName (ids::settings).isValid());

    // A second run must find nothing, which means that each repaired value has to pass the check
    // that changed it.
    const auto again = validateBundle (bundle);
    EXPECT_TRUE (again.lines.isEmpty()) << again.lines.joinIntoString ("\n");
    EXPECT_EQ (again.fixedCount + again.droppedCount, 0);
}

TEST (StateTreeRepair, RootGainTextAndEmbeddedSettings)
{
    // Text that is no number cannot be clamped, so the line says default where a numeric 9 would
    // have become 8.
    juce::ValueTree state ("projectState", { { "masterMixGain", "loud" } }, { juce::ValueTree ("settings") });
    const auto report = validateStateTree (state, true);
    EXPECT_EQ (report.lines, juce::StringArray ("projectState/masterMixGain: non-numeric or non-finite -> default"));
    EXPECT_TRUE (state.getChildWithName (ids::settings).isValid()) << "embedded settings stay";

    EXPECT_TRUE (validateStateTree (juce::ValueTree(), false).lines.isEmpty());
}

TEST (StateTreeRepair, SongStepTempoAndTranspose)
{
    // Tempo overrides are held between 30 and 400, except that 0 is let through. 120.5 lies inside
    // and keeps its fraction without a line.
    juce::ValueTree steps ("steps",
                           {},
                           { juce::ValueTree ("step", { { "bpmOverride", 0 } }),
                             juce::ValueTree ("step", { { "bpmOverride", 12 } }),
                             juce::ValueTree ("note", { { "bpmOverride", 12 } }),
                             juce::ValueTree ("step", { { "bpmOverride", 650 }, { "transposeOverride", -100 } }),
                             juce::ValueTree ("step", { { "bpmOverride", "fast" }, { "transposeOverride", 12.9 } }),
                             juce::ValueTree ("step", { { "bpmOverride", 120.5 } }) });
    juce::ValueTree songs ("songs", {}, { juce::ValueTree ("other"), juce::ValueTree ("song", {}, { steps }) });
    RepairReport report;
    repairSongs (songs, report);

    // The numbers in a path count children of all types: the note at index 2 is skipped but keeps
    // its place, so the step after it is step[3], and the song behind "other" is song[1].
    EXPECT_EQ (report.lines,
               juce::StringArray ({ "songs/song[1]/steps/step[1]/bpmOverride: 12 -> 30",
                                    "songs/song[1]/steps/step[3]/bpmOverride: 650 -> 400",
                                    "songs/song[1]/steps/step[3]/transposeOverride: -100 -> -64",
                                    "songs/song[1]/steps/step[4]/bpmOverride: non-finite -> default" }));
    EXPECT_EQ (steps.getChild (0).getProperty (ids::bpmOverride), juce::var (0)) << "0 means no override";
    EXPECT_EQ (steps.getChild (2).getProperty (ids::bpmOverride), juce::var (12)) << "other types are left alone";
    // 12.9 is cut to a whole 12 without a line; the report covers values out of range or
    // unreadable, not lost fractions.
    EXPECT_EQ (steps.getChild (4).getProperty (ids::transposeOverride), juce::var (12));
    // Going back to the default means removing the property, not writing a number in its place.
    EXPECT_FALSE (steps.getChild (4).hasProperty (ids::bpmOverride));
}

TEST (StateTreeRepair, MixesGetTheirMarkAndEffectSnapshotsTheSlotRule)
{
    juce::ValueTree mixes ("mixes",
                           {},
                           { juce::ValueTree ("mix", {}, { juce::ValueTree ("mixFx", {}, { juce::ValueTree ("effectSlot", { { "wetDry", 2 } }) }) }),
                             juce::ValueTree ("mix", { { "mixCaptured", true } }) });
    RepairReport report;
    repairMixes (mixes, report);
    // The first mix gets a false marker, and the effect slot in its snapshot has wetDry capped at
    // 1. The second already has its marker and yields no line.
    EXPECT_EQ (report.lines,
               juce::StringArray ({ "mixes/mix[0]: mixCaptured absent -> false", "mixes/mix[0]/mixFx[0]/effectSlot[0]/wetDry: 2 -> 1" }));
}

TEST (StateTreeRepair, GroupsOutOfRangeAreDroppedFromTheEnd)
{
    juce::ValueTree groups ("groups",
                            {},
                            { juce::ValueTree ("group", { { "groupIndex", 0 } }),
                              juce::ValueTree ("group", { { "groupIndex", 5 } }),
                              juce::ValueTree ("group", { { "groupIndex", 40 } }),
                              juce::ValueTree ("group"),
                              juce::ValueTree ("group", { { "groupIndex", 32.5 } }),
                              juce::ValueTree ("group", { { "groupIndex", 1.5 } }) });
    RepairReport report;
    repairGroups (groups, report);

    // Working backwards keeps the indices of the groups still to be visited valid after a removal,
    // so the reported numbers 4, 2 and 0 are positions in the original list.
    EXPECT_EQ (report.lines,
               juce::StringArray ({ "groups/group[4]: groupIndex out of range",
                                    "groups/group[2]: groupIndex out of range",
                                    "groups/group[0]: groupIndex out of range" }));
    EXPECT_EQ (report.droppedCount, 3);
    ASSERT_EQ (groups.getNumChildren(), 3);
    EXPECT_EQ (groups.getChild (0).getProperty (ids::groupIndex), juce::var (5));
    // A group without an index is kept, and no index is made up for it.
    EXPECT_FALSE (groups.getChild (1).hasProperty (ids::groupIndex));
    EXPECT_EQ (groups.getChild (2).getProperty (ids::groupIndex), juce::var (1.5)) << "fractions inside stay";
}

TEST (StateTreeRepair, HostParamsEndWithEverySlotOnceInOrder)
{
    // Of two children with slot 3 the first wins, and 70 is beyond the last slot, 64. That leaves
    // slots 3 and 1, which also stand in the wrong order.
    juce::ValueTree hostParams ("hostParams", {}, { slot (3), slot (3), slot (70), slot (1) });
    RepairReport report;
    repairHostParams (hostParams, report);

    juce::StringArray expected { "hostParams/slot[1]: duplicate slot 3", "hostParams/slot[2]: slot out of range" };
    // Slots 1 and 3 survive, so 2 and 4 to 64 are added: 62 lines, matching fixedCount.
    for (int n = 2; n <= 64; ++n)
        if (n != 3)
            expected.add ("hostParams: missing slot " + juce::String (n) + " -> unmapped");
    EXPECT_EQ (report.lines, expected);
    EXPECT_EQ (report.droppedCount, 2);
    EXPECT_EQ (report.fixedCount, 62);
    EXPECT_EQ (slotNumbers (hostParams), oneToSixtyFour());
    // Added slots have to look like the kept ones: an int number, no instance and a last value of
    // 0.
    for (const auto& child : hostParams)
    {
        EXPECT_TRUE (child.getProperty (ids::slot).isInt());
        EXPECT_EQ (child.getProperty (ids::instanceId), juce::var (juce::String()));
        EXPECT_EQ (static_cast<double> (child.getProperty (ids::lastValue)), 0.0);
    }
}

TEST (StateTreeRepair, HostParamSlotValuesMappingAndForeignChildren)
{
    auto hostParams = allSlots();
    // One slot gets an instance without a parameter key, the next a key without an instance. A
    // mapping needs both halves, so both slots become unmapped, while the third has both and is
    // kept.
    hostParams.getChild (0).setProperty (ids::instanceId, "fx-1", nullptr);
    hostParams.getChild (1).setProperty (ids::paramKey, "cutoff", nullptr);
    hostParams.getChild (2).setProperty (ids::instanceId, "fx-2", nullptr);
    hostParams.getChild (2).setProperty (ids::paramKey, "gain", nullptr);
    hostParams.getChild (3).setProperty (ids::lastValue, "nan", nullptr);
    hostParams.getChild (4).removeProperty (ids::lastValue, nullptr);
    // 6.0 is a whole number and passes silently as slot 6. 2.5 is not a slot number, so that child
    // is dropped, and slot 7, which it used to be, is then reported missing and created again.
    hostParams.getChild (5).setProperty (ids::slot, 6.0, nullptr);
    hostParams.getChild (6).setProperty (ids::slot, 2.5, nullptr);
    hostParams.getChild (7).setProperty (ids::lastValue, -1e300, nullptr);
    // Putting a foreign node first shifts the slots by one, so in this test the child index in a
    // report line equals the original slot number.
    hostParams.addChild (juce::ValueTree ("note"), 0, nullptr);
    hostParams.moveChild (10, 20, nullptr); // slot 10 now after 20: out of order

    RepairReport report;
    repairHostParams (hostParams, report);

    // Neither the slot moved out of order nor the absent last value has a line here, though both
    // are put right.
    EXPECT_EQ (report.lines,
               juce::StringArray ({ "hostParams/slot[1]: half-mapped slot -> unmapped",
                                    "hostParams/slot[2]: half-mapped slot -> unmapped",
                                    "hostParams/slot[4]/lastValue: non-numeric or non-finite -> 0",
                                    "hostParams/slot[7]: slot out of range",
                                    "hostParams/slot[8]/lastValue: -1e+300 -> 0",
                                    "hostParams: missing slot 7 -> unmapped" }));

    auto numbers = oneToSixtyFour();
    numbers.add ("note");
    EXPECT_EQ (slotNumbers (hostParams), numbers) << "sorted: foreign children move after the slots";
    EXPECT_EQ (hostParams.getChild (0).getProperty (ids::instanceId), juce::var (juce::String()));
    EXPECT_EQ (hostParams.getChild (2).getProperty (ids::paramKey), juce::var ("gain"));
    EXPECT_TRUE (hostParams.getChild (4).hasProperty (ids::lastValue)) << "an absent last value becomes 0 silently";

    // Missing slots are filled in just where a hostParams node exists; a project without one stays
    // without it.
    juce::ValueTree state ("projectState");
    validateStateTree (state, false);
    EXPECT_FALSE (state.getChildWithName (ids::hostParams).isValid()) << "an absent node is not created";
}

TEST (StateTreeRepair, CompareChildrenByIndexGivesASignEvenForExtremes)
{
    // The minimum is written as a subtraction because 2147483648 does not fit an int literal. The
    // extremes matter because subtracting one from the other would overflow and could give the
    // wrong sign; the order has to come from a comparison.
    const juce::ValueTree low = slot (-2147483647 - 1), high = slot (2147483647), huge = slot (1e300), other ("note");
    EXPECT_LT (compareChildrenByIndex (low, high), 0);
    EXPECT_GT (compareChildrenByIndex (high, low), 0);
    // 1e300 saturates to the int maximum, so it ties with the slot that really holds that number.
    EXPECT_EQ (compareChildrenByIndex (high, huge), 0);
    // Text that is not a number reads as 0.
    EXPECT_EQ (compareChildrenByIndex (slot ("nan"), slot (0)), 0);
    // A node without a slot number goes after one that has it, even when that number is the lowest
    // int.
    EXPECT_EQ (compareChildrenByIndex (other, low), 1);
    EXPECT_EQ (compareChildrenByIndex (low, other), -1);
    // Neither node is a hostParamSlot, yet their slot values are compared: the order depends on
    // the property, not on the node type.
    EXPECT_EQ (compareChildrenByIndex (juce::ValueTree ("a", { { "slot", 3 } }), juce::ValueTree ("b", { { "slot", 5 } })), -1);
}

TEST (StateTreeRepair, TurntableAndMetadata)
{
    // Four of the five values need repair. eqCh0Hi at 0.5 is within its range and must not appear
    // in the report.
    juce::ValueTree turntable ("turntable",
                               { { "turntableSelectedPad", 40 },
                                 { "crossfaderPosition", 1.5 },
                                 { "crossfaderCurve", "steep" },
                                 { "eqCh1Low", -0.5 },
                                 { "eqCh0Hi", 0.5 } });
    juce::ValueTree metadata ("metadata", { { "bpm", "fast" } });
    juce::ValueTree slow ("metadata", { { "bpm", 12 } });
    RepairReport report;
    repairTurntable (turntable, report);
    repairMetadata (metadata, report);
    repairMetadata (slow, report);
    // Without a bpm property there is nothing to repair, so this call adds no line.
    repairMetadata (juce::ValueTree ("metadata"), report);

    EXPECT_EQ (report.lines,
               juce::StringArray ({ "turntable/turntableSelectedPad: 40 -> 31",
                                    "turntable/crossfaderPosition: 1.5 -> 1",
                                    "turntable/crossfaderCurve: non-numeric or non-finite -> default",
                                    "turntable/eqCh1Low: -0.5 -> 0",
                                    "metadata/bpm: non-finite -> default",
                                    "metadata/bpm: 12 -> 30" }));
    // The 12 was an int; the clamped tempo is stored as a double, although the line prints a plain
    // 30.
    EXPECT_TRUE (slow.getProperty (ids::bpm).isDouble());
}

TEST (StateTreeRepair, PadAudioRecordChecks)
{
    ProjectBundle bundle;
    // A rate of 0 makes the length limit fall back to 26,040 Hz: 26,040 x 600 seconds = 15,624,000
    // samples. The pads below use exactly that length and one sample more.
    bundle.engineRate = 0.0;
    // Six channels make the record unusable, and checking stops there: its NaN rate gets no line,
    // while the same rate on the next pad, which has two channels, is reset to 0.
    bundle.pads.push_back (record (0, 0, 6, 100));
    bundle.pads.back().sourceRate = std::numeric_limits<double>::quiet_NaN();
    bundle.pads.push_back (record (1, 2, 2, 100));
    bundle.pads.back().sourceRate = std::numeric_limits<double>::quiet_NaN();
    bundle.pads.push_back (record (0, 1, 1, 15624000));
    bundle.pads.back().sourceRate = -1.0;
    bundle.pads.push_back (record (0, 2, 1, 15624001));
    bundle.pads.push_back (record (0, 3, 1, 0));
    bundle.pads.push_back (record (0, 4, 0, 0));
    // An invalid record is skipped, so its first problem text stays and its zero channels and zero
    // length add no line.
    bundle.pads.back().audioInvalid = true; // already marked by the reader
    bundle.pads.back().audioProblem = "missing";

    // The base has to be an earlier stage of the edits. Its single Reverse is also the first of
    // the two edit layers, so the base stays.
    auto withBase = record (2, 0, 2, 500);
    withBase.edits.layers = { tulo::RenderVariantKey::Reverse {}, tulo::RenderVariantKey::InputGain { 6 } };
    withBase.base.emplace();
    withBase.base->layers = { tulo::RenderVariantKey::Reverse {} };
    withBase.base->lengthSamples = 400;
    bundle.pads.push_back (std::move (withBase));

    // Both lists have one layer, but Reverse and InputGain differ, so the base is dropped.
    auto notPrefix = record (2, 1, 2, 500);
    notPrefix.edits.layers = { tulo::RenderVariantKey::Reverse {} };
    notPrefix.base.emplace();
    notPrefix.base->layers = { tulo::RenderVariantKey::InputGain { 6 } };
    notPrefix.base->lengthSamples = 400;
    bundle.pads.push_back (std::move (notPrefix));

    // The base has a layer and the edits have none; a longer list cannot be a prefix of a shorter
    // one.
    auto longer = record (2, 2, 2, 500);
    longer.base.emplace();
    longer.base->layers = { tulo::RenderVariantKey::Reverse {} };
    longer.base->lengthSamples = 400;
    bundle.pads.push_back (std::move (longer));

    // The empty layer lists match, so it is the base length of 0 alone that causes the drop.
    auto badBaseLength = record (2, 3, 2, 500);
    badBaseLength.base.emplace();
    badBaseLength.base->lengthSamples = 0;
    bundle.pads.push_back (std::move (badBaseLength));

    auto sameLayers = record (2, 4, 2, 500);
    sameLayers.base.emplace();
    sameLayers.base->lengthSamples = 10;
    bundle.pads.push_back (std::move (sameLayers));

    RepairReport report;
    // A line from an earlier pass must stay in front and keep its count: this one and the two
    // source rates make the three fixes.
    report.addFixed ("earlier", "line");
    validatePadAudioRecords (bundle, report);

    EXPECT_EQ (report.lines,
               juce::StringArray ({ "earlier: line",
                                    "manifest/tulo:A:1: channels out of range",
                                    "manifest/tulo:B:3/sourceRate: non-finite -> 0",
                                    "manifest/tulo:A:2/sourceRate: non-finite -> 0",
                                    "manifest/tulo:A:3: lengthSamples out of range",
                                    "manifest/tulo:A:4: lengthSamples out of range",
                                    "manifest/tulo:C:2/base: base.layers is not a prefix of edits.layers",
                                    "manifest/tulo:C:3/base: base.layers is not a prefix of edits.layers",
                                    "manifest/tulo:C:4/base: lengthSamples out of range" }));
    EXPECT_EQ (report.fixedCount, 3);
    EXPECT_EQ (report.droppedCount, 6);

    EXPECT_TRUE (bundle.pads[0].audioInvalid);
    EXPECT_EQ (bundle.pads[0].audioProblem, "channels out of range");
    EXPECT_TRUE (std::isnan (bundle.pads[0].sourceRate)) << "other values of an unusable record are left alone";
    EXPECT_EQ (bundle.pads[1].sourceRate, 0.0);
    EXPECT_FALSE (bundle.pads[2].audioInvalid) << "exactly ten minutes at 26,040 Hz";
    EXPECT_EQ (bundle.pads[3].audioProblem, "lengthSamples out of range");
    EXPECT_EQ (bundle.pads[5].audioProblem, "missing");
    EXPECT_TRUE (bundle.pads[6].base.has_value());
    EXPECT_FALSE (bundle.pads[7].base.has_value());
    EXPECT_TRUE (bundle.pads[10].base.has_value()) << "equal (empty) layers are a prefix";
}

TEST (StateTreeRepair, LengthLimitIsTenMinutesAtTheEngineRate)
{
    // Zero, a negative rate and NaN all lead to the fallback rate of 26,040 Hz.
    EXPECT_EQ (padAudioLengthLimit (0.0), 15624000);
    EXPECT_EQ (padAudioLengthLimit (-5.0), 15624000);
    EXPECT_EQ (padAudioLengthLimit (std::numeric_limits<double>::quiet_NaN()), 15624000);
    // 44,100 x 600 seconds = 26,460,000 samples.
    EXPECT_EQ (padAudioLengthLimit (44100.0), 26460000);
    // The product does not fit an int64, and converting such a double is undefined in C++, so the
    // limit saturates at the largest value. Infinity takes the same way out.
    EXPECT_EQ (padAudioLengthLimit (1e300), std::numeric_limits<juce::int64>::max());
    EXPECT_EQ (padAudioLengthLimit (std::numeric_limits<double>::infinity()), std::numeric_limits<juce::int64>::max());

    ProjectBundle bundle;
    bundle.engineRate = 44100.0;
    // The limit itself is still allowed; the second pad is one sample over and is the only one
    // reported.
    bundle.pads.push_back (record (0, 0, 1, 26460000));
    bundle.pads.push_back (record (0, 1, 1, 26460001));
    RepairReport report;
    validatePadAudioRecords (bundle, report);
    EXPECT_EQ (report.lines, juce::StringArray ("manifest/tulo:A:2: lengthSamples out of range"));
}
