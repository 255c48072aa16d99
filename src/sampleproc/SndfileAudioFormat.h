#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace tulo
{
/* The reader of sound files from outside the program: libsndfile, which is built for bytes
   nobody vouches for and is fuzzed upstream, behind the framework's format interface. It
   reads WAV (WAVE_FORMAT_EXTENSIBLE, RF64, W64), AIFF and AIFC, CAF, FLAC, Ogg Vorbis and
   Opus, MP3 and the ADPCM and G.711 encodings, from whatever stream the caller hands in, so a
   file, a downloaded block and an archive member read alike. Before a reader exists, the
   header is held to sane bounds (channels, rate, length) and the file to the decode budget
   (`decodeBudget`); a length a compressed header claims is believed only once its last frame
   decodes, otherwise the frames are counted by decoding. An MP3 whose length is only an
   estimate (no Xing or Info header) is read by libmpg123 (`Mpg123Decoder`), which counts its
   frames from their headers without decoding them. The samples
   are those of the framework's own readers: integer files give left-justified integers,
   float and lossy files give floats, and a float that is not finite fails the read and is
   handed on as silence. Read only: exports keep the framework's writers. */
class SndfileAudioFormat final : public juce::AudioFormat
{
public:
    /** Files longer than `maxSeconds`, or holding more samples than the decode budget, are
        refused before their audio is read. */
    explicit SndfileAudioFormat (double maxSeconds);

    juce::Array<int> getPossibleSampleRates() override { return {}; }
    juce::Array<int> getPossibleBitDepths() override { return {}; }
    bool canDoStereo() override { return true; }
    bool canDoMono() override { return true; }
    bool isCompressed() override { return false; }

    /** A reader that owns the stream, or null; then the stream is deleted (the framework's
        contract when `deleteStreamIfOpeningFails` is true) or left with the caller. */
    juce::AudioFormatReader* createReaderFor (juce::InputStream* sourceStream, bool deleteStreamIfOpeningFails) override;

    /** A reader that owns the stream, or null with `why` saying what in the bytes was refused
        (libsndfile's own words, or the bound a header broke); then the stream stays the
        caller's, rewound to where it was. `kind` (when given) tells bytes libsndfile does not
        read at all, which another reader may try, from a file whose header breaks a bound,
        which no reader should then try. The reason belongs to this call, whatever other
        threads open at the same time. */
    enum class Refusal
    {
        unread,
        pastABound,
        tooLong, // longer than `maxSeconds`
        overBudget // more samples than `decodeBudget::maxDecodedSamples`, with its reason
    };
    std::unique_ptr<juce::AudioFormatReader> createReader (std::unique_ptr<juce::InputStream>& stream, juce::String& why, Refusal* kind = nullptr);

    juce::AudioFormatWriter* createWriterFor (juce::OutputStream*, double, unsigned int, int, const juce::StringPairArray&, int) override
    {
        return nullptr;
    }

    /** The channel and rate bounds a header is held to. */
    static constexpr int maxChannels = 64;
    static constexpr double maxSampleRate = 768000.0;

    /** The name every reader of this format carries. */
    static const juce::String formatName;

private:
    double maxSeconds;
};

/** True when a reader reports a failed read because its file decoded to samples that are not
    finite (rather than a read error): such a file is refused, not played. */
bool readerFoundNonFiniteSamples (const juce::AudioFormatReader& reader);

/** True when a reader of this format reads a file that holds fewer frames than its header
    claims (a copy or a recording that stopped): it reads what is there. */
bool readerFileIsCutShort (const juce::AudioFormatReader& reader);
} // namespace tulo
