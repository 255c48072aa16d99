#pragma once

#include "diskimage/Sp12Image.h"

namespace tulo::sp1200
{
/** What the header of an HFE image says about its tracks. */
struct HfeGeometry
{
    int tracks = 0;
    int sides = 0;
    int trackListOffset = 0; // bytes
};

/** One track's place in the image, both sides interleaved. */
struct HfeTrackEntry
{
    int byteOffset = 0;
    int length = 0; // bytes of both sides together
};

namespace hfe
{
    constexpr int imageBytes = 2540544;
    constexpr int tracks = 80;
    constexpr int minTracks = 68;
    constexpr int trackLength = 31250;
    constexpr int trackStride = 31744;
    constexpr int firstTrackOffset = 1024;
    constexpr int dataBytes = 3584;
    constexpr int recordBytes = 3968;
    constexpr int streamBytes = recordBytes * 4;
} // namespace hfe

/** CRC-16/ARC, one table entry per byte value. */
std::array<std::uint16_t, 256> buildCrc16Table();
std::uint16_t crc16 (const std::uint8_t* bytes, size_t count);

/** Four stream bytes for one record byte: a clock pulse before every data bit. */
std::array<std::uint8_t, 4> fmEncodeByte (std::uint8_t byte);
/** The FM stream of one side's sector record (id `side`, its 3,584 data bytes). */
void encodeFmSector (int side, const std::uint8_t* data, std::uint8_t* stream);

CodecStatus parseHfeHeader (const std::uint8_t* bytes, size_t length, HfeGeometry& geometry);
CodecStatus parseHfeTrackList (const std::uint8_t* bytes, size_t length, const HfeGeometry& geometry, std::vector<HfeTrackEntry>& entries);
Bytes extractHfeSide (const std::uint8_t* bytes, const HfeTrackEntry& entry, int side);
CodecStatus findFmClockAlignment (const std::vector<std::uint8_t>& streamBits, std::vector<std::uint8_t>& dataBits);
std::vector<int> findSyncMarks (const std::vector<std::uint8_t>& dataBits);
Bytes bitsToBytes (const std::vector<std::uint8_t>& dataBits, size_t bitOffset, size_t count);
std::optional<HfeTrackEntry> hfeTrackEntryForSide (const std::vector<HfeTrackEntry>& entries, int side);
CodecStatus decodeHfeSide (const std::uint8_t* bytes, const HfeTrackEntry& entry, int side,
                           std::uint8_t* data, bool& dataCrcOk, bool& idMissing);

/** The 824,546-byte payload laid onto an 80-track, 2-sided HFE image (2,540,544 bytes). */
CodecStatus encodeSp12ToHfe (const Bytes& payload, Bytes& image);
/** The payload back from an image; warnings go to `report` when given. On failure `payload`
    and `report` are unchanged. */
CodecStatus decodeHfeToSp12 (const Bytes& image, Bytes& payload, juce::StringArray* report = nullptr);
CodecStatus decodeHfeToSp12 (const std::uint8_t* image, size_t size, Bytes& payload, juce::StringArray* report = nullptr);
/** Whether the tracks that carry no payload lie where this system writes them. */
bool isStandardHfeLayout (const Bytes& image);
} // namespace tulo::sp1200
