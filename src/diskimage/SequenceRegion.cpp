/*
 * Converts a sequence region between raw bytes and SequenceData. Segment bodies grow upward from
 * bodiesOffset and songs grow downward from the region's end, each found through a table of
 * pointers, with two water words marking where the areas stop. parseSequenceRegion keeps what it
 * can decode and a full copy of the bytes as canvas. serializeSequenceRegion checks and encodes
 * the data, lays it out afresh or over that canvas, and parses the result before handing it out.
 * measureSequenceRegion gives the two water words alone. Encoder and readers must change together,
 * since the write path relies on reading back.
 */
#include "diskimage/SequenceRegion.h"

#include <algorithm>

namespace tulo::sp1200
{
namespace
{
    using namespace sequence;

    juce::String hex (int pointer) { return juce::String::toHexString (pointer & 0xFFFF); }

    bool isSongEnd (int token) { return token == 201 || token == 202 || token == 221; }

    /** The token walk of one body within [p, p + length); false when it runs off, runs away or
        holds more than the machine can. */
    bool readSegmentTokens (const std::uint8_t* r, int p, int length, std::vector<SequenceEvent>& events)
    {
        // p + length must lie inside the buffer: the walk checks against end alone. Events found
        // before a failure stay in the list, so the caller has to discard it.
        const int end = p + length;
        int pos = p + 4;
        int tokens = 0, click = 0, previous = 0;
        for (;;)
        {
            if (pos >= end || ++tokens > maxSegmentTokens)
                return false;
            const int token = r[pos++];
            // Bit 0 ends the body, bit 1 announces a group of events, and the upper six bits hold
            // the click modulo 64.
            if ((token & 1) != 0)
                return true;
            const int value = token >> 2;
            // Adds the distance from the previous value, wrapped to 0..63: from 60 to 4 is (4 - 60
            // + 64) % 64 = 8 clicks. The same value again advances by nothing.
            click += (value - previous + 64) % 64;
            previous = value;
            if (click > 0xFFFF)
                return false;
            if ((token & 2) == 0)
                continue;
            for (int count = 1;; ++count)
            {
                if (pos >= end || count > maxGroupEvents)
                    return false;
                // The low five bits are the slot, 0x20 the flag, 0x40 says a param byte follows
                // and 0x80 closes the group. For example 0xC3 0x10 is slot 3 with param 16, the
                // last of its group.
                const int byte = r[pos++];
                SequenceEvent event;
                event.click = click;
                event.slot = byte & 31;
                event.flag = (byte & 0x20) != 0;
                event.hasParam = (byte & 0x40) != 0;
                if (event.hasParam)
                {
                    if (pos >= end)
                        return false;
                    event.param = r[pos++];
                }
                events.push_back (event);
                if ((byte & 0x80) != 0)
                    break;
            }
        }
    }

    /** The downward walk of one song from just below its header. */
    bool readSongTokens (const std::uint8_t* r, int p, Bytes& tokens)
    {
        // The header fills p down to p - 6, so the first token lies at p - 7. A 5 at p - 7 and a
        // 201 at p - 8 give the tokens 5, 201.
        int pos = p - 7;
        for (int count = 1;; ++count)
        {
            if (pos < bodiesOffset || count > maxSongTokens)
                return false;
            const int token = r[pos];
            tokens.push_back (static_cast<std::uint8_t> (token));
            if (token >= 221)
            {
                // The operand sits one byte lower and is stored in the same list, also behind the
                // terminator 221, so tokens can be written back unchanged.
                if (pos - 1 < bodiesOffset)
                    return false;
                tokens.push_back (r[pos - 1]);
            }
            if (isSongEnd (token))
                return true;
            pos -= token >= 221 ? 2 : 1;
        }
    }

    bool sameEvent (const SequenceEvent& a, const SequenceEvent& b)
    {
        return a.click == b.click && a.slot == b.slot && a.flag == b.flag && a.hasParam == b.hasParam && (! a.hasParam || a.param == b.param);
    }

    bool clickBefore (const SequenceEvent& a, const SequenceEvent& b) { return a.click < b.click; }

    /** The events as the body lists them: by click, equal clicks in list order. */
    std::vector<SequenceEvent> inBodyOrder (std::vector<SequenceEvent> events)
    {
        // The sort has to be stable, or events on the same click could change places in the
        // written body.
        if (! std::is_sorted (events.begin(), events.end(), clickBefore))
            std::stable_sort (events.begin(), events.end(), clickBefore);
        return events;
    }

    /** Hands the body of one segment, byte by byte, to `put`, the events taken in `events`'
        order (click order); gives the tokens the reader counts: time, group and end tokens. */
    template <typename Put>
    int walkSegmentBody (const SequenceSegment& segment, const std::vector<SequenceEvent>& events, Put&& put)
    {
        // Quantize goes in the low four bits and swing in the high four: 2 and 5 make 0x52. The
        // total follows low byte first.
        put (static_cast<std::uint8_t> ((segment.quantizeCode & 15) | (segment.swingCode << 4)));
        put (static_cast<std::uint8_t> (segment.beatsPerMeasure));
        put (static_cast<std::uint8_t> (segment.totalClicks & 0xFF));
        put (static_cast<std::uint8_t> ((segment.totalClicks >> 8) & 0xFF));

        int tokens = 0;
        int reached = 0;
        for (size_t k = 0; k < events.size();)
        {
            const int click = events[k].click;
            // A time token can advance by 63 at most, as 64 would read as 0, so longer gaps are
            // bridged by tokens without a group. For a first event at click 130, 0xFC and 0xF8
            // reach 63 and 126, then 0x0A adds 4 and opens the group.
            while (click - reached >= 64)
            {
                reached += 63;
                put (static_cast<std::uint8_t> ((reached << 2) & 0xFF));
                ++tokens;
            }
            // Relies on ascending clicks: going back from 10 to 5 would be read as 59 clicks
            // forward.
            reached = click;
            // The reader takes at most maxGroupEvents in a group; more at one click go in further
            // groups behind time tokens of the same value, which advance by nothing.
            for (int inGroup = 0; k < events.size() && events[k].click == click; ++k)
            {
                if (inGroup == 0)
                {
                    put (static_cast<std::uint8_t> (((click << 2) | 2) & 0xFF));
                    ++tokens;
                }
                const auto& e = events[k];
                // Set on the group's last event: the group is full, the list ends, or the next
                // event is on another click. Resetting inGroup then makes a following event on the
                // same click open a new group.
                const bool last = ++inGroup == maxGroupEvents || k + 1 == events.size() || events[k + 1].click != click;
                put (static_cast<std::uint8_t> ((e.slot & 31) | (e.flag ? 0x20 : 0) | (e.hasParam ? 0x40 : 0) | (last ? 0x80 : 0)));
                if (e.hasParam)
                    put (e.param);
                if (last)
                    inGroup = 0;
            }
        }
        // End token: bit 0 set. A segment without events is thus five bytes and one token.
        put (std::uint8_t { 0x01 });
        return tokens + 1;
    }

    /** The body's size in bytes, or 0 when the reader would refuse it. A body walked in click
        order with events of checked slots and clicks reads back as written but for one limit:
        the reader takes at most maxSegmentTokens tokens. */
    int readableBodySize (const SequenceSegment& segment)
    {
        // The encoder runs with a sink that only counts, so size and tokens match the real body
        // without storing it. 0 cannot be mistaken for a size, since the smallest body is five
        // bytes.
        int size = 0;
        const auto count = [&size] (std::uint8_t)
        { ++size; };
        const auto tokens = std::is_sorted (segment.events.begin(), segment.events.end(), clickBefore)
                                ? walkSegmentBody (segment, segment.events, count)
                                : walkSegmentBody (segment, inBodyOrder (segment.events), count);
        return tokens <= maxSegmentTokens ? size : 0;
    }

    bool sameEvents (const std::vector<SequenceEvent>& written, const std::vector<SequenceEvent>& read)
    {
        return std::equal (written.begin(), written.end(), read.begin(), read.end(), sameEvent);
    }

    juce::String unreadableText (int index) { return "Cannot serialize segment " + juce::String (index) + ": its events would not read back"; }

    /** Every segment given, read back from the laid-out region with its header and events. */
    juce::String checkRegionReadsBack (const SequenceData& data, const Bytes& region)
    {
        // parseSequenceRegion passes over a broken segment and still succeeds, so the check has to
        // look for each segment by index; one that was skipped is simply not found. Songs are not
        // compared here.
        SequenceData back;
        if (! parseSequenceRegion (region, back).ok)
            return "Cannot serialize: the region would not read back";
        for (const auto& s : data.segments)
        {
            const auto found = std::find_if (back.segments.begin(), back.segments.end(), [&s] (const auto& b)
                                             { return b.index == s.index; });
            if (found == back.segments.end() || found->quantizeCode != s.quantizeCode || found->swingCode != s.swingCode
                || found->beatsPerMeasure != s.beatsPerMeasure || found->totalClicks != s.totalClicks
                || ! sameEvents (inBodyOrder (s.events), found->events))
                return unreadableText (s.index);
        }
        return {};
    }

    // Gives the first refusal, or an empty string. The ranges matter because the encoder masks
    // values to their fields: slot 32 would be written as slot 0 and swing 16 as 0.
    juce::String checkSegments (const std::vector<SequenceSegment>& segments)
    {
        std::array<bool, maxIndex + 1> seen {};
        for (const auto& s : segments)
        {
            // Made only for a refusal: a check that passes allocates nothing per segment.
            const auto indexText = [&s]
            { return juce::String (s.index); };
            if (s.index < 0 || s.index > maxIndex)
                return "Cannot serialize: segment index " + indexText() + " out of range 0..99";
            // The range test comes first, since the index addresses seen. Two segments in one slot
            // would compete for the same pointer word.
            if (seen[static_cast<size_t> (s.index)])
                return "Cannot serialize: duplicate segment slot " + indexText();
            seen[static_cast<size_t> (s.index)] = true;
            if (! fitsInByte (s.beatsPerMeasure))
                return "Cannot serialize segment " + indexText() + ": beatsPerMeasure " + juce::String (s.beatsPerMeasure) + " out of range";
            if (s.totalClicks < 0 || s.totalClicks > 0xFFFF)
                return "Cannot serialize segment " + indexText() + ": totalClicks " + juce::String (s.totalClicks) + " out of range";
            if (s.quantizeCode < 0 || s.quantizeCode > 15 || s.swingCode < 0 || s.swingCode > 15)
                return "Cannot serialize segment " + indexText() + ": swing/quantize code out of range";
            for (const auto& e : s.events)
            {
                if (e.slot < 0 || e.slot > 31)
                    return "Cannot serialize segment " + indexText() + ": event sound slot " + juce::String (e.slot) + " out of range 0..31";
                if (e.click < 0 || e.click > 0xFFFF)
                    return "Cannot serialize segment " + indexText() + ": event click " + juce::String (e.click) + " out of range";
            }
        }
        return {};
    }

    // Walks the tokens as the reader does, two bytes at a time from 221 up, so an operand is never
    // taken for a terminator: 225, 201, 201 passes, with the second 201 as the end, while 201, 5
    // is refused for what follows its terminator.
    juce::String checkSongs (const std::vector<SequenceSong>& songs)
    {
        std::array<bool, maxIndex + 1> seen {};
        for (const auto& s : songs)
        {
            const auto indexText = [&s]
            { return juce::String (s.index); };
            if (s.index < 0 || s.index > maxIndex)
                return "Cannot serialize: song index " + indexText() + " out of range 0..99";
            if (seen[static_cast<size_t> (s.index)])
                return "Cannot serialize: duplicate song slot " + indexText();
            seen[static_cast<size_t> (s.index)] = true;
            if (s.tokens.empty())
                return "Cannot serialize song " + indexText() + ": empty token stream";
            size_t pos = 0;
            for (;;)
            {
                if (pos >= s.tokens.size())
                    return "Cannot serialize song " + indexText() + ": no terminator (201/202/221)";
                const int token = s.tokens[pos];
                if (token >= 221 && pos + 1 >= s.tokens.size())
                    return "Cannot serialize song " + indexText() + ": 2-byte opcode " + juce::String (token) + " is missing its operand";
                pos += token >= 221 ? 2 : 1;
                if (isSongEnd (token))
                {
                    if (pos != s.tokens.size())
                        return "Cannot serialize song " + indexText() + ": terminator " + juce::String (token) + " is not the last token";
                    break;
                }
            }
        }
        return {};
    }

    /** Header at p downward, then the tokens in play order below it. */
    void writeSong (std::uint8_t* r, int p, const SequenceSong& song)
    {
        // p is the song's highest byte. With n tokens it covers p - 6 - n to p, the span both
        // layouts test before calling, and the pointer word holds the address of p.
        for (int k = 0; k < 7; ++k)
            r[p - k] = song.header[static_cast<size_t> (k)];
        for (size_t k = 0; k < song.tokens.size(); ++k)
            r[static_cast<size_t> (p - 7) - k] = song.tokens[k];
        writeWord (r, static_cast<size_t> (songPointersOffset + 2 * song.index), static_cast<std::uint16_t> (baseAddress + p));
    }

    // Gives new addresses and ignores the stored pointers. Bodies follow each other without gaps
    // in list order, so the next pointer, or the high-water word for the last one, marks where
    // each ends, which is how the parser derives its lengths. out must come in zeroed, as unused
    // pointer words have to read as absent.
    CodecStatus serializeFresh (const SequenceData& data, const std::vector<Bytes>& bodies, Bytes& out)
    {
        auto* r = out.data();
        int o = bodiesOffset;
        for (size_t k = 0; k < data.segments.size(); ++k)
        {
            const auto& body = bodies[k];
            if (o + static_cast<int> (body.size()) > regionBytes)
                return CodecStatus::failure ("Cannot serialize: segment bodies overflow the region");
            writeWord (r, static_cast<size_t> (segmentPointersOffset + 2 * data.segments[k].index), static_cast<std::uint16_t> (baseAddress + o));
            std::copy (body.begin(), body.end(), r + o);
            o += static_cast<int> (body.size());
        }
        writeWord (r, 0, static_cast<std::uint16_t> (baseAddress + o));

        // t is the highest free byte. A song of 3 tokens takes 10 bytes: its lowest is t - 9,
        // which must not go below o, and t then drops by 10.
        int t = regionBytes - 1;
        for (const auto& song : data.songs)
        {
            const int n = static_cast<int> (song.tokens.size());
            if (t - 6 - n < bodiesOffset || t - 6 - n < o)
                return CodecStatus::failure ("Cannot serialize: song region collides with the segment area (overflow)");
            writeSong (r, t, song);
            t -= 7 + n;
        }
        writeWord (r, 2, static_cast<std::uint16_t> (baseAddress + t));
        return CodecStatus::success();
    }

    // Half-open byte range, so a body may start right where the one before ends.
    struct Span
    {
        int start, end;
        const char* kind;
        int index;
    };

    // Puts each segment and song back at its own pointer, over a copy of the canvas, so bytes
    // between them stay as they were. Bounds and overlaps are tested before the first body is
    // written.
    CodecStatus serializePreserving (const SequenceData& data, const std::vector<Bytes>& bodies, Bytes& out)
    {
        auto* r = out.data();
        std::vector<Span> spans;
        for (size_t k = 0; k < data.segments.size(); ++k)
        {
            const auto& s = data.segments[k];
            const int p = s.pointer - baseAddress;
            if (p < bodiesOffset || p + static_cast<int> (bodies[k].size()) > regionBytes)
                return CodecStatus::failure ("Cannot serialize segment " + juce::String (s.index) + ": body at " + hex (s.pointer) + " overflows the region");
            spans.push_back ({ p, p + static_cast<int> (bodies[k].size()), "segment ", s.index });
        }
        for (const auto& s : data.songs)
        {
            const int p = s.pointer - baseAddress;
            const int n = static_cast<int> (s.tokens.size());
            if (p - 6 - n < bodiesOffset || p >= regionBytes)
                return CodecStatus::failure ("Cannot serialize song " + juce::String (s.index) + ": body at " + hex (s.pointer) + " overflows the region");
            spans.push_back ({ p - 6 - n, p + 1, "song ", s.index });
        }
        std::vector<Span> ordered = spans;
        std::stable_sort (ordered.begin(), ordered.end(), [] (const Span& a, const Span& b)
                          { return a.start < b.start; });
        // Sorted by start, with the earlier pairs already known to be apart, comparing neighbours
        // finds the first overlap.
        for (size_t k = 1; k < ordered.size(); ++k)
            if (ordered[k].start < ordered[k - 1].end)
                return CodecStatus::failure (juce::String ("Cannot serialize: ") + ordered[k].kind + juce::String (ordered[k].index) + " overlaps "
                                             + ordered[k - 1].kind + juce::String (ordered[k - 1].index) + " in the region");

        // high is one past the last body byte and low the lowest song byte; the starting values
        // let an area without entries pass the final test.
        int high = bodiesOffset, low = regionBytes;
        std::array<bool, maxIndex + 1> segmentWritten {}, songWritten {};
        for (size_t k = 0; k < data.segments.size(); ++k)
        {
            const auto& s = data.segments[k];
            const int p = s.pointer - baseAddress;
            writeWord (r, static_cast<size_t> (segmentPointersOffset + 2 * s.index), s.pointer);
            std::copy (bodies[k].begin(), bodies[k].end(), r + p);
            high = std::max (high, p + static_cast<int> (bodies[k].size()));
            segmentWritten[static_cast<size_t> (s.index)] = true;
        }
        for (const auto& s : data.songs)
        {
            const int p = s.pointer - baseAddress;
            writeSong (r, p, s);
            low = std::min (low, p - 6 - static_cast<int> (s.tokens.size()));
            songWritten[static_cast<size_t> (s.index)] = true;
        }
        // A pointer word is present when its high byte is not zero. Words left from the canvas for
        // entries no longer in the data are cleared, or the parser would find the old segment or
        // song again. Words it already reads as absent keep their bytes.
        for (int i = 0; i <= maxIndex; ++i)
        {
            const auto segmentAt = static_cast<size_t> (segmentPointersOffset + 2 * i);
            const auto songAt = static_cast<size_t> (songPointersOffset + 2 * i);
            if (! segmentWritten[static_cast<size_t> (i)] && data.canvas[segmentAt + 1] != 0)
                writeWord (r, segmentAt, 0);
            if (! songWritten[static_cast<size_t> (i)] && data.canvas[songAt + 1] != 0)
                writeWord (r, songAt, 0);
        }
        if (low < high)
            return CodecStatus::failure ("Cannot serialize: sequence region overflow (segments high-water " + juce::String (high) + " >= songs low-water " + juce::String (low) + ")");

        // The reader sizes the last segment by the high-water word: a word below the bodies
        // written would cut a grown segment short when the region is read back.
        if (data.segmentsHighWater < baseAddress + high)
            writeWord (r, 0, static_cast<std::uint16_t> (baseAddress + high));
        return CodecStatus::success();
    }
} // namespace

CodecStatus parseSequenceRegion (const Bytes& region, SequenceData& data, juce::StringArray* report)
{
    return parseSequenceRegion (region.data(), region.size(), data, report);
}

// Fails on a wrong size alone, and data is then left as it was. A segment or song that cannot be
// decoded is skipped with a line in report, if one is given, and the rest is still read.
CodecStatus parseSequenceRegion (const std::uint8_t* r, size_t size, SequenceData& data, juce::StringArray* report)
{
    if (size != static_cast<size_t> (regionBytes))
        return CodecStatus::failure ("Not a sequence region: expected " + juce::String (regionBytes) + " bytes, got " + juce::String (static_cast<juce::int64> (size)));

    const auto note = [report] (const juce::String& line)
    {
        if (report != nullptr)
            report->add (line);
    };

    SequenceData result;
    result.segmentsHighWater = readWord (r, 0);
    result.songsLowWater = readWord (r, 2);
    std::copy (r + storedMixesOffset, r + storedMixesOffset + 256, result.storedMixes.begin());
    // The whole region is kept, so that a later write can preserve bytes nothing here decodes.
    result.canvas.assign (r, r + size);

    struct Present
    {
        int index, pointer, length;
    };
    std::vector<Present> present;
    for (int i = 0; i <= maxIndex; ++i)
        if (const auto pointer = readWord (r, static_cast<size_t> (segmentPointersOffset + 2 * i)); (pointer >> 8) != 0)
            present.push_back ({ i, pointer, 0 });
    // Pointers into present, which must not grow from here on. Sorting these leaves present itself
    // in index order, the order the segments are returned in.
    std::vector<Present*> byPointer;
    for (auto& p : present)
        byPointer.push_back (&p);
    std::stable_sort (byPointer.begin(), byPointer.end(), [] (auto* a, auto* b)
                      { return a->pointer < b->pointer; });
    // The body stores no length, so each is the distance to the next pointer, or to the high-water
    // word for the last: pointers 40 bytes apart with the mark 60 beyond the second give 40 and
    // 60. Of two equal pointers, the lower index gets length 0 and is skipped below.
    for (size_t k = 0; k < byPointer.size(); ++k)
        byPointer[k]->length = (k + 1 < byPointer.size() ? byPointer[k + 1]->pointer : result.segmentsHighWater) - byPointer[k]->pointer;

    for (const auto& s : present)
    {
        const int p = s.pointer - baseAddress;
        const auto i = juce::String (s.index);
        if (p < bodiesOffset || p + 4 > regionBytes)
        {
            note ("Skipped segment " + i + ": pointer " + hex (s.pointer) + " out of range");
            continue;
        }
        // Four bytes are the header alone; a body needs at least an end token behind it. The upper
        // bound keeps readSegmentTokens inside the region.
        if (s.length <= 4 || p + s.length > regionBytes)
        {
            note ("Skipped segment " + i + ": derived body length " + juce::String (s.length) + " is invalid");
            continue;
        }
        SequenceSegment segment;
        segment.index = s.index;
        segment.pointer = static_cast<std::uint16_t> (s.pointer);
        segment.quantizeCode = r[p] & 0x0F;
        segment.swingCode = r[p] >> 4;
        segment.beatsPerMeasure = r[p + 1];
        segment.totalClicks = readWord (r, static_cast<size_t> (p + 2));
        if (! readSegmentTokens (r, p, s.length, segment.events))
        {
            note ("Skipped segment " + i + ": truncated or undecodable token stream");
            continue;
        }
        result.segments.push_back (std::move (segment));
    }

    for (int i = 0; i <= maxIndex; ++i)
    {
        const auto pointer = readWord (r, static_cast<size_t> (songPointersOffset + 2 * i));
        if ((pointer >> 8) == 0)
            continue;
        const int p = pointer - baseAddress;
        // The seven header bytes run down from p, so both p and p - 6 must lie inside the body
        // area.
        if (p >= regionBytes || p - 6 < bodiesOffset)
        {
            note ("Skipped song " + juce::String (i) + ": pointer " + hex (pointer) + " out of range");
            continue;
        }
        SequenceSong song;
        song.index = i;
        song.pointer = pointer;
        for (int k = 0; k < 7; ++k)
            song.header[static_cast<size_t> (k)] = r[p - k];
        if (! readSongTokens (r, p, song.tokens))
        {
            note ("Skipped song " + juce::String (i) + ": runaway or undecodable token walk");
            continue;
        }
        result.songs.push_back (std::move (song));
    }

    data = std::move (result);
    return CodecStatus::success();
}

// Encodes the segment alone and reads it back at offset 0. This catches bodies with more tokens
// than the reader takes, and events the encoder would mask, before any layout. Returns an empty
// string when the events survive.
juce::String segmentReadBackProblem (const SequenceSegment& segment)
{
    const auto body = encodeSegmentBody (segment);
    std::vector<SequenceEvent> back;
    if (! readSegmentTokens (body.data(), 0, static_cast<int> (body.size()), back) || ! sameEvents (inBodyOrder (segment.events), back))
        return unreadableText (segment.index);
    return {};
}

Bytes encodeSegmentBody (const SequenceSegment& segment)
{
    Bytes body;
    walkSegmentBody (segment, inBodyOrder (segment.events), [&body] (std::uint8_t byte)
                     { body.push_back (byte); });
    return body;
}

// The order matters: range checks, then canvas size, then read-back of single bodies, then layout,
// since later steps rely on the earlier ones. bytes changes on success alone.
CodecStatus serializeSequenceRegion (const SequenceData& data, Bytes& bytes)
{
    if (auto refusal = checkSegments (data.segments); refusal.isNotEmpty())
        return CodecStatus::failure (refusal);
    if (auto refusal = checkSongs (data.songs); refusal.isNotEmpty())
        return CodecStatus::failure (refusal);
    if (! data.canvas.empty() && data.canvas.size() != static_cast<size_t> (regionBytes))
        return CodecStatus::failure ("Cannot serialize: preservation canvas has wrong size " + juce::String (static_cast<juce::int64> (data.canvas.size())) + " (expected " + juce::String (regionBytes) + " or empty)");

    for (const auto& segment : data.segments)
        if (auto refusal = segmentReadBackProblem (segment); refusal.isNotEmpty())
            return CodecStatus::failure (refusal);

    // bodies[k] belongs to data.segments[k]; both layouts rely on the shared index.
    std::vector<Bytes> bodies;
    for (const auto& segment : data.segments)
        bodies.push_back (encodeSegmentBody (segment));

    const bool preserving = ! data.canvas.empty();
    Bytes out = preserving ? data.canvas : Bytes (static_cast<size_t> (regionBytes), 0);
    // Set before the layout, which may raise the high-water word but leaves the low-water word as
    // given.
    if (preserving)
    {
        writeWord (out.data(), 0, data.segmentsHighWater);
        writeWord (out.data(), 2, data.songsLowWater);
    }
    std::copy (data.storedMixes.begin(), data.storedMixes.end(), out.begin() + storedMixesOffset);

    auto status = preserving ? serializePreserving (data, bodies, out) : serializeFresh (data, bodies, out);
    // A region that would lose a segment on the next read is never handed out to be written.
    if (status.ok)
        if (auto refusal = checkRegionReadsBack (data, out); refusal.isNotEmpty())
            status = CodecStatus::failure (refusal);
    if (status.ok)
        bytes = std::move (out);
    return status;
}
} // namespace tulo::sp1200

namespace tulo::sp1200
{
// Computes the water words serializeSequenceRegion would write. With a canvas it runs the whole
// serialization and reads them from the result; without one it adds up sizes and builds no region.
// The outputs are set on success alone.
CodecStatus measureSequenceRegion (const SequenceData& data, std::uint16_t& segmentsHighWater, std::uint16_t& songsLowWater)
{
    if (! data.canvas.empty())
    {
        Bytes region;
        auto status = serializeSequenceRegion (data, region);
        if (status.ok)
        {
            segmentsHighWater = readWord (region.data(), 0);
            songsLowWater = readWord (region.data(), 2);
        }
        return status;
    }

    // The fresh layout of serializeSequenceRegion, step by step, with the same refusals.
    if (auto refusal = checkSegments (data.segments); refusal.isNotEmpty())
        return CodecStatus::failure (refusal);
    if (auto refusal = checkSongs (data.songs); refusal.isNotEmpty())
        return CodecStatus::failure (refusal);

    // Every body is checked for reading back before any is laid out, as there.
    int o = bodiesOffset;
    for (const auto& segment : data.segments)
    {
        const auto size = readableBodySize (segment);
        if (size == 0)
            return CodecStatus::failure (unreadableText (segment.index));
        o += size;
    }
    if (o > regionBytes)
        return CodecStatus::failure ("Cannot serialize: segment bodies overflow the region");

    // Same arithmetic as in serializeFresh: a song of n tokens takes 7 + n bytes.
    int t = regionBytes - 1;
    for (const auto& song : data.songs)
    {
        const int n = static_cast<int> (song.tokens.size());
        if (t - 6 - n < bodiesOffset || t - 6 - n < o)
            return CodecStatus::failure ("Cannot serialize: song region collides with the segment area (overflow)");
        t -= 7 + n;
    }

    // Bodies that end on the region's last byte put the high-water word past 0xFFFF: it wraps to
    // 0 and the last segment would not read back.
    if (! data.segments.empty() && baseAddress + o > 0xFFFF)
        return CodecStatus::failure (unreadableText (data.segments.back().index));

    segmentsHighWater = static_cast<std::uint16_t> (baseAddress + o);
    songsLowWater = static_cast<std::uint16_t> (baseAddress + t);
    return CodecStatus::success();
}
} // namespace tulo::sp1200
