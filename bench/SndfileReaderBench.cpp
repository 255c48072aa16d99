#include "RealTime.h"

#include "sampleproc/SndfileAudioFormat.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>

// The reader of users' files (libsndfile) beside the framework's WAV reader on the same file:
// a minute of 24-bit stereo read whole, and read in 512-frame blocks at random starts, as a
// preview or a pad's edit reads it. "ratio" is libsndfile's CPU time over the framework's.

namespace
{
constexpr double readerBenchRate = 44100.0;
constexpr int readerBenchSeconds = 60;
constexpr int readerBenchBlock = 512;
constexpr int randomBlocksPerRun = 4000;

struct MinuteOfWav
{
    MinuteOfWav()
    {
        folder.createDirectory();
        juce::AudioBuffer<float> sound (2, readerBenchSeconds * (int) readerBenchRate);
        juce::Random random (7);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < sound.getNumSamples(); ++i)
                sound.setSample (c, i, 0.4f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 330.0 * (c + 1) * i / readerBenchRate) + 0.05f * (random.nextFloat() - 0.5f));

        juce::WavAudioFormat wav;
        auto stream = file.createOutputStream();
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.release(), readerBenchRate, 2, 24, {}, 0));
        writer->writeFromAudioSampleBuffer (sound, 0, sound.getNumSamples());
    }

    ~MinuteOfWav() { folder.deleteRecursively(); }

    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("tulo-reader-bench");
    juce::File file = folder.getChildFile ("minute-24bit.wav");
};

const MinuteOfWav& minuteOfWav()
{
    static const MinuteOfWav made;
    return made;
}

std::unique_ptr<juce::AudioFormatReader> openWith (juce::AudioFormat& format)
{
    return std::unique_ptr<juce::AudioFormatReader> (format.createReaderFor (minuteOfWav().file.createInputStream().release(), true));
}

/** Thread CPU seconds to open the file and read it whole. */
double readWhole (juce::AudioFormat& format, juce::AudioBuffer<float>& buffer)
{
    const auto begin = tulo::bench::threadCpuSeconds();
    auto reader = openWith (format);
    reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true);
    benchmark::DoNotOptimize (buffer.getReadPointer (1));
    return tulo::bench::threadCpuSeconds() - begin;
}

/** Thread CPU seconds for the same run of blocks at random starts from an open reader. */
double readRandomBlocks (juce::AudioFormatReader& reader, juce::AudioBuffer<float>& block, int seed)
{
    juce::Random random (seed);
    const auto lastStart = (int) reader.lengthInSamples - readerBenchBlock;
    const auto begin = tulo::bench::threadCpuSeconds();
    for (int i = 0; i < randomBlocksPerRun; ++i)
    {
        reader.read (&block, 0, readerBenchBlock, random.nextInt (lastStart), true, true);
        benchmark::DoNotOptimize (block.getReadPointer (1));
    }
    return tulo::bench::threadCpuSeconds() - begin;
}

void reportPair (benchmark::State& state, double sndfileSeconds, double frameworkSeconds, double audioSecondsPerRun)
{
    const auto audio = audioSecondsPerRun * static_cast<double> (state.iterations());
    state.counters["sndfile_fraction"] = sndfileSeconds / audio;
    state.counters["framework_fraction"] = frameworkSeconds / audio;
    state.counters["ratio"] = frameworkSeconds > 0.0 ? sndfileSeconds / frameworkSeconds : 0.0;
    tulo::bench::reportAim (state, 1.1, sndfileSeconds <= 1.1 * frameworkSeconds);
}

void wavReadWholeSndfileBesideFramework (benchmark::State& state)
{
    tulo::SndfileAudioFormat sndfile { 600.0 };
    juce::WavAudioFormat framework;
    juce::AudioBuffer<float> buffer (2, readerBenchSeconds * (int) readerBenchRate);
    readWhole (sndfile, buffer); // the file in the page cache for both

    // In turn, each first every other run, so neither gains from the other's warm caches.
    double sndfileSeconds = 0.0, frameworkSeconds = 0.0;
    auto sndfileFirst = true;
    for (auto _ : state)
    {
        if (sndfileFirst)
            sndfileSeconds += readWhole (sndfile, buffer);
        frameworkSeconds += readWhole (framework, buffer);
        if (! sndfileFirst)
            sndfileSeconds += readWhole (sndfile, buffer);
        sndfileFirst = ! sndfileFirst;
    }
    reportPair (state, sndfileSeconds, frameworkSeconds, readerBenchSeconds);
}

void wavRandomBlocksSndfileBesideFramework (benchmark::State& state)
{
    tulo::SndfileAudioFormat sndfile { 600.0 };
    juce::WavAudioFormat framework;
    auto sndfileReader = openWith (sndfile);
    auto frameworkReader = openWith (framework);
    juce::AudioBuffer<float> block (2, readerBenchBlock);
    readRandomBlocks (*sndfileReader, block, 1);
    readRandomBlocks (*frameworkReader, block, 1);

    double sndfileSeconds = 0.0, frameworkSeconds = 0.0;
    int seed = 2;
    for (auto _ : state)
    {
        if (seed % 2 == 0)
            sndfileSeconds += readRandomBlocks (*sndfileReader, block, seed);
        frameworkSeconds += readRandomBlocks (*frameworkReader, block, seed);
        if (seed % 2 != 0)
            sndfileSeconds += readRandomBlocks (*sndfileReader, block, seed);
        ++seed;
    }
    reportPair (state, sndfileSeconds, frameworkSeconds, randomBlocksPerRun * readerBenchBlock / readerBenchRate);
}
} // namespace

BENCHMARK (wavReadWholeSndfileBesideFramework)->Unit (benchmark::kMillisecond)->MinTime (2.0);
BENCHMARK (wavRandomBlocksSndfileBesideFramework)->Unit (benchmark::kMillisecond)->MinTime (2.0);
