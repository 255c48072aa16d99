/*
 * Checks the comparisons that tell whether project data still equals what was imported from a
 * disk, and the step that gives mixes back their old records. Small builders make the value trees
 * and the 256 origin bytes, eight records of 32. matchOriginMixes takes the project's mixes, the
 * imported ones and those bytes, returns a new block and adds its remarks to the report. The last
 * test compares whole sequence regions as plain data instead of trees.
 */
#include "diskimage/OriginDiskReuse.h"
#include "state/Identifiers.h"

#include <gtest/gtest.h>

namespace tulo::sp1200
{
namespace
{
    // The captured base pitch is left off unless a value is given, because the comparisons treat a
    // missing property differently from a stored number.
    juce::ValueTree eventOf (int pad, int tick, std::optional<double> capturedBase = {})
    {
        juce::ValueTree event (ids::event);
        event.setProperty (ids::eventPad, pad, nullptr);
        event.setProperty (ids::tick, tick, nullptr);
        if (capturedBase.has_value())
            event.setProperty (ids::capturedBasePitch, *capturedBase, nullptr);
        return event;
    }

    juce::ValueTree segmentOf (std::vector<juce::ValueTree> events)
    {
        juce::ValueTree segment (ids::segment);
        juce::ValueTree list (ids::events);
        // A ValueTree node can have only one parent, so callers pass freshly made events.
        for (auto& e : events)
            list.appendChild (e, nullptr);
        segment.appendChild (list, nullptr);
        return segment;
    }

    /** A mix whose every pad plays at `volume`, so different volumes make different mixes. */
    juce::ValueTree mixOf (double volume)
    {
        juce::ValueTree mix (ids::mix);
        for (int pad = 0; pad < 4; ++pad)
        {
            juce::ValueTree padMix (ids::padMix);
            padMix.setProperty (ids::index, pad, nullptr);
            padMix.setProperty (ids::volume, volume, nullptr);
            padMix.setProperty (ids::mixGroup, 1, nullptr);
            mix.appendChild (padMix, nullptr);
        }
        return mix;
    }

    juce::ValueTree mixesOf (const std::vector<double>& volumes)
    {
        juce::ValueTree mixes (ids::mixes);
        for (const auto v : volumes)
            mixes.appendChild (mixOf (v), nullptr);
        return mixes;
    }

    /** Origin records: record r of `volumes` holds that mix's bytes, the others stay empty. */
    std::array<std::uint8_t, 256> originOf (const std::vector<std::pair<int, double>>& records)
    {
        std::array<std::uint8_t, 256> origin {};
        for (const auto& [r, volume] : records)
        {
            const auto bytes = encodeMix (mixOf (volume)).bytes;
            // Record r starts at byte 32 * r, so r must stay within 0 to 7; record 7 ends on byte
            // 255.
            std::copy (bytes.begin(), bytes.end(), origin.begin() + 32 * r);
        }
        return origin;
    }

    std::array<std::uint8_t, 32> recordOf (const std::array<std::uint8_t, 256>& mixes, int r)
    {
        std::array<std::uint8_t, 32> record {};
        std::copy (mixes.begin() + 32 * r, mixes.begin() + 32 * r + 32, record.begin());
        return record;
    }
} // namespace

TEST (OriginDiskReuseTest, PadsCompareWithinTolerance)
{
    juce::ValueTree imported (ids::pad);
    imported.setProperty (ids::startPoint, 0.25, nullptr);
    struct Case
    {
        double startPoint;
        bool same;
    };
    // A difference of 5e-7 passes and one of 1e-5 does not, so the tolerance lies between them.
    for (const auto& c : { Case { 0.25 + 5e-7, true }, Case { 0.25 + 1e-5, false }, Case { 0.25, true } })
    {
        // createCopy makes a deep copy. A plain assignment would refer to the same node, and
        // setting the property would change the imported pad too.
        auto pad = imported.createCopy();
        pad.setProperty (ids::startPoint, c.startPoint, nullptr);
        EXPECT_EQ (samePad (pad, imported), c.same) << c.startPoint;
    }
    auto withChain = imported.createCopy();
    withChain.appendChild (juce::ValueTree (ids::effectChain), nullptr);
    // An added effect chain does not make a pad differ, while a new name does.
    EXPECT_TRUE (samePad (withChain, imported));
    auto renamed = imported.createCopy();
    renamed.setProperty (ids::padName, "KICK", nullptr);
    EXPECT_FALSE (samePad (renamed, imported));
}

TEST (OriginDiskReuseTest, SegmentsCompareEventsByPosition)
{
    const auto imported = segmentOf ({ eventOf (0, 0), eventOf (1, 40) });
    EXPECT_TRUE (sameSegment (imported.createCopy(), imported));
    // The same two events in the other order do not match, because the first is compared with the
    // first.
    EXPECT_FALSE (sameSegment (segmentOf ({ eventOf (1, 40), eventOf (0, 0) }), imported));
    EXPECT_FALSE (sameSegment (segmentOf ({ eventOf (0, 0) }), imported));

    // Argument order matters: the project's event comes first, the imported one second. A captured
    // pitch found only on the imported side is accepted, but one found only on the project side
    // counts as a change.
    EXPECT_TRUE (sameEvent (eventOf (0, 0), eventOf (0, 0, 3.0)));
    EXPECT_FALSE (sameEvent (eventOf (0, 0, 3.0), eventOf (0, 0)));
    EXPECT_TRUE (sameEvent (eventOf (0, 0, 3.0), eventOf (0, 0, 3.0000001)));
    EXPECT_FALSE (sameEvent (eventOf (0, 0, 3.0), eventOf (0, 0, 4.0)));
}

TEST (OriginDiskReuseTest, SegmentTuningsHoldOnlyAtTheStoredTuning)
{
    KitTuningTable table;
    // The table is indexed by disk slot, not by pad, hence the conversion.
    const auto slot = static_cast<size_t> (diskSlotForPad (0));
    table.loaded[slot] = true;
    table.baseTuning[slot] = 20;
    table.exportBase[slot] = 15;
    EXPECT_TRUE (segmentTuningsHold (segmentOf ({ eventOf (0, 0) }), table)); // 20 held to 15
    EXPECT_TRUE (segmentTuningsHold (segmentOf ({ eventOf (0, 0, 15.2) }), table));
    // A captured 15.2 is close enough to the export base of 15, but 3.0 is a different tuning.
    EXPECT_FALSE (segmentTuningsHold (segmentOf ({ eventOf (0, 0, 3.0) }), table));
    EXPECT_TRUE (segmentTuningsHold (segmentOf ({ eventOf (5, 0, 3.0) }), table)); // pad not in the kit

    // In decay mode the captured pitch stops mattering, so the 3.0 refused above is now accepted.
    table.decayMode[slot] = true;
    EXPECT_TRUE (segmentTuningsHold (segmentOf ({ eventOf (0, 0, 3.0) }), table));
}

TEST (OriginDiskReuseTest, SongsAndMixesCompareTheirSteps)
{
    const auto songOf = [] (double bpm)
    {
        juce::ValueTree song (ids::song);
        juce::ValueTree steps (ids::steps);
        juce::ValueTree step (ids::step);
        step.setProperty (ids::segmentRef, 2, nullptr);
        step.setProperty (ids::bpmOverride, bpm, nullptr);
        steps.appendChild (step, nullptr);
        song.appendChild (steps, nullptr);
        return song;
    };
    // The two tempos differ by 5e-7, inside the tolerance; 0.1 bpm is a real change.
    EXPECT_TRUE (sameSong (songOf (120.0), songOf (120.0000005)));
    EXPECT_FALSE (sameSong (songOf (120.0), songOf (120.1)));
    EXPECT_TRUE (sameMix (mixOf (0.5), mixOf (0.5)));
    EXPECT_FALSE (sameMix (mixOf (0.5), mixOf (0.25)));
}

TEST (OriginDiskReuseTest, MixesKeepTheirRecordsAndChangedOnesTakeDeletedPlaces)
{
    const auto origin = originOf ({ { 0, 0.5 }, { 1, 0.25 }, { 2, 0.125 } });
    const auto imported = mixesOf ({ 0.5, 0.25, 0.125 });
    struct Case
    {
        const char* what;
        std::vector<double> project;
        std::vector<std::pair<int, double>> expected; // records that hold a mix; others zero
        juce::String line;
    };
    // In the second row 0.5 and 0.125 still match records 0 and 2. The 0.25 mix is gone, which
    // frees record 1, and the new 0.75 mix goes there rather than to the empty record 3. The
    // report line appears in the two rows where a mix has to be encoded anew.
    const Case cases[] = {
        { "unchanged", { 0.5, 0.25, 0.125 }, { { 0, 0.5 }, { 1, 0.25 }, { 2, 0.125 } }, {} },
        { "one deleted, one added", { 0.5, 0.125, 0.75 }, { { 0, 0.5 }, { 1, 0.75 }, { 2, 0.125 } }, "Mix pad dflt: 28" },
        { "two deleted", { 0.125 }, { { 2, 0.125 } }, {} },
        { "one added", { 0.5, 0.25, 0.125, 0.75 }, { { 0, 0.5 }, { 1, 0.25 }, { 2, 0.125 }, { 3, 0.75 } }, "Mix pad dflt: 28" },
    };
    for (const auto& c : cases)
    {
        juce::StringArray report;
        const auto out = matchOriginMixes (mixesOf (c.project), imported, origin, report);
        // Comparing the whole block also proves that the records of deleted mixes are zeroed.
        EXPECT_EQ (out, originOf (c.expected)) << c.what;
        EXPECT_EQ (report.joinIntoString ("|"), c.line) << c.what;
    }
}

TEST (OriginDiskReuseTest, ANinthMixFindsNoRecord)
{
    std::vector<std::pair<int, double>> records;
    std::vector<double> volumes;
    for (int r = 0; r < 8; ++r)
    {
        // The volumes run from 0.05 to 0.75 in steps of 0.1, so the eight mixes differ from each
        // other and from the 1.0 added later.
        records.push_back ({ r, 0.05 + 0.1 * r });
        volumes.push_back (0.05 + 0.1 * r);
    }
    const auto origin = originOf (records);
    auto project = volumes;
    project.push_back (1.0);
    juce::StringArray report;
    // All eight records are matched by their own mixes, so the ninth is left out and the block
    // comes back unchanged.
    EXPECT_EQ (matchOriginMixes (mixesOf (project), mixesOf (volumes), origin, report), origin);
    EXPECT_TRUE (report.contains ("Mixes dropped: 1"));
}

TEST (OriginDiskReuseTest, FilledRecordIsNotLiveAndImportedMixesMayBeFewer)
{
    auto origin = originOf ({ { 0, 0.5 }, { 1, 0.25 } });
    std::fill (origin.begin() + 32 * 2, origin.begin() + 32 * 3, std::uint8_t { 0x7F });
    juce::StringArray report;
    // A disk without sounds imports no mixes: every project mix is then unmatched.
    const auto out = matchOriginMixes (mixesOf ({ 0.5 }), mixesOf ({}), origin, report);
    // With nothing imported, records 0 and 1 count as given up: the project's mix takes the first
    // and the second is cleared.
    EXPECT_EQ (recordOf (out, 0), encodeMix (mixOf (0.5)).bytes);
    EXPECT_EQ (recordOf (out, 1), (std::array<std::uint8_t, 32> {}));
    // The 0x7F record does not count as a mix, so it is neither cleared nor reused.
    EXPECT_EQ (recordOf (out, 2), recordOf (origin, 2));
}

TEST (OriginDiskReuseTest, RegionsCompareEverythingButTheCanvas)
{
    SequenceData a;
    a.segmentsHighWater = 0x7000;
    a.segments.push_back ({ 1, 0x7194, 0, 0, 4, 96, { { 0, 3, false, 0x12, true } } });
    a.songs.push_back ({ 0, 0x8000, {}, { 1, 202 } });
    // The copy owns its vectors, so edits to b leave a alone. Each later b = a undoes the last
    // edit, so that one difference is tested at a time.
    auto b = a;
    b.canvas.assign (37120, 0xAA);
    EXPECT_TRUE (sameSequenceRegion (a, b));
    b.segments[0].events[0].param = 0x13;
    EXPECT_FALSE (sameSequenceRegion (a, b));
    b = a;
    b.storedMixes[5] = 1;
    EXPECT_FALSE (sameSequenceRegion (a, b));
    b = a;
    b.songs[0].tokens = { 2, 202 };
    EXPECT_FALSE (sameSequenceRegion (a, b));
}
} // namespace tulo::sp1200
