#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <vector>

/* MP4 files built box by box around AAC packets from FFmpeg's encoder, so the tests can give
   a real track the tables, edit lists and fragments a hostile file claims. */
namespace tulo::test
{
/** Raw AAC packets of a mono 440 Hz sine at half scale, and what a sample description says of
    them. */
struct AacTrack
{
    std::vector<juce::MemoryBlock> packets;
    std::array<std::uint8_t, 2> config {}; // the AudioSpecificConfig
    int rate = 0;
    int frames = 0; // encoded, without the encoder's priming
    static constexpr int framesPerPacket = 1024;
    static constexpr int priming = 1024;
};

/** Encodes `frames` of the sine at `rate`; no packets when the encoder is missing. */
AacTrack encodeAacSine (int frames, int rate);

/** Where the `stts`, `stsc` and `stsz` that claim `Mp4Layout::claimedSamples` lie. Anywhere
    but the sample table, that table holds the packets' own and the track's durations are
    true: the claim comes after them, in a box FFmpeg reads such tables in as the track's. */
enum class ClaimPlace
{
    sampleTable,
    waveInSampleTable, // a `wave` box after the chunk offsets
    trackUserData, // `trak/udta`, after the media
    trackMeta, // a `meta` in the track whose `hdlr` comes after 64 bytes of its own
};

/** What the boxes around the packets say. */
struct Mp4Layout
{
    /** More than zero: `stsz` gives the first packet's size to this many samples, and `stts`
        and `stsc` one entry each for them, though the packets are what they are. */
    std::int64_t claimedSamples = 0;
    ClaimPlace claimIn = ClaimPlace::sampleTable;
    /** The sample table's size field is 0, "to the end of what holds it", and the durations
        are true. */
    bool sampleTableToTheEnd = false;
    /** The movie box's type: FFmpeg takes "hoov" for the movie always, and a "free" box whose
        first child is the movie header where the file has no movie. */
    const char* movieBox = "moov";
    /** How many times the edit list plays the whole track (after the priming); none without
        an edit list. */
    int edits = 1;
    /** An empty edit (a delay) before them. */
    bool delayFirst = false;
    /** The version the edit list's header states; its entries are of version 0 but for 1. */
    int editListVersion = 0;
    /** More than zero: an `edts` of this many whole-track edits in `trak/udta`, after the
        media. */
    int editsInUserData = 0;
    /** More than zero: the movie's tables are empty, and one fragment's `trun` claims this
        many samples of the first packet's size (the packets are all its `mdat` holds). */
    std::int64_t fragmentSamples = 0;
    /** How many such fragments, one after another before the `mdat`, each of its own `trun`. */
    int fragments = 1;
    /** False: the track has no `tkhd`, and the fragments name the track id FFmpeg gives a
        track without one. */
    bool trackHeader = true;
    /** More than zero: an edit list of this many whole-track edits inside the sample entry,
        after its `esds`, where FFmpeg reads any box it knows as the track's. */
    int editsInSampleEntry = 0;
    /** More than zero: the movie header is compressed (`cmov`), inflating to this many bytes
        of zeros. */
    std::int64_t compressedHeaderBytes = 0;
};

/** The bytes of an M4A of the track laid out as told. The movie's timescale is the track's
    rate, so an edit is exact to the frame. */
juce::MemoryBlock mp4Bytes (const AacTrack& track, const Mp4Layout& layout);
} // namespace tulo::test
