#include "sampleproc/FfmpegDecode.h"

#include "sampleproc/DecodeBudget.h"
#include "sampleproc/DecodeSink.h"
#include "sampleproc/DecodedChannels.h"
#include "sampleproc/DecoderPool.h"
#include "sampleproc/FfmpegInput.h"
#include "sampleproc/FileTypes.h"
#include "sampleproc/Mp4TrackLength.h"

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/intreadwrite.h>
#include <libavutil/mem.h>
#include <libswresample/swresample.h>
}

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <new>
#include <optional>
#include <vector>

namespace tulo::ffmpegDecode
{
namespace
{
    constexpr int maxOutputChannels = 2;

    // A send that keeps answering "again" after the decoder was drained is a broken decoder;
    // give up rather than spin.
    constexpr int maxSendRetries = 8;

    DecodeResult failure (const juce::String& message)
    {
        DecodeResult result;
        result.error = message;
        return result;
    }

    DecodeResult overBudget()
    {
        auto result = failure (decodeBudget::overBudgetReason);
        result.overBudget = true;
        return result;
    }

    juce::String openErrorText (int code)
    {
        if (code == AVERROR (ENOMEM))
            return "Out of memory";
        if (code == AVERROR_INVALIDDATA)
            return "Corrupt file";
        if (code == AVERROR (EACCES))
            return "Access denied";
        if (code == AVERROR (EIO))
            return "I/O error";
        if (code == AVERROR (ENOENT))
            return "File not found";
        return "Could not open file";
    }

    juce::String decodeErrorText (int code)
    {
        return code == AVERROR (ENOMEM) ? "Out of memory" : "Decode error";
    }

    juce::String limitText (double maxSeconds)
    {
        return "Sample exceeds " + juce::String (static_cast<juce::int64> (maxSeconds)) + "s limit";
    }

    // Bad files are reported through the result; FFmpeg's own console chatter about them
    // would only be noise.
    void quietenLogging()
    {
        static std::once_flag once;
        std::call_once (once, []
                        { av_log_set_level (AV_LOG_FATAL); });
    }

    /** Every FFmpeg object one decode loop owns, freed whatever the outcome. */
    struct DecodeSession
    {
        AVCodecContext* codec = nullptr;
        SwrContext* converter = nullptr;
        AVPacket* packet = nullptr;
        AVFrame* frame = nullptr;
        AVChannelLayout inputLayout {};
        AVChannelLayout outputLayout {};

        double rate = 0.0;
        int inputChannels = 0;
        int outputChannels = 0;
        std::int64_t maxSamples = 0;
        std::int64_t budgetFrames = 0; // the decode budget in frames of the file's channels
        std::int64_t decodedFrames = 0;
        double maxSeconds = 0.0;
        DecodeSink* decoded = nullptr;
        std::array<std::vector<float>, maxOutputChannels> scratch;
        juce::String error;
        bool pastBudget = false;

        DecodeSession() = default;
        DecodeSession (const DecodeSession&) = delete;
        DecodeSession& operator= (const DecodeSession&) = delete;

        ~DecodeSession()
        {
            av_frame_free (&frame);
            av_packet_free (&packet);
            swr_free (&converter);
            av_channel_layout_uninit (&inputLayout);
            av_channel_layout_uninit (&outputLayout);
            avcodec_free_context (&codec);
        }

        /** Converts one frame (or, with none, what the converter still holds) and appends it. */
        bool append (const AVFrame* source)
        {
            const auto inputCount = source != nullptr ? source->nb_samples : 0;

            // A frame that carries fewer planes than the converter was set up for would be
            // read past its end.
            if (source != nullptr && (source->ch_layout.nb_channels < inputChannels || source->nb_samples < 0))
            {
                error = "Decode error";
                return false;
            }

            auto room = static_cast<std::int64_t> (inputCount) + swr_get_delay (converter, static_cast<std::int64_t> (rate));
            if (room < 1)
                room = inputCount;
            room = std::max<std::int64_t> (room, 1);
            room = std::min<std::int64_t> (room, std::numeric_limits<int>::max());

            try
            {
                std::array<std::uint8_t*, maxOutputChannels> planes {};
                for (int c = 0; c < outputChannels; ++c)
                {
                    if (static_cast<std::int64_t> (scratch[(size_t) c].size()) < room)
                        scratch[(size_t) c].resize ((size_t) room);
                    planes[(size_t) c] = reinterpret_cast<std::uint8_t*> (scratch[(size_t) c].data());
                }

                const auto** input = source != nullptr ? const_cast<const std::uint8_t**> (source->extended_data) : nullptr;
                const auto converted = swr_convert (converter, planes.data(), static_cast<int> (room), input, inputCount);
                if (converted < 0)
                {
                    error = "Decode error";
                    return false;
                }

                std::array<const float*, maxOutputChannels> convertedPlanes {};
                for (int c = 0; c < outputChannels; ++c)
                    convertedPlanes[(size_t) c] = scratch[(size_t) c].data();

                switch (decoded->append (convertedPlanes.data(), converted))
                {
                    case DecodeSink::Append::done:
                        break;
                    case DecodeSink::Append::outOfMemory:
                        error = "Out of memory";
                        return false;
                    case DecodeSink::Append::pastTheBound:
                        // Whichever bound is nearer stops the decode, before anything past it is kept.
                        pastBudget = decodedFrames + converted > budgetFrames;
                        error = pastBudget ? juce::String (decodeBudget::overBudgetReason) : limitText (maxSeconds);
                        return false;
                }
                decodedFrames += converted;
            }
            catch (const std::bad_alloc&)
            {
                error = "Out of memory";
                return false;
            }
            return true;
        }

        /** Receives and appends frames until the decoder wants more input or is finished. */
        bool drain()
        {
            for (;;)
            {
                const auto received = avcodec_receive_frame (codec, frame);
                if (received == AVERROR (EAGAIN) || received == AVERROR_EOF)
                    return true;
                if (received < 0)
                {
                    error = decodeErrorText (received);
                    return false;
                }

                const auto appended = append (frame);
                av_frame_unref (frame);
                if (! appended)
                    return false;
            }
        }

        /** Sends one packet, draining first whenever the decoder is full. */
        bool send (const AVPacket* source)
        {
            for (int attempt = 0; attempt <= maxSendRetries; ++attempt)
            {
                const auto sent = avcodec_send_packet (codec, source);
                if (sent >= 0)
                    return drain();
                if (sent != AVERROR (EAGAIN))
                {
                    // Sending the end after the decoder has already ended is harmless.
                    if (source == nullptr && sent == AVERROR_EOF)
                        return drain();
                    error = decodeErrorText (sent);
                    return false;
                }
                if (! drain())
                    return false;
            }
            error = "Decode error";
            return false;
        }
    };

    double declaredDuration (const AVFormatContext& formatContext, const AVStream& stream)
    {
        if (stream.duration != AV_NOPTS_VALUE && stream.duration > 0)
            return static_cast<double> (stream.duration) * av_q2d (stream.time_base);
        if (formatContext.duration != AV_NOPTS_VALUE && formatContext.duration > 0)
            return static_cast<double> (formatContext.duration) / 1000000.0;
        return 0.0;
    }

    /** The frames a demuxer read from the stream's own header, which are believed: FLAC's
        STREAMINFO, an MP4 track, an MP3's Xing header, Ogg's last granule, a WAV data chunk
        that fits in the file. -1 for a length guessed from the bit rate and the file's size,
        or none. */
    std::int64_t believedFrames (const AVFormatContext& formatContext, const AVStream& stream, double rate)
    {
        if (formatContext.duration_estimation_method != AVFMT_DURATION_FROM_STREAM)
            return -1;
        const auto frames = declaredDuration (formatContext, stream) * rate;
        if (! (frames > 0.0))
            return -1;
        return frames < 1.0e15 ? static_cast<std::int64_t> (frames) : std::numeric_limits<std::int64_t>::max();
    }

    /** The frames a container says its stream plays, where it says so exactly, else -1: an
        MP4 track's own media duration less its priming, and Ogg's last granule, less the
        pre-skip that Opus counts in its granules. The decoder drops the priming the packets
        announce, but an MP4 announces no end padding, so a last AAC frame would play whole.
        Only ever used to cut: a claim longer than the decoded audio changes nothing. */
    std::int64_t containerFrames (AVFormatContext& formatContext, const AVStream& stream, int rate)
    {
        if (formatContext.iformat == nullptr || stream.duration == AV_NOPTS_VALUE || stream.duration <= 0 || stream.time_base.num <= 0
            || stream.time_base.den <= 0)
            return -1;

        const auto frames = av_rescale_q (stream.duration, stream.time_base, AVRational { 1, rate });
        const juce::String demuxer (formatContext.iformat->name);
        if (demuxer.startsWith ("mov,"))
        {
            // The stream's duration is the edit list's, rounded to the movie's timescale.
            if (formatContext.pb != nullptr)
                if (const auto exact = mp4TrackLength::framesOf (*formatContext.pb, stream.id, rate); exact > 0)
                    return exact;
            return frames > 0 ? frames : -1;
        }
        if (demuxer == "ogg")
        {
            const auto playing = frames - std::max (stream.codecpar->initial_padding, 0);
            return playing > 0 ? playing : -1;
        }
        return -1;
    }

    /** Ogg's end trimming in this FFmpeg assumes a Vorbis stream's first packet decodes to its
        full length, though it decodes to nothing, and so cuts that much of the real end; with
        the last granule known the length is cut here instead. */
    void keepOggEnd (AVPacket& packet)
    {
        size_t size = 0;
        if (auto* skip = av_packet_get_side_data (&packet, AV_PKT_DATA_SKIP_SAMPLES, &size); skip != nullptr && size >= 8)
            AV_WL32 (skip + 4, 0);
    }
} // namespace

int readMemory (MemoryReadContext& context, std::uint8_t* destination, int size) noexcept
{
    if (context.position >= context.size)
        return AVERROR_EOF;
    if (size <= 0)
        return 0;

    const auto count = static_cast<int> (std::min<std::int64_t> (context.size - context.position, size));
    std::memcpy (destination, context.data + context.position, (size_t) count);
    context.position += count;
    return count;
}

std::int64_t seekMemory (MemoryReadContext& context, std::int64_t offset, int whence) noexcept
{
    whence &= ~AVSEEK_FORCE;

    std::int64_t target = 0;
    switch (whence)
    {
        case AVSEEK_SIZE:
            return context.size;
        case SEEK_SET:
            target = offset;
            break;
        case SEEK_CUR:
            target = context.position + offset;
            break;
        case SEEK_END:
            target = context.size + offset;
            break;
        default:
            return -1;
    }

    if (target < 0 || target > context.size)
        return -1;
    context.position = target;
    return target;
}

DecodeResult decodeInto (AVFormatContext* formatContext, double maxSeconds, DecodeSink& sink, int decoderThreads)
{
    if (formatContext == nullptr)
        return failure ("Could not open file");
    if (! (maxSeconds >= 0.0))
        maxSeconds = 0.0;

    if (const auto found = avformat_find_stream_info (formatContext, nullptr); found < 0)
        return failure (found == AVERROR (ENOMEM) ? "Out of memory" : "Corrupt file");

    const AVCodec* decoder = nullptr;
    const auto streamIndex = av_find_best_stream (formatContext, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
    if (streamIndex < 0 || decoder == nullptr)
        return failure ("No audio stream");

    const auto& stream = *formatContext->streams[streamIndex];
    const auto duration = declaredDuration (*formatContext, stream);
    if (duration > maxSeconds)
        return failure (limitText (maxSeconds));

    DecodeSession session;
    session.maxSeconds = maxSeconds;

    session.codec = avcodec_alloc_context3 (decoder);
    if (session.codec == nullptr)
        return failure ("Out of memory");
    if (avcodec_parameters_to_context (session.codec, stream.codecpar) < 0)
        return failure ("Codec setup failed");
    if (decoderThreads > 0)
        session.codec->thread_count = decoderThreads;
    if (const auto opened = avcodec_open2 (session.codec, decoder, nullptr); opened < 0)
        return failure (opened == AVERROR (ENOMEM) ? "Out of memory" : "No decoder");

    const auto decoderChannels = session.codec->ch_layout.nb_channels;
    session.outputChannels = std::min (std::clamp (decoderChannels, 1, 8), maxOutputChannels);

    // A header may claim any rate; one beyond what any converter produces only serves to
    // size absurd allocations.
    session.rate = static_cast<double> (session.codec->sample_rate);
    if (session.codec->sample_rate <= 0 || session.rate > maxDecodeSampleRate)
        return failure ("Unknown sample rate");

    av_channel_layout_default (&session.outputLayout, session.outputChannels);
    // A layout that names no channels (plain multichannel PCM) is taken as the standard one
    // for its count, so the downmix weighs centre and surrounds by the usual rule.
    if (av_channel_layout_check (&session.codec->ch_layout) == 0 || session.codec->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC
        || av_channel_layout_copy (&session.inputLayout, &session.codec->ch_layout) < 0)
    {
        av_channel_layout_uninit (&session.inputLayout);
        av_channel_layout_default (&session.inputLayout, std::max (decoderChannels, 1));
    }
    session.inputChannels = session.inputLayout.nb_channels;

    if (swr_alloc_set_opts2 (&session.converter, &session.outputLayout, AV_SAMPLE_FMT_FLTP, session.codec->sample_rate,
                             &session.inputLayout, session.codec->sample_fmt, session.codec->sample_rate, 0, nullptr)
            < 0
        || session.converter == nullptr || swr_init (session.converter) < 0)
        return failure ("Resampler init failed");

    session.packet = av_packet_alloc();
    session.frame = av_frame_alloc();
    if (session.packet == nullptr || session.frame == nullptr)
        return failure ("Out of memory");

    // The budget counts the file's own channels, before the downmix: what decoding them costs.
    const auto fileChannels = std::max (decoderChannels, 1);
    if (const auto believed = believedFrames (*formatContext, stream, session.rate); believed > 0 && ! decodeBudget::fits (believed, fileChannels))
        return overBudget();

    session.maxSamples = static_cast<std::int64_t> ((maxSeconds + 1.0) * session.rate);
    session.budgetFrames = decodeBudget::maxDecodedSamples / fileChannels;
    if (! sink.begin (session.outputChannels, session.rate, std::min (session.maxSamples, session.budgetFrames)))
        return failure ("Out of memory");
    session.decoded = &sink;

    const auto lengthInContainer = containerFrames (*formatContext, stream, session.codec->sample_rate);
    const auto cutsOggEndItself = lengthInContainer > 0 && juce::String (formatContext->iformat->name) == "ogg";

    auto reachedEnd = false;
    auto sawSkipInfo = false;
    for (auto keepGoing = true; keepGoing;)
    {
        const auto read = av_read_frame (formatContext, session.packet);
        if (read == AVERROR_EOF)
        {
            reachedEnd = true;
            break;
        }
        if (read < 0)
        {
            session.error = openErrorText (read);
            break;
        }

        if (session.packet->stream_index == streamIndex)
        {
            sawSkipInfo = sawSkipInfo || av_packet_get_side_data (session.packet, AV_PKT_DATA_SKIP_SAMPLES, nullptr) != nullptr;
            if (cutsOggEndItself)
                keepOggEnd (*session.packet);
            keepGoing = session.send (session.packet);
        }
        av_packet_unref (session.packet);
    }

    if (reachedEnd && session.send (nullptr))
        session.append (nullptr);

    if (session.pastBudget)
        return overBudget();
    if (session.error.isNotEmpty())
        return failure (session.error);

    // The decoder already drops what the packets announce as skip samples; a stream whose
    // gapless info sits only in its parameters is trimmed here.
    if (! sawSkipInfo)
    {
        sink.dropFront (stream.codecpar->initial_padding);
        sink.dropBack (stream.codecpar->trailing_padding);
    }
    if (lengthInContainer > 0)
        sink.keepAtMost (lengthInContainer);
    if (sink.frames() <= 0)
        return failure ("No audio decoded");

    DecodeResult result;
    result.sampleRate = session.rate;
    result.numChannels = session.outputChannels;
    result.ok = true;
    return result;
}

DecodeResult decodeStream (AVFormatContext* formatContext, double maxSeconds)
{
    struct MemorySink final : DecodeSink
    {
        std::optional<DecodedChannels> channels;

        bool begin (int numChannels, double, std::int64_t maxFrames) override
        {
            channels.emplace (numChannels, maxFrames);
            return true;
        }
        Append append (const float* const* planes, int count) override { return channels->append (planes, count); }
        std::int64_t frames() const noexcept override { return channels.has_value() ? channels->frames() : 0; }
        void dropFront (std::int64_t count) noexcept override { channels->dropFront (count); }
        void dropBack (std::int64_t count) noexcept override { channels->dropBack (count); }
        void keepAtMost (std::int64_t count) noexcept override { channels->keepAtMost (count); }
    };

    MemorySink sink;
    auto result = decodeInto (formatContext, maxSeconds, sink, 0);
    if (! result.ok)
        return result;
    result.buffer = sink.channels->take();
    if (result.buffer == nullptr)
        return failure ("Out of memory");
    return result;
}

DecodeResult decodeDescriptor (int descriptor, const char* fileName, double maxSeconds, DecodeSink& sink)
{
    quietenLogging();

    FfmpegInput input;
    if (const auto opened = input.openDescriptor (descriptor, fileName); opened < 0)
        return failure (openErrorText (opened));
    // One thread: the decoder process allows itself no more.
    return decodeInto (input.context(), maxSeconds, sink, 1);
}

DecodeResult decodeFile (const juce::File& file, double maxSeconds)
{
    // Asked before the open: a pipe or a device could keep the open waiting forever.
    const auto kind = fileTypes::pathKind (file);
    if (kind == fileTypes::PathKind::missing || kind == fileTypes::PathKind::folder)
        return failure ("File not found");
    if (kind != fileTypes::PathKind::regular)
        return failure ("Not a regular file");

    // Opened here, so the decoder process needs to open nothing; not blocking, so a file
    // swapped for a pipe since the question above cannot hold the open.
    const auto descriptor = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (descriptor < 0)
        return failure (errno == EACCES ? "Access denied" : errno == ENOENT ? "File not found"
                                                                            : "Could not open file");

    struct stat status
    {
    };
    DecodeResult result;
    if (::fstat (descriptor, &status) != 0 || ! S_ISREG (status.st_mode))
        result = failure ("Not a regular file");
    else
        result = DecoderPool::shared().decode (descriptor, file.getFileName(), maxSeconds);
    ::close (descriptor);
    return result;
}

DecodeResult decodeMemory (juce::MemoryBlock& bytes, double maxSeconds)
{
    juce::MemoryBlock owned;
    owned.swapWith (bytes);
    if (owned.isEmpty())
        return failure ("Empty container buffer");

    // The bytes go to the decoder process in a memory file sealed against change, so what it
    // reads is what was handed over.
    const auto descriptor = ::memfd_create ("tulo-container", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (descriptor < 0)
        return failure ("Out of memory");

    auto written = true;
    const auto* data = static_cast<const char*> (owned.getData());
    for (size_t done = 0; written && done < owned.getSize();)
    {
        const auto count = ::write (descriptor, data + done, owned.getSize() - done);
        if (count < 0 && errno == EINTR)
            continue;
        written = count > 0;
        done += written ? (size_t) count : 0;
    }
    owned.reset();

    DecodeResult result;
    if (! written || ::fcntl (descriptor, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0)
        result = failure ("Out of memory");
    else
        result = DecoderPool::shared().decode (descriptor, {}, maxSeconds);
    ::close (descriptor);
    return result;
}
} // namespace tulo::ffmpegDecode
