/*
 * Fills a project state tree with one hostile value at a time and checks what validateBundle makes
 * of it. projectFilledWith builds the tree; hostileBundle adds an impossible engine rate and two
 * impossible pad audio records. The first test sweeps fourteen values over three format versions,
 * migrates and repairs each bundle, then repairs it again and demands an empty second report. The
 * second test skips migration and pins the whole report for the text "nan", line by line, so a
 * reworded line or a reordered check in the validator shows up there.
 */
#include "project/format/StateMigration.h"
#include "project/format/StateTreeRepair.h"
#include "state/Identifiers.h"

#include <gtest/gtest.h>

#include <limits>

using namespace tulo::project;
namespace ids = tulo::ids;

namespace
{
juce::String repeated (const char* unit, int count)
{
    juce::String text;
    for (int i = 0; i < count; ++i)
        text << unit;
    return text;
}

/** Every value that a repair rule reads, set to the same hostile value. */
juce::ValueTree projectFilledWith (const juce::var& h)
{
    const auto slot = [&h] (std::initializer_list<juce::NamedValueSet::NamedValue> props)
    { return juce::ValueTree ("effectSlot", props); };

    // In the "nan" test region 0 is dropped for its bad start. Region 1 has the valid range 0 to
    // 1, so it survives and its colour index can be repaired.
    juce::ValueTree pad ("pad",
                         { { "channelAssignment", h }, { "mixGroup", h }, { "startPoint", h }, { "endPoint", h }, { "pitch", h }, { "volume", h }, { "pan", h } },
                         { juce::ValueTree ("regions",
                                            {},
                                            { juce::ValueTree ("region", { { "regionStart", h }, { "regionEnd", 1 } }),
                                              juce::ValueTree ("region", { { "regionStart", 0 }, { "regionEnd", 1 }, { "regionColorIndex", h } }) }),
                           juce::ValueTree ("cuePoints", {}, { juce::ValueTree ("cuePoint", { { "cuePosition", h } }) }),
                           juce::ValueTree ("effectChain", {}, { slot ({ { "wetDry", h }, { "effectType", h } }) }) });
    juce::ValueTree bank ("bank", { { "bankIndex", h } }, { pad });
    // Seven empty pads bring the bank to eight, and the line-by-line test expects no report about
    // the pad count.
    for (int i = 1; i < 8; ++i)
        bank.appendChild (juce::ValueTree ("pad"), nullptr);
    bank.appendChild (juce::ValueTree ("multiMode",
                                       { { "multiSourcePad", h } },
                                       { juce::ValueTree ("multiInstance", { { "startPoint", h }, { "pitch", h } }) }),
                      nullptr);

    // Event 0 has only a bad pad and event 1 only a bad tick, and either fault drops the event.
    // Event 2 has a good pad and tick, so it survives and its other three values reach their own
    // repair rules.
    juce::ValueTree events ("events",
                            {},
                            { juce::ValueTree ("event", { { "eventPad", h }, { "tick", 0 } }),
                              juce::ValueTree ("event", { { "eventPad", 0 }, { "tick", h } }),
                              juce::ValueTree (
                                  "event", { { "eventPad", 0 }, { "tick", 0 }, { "gateLength", h }, { "pitchOffset", h }, { "velocity", h } }) });

    // The first slot has a bad number and is dropped. The second has the valid number 1, so its
    // contents are examined: lastValue is repaired, and an instanceId without the rest of a
    // mapping makes the slot half-mapped.
    juce::ValueTree hostParams ("hostParams",
                                {},
                                { juce::ValueTree ("hostParamSlot", { { "slot", h } }),
                                  juce::ValueTree ("hostParamSlot", { { "slot", 1 }, { "lastValue", h }, { "instanceId", h } }) });

    juce::ValueTree turntable ("turntable");
    for (const auto* property : { &ids::turntableSelectedPad, &ids::crossfaderPosition, &ids::turntableUpfaderCh1, &ids::turntableUpfaderCh2,
                                  &ids::crossfaderCurve, &ids::eqCh0Hi, &ids::eqCh0Mid, &ids::eqCh0Low, &ids::eqCh1Hi, &ids::eqCh1Mid, &ids::eqCh1Low })
        turntable.setProperty (*property, h, nullptr);

    // A ValueTree is a handle to a shared node with one parent, so bank, events, turntable and
    // hostParams are attached here, not copied. Some faults do not depend on h: the master slot is
    // a reverb, which brings in a second rule on wetDry, the mix lacks mixCaptured, and settings
    // is present without embedSettings.
    return juce::ValueTree (
        "projectState",
        { { "masterMixGain", h } },
        { juce::ValueTree ("pads", { { "activeBank", h } }, { bank }),
          juce::ValueTree ("sequencer",
                           { { "activeSegment", h } },
                           { juce::ValueTree ("segments",
                                              {},
                                              { juce::ValueTree ("segment",
                                                                 { { "index", h }, { "lengthBars", h }, { "swing", h }, { "timeSignature", h } },
                                                                 { events }) }) }),
          juce::ValueTree ("songs",
                           { { "activeSong", h } },
                           { juce::ValueTree ("song",
                                              { { "index", h } },
                                              { juce::ValueTree ("steps",
                                                                 {},
                                                                 { juce::ValueTree ("step",
                                                                                    { { "bpmOverride", h }, { "transposeOverride", h }, { "segmentRef", h } }) }) }) }),
          juce::ValueTree ("mixes", {}, { juce::ValueTree ("mix", {}, { juce::ValueTree ("mixFx", {}, { slot ({ { "wetDry", h } }) }) }) }),
          juce::ValueTree ("groups", {}, { juce::ValueTree ("group", { { "groupIndex", h } }) }),
          juce::ValueTree ("channelEffects", {}, { juce::ValueTree ("channelFx", { { "channelIndex", h } }, { slot ({ { "wetDry", h } }) }) }),
          juce::ValueTree ("masterEffects", {}, { slot ({ { "wetDry", h }, { "effectType", "reverb" } }) }),
          turntable,
          juce::ValueTree ("metadata", { { "bpm", h }, { "version", h } }),
          hostParams,
          juce::ValueTree ("settings") });
}

ProjectBundle hostileBundle (const juce::var& h, int version)
{
    ProjectBundle bundle;
    bundle.formatVersion = version;
    bundle.state = projectFilledWith (h);
    // 1e300 is finite, so a check for NaN and infinity alone would let it through; it takes a
    // range check to turn it into the 0 that the report names.
    bundle.engineRate = 1e300;
    PadAudioRecord record;
    // The largest uint32 becomes -1 when narrowed to int, so the range has to be checked before
    // such a conversion.
    record.channels = std::numeric_limits<juce::uint32>::max();
    bundle.pads.push_back (std::move (record));
    // This record has a valid channel count, so the checks go on to its rate and length. Neither
    // record sets its pad, which is why both report lines name tulo:A:1.
    PadAudioRecord huge;
    huge.channels = 2;
    huge.lengthSamples = std::numeric_limits<juce::int64>::max();
    huge.sourceRate = -std::numeric_limits<double>::infinity();
    huge.base.emplace();
    huge.base->lengthSamples = std::numeric_limits<juce::int64>::min();
    bundle.pads.push_back (std::move (huge));
    return bundle;
}
} // namespace

TEST (HostileValueRepair, EveryRuleRepairsAndASecondPassFindsNothing)
{
    // The numbers are the int limits, an int64 that rounds up to 2^63 as a double, finite doubles
    // far outside the integer types, and non-finite doubles. The texts spell such values,
    // overflow, or are no number at all. Writing -2147483647 - 1 keeps the type int, which the
    // literal -2147483648 would not.
    const juce::var values[] = { 2147483647,
                                 -2147483647 - 1,
                                 juce::int64 { std::numeric_limits<juce::int64>::max() },
                                 1e300,
                                 -1e300,
                                 std::numeric_limits<double>::quiet_NaN(),
                                 std::numeric_limits<double>::infinity(),
                                 "nan",
                                 "-inf",
                                 repeated ("9", 100000),
                                 "-" + repeated ("9", 100000),
                                 repeated ("x", 100000),
                                 repeated (" ", 100000) + "1e" + repeated ("9", 1000),
                                 repeated ("9", 50000) + "/" + repeated ("9", 50000) };

    for (int version : { 0, 3, 4 })
    {
        for (const auto& h : values)
        {
            // Some values are 100000 characters long, so the label keeps only the first 24.
            const auto label = juce::String (version) + ": " + h.toString().substring (0, 24);
            auto bundle = hostileBundle (h, version);
            migrateToCurrent (bundle);
            const auto report = validateBundle (bundle);

            EXPECT_GT (report.fixedCount, 0) << label;
            EXPECT_GT (report.droppedCount, 0) << label;
            // A line stands for one fix or one drop, so a rule that logs without counting, or
            // counts without logging, breaks the sum.
            EXPECT_EQ (report.lines.size(), report.fixedCount + report.droppedCount) << label;

            // A repair whose result breaks a rule would surface here, for instance a default
            // outside the range that the rule allows.
            const auto again = validateBundle (bundle);
            EXPECT_TRUE (again.lines.isEmpty()) << label << "\n"
                                                << again.lines.joinIntoString ("\n");
        }
    }
}

TEST (HostileValueRepair, NanTextGivesEachRuleItsLine)
{
    auto bundle = hostileBundle ("nan", 4);
    const auto report = validateBundle (bundle);
    const juce::String nonNumeric (": non-numeric or non-finite -> default");
    const juce::String pad ("pads/bank[0]/pad[0]");
    const juce::String seg ("sequencer/segments/segment[0]");

    // The list comes to 116 lines, 63 of them for the missing host parameter slots 2 to 64. Some
    // properties that also hold "nan", such as bankIndex, activeSegment and effectType, have no
    // line.
    juce::StringArray expected;
    expected.add ("projectState/masterMixGain" + nonNumeric);
    expected.add ("pads/activeBank" + nonNumeric);
    for (const auto* p : { "channelAssignment", "mixGroup", "startPoint", "endPoint", "pitch", "volume", "pan" })
        expected.add (pad + "/" + p + nonNumeric);
    // Index 1 comes before index 0, as events 2, 1, 0 do below. That is the order of a backwards
    // walk, in which removing a child does not shift the ones still to be visited.
    expected.add (pad + "/regions[1]/regionColorIndex" + nonNumeric);
    expected.add (pad + "/regions[0]: region range invalid (needs 0 <= start < end <= 1)");
    expected.add (pad + "/cuePoints[0]: cuePosition invalid");
    expected.add (pad + "/effectChain/effectSlot[0]/wetDry" + nonNumeric);
    expected.add ("pads/bank[0]/multiMode/multiSourcePad" + nonNumeric);
    // The topping-up is reported before the repair of instance 0, and the seven new instances get
    // no lines of their own.
    expected.add ("pads/bank[0]/multiMode: multiInstance children topped up 1 -> 8");
    expected.add ("pads/bank[0]/multiMode/multiInstance[0]/startPoint" + nonNumeric);
    expected.add ("pads/bank[0]/multiMode/multiInstance[0]/pitch" + nonNumeric);
    expected.add (seg + "/lengthBars" + nonNumeric);
    expected.add (seg + "/swing" + nonNumeric);
    expected.add (seg + "/timeSignature: unparseable -> 4/4");
    expected.add (seg + "/events[2]/gateLength" + nonNumeric);
    expected.add (seg + "/events[2]/pitchOffset" + nonNumeric);
    expected.add (seg + "/events[2]/velocity" + nonNumeric);
    expected.add (seg + "/events[1]: tick out of range");
    expected.add (seg + "/events[0]: eventPad out of range");
    expected.add ("songs/song[0]/steps/step[0]/bpmOverride: non-finite -> default");
    expected.add ("songs/song[0]/steps/step[0]/transposeOverride" + nonNumeric);
    expected.add ("mixes/mix[0]: mixCaptured absent -> false");
    expected.add ("mixes/mix[0]/mixFx[0]/effectSlot[0]/wetDry" + nonNumeric);
    expected.add ("groups/group[0]: groupIndex out of range");
    expected.add ("channelEffects[0]/channelIndex" + nonNumeric);
    expected.add ("channelEffects[0]/effectSlot[0]/wetDry" + nonNumeric);
    expected.add ("masterEffects/effectSlot[0]/wetDry" + nonNumeric);
    // One property yields two lines: wetDry first gets its default, then the reverb rule overrides
    // that with 1.0.
    expected.add ("masterEffects/effectSlot[0]: reverb wetDry forced to 1.0");
    for (const auto* p : { "turntableSelectedPad", "crossfaderPosition", "turntableUpfaderCh1", "turntableUpfaderCh2", "crossfaderCurve",
                           "eqCh0Hi", "eqCh0Mid", "eqCh0Low", "eqCh1Hi", "eqCh1Mid", "eqCh1Low" })
        expected.add (juce::String ("turntable/") + p + nonNumeric);
    expected.add ("metadata/bpm: non-finite -> default");
    expected.add ("hostParams/slot[0]: slot out of range");
    expected.add ("hostParams/slot[1]/lastValue: non-numeric or non-finite -> 0");
    expected.add ("hostParams/slot[1]: half-mapped slot -> unmapped");
    for (int n = 2; n <= 64; ++n)
        expected.add ("hostParams: missing slot " + juce::String (n) + " -> unmapped");
    expected.add ("settings: present but embedSettings is false");
    expected.add ("manifest/engineRate: " + realText (1e300) + " -> 0");
    expected.add ("manifest/tulo:A:1: channels out of range");
    expected.add ("manifest/tulo:A:1: lengthSamples out of range"); // the repaired rate bounds the length

    EXPECT_EQ (report.lines.joinIntoString ("\n"), expected.joinIntoString ("\n"));
}
