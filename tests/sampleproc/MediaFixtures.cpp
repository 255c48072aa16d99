#include "sampleproc/MediaFixtures.h"

extern "C"
{
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

#include <cmath>
#include <cstring>
#include <vector>

namespace tulo::test
{
MediaFolder::MediaFolder()
    : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                  .getChildFile ("tulo-media-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64())))
{
    folder.createDirectory();
}

MediaFolder::~MediaFolder() { folder.deleteRecursively(); }

juce::AudioBuffer<float> makeSineBuffer (int numChannels, int numSamples, double rate, double frequency, float level)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (c, i, level * (float) std::sin (2.0 * juce::MathConstants<double>::pi * frequency * (c + 1) * i / rate));
    return buffer;
}

bool writeAudioFile (const juce::File& file, const juce::AudioBuffer<float>& buffer, double rate, int bitsPerSample, const juce::String& format)
{
    std::unique_ptr<juce::AudioFormat> audioFormat;
    if (format == "flac")
        audioFormat = std::make_unique<juce::FlacAudioFormat>();
    else
        audioFormat = std::make_unique<juce::WavAudioFormat>();

    file.deleteFile();
    auto stream = file.createOutputStream();
    if (stream == nullptr)
        return false;

    std::unique_ptr<juce::AudioFormatWriter> writer (audioFormat->createWriterFor (stream.get(), rate, (unsigned int) buffer.getNumChannels(),
                                                                                   bitsPerSample, {}, 0));
    if (writer == nullptr)
        return false;
    stream.release(); // the writer owns it now
    return writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
}

std::int64_t findWavChunk (const juce::MemoryBlock& bytes, const char* id)
{
    const auto* data = static_cast<const char*> (bytes.getData());
    for (std::int64_t offset = 12; offset + 8 <= (std::int64_t) bytes.getSize();)
    {
        if (std::memcmp (data + offset, id, 4) == 0)
            return offset;
        const auto size = juce::ByteOrder::littleEndianInt (data + offset + 4);
        offset += 8 + size + (size & 1);
    }
    return -1;
}

bool patchUint32 (const juce::File& file, std::int64_t offset, std::uint32_t value)
{
    juce::MemoryBlock bytes;
    if (! file.loadFileAsData (bytes) || offset < 0 || offset + 4 > (std::int64_t) bytes.getSize())
        return false;
    auto* target = static_cast<std::uint8_t*> (bytes.getData()) + offset;
    for (int i = 0; i < 4; ++i)
        target[i] = static_cast<std::uint8_t> (value >> (8 * i));
    return file.replaceWithData (bytes.getData(), bytes.getSize());
}

bool writeVideoFile (const juce::File& file, bool withSound)
{
    constexpr int width = 16, height = 16, framesPerSecond = 10, audioRate = 44100;

    AVFormatContext* output = nullptr;
    const auto path = file.getFullPathName();
    if (avformat_alloc_output_context2 (&output, nullptr, "matroska", path.toRawUTF8()) < 0 || output == nullptr)
        return false;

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
        audio->codecpar->block_align = 4;
        audio->codecpar->bit_rate = audioRate * 4 * 8;
        audio->time_base = { 1, audioRate };
    }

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
        packet->pts = packet->dts = av_rescale_q (frame, { 1, framesPerSecond }, video->time_base);
        packet->duration = av_rescale_q (1, { 1, framesPerSecond }, video->time_base);
        packet->flags |= AV_PKT_FLAG_KEY;
        ok = av_interleaved_write_frame (output, packet) >= 0;

        if (ok && audio != nullptr)
        {
            for (int i = 0; i < audioPerFrame; ++i)
            {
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
    if (ok)
        ok = av_write_trailer (output) >= 0;
    avio_closep (&output->pb);
    avformat_free_context (output);
    return ok;
}
} // namespace tulo::test
