/*
 * Checks the memory and sequence budget of a project: how many words each pad takes, which sounds
 * make up the kit, the low and full states, the readout text, and the bytes used by segments and
 * songs. Fixtures build a project tree, and a length function supplies pad lengths in place of
 * real audio. The sequence tests go further and compare the budget's two bounds with a real
 * encoding of the same project. That makes the serializer the reference: a change to the encoded
 * format has to reach the budget as well.
 */
#include "diskimage/SpModeBudget.h"
#include "diskimage/import/DiskImport.h"
#include "state/Identifiers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tulo::project::SpModeBudget
{
namespace
{
    struct BudgetFixture
    {
        juce::ValueTree project { ids::projectState };
        std::map<int, PadLengthInfo> lengths;

        BudgetFixture() { project.appendChild (sp1200::buildEmptyPadsTree(), nullptr); }

        // Pads are numbered 0 to 31 in rows of eight, so pad 31 is row 3, column 7. The returned
        // ValueTree is a handle to the shared node, so setting a property on it changes the
        // project.
        juce::ValueTree pad (int n) { return sp1200::padNodeAt (project.getChildWithName (ids::pads), n / 8, n % 8); }

        // A pad needs both parts to count: the sample id on its node and a length in the map.
        // Length 0 stands for a sample whose length is not known.
        juce::ValueTree givePad (int n, int length, double rate = spRate)
        {
            auto node = pad (n);
            node.setProperty (ids::sampleId, "sample-" + juce::String (n), nullptr);
            lengths[n] = { length, rate };
            return node;
        }

        LengthFunction lengthFunction()
        {
            // The lambda looks the length up when called, so pads given later are seen too. It
            // holds a pointer to the fixture, which must outlive it.
            return [this] (int n)
            {
                const auto found = lengths.find (n);
                return found != lengths.end() ? found->second : PadLengthInfo {};
            };
        }
    };

    // Sounds built from bare sample counts, without label, for tests that look at sizes alone.
    sp1200::KitSoundList kitOf (std::vector<int> samples)
    {
        sp1200::KitSoundList list;
        for (const auto n : samples)
            list.sounds.push_back ({ n, nullptr, {} });
        return list;
    }

    // The budget of a project without segments or songs, the same figures that
    // EmptySequenceLeaves36460BytesFree measures. Memory tests pass it so that the sequence does
    // not influence the status.
    const SequenceBudget emptySequence { 660, 37120, true, true };

    struct EventSpec
    {
        // The constructor lets short brace lists such as { 0, 40 } stand for a full-velocity
        // event. The optional values keep "not set" apart from 0.0, because an offset of zero is
        // still written to the event node.
        EventSpec (int padNumber, int atTick, double level = 1.0, std::optional<double> offset = {}, std::optional<double> captured = {})
            : pad (padNumber), tick (atTick), velocity (level), pitchOffset (offset), capturedBase (captured)
        {
        }
        int pad, tick;
        double velocity;
        std::optional<double> pitchOffset, capturedBase;
    };

    /** A project's sequencer and songs, built as the editors leave them. */
    struct SequenceProject : BudgetFixture
    {
        juce::ValueTree segmentsNode { ids::segments };
        juce::ValueTree songsNode { ids::songs };

        // The base constructor has already added the pads. Both nodes are attached here and kept
        // as handles, so what segment() and song() append later lands in the live project.
        SequenceProject()
        {
            juce::ValueTree sequencer (ids::sequencer);
            sequencer.appendChild (segmentsNode, nullptr);
            project.appendChild (sequencer, nullptr);
            project.appendChild (songsNode, nullptr);
        }

        juce::ValueTree segment (int index, const std::vector<EventSpec>& events, const juce::String& timeSignature = "4/4", int bars = 1)
        {
            juce::ValueTree node (ids::segment);
            node.setProperty (ids::index, index, nullptr);
            node.setProperty (ids::timeSignature, timeSignature, nullptr);
            node.setProperty (ids::lengthBars, bars, nullptr);
            node.appendChild (juce::ValueTree (ids::events), nullptr);
            segmentsNode.appendChild (node, nullptr);
            addEvents (node, events);
            return node;
        }

        // Events are appended in the order given, without sorting, so a case can hand over ticks
        // out of order. It is static because the edit test calls it on a segment that already has
        // events.
        static void addEvents (juce::ValueTree segmentNode, const std::vector<EventSpec>& events)
        {
            auto list = segmentNode.getChildWithName (ids::events);
            for (const auto& e : events)
            {
                juce::ValueTree event (ids::event);
                event.setProperty (ids::eventPad, e.pad, nullptr);
                event.setProperty (ids::tick, e.tick, nullptr);
                event.setProperty (ids::velocity, e.velocity, nullptr);
                // Left out entirely when absent, which is a different input from an offset of 0.0.
                if (e.pitchOffset.has_value())
                    event.setProperty (ids::pitchOffset, *e.pitchOffset, nullptr);
                if (e.capturedBase.has_value())
                    event.setProperty (ids::capturedBasePitch, *e.capturedBase, nullptr);
                list.appendChild (event, nullptr);
            }
        }

        struct StepSpec
        {
            StepSpec (int segment, int repeatCount, std::optional<double> tempo = {}) : segmentRef (segment), repeats (repeatCount), bpm (tempo) {}
            int segmentRef, repeats;
            std::optional<double> bpm;
        };

        void song (int index, const std::vector<StepSpec>& steps)
        {
            juce::ValueTree node (ids::song);
            node.setProperty (ids::index, index, nullptr);
            juce::ValueTree list (ids::steps);
            for (const auto& s : steps)
            {
                juce::ValueTree step (ids::step);
                step.setProperty (ids::segmentRef, s.segmentRef, nullptr);
                step.setProperty (ids::repeatCount, s.repeats, nullptr);
                // Without an override the step has no tempo of its own.
                if (s.bpm.has_value())
                    step.setProperty (ids::bpmOverride, *s.bpm, nullptr);
                list.appendChild (step, nullptr);
            }
            node.appendChild (list, nullptr);
            songsNode.appendChild (node, nullptr);
        }

        /** All 100 segments four bars long, each with `eventsPerSegment` events over every pad,
            some pitched, some softer. */
        void fillEverySegment (int eventsPerSegment)
        {
            for (int index = 0; index < 100; ++index)
            {
                std::vector<EventSpec> events;
                for (int k = 0; k < eventsPerSegment; ++k)
                {
                    // Adding the index shifts the pads from segment to segment: event 30 of
                    // segment 3 is on pad 33 % 32 = 1. Each fifth event is at half velocity.
                    EventSpec e { (k + index) % 32, k * 240, k % 5 == 0 ? 0.5 : 1.0 };
                    // Every seventh event gets an offset between -5 and 5; event 7, for example,
                    // gets 7 - 5 = 2.
                    if (k % 7 == 0)
                        e.pitchOffset = static_cast<double> (k % 11) - 5.0;
                    events.push_back (e);
                }
                segment (index, events, "4/4", 4);
            }
        }
    };

    /** The budget beside a full encoding of the region it measures: the same bounds, or both fail. */
    void expectBudgetMatchesEncoding (const juce::ValueTree& project, double tempo, const LengthFunction& lengths, bool fits, const char* what)
    {
        // Encodes the project in full and then measures the same inputs. The fits argument is the
        // outcome the case expects, so two results that agree but are both wrong still fail.
        const auto data = sequenceRegionData (project, tempo, lengths);
        sp1200::Bytes region;
        const auto written = sp1200::serializeSequenceRegion (data, region);
        const auto budget = sequenceBudget (project, tempo, lengths);
        EXPECT_EQ (written.ok, fits) << what << ": " << written.message;
        EXPECT_TRUE (budget.valid) << what;
        EXPECT_EQ (budget.fits, written.ok) << what;
        if (written.ok)
        {
            // The first two words of the region are addresses, so the base is taken off to get
            // offsets. The second one points one byte below songsStart, hence the + 1.
            EXPECT_EQ (budget.segmentsEnd, sp1200::readWord (region.data(), 0) - sp1200::sequence::baseAddress) << what;
            EXPECT_EQ (budget.songsStart, sp1200::readWord (region.data(), 2) - sp1200::sequence::baseAddress + 1) << what;
        }
        else
        {
            // When the encoding fails, the budget puts both bounds at the end of the region, which
            // leaves zero bytes free between them.
            EXPECT_EQ (budget.segmentsEnd, sp1200::sequence::regionBytes) << what;
            EXPECT_EQ (budget.songsStart, sp1200::sequence::regionBytes) << what;
        }
    }
} // namespace

TEST (SpModeBudgetTest, RateAndPitchConversionsRoundAsTheDiskCounts)
{
    EXPECT_DOUBLE_EQ (pitchRatioFromSemitones (12.0), 2.0);
    EXPECT_DOUBLE_EQ (pitchRatioFromSemitones (-12.0), 0.5);
    // Pitch is clamped to 120 semitones, ten octaves, so the ratio stops at 1,024. An infinite
    // pitch counts as none.
    EXPECT_DOUBLE_EQ (pitchRatioFromSemitones (200.0), 1024.0);
    EXPECT_DOUBLE_EQ (pitchRatioFromSemitones (0.0), 1.0);
    EXPECT_DOUBLE_EQ (pitchRatioFromSemitones (std::numeric_limits<double>::infinity()), 1.0);

    // The first function goes from disk samples to the engine rate, 44,100 * 44,100 / 26,040 =
    // 74,685.48, and the second goes the other way. At 26,040.3 Hz both leave the count alone,
    // following the same half-hertz rule as the sound conversion.
    EXPECT_EQ (engineSamplesToRate (44100, 44100.0), 74685);
    EXPECT_EQ (engineToSpSamples (44100, 44100.0), 26040);
    EXPECT_EQ (engineSamplesToRate (44100, 26040.3), 44100);
    EXPECT_EQ (engineToSpSamples (44100, 26040.3), 44100);
    EXPECT_EQ (engineToSpSamples (0, 44100.0), 0);
}

TEST (SpModeBudgetTest, PadMemoryFollowsRegionAndPitch)
{
    BudgetFixture f;
    auto pad = f.givePad (0, 1000);
    // Half of 1,000 frames is 500 words, and an octave up halves that to 250.
    pad.setProperty (ids::startPoint, 0.25, nullptr);
    pad.setProperty (ids::endPoint, 0.75, nullptr);
    const auto length = f.lengthFunction();
    EXPECT_EQ (padMemoryUse (pad, length, 0).spSamples, 500);
    EXPECT_EQ (padMemoryUse (pad, length, 0).state, PadMemoryUse::takesWords);

    pad.setProperty (ids::turntableCleanPitch, 12.0, nullptr);
    EXPECT_EQ (padMemoryUse (pad, length, 0).spSamples, 250);

    // Just 3 of the 1,000 frames remain, too few to become a sound, so the pad takes no memory.
    pad.setProperty (ids::endPoint, 0.25 + 3.0 / 1000.0, nullptr);
    EXPECT_EQ (padMemoryUse (pad, length, 0).state, PadMemoryUse::none);

    // Without a length function a pad with a sample still reports that it takes words. A pad
    // without a sample takes none.
    EXPECT_EQ (padMemoryUse (pad, {}, 0).state, PadMemoryUse::takesWords);
    EXPECT_EQ (padMemoryUse (f.pad (1), length, 1).state, PadMemoryUse::none);

    auto unknown = f.givePad (2, 0);
    EXPECT_EQ (padMemoryUse (unknown, length, 2).state, PadMemoryUse::unknownLength);

    auto instrument = f.givePad (3, 1000);
    // An instrument child turns the pad's use off, although it has a sample id and a known length.
    instrument.appendChild (juce::ValueTree (ids::padInstrument), nullptr);
    EXPECT_EQ (padMemoryUse (instrument, length, 3).state, PadMemoryUse::none);
}

TEST (SpModeBudgetTest, FarDownPitchedLongPadSaturatesAndNeverFits)
{
    BudgetFixture f;
    // 2,000,000,000 frames at 192 kHz are 271,250,000 at the disk rate, and ten octaves down
    // multiply that by 1,024 to about 277.8 billion. That is far beyond an int, so the count stops
    // at the largest one.
    auto pad = f.givePad (0, 2000000000, 192000.0);
    pad.setProperty (ids::turntableCleanPitch, -120.0, nullptr);
    const auto use = padMemoryUse (pad, f.lengthFunction(), 0);
    EXPECT_EQ (use.spSamples, std::numeric_limits<int>::max());

    const auto kit = sp1200::collectPadFiles (f.project, f.lengthFunction(), -1);
    const auto status = memoryStatus (true, kit, emptySequence);
    EXPECT_EQ (status.status, 2);
    EXPECT_EQ (status.remainingSeconds, 0.0);
    EXPECT_EQ (status.longestSeconds, 0.0);

    // Many saturated pads must not wrap round to room to spare either.
    auto many = kitOf (std::vector<int> (32, std::numeric_limits<int>::max()));
    EXPECT_EQ (memoryStatus (true, many, emptySequence).remainingSeconds, 0.0);
}

TEST (SpModeBudgetTest, KitListLabelsPadsAndLeavesOutTheExcludedOne)
{
    BudgetFixture f;
    f.givePad (0, 1000);
    f.givePad (31, 2000);
    // Pad 5 has a sample of unknown length. It is left out of the sounds but sets anyUnknown, so a
    // caller can tell that the list is incomplete.
    f.givePad (5, 0);
    auto kit = sp1200::collectPadFiles (f.project, f.lengthFunction(), -1);
    ASSERT_EQ (kit.sounds.size(), 2u);
    EXPECT_EQ (kit.sounds[0].label, "A1");
    EXPECT_EQ (kit.sounds[1].label, "D8");
    EXPECT_EQ (kit.sounds[1].spSamples, 2000);
    EXPECT_TRUE (kit.anyUnknown);

    // The last argument names a pad to leave out; -1 leaves out none.
    kit = sp1200::collectPadFiles (f.project, f.lengthFunction(), 31);
    ASSERT_EQ (kit.sounds.size(), 1u);
    EXPECT_EQ (kit.sounds[0].label, "A1");
    EXPECT_TRUE (sp1200::collectPadFiles (f.project, {}, -1).sounds.empty());

    // A kept list is refilled from scratch: no sound or unknown length of the last call stays.
    sp1200::KitSoundList kept;
    sp1200::collectPadFilesInto (kept, f.project, f.lengthFunction(), -1);
    sp1200::collectPadFilesInto (kept, f.project, f.lengthFunction(), 0);
    ASSERT_EQ (kept.sounds.size(), 1u);
    EXPECT_EQ (kept.sounds[0].label, "D8");
    EXPECT_TRUE (kept.anyUnknown);
    sp1200::collectPadFilesInto (kept, f.project, {}, -1);
    EXPECT_TRUE (kept.sounds.empty());
    EXPECT_FALSE (kept.anyUnknown);
}

TEST (SpModeBudgetTest, StatusTurnsLowThenFullInOriginalMode)
{
    // Four Original segments hold 262,120 words; a tenth of that is the low mark.
    struct Case
    {
        std::vector<int> sounds;
        int status;
    };
    // Each of these sounds occupies 10 words more than its samples. In the second case that makes
    // 235,868 + 40 = 235,908 words, leaving 26,212, exactly a tenth and not yet low. Two samples
    // more tip it over. The last case has 262,196 samples, more than the memory holds even before
    // the extra words.
    const Case cases[] = {
        { { 60000 }, 0 },
        { { 65520, 65520, 65520, 39308 }, 0 }, // 26,212 words left
        { { 65520, 65520, 65520, 39310 }, 1 }, // 26,210 words left
        { { 65524, 65524, 65524, 65524, 100 }, 2 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (memoryStatus (false, kitOf (c.sounds), emptySequence).status, c.status) << c.sounds.size();

    const auto full = memoryStatus (false, kitOf ({ 65524, 65524, 65524, 65524, 100 }), emptySequence);
    EXPECT_EQ (full.remainingSeconds, 0.0);

    // The sequence can set the status by itself. With 1,000 samples the sounds have plenty of
    // room, yet 3,711 free bytes, one below a tenth of 37,120, already read as low.
    const SequenceBudget crowded { 660, 660 + 3711, true, true };
    EXPECT_EQ (memoryStatus (true, kitOf ({ 1000 }), crowded).status, 1);
    const SequenceBudget threeThousandFree { 660, 660 + 3000, true, true };
    EXPECT_EQ (memoryStatus (true, kitOf ({ 1000 }), threeThousandFree).status, 1);
    // A sequence that does not fit makes the status full, however small the kit is.
    const SequenceBudget failed { 37120, 37120, false, true };
    EXPECT_EQ (memoryStatus (true, kitOf ({ 1000 }), failed).status, 2);
}

TEST (SpModeBudgetTest, EmptySequenceLeaves36460BytesFree)
{
    BudgetFixture f;
    const auto budget = sequenceBudget (f.project, 120.0, f.lengthFunction());
    EXPECT_TRUE (budget.valid);
    EXPECT_TRUE (budget.fits);
    EXPECT_EQ (budget.segmentsEnd, 660);
    EXPECT_EQ (budget.songsStart, 37120);
    EXPECT_EQ (budget.songsStart - budget.segmentsEnd, 36460);
}

TEST (SpModeBudgetTest, SequenceBudgetCountsOnlySegmentsWithEvents)
{
    BudgetFixture f;
    f.givePad (0, 1000);
    juce::ValueTree sequencer (ids::sequencer);
    juce::ValueTree segments (ids::segments);
    for (int index = 0; index < 2; ++index)
    {
        juce::ValueTree segment (ids::segment);
        segment.setProperty (ids::index, index, nullptr);
        juce::ValueTree events (ids::events);
        // Segment 0 keeps an empty event list and must add no bytes. The event in segment 1 has no
        // velocity or pitch, so it fits in one byte.
        if (index == 1)
        {
            juce::ValueTree event (ids::event);
            event.setProperty (ids::eventPad, 0, nullptr);
            event.setProperty (ids::tick, 0, nullptr);
            events.appendChild (event, nullptr);
        }
        segment.appendChild (events, nullptr);
        segments.appendChild (segment, nullptr);
    }
    sequencer.appendChild (segments, nullptr);
    f.project.appendChild (sequencer, nullptr);

    const auto budget = sequenceBudget (f.project, 0.0, f.lengthFunction());
    EXPECT_TRUE (budget.fits);
    // One segment body: four header bytes, a time token, the event and the end byte.
    EXPECT_EQ (budget.segmentsEnd, 660 + 7);
}

TEST (SpModeBudgetTest, ReadoutTextAndLongestFittingSound)
{
    // Times are cut to tenths, not rounded, so 9.87 reads 9.8 and the text does not promise more
    // than there is. The longest sound is added when it differs from the total, and negative time
    // reads as zero.
    EXPECT_EQ (memoryReadoutText (9.87, 9.87), "Memory 9.8s");
    EXPECT_EQ (memoryReadoutText (9.87, 2.51), "Memory 9.8s/2.5s");
    EXPECT_EQ (memoryReadoutText (-1.0, 0.0), "Memory 0.0s");
    EXPECT_EQ (memoryReadoutText (5.04, 2.19), "Memory 5.0s/2.1s");
    EXPECT_EQ (memoryReadoutText (3.0, 3.0), "Memory 3.0s");

    // A free block of n words in the last segment, the others filled to the brim. Allocations
    // are even, so free blocks are too; an empty segment offers 65,530 words.
    const auto withFreeBlock = [] (int freeWords)
    {
        std::vector<sp1200::KitSound> sounds;
        for (int k = 0; k < 3; ++k)
            sounds.push_back ({ 65520, nullptr, {} });
        // A sound of even length takes 10 words more than its samples. For a free block of 10,
        // 65,510 samples take 65,520 of the 65,530 words.
        sounds.push_back ({ 65530 - freeWords - 10, nullptr, {} });
        return sounds;
    };
    // An odd length takes 9 words more: 65,521 + 9 fills an empty segment exactly. So a block of
    // 10 still holds one sample, and a block of 8 holds none.
    EXPECT_EQ (longestFittingSound (false, {}), 65521);
    EXPECT_EQ (longestFittingSound (false, withFreeBlock (10)), 1);
    EXPECT_EQ (longestFittingSound (false, withFreeBlock (8)), 0);
    EXPECT_EQ (sp1200::allocatedLengthFor (longestFittingSound (false, {})), 65530);
}
} // namespace tulo::project::SpModeBudget

namespace tulo::project::SpModeBudget
{
TEST (SpModeBudgetTest, MeasuredSequenceIsTheFullEncodingsToTheByte)
{
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        const char* what;
        std::function<void (SequenceProject&)> build;
        double tempo;
        bool fits;
    };
    const Case cases[] = {
        { "an empty project", [] (SequenceProject&) {}, 120.0, true },
        { "one segment", [] (SequenceProject& p)
          { p.givePad (0, 1000);
            p.segment (3, { { 0, 0 } }); },
          120.0, true },
        { "every segment busy", [] (SequenceProject& p)
          { for (int n = 0; n < 32; ++n)
                p.givePad (n, 1000 + n);
            p.fillEverySegment (48); },
          92.0, true },
        { "every segment full", [] (SequenceProject& p)
          { for (int n = 0; n < 32; ++n)
                p.givePad (n, 1000 + n);
            // 100 segments of 384 events are 38,400 events, more than the region has bytes, so
            // this cannot fit even at one byte each.
            p.fillEverySegment (384); },
          92.0, false },
        { "songs with repeats, dropped steps and tempos", [] (SequenceProject& p)
          { p.givePad (1, 500);
            p.segment (0, { { 1, 0 }, { 1, 960 } });
            p.segment (1, { { 1, 480 } });
            // Mixes a tempo override, a step with zero repeats, a reference to segment 120, which
            // is not built here, and a repeat count of 300.
            p.song (0, { { 0, 4, 133.0 }, { 1, 0, 90.0 }, { 120, 2 }, { 0, 300 } });
            p.song (4, {});
            p.song (7, { { 1, 1 } }); },
          120.0, true },
        { "an odd tempo", [] (SequenceProject& p)
          { p.segment (2, { { 4, 0 } });
            p.song (1, { { 2, 3 } }); },
          37.25, true },
        { "no tempo", [] (SequenceProject& p)
          { p.segment (2, { { 4, 0 } });
            p.song (1, { { 2, 3, 250.0 } }); },
          0.0, true },
        { "a tempo that is not a number", [nan] (SequenceProject& p)
          { p.segment (2, { { 4, 0 } });
            p.song (1, { { 2, 3, nan } }); },
          nan, true },
        { "pitched events that move the pitch base", [] (SequenceProject& p)
          { p.givePad (0, 1000).setProperty (ids::pitch, 3.0, nullptr);
            p.givePad (9, 1000).setProperty (ids::decayTime, 12, nullptr);
            // Captured pitches differ from the pad's own pitch and from each other, and some
            // events have an offset without a capture or the reverse, so the choice of pitch base
            // matters to the size.
            p.segment (0, { { 0, 0, 1.0, 0.0, 24.0 }, { 0, 40, 1.0, 2.5, 24.0 }, { 0, 80, 0.7, -1.0, 30.0 } });
            p.segment (1, { { 0, 0, 1.0, {}, 12.0 }, { 0, 40, 1.0, 9.0 }, { 9, 80, 1.0, 4.0, 20.0 } });
            p.segment (2, { { 0, 0, 1.0, -3.0 }, { 9, 13, 0.0 } }); },
          120.0, true },
        { "events out of order, off the clicks, silent or on empty pads", [] (SequenceProject& p)
          { p.givePad (2, 1000);
            // Tick 7,000 comes first and appears twice, 17 is off the clicks, pad 30 has no sample
            // and one event has velocity zero.
            p.segment (5, { { 2, 7000 }, { 2, 17 }, { 2, 0 }, { 30, 3000, 0.25 }, { 2, 5000, 0.0 }, { 2, 7000, 0.9 } }, "7/8", 3);
            p.segment (6, { { 2, 10, 0.0 } }); },
          120.0, true },
        { "a segment the reader could not take back", [] (SequenceProject& p)
          { std::vector<EventSpec> events;
            for (int k = 0; k < 4200; ++k)
                events.push_back ({ 1, k * 80 });
            p.segment (8, events, "4/4", 88); },
          120.0, false },
        { "two segments on one index", [] (SequenceProject& p)
          { p.segment (4, { { 1, 0 } });
            // Both segments claim index 4, which the encoder refuses, so the budget must report a
            // failure as well, even though the data is tiny.
            p.segment (4, { { 2, 0 } }); },
          120.0, false },
    };
    for (const auto& c : cases)
    {
        // A new project for each case keeps one case's segments and songs out of the next.
        SequenceProject p;
        c.build (p);
        expectBudgetMatchesEncoding (p.project, c.tempo, p.lengthFunction(), c.fits, c.what);
    }
}

TEST (SpModeBudgetTest, AnEditOfOneSegmentIsMeasuredAsTheFullEncodingMeasuresIt)
{
    struct Case
    {
        const char* what;
        std::function<void (juce::ValueTree segmentNode)> edit;
    };
    const Case cases[] = {
        { "events added, pitched and softer", [] (juce::ValueTree segmentNode)
          { SequenceProject::addEvents (segmentNode, { { 3, 20, 0.5, 6.0 }, { 3, 9000, 1.0, -7.0 }, { 4, 9000 } }); } },
        { "events taken away", [] (juce::ValueTree segmentNode)
          { segmentNode.getChildWithName (ids::events).removeAllChildren (nullptr); } },
        { "captured pitches that move the pitch base of every segment", [] (juce::ValueTree segmentNode)
          { auto events = segmentNode.getChildWithName (ids::events);
            // Changes one segment's events, yet the pitch base is shared, so the sizes of the
            // others can change as well.
            for (auto event : events)
                event.setProperty (ids::capturedBasePitch, 27.0, nullptr); } },
    };
    for (const auto& c : cases)
    {
        SequenceProject p;
        for (int n = 0; n < 32; ++n)
            p.givePad (n, 1000 + n);
        p.fillEverySegment (40);
        // Measuring before the edit matters: if any result were kept from this call, the second
        // measurement would have to notice the change to still match a full encoding.
        const auto before = sequenceBudget (p.project, 92.0, p.lengthFunction());
        ASSERT_TRUE (before.fits) << c.what;

        // Segments are appended in index order, so child 17 is segment 17.
        c.edit (p.segmentsNode.getChild (17));
        expectBudgetMatchesEncoding (p.project, 92.0, p.lengthFunction(), true, c.what);
        // The edit must really change the size; otherwise a stale result would pass the comparison
        // above.
        EXPECT_NE (sequenceBudget (p.project, 92.0, p.lengthFunction()).segmentsEnd, before.segmentsEnd) << c.what;
    }
}
} // namespace tulo::project::SpModeBudget
