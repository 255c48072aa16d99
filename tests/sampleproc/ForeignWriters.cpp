/*
 * Produces sound files by three routes: sox's layouts written field by field, FFmpeg's encoders
 * and muxers driven through their C API, and the sox program run as a child process. Both FFmpeg
 * entry points set up an output context with its I/O and hand it to encodeIntoOutput, which writes
 * header, packets and trailer; they keep ownership of the context and release it themselves.
 * Failure is reported as false or an empty block. The list at the end puts the first two routes
 * behind one callable signature, so that a test can loop over them.
 */
#include "sampleproc/ForeignWriters.h"

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

#include <cmath>
#include <cstring>

namespace tulo::test
{
namespace
{
    /** The 80-bit IEEE extended number an AIFF COMM chunk gives its rate in. */
    void writeExtended (juce::MemoryOutputStream& out, double value)
    {
        int exponent = 0;
        const auto mantissa = std::frexp (value, &exponent); // value = mantissa × 2^exponent, 0.5 <= mantissa < 1
        // Scaling by 2^64 puts the leading one in the top bit, where this format stores it
        // explicitly. For 44100 the mantissa is 44100 / 65536, which gives 0xAC44 followed by
        // zeros. The value must be positive, as no sign is written.
        const auto bits = static_cast<juce::uint64> (std::ldexp (mantissa, 64));
        // The format's bias is 16383, less one because frexp gives a mantissa below 1 where the
        // format wants one from 1 up to 2. For 44100 the exponent is 16, so 16398 (0x400E) is
        // written.
        out.writeShortBigEndian (static_cast<short> (16382 + exponent));
        out.writeInt64BigEndian (static_cast<juce::int64> (bits));
    }

    void writeSamples (juce::MemoryOutputStream& out, SoxLayout layout, const juce::AudioBuffer<float>& buffer)
    {
        // Frames run outside and channels inside, so the samples come out interleaved. WAV takes
        // them little-endian, AIFC big-endian.
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            for (int c = 0; c < buffer.getNumChannels(); ++c)
            {
                const auto sample = buffer.getSample (c, i);
                switch (layout)
                {
                    case SoxLayout::float64Wav:
                        out.writeDouble (sample);
                        break;
                    case SoxLayout::int16Aifc:
                        // A sample of 1.0 scales to 32768, one more than a short holds, so it is
                        // clamped to 32767 before the narrowing cast; -1.0 fits exactly as -32768.
                        out.writeShortBigEndian (static_cast<short> (juce::jlimit (-32768, 32767, static_cast<int> (std::lround (sample * 32768.0f)))));
                        break;
                    case SoxLayout::float32Aifc:
                        out.writeFloatBigEndian (sample);
                        break;
                    case SoxLayout::float64Aifc:
                        out.writeDoubleBigEndian (sample);
                        break;
                }
            }
        }
    }
} // namespace

juce::MemoryBlock soxFileBytes (SoxLayout layout, const juce::AudioBuffer<float>& buffer, double rate)
{
    const auto channels = buffer.getNumChannels();
    const auto frames = buffer.getNumSamples();
    juce::MemoryOutputStream samples;
    // The samples are rendered first because the size fields ahead of them need their byte count.
    writeSamples (samples, layout, buffer);
    const auto dataBytes = static_cast<int> (samples.getDataSize());

    juce::MemoryOutputStream out;
    if (layout == SoxLayout::float64Wav)
    {
        out.write ("RIFF", 4);
        // Counts what follows the size field: 4 for "WAVE", 26 for fmt with its header, 12 for
        // fact, 8 for the data header, then the sound. 300 mono frames are 2400 bytes of sound, so
        // 2450 is written.
        out.writeInt (4 + 26 + 12 + 8 + dataBytes + (dataBytes & 1));
        out.write ("WAVE", 4);
        out.write ("fmt ", 4);
        // Two bytes more than the plain 16-byte body, for the extension length that is written as
        // zero at the end of the chunk.
        out.writeInt (18);
        out.writeShort (3);
        out.writeShort (static_cast<short> (channels));
        out.writeInt (static_cast<int> (rate));
        out.writeInt (static_cast<int> (rate) * channels * 8);
        out.writeShort (static_cast<short> (channels * 8));
        out.writeShort (64);
        out.writeShort (0);
        out.write ("fact", 4);
        out.writeInt (4);
        out.writeInt (frames);
        out.write ("data", 4);
        out.writeInt (dataBytes);
        out << samples.getMemoryBlock();
        if ((dataBytes & 1) != 0)
            out.writeByte (0);
        return out.getMemoryBlock();
    }

    // These defaults describe int16Aifc; the two float layouts replace all three below.
    const char* compression = "NONE";
    const char* name = "not compressed";
    int bits = 16;
    if (layout == SoxLayout::float32Aifc)
    {
        compression = "fl32";
        name = "32-bit floating point";
        bits = 32;
    }
    else if (layout == SoxLayout::float64Aifc)
    {
        compression = "fl64";
        name = "64-bit floating point";
        bits = 64;
    }
    // A counted name padded so that count and text together are even.
    const auto nameLength = static_cast<int> (std::strlen (name));
    // "not compressed" has 14 letters, so 1 + 14 + 1 = 16 bytes; "32-bit floating point" has 21,
    // so 1 + 21 = 22 and no padding. The same parity test must guard the padding byte written
    // below, or the chunk size would be wrong.
    const auto nameBytes = 1 + nameLength + ((nameLength & 1) == 0 ? 1 : 0);
    // 18 is the fixed part: channels 2, frames 4, bits 2 and rate 10. The 4 is the compression
    // type.
    const auto commBytes = 18 + 4 + nameBytes;
    // The sound chunk opens with two 4-byte fields, offset and block size, both written as zero
    // below; its size counts them.
    const auto ssndBytes = 8 + dataBytes;

    // The size that follows covers the "AIFC" type (4), FVER (12), and COMM and SSND with their
    // 8-byte headers. For 300 mono 16-bit frames that is 4 + 12 + 8 + 38 + 8 + 608 = 678.
    out.write ("FORM", 4);
    // sox counts the sound chunk's padding byte in no size, though it writes it.
    out.writeIntBigEndian (4 + 12 + 8 + commBytes + 8 + ssndBytes);
    out.write ("AIFC", 4);
    out.write ("FVER", 4);
    out.writeIntBigEndian (4);
    out.writeIntBigEndian (static_cast<int> (0xa2805140u));
    out.write ("COMM", 4);
    out.writeIntBigEndian (commBytes);
    out.writeShortBigEndian (static_cast<short> (channels));
    out.writeIntBigEndian (frames);
    out.writeShortBigEndian (static_cast<short> (bits));
    writeExtended (out, rate);
    out.write (compression, 4);
    out.writeByte (static_cast<char> (nameLength));
    out.write (name, static_cast<size_t> (nameLength));
    if ((nameLength & 1) == 0)
        out.writeByte (0);
    out.write ("SSND", 4);
    out.writeIntBigEndian (ssndBytes);
    out.writeIntBigEndian (0);
    out.writeIntBigEndian (0);
    out << samples.getMemoryBlock();
    if ((ssndBytes & 1) != 0)
        out.writeByte (0);
    return out.getMemoryBlock();
}

namespace
{
    /** The buffer through the named encoder into an output context whose I/O is set up. */
    bool encodeIntoOutput (AVFormatContext& output, const juce::AudioBuffer<float>& buffer, double rate, const AVCodec& encoder)
    {
        // The codec context, frame and packet made here are freed before returning, whether or not
        // encoding worked. The output context, its I/O and the new stream stay with the caller.
        const auto channels = buffer.getNumChannels();
        auto* stream = avformat_new_stream (&output, nullptr);
        auto* codec = avcodec_alloc_context3 (&encoder);
        codec->sample_rate = static_cast<int> (rate);
        // Takes the first sample format the encoder lists; pcmEncoder has already turned away
        // encoders without a list.
        codec->sample_fmt = encoder.sample_fmts[0];
        av_channel_layout_default (&codec->ch_layout, channels);
        // One tick per sample frame, so a frame's timestamp is simply its position in the buffer.
        codec->time_base = { 1, codec->sample_rate };

        // The stream's parameters are copied after the codec is opened, since opening settles
        // fields the muxer reads, and before the header that is written from them.
        auto ok = avcodec_open2 (codec, &encoder, nullptr) >= 0 && avcodec_parameters_from_context (stream->codecpar, codec) >= 0;
        stream->time_base = codec->time_base;
        ok = ok && avformat_write_header (&output, nullptr) >= 0;

        auto* frame = av_frame_alloc();
        auto* packet = av_packet_alloc();
        // Drains the packets the encoder has ready. A negative result from avcodec_receive_packet,
        // wanting more input or at the end, stops the loop and leaves ok alone; a failed write
        // clears it.
        const auto writePackets = [&]
        {
            while (ok && avcodec_receive_packet (codec, packet) >= 0)
            {
                // avformat_write_header may have replaced the stream's time base, so the
                // timestamps are converted rather than assumed equal.
                av_packet_rescale_ts (packet, codec->time_base, stream->time_base);
                packet->stream_index = stream->index;
                ok = av_interleaved_write_frame (&output, packet) >= 0;
            }
        };

        constexpr int frameSamples = 1024;
        for (int position = 0; ok && position < buffer.getNumSamples(); position += frameSamples)
        {
            // The last block may be short: 2500 frames go out as 1024, 1024 and 452.
            const auto count = std::min (frameSamples, buffer.getNumSamples() - position);
            frame->nb_samples = count;
            frame->format = codec->sample_fmt;
            frame->sample_rate = codec->sample_rate;
            av_channel_layout_copy (&frame->ch_layout, &codec->ch_layout);
            // av_frame_get_buffer sizes its allocation from the sample count, format and layout,
            // so these must be set first. The unref at the end of each round drops the buffer and
            // resets the fields, which is why they are set again every time.
            ok = av_frame_get_buffer (frame, 0) >= 0;
            if (! ok)
                break;
            for (int i = 0; i < count; ++i)
            {
                for (int c = 0; c < channels; ++c)
                {
                    const auto sample = buffer.getSample (c, position + i);
                    // Index into one interleaved plane: frame 2, channel 1 of a stereo buffer
                    // lands at 5. Planar sample formats have no case in the switch and end in
                    // failure.
                    const auto at = i * channels + c;
                    switch (codec->sample_fmt)
                    {
                        case AV_SAMPLE_FMT_DBL: reinterpret_cast<double*> (frame->data[0])[at] = sample; break;
                        case AV_SAMPLE_FMT_FLT: reinterpret_cast<float*> (frame->data[0])[at] = sample; break;
                        case AV_SAMPLE_FMT_S16:
                            reinterpret_cast<std::int16_t*> (frame->data[0])[at] = static_cast<std::int16_t> (juce::jlimit (-32768, 32767, static_cast<int> (std::lround (sample * 32768.0f))));
                            break;
                        case AV_SAMPLE_FMT_S32:
                            // Worked in double because a float cannot hold 2147483647; a sample of
                            // 1.0 is clamped to that value before the cast.
                            reinterpret_cast<std::int32_t*> (frame->data[0])[at] = static_cast<std::int32_t> (juce::jlimit (-2147483648.0, 2147483647.0, std::round (sample * 2147483648.0)));
                            break;
                        default: ok = false; break;
                    }
                }
            }
            frame->pts = position;
            ok = ok && avcodec_send_frame (codec, frame) >= 0;
            writePackets();
            av_frame_unref (frame);
        }
        if (ok)
        {
            // A null frame tells the encoder that the input has ended, so any packets it still
            // holds come out. They must be written before the trailer.
            avcodec_send_frame (codec, nullptr);
            writePackets();
            ok = av_write_trailer (&output) >= 0;
        }

        av_frame_free (&frame);
        av_packet_free (&packet);
        avcodec_free_context (&codec);
        return ok;
    }

    // Null for an unknown encoder and for one without a sample format list, which encodeIntoOutput
    // reads unchecked.
    const AVCodec* pcmEncoder (const char* encoderName)
    {
        const auto* encoder = avcodec_find_encoder_by_name (encoderName);
        return encoder != nullptr && encoder->sample_fmts != nullptr ? encoder : nullptr;
    }

    // FFmpeg's write callback; opaque is the memory stream given to avio_alloc_context. Returning
    // the full size reports that all bytes were taken.
    int appendToBlock (void* opaque, std::uint8_t* bytes, int size)
    {
        static_cast<juce::MemoryOutputStream*> (opaque)->write (bytes, static_cast<size_t> (size));
        return size;
    }
} // namespace

bool writeWithFfmpeg (const juce::File& file, const juce::AudioBuffer<float>& buffer, double rate, const char* encoderName, const char* containerName)
{
    const auto* encoder = pcmEncoder (encoderName);
    if (encoder == nullptr)
        return false;

    const auto path = file.getFullPathName();
    AVFormatContext* output = nullptr;
    if (avformat_alloc_output_context2 (&output, nullptr, containerName, path.toRawUTF8()) < 0 || output == nullptr)
        return false;
    auto ok = avio_open (&output->pb, path.toRawUTF8(), AVIO_FLAG_WRITE) >= 0 && encodeIntoOutput (*output, buffer, rate, *encoder);
    // The file is closed after a failed encode too, and before the context goes, because
    // avformat_free_context does not close it.
    if (output->pb != nullptr)
        avio_closep (&output->pb);
    avformat_free_context (output);
    return ok;
}

juce::MemoryBlock ffmpegPipeBytes (const juce::AudioBuffer<float>& buffer, double rate, const char* encoderName, const char* containerName)
{
    const auto* encoder = pcmEncoder (encoderName);
    AVFormatContext* output = nullptr;
    if (encoder == nullptr || avformat_alloc_output_context2 (&output, nullptr, containerName, nullptr) < 0 || output == nullptr)
        return {};

    // Written as to a pipe: the muxer cannot go back to fill in the sizes.
    juce::MemoryOutputStream written;
    constexpr int ioBytes = 4096;
    auto* ioBuffer = static_cast<std::uint8_t*> (av_malloc (ioBytes));
    // The 1 opens the context for writing; there is no read or seek callback. If the allocation
    // fails, the buffer is still ours and is freed in the else branch.
    output->pb = avio_alloc_context (ioBuffer, ioBytes, 1, &written, nullptr, appendToBlock, nullptr);
    auto ok = output->pb != nullptr;
    if (ok)
    {
        output->pb->seekable = 0;
        // Tells libavformat that the I/O context belongs to the caller.
        output->flags |= AVFMT_FLAG_CUSTOM_IO;
        ok = encodeIntoOutput (*output, buffer, rate, *encoder);
        // Pushes what is left in the 4096-byte buffer into the memory stream. It has to come
        // before the buffer is freed, or the end of the file would be lost.
        avio_flush (output->pb);
        // Freed through the context, not through ioBuffer, because libavformat may have swapped in
        // another buffer. avio_context_free leaves the buffer alone.
        av_freep (&output->pb->buffer);
        avio_context_free (&output->pb);
    }
    else
    {
        av_free (ioBuffer);
    }
    avformat_free_context (output);
    return ok ? written.getMemoryBlock() : juce::MemoryBlock();
}

juce::MemoryBlock soxPipeBytes (const juce::String& arguments)
{
    juce::ChildProcess sox;
    juce::StringArray command { "sox" };
    command.addTokens (arguments, " ", "");
    if (! sox.start (command, juce::ChildProcess::wantStdOut))
        return {};
    juce::MemoryOutputStream written;
    char block[4096];
    // Read to the end before waiting: a child that has filled the pipe blocks until somebody
    // reads, and would not finish.
    for (int got; (got = sox.readProcessOutput (block, sizeof (block))) > 0;)
        written.write (block, static_cast<size_t> (got));
    sox.waitForProcessToFinish (20000);
    // Output from a run that failed is dropped, even when some bytes arrived.
    return sox.getExitCode() == 0 ? written.getMemoryBlock() : juce::MemoryBlock();
}

std::vector<ForeignFile> foreignFloatAndAifcFiles()
{
    const auto sox = [] (SoxLayout layout)
    {
        return [layout] (const juce::File& file, const juce::AudioBuffer<float>& buffer, double rate)
        {
            const auto bytes = soxFileBytes (layout, buffer, rate);
            return file.replaceWithData (bytes.getData(), bytes.getSize());
        };
    };
    // The lambda keeps the two pointers and not the text, so the names must outlive it; the string
    // literals below do.
    const auto ffmpeg = [] (const char* encoder, const char* container)
    {
        return [encoder, container] (const juce::File& file, const juce::AudioBuffer<float>& buffer, double rate)
        { return writeWithFfmpeg (file, buffer, rate, encoder, container); };
    };
    return {
        { "sox-float64.wav", sox (SoxLayout::float64Wav) },
        { "sox-float64.aifc", sox (SoxLayout::float64Aifc) },
        { "sox-float32.aifc", sox (SoxLayout::float32Aifc) },
        { "sox-int16.aifc", sox (SoxLayout::int16Aifc) },
        { "ffmpeg-float64.wav", ffmpeg ("pcm_f64le", "wav") },
        { "ffmpeg-float64.aifc", ffmpeg ("pcm_f64be", "aiff") },
        { "ffmpeg-float32.aifc", ffmpeg ("pcm_f32be", "aiff") },
        { "ffmpeg-int16le.aifc", ffmpeg ("pcm_s16le", "aiff") },
    };
}
} // namespace tulo::test
