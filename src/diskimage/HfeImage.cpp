/*
 * Turns the SP-1200 disk payload into an HFE floppy image and back. Encoding takes each side's
 * slice of the payload, wraps it in a sector record with sync bytes and CRCs, expands that to FM
 * pulses and interleaves the two sides of a track. Decoding checks the header and track list, then
 * undoes those steps one side at a time: it finds the clock phase, searches for sync marks and
 * checks the CRCs. Both directions share regionOfSide, so a change there moves data for writing
 * and reading alike. Results are built in locals and handed over only on success.
 */
#include "diskimage/HfeImage.h"

namespace tulo::sp1200
{
namespace
{
    // Filled during static initialisation, so a static initialiser in another source file cannot
    // rely on crc16.
    const auto crcTable = buildCrc16Table();

    // encodeFmSector writes these same six bytes as record bytes 20..25 and 38..43, so the two
    // places must change together.
    constexpr std::uint8_t syncBytes[6] = { 0x00, 0x00, 0x00, 0x00, 0xFA, 0x96 };
    constexpr int syncBits = 48;
    // Limits where a match may start. Records written here have their marks starting at data bits
    // 160 and 304.
    constexpr int syncSearchBits = 600;
    // Largest distance from the id mark to the payload mark. Records written here have 144 bits
    // between them, from byte 26 to byte 44.
    constexpr int idToDataBits = 304;

    /** Where side `s` carries payload bytes: payload offset, length; none for sides 0..11 and
        136..159. Sample segments 0, 1, 6 and 7 take 28 sides each. */
    struct SideRegion
    {
        int payloadOffset = 0, length = 0;
    };

    SideRegion regionOfSide (int s)
    {
        // Ten full sides cover payload bytes 16 to 35855. The first 16 payload bytes go on no
        // side.
        if (s >= 12 && s <= 21)
            return { 16 + hfe::dataBytes * (s - 12), hfe::dataBytes };
        if (s == 22)
            return { 35856, 1280 };
        // Starts four bytes after side 22 ends at 37136, so payload bytes 37136..37139 are not
        // stored and read back as zero.
        if (s == 23)
            return { 37140, 974 };
        if (s >= 24 && s <= 135)
        {
            // Segments 2 to 5 have no sides. Side 80 gives (80 - 24) / 28 = 2 and j = 0, so it
            // holds the start of segment 6. The 28 slices add up to 27 * 3552 + 2400 = 98304
            // bytes.
            constexpr int segments[4] = { 0, 1, 6, 7 };
            const int j = (s - 24) % 28;
            return { layout::sampleMemoryOffset + layout::segmentBytes * segments[(s - 24) / 28] + 3552 * j, j < 27 ? 3552 : 2400 };
        }
        return {};
    }

    /** Bits of the stream in time order, least significant bit of each byte first. */
    std::vector<std::uint8_t> bitsOf (const Bytes& stream)
    {
        std::vector<std::uint8_t> bits (stream.size() * 8);
        for (size_t i = 0; i < stream.size(); ++i)
            for (int b = 0; b < 8; ++b)
                bits[i * 8 + static_cast<size_t> (b)] = static_cast<std::uint8_t> ((stream[i] >> b) & 1);
        return bits;
    }

    juce::String sidePrefix (int side) { return "Side " + juce::String (side) + ": "; }

    // Rounds up to whole 512-byte blocks: a track of 31250 bytes takes 62.
    int blocksOf (int length) { return (length + 511) / 512; }
} // namespace

std::array<std::uint16_t, 256> buildCrc16Table()
{
    std::array<std::uint16_t, 256> table {};
    // Each entry is the remainder after shifting one byte out, low bit first, so crc16 can handle
    // a byte per step.
    for (unsigned i = 0; i < 256; ++i)
    {
        unsigned c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) != 0 ? (c >> 1) ^ 0xA001 : c >> 1;
        table[i] = static_cast<std::uint16_t> (c);
    }
    return table;
}

std::uint16_t crc16 (const std::uint8_t* bytes, size_t count)
{
    // Starts at zero and has no final inversion, so the CRC of a single byte is simply its table
    // entry: side 12 gives 0x0500.
    std::uint16_t crc = 0;
    for (size_t i = 0; i < count; ++i)
        crc = static_cast<std::uint16_t> ((crc >> 8) ^ crcTable[(crc ^ bytes[i]) & 0xFF]);
    return crc;
}

std::array<std::uint8_t, 4> fmEncodeByte (std::uint8_t byte)
{
    std::array<std::uint8_t, 4> out {};
    for (int j = 0; j < 4; ++j)
    {
        // Each nibble is one data bit in four stream bits, sent low bit first: bit 1 is the clock
        // and is set in both cases, bit 3 is the data. Byte 0x01 becomes 2A 22 22 22.
        const auto low = ((byte >> (2 * j)) & 1) != 0 ? 0x0A : 0x02;
        const auto high = ((byte >> (2 * j + 1)) & 1) != 0 ? 0x0A : 0x02;
        out[static_cast<size_t> (j)] = static_cast<std::uint8_t> (low | (high << 4));
    }
    return out;
}

// Writes hfe::streamBytes bytes to `stream`, which must have that much room. Record bytes not set
// here stay zero, and the zeros at 20..23 and 38..41 are part of the sync pattern.
void encodeFmSector (int side, const std::uint8_t* data, std::uint8_t* stream)
{
    std::array<std::uint8_t, hfe::recordBytes> record {};
    std::fill_n (record.begin(), 20, std::uint8_t { 0xFF });
    record[24] = 0xFA;
    record[25] = 0x96;
    // The id is the side number followed by its own CRC, low byte first. decodeHfeSide reads these
    // three bytes straight after the first sync mark.
    record[26] = static_cast<std::uint8_t> (side);
    const auto idCrc = crc16 (&record[26], 1);
    record[27] = static_cast<std::uint8_t> (idCrc & 0xFF);
    record[28] = static_cast<std::uint8_t> (idCrc >> 8);
    std::fill_n (record.begin() + 30, 8, std::uint8_t { 0xFF });
    record[42] = 0xFA;
    record[43] = 0x96;
    std::copy (data, data + hfe::dataBytes, record.begin() + 44);
    // Covers the data bytes only, not the sync bytes before them, and lands right behind them at
    // 44 + 3584 = 3628.
    const auto dataCrc = crc16 (data, hfe::dataBytes);
    record[3628] = static_cast<std::uint8_t> (dataCrc & 0xFF);
    record[3629] = static_cast<std::uint8_t> (dataCrc >> 8);
    std::fill (record.begin() + 3632, record.end(), std::uint8_t { 0xFF });

    for (size_t i = 0; i < record.size(); ++i)
    {
        const auto four = fmEncodeByte (record[i]);
        std::copy (four.begin(), four.end(), stream + 4 * i);
    }
}

CodecStatus parseHfeHeader (const std::uint8_t* b, size_t length, HfeGeometry& geometry)
{
    // Must come first, because the checks below read fixed offsets up to byte 19.
    if (length < 512)
        return CodecStatus::failure ("Not an HFE image: file shorter than the 512-byte header");
    if (std::memcmp (b, "HXCPICFE", 8) != 0)
        return CodecStatus::failure ("Not an HFE image: missing HXCPICFE signature");
    if (b[11] != 3)
        return CodecStatus::failure ("Unsupported HFE encoding " + juce::String (b[11]) + " (only EMU_FM / 3 is decoded, no MFM path)");
    if (b[16] != 11)
        return CodecStatus::failure ("Unsupported HFE interface mode " + juce::String (b[16]) + " (expected EMU_SHUGART / 11)");
    // The last side with payload is 135, which lies on track 67, so 68 tracks are enough to
    // decode.
    if (b[9] < hfe::minTracks)
        return CodecStatus::failure ("Not an SP-1200 HFE: only " + juce::String (b[9]) + " tracks (need 68 of an 80-track image)");
    if (b[10] != 2)
        return CodecStatus::failure ("Not an SP-1200 HFE: number_of_side is " + juce::String (b[10]) + " (SP-1200 disks are 2-sided)");
    const auto listBlock = readWord (b, 18);
    if (listBlock == 0)
        return CodecStatus::failure ("Corrupt HFE header: track_list_offset points into the header");
    geometry = { b[9], b[10], listBlock * 512 };
    return CodecStatus::success();
}

CodecStatus parseHfeTrackList (const std::uint8_t* b, size_t length, const HfeGeometry& geometry, std::vector<HfeTrackEntry>& entries)
{
    // The whole table of four bytes per track has to fit before an entry is read.
    if (length < static_cast<size_t> (geometry.trackListOffset) + 4u * static_cast<size_t> (geometry.tracks))
        return CodecStatus::failure ("Truncated HFE: the track LUT overruns the file");
    std::vector<HfeTrackEntry> result;
    for (int i = 0; i < geometry.tracks; ++i)
    {
        const auto at = static_cast<size_t> (geometry.trackListOffset + 4 * i);
        const int offset = readWord (b, at);
        const int trackLength = readWord (b, at + 2);
        // The length counts both sides, so anything below 2 would leave a side without a single
        // byte.
        if (trackLength < 2)
            return CodecStatus::failure ("Corrupt HFE LUT: track " + juce::String (i) + " length " + juce::String (trackLength));
        // Tests whole blocks rather than the bare length, because extractHfeSide copies whole
        // blocks. The last standard track starts at block 4900 and ends at 4962 * 512 = 2540544,
        // exactly the image size.
        if (length < static_cast<size_t> (offset + blocksOf (trackLength)) * 512u)
            return CodecStatus::failure ("Truncated HFE: track " + juce::String (i) + " data overruns the file");
        result.push_back ({ offset * 512, trackLength });
    }
    entries = std::move (result);
    return CodecStatus::success();
}

// The entry must have passed parseHfeTrackList, since no bounds are checked here.
Bytes extractHfeSide (const std::uint8_t* b, const HfeTrackEntry& entry, int side)
{
    const auto blocks = blocksOf (entry.length);
    Bytes stream (static_cast<size_t> (blocks) * 256);
    for (int k = 0; k < blocks; ++k)
    {
        // Each 512-byte block holds 256 bytes of the even side, then 256 of the odd side.
        const auto* from = b + entry.byteOffset + 512 * k + 256 * (side % 2);
        std::copy (from, from + 256, stream.begin() + 256 * k);
    }
    // Drops the filler of the last block: 31250 / 2 leaves 15625 of the 15872 bytes copied.
    stream.resize (static_cast<size_t> (entry.length / 2));
    return stream;
}

// Splits the stream into four interleaved lanes, two phases by two clock positions, and takes the
// lane with the largest share of ones as the clock, because FM sends a pulse before every data
// bit. The data bits are the other lane of the same phase. `dataBits` is left alone on failure.
CodecStatus findFmClockAlignment (const std::vector<std::uint8_t>& streamBits, std::vector<std::uint8_t>& dataBits)
{
    struct Candidate
    {
        // 64-bit because the margin test multiplies counts: with 31250 places per lane, 15 * 31250
        // * 31250 is already beyond 32 bits.
        juce::int64 ones = 0, places = 0;
        int phase = 0, clock = 0;
    };
    std::vector<Candidate> candidates;
    for (int p = 0; p < 2; ++p)
    {
        const auto halfLength = streamBits.size() > static_cast<size_t> (p) ? (streamBits.size() - static_cast<size_t> (p) + 1) / 2 : 0;
        for (int c = 0; c < 2; ++c)
        {
            Candidate candidate { 0, 0, p, c };
            for (size_t h = static_cast<size_t> (c); h < halfLength; h += 2)
            {
                ++candidate.places;
                candidate.ones += streamBits[static_cast<size_t> (p) + 2 * h];
            }
            // A lane without places would make the share a division by zero.
            if (candidate.places > 0)
                candidates.push_back (candidate);
        }
    }
    if (candidates.empty())
        return CodecStatus::failure ("Empty HFE track bitstream: no clock/data alignment exists");

    // Compares the shares by cross-multiplying, which keeps the choice exact. On a tie the earlier
    // lane stays.
    const auto higher = [] (const Candidate& a, const Candidate& b)
    { return a.ones * b.places > b.ones * a.places; };
    size_t best = 0;
    for (size_t k = 1; k < candidates.size(); ++k)
        if (higher (candidates[k], candidates[best]))
            best = k;
    std::optional<size_t> second;
    for (size_t k = 0; k < candidates.size(); ++k)
        if (k != best && (! second.has_value() || higher (candidates[k], candidates[*second])))
            second = k;

    const auto& b = candidates[best];
    const auto ratio = [] (const Candidate& c)
    { return static_cast<double> (c.ones) / static_cast<double> (c.places); };
    // Works in whole numbers, so a share of exactly 0.90 passes.
    if (b.ones * 10 < b.places * 9)
        return CodecStatus::failure ("No plausible FM clock alignment (best clock-ones " + juce::String (ratio (b), 4) + " < 0.90)");
    if (second.has_value())
    {
        const auto& s = candidates[*second];
        // A runner-up within 0.15 could be the clock just as well, for instance when the data is
        // nearly all ones. A margin of exactly 0.15 passes.
        if (100 * (b.ones * s.places - s.ones * b.places) < 15 * b.places * s.places)
            return CodecStatus::failure ("Ambiguous FM clock alignment (margin " + juce::String (ratio (b) - ratio (s), 4) + " < 0.15)");
    }

    const auto p = static_cast<size_t> (b.phase);
    const auto halfLength = (streamBits.size() - p + 1) / 2;
    std::vector<std::uint8_t> bits;
    bits.reserve (halfLength / 2 + 1);
    // Starts on the half-cell that is not the clock. For streams written here the clock is lane 0
    // of phase 1, so data begins at h = 1, which is stream bit 3.
    for (size_t h = static_cast<size_t> (1 - b.clock); h < halfLength; h += 2)
        bits.push_back (streamBits[p + 2 * h]);
    dataBits = std::move (bits);
    return CodecStatus::success();
}

// Returns, in rising order, the position of the first bit after each match. A record written here
// gives 208 and 352, the bits where bytes 26 and 44 begin.
std::vector<int> findSyncMarks (const std::vector<std::uint8_t>& dataBits)
{
    std::array<std::uint8_t, syncBits> pattern {};
    for (int i = 0; i < syncBits; ++i)
        pattern[static_cast<size_t> (i)] = static_cast<std::uint8_t> ((syncBytes[i / 8] >> (i % 8)) & 1);
    std::vector<int> marks;
    // Goes bit by bit, since a stream need not begin on a byte boundary.
    for (size_t i = 0; i < static_cast<size_t> (syncSearchBits) && i + syncBits <= dataBits.size(); ++i)
        if (std::equal (pattern.begin(), pattern.end(), dataBits.begin() + static_cast<std::ptrdiff_t> (i)))
            marks.push_back (static_cast<int> (i) + syncBits);
    return marks;
}

// Gives fewer than `count` bytes when the bits run out, so callers check the size of the result.
Bytes bitsToBytes (const std::vector<std::uint8_t>& dataBits, size_t bitOffset, size_t count)
{
    const auto available = bitOffset < dataBits.size() ? (dataBits.size() - bitOffset) / 8 : 0;
    Bytes bytes (std::min (count, available));
    for (size_t k = 0; k < bytes.size(); ++k)
    {
        int value = 0;
        for (int b = 0; b < 8; ++b)
            value |= dataBits[bitOffset + 8 * k + static_cast<size_t> (b)] << b;
        bytes[k] = static_cast<std::uint8_t> (value);
    }
    return bytes;
}

std::optional<HfeTrackEntry> hfeTrackEntryForSide (const std::vector<HfeTrackEntry>& entries, int side)
{
    // The sign needs its own test, because -1 / 2 is 0 and would pick the first track.
    if (side < 0 || static_cast<size_t> (side / 2) >= entries.size())
        return std::nullopt;
    return entries[static_cast<size_t> (side / 2)];
}

// Writes hfe::dataBytes bytes to `data`. The buffer and both flags are set only on success.
CodecStatus decodeHfeSide (const std::uint8_t* bytes, const HfeTrackEntry& entry, int side,
                           std::uint8_t* data, bool& dataCrcOk, bool& idMissing)
{
    const auto prefix = sidePrefix (side);
    std::vector<std::uint8_t> dataBits;
    if (const auto aligned = findFmClockAlignment (bitsOf (extractHfeSide (bytes, entry, side)), dataBits); ! aligned.ok)
        return CodecStatus::failure (prefix + aligned.message);

    const auto marks = findSyncMarks (dataBits);
    if (marks.empty())
        return CodecStatus::failure (prefix + "no sync mark found (erased/unreadable)");

    // The last mark is taken as the one before the data; a mark close enough before it is the id
    // mark.
    const auto payloadMark = marks.back();
    bool idVerified = false;
    if (marks.size() >= 2 && payloadMark - marks[marks.size() - 2] <= idToDataBits)
    {
        const auto id = bitsToBytes (dataBits, static_cast<size_t> (marks[marks.size() - 2]), 3);
        if (id.size() < 3)
            return CodecStatus::failure (prefix + "id mark truncated");
        if (crc16 (id.data(), 1) != (id[1] | (id[2] << 8)))
            return CodecStatus::failure (prefix + "id CRC mismatch (corrupt image)");
        idVerified = true;
    }

    const auto framed = bitsToBytes (dataBits, static_cast<size_t> (payloadMark), hfe::dataBytes + 2);
    if (framed.size() < static_cast<size_t> (hfe::dataBytes))
        return CodecStatus::failure (prefix + "framed payload is only " + juce::String (static_cast<int> (framed.size())) + " bytes (need 3584)");
    // The size test goes first, as a stream that ends inside the CRC leaves nothing to compare. It
    // then counts as a failed data CRC.
    const auto crcOk = framed.size() == static_cast<size_t> (hfe::dataBytes + 2)
                       && crc16 (framed.data(), hfe::dataBytes) == (framed[hfe::dataBytes] | (framed[hfe::dataBytes + 1] << 8));
    // One of the two checks has to confirm the framing. With a good id a bad data CRC is only
    // reported, and with a good data CRC a missing id is only reported.
    if (! idVerified && ! crcOk)
        return CodecStatus::failure (prefix + "cannot confirm payload framing (id mark not found and data CRC failed)");

    std::copy (framed.begin(), framed.begin() + hfe::dataBytes, data);
    dataCrcOk = crcOk;
    idMissing = ! idVerified;
    return CodecStatus::success();
}

CodecStatus encodeSp12ToHfe (const Bytes& payload, Bytes& image)
{
    if (payload.size() != static_cast<size_t> (layout::imageBytes))
        return CodecStatus::failure ("Not an SP-1200 .sp12 payload: expected 824546 bytes, got " + juce::String (static_cast<juce::int64> (payload.size())));

    // The 0xFF fill also covers the header and track list bytes that are not set below.
    Bytes out (static_cast<size_t> (hfe::imageBytes), 0xFF);
    auto* o = out.data();
    std::memcpy (o, "HXCPICFE", 8);
    o[8] = 0;
    o[9] = hfe::tracks;
    o[10] = 2;
    o[11] = 3;
    writeWord (o, 12, 312);
    writeWord (o, 14, 0);
    o[16] = 11;
    o[17] = 1;
    writeWord (o, 18, 1);
    o[20] = 0xFF;
    o[21] = 0xFF;
    for (int t = 0; t < hfe::tracks; ++t)
    {
        // Places are in 512-byte blocks: track 1 is at block 64, which is 1024 + 31744 = 32768
        // bytes.
        writeWord (o, static_cast<size_t> (512 + 4 * t), static_cast<std::uint16_t> (2 + 62 * t));
        writeWord (o, static_cast<size_t> (512 + 4 * t + 2), hfe::trackLength);
    }

    std::vector<std::uint8_t> data (static_cast<size_t> (hfe::dataBytes));
    std::array<Bytes, 2> streams { Bytes (hfe::streamBytes), Bytes (hfe::streamBytes) };
    for (int t = 0; t < hfe::tracks; ++t)
    {
        for (int side = 0; side < 2; ++side)
        {
            const int s = 2 * t + side;
            // Most regions are shorter than a sector, so without this the tail of the previous
            // side would be written again. Sides without a region become valid sectors of zeros.
            std::fill (data.begin(), data.end(), std::uint8_t { 0 });
            const auto region = regionOfSide (s);
            std::copy_n (payload.begin() + region.payloadOffset, region.length, data.begin());
            // Those segments are not written to the disk. Clearing comes before encodeFmSector so
            // that the data CRC matches the cleared bytes.
            if (s == 23)
                std::fill_n (data.begin() + 320, 4, std::uint8_t { 0 }); // high water of segments 2 and 3
            encodeFmSector (s, data.data(), streams[static_cast<size_t> (side)].data());
        }
        auto* track = o + hfe::firstTrackOffset + hfe::trackStride * t;
        // Copies all 62 * 256 = 15872 stream bytes per side, although the track list declares only
        // 15625. The excess is 0xFF padding from the record's end.
        for (int k = 0; k < 62; ++k)
        {
            std::copy_n (streams[0].begin() + 256 * k, 256, track + 512 * k);
            std::copy_n (streams[1].begin() + 256 * k, 256, track + 512 * k + 256);
        }
    }
    image = std::move (out);
    return CodecStatus::success();
}

CodecStatus decodeHfeToSp12 (const Bytes& image, Bytes& payload, juce::StringArray* report)
{
    return decodeHfeToSp12 (image.data(), image.size(), payload, report);
}

CodecStatus decodeHfeToSp12 (const std::uint8_t* image, size_t size, Bytes& payload, juce::StringArray* report)
{
    if (size != static_cast<size_t> (hfe::imageBytes))
        return CodecStatus::failure ("Not an HFE image: expected 2540544 bytes, got " + juce::String (static_cast<juce::int64> (size)));
    HfeGeometry geometry;
    if (const auto header = parseHfeHeader (image, size, geometry); ! header.ok)
        return header;
    std::vector<HfeTrackEntry> entries;
    if (const auto list = parseHfeTrackList (image, size, geometry, entries); ! list.ok)
        return list;

    // Payload bytes that no side carries, such as segments 2 to 5, stay zero.
    Bytes out (static_cast<size_t> (layout::imageBytes), 0);
    std::vector<std::uint8_t> data (static_cast<size_t> (hfe::dataBytes));
    int crcFailures = 0, idsMissing = 0;
    // Only the sides with a region are read, so damage on tracks 0..5 or 68..79 does not stop an
    // import.
    for (int s = 12; s <= 135; ++s)
    {
        const auto entry = hfeTrackEntryForSide (entries, s);
        if (! entry.has_value())
            return CodecStatus::failure (sidePrefix (s) + "no sync mark found (erased/unreadable)");
        bool crcOk = false, idMissing = false;
        if (const auto side = decodeHfeSide (image, *entry, s, data.data(), crcOk, idMissing); ! side.ok)
            return side;
        crcFailures += crcOk ? 0 : 1;
        idsMissing += idMissing ? 1 : 0;
        const auto region = regionOfSide (s);
        std::copy_n (data.begin(), region.length, out.begin() + region.payloadOffset);
    }

    // Added only once all sides are decoded, so a failed import leaves no warnings behind.
    if (report != nullptr)
    {
        if (crcFailures > 0)
            report->add ("HFE data CRC mismatch or missing on " + juce::String (crcFailures) + " side(s) - imported anyway (data CRC is diagnostic-only, id CRC is enforced)");
        if (idsMissing > 0)
            report->add ("HFE id mark not found on " + juce::String (idsMissing) + " side(s) - id CRC not verified");
    }
    payload = std::move (out);
    return CodecStatus::success();
}

bool isStandardHfeLayout (const Bytes& image)
{
    if (image.size() != static_cast<size_t> (hfe::imageBytes))
        return false;
    HfeGeometry geometry;
    std::vector<HfeTrackEntry> entries;
    // The track count must be exactly 80, or the loop below could read past the end of `entries`.
    if (! parseHfeHeader (image.data(), image.size(), geometry).ok || geometry.tracks != hfe::tracks
        || ! parseHfeTrackList (image.data(), image.size(), geometry, entries).ok)
        return false;
    for (int t = 0; t < hfe::tracks; ++t)
    {
        // Tracks 6..67 hold sides 12..135, which the decoder finds through the track list wherever
        // they lie.
        if (t >= 6 && t < 68)
            continue;
        const auto& entry = entries[static_cast<size_t> (t)];
        if (entry.byteOffset != hfe::firstTrackOffset + hfe::trackStride * t || entry.length != hfe::trackLength)
            return false;
    }
    return true;
}
} // namespace tulo::sp1200
