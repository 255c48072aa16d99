#pragma once

#include <juce_core/juce_core.h>

/* Whether an MP3's length is stated or only guessed. Without a header that counts its frames,
   libmpg123 (which decodes MP3 for libsndfile) gives as the length an estimate from the first
   frame's bitrate and the file's size, which a variable-rate file (loud at its start, quiet
   after) misses by far; libsndfile then reads no further than the estimate. Such a file's
   frames are counted from their headers instead (`Mpg123Decoder::countFrames`). */
namespace tulo::mp3LengthHeader
{
/** True when the first MPEG audio frame of the stream (after any ID3v2 tags) is a Layer III
    frame whose Xing or Info header (LAME's, after the side information) gives the frame count:
    libmpg123 then knows the exact length, the encoder's delay and padding taken off. No such
    header, junk before the first frame, or a VBRI header (Fraunhofer's, 32 bytes after the
    frame header, which libmpg123 does not read) leave the length an estimate. The stream is
    left where it was. */
bool statesExactLength (juce::InputStream& stream);
} // namespace tulo::mp3LengthHeader
