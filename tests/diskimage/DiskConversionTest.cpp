/*
 * Checks how project data turns into the coarser values a disk can hold, and that each loss is
 * counted in a report line. Small builders make the value trees for events, segments and the
 * sequencer, and each test passes them to one conversion step. The tests compare both the
 * converted values and the exact report text, so rewording a line breaks them. For pitch,
 * reportDecayLocks comes before reportEvents, because it settles the export base in the tuning
 * table they share.
 */
#include "diskimage/DiskConversion.h"
#include "diskimage/DiskLevels.h"
#include "state/Identifiers.h"

#include <gtest/gtest.h>

namespace tulo::sp1200
{
namespace
{
    // The two pitches are written only when given, so a test can tell an absent property from one
    // that is zero.
    juce::ValueTree eventNode (int pad, int tick, double velocity = 1.0, std::optional<double> pitchOffset = {},
                               std::optional<double> capturedBase = {})
    {
        juce::ValueTree event (ids::event);
        event.setProperty (ids::eventPad, pad, nullptr);
        event.setProperty (ids::tick, tick, nullptr);
        event.setProperty (ids::velocity, velocity, nullptr);
        if (pitchOffset.has_value())
            event.setProperty (ids::pitchOffset, *pitchOffset, nullptr);
        if (capturedBase.has_value())
            event.setProperty (ids::capturedBasePitch, *capturedBase, nullptr);
        return event;
    }

    // The defaults give a straight 4/4 bar, which is 96 clicks long, so a test names only what it
    // varies.
    juce::ValueTree segmentNode (int index, std::vector<juce::ValueTree> events, double swing = 50.0,
                                 juce::String timeSignature = "4/4", int lengthBars = 1)
    {
        juce::ValueTree segment (ids::segment);
        segment.setProperty (ids::index, index, nullptr);
        segment.setProperty (ids::swing, swing, nullptr);
        segment.setProperty (ids::timeSignature, timeSignature, nullptr);
        segment.setProperty (ids::lengthBars, lengthBars, nullptr);
        juce::ValueTree list (ids::events);
        for (auto& e : events)
            list.appendChild (e, nullptr);
        segment.appendChild (list, nullptr);
        return segment;
    }

    juce::ValueTree sequencerOf (std::vector<juce::ValueTree> segments)
    {
        juce::ValueTree sequencer (ids::sequencer);
        juce::ValueTree list (ids::segments);
        for (auto& s : segments)
            list.appendChild (s, nullptr);
        sequencer.appendChild (list, nullptr);
        return sequencer;
    }

    /** Pad 0's slot holds a sound tuned to `base`. */
    KitTuningTable tableWithPad0 (int base, bool decay = false)
    {
        KitTuningTable table;
        // The table is indexed by disk slot, not by pad number, so the pad has to be mapped first.
        const auto slot = static_cast<size_t> (diskSlotForPad (0));
        table.loaded[slot] = true;
        table.baseTuning[slot] = base;
        table.decayMode[slot] = decay;
        return table;
    }

    bool hasLine (const juce::StringArray& report, const juce::String& line) { return report.contains (line); }

    // Returns the whole line that starts with the label, so a failed comparison shows the count
    // that was found. Without such a line it returns an empty string.
    juce::String counterLine (const juce::StringArray& report, const juce::String& label)
    {
        for (const auto& line : report)
            if (line.startsWith (label))
                return line;
        return {};
    }
} // namespace

TEST (DiskConversionTest, PadTuningRoundsClampsAndChoosesDecayOrTune)
{
    struct Case
    {
        double pitch;
        int decayTime;
        int semitones;
        bool hasFraction, useDecay, decayConflict;
    };
    // Halves round away from zero, so -2.5 gives -3, and 70 is clamped to 64 without counting as a
    // fraction. A decay time of 31 leaves decay off. With 20, decay is used at pitch 0, but at
    // pitch 3 the tuning wins and a conflict is flagged. A pitch that is not a number reads as 0.
    const Case cases[] = {
        { 2.4, 31, 2, true, false, false },
        { -2.5, 31, -3, true, false, false },
        { 70.0, 31, 64, false, false, false },
        { 0.0, 20, 0, false, true, false },
        { 3.0, 20, 3, false, false, true },
        { std::nan (""), 31, 0, false, false, false },
    };
    for (const auto& c : cases)
    {
        juce::ValueTree pad (ids::pad);
        pad.setProperty (ids::pitch, c.pitch, nullptr);
        pad.setProperty (ids::decayTime, c.decayTime, nullptr);
        const auto tuning = readPadTuning (pad);
        EXPECT_EQ (tuning.semitones, c.semitones) << c.pitch;
        EXPECT_EQ (tuning.hasFraction, c.hasFraction) << c.pitch;
        EXPECT_EQ (tuning.useDecay, c.useDecay) << c.pitch;
        EXPECT_EQ (tuning.decayConflict, c.decayConflict) << c.pitch;
    }

    juce::ValueTree cents (ids::pad);
    // Fine tuning alone also counts as a fraction, even with no pitch set.
    cents.setProperty (ids::finePitchCents, 12.0, nullptr);
    EXPECT_TRUE (readPadTuning (cents).hasFraction);
    // A pad without a decay time reads as 31, the value that leaves decay off.
    EXPECT_EQ (readPadTuning (juce::ValueTree (ids::pad)).decayTime, 31);
}

TEST (DiskConversionTest, ExportBaseCoversMostCapturedPitchesAndClampsTheRest)
{
    auto table = tableWithPad0 (0);
    juce::StringArray report;
    // The captured pitches are 0, 1, 2 and 20. A base of 0 suits the first three and leaves the
    // last out of reach.
    const auto sequencer = sequencerOf ({ segmentNode (0, { eventNode (0, 0, 1.0, 0.0, 0.0), eventNode (0, 40, 1.0, 0.0, 1.0),
                                                            eventNode (0, 80, 1.0, 0.0, 2.0), eventNode (0, 120, 1.0, 0.0, 20.0) }) });
    reportDecayLocks (sequencer, table, report);
    const auto slot = static_cast<size_t> (diskSlotForPad (0));
    EXPECT_EQ (table.exportBase[slot], 0);

    const auto segments = reportEvents (sequencer, report, &table, nullptr);
    ASSERT_EQ (segments.size(), 1u);
    ASSERT_EQ (segments[0].events.size(), 4u);
    // The pitch 20 above the base is stored as 7 + 16 = 23, and is the one event counted as
    // clamped.
    EXPECT_EQ (segments[0].events[3].param, (7 + 16) & 0xFF);
    EXPECT_EQ (counterLine (report, "Pitch clamped: "), "Pitch clamped: 1");

    // With no events to choose a base from, the sound's own tuning is used, cut from 20 to 15.
    auto unmarked = tableWithPad0 (20);
    reportDecayLocks (sequencerOf ({}), unmarked, report);
    EXPECT_EQ (unmarked.exportBase[slot], 15);
}

TEST (DiskConversionTest, CapturedPitchOnADecaySoundIsCountedAsLostLock)
{
    auto table = tableWithPad0 (0, true);
    juce::StringArray report;
    // The third event has a captured pitch too, but at velocity 0 it is not counted, so the total
    // is 2 and not 3.
    reportDecayLocks (sequencerOf ({ segmentNode (0, { eventNode (0, 0, 1.0, {}, 3.0), eventNode (0, 40, 1.0, {}, 5.0),
                                                       eventNode (0, 80, 0.0, {}, 5.0) }) }),
                      table, report);
    EXPECT_TRUE (hasLine (report, "DK locks lost: 2"));
}

TEST (DiskConversionTest, TicksSnapToClicks)
{
    juce::StringArray report;
    // A click is 40 ticks. Tick 60 is 1.5 clicks and rounds up to 2, while 59 is just under and
    // rounds down to 1. These two are counted as snapped; 0 and 40 fall on a click.
    const auto segments = reportEvents (sequencerOf ({ segmentNode (0, { eventNode (0, 0), eventNode (0, 40), eventNode (0, 60), eventNode (0, 59) }) }),
                                        report, nullptr, nullptr);
    ASSERT_EQ (segments[0].events.size(), 4u);
    std::vector<int> clicks;
    for (const auto& e : segments[0].events)
        clicks.push_back (e.click);
    EXPECT_EQ (clicks, (std::vector<int> { 0, 1, 1, 2 })); // stable: 59 stays after 40
    EXPECT_TRUE (hasLine (report, "Events snapped: 2"));
}

TEST (DiskConversionTest, VelocityBecomesFlagOrLevelNibble)
{
    struct Case
    {
        double velocity;
        bool written, flag, hasParam;
        int nibble;
        bool clamped;
    };
    // Full velocity needs neither flag nor level, and 220 / 255 is expressed by the flag alone.
    // Other levels go into the parameter: 0.5 becomes 13, and 0.001 is raised to 2 and counted as
    // clamped. At 0.00001 the event is left out and counted as lost.
    const Case cases[] = {
        { 0.00001, false, false, false, 0, false },
        { 1.0, true, false, false, 0, false },
        { 220.0 / 255.0, true, true, false, 0, false },
        { 0.5, true, false, true, 13, false },
        { 0.001, true, false, true, 2, true },
    };
    for (const auto& c : cases)
    {
        juce::StringArray report;
        const auto segments = reportEvents (sequencerOf ({ segmentNode (0, { eventNode (0, 0, c.velocity) }) }), report, nullptr, nullptr);
        ASSERT_EQ (segments[0].events.size(), c.written ? 1u : 0u) << c.velocity;
        EXPECT_EQ (hasLine (report, "Velocity lost: 1"), ! c.written) << c.velocity;
        EXPECT_EQ (hasLine (report, "Level clamped: 1"), c.clamped) << c.velocity;
        // A lost event leaves the list empty, so reading its first entry would be out of range.
        if (! c.written)
            continue;
        const auto& e = segments[0].events[0];
        EXPECT_EQ (e.flag, c.flag) << c.velocity;
        EXPECT_EQ (e.hasParam, c.hasParam) << c.velocity;
        if (c.hasParam)
        {
            // The level sits in the upper four bits of the parameter.
            EXPECT_EQ (e.param >> 4, c.nibble) << c.velocity;
        }
    }
}

TEST (DiskConversionTest, SwingAndTimeSignatureReadAsTheDiskHoldsThem)
{
    struct Case
    {
        double swing;
        juce::String timeSignature;
        int lengthBars;
        int swingCode, beats, clicks;
        bool snapped;
    };
    // A swing of 54 is code 1 exactly, while 55 and 56 also become code 1 but count as snapped.
    // Clicks are beats times 24 times bars, with the lower number of the signature ignored: 7/8
    // over two bars is 7 * 24 * 2 = 336. Beat counts of 0 and 300 fall back to 4, and a length of
    // 0 bars counts as one.
    const Case cases[] = {
        { 55.0, "4/4", 1, 1, 4, 96, true },
        { 50.0, "7/8", 2, 0, 7, 336, false },
        { 56.0, "0/4", 0, 1, 4, 96, true },
        { 54.0, "300/4", 1, 1, 4, 96, false },
        { 50.0, "", 1, 0, 4, 96, false },
    };
    for (const auto& c : cases)
    {
        juce::StringArray report;
        const auto segments = reportEvents (sequencerOf ({ segmentNode (3, {}, c.swing, c.timeSignature, c.lengthBars) }), report, nullptr, nullptr);
        ASSERT_EQ (segments.size(), 1u);
        EXPECT_EQ (segments[0].index, 3);
        EXPECT_EQ (segments[0].swingCode, c.swingCode) << c.swing;
        EXPECT_EQ (segments[0].beatsPerMeasure, c.beats) << c.timeSignature;
        EXPECT_EQ (segments[0].totalClicks, c.clicks) << c.timeSignature;
        EXPECT_EQ (hasLine (report, "Swing snapped: 1"), c.snapped) << c.swing;
        // Any swing other than straight is also reported as unpinned, whether or not it had to be
        // snapped.
        EXPECT_EQ (hasLine (report, "Swing unpinned: 1"), c.swingCode != 0) << c.swing;
    }
}

TEST (DiskConversionTest, SongTempoStepsAndRepeats)
{
    juce::ValueTree songs (ids::songs);
    juce::ValueTree song (ids::song);
    song.setProperty (ids::index, 2, nullptr);
    juce::ValueTree steps (ids::steps);
    // The tempo is set only when given, so a step without one differs from a step with a tempo of
    // 0.
    const auto addStep = [&steps] (int ref, int repeats, std::optional<double> bpm)
    {
        juce::ValueTree step (ids::step);
        step.setProperty (ids::segmentRef, ref, nullptr);
        step.setProperty (ids::repeatCount, repeats, nullptr);
        if (bpm.has_value())
            step.setProperty (ids::bpmOverride, *bpm, nullptr);
        steps.appendChild (step, nullptr);
    };
    // The first step's tempo overrides the 120 passed in and is clamped from 250 to 240. Later
    // tempos are compared with the 250 from before the clamp: 250.6 rounds to 251 and is lost,
    // while 250.4 rounds to 250 and is not counted.
    addStep (1, 0, 250.0);
    addStep (2, 3, 250.6);
    addStep (3, 1, 250.4);
    addStep (100, 1, {});
    addStep (4, 400, {});
    song.appendChild (steps, nullptr);
    songs.appendChild (song, nullptr);

    juce::StringArray report;
    const auto result = reportSongSteps (songs, 120.0, report);
    ASSERT_EQ (result.size(), 1u);
    EXPECT_EQ (result[0].index, 2);
    EXPECT_EQ (result[0].header[0], 240);
    // Repeats are written out as separate tokens. Zero repeats still gives one, 400 is cut to 255,
    // the step to segment 100 is dropped, and one closing token follows: 261 in all.
    ASSERT_EQ (result[0].tokens.size(), 1u + 3u + 1u + 255u + 1u);
    EXPECT_EQ (std::count (result[0].tokens.begin(), result[0].tokens.end(), 2), 3);
    EXPECT_EQ (std::count (result[0].tokens.begin(), result[0].tokens.end(), 4), 255);
    EXPECT_EQ (result[0].tokens.back(), 202);
    EXPECT_TRUE (hasLine (report, "Tempo clamped: 1"));
    EXPECT_TRUE (hasLine (report, "Step tempo lost: 1"));
    EXPECT_TRUE (hasLine (report, "Repeats exp: 2"));
    EXPECT_TRUE (hasLine (report, "Steps dropped: 1"));
}

TEST (DiskConversionTest, MixesStoreEightAndCountDefaultsAndLostOnes)
{
    juce::ValueTree mixes (ids::mixes);
    // Ten mixes, two more than are stored. The first covers 4 of 32 pads, so 28 take defaults. The
    // others have volume 1 and group 1 on every pad, and the seven of them that are stored are
    // counted as empty.
    for (int m = 0; m < 10; ++m)
    {
        juce::ValueTree mix (ids::mix);
        for (int pad = 0; pad < (m == 0 ? 4 : 32); ++pad)
        {
            juce::ValueTree padMix (ids::padMix);
            padMix.setProperty (ids::index, pad, nullptr);
            padMix.setProperty (ids::volume, m == 0 ? 0.5 : 1.0, nullptr);
            padMix.setProperty (ids::mixGroup, m == 0 ? 3 : 1, nullptr);
            mix.appendChild (padMix, nullptr);
        }
        mixes.appendChild (mix, nullptr);
    }
    juce::StringArray report;
    const auto stored = reportMixes (mixes, report);
    EXPECT_TRUE (hasLine (report, "Mixes dropped: 2"));
    EXPECT_TRUE (hasLine (report, "Mix pad dflt: 28"));
    EXPECT_TRUE (hasLine (report, "Empty mix lost: 7"));
    const auto slot = static_cast<size_t> (diskSlotForPad (0));
    // The level code sits above the low three bits, which hold the group counted from zero: group
    // 3 is stored as 2.
    EXPECT_EQ (stored[slot], (sp12::gainToLevelCode (0.5f) << 3) | 2);
    EXPECT_EQ (encodeMix (mixes.getChild (0)).defaultedSlots, 28);
}
} // namespace tulo::sp1200
