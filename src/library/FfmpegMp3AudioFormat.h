#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

namespace tulo::library
{
/** Reads MP3 files through the FFmpeg decoder instead of the framework's own MP3 code. The
    whole file is decoded when the reader is made, at most `maxSeconds` of it; a longer or
    undecodable file gets no reader. Writing is not supported. */
class FfmpegMp3AudioFormat : public juce::AudioFormat
{
public:
    explicit FfmpegMp3AudioFormat (double maxSeconds = 600.0);

    juce::Array<int> getPossibleSampleRates() override { return {}; }
    juce::Array<int> getPossibleBitDepths() override { return {}; }
    bool canDoStereo() override { return true; }
    bool canDoMono() override { return true; }
    bool isCompressed() override { return true; }

    juce::AudioFormatReader* createReaderFor (juce::InputStream* sourceStream, bool deleteStreamIfOpeningFails) override;
    juce::AudioFormatWriter* createWriterFor (juce::OutputStream*, double, unsigned int, int, const juce::StringPairArray&, int) override
    {
        return nullptr;
    }

    /** Any file FFmpeg decodes, whole and at most `maxSeconds` of it, served as a reader whose
        length is the frames really decoded; null when nothing decodes. */
    static std::unique_ptr<juce::AudioFormatReader> readerForFile (const juce::File& file, double maxSeconds);

private:
    double maxSeconds;
};
} // namespace tulo::library
