#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <memory>

struct AVFormatContext;

namespace tulo
{
class DecodeSink;
}

/* Audio files, and the sound of video files, decoded by FFmpeg into planar float at the
   file's own rate. `decodeFile` and `decodeMemory` decode in a decoder process of the
   program's own, held to a memory and time limit (see DecoderPool): no file's boxes, codec
   fault or hang costs the program more than a refusal. A compressed file gives the frames it was encoded from: the encoder's
   priming and its last frame's padding go, by what the packets announce, an MP3's gapless
   header, an MP4 track's own media duration or Ogg's last granule. A decode costs at most the
   decode budget: a file whose believed length is over it is refused before decoding, any
   other stops at it. Only the stream handed over is read (see FfmpegInput). Each call owns
   and frees every FFmpeg object it opens; there is no shared state, so decodes may run at
   once on any threads but the audio thread. */
namespace tulo::ffmpegDecode
{
/** The outcome of one decode: audio on success, else one short message. */
struct DecodeResult
{
    std::unique_ptr<juce::AudioBuffer<float>> buffer;
    double sampleRate = 0.0;
    int numChannels = 0;
    bool ok = false;
    juce::String error;
    bool overBudget = false; // refused for holding more than the decode budget; `error` says so
    bool decoderFault = false; // the decoder process failed or is missing: `error` is a reason to give after the file's name
};

/** The reasons of a decoder process's failure, after the file's name. */
inline constexpr const char* decoderStoppedReason = "could not be decoded: the decoder stopped on it";
inline constexpr const char* decoderTimedOutReason = "could not be decoded in time";
inline constexpr const char* decoderMissingReason = "the decoder program is missing: reinstall Tulo Studio";

/** The state behind the in-memory read context: the container bytes, their size and the
    read position. */
struct MemoryReadContext
{
    const std::uint8_t* data = nullptr;
    std::int64_t size = 0;
    std::int64_t position = 0;
};

/** The highest rate a decoded file may declare; a header claiming more is refused. */
inline constexpr double maxDecodeSampleRate = 768000.0;

/** Decodes a file on disk, in a decoder process; a missing path or a folder is "File not
    found", a device, pipe or socket "Not a regular file". */
DecodeResult decodeFile (const juce::File& file, double maxSeconds);

/** Decodes a whole container held in memory, in a decoder process. Takes the caller's block
    (it is left empty) and frees the bytes before the decode. */
DecodeResult decodeMemory (juce::MemoryBlock& bytes, double maxSeconds);

/** The decode loop on an opened format context; the caller closes the context. */
DecodeResult decodeStream (AVFormatContext* formatContext, double maxSeconds);

/** The same loop into a sink of the caller's; the result carries no buffer. `decoderThreads`
    above 0 sets the codec's threads. */
DecodeResult decodeInto (AVFormatContext* formatContext, double maxSeconds, DecodeSink& sink, int decoderThreads);

/** What the decoder process runs for each file: opens the regular file behind `descriptor`
    (read by offset; nothing else is opened) and decodes it on one thread into the sink.
    `fileName` may be null. */
DecodeResult decodeDescriptor (int descriptor, const char* fileName, double maxSeconds, DecodeSink& sink);

/** The read and seek callbacks of the in-memory context, exposed for their edge cases. */
int readMemory (MemoryReadContext& context, std::uint8_t* destination, int size) noexcept;
std::int64_t seekMemory (MemoryReadContext& context, std::int64_t offset, int whence) noexcept;
} // namespace tulo::ffmpegDecode
