#pragma once

#include "diskimage/Sp12Image.h"

namespace tulo::sp1200
{
struct SequenceEvent
{
    int click = 0;
    int slot = 0;
    bool flag = false;
    std::uint8_t param = 0;
    bool hasParam = false;
};

struct SequenceSegment
{
    int index = 0;
    std::uint16_t pointer = 0;
    int quantizeCode = 0;
    int swingCode = 0;
    int beatsPerMeasure = 4;
    int totalClicks = 0;
    std::vector<SequenceEvent> events;
};

struct SequenceSong
{
    int index = 0;
    std::uint16_t pointer = 0;
    std::array<std::uint8_t, 7> header {};
    Bytes tokens;
};

/** The sequencer memory of a disk: segments, songs, stored mixes and the two bounds of the
    used areas. A non-empty `canvas` makes serialising write over those bytes in place. */
struct SequenceData
{
    std::uint16_t segmentsHighWater = 0;
    std::uint16_t songsLowWater = 0;
    std::vector<SequenceSegment> segments;
    std::vector<SequenceSong> songs;
    std::array<std::uint8_t, 256> storedMixes {};
    Bytes canvas;
};

namespace sequence
{
    constexpr int regionBytes = 37120;
    constexpr int bodiesOffset = 660;
    constexpr int baseAddress = 0x6F00;
    constexpr int maxIndex = 99;
    constexpr int segmentPointersOffset = 4;
    constexpr int songPointersOffset = 204;
    constexpr int storedMixesOffset = 404;
    constexpr int maxSegmentTokens = 4096;
    constexpr int maxGroupEvents = 256;
    constexpr int maxSongTokens = 512;
} // namespace sequence

constexpr bool fitsInByte (int value) { return value >= 0 && value <= 0xFF; }

/** Fails only on a wrong size; an unreadable segment or song is left out with one line. */
CodecStatus parseSequenceRegion (const Bytes& region, SequenceData& data, juce::StringArray* report = nullptr);
CodecStatus parseSequenceRegion (const std::uint8_t* region, size_t size, SequenceData& data, juce::StringArray* report = nullptr);

/** 37,120 bytes, fresh or over the canvas; on failure `bytes` is unchanged. */
CodecStatus serializeSequenceRegion (const SequenceData& data, Bytes& bytes);

/** The two bounds words serializeSequenceRegion would write (the end of the segment bodies and
    the start of the songs, as addresses), worked out without laying out a fresh region; fails
    exactly where it fails. On failure the words are unchanged. */
CodecStatus measureSequenceRegion (const SequenceData& data, std::uint16_t& segmentsHighWater, std::uint16_t& songsLowWater);

/** Header, time tokens with their event groups, and the end byte of one segment. */
Bytes encodeSegmentBody (const SequenceSegment& segment);

/** Empty when the segment's body, walked as the reader walks it, gives back every event in
    click order; otherwise the refusal, which names the segment. */
juce::String segmentReadBackProblem (const SequenceSegment& segment);
} // namespace tulo::sp1200
