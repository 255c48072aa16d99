/*
 * Checks the reader and writer of the 37120-byte sequence region, from single tokens up to whole
 * regions. Two bounds, 100 segment pointers, 100 song pointers and 256 bytes of stored mixes come
 * first; segment bodies then grow up from offset 660 while songs grow down from the last byte. A
 * pointer is 0x6F00 plus the offset, so the last byte is 0xFFFF. Round trips go through serialized
 * and parsed, and damaged regions are laid down by hand. Parsed data keeps its bytes and pointers,
 * so writing it again edits the old region in place instead of packing a fresh one.
 */
#include "diskimage/SequenceRegion.h"

#include <gtest/gtest.h>

namespace tulo::sp1200
{
namespace
{
    SequenceEvent eventAt (int click, int slot, bool hasParam = false, std::uint8_t param = 0)
    {
        SequenceEvent e;
        e.click = click;
        e.slot = slot;
        e.hasParam = hasParam;
        e.param = param;
        return e;
    }

    // The default of 384 clicks is 0x0180, which shows up in encoded bodies as 0x80 followed by
    // 0x01. No pointer is set, since a fresh layout works out its own.
    SequenceSegment segmentOf (int index, std::vector<SequenceEvent> events, int totalClicks = 384)
    {
        SequenceSegment s;
        s.index = index;
        s.beatsPerMeasure = 4;
        s.totalClicks = totalClicks;
        s.events = std::move (events);
        return s;
    }

    SequenceSong songOf (int index, Bytes tokens, int tempo = 90)
    {
        SequenceSong s;
        s.index = index;
        // The tempo goes into the first header byte, so it must lie within 0 to 255 to survive the
        // cast.
        s.header[0] = static_cast<std::uint8_t> (tempo);
        s.tokens = std::move (tokens);
        return s;
    }

    Bytes serialized (const SequenceData& data)
    {
        Bytes bytes;
        const auto status = serializeSequenceRegion (data, bytes);
        // EXPECT_TRUE does not stop the test. A refused write leaves the buffer as it was, so the
        // caller then gets an empty one.
        EXPECT_TRUE (status.ok) << status.message;
        return bytes;
    }

    // A skipped segment or song does not fail the parse. The status stays ok and the loss shows
    // only in the report, so tests of damaged input have to pass one.
    SequenceData parsed (const Bytes& bytes, juce::StringArray* report = nullptr)
    {
        SequenceData data;
        const auto status = parseSequenceRegion (bytes, data, report);
        EXPECT_TRUE (status.ok) << status.message;
        return data;
    }

    /** A region whose segment pointers, high water and bodies are written by hand. */
    struct HandRegion
    {
        // A zero pointer marks an empty slot, so the parser looks only at the slots a test points
        // to. The songs' low-water word stays 0 here, and the parser accepts that.
        Bytes bytes = Bytes (sequence::regionBytes, 0);

        // The index runs from 0 to 99. Offset 660, the first byte after the tables, is written as
        // 0x6F00 + 660 = 0x7194.
        void pointSegment (int index, int offset) { writeWord (bytes.data(), static_cast<size_t> (4 + 2 * index), static_cast<std::uint16_t> (0x6F00 + offset)); }
        // A song's pointer names its highest byte, because the header and then the tokens are read
        // downwards from there.
        void pointSong (int index, int offset) { writeWord (bytes.data(), static_cast<size_t> (204 + 2 * index), static_cast<std::uint16_t> (0x6F00 + offset)); }
        void highWater (int offset) { writeWord (bytes.data(), 0, static_cast<std::uint16_t> (0x6F00 + offset)); }
        // There is no bounds check: the offset plus the body's length must not go past 37120.
        void put (int offset, const Bytes& body) { std::copy (body.begin(), body.end(), bytes.begin() + offset); }
    };
} // namespace

TEST (SequenceRegion, AWrongSizeIsRefused)
{
    SequenceData data;
    const auto status = parseSequenceRegion (Bytes (37119), data);
    EXPECT_FALSE (status.ok);
    EXPECT_EQ (status.message, "Not a sequence region: expected 37120 bytes, got 37119");
}

TEST (SequenceRegion, EventsEncodeAsTimeTokensFillersAndGroups)
{
    // Events are sorted by click, and those on one click keep their order. A time token holds the
    // click modulo 64 in its upper six bits, with bit 1 set when events follow. One token can
    // advance at most 63 clicks, so reaching 200 takes three fillers, 63 (0xFC), 126 (0xF8) and
    // 189 (0xF4), and then 200 modulo 64 = 8, which gives 8 * 4 + 2 = 0x22. The 0x80 bit marks the
    // last event of a group.
    const auto body = encodeSegmentBody (segmentOf (0, { eventAt (200, 9), eventAt (0, 1), eventAt (0, 2) }, 0x0180));
    EXPECT_EQ (body, (Bytes { 0x00, 4, 0x80, 0x01, 0x02, 1, 2 | 0x80, 0xFC, 0xF8, 0xF4, 0x22, 9 | 0x80, 0x01 }));

    auto withParam = segmentOf (0, { eventAt (5, 31, true, 0xF3) });
    withParam.events[0].flag = true;
    withParam.quantizeCode = 3;
    withParam.swingCode = 2;
    // The first byte is swing 2 in the high half and quantize 3 in the low half. In the event byte
    // 0x20 is the flag and 0x40 says that a parameter byte follows; click 5 gives 5 * 4 + 2 =
    // 0x16.
    EXPECT_EQ (encodeSegmentBody (withParam), (Bytes { 0x23, 4, 0x80, 0x01, 0x16, 31 | 0x20 | 0x40 | 0x80, 0xF3, 0x01 }));
    // Without events the body is still five bytes, the four header bytes and the end byte 0x01.
    EXPECT_EQ (encodeSegmentBody (segmentOf (0, {})), (Bytes { 0x00, 4, 0x80, 0x01, 0x01 }));
}

TEST (SequenceRegion, ClickPositionsAdvanceModulo64)
{
    HandRegion r;
    // Values 0, 60, 4 (60 + 8), 4 again (no advance).
    r.put (660, { 0, 4, 0, 1, 0x02, 0x80, 0xF2, 0x81, 0x12, 0x82, 0x12, 0x83, 0x01 });
    r.pointSegment (0, 660);
    // The body is 13 bytes long, and the high water marks where the last body ends.
    r.highWater (673);
    const auto data = parsed (r.bytes);
    ASSERT_EQ (data.segments.size(), 1u);
    std::vector<int> clicks;
    for (const auto& e : data.segments[0].events)
        clicks.push_back (e.click);
    EXPECT_EQ (clicks, (std::vector<int> { 0, 60, 68, 68 }));
}

TEST (SequenceRegion, FreshLayoutPacksBodiesUpAndSongsDown)
{
    SequenceData empty;
    const auto blank = serialized (empty);
    // With nothing stored, the high water names the first body byte and the low water the last
    // byte of the region.
    EXPECT_EQ (readWord (blank.data(), 0), 0x7194);
    EXPECT_EQ (readWord (blank.data(), 2), 0xFFFF);

    SequenceData data;
    data.segments.push_back (segmentOf (4, { eventAt (0, 1), eventAt (64, 2) })); // 10 bytes
    data.segments.push_back (segmentOf (2, { eventAt (0, 3) })); // 7 bytes
    data.songs.push_back (songOf (0, { 4, 2, 201 }));
    data.storedMixes[17] = 0x5A;
    const auto bytes = serialized (data);
    EXPECT_EQ (encodeSegmentBody (data.segments[0]).size(), 10u);
    // Bodies are packed in list order, not by index: segment 4 takes 10 bytes at 0x7194, and
    // segment 2 follows at 0x719E.
    EXPECT_EQ (readWord (bytes.data(), 4 + 2 * 4), 0x7194);
    EXPECT_EQ (readWord (bytes.data(), 4 + 2 * 2), 0x719E);
    EXPECT_EQ (readWord (bytes.data(), 0), 0x71A5);
    EXPECT_EQ (readWord (bytes.data(), 204), 0xFFFF);
    // Seven header bytes and three tokens take 10 bytes down from 0xFFFF. The low water is the
    // address just below them, 0xFFFF - 10 = 0xFFF5.
    EXPECT_EQ (readWord (bytes.data(), 2), 0xFFF5);
    EXPECT_EQ (bytes[404 + 17], 0x5A);

    const auto back = parsed (bytes);
    ASSERT_EQ (back.segments.size(), 2u);
    // The reader goes through the pointer table, so segments come back in index order although
    // segment 4 was written first.
    EXPECT_EQ (back.segments[0].index, 2);
    EXPECT_EQ (back.segments[1].events.size(), 2u);
    EXPECT_EQ (back.segments[1].events[1].click, 64);
    ASSERT_EQ (back.songs.size(), 1u);
    EXPECT_EQ (back.songs[0].tokens, (Bytes { 4, 2, 201 }));
    EXPECT_EQ (back.songs[0].header[0], 90);
    EXPECT_EQ (back.storedMixes[17], 0x5A);
}

TEST (SequenceRegion, ARegionOfOurOwnSurvivesPreservingUnchanged)
{
    SequenceData data;
    for (int i = 0; i < 5; ++i)
        data.segments.push_back (segmentOf (i * 7, { eventAt (0, i), eventAt (100 * i, 31 - i, true, static_cast<std::uint8_t> (0x30 + i)) }));
    data.songs.push_back (songOf (3, { 0, 7, 230, 9, 14, 202 }));
    data.songs.push_back (songOf (80, { 28, 221, 5 }, 140));
    const auto fresh = serialized (data);
    // The parsed data carries the old bytes and pointers, so this write takes the preserving path,
    // and not one byte may change.
    const auto again = serialized (parsed (fresh));
    EXPECT_EQ (again, fresh);
}

TEST (SequenceRegion, PreservingClearsDeletedPointersAndRefusesOverlap)
{
    // Each body is seven bytes long, so the three start at offsets 660, 667 and 674 with no gap
    // between them.
    SequenceData data;
    data.segments.push_back (segmentOf (0, { eventAt (0, 1) }));
    data.segments.push_back (segmentOf (1, { eventAt (0, 2) }));
    data.segments.push_back (segmentOf (2, { eventAt (0, 3) }));
    data.songs.push_back (songOf (0, { 0, 201 }));
    const auto fresh = serialized (data);

    auto deleted = parsed (fresh);
    deleted.segments.erase (deleted.segments.begin() + 1);
    const auto bytes = serialized (deleted);
    EXPECT_EQ (readWord (bytes.data(), 4 + 2), 0);
    // Deleting a segment clears its pointer word and leaves the old body bytes where they are, so
    // nothing from 660 on moves.
    EXPECT_TRUE (std::equal (bytes.begin() + 660, bytes.end(), fresh.begin() + 660));
    EXPECT_EQ (parsed (bytes).segments.size(), 2u);

    auto grown = parsed (fresh);
    // The event on click 10 adds a time token and an event byte. Segment 0 grows from 7 to 9 bytes
    // and would run from 660 into segment 1 at 667, and a preserving write does not move bodies to
    // make room.
    grown.segments[0].events.push_back (eventAt (10, 4));
    // A recognisable value shows that a refused write leaves the caller's buffer alone.
    Bytes untouched { 1 };
    const auto status = serializeSequenceRegion (grown, untouched);
    EXPECT_EQ (status.message, "Cannot serialize: segment 1 overlaps segment 0 in the region");
    EXPECT_EQ (untouched, Bytes { 1 });

    auto crossing = parsed (fresh);
    // Seven bytes from offset 37000 end at 37007. The song takes nine bytes down from 36000, so
    // its lowest byte is 35992, far below the end of the segments.
    crossing.segments[2].pointer = static_cast<std::uint16_t> (0x6F00 + 37000);
    crossing.songs[0].pointer = static_cast<std::uint16_t> (0x6F00 + 36000);
    EXPECT_EQ (serializeSequenceRegion (crossing, untouched).message,
               "Cannot serialize: sequence region overflow (segments high-water 37007 >= songs low-water 35992)");
}

TEST (SequenceRegion, AGrownLastSegmentRaisesTheHighWater)
{
    SequenceData data;
    data.segments.push_back (segmentOf (0, { eventAt (0, 1) }));
    data.segments.push_back (segmentOf (5, { eventAt (0, 2) }));
    const auto fresh = serialized (data);
    const auto highWater = readWord (fresh.data(), 0);

    auto grown = parsed (fresh);
    // No body follows segment 5, so it can grow in place. Click 300 needs four fillers to reach
    // 252, then a time token and an event byte, which makes 13 bytes instead of 7.
    grown.segments[1].events.push_back (eventAt (300, 6));
    const auto bytes = serialized (grown);
    EXPECT_EQ (readWord (bytes.data(), 0), highWater + encodeSegmentBody (grown.segments[1]).size() - 7);
    const auto back = parsed (bytes);
    ASSERT_EQ (back.segments.size(), 2u);
    ASSERT_EQ (back.segments[1].events.size(), 2u);
    EXPECT_EQ (back.segments[1].events[1].click, 300);

    // A word above the bodies is kept as it stands.
    auto roomy = parsed (fresh);
    roomy.segmentsHighWater = static_cast<std::uint16_t> (highWater + 40);
    EXPECT_EQ (readWord (serialized (roomy).data(), 0), highWater + 40);
}

TEST (SequenceRegion, UnreadableBodiesAreSkippedWithTheirLines)
{
    HandRegion r;
    // This is the smallest body with an event: four header bytes, one time token, one event and
    // the end byte.
    const Bytes body { 0, 4, 0, 1, 0x02, 0x81, 0x01 };
    r.put (700, body);
    // A body's length is the distance to the next pointer, or to the high water for the last one.
    // Two equal pointers therefore leave nothing for the first of them.
    r.pointSegment (0, 700);
    r.pointSegment (1, 700); // same pointer: the lower index gets length 0
    r.put (800, body);
    r.pointSegment (2, 800);
    r.pointSegment (3, 100); // into the tables
    r.put (900, { 0, 4, 0, 1, 0x02, 0x81, 0x02 }); // no end byte before the high water
    r.pointSegment (4, 900);
    r.highWater (907);
    r.put (37119 - 6, { 3, 3, 3, 3, 3, 3, 90 });
    r.bytes[37119 - 7] = 5; // no terminator: runs down into the tables
    r.pointSong (1, 37119);
    // Only the five bytes from 660 to 664 lie above the tables, fewer than the seven a song header
    // needs.
    r.pointSong (2, 664);
    juce::StringArray report;
    const auto data = parsed (r.bytes, &report);
    ASSERT_EQ (data.segments.size(), 2u);
    EXPECT_EQ (data.segments[0].index, 1);
    EXPECT_EQ (data.segments[1].index, 2);
    // Segments are reported before songs, each in index order.
    EXPECT_EQ (report, juce::StringArray ({ "Skipped segment 0: derived body length 0 is invalid",
                                            "Skipped segment 3: pointer 6f64 out of range",
                                            "Skipped segment 4: truncated or undecodable token stream",
                                            "Skipped song 1: runaway or undecodable token walk",
                                            "Skipped song 2: pointer 7198 out of range" }));
}

TEST (SequenceRegion, ATwoByteSongTokenAtTheFloorFails)
{
    HandRegion r;
    // The header takes offsets 668 down to 662 and a plain token sits at 661. The 221 at 660 needs
    // an operand below it, but offset 659 already belongs to the tables.
    r.put (660, { 221, 3, 3, 3, 3, 3, 3, 3, 90 });
    r.pointSong (0, 668);
    juce::StringArray report;
    EXPECT_TRUE (parsed (r.bytes, &report).songs.empty());
    EXPECT_EQ (report, juce::StringArray ({ "Skipped song 0: runaway or undecodable token walk" }));
}

TEST (SequenceRegion, SerialisingRefusesFaultyRecords)
{
    // Each change spoils one thing in a valid region holding segment 1 and song 2, so the message
    // can come from that change alone.
    struct Case
    {
        std::function<void (SequenceData&)> change;
        const char* message;
    };
    // In the last row each part would fit alone. 20000 events on one click take 79 groups and
    // 20084 bytes, and the song takes 17008; together that is 37092 bytes, while only 36460 lie
    // above the tables.
    const Case cases[] = {
        { [] (SequenceData& d)
          { d.segments[0].index = 100; },
          "Cannot serialize: segment index 100 out of range 0..99" },
        { [] (SequenceData& d)
          { d.segments.push_back (d.segments[0]); },
          "Cannot serialize: duplicate segment slot 1" },
        { [] (SequenceData& d)
          { d.segments[0].beatsPerMeasure = 256; },
          "Cannot serialize segment 1: beatsPerMeasure 256 out of range" },
        { [] (SequenceData& d)
          { d.segments[0].totalClicks = 65536; },
          "Cannot serialize segment 1: totalClicks 65536 out of range" },
        { [] (SequenceData& d)
          { d.segments[0].swingCode = 16; },
          "Cannot serialize segment 1: swing/quantize code out of range" },
        { [] (SequenceData& d)
          { d.segments[0].events[0].slot = 32; },
          "Cannot serialize segment 1: event sound slot 32 out of range 0..31" },
        { [] (SequenceData& d)
          { d.segments[0].events[0].click = -1; },
          "Cannot serialize segment 1: event click -1 out of range" },
        { [] (SequenceData& d)
          { d.songs[0].index = -1; },
          "Cannot serialize: song index -1 out of range 0..99" },
        { [] (SequenceData& d)
          { d.songs.push_back (d.songs[0]); },
          "Cannot serialize: duplicate song slot 2" },
        { [] (SequenceData& d)
          { d.songs[0].tokens.clear(); },
          "Cannot serialize song 2: empty token stream" },
        { [] (SequenceData& d)
          { d.songs[0].tokens = { 3, 221 }; },
          "Cannot serialize song 2: 2-byte opcode 221 is missing its operand" },
        { [] (SequenceData& d)
          { d.songs[0].tokens = { 3, 201, 4 }; },
          "Cannot serialize song 2: terminator 201 is not the last token" },
        { [] (SequenceData& d)
          { d.songs[0].tokens = { 3, 4 }; },
          "Cannot serialize song 2: no terminator (201/202/221)" },
        { [] (SequenceData& d)
          { d.canvas.resize (5); },
          "Cannot serialize: preservation canvas has wrong size 5 (expected 37120 or empty)" },
        { [] (SequenceData& d)
          { d.segments[0].events.assign (40000, eventAt (0, 1)); },
          "Cannot serialize: segment bodies overflow the region" },
        { [] (SequenceData& d)
          { d.segments[0].events.assign (20000, eventAt (0, 1)); d.songs[0].tokens.assign (17000, 3); d.songs[0].tokens.push_back (201); },
          "Cannot serialize: song region collides with the segment area (overflow)" },
    };
    for (const auto& c : cases)
    {
        SequenceData data;
        data.segments.push_back (segmentOf (1, { eventAt (0, 1) }));
        data.songs.push_back (songOf (2, { 1, 201 }));
        c.change (data);
        Bytes untouched { 9 };
        const auto status = serializeSequenceRegion (data, untouched);
        EXPECT_FALSE (status.ok);
        EXPECT_EQ (status.message, c.message);
        // Refusal must leave the output as it was, whichever check fails.
        EXPECT_EQ (untouched, Bytes { 9 });
    }
}

TEST (SequenceRegion, TheTokenLimitCountsTheEndByte)
{
    // 4096 tokens is the highest count the reader accepts; one more makes it skip the segment and
    // add a line to the report.
    for (const int tokens : { 4096, 4097 })
    {
        HandRegion r;
        Bytes body { 0, 4, 0, 1 };
        // A 0x00 token has value 0 and no events, so the click stays at 0 and nothing but the
        // token count differs between the two runs. The end byte is the last of the counted
        // tokens.
        body.insert (body.end(), static_cast<size_t> (tokens - 1), std::uint8_t { 0x00 });
        body.push_back (0x01);
        r.put (660, body);
        r.pointSegment (0, 660);
        r.highWater (660 + static_cast<int> (body.size()));
        juce::StringArray report;
        const auto data = parsed (r.bytes, &report);
        EXPECT_EQ (data.segments.size(), tokens == 4096 ? 1u : 0u) << tokens;
        EXPECT_EQ (report.size(), tokens == 4096 ? 0 : 1) << tokens;
    }
}
} // namespace tulo::sp1200

namespace tulo::sp1200
{
namespace
{
    /** `count` events on one click, with every slot, flag and parameter form among them. */
    std::vector<SequenceEvent> crowdedClick (int click, int count)
    {
        std::vector<SequenceEvent> events;
        for (int k = 0; k < count; ++k)
        {
            const bool hasParam = k % 3 == 0;
            // An event without a parameter byte gets parameter 0, because the body does not store
            // the value and the comparison after the round trip checks it on every event.
            auto e = eventAt (click, k % 32, hasParam, static_cast<std::uint8_t> (hasParam ? k & 0xFF : 0));
            e.flag = k % 5 == 0;
            events.push_back (e);
        }
        return events;
    }

    void expectSameEvents (const std::vector<SequenceEvent>& read, const std::vector<SequenceEvent>& written, const char* what)
    {
        // The loop below indexes both lists, so unequal sizes must stop here. ASSERT_EQ returns
        // from this helper only, and the calling test goes on.
        ASSERT_EQ (read.size(), written.size()) << what;
        for (size_t k = 0; k < read.size(); ++k)
        {
            EXPECT_EQ (read[k].click, written[k].click) << what << " event " << k;
            EXPECT_EQ (read[k].slot, written[k].slot) << what << " event " << k;
            EXPECT_EQ (read[k].flag, written[k].flag) << what << " event " << k;
            EXPECT_EQ (read[k].hasParam, written[k].hasParam) << what << " event " << k;
            EXPECT_EQ (read[k].param, written[k].param) << what << " event " << k;
        }
    }
} // namespace

TEST (SequenceRegion, ACrowdedClickIsWrittenInGroupsTheReaderTakes)
{
    struct Case
    {
        const char* what;
        std::vector<SequenceEvent> events;
        int groups;
    };
    // The first click needs two groups for 257 events and the second three for 600, five in all,
    // as a group never spans two clicks.
    auto twoClicks = crowdedClick (70, 257);
    const auto later = crowdedClick (200, 600);
    twoClicks.insert (twoClicks.end(), later.begin(), later.end());
    const Case cases[] = {
        { "256 on one click", crowdedClick (0, 256), 1 },
        { "257 on one click", crowdedClick (0, 257), 2 },
        { "600 on one click", crowdedClick (130, 600), 3 },
        { "257 and 600 on two clicks", twoClicks, 5 },
    };
    for (const auto& c : cases)
    {
        // 0xFFFF is the largest click count the two header bytes can hold.
        const auto segment = segmentOf (9, c.events, 0xFFFF);
        const auto body = encodeSegmentBody (segment);
        int groups = 0;
        // Walks the body as the reader would, from the first token after the four header bytes. An
        // odd byte in token position is the end byte.
        for (size_t pos = 4; pos < body.size() && (body[pos] & 1) == 0;)
        {
            // Bit 1 clear means a filler, which has no events after it.
            if ((body[pos++] & 2) == 0)
                continue;
            ++groups;
            int inGroup = 0;
            for (bool last = false; ! last && pos < body.size(); ++inGroup)
            {
                const auto event = body[pos++];
                // The parameter byte must be stepped over here, or its value would be taken for
                // the next event.
                pos += (event & 0x40) != 0 ? 1 : 0;
                last = (event & 0x80) != 0;
            }
            // At most 256 events go into one group. Further events on the same click follow a
            // repeated time token, which advances by nothing.
            EXPECT_LE (inGroup, sequence::maxGroupEvents) << c.what;
        }
        EXPECT_EQ (groups, c.groups) << c.what;
        // The check by itself must agree with the full round trip below.
        EXPECT_TRUE (segmentReadBackProblem (segment).isEmpty()) << c.what;

        SequenceData data;
        data.segments.push_back (segment);
        juce::StringArray report;
        const auto back = parsed (serialized (data), &report);
        EXPECT_TRUE (report.isEmpty()) << c.what << ": " << report.joinIntoString (" | ");
        ASSERT_EQ (back.segments.size(), 1u) << c.what;
        expectSameEvents (back.segments[0].events, c.events, c.what);
    }
}

TEST (SequenceRegion, ASegmentThatWouldNotReadBackIsRefusedByName)
{
    // Every distinct click takes a time token, and the reader stops at 4,096 tokens.
    const auto spread = [] (int clicks)
    {
        std::vector<SequenceEvent> events;
        for (int c = 0; c < clicks; ++c)
            events.push_back (eventAt (c, 1));
        return events;
    };
    // The clicks are one apart, so there are no fillers: 4095 time tokens and the end byte make
    // exactly 4096.
    EXPECT_TRUE (segmentReadBackProblem (segmentOf (7, spread (4095), 0xFFFF)).isEmpty());

    SequenceData data;
    data.segments.push_back (segmentOf (3, { eventAt (0, 1) }));
    data.segments.push_back (segmentOf (7, spread (4096), 0xFFFF));
    EXPECT_EQ (segmentReadBackProblem (data.segments[1]), "Cannot serialize segment 7: its events would not read back");
    // Both ways of writing must refuse, the fresh layout and the one over an existing region.
    for (const bool preserving : { false, true })
    {
        auto attempt = data;
        if (preserving)
        {
            attempt.canvas = Bytes (sequence::regionBytes, 0);
            // The 40 bytes between the two pointers leave room for the 7-byte first body, so no
            // overlap can be reported in place of the read-back problem.
            attempt.segments[0].pointer = 0x6F00 + 660;
            attempt.segments[1].pointer = 0x6F00 + 700;
        }
        Bytes untouched { 9 };
        const auto status = serializeSequenceRegion (attempt, untouched);
        EXPECT_FALSE (status.ok) << preserving;
        EXPECT_EQ (status.message, "Cannot serialize segment 7: its events would not read back") << preserving;
        EXPECT_EQ (untouched, Bytes { 9 }) << preserving;
    }
}
} // namespace tulo::sp1200

namespace tulo::sp1200
{
namespace
{
    /** One segment whose body is `bytes` long: events on click 0, one byte each, with a
        parameter byte on as many as make up the rest. */
    SequenceSegment segmentWithBodyOf (int index, int bytes)
    {
        // Four header bytes, one time token for each started group of 256, one byte per event and
        // the end byte: one event gives 7, 256 give 262 and 257 give 264.
        const auto sizeFor = [] (int events)
        { return 4 + (events + sequence::maxGroupEvents - 1) / sequence::maxGroupEvents + events + 1; };
        int events = 1;
        // Finds the largest event count that still fits. The size has to be at least 7, the length
        // of a body with one event.
        while (sizeFor (events + 1) <= bytes)
            ++events;
        std::vector<SequenceEvent> list (static_cast<size_t> (events), eventAt (0, 2));
        // The rest is 0 or 1, because one more event adds one byte, or two when it starts a new
        // group. A body of 263 bytes is 256 events, one of them with a parameter.
        for (int k = 0; k < bytes - sizeFor (events); ++k)
            list[static_cast<size_t> (k)] = eventAt (0, 2, true, 7);
        auto segment = segmentOf (index, list);
        // Holds the size formula to the encoder, since the limit cases below are exact to the
        // byte.
        EXPECT_EQ (static_cast<int> (encodeSegmentBody (segment).size()), bytes);
        return segment;
    }
} // namespace

TEST (SequenceRegion, MeasuringGivesTheBoundsSerialisingWritesAndFailsWhereItFails)
{
    const auto spread = [] (int clicks, int slot)
    {
        std::vector<SequenceEvent> events;
        // Clicks three apart need no fillers, so the token count is still the number of clicks
        // plus the end byte.
        for (int c = 0; c < clicks; ++c)
            events.push_back (eventAt (c * 3, slot, c % 4 == 0, static_cast<std::uint8_t> (c & 0xFF)));
        return events;
    };
    const auto with = [] (std::function<void (SequenceData&)> fill)
    {
        SequenceData data;
        fill (data);
        return data;
    };
    // 37120 - 660 = 36460 bytes, shared by the segment bodies and the songs.
    const int bodyRoom = sequence::regionBytes - sequence::bodiesOffset;

    struct Case
    {
        const char* what;
        SequenceData data;
        bool fits;
    };
    const Case cases[] = {
        { "nothing", {}, true },
        { "one event", with ([] (auto& d)
                             { d.segments.push_back (segmentOf (4, { eventAt (0, 1) })); }),
          true },
        { "every segment busy, out of order, with songs", with ([&spread] (auto& d)
                                                                {
                                                                 for (int i = 99; i >= 0; --i)
                                                                 {
                                                                     auto events = spread (40 + i, i % 32);
                                                                     // Reversed events show that measuring, like writing,
                                                                     // does not depend on the list being sorted by click.
                                                                     std::reverse (events.begin(), events.end());
                                                                     d.segments.push_back (segmentOf (i, events, 0xFFFF));
                                                                 }
                                                                 d.songs.push_back (songOf (0, { 1, 2, 3, 202 }));
                                                                 d.songs.push_back (songOf (9, { 4, 221, 3 }, 133)); }),
          true },
        { "4,095 clicks read back", with ([&spread] (auto& d)
                                          { d.segments.push_back (segmentOf (7, spread (4095, 1), 0xFFFF)); }),
          true },
        { "4,096 clicks do not", with ([&spread] (auto& d)
                                       { d.segments.push_back (segmentOf (3, { eventAt (0, 1) }));
                                         // 4096 time tokens and the end byte are one more than the
                                         // reader takes.
                                         d.segments.push_back (segmentOf (7, spread (4096, 1), 0xFFFF)); }),
          false },
        { "bodies one byte short of the region's end", with ([bodyRoom] (auto& d)
                                                             { d.segments.push_back (segmentOf (0, { eventAt (5, 1) }));
                                                             // The first body takes 7 bytes and this one 36452.
                                                             // The bodies end at offset 37119, so the high water
                                                             // is 0xFFFF, the largest value its 16-bit word can
                                                             // hold.
                                                             d.segments.push_back (segmentWithBodyOf (1, bodyRoom - 7 - 1)); }),
          true },
        { "bodies that end on the region's last byte", with ([bodyRoom] (auto& d)
                                                             { d.segments.push_back (segmentOf (0, { eventAt (5, 1) }));
                                                              // With one byte more the high water would have to be
                                                              // 0x10000, which does not fit in 16 bits, so the
                                                              // last byte cannot be used even without songs.
                                                              d.segments.push_back (segmentWithBodyOf (1, bodyRoom - 7)); }),
          false },
        { "the same with a song", with ([bodyRoom] (auto& d)
                                        { d.segments.push_back (segmentWithBodyOf (1, bodyRoom));
                                          // The body fills the whole room and leaves no byte for
                                          // the song.
                                          d.songs.push_back (songOf (0, { 1, 202 })); }),
          false },
        { "bodies past the region", with ([bodyRoom] (auto& d)
                                          { d.segments.push_back (segmentWithBodyOf (1, bodyRoom / 2));
                                            // The halves are 18230 and 18231 bytes, one more than
                                            // the room holds.
                                            d.segments.push_back (segmentWithBodyOf (2, bodyRoom / 2 + 1)); }),
          false },
        { "songs that meet the bodies", with ([bodyRoom] (auto& d)
                                              { d.segments.push_back (segmentWithBodyOf (1, bodyRoom - 20));
                                                // Thirteen tokens, the 201 and the seven header
                                                // bytes make 21 bytes, but the body leaves 20.
                                                Bytes tokens (13, 1);
                                                tokens.push_back (201);
                                                d.songs.push_back (songOf (0, tokens)); }),
          false },
        { "songs that just fit", with ([bodyRoom] (auto& d)
                                       { d.segments.push_back (segmentWithBodyOf (1, bodyRoom - 20));
                                         // One token fewer makes 20 bytes, so the song ends right
                                         // above the body with no gap.
                                         Bytes tokens (12, 1);
                                         tokens.push_back (201);
                                         d.songs.push_back (songOf (0, tokens)); }),
          true },
        { "a duplicate segment", with ([] (auto& d)
                                       { d.segments.push_back (segmentOf (5, { eventAt (0, 1) }));
                                         d.segments.push_back (segmentOf (5, { eventAt (0, 2) })); }),
          false },
        { "a song without its end", with ([] (auto& d)
                                          { d.songs.push_back (songOf (0, { 1, 2 })); }),
          false },
        { "over a region read from disk", with ([] (auto& d)
                                                {
                                                    SequenceData first;
                                                    first.segments.push_back (segmentOf (0, { eventAt (0, 1), eventAt (9, 2) }));
                                                    first.segments.push_back (segmentOf (1, { eventAt (3, 1) }));
                                                    first.songs.push_back (songOf (0, { 0, 1, 202 }));
                                                    d = parsed (serialized (first));
                                                    // Segment 1 has the last body in the region, so it
                                                    // can grow without meeting another one, and the
                                                    // measured high water has to follow it.
                                                    d.segments[1].events.push_back (eventAt (30, 4, true, 1)); }),
          true },
    };
    for (const auto& c : cases)
    {
        Bytes region;
        const auto written = serializeSequenceRegion (c.data, region);
        // Start values that no real bound can have, so a failed measurement can be seen to leave
        // them alone.
        std::uint16_t high = 1, low = 2;
        const auto measured = measureSequenceRegion (c.data, high, low);
        EXPECT_EQ (written.ok, c.fits) << c.what << ": " << written.message;
        EXPECT_EQ (measured.ok, written.ok) << c.what;
        // The messages must match too, so a caller that only measures gives the same reason as one
        // that writes.
        EXPECT_EQ (measured.message, written.message) << c.what;
        if (written.ok)
        {
            // The first two words of the written region are the bounds, which measuring has to
            // find without producing the bytes.
            EXPECT_EQ (high, readWord (region.data(), 0)) << c.what;
            EXPECT_EQ (low, readWord (region.data(), 2)) << c.what;
        }
        else
        {
            EXPECT_EQ (high, 1) << c.what;
            EXPECT_EQ (low, 2) << c.what;
        }
    }
}
} // namespace tulo::sp1200
