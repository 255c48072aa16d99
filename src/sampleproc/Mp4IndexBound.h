#pragma once

#include "sampleproc/DecodeBudget.h"

#include <cstdint>
#include <vector>

struct AVIOContext;

/* What FFmpeg's MP4 (QuickTime) demuxer would build while it opens a file, bounded before it
   does. It builds an index entry for every sample its tables claim (`stsz`, `stz2`, the `trun`s
   of fragments), and then one more for every sample of every edit of an edit list, all before
   a packet is read: a kilobyte of boxes can claim gigabytes. The boxes are walked here as
   FFmpeg walks them, and a track that claims more audio than the decode budget, or more
   samples than a file within it could hold, is refused. An edit list of several edits is read
   as its first plain edit (the rest is left to a `free` box), so FFmpeg never expands it;
   the bytes are only changed as FFmpeg reads them, never the file. */
namespace tulo::mp4IndexBound
{
/** The most index entries one track may claim: the budget's samples in packets of 120 frames,
    the shortest any sound codec in MP4 takes (Opus at 2.5 ms); 23 MB of FFmpeg's index. Sound
    stored as one frame a sample (PCM) is indexed by chunks instead, and held to the budget. */
inline constexpr std::int64_t maxIndexEntries = decodeBudget::maxDecodedSamples / 120;

/** Bytes to read in place of the file's own, from `offset` on. */
struct Patch
{
    std::int64_t offset = 0;
    std::vector<std::uint8_t> bytes;
};

enum class Verdict
{
    open, // FFmpeg may open it, reading the patches over its bytes
    overBudget, // a track claims more than the decode budget or the index bound
    unreadable // boxes FFmpeg would expand that are not looked into (a compressed movie header)
};

struct Screening
{
    Verdict verdict = Verdict::open;
    std::vector<Patch> patches;
};

/** Walks the boxes of the seekable stream: its top level, the movie and each fragment. Reads
    at most the small boxes and the sample tables (never the media), and leaves the stream's
    position at its start. */
Screening screen (AVIOContext& io);

/** The bytes from `position` on, `count` of them, as FFmpeg should read them. */
void applyPatches (const std::vector<Patch>& patches, std::int64_t position, std::uint8_t* bytes, int count) noexcept;
} // namespace tulo::mp4IndexBound
