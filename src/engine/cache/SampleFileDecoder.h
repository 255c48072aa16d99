#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

/* The one way a sample file on disk becomes audio, shared by every load so that the same
   file loads, or fails, the same way whichever path reads it. The decision goes by content:
   a WAV or AIFF file passes the guarded chunk walk (or is refused) and the framework's reader
   for it reads it, the one named by the extension asked first; anything else, FLAC, Ogg, MP3
   and multichannel files included, goes to FFmpeg, which probes the bytes itself with the
   extension only as a hint, trims encoder priming and grows its buffer with the frames it
   really decodes. Nothing is read whole into memory first. Any thread but the audio thread. */
namespace tulo::sampleFileDecoder
{
struct Decoded
{
    std::unique_ptr<juce::AudioBuffer<float>> buffer; // null on failure
    double rate = 0.0;
    juce::String error;
    juce::String notice; // with a buffer: what the user should know of it, else empty
};

/** Empty for a regular file (links followed); otherwise why the path is refused: the
    missing-file text or "Not a regular file: ", and the file's name. Opens nothing. */
juce::String refusalFor (const juce::File& file, const juce::String& missingText = "File not found: ");

/** The notice of a file whose header claims more audio than it holds: "<name> is shorter
    than its header says". */
juce::String shorterThanItsHeaderText (const juce::String& fileName);

/** A reader of an exact format (WAV or AIFF) that accepts the stream's bytes, the one for the
    extension (of a name or path) asked first, through the guarded door; null when none does.
    The reader owns the stream when one is returned. Damaged bytes are refused, with the
    reason in `refusal` (when given); otherwise, with no reader, the stream stays the
    caller's. */
std::unique_ptr<juce::AudioFormatReader> createExactReader (std::unique_ptr<juce::InputStream>& stream, const juce::AudioFormatManager& formats,
                                                            const juce::String& nameOrPath, juce::String* refusal = nullptr);

/** Decodes the file at its own rate, one or two channels; a longer file than `maxSeconds`
    is refused before its audio is read. Failures name the file, not its folders. A WAV or
    AIFF file cut short of its header's length gives the audio it holds and the notice
    `shorterThanItsHeaderText`. */
Decoded decode (const juce::File& file, const juce::AudioFormatManager& formats, double maxSeconds);
} // namespace tulo::sampleFileDecoder
