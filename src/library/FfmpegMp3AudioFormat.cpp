/*
 * An MP3 stream, or a file FFmpeg can decode, is turned into float samples in memory once, and a
 * reader then serves blocks from that buffer. Both entry points decode first and give no reader
 * when the result is not ok, has no buffer or has no channels, so a reader that exists has its
 * samples. Reading afterwards touches neither decoder nor stream.
 */
#include "library/FfmpegMp3AudioFormat.h"

#include "sampleproc/FfmpegDecode.h"

namespace tulo::library
{
namespace
{
    /** Serves frames from the buffer decoded up front. */
    class DecodedBufferReader : public juce::AudioFormatReader
    {
    public:
        // The buffer must not be null: the body reads its size at once, and both callers check it
        // beforehand. The base class takes over the stream, which may be null, and deletes it with
        // the reader.
        DecodedBufferReader (juce::InputStream* stream, std::unique_ptr<juce::AudioBuffer<float>> decoded, double rate,
                             const juce::String& nameOfFormat)
            : juce::AudioFormatReader (stream, nameOfFormat), buffer (std::move (decoded))
        {
            sampleRate = rate;
            numChannels = static_cast<unsigned int> (buffer->getNumChannels());
            lengthInSamples = buffer->getNumSamples();
            bitsPerSample = 32;
            usesFloatingPointData = true;
        }

        bool readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                          juce::int64 startSampleInFile, int numSamples) override
        {
            // This zeroes the part past the end and shrinks `numSamples` to what is left: with
            // 1000 frames, a read of 200 from 900 clears the last 100 and leaves 100 to copy.
            clearSamplesBeyondAvailableLength (destChannels, numDestChannels, startOffsetInDestBuffer, startSampleInFile,
                                               numSamples, lengthInSamples);
            if (numSamples <= 0)
                return true;
            for (int c = 0; c < numDestChannels; ++c)
            {
                if (destChannels[c] == nullptr)
                    continue;
                // The base class passes int pointers even for float data, so
                // `usesFloatingPointData` must stay true for this cast to match what callers
                // expect.
                auto* destination = reinterpret_cast<float*> (destChannels[c]) + startOffsetInDestBuffer;
                if (c < buffer->getNumChannels())
                    juce::FloatVectorOperations::copy (destination, buffer->getReadPointer (c, static_cast<int> (startSampleInFile)), numSamples);
                else
                    juce::FloatVectorOperations::clear (destination, numSamples);
            }
            return true;
        }

    private:
        std::unique_ptr<juce::AudioBuffer<float>> buffer;
    };
} // namespace

FfmpegMp3AudioFormat::FfmpegMp3AudioFormat (double maxSecondsToDecode)
    : juce::AudioFormat ("MP3 file", ".mp3"), maxSeconds (maxSecondsToDecode)
{
}

juce::AudioFormatReader* FfmpegMp3AudioFormat::createReaderFor (juce::InputStream* sourceStream, bool deleteStreamIfOpeningFails)
{
    if (sourceStream == nullptr)
        return nullptr;

    juce::MemoryBlock bytes;
    sourceStream->readIntoMemoryBlock (bytes);
    auto result = ffmpegDecode::decodeMemory (bytes, maxSeconds);
    if (! result.ok || result.buffer == nullptr || result.buffer->getNumChannels() == 0)
    {
        // The caller keeps the stream on failure unless it asked for deletion; on success the
        // reader owns it.
        if (deleteStreamIfOpeningFails)
            delete sourceStream;
        return nullptr;
    }
    return new DecodedBufferReader (sourceStream, std::move (result.buffer), result.sampleRate, "MP3 file");
}

std::unique_ptr<juce::AudioFormatReader> FfmpegMp3AudioFormat::readerForFile (const juce::File& file, double maxSeconds)
{
    auto result = ffmpegDecode::decodeFile (file, maxSeconds);
    if (! result.ok || result.buffer == nullptr || result.buffer->getNumChannels() == 0)
        return nullptr;
    return std::make_unique<DecodedBufferReader> (nullptr, std::move (result.buffer), result.sampleRate, "FFmpeg decoded");
}
} // namespace tulo::library
