/*
 * Builds the audio and video files that decoding tests feed to the program, through JUCE's writers
 * for plain formats and FFmpeg's libraries for compressed ones. The click, sine and variable-rate
 * MP3 writers prepare mono floats and hand them to one shared encode path, which opens encoder and
 * muxer, feeds frames, drains and closes. The sine that path encodes comes from the same function
 * the distance check compares against, so both must be given the same rate. Failures come back as
 * false, so a test has to check the result before using the file.
 */
#include "sampleproc/MediaFixtures.h"

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace tulo::test
{
// The random 64-bit suffix keeps test processes running at the same time out of each other's
// folders.
MediaFolder::MediaFolder()
    : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                  .getChildFile ("tulo-media-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64())))
{
    folder.createDirectory();
}

// Files made through this object go with it, so it must outlive whatever still reads them.
MediaFolder::~MediaFolder() { folder.deleteRecursively(); }

juce::AudioBuffer<float> makeSineBuffer (int numChannels, int numSamples, double rate, double frequency, float level)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    // The phase is computed afresh from the sample index, so long buffers gather no drift. With
    // 440 Hz, channel 0 carries 440 and channel 1 carries 880, which lets a test notice swapped or
    // mixed channels.
    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (c, i, level * (float) std::sin (2.0 * juce::MathConstants<double>::pi * frequency * (c + 1) * i / rate));
    return buffer;
}

bool writeAudioFile (const juce::File& file, const juce::AudioBuffer<float>& buffer, double rate, int bitsPerSample, const juce::String& format)
{
    std::unique_ptr<juce::AudioFormat> audioFormat;
    // A name other than "flac" or "aiff" falls through to WAV without an error.
    if (format == "flac")
        audioFormat = std::make_unique<juce::FlacAudioFormat>();
    else if (format == "aiff")
        audioFormat = std::make_unique<juce::AiffAudioFormat>();
    else
        audioFormat = std::make_unique<juce::WavAudioFormat>();

    // JUCE's file output stream opens an existing file at its end, so an old file would otherwise
    // be appended to.
    file.deleteFile();
    auto stream = file.createOutputStream();
    if (stream == nullptr)
        return false;

    const auto channels = static_cast<unsigned int> (buffer.getNumChannels());
    // Six channels are given as a named 5.1 layout rather than a bare count, so the file records
    // which speaker each channel belongs to. On failure the stream still belongs to the unique_ptr
    // above.
    std::unique_ptr<juce::AudioFormatWriter> writer (channels == 6 ? audioFormat->createWriterFor (stream.get(), rate, juce::AudioChannelSet::create5point1(), bitsPerSample, {}, 0)
                                                                   : audioFormat->createWriterFor (stream.get(), rate, channels, bitsPerSample, {}, 0));
    if (writer == nullptr)
        return false;
    stream.release(); // the writer owns it now
    return writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
}

// Walks the chunks from byte 12, past "RIFF", the length and "WAVE". The offset returned is that
// of the id itself: the size field lies 4 bytes on and the chunk's data 8.
std::int64_t findWavChunk (const juce::MemoryBlock& bytes, const char* id)
{
    const auto* data = static_cast<const char*> (bytes.getData());
    for (std::int64_t offset = 12; offset + 8 <= (std::int64_t) bytes.getSize();)
    {
        if (std::memcmp (data + offset, id, 4) == 0)
            return offset;
        const auto size = juce::ByteOrder::littleEndianInt (data + offset + 4);
        // RIFF pads odd-sized chunks to an even length without counting the pad byte: a chunk of
        // size 5 takes 8 + 5 + 1 = 14 bytes.
        offset += 8 + size + (size & 1);
    }
    return -1;
}

bool patchUint32 (const juce::File& file, std::int64_t offset, std::uint32_t value)
{
    juce::MemoryBlock bytes;
    // The four bytes must lie wholly inside the file, so patching never lengthens it; an offset of
    // exactly size - 4 is the last one accepted.
    if (! file.loadFileAsData (bytes) || offset < 0 || offset + 4 > (std::int64_t) bytes.getSize())
        return false;
    auto* target = static_cast<std::uint8_t*> (bytes.getData()) + offset;
    // Lowest byte first, whatever the host's byte order: 0x01020304 is stored as 04 03 02 01.
    for (int i = 0; i < 4; ++i)
        target[i] = static_cast<std::uint8_t> (value >> (8 * i));
    return file.replaceWithData (bytes.getData(), bytes.getSize());
}

bool writeVideoFile (const juce::File& file, bool withSound)
{
    constexpr int width = 16, height = 16, framesPerSecond = 10, audioRate = 44100;

    AVFormatContext* output = nullptr;
    const auto path = file.getFullPathName();
    // The container is named outright, so the file's extension has no say in it.
    if (avformat_alloc_output_context2 (&output, nullptr, "matroska", path.toRawUTF8()) < 0 || output == nullptr)
        return false;

    // The packets are raw and no encoder is opened, so the stream parameters a codec context would
    // supply are filled in by hand.
    auto* video = avformat_new_stream (output, nullptr);
    video->codecpar->codec_type = AVMEDIA_TYPE_VIDEO;
    video->codecpar->codec_id = AV_CODEC_ID_RAWVIDEO;
    video->codecpar->width = width;
    video->codecpar->height = height;
    video->codecpar->format = AV_PIX_FMT_GRAY8;
    video->codecpar->codec_tag = MKTAG ('Y', '8', '0', '0');
    video->time_base = { 1, framesPerSecond };

    AVStream* audio = nullptr;
    if (withSound)
    {
        audio = avformat_new_stream (output, nullptr);
        audio->codecpar->codec_type = AVMEDIA_TYPE_AUDIO;
        audio->codecpar->codec_id = AV_CODEC_ID_PCM_S16LE;
        audio->codecpar->sample_rate = audioRate;
        audio->codecpar->format = AV_SAMPLE_FMT_S16;
        av_channel_layout_default (&audio->codecpar->ch_layout, 2);
        audio->codecpar->bits_per_coded_sample = 16;
        // One stereo frame of 16-bit samples is 2 × 2 = 4 bytes, which also gives the bit rate
        // below: 44100 × 4 × 8 = 1,411,200.
        audio->codecpar->block_align = 4;
        audio->codecpar->bit_rate = audioRate * 4 * 8;
        audio->time_base = { 1, audioRate };
    }

    // The header is written only once the file is open. From here failures clear `ok` instead of
    // returning, so the cleanup at the end is reached.
    auto ok = avio_open (&output->pb, path.toRawUTF8(), AVIO_FLAG_WRITE) >= 0 && avformat_write_header (output, nullptr) >= 0;

    auto* packet = av_packet_alloc();
    std::vector<std::uint8_t> picture ((size_t) (width * height), 128);
    constexpr int audioPerFrame = audioRate / framesPerSecond;
    std::vector<std::int16_t> sound ((size_t) audioPerFrame * 2);

    for (int frame = 0; ok && frame < framesPerSecond; ++frame)
    {
        av_new_packet (packet, (int) picture.size());
        std::memcpy (packet->data, picture.data(), picture.size());
        packet->stream_index = video->index;
        // Writing the header may replace a stream's time base, so times are rescaled to whatever
        // it holds now. In Matroska's milliseconds, frame 3 of 10 per second becomes 300.
        packet->pts = packet->dts = av_rescale_q (frame, { 1, framesPerSecond }, video->time_base);
        packet->duration = av_rescale_q (1, { 1, framesPerSecond }, video->time_base);
        packet->flags |= AV_PKT_FLAG_KEY;
        // This call takes over the packet's data and leaves the packet blank, which is why the
        // same one can be filled again for the sound.
        ok = av_interleaved_write_frame (output, packet) >= 0;

        if (ok && audio != nullptr)
        {
            for (int i = 0; i < audioPerFrame; ++i)
            {
                // Counted from the start of the track, not of this packet, so the sine runs on
                // unbroken across packets of 4410 samples.
                const auto n = frame * audioPerFrame + i;
                const auto value = (std::int16_t) std::lround (16000.0 * std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * n / audioRate));
                sound[(size_t) (2 * i)] = sound[(size_t) (2 * i + 1)] = value;
            }
            av_new_packet (packet, (int) (sound.size() * sizeof (std::int16_t)));
            std::memcpy (packet->data, sound.data(), sound.size() * sizeof (std::int16_t));
            packet->stream_index = audio->index;
            packet->pts = packet->dts = av_rescale_q (frame * audioPerFrame, { 1, audioRate }, audio->time_base);
            packet->duration = av_rescale_q (audioPerFrame, { 1, audioRate }, audio->time_base);
            packet->flags |= AV_PKT_FLAG_KEY;
            ok = av_interleaved_write_frame (output, packet) >= 0;
        }
    }

    av_packet_free (&packet);
    // A trailer may only follow a header that was written, and `ok` is still true only in that
    // case.
    if (ok)
        ok = av_write_trailer (output) >= 0;
    avio_closep (&output->pb);
    avformat_free_context (output);
    return ok;
}

namespace
{
    /** The first sample layout of ours the encoder takes, planar float first. */
    AVSampleFormat encoderSampleFormat (const AVCodec& encoder)
    {
        if (encoder.sample_fmts == nullptr)
            return AV_SAMPLE_FMT_FLTP;
        // The outer loop runs over our own order of preference, so the encoder's order doesn't
        // matter. An encoder that offers none of these yields AV_SAMPLE_FMT_NONE, which
        // `encodeMono` turns into a failure.
        for (const auto wanted : { AV_SAMPLE_FMT_FLTP, AV_SAMPLE_FMT_FLT, AV_SAMPLE_FMT_S32P, AV_SAMPLE_FMT_S32, AV_SAMPLE_FMT_S16P, AV_SAMPLE_FMT_S16 })
            for (const auto* offered = encoder.sample_fmts; *offered != AV_SAMPLE_FMT_NONE; ++offered)
                if (*offered == wanted)
                    return wanted;
        return AV_SAMPLE_FMT_NONE;
    }

    // With one channel, planar and packed layouts are the same in memory, so each pair shares a
    // case and plane 0 holds everything.
    void putMonoSample (AVFrame& frame, int index, float value)
    {
        switch (frame.format)
        {
            case AV_SAMPLE_FMT_FLTP:
            case AV_SAMPLE_FMT_FLT:
                reinterpret_cast<float*> (frame.data[0])[index] = value;
                break;
            case AV_SAMPLE_FMT_S32P:
            case AV_SAMPLE_FMT_S32:
                // The scale is 2^31 - 128, so a full-scale 1.0 still fits a signed 32-bit integer,
                // where 2^31 would overflow.
                reinterpret_cast<std::int32_t*> (frame.data[0])[index] = (std::int32_t) std::lround (value * 2147483520.0);
                break;
            default:
                reinterpret_cast<std::int16_t*> (frame.data[0])[index] = (std::int16_t) std::lround (value * 32767.0);
                break;
        }
    }

    /** How an MP3 is encoded: at a constant 128 kbit/s with the muxer's Xing/LAME header, or at
        a variable rate (LAME's quality 2) with or without that header. */
    struct Mp3Encoding
    {
        // The defaults leave both the encoder's rate control and the muxer's options alone, so
        // encoders for other formats can use them unchanged.
        bool variableRate = false;
        bool lengthHeader = true;
    };

    /** Mono samples through the named encoder into the named container, each frame as long as
        the encoder asks (the last one only as long as the audio left where it takes that). */
    bool encodeMono (const juce::File& file, const char* encoderName, const char* containerName, int rate, const std::vector<float>& source,
                     Mp3Encoding mp3 = {})
    {
        const auto* encoder = avcodec_find_encoder_by_name (encoderName);
        if (encoder == nullptr || encoderSampleFormat (*encoder) == AV_SAMPLE_FMT_NONE)
            return false;

        const auto path = file.getFullPathName();
        AVFormatContext* output = nullptr;
        if (avformat_alloc_output_context2 (&output, nullptr, containerName, path.toRawUTF8()) < 0 || output == nullptr)
            return false;

        auto* stream = avformat_new_stream (output, nullptr);
        auto* codec = avcodec_alloc_context3 (encoder);
        codec->sample_rate = rate;
        codec->sample_fmt = encoderSampleFormat (*encoder);
        av_channel_layout_default (&codec->ch_layout, 1);
        codec->bit_rate = 128000;
        if (mp3.variableRate)
        {
            codec->flags |= AV_CODEC_FLAG_QSCALE;
            // FFmpeg expresses this quality in lambda units, so LAME's quality 2 has to be
            // multiplied by FF_QP2LAMBDA.
            codec->global_quality = FF_QP2LAMBDA * 2;
        }
        codec->time_base = { 1, rate };
        // Containers such as MP4 keep the codec's setup data in their header rather than in the
        // packets. The flag must be set before the encoder is opened, since opening produces that
        // data.
        if ((output->oformat->flags & AVFMT_GLOBALHEADER) != 0)
            codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;

        // The parameters are copied after opening, when the encoder has filled in its setup data
        // and frame size.
        auto ok = avcodec_open2 (codec, encoder, nullptr) >= 0 && avcodec_parameters_from_context (stream->codecpar, codec) >= 0;
        stream->time_base = codec->time_base;
        AVDictionary* muxerOptions = nullptr;
        if (! mp3.lengthHeader)
            av_dict_set (&muxerOptions, "write_xing", "0", 0);
        ok = ok && avio_open (&output->pb, path.toRawUTF8(), AVIO_FLAG_WRITE) >= 0 && avformat_write_header (output, &muxerOptions) >= 0;
        av_dict_free (&muxerOptions);

        auto* frame = av_frame_alloc();
        auto* packet = av_packet_alloc();
        const auto writePackets = [&]
        {
            // One frame may yield no packet or several, so this reads until the encoder has
            // nothing ready. Running out is normal and leaves `ok` alone; only a failed write
            // clears it.
            while (ok && avcodec_receive_packet (codec, packet) >= 0)
            {
                av_packet_rescale_ts (packet, codec->time_base, stream->time_base);
                packet->stream_index = stream->index;
                ok = av_interleaved_write_frame (output, packet) >= 0;
            }
        };

        const auto total = static_cast<int> (source.size());
        // Encoders that take frames of any length report a size of 0, and get 1024.
        const auto frameSize = codec->frame_size > 0 ? codec->frame_size : 1024;
        const auto shortLast = (encoder->capabilities & (AV_CODEC_CAP_SMALL_LAST_FRAME | AV_CODEC_CAP_VARIABLE_FRAME_SIZE)) != 0;
        for (int position = 0; ok && position < total; position += frameSize)
        {
            // For 11,025 samples in frames of 1024, the eleventh frame has 785 left: it is sent at
            // that length if the encoder allows, otherwise filled up with 239 zeros.
            frame->nb_samples = shortLast ? std::min (frameSize, total - position) : frameSize;
            frame->format = codec->sample_fmt;
            frame->sample_rate = rate;
            av_channel_layout_copy (&frame->ch_layout, &codec->ch_layout);
            // The format, length and layout must be set first, as they size the buffer. The unref
            // at the end of each round clears them, so they are set anew every time.
            ok = av_frame_get_buffer (frame, 0) >= 0;
            if (! ok)
                break;
            for (int i = 0; i < frame->nb_samples; ++i)
                putMonoSample (*frame, i, position + i < total ? source[(size_t) (position + i)] : 0.0f);
            frame->pts = position;
            ok = avcodec_send_frame (codec, frame) >= 0;
            writePackets();
            av_frame_unref (frame);
        }
        if (ok)
        {
            // A null frame tells the encoder the input is over. Without it, the packets it still
            // holds back would be missing from the end of the file.
            avcodec_send_frame (codec, nullptr);
            writePackets();
            ok = av_write_trailer (output) >= 0;
        }

        av_frame_free (&frame);
        av_packet_free (&packet);
        avcodec_free_context (&codec);
        if (output->pb != nullptr)
            avio_closep (&output->pb);
        avformat_free_context (output);
        return ok;
    }
} // namespace

bool writeEncodedClick (const juce::File& file, const char* encoderName, const char* containerName)
{
    constexpr int rate = 44100, clickSamples = 4, totalSamples = rate / 4;
    std::vector<float> click ((size_t) totalSamples, 0.0f);
    std::fill (click.begin(), click.begin() + clickSamples, 0.9f);
    return encodeMono (file, encoderName, containerName, rate, click);
}

namespace
{
    float encodedSineAt (int index, int rate) { return 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * (double) index / rate); }
} // namespace

bool writeEncodedSine (const juce::File& file, const char* encoderName, const char* containerName, int frames, int rate)
{
    // A negative count is treated as zero.
    std::vector<float> sine ((size_t) std::max (frames, 0));
    for (size_t i = 0; i < sine.size(); ++i)
        sine[i] = encodedSineAt ((int) i, rate);
    return encodeMono (file, encoderName, containerName, rate, sine);
}

juce::AudioBuffer<float> makeLoudStartBuffer (int numSamples, double rate)
{
    juce::AudioBuffer<float> buffer (1, numSamples);
    // The fixed seed gives the same noise, and so comparable files, on every run.
    juce::Random noise (7);
    const auto loud = static_cast<int> (rate / 2);
    for (int i = 0; i < numSamples; ++i)
        buffer.setSample (0, i, i < loud ? 0.8f * (2.0f * noise.nextFloat() - 1.0f) : 0.05f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * i / rate));
    return buffer;
}

bool writeVariableRateMp3 (const juce::File& file, const juce::AudioBuffer<float>& mono, int rate, bool lengthHeader)
{
    // Only channel 0 is read; further channels are ignored.
    const auto* samples = mono.getReadPointer (0);
    const std::vector<float> source (samples, samples + mono.getNumSamples());
    return encodeMono (file, "libmp3lame", "mp3", rate, source, { true, lengthHeader });
}

std::vector<CompressedKind> compressedKinds()
{
    return {
        { "sine.ogg", "libvorbis", "ogg", 44100 },
        { "sine.opus", "libopus", "ogg", 48000 },
        { "sine.flac", "flac", "flac", 44100 },
        { "sine.m4a", "aac", "ipod", 44100 },
        { "sine.mp3", "libmp3lame", "mp3", 44100 },
    };
}

// Compares channel 0 over the middle half, for example samples 11,025 to 33,074 of 44,100, which
// keeps edge effects out. At 44.1 kHz a delay of ten samples gives about 0.22, and silence about
// 0.35.
float distanceFromEncodedSine (const juce::AudioBuffer<float>& decoded, int rate)
{
    const auto length = decoded.getNumSamples();
    double sum = 0.0;
    int count = 0;
    for (int i = length / 4; i < 3 * length / 4; ++i, ++count)
    {
        const auto difference = (double) decoded.getSample (0, i) - encodedSineAt (i, rate);
        sum += difference * difference;
    }
    // Audio too short to have a middle counts as far off, so an empty decode can't pass for a
    // perfect match.
    return count > 0 ? (float) std::sqrt (sum / count) : 1.0f;
}

bool makeUnixSocketFile (const juce::File& file)
{
    const auto path = file.getFullPathName();
    sockaddr_un address {};
    // The byte count leaves out the terminating zero, so a path exactly as long as the field is
    // refused too.
    if ((size_t) path.getNumBytesAsUTF8() >= sizeof (address.sun_path))
        return false;

    address.sun_family = AF_UNIX;
    std::strcpy (address.sun_path, path.toRawUTF8());
    const auto socketHandle = ::socket (AF_UNIX, SOCK_STREAM, 0);
    if (socketHandle < 0)
        return false;
    // Binding creates the socket file, and closing the handle doesn't remove it. Binding fails if
    // something already exists at the path.
    const auto bound = ::bind (socketHandle, reinterpret_cast<const sockaddr*> (&address), sizeof (address)) == 0;
    ::close (socketHandle);
    return bound;
}
} // namespace tulo::test
