#include "sampleproc/SndfileAudioFormat.h"

#include "sampleproc/DecodeBudget.h"
#include "sampleproc/Mp3LengthHeader.h"
#include "sampleproc/Mpg123Decoder.h"
#include "sampleproc/SndfileOpenGate.h"

#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <thread>
#include <vector>

namespace tulo
{
const juce::String SndfileAudioFormat::formatName = "Sound file";

namespace
{
    /** The caller's stream as one open of libsndfile's sees it, and that open's passage
        through the gate (`SndfileOpenGate`) at each of its calls. It outlives the handle,
        which calls it to the end. */
    struct StreamCalls
    {
        explicit StreamCalls (juce::InputStream& source) : stream (source) {}

        /** After each call: counted while the handle opens; at the `holdAtCall`th, every
            other open is held until the reason is read. */
        void called()
        {
            if (! opening)
                return;
            ++calls;
            auto& gate = SndfileOpenGate::instance();
            if (calls == holdAtCall)
            {
                while (! gate.tryHold (std::chrono::milliseconds (5)))
                    std::this_thread::sleep_for (std::chrono::milliseconds (1));
                holding = true;
            }
            if (! holding)
            {
                gate.pass();
                lastSighting = gate.sight();
            }
        }

        juce::InputStream& stream;
        bool opening = false;
        int calls = 0;
        int holdAtCall = -1;
        bool holding = false;
        SndfileOpenGate::Sighting lastSighting;
    };

    StreamCalls& callsOf (void* user)
    {
        return *static_cast<StreamCalls*> (user);
    }

    // libsndfile's view of the caller's stream.
    sf_count_t streamLength (void* user)
    {
        auto& calls = callsOf (user);
        const auto length = calls.stream.getTotalLength();
        calls.called();
        return length;
    }

    sf_count_t streamSeek (sf_count_t offset, int whence, void* user)
    {
        auto& calls = callsOf (user);
        auto& stream = calls.stream;
        sf_count_t base = 0;
        if (whence == SEEK_CUR)
            base = stream.getPosition();
        else if (whence == SEEK_END)
            base = stream.getTotalLength();
        // A header's size field may send the parser to any offset: one past the int64 range is
        // no position at all.
        sf_count_t target = 0;
        const auto moved = ! __builtin_add_overflow (base, offset, &target) && target >= 0 && stream.setPosition (target);
        const auto position = moved ? stream.getPosition() : -1;
        calls.called();
        return position;
    }

    sf_count_t streamRead (void* destination, sf_count_t count, void* user)
    {
        auto& calls = callsOf (user);
        auto* bytes = static_cast<char*> (destination);
        sf_count_t done = 0;
        while (done < count)
        {
            const auto step = static_cast<int> (std::min<sf_count_t> (count - done, 1 << 30));
            const auto got = calls.stream.read (bytes + done, step);
            if (got <= 0)
                break;
            done += got;
        }
        calls.called();
        return done;
    }

    sf_count_t streamWrite (const void*, sf_count_t, void* user)
    {
        callsOf (user).called();
        return 0;
    }

    sf_count_t streamTell (void* user)
    {
        auto& calls = callsOf (user);
        const auto position = calls.stream.getPosition();
        calls.called();
        return position;
    }

    SF_VIRTUAL_IO& streamCallbacks()
    {
        static SF_VIRTUAL_IO callbacks { streamLength, streamSeek, streamRead, streamWrite, streamTell };
        return callbacks;
    }

    struct SndfileCloser
    {
        void operator() (SNDFILE* file) const { sf_close (file); }
    };
    using SndfileHandle = std::unique_ptr<SNDFILE, SndfileCloser>;

    /** One open of libsndfile's: its handle, and the calls it makes to the stream. */
    struct SndfileOpen
    {
        std::unique_ptr<StreamCalls> calls;
        SndfileHandle file; // closed before its calls go
    };

    /** Interleaved frames from one open decode of the stream. */
    class FrameSource
    {
    public:
        virtual ~FrameSource() = default;

        /** Moves to a frame from the start; false when it cannot. */
        virtual bool seek (juce::int64 frame) = 0;

        /** Up to `frames` frames: the count decoded, 0 at the end or on an error. */
        virtual juce::int64 readFloats (float* destination, int frames) = 0;

        /** The same as left-justified integers, asked only of integer encodings. */
        virtual juce::int64 readInts (int* destination, int frames) = 0;
    };

    /** libsndfile's decode of every format it reads. */
    class SndfileFrames final : public FrameSource
    {
    public:
        explicit SndfileFrames (SndfileOpen opened) : open (std::move (opened)) {}

        bool seek (juce::int64 frame) override { return sf_seek (open.file.get(), frame, SEEK_SET) == frame; }
        juce::int64 readFloats (float* destination, int frames) override
        {
            return std::max<sf_count_t> (0, sf_readf_float (open.file.get(), destination, frames));
        }
        juce::int64 readInts (int* destination, int frames) override { return std::max<sf_count_t> (0, sf_readf_int (open.file.get(), destination, frames)); }

    private:
        SndfileOpen open;
    };

    /** libmpg123's decode of an MP3 whose length libsndfile only estimates (and would read no
        further than). */
    class Mp3Frames final : public FrameSource
    {
    public:
        explicit Mp3Frames (std::unique_ptr<Mpg123Decoder> opened) : decoder (std::move (opened)) {}

        bool seek (juce::int64 frame) override { return decoder->seek (frame); }
        juce::int64 readFloats (float* destination, int frames) override { return decoder->read (destination, frames); }
        juce::int64 readInts (int*, int) override { return 0; } // MP3 decodes to floats

    private:
        std::unique_ptr<Mpg123Decoder> decoder;
    };

    /** Integer encodings are handed on as the framework's readers hand them: left-justified
        32-bit integers, which its float conversion scales by 2^-31. Float and lossy ones are
        handed on as floats. */
    bool decodesToFloat (int format)
    {
        switch (format & SF_FORMAT_SUBMASK)
        {
            case SF_FORMAT_FLOAT:
            case SF_FORMAT_DOUBLE:
            case SF_FORMAT_VORBIS:
            case SF_FORMAT_OPUS:
            case SF_FORMAT_MPEG_LAYER_I:
            case SF_FORMAT_MPEG_LAYER_II:
            case SF_FORMAT_MPEG_LAYER_III:
                return true;
            default:
                return false;
        }
    }

    /** The bits each sample occupies in the file; zero where the encoding has no fixed size. */
    int storedBits (int format)
    {
        switch (format & SF_FORMAT_SUBMASK)
        {
            case SF_FORMAT_PCM_S8:
            case SF_FORMAT_PCM_U8:
            case SF_FORMAT_ULAW:
            case SF_FORMAT_ALAW:
                return 8;
            case SF_FORMAT_PCM_16:
                return 16;
            case SF_FORMAT_PCM_24:
                return 24;
            case SF_FORMAT_PCM_32:
            case SF_FORMAT_FLOAT:
                return 32;
            case SF_FORMAT_DOUBLE:
                return 64;
            default:
                return 0;
        }
    }

    /** The bits a reader reports: the stored size, 16 for the companded and ADPCM encodings
        (what they decode to), 32 for the float-decoding lossy ones. */
    int reportedBits (int format)
    {
        const auto major = format & SF_FORMAT_TYPEMASK;
        if (const auto bits = storedBits (format); bits > 0 && major != SF_FORMAT_FLAC)
            return (format & SF_FORMAT_SUBMASK) == SF_FORMAT_ULAW || (format & SF_FORMAT_SUBMASK) == SF_FORMAT_ALAW ? 16 : bits;
        if (major == SF_FORMAT_FLAC)
            return std::max (8, storedBits (format));
        return decodesToFloat (format) ? 32 : 16;
    }

    /** Formats whose frames sit at a fixed size in the file, so that the bytes present bound
        the frames a header may claim. */
    bool isFixedSize (int format)
    {
        const auto major = format & SF_FORMAT_TYPEMASK;
        return storedBits (format) > 0 && major != SF_FORMAT_FLAC && major != SF_FORMAT_OGG && major != SF_FORMAT_MPEG;
    }

    constexpr int blockFrames = 4096;

    /** One channel out of interleaved frames. Mono and stereo, nearly every file, have their
        stride known to the compiler, which then moves them in vector registers. */
    void copyChannel (const int* source, int stride, int* destination, int frames) noexcept
    {
        switch (stride)
        {
            case 1:
                std::copy (source, source + frames, destination);
                return;
            case 2:
                for (int frame = 0; frame < frames; ++frame)
                    destination[frame] = source[2 * frame];
                return;
            default:
                for (int frame = 0; frame < frames; ++frame, source += stride)
                    destination[frame] = *source;
                return;
        }
    }

    class SndfileReader final : public juce::AudioFormatReader
    {
    public:
        SndfileReader (juce::InputStream* stream, std::unique_ptr<FrameSource> frameSource, const SF_INFO& info, juce::int64 frames)
            : juce::AudioFormatReader (stream, SndfileAudioFormat::formatName), source (std::move (frameSource))
        {
            sampleRate = info.samplerate;
            numChannels = static_cast<unsigned int> (info.channels);
            lengthInSamples = frames;
            bitsPerSample = static_cast<unsigned int> (reportedBits (info.format));
            usesFloatingPointData = decodesToFloat (info.format);
            scratch.resize (static_cast<size_t> (blockFrames) * numChannels);
        }

        bool readSamples (int* const* destSamples, int numDestChannels, int startOffsetInDestBuffer, juce::int64 startSampleInFile,
                          int numSamples) override
        {
            auto ok = true;
            auto written = 0;
            while (written < numSamples)
            {
                const auto position = startSampleInFile + written;
                const auto step = std::min (blockFrames, numSamples - written);
                const auto available = static_cast<int> (std::clamp<juce::int64> (lengthInSamples - position, 0, step));
                auto got = 0;
                if (available > 0)
                {
                    got = decode (position, available);
                    if (got < 0)
                    {
                        ok = false;
                        got = 0;
                    }
                }
                // The stride and the block are held in locals: the destination's ints could
                // alias the reader's members, which would be loaded again for every sample.
                const auto stride = static_cast<int> (numChannels);
                const int* const block = scratch.data();
                for (int channel = 0; channel < numDestChannels; ++channel)
                {
                    auto* destination = destSamples[channel];
                    if (destination == nullptr)
                        continue;
                    destination += startOffsetInDestBuffer + written;
                    if (channel < stride)
                        copyChannel (block + channel, stride, destination, got);
                    std::fill (destination + got, destination + step, 0);
                }
                written += step;
            }
            return ok;
        }

        bool foundNonFinite = false;
        bool cutShort = false;

    private:
        /** Decodes frames into the scratch block: the count decoded, or -1 when the block held a
            sample that is not finite. */
        int decode (juce::int64 position, int frames)
        {
            if (position != filePosition)
            {
                filePosition = -1;
                if (! source->seek (position))
                    return 0;
                filePosition = position;
            }

            juce::int64 got = 0;
            if (usesFloatingPointData)
            {
                auto* floats = reinterpret_cast<float*> (scratch.data());
                got = source->readFloats (floats, frames);
                const auto count = static_cast<size_t> (got) * numChannels;
                if (! std::all_of (floats, floats + count, [] (float sample)
                                   { return std::isfinite (sample); }))
                {
                    foundNonFinite = true;
                    filePosition = -1;
                    return -1;
                }
            }
            else
            {
                got = source->readInts (scratch.data(), frames);
            }
            filePosition = got == frames ? position + got : -1;
            return static_cast<int> (got);
        }

        std::unique_ptr<FrameSource> source;
        std::vector<int> scratch;
        juce::int64 filePosition = 0;
    };

    /** A sound chunk's size that says "unknown" rather than how much, as writers that cannot
        go back to the header write it to a pipe: 0 and 0xFFFFFFFF (FFmpeg's WAV and AIFF), and
        the largest sizes sox writes there, rounded down to whole frames (0x7ffff000 bytes of a
        WAV's data, 0x7f000000 of an AIFF's sound after its 8 bytes of offset and block size). */
    bool sizeMeansUnknown (juce::int64 claimed, const SF_INFO& info)
    {
        if (claimed == 0 || claimed == 0xffffffff)
            return true;
        const auto frameBytes = static_cast<juce::int64> (storedBits (info.format) / 8) * info.channels;
        if (frameBytes <= 0)
            return false;
        const auto wholeFrames = [frameBytes] (juce::int64 bytes)
        { return bytes - bytes % frameBytes; };
        switch (info.format & SF_FORMAT_TYPEMASK)
        {
            case SF_FORMAT_WAV:
            case SF_FORMAT_WAVEX:
                return claimed == wholeFrames (0x7ffff000);
            case SF_FORMAT_AIFF:
                return claimed == 8 + wholeFrames (0x7f000000);
            default:
                return false;
        }
    }

    /** libsndfile holds a sound chunk to the bytes present and says so in its log, as
        "data : <claimed> (should be <present>)" (SSND for AIFF). A claim of "unknown" is no
        claim, so the file is whole. */
    bool soundChunkWasCut (SNDFILE* file, const SF_INFO& info)
    {
        char log[4096] {};
        sf_command (file, SFC_GET_LOG_INFO, log, static_cast<int> (sizeof (log) - 1));
        for (const auto& line : juce::StringArray::fromLines (juce::String::fromUTF8 (log)))
        {
            const auto trimmed = line.trim();
            if ((trimmed.startsWith ("data ") || trimmed.startsWith ("SSND ")) && trimmed.contains ("(should be"))
            {
                const auto claimed = trimmed.fromFirstOccurrenceOf (":", false, false).upToFirstOccurrenceOf ("(", false, false).trim();
                if (! (claimed.containsOnly ("0123456789") && sizeMeansUnknown (claimed.getLargeIntValue(), info)))
                    return true;
            }
        }
        return false;
    }

    /** One open through the gate. A refused open's reason is read when it can be trusted:
        when the open held every other one from its `holdAtCall`th call to the stream, or met
        no other open from its last call on. */
    SndfileHandle openOnce (StreamCalls& calls, SF_INFO& info, juce::String* reason, bool& trusted)
    {
        auto& gate = SndfileOpenGate::instance();
        info = {};
        calls.stream.setPosition (0);
        calls.calls = 0;
        calls.holding = false;
        gate.enter();
        calls.opening = true;
        calls.lastSighting = gate.sight();
        // An open that failed before its first call to the stream is held from its start.
        if (calls.holdAtCall == 0)
        {
            while (! gate.tryHold (std::chrono::milliseconds (5)))
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
            calls.holding = true;
        }
        SndfileHandle file (sf_open_virtual (&streamCallbacks(), SFM_READ, &info, &calls));
        trusted = false;
        if (file == nullptr && reason != nullptr)
        {
            *reason = juce::String (sf_strerror (nullptr)).trim();
            trusted = calls.holding || gate.wasAloneSince (calls.lastSighting);
        }
        calls.opening = false;
        if (calls.holding)
            gate.release();
        calls.holding = false;
        gate.leave();
        return file;
    }

    /** Opens libsndfile on the stream from its start; `why` (when given) gets a refused file's
        reason. Opens run side by side, so that a header that takes long to parse (a FLAC with
        megabytes of padding before its audio) holds up no other file. A refused file met by
        other opens is opened again beside them, and at the call to its stream that was the
        first open's last, every other open is held until its reason is read: a hold of
        microseconds, not of a parse. The same bytes make the same calls; should they not, the
        open is made again, and at worst the reason is left unsaid. Only loading threads open
        files (the audio thread never does). */
    SndfileOpen openOn (juce::InputStream& stream, SF_INFO& info, juce::String* why = nullptr)
    {
        SndfileOpen opened;
        opened.calls = std::make_unique<StreamCalls> (stream);
        auto& calls = *opened.calls;
        juce::String reason;
        auto trusted = false;
        opened.file = openOnce (calls, info, why != nullptr ? &reason : nullptr, trusted);
        constexpr int mostReopens = 3;
        for (int reopen = 0; opened.file == nullptr && why != nullptr && ! trusted && reopen < mostReopens; ++reopen)
        {
            calls.holdAtCall = calls.calls;
            opened.file = openOnce (calls, info, &reason, trusted);
        }
        calls.holdAtCall = -1;
        if (opened.file == nullptr && why != nullptr)
            *why = trusted ? reason : juce::String();
        return opened;
    }

    using SourceOpener = std::function<std::unique_ptr<FrameSource>()>;

    /** The frames of a compressed stream: `claim` (its header's length) when the last claimed
        frame decodes, else counted by decoding, up to one more than `limit`; -1 when the
        stream cannot be opened again. A failed seek can leave a decoder unusable, so each probe
        opens the stream afresh and `source` is left open at its start; a decoder that
        `seeksExactly` (libFLAC's) is moved back instead once its last frame decoded, which
        spares a second parse of its header. */
    juce::int64 framesHeld (std::unique_ptr<FrameSource>& source, const SourceOpener& reopen, juce::int64 claim, int channels, juce::int64 limit,
                            bool seeksExactly)
    {
        std::vector<float> block (static_cast<size_t> (blockFrames) * static_cast<size_t> (channels));
        // A claim over the limits is checked too, so that a file that really holds it is
        // refused at once rather than after decoding up to the limit.
        const auto claimHolds = claim > 0 && claim < SF_COUNT_MAX && source->seek (claim - 1) && source->readFloats (block.data(), 1) == 1;
        // A longer stream than the claim keeps the claim: the header says where its sound ends.
        if (claimHolds && seeksExactly && source->seek (0))
            return claim;
        source = reopen();
        if (source == nullptr)
            return -1;
        if (claimHolds)
            return claim;

        juce::int64 counted = 0;
        while (counted <= limit)
        {
            const auto got = source->readFloats (block.data(), blockFrames);
            if (got <= 0)
                break;
            counted += got;
        }
        source = reopen();
        return source == nullptr ? -1 : counted;
    }
} // namespace

bool readerFoundNonFiniteSamples (const juce::AudioFormatReader& reader)
{
    const auto* ours = dynamic_cast<const SndfileReader*> (&reader);
    return ours != nullptr && ours->foundNonFinite;
}

bool readerFileIsCutShort (const juce::AudioFormatReader& reader)
{
    const auto* ours = dynamic_cast<const SndfileReader*> (&reader);
    return ours != nullptr && ours->cutShort;
}

SndfileAudioFormat::SndfileAudioFormat (double maxSecondsToRead)
    : juce::AudioFormat (formatName, juce::StringArray { ".wav", ".wave", ".bwf", ".rf64", ".w64", ".aif", ".aiff", ".aifc", ".caf", ".flac", ".ogg",
                                                         ".oga", ".opus", ".mp3" }),
      maxSeconds (maxSecondsToRead)
{
}

juce::AudioFormatReader* SndfileAudioFormat::createReaderFor (juce::InputStream* sourceStream, bool deleteStreamIfOpeningFails)
{
    std::unique_ptr<juce::InputStream> stream (sourceStream);
    juce::String why;
    auto reader = createReader (stream, why);
    if (reader == nullptr && ! deleteStreamIfOpeningFails)
        stream.release();
    return reader.release();
}

std::unique_ptr<juce::AudioFormatReader> SndfileAudioFormat::createReader (std::unique_ptr<juce::InputStream>& stream, juce::String& why, Refusal* kind)
{
    why.clear();
    if (kind != nullptr)
        *kind = Refusal::unread;
    if (stream == nullptr)
    {
        why = "no stream";
        return {};
    }
    const auto start = stream->getPosition();
    const auto refuse = [&] (const juce::String& reason) -> std::unique_ptr<juce::AudioFormatReader>
    {
        why = reason;
        stream->setPosition (start);
        return {};
    };

    const auto bytes = stream->getTotalLength();
    if (bytes <= 0)
        return refuse (bytes == 0 ? "the file is empty" : "the stream has no length");

    // Read before libsndfile opens the stream, so that the two never share a position.
    const auto mp3LengthStated = mp3LengthHeader::statesExactLength (*stream);

    SF_INFO info {};
    juce::String openFailure;
    auto opened = openOn (*stream, info, &openFailure);
    if (opened.file == nullptr)
        return refuse (openFailure);

    const auto outOfBounds = [&] (const juce::String& reason, Refusal refusal = Refusal::pastABound)
    {
        if (kind != nullptr)
            *kind = refusal;
        return refuse (reason);
    };
    if (info.channels < 1 || info.channels > maxChannels)
        return outOfBounds (juce::String (info.channels) + " channels (at most " + juce::String (maxChannels) + ")");
    if (info.samplerate <= 0 || info.samplerate > maxSampleRate)
        return outOfBounds ("a sample rate of " + juce::String (info.samplerate) + " Hz");

    // The length a load takes in seconds, and the samples a decode may cost.
    const auto secondsLimit = static_cast<juce::int64> (maxSeconds * info.samplerate);
    const auto limit = std::min<juce::int64> (secondsLimit, decodeBudget::maxDecodedSamples / info.channels);
    juce::int64 frames = info.frames;
    auto cutShort = false;
    std::unique_ptr<FrameSource> source;
    if (isFixedSize (info.format))
    {
        // A header may claim more than the bytes hold: a file cut short keeps what it has.
        const auto frameBits = static_cast<juce::int64> (storedBits (info.format)) * info.channels;
        cutShort = frames > bytes * 8 / frameBits || soundChunkWasCut (opened.file.get(), info);
        frames = std::min<juce::int64> (frames, bytes * 8 / frameBits);
        source = std::make_unique<SndfileFrames> (std::move (opened));
    }
    else if ((info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_MPEG && ! mp3LengthStated)
    {
        // libsndfile's length is an estimate it reads no further than: libmpg123 counts the
        // frames from their headers, without decoding them and no further than the limits,
        // and then decodes them.
        opened.file.reset();
        auto decoder = Mpg123Decoder::open (*stream);
        frames = -1;
        if (decoder != nullptr && decoder->getNumChannels() == info.channels && decoder->getSampleRate() == info.samplerate)
        {
            frames = decoder->countFrames (limit);
            source = std::make_unique<Mp3Frames> (std::move (decoder));
        }
    }
    else
    {
        const SourceOpener reopen = [&stream, &info]() -> std::unique_ptr<FrameSource>
        {
            auto reopened = openOn (*stream, info);
            return reopened.file == nullptr ? nullptr : std::make_unique<SndfileFrames> (std::move (reopened));
        };
        source = std::make_unique<SndfileFrames> (std::move (opened));
        const auto seeksExactly = (info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_FLAC;
        frames = framesHeld (source, reopen, info.frames, info.channels, limit, seeksExactly);
    }

    if (frames < 0 || source == nullptr)
        return refuse ("the audio cannot be read");
    if (frames > secondsLimit)
        return outOfBounds ("longer than " + juce::String (static_cast<juce::int64> (maxSeconds)) + " s", Refusal::tooLong);
    if (! decodeBudget::fits (frames, info.channels))
        return outOfBounds (decodeBudget::overBudgetReason, Refusal::overBudget);

    auto reader = std::make_unique<SndfileReader> (stream.release(), std::move (source), info, frames);
    reader->cutShort = cutShort;
    return reader;
}
} // namespace tulo
