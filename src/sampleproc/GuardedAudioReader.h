#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>
#include <vector>

/* The one door through which bytes from outside reach the framework's WAV and AIFF readers.
   Those readers believe every chunk header: they allocate what a chunk claims, loop over the
   entries it claims, parse its text as if it were well formed and divide by a frame size
   they never check. So before any reader exists, the chunks are walked here: each is held
   to the bytes present and to a sane size, the entries of loops, cues and markers to their
   chunk, and the format to the bit depths, frame sizes and channel counts a reader handles.
   A text chunk that is not valid UTF-8 (old tools write Latin-1) costs only its metadata:
   the reader is shown it as a JUNK chunk, which it skips. Compressed formats are not read here: their lengths are claims
   the framework sizes buffers by, so they go to FFmpeg, which grows with what it decodes. */
namespace tulo::guardedAudio
{
/** More channels than any recording has only serve to size absurd allocations. */
inline constexpr int maxChannels = 64;

/** The largest metadata chunk believed; real ones are a few kilobytes. */
inline constexpr juce::int64 maxMetadataBytes = 4 * 1024 * 1024;

/** Empty when the stream is not a WAV (RIFF, RF64, BW64) or AIFF stream, or is one whose
    chunks a reader may safely parse once those in `textToSkip` are skipped; otherwise why it
    is refused. `textToSkip` (when given) receives the offsets of the chunks whose text is
    broken. The stream is left where it was. */
juce::String refusal (juce::InputStream& stream, std::vector<juce::int64>* textToSkip = nullptr);

/** True for the formats whose length is bounded by the bytes they hold: WAV and AIFF. */
bool isUncompressed (const juce::AudioFormat& format);

/** A reader from the first of `formats` that accepts the stream, once the chunk walk passes
    and only for WAV and AIFF formats; a reader whose header claims no rate, a rate above
    768 kHz or more than `maxChannels` channels counts as none. The reader owns the stream
    when one is returned. Otherwise `why` (when given) says why the bytes were refused, and is
    empty when no format took them, in which case the stream is still the caller's. */
std::unique_ptr<juce::AudioFormatReader> createReader (std::unique_ptr<juce::InputStream>& stream, const std::vector<juce::AudioFormat*>& formats,
                                                       juce::String* why = nullptr);
} // namespace tulo::guardedAudio
