#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

/* The one way a sample file on disk becomes audio, shared by every load so that the same
   file loads, or fails, the same way whichever path reads it. The bytes go first to the
   formats the manager holds, which for outside files is the sound-file format over
   libsndfile alone (WAV, AIFF, FLAC, Ogg, MP3 and more); what it does not read at all (AAC,
   M4A, the sound of video files) goes to FFmpeg, which probes the bytes itself. More than two
   channels are folded to stereo by FFmpeg's standard downmix, whichever container they came
   in. Nothing is read whole into memory first. Any thread but the audio thread. */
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

/** What stopped a reader: the reason in the bytes, and whether a header broke a bound (then
    no other reader may try them). */
struct Refusal
{
    juce::String why;
    bool pastABound = false; // longer than the format's limit included
    bool tooLong = false;
};

/** A reader from the first format of the manager that accepts the stream's bytes; null when
    none does, with the reason in `refusal` (when given), and then the stream stays the
    caller's. The reader owns the stream when one is returned. */
std::unique_ptr<juce::AudioFormatReader> createReader (std::unique_ptr<juce::InputStream>& stream, const juce::AudioFormatManager& formats,
                                                       Refusal* refusal = nullptr);

/** The whole audio of a reader of one or two channels, `name` in its messages: refused when
    empty, longer than `maxSeconds`, over the decode budget or holding samples that are not
    finite; a file cut short of its header's length gives the audio it holds and the notice
    `shorterThanItsHeaderText`. */
Decoded readWhole (juce::AudioFormatReader& reader, const juce::String& name, double maxSeconds);

/** "Could not read audio file: <name>", with the reason after it when there is one. */
juce::String couldNotReadText (const juce::String& name, const juce::String& why = {});

/** Decodes the file at its own rate, one or two channels; a longer file than `maxSeconds`
    is refused before its audio is read, and so is one over the decode budget ("Could not read
    audio file: <name> (holds more audio than a pad takes)"). Failures name the file, not its
    folders. */
Decoded decode (const juce::File& file, const juce::AudioFormatManager& formats, double maxSeconds);
} // namespace tulo::sampleFileDecoder
