/*
 * Measures the CPU cost of bringing a one-minute stereo file into the sample cache's format:
 * decoding it, then running the cache's preparation on the result. Four benchmarks share one
 * runner and differ only in the source file, WAV or FLAC, and the decoder, the framework's reader
 * or FFmpeg. The source files are synthesised into a temporary folder on first use and deleted
 * when the static that owns them is destroyed at exit.
 */
#include "RealTime.h"

#include "engine/cache/SampleCache.h"
#include "sampleproc/FfmpegDecode.h"

#include <cmath>

namespace
{
constexpr double fileRate = 44100.0;
constexpr int fileSeconds = 60;

/** A minute of a stereo chord with a little noise, written once as WAV and FLAC. */
struct ImportFiles
{
    ImportFiles()
    {
        folder.createDirectory();
        juce::AudioBuffer<float> sound (2, fileSeconds * (int) fileRate);
        juce::Random random (5);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < sound.getNumSamples(); ++i)
            {
                const auto t = i / fileRate;
                // The left channel carries 220 Hz and the right 440 Hz, both with 1,375 Hz on top.
                // The peak is at most 0.3 + 0.2 + 0.025 = 0.525, so the 16-bit files do not clip.
                const auto value = 0.3 * std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * (c + 1) * t)
                                   + 0.2 * std::sin (2.0 * juce::MathConstants<double>::pi * 1375.0 * t) + 0.05 * (random.nextFloat() - 0.5);
                sound.setSample (c, i, (float) value);
            }

        write (wav, std::make_unique<juce::WavAudioFormat>(), sound);
        write (flac, std::make_unique<juce::FlacAudioFormat>(), sound);
    }

    ~ImportFiles() { folder.deleteRecursively(); }

    static void write (const juce::File& file, std::unique_ptr<juce::AudioFormat> format, const juce::AudioBuffer<float>& sound)
    {
        auto stream = file.createOutputStream();
        // The writer takes over the released stream and completes the file when it is destroyed at
        // the end of this function, so both files are finished before a benchmark opens them.
        std::unique_ptr<juce::AudioFormatWriter> writer (format->createWriterFor (stream.release(), fileRate, 2, 16, {}, 0));
        writer->writeFromAudioSampleBuffer (sound, 0, sound.getNumSamples());
    }

    // Must stay declared before the two files: members are initialised in declaration order, and
    // both paths are built from the folder.
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("tulo-import-bench");
    juce::File wav = folder.getChildFile ("minute.wav");
    juce::File flac = folder.getChildFile ("minute.flac");
};

const ImportFiles& files()
{
    static const ImportFiles made;
    return made;
}

std::unique_ptr<juce::AudioBuffer<float>> readWithReader (tulo::SampleCache& cache, const juce::File& file)
{
    std::unique_ptr<juce::AudioFormatReader> reader (cache.getFormatManager().createReaderFor (file));
    // Sized from the file itself, here two channels of 2,646,000 samples.
    auto buffer = std::make_unique<juce::AudioBuffer<float>> ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (buffer.get(), 0, buffer->getNumSamples(), 0, true, true);
    return buffer;
}

// Decode, then the whole import chain (every stage on) down to 26,040 Hz at 12 bits.
void importMinute (benchmark::State& state, bool flac, bool ffmpeg)
{
    // The first call writes the files, before the loop and so outside the timing.
    const auto& file = flac ? files().flac : files().wav;
    tulo::SampleCache cache;

    for (auto _ : state)
    {
        // Allocating and freeing the decoded audio belongs to each iteration's cost.
        std::unique_ptr<juce::AudioBuffer<float>> decoded;
        if (ffmpeg)
            decoded = tulo::ffmpegDecode::decodeFile (file, 600.0).buffer;
        else
            decoded = readWithReader (cache, file);

        // Both decoders end in the same buffer type, so from here on the work is the same call for
        // either.
        auto result = cache.prepareBuffer (*decoded, fileRate);
        benchmark::DoNotOptimize (result.buffer->getReadPointer (0));
    }
    // 60 s of audio per iteration, so 0.6 s of CPU reads as 0.01. Only the benchmark's own thread
    // counts, not work done on others.
    tulo::bench::reportRealTimeFraction (state, fileSeconds * fileRate, fileRate);
}

// The flags are, in order, FLAC instead of WAV and FFmpeg instead of the reader.
void importWavReader (benchmark::State& state) { importMinute (state, false, false); }
void importWavFfmpeg (benchmark::State& state) { importMinute (state, false, true); }
void importFlacReader (benchmark::State& state) { importMinute (state, true, false); }
void importFlacFfmpeg (benchmark::State& state) { importMinute (state, true, true); }
} // namespace

BENCHMARK (importWavReader)->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (importWavFfmpeg)->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (importFlacReader)->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (importFlacFfmpeg)->Unit (benchmark::kMillisecond)->Iterations (3);
