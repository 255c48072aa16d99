/*
 * Checks the conversion between a .sp12 payload and an HFE floppy image in both directions. Noise
 * or constant payloads are encoded, then single record bytes or header fields are altered, and the
 * decoder must accept, warn or refuse with an exact message. The helpers that address record bytes
 * assume the standard layout the encoder writes, so they must change along with it.
 */
#include "diskimage/HfeImage.h"

#include <gtest/gtest.h>

#include <random>

namespace tulo::sp1200
{
namespace
{
    // The standard fixes the output of mt19937, so a seed gives the same bytes on every platform
    // and a failure can be repeated.
    Bytes noisePayload (unsigned seed)
    {
        std::mt19937 random (seed);
        Bytes payload (static_cast<size_t> (layout::imageBytes));
        for (auto& b : payload)
            b = static_cast<std::uint8_t> (random() & 0xFF);
        return payload;
    }

    Bytes hfeOf (const Bytes& payload)
    {
        Bytes image;
        const auto status = encodeSp12ToHfe (payload, image);
        EXPECT_TRUE (status.ok) << status.message;
        return image;
    }

    /** Where stream byte m of side s lies in the image (standard layout). */
    size_t streamByteAt (int side, int m)
    {
        // Two sides share a track in 512-byte blocks, 256 bytes of the even side and then 256 of
        // the odd one. For side 3 and m = 300 that is track 1, block 1, second half, byte 44: 512
        // + 256 + 44 = 812 past the start of the track.
        return static_cast<size_t> (hfe::firstTrackOffset + hfe::trackStride * (side / 2) + 512 * (m / 256) + 256 * (side % 2) + m % 256);
    }

    /** Rewrites record byte k of side s with a valid FM encoding of `value`. */
    void setRecordByte (Bytes& image, int side, int k, std::uint8_t value)
    {
        // One record byte fills four stream bytes. No CRC is updated, so changing a byte that a
        // CRC covers makes that check fail while the FM clock stays readable.
        const auto four = fmEncodeByte (value);
        for (int j = 0; j < 4; ++j)
            image[streamByteAt (side, 4 * k + j)] = four[static_cast<size_t> (j)];
    }

    // Reads the data bits alone and ignores the clock bits. Stream byte j holds bit 2j at 0x08 and
    // bit 2j + 1 at 0x80, so the lowest bits come first: a value of 0x10 has its one bit at 0x08
    // of stream byte 2.
    std::uint8_t recordByte (const Bytes& image, int side, int k)
    {
        int value = 0;
        for (int j = 0; j < 4; ++j)
        {
            const auto stream = image[streamByteAt (side, 4 * k + j)];
            value |= ((stream & 0x08) != 0 ? 1 : 0) << (2 * j);
            value |= ((stream & 0x80) != 0 ? 1 : 0) << (2 * j + 1);
        }
        return static_cast<std::uint8_t> (value);
    }

    struct Decoded
    {
        CodecStatus status;
        Bytes payload;
        juce::StringArray report;
    };

    // The payload and report start with marker contents, so a test can see that a refusal left the
    // payload alone and that warnings are added after existing lines.
    Decoded decode (const Bytes& image)
    {
        Decoded d;
        d.payload = { 1, 2 };
        d.report.add ("before");
        d.status = decodeHfeToSp12 (image, d.payload, &d.report);
        return d;
    }
} // namespace

// 0xBB3D is the published check value of CRC-16/ARC for these nine digits. The CRC starts from 0,
// so the result for a single byte is simply its table entry.
TEST (HfeImage, TheCrcIsCrc16Arc)
{
    const char* text = "123456789";
    EXPECT_EQ (crc16 (reinterpret_cast<const std::uint8_t*> (text), 9), 0xBB3D);
    const auto table = buildCrc16Table();
    for (int b : { 0, 1, 0x5A, 255 })
    {
        const auto byte = static_cast<std::uint8_t> (b);
        EXPECT_EQ (crc16 (&byte, 1), table[static_cast<size_t> (b)]);
    }
}

TEST (HfeImage, AZeroPayloadWritesIdsAndZeroCrcs)
{
    const auto image = hfeOf (Bytes (static_cast<size_t> (layout::imageBytes), 0));
    ASSERT_EQ (image.size(), static_cast<size_t> (hfe::imageBytes));
    EXPECT_EQ (std::string (image.begin(), image.begin() + 8), "HXCPICFE");
    for (int s : { 0, 23, 77, 159 })
    {
        // Record byte 26 holds the side number, followed by the CRC of that one byte, low half
        // first.
        EXPECT_EQ (recordByte (image, s, 26), s);
        const auto id = static_cast<std::uint8_t> (s);
        const auto crc = crc16 (&id, 1);
        EXPECT_EQ (recordByte (image, s, 27), crc & 0xFF);
        EXPECT_EQ (recordByte (image, s, 28), crc >> 8);
        // With a start value of 0, the CRC over zero data is also 0.
        EXPECT_EQ (recordByte (image, s, 3628), 0);
        EXPECT_EQ (recordByte (image, s, 3629), 0);
    }
    EXPECT_TRUE (isStandardHfeLayout (image));
}

TEST (HfeImage, APayloadComesBackWithOnlyTheUncarriedBytesZeroed)
{
    const auto payload = noisePayload (7);
    const auto image = hfeOf (payload);
    EXPECT_TRUE (isStandardHfeLayout (image));
    const auto d = decode (image);
    ASSERT_TRUE (d.status.ok) << d.status.message;
    EXPECT_EQ (d.report, juce::StringArray ({ "before" }));

    auto expected = payload;
    // Both ends are inclusive, hence the + 1. The ranges are 16, 4, 4 and 393216 bytes long.
    const auto zero = [&expected] (int from, int to)
    { std::fill (expected.begin() + from, expected.begin() + to + 1, std::uint8_t { 0 }); };
    zero (0, 15);
    zero (37136, 37139);
    zero (37460, 37463);
    zero (234722, 627937);
    ASSERT_EQ (d.payload.size(), expected.size());
    // Comparing inside EXPECT_TRUE keeps a failure from printing two payloads of 824546 bytes.
    EXPECT_TRUE (d.payload == expected);
}

TEST (HfeImage, HeaderAndSizeFaultsAreRefusedInOrder)
{
    const auto good = hfeOf (noisePayload (1));
    struct Case
    {
        std::function<void (Bytes&)> change;
        juce::String message;
    };
    // The second case breaks both size and signature, and the size message must win. Each track
    // table entry is four bytes from offset 512: a start in 512-byte blocks, then a length. Start
    // 4950 is byte 2534400, which leaves 6144 bytes, too few for a track.
    const Case cases[] = {
        { [] (Bytes& b)
          { b.pop_back(); },
          "Not an HFE image: expected 2540544 bytes, got 2540543" },
        { [] (Bytes& b)
          { b.pop_back(); b[0] = 'X'; },
          "Not an HFE image: expected 2540544 bytes, got 2540543" },
        { [] (Bytes& b)
          { b[0] = 'X'; },
          "Not an HFE image: missing HXCPICFE signature" },
        { [] (Bytes& b)
          { b[11] = 0; },
          "Unsupported HFE encoding 0 (only EMU_FM / 3 is decoded, no MFM path)" },
        { [] (Bytes& b)
          { b[16] = 7; },
          "Unsupported HFE interface mode 7 (expected EMU_SHUGART / 11)" },
        { [] (Bytes& b)
          { b[9] = 67; },
          "Not an SP-1200 HFE: only 67 tracks (need 68 of an 80-track image)" },
        { [] (Bytes& b)
          { b[10] = 1; },
          "Not an SP-1200 HFE: number_of_side is 1 (SP-1200 disks are 2-sided)" },
        { [] (Bytes& b)
          { writeWord (b.data(), 18, 0); },
          "Corrupt HFE header: track_list_offset points into the header" },
        { [] (Bytes& b)
          { writeWord (b.data(), 18, 0xFFFF); },
          "Truncated HFE: the track LUT overruns the file" },
        { [] (Bytes& b)
          { writeWord (b.data(), 512 + 4 * 9 + 2, 1); },
          "Corrupt HFE LUT: track 9 length 1" },
        { [] (Bytes& b)
          { writeWord (b.data(), 512 + 4 * 30, 4950); },
          "Truncated HFE: track 30 data overruns the file" },
    };
    for (const auto& c : cases)
    {
        // A fresh copy for each case keeps one fault from hiding another.
        auto image = good;
        c.change (image);
        const auto d = decode (image);
        EXPECT_FALSE (d.status.ok);
        EXPECT_EQ (d.status.message, c.message);
        EXPECT_EQ (d.payload, (Bytes { 1, 2 }));
        EXPECT_EQ (d.report, juce::StringArray ({ "before" }));
    }
}

// Decoding needs 68 tracks, so 70 is enough, but a track count other than the encoder's is no
// longer the standard layout.
TEST (HfeImage, SeventyTracksAreEnough)
{
    const auto payload = noisePayload (3);
    auto image = hfeOf (payload);
    image[9] = 70;
    const auto d = decode (image);
    ASSERT_TRUE (d.status.ok) << d.status.message;
    EXPECT_TRUE (std::equal (payload.begin() + 16, payload.begin() + 37136, d.payload.begin() + 16));
    EXPECT_FALSE (isStandardHfeLayout (image));
}

TEST (HfeImage, DamagedSidesAreWarnedOrRefused)
{
    const auto payload = noisePayload (5);
    const auto good = hfeOf (payload);

    auto dataByte = good;
    // Data starts at record byte 44. One flipped bit breaks the data CRC, which is a warning, not
    // a refusal.
    setRecordByte (dataByte, 40, 44 + 100, static_cast<std::uint8_t> (recordByte (good, 40, 144) ^ 0x10));
    auto d = decode (dataByte);
    ASSERT_TRUE (d.status.ok) << d.status.message;
    EXPECT_EQ (d.report, juce::StringArray ({ "before", "HFE data CRC mismatch or missing on 1 side(s) - imported anyway (data CRC is diagnostic-only, id CRC is enforced)" }));

    auto idCrc = good;
    // Byte 27 is the low half of the id CRC, and a mismatch there refuses the disk.
    setRecordByte (idCrc, 57, 27, static_cast<std::uint8_t> (recordByte (good, 57, 27) ^ 0xFF));
    d = decode (idCrc);
    EXPECT_EQ (d.status.message, "Side 57: id CRC mismatch (corrupt image)");
    EXPECT_EQ (d.report, juce::StringArray ({ "before" }));

    auto erasedId = good;
    // Losing the id mark is tolerated while the data CRC still confirms where the payload lies.
    setRecordByte (erasedId, 100, 24, 0xFF);
    d = decode (erasedId);
    ASSERT_TRUE (d.status.ok) << d.status.message;
    EXPECT_EQ (d.report, juce::StringArray ({ "before", "HFE id mark not found on 1 side(s) - id CRC not verified" }));

    auto erasedBoth = erasedId;
    // With the data CRC broken as well, nothing confirms the framing, so the side is refused.
    setRecordByte (erasedBoth, 100, 44, static_cast<std::uint8_t> (recordByte (good, 100, 44) ^ 1));
    EXPECT_EQ (decode (erasedBoth).status.message, "Side 100: cannot confirm payload framing (id mark not found and data CRC failed)");

    auto noMarks = erasedId;
    // Starts again from the image with just the id mark gone; the data mark goes too, leaving no
    // mark to find.
    setRecordByte (noMarks, 100, 42, 0xFF);
    EXPECT_EQ (decode (noMarks).status.message, "Side 100: no sync mark found (erased/unreadable)");

    auto unread = good; // sides that carry nothing are never read
    setRecordByte (unread, 5, 27, 0);
    setRecordByte (unread, 140, 27, 0);
    EXPECT_TRUE (decode (unread).status.ok);
}

TEST (HfeImage, AllOnesDataHasAnAmbiguousClock)
{
    auto payload = noisePayload (9);
    // Payload byte 16 is the first data byte of side 12. In FM a run of ones pulses in every clock
    // and data position, so a reading shifted by half a cell looks almost as good. The margin's
    // digits are left open in the check.
    std::fill (payload.begin() + 16, payload.begin() + 16 + hfe::dataBytes, std::uint8_t { 0xFF });
    const auto d = decode (hfeOf (payload));
    EXPECT_TRUE (d.status.message.startsWith ("Side 12: Ambiguous FM clock alignment (margin 0.")) << d.status.message;
    EXPECT_TRUE (d.status.message.endsWith (" < 0.15)")) << d.status.message;

    auto flat = hfeOf (noisePayload (9));
    // Track 6 holds sides 12 and 13. With no pulses at all, no alignment shows a clock.
    std::fill_n (flat.begin() + static_cast<std::ptrdiff_t> (hfe::firstTrackOffset + hfe::trackStride * 6), hfe::trackStride, std::uint8_t { 0 });
    EXPECT_EQ (decode (flat).status.message, "Side 12: No plausible FM clock alignment (best clock-ones 0.0000 < 0.90)");
}

// A refused encode leaves the output as it was, and the layout check answers false for a buffer
// far too short to hold a header.
TEST (HfeImage, APayloadOfTheWrongSizeIsNotEncoded)
{
    Bytes image { 4 };
    EXPECT_EQ (encodeSp12ToHfe (Bytes (10), image).message, "Not an SP-1200 .sp12 payload: expected 824546 bytes, got 10");
    EXPECT_EQ (image, Bytes { 4 });
    EXPECT_FALSE (isStandardHfeLayout (Bytes (100)));
}
} // namespace tulo::sp1200
