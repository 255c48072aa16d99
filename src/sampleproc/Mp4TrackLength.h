#pragma once

#include <cstdint>

struct AVIOContext;

/* The length of an MP4 (QuickTime) sound track read from its own boxes, in the track's own
   timescale. FFmpeg reports a track's length through its edit list, whose duration is in the
   movie's timescale (a thousandth of a second from FFmpeg's muxer), so a length that is not a
   whole number of those units comes back a few frames off. */
namespace tulo::mp4TrackLength
{
/** The frames at `sampleRate` that track `trackId` plays: its media duration (`mdhd`) less
    the start of its first plain edit (`elst` media time: the encoder's priming), cut to that
    edit's own duration where that is shorter by more than the movie timescale can round. -1
    when the boxes are missing or damaged. Reads a bounded number of small
    boxes through the stream, which must be seekable, and leaves its position as it was. */
std::int64_t framesOf (AVIOContext& io, int trackId, int sampleRate);
} // namespace tulo::mp4TrackLength
