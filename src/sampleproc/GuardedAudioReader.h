#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>
#include <vector>

/* The one door through which bytes from outside reach the framework's WAV and AIFF readers.
   Those readers believe every chunk header: they allocate what a chunk claims, loop over the
   entries it claims, parse its text as if it were well formed and divide by a frame size
   they never check. So before any reader exists, every chunk the reader will parse is walked
   here, stepping as it steps (an RF64 file's chunks after its data chunk included): each is
   held to the bytes present and to a sane size, the entries of loops, cues and markers to
   their chunk, and the format to the bit depths, frame sizes and channel counts a reader
   handles. A file of more chunks than any real one is refused, not passed on half walked.
   A text chunk that is not valid UTF-8 (old tools write Latin-1, some UTF-16) is shown to the
   reader rewritten as UTF-8, so its text is kept, and an AIFF category chunk with zeros after
   its tags, which its reader looks past. Sound files whose samples no framework
   reader decodes (64-bit float, AIFC compressions) are left to FFmpeg; compressed formats are
   not read here at all: their lengths are claims the framework sizes buffers by, so they go
   to FFmpeg, which grows with what it decodes. */
namespace tulo::guardedAudio
{
/** More channels than any recording has only serve to size absurd allocations. */
inline constexpr int maxChannels = 64;

/** The largest metadata chunk believed; real ones are a few kilobytes. */
inline constexpr juce::int64 maxMetadataBytes = 4 * 1024 * 1024;

/** What the chunk walk makes of a stream; all empty when it is not a WAV (RIFF, RF64, BW64)
    or AIFF stream. */
struct Inspection
{
    /** Why the bytes are refused outright: damaged or hostile chunks, on every path. */
    juce::String refusal;
    /** Set for sound bytes whose samples no framework reader decodes (64-bit float, an AIFC
        compression): FFmpeg may read them, within the same bounds. */
    juce::String unreadFormat;
    /** Chunks a reader is shown rewritten: text that is not UTF-8 as UTF-8, AIFF category
        tags with the zeros after them that their reader looks into. */
    int chunksRewritten = 0;
};

/** Walks the stream's chunks; the stream is left where it was. */
Inspection inspectChunks (juce::InputStream& stream);

/** True for the formats whose length is bounded by the bytes they hold: WAV and AIFF. */
bool isUncompressed (const juce::AudioFormat& format);

/** A reader from the first of `formats` that accepts the stream, once the chunk walk passes
    and only for WAV and AIFF formats; a reader whose header claims no rate, a rate above
    768 kHz or more than `maxChannels` channels counts as none. The reader owns the stream
    when one is returned. Otherwise `why` (when given) says why the bytes were refused, and is
    empty when no format took them or their samples are a kind no framework reader decodes;
    then the stream (perhaps wrapped) is still the caller's, and FFmpeg is their reader. */
std::unique_ptr<juce::AudioFormatReader> createReader (std::unique_ptr<juce::InputStream>& stream, const std::vector<juce::AudioFormat*>& formats,
                                                       juce::String* why = nullptr);
} // namespace tulo::guardedAudio
