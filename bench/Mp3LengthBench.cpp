#include "RealTime.h"

#include "engine/cache/SampleCache.h"
#include "engine/cache/SampleFileDecoder.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cmath>
#include <vector>

// A pad load's read of a minute of variable-rate MP3 ("lame -V 2") without a Xing header beside
// the same sound with it, in turn: `sampleFileDecoder::decode`, as a pad load reads a file (the
// import chain after it is the same for both and left out). Without the header libsndfile only
// estimates the length, so the reader counts the frames; with it the header states them.
// "ratio" is the process CPU of the read without the header over the read with it, the median
// of three rounds.

namespace
{
constexpr int mp3Rate = 44100;
constexpr int mp3Seconds = 60;
constexpr int loadsPerRound = 5;

/** The MP3s as "lame" writes them; `made` is false when lame is missing or fails. */
struct MinuteOfMp3
{
    MinuteOfMp3()
    {
        folder.createDirectory();
        // Loud noise first, then a quiet sine: the first frames take many more bits than the
        // rest, as a hit's attack does.
        juce::AudioBuffer<float> sound (1, mp3Seconds * mp3Rate);
        juce::Random noise (7);
        for (int i = 0; i < sound.getNumSamples(); ++i)
            sound.setSample (0, i, i < mp3Rate / 2 ? 0.8f * (2.0f * noise.nextFloat() - 1.0f) : 0.05f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * i / mp3Rate));
        juce::WavAudioFormat wav;
        {
            auto stream = source.createOutputStream();
            std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.release(), mp3Rate, 1, 16, {}, 0));
            writer->writeFromAudioSampleBuffer (sound, 0, sound.getNumSamples());
        }
        made = lame ({ "-V", "2" }, withHeader) && lame ({ "-t", "-V", "2" }, withoutHeader);
    }

    ~MinuteOfMp3() { folder.deleteRecursively(); }

    bool lame (juce::StringArray arguments, const juce::File& mp3) const
    {
        juce::ChildProcess child;
        arguments.insert (0, "--quiet");
        arguments.insert (0, "lame");
        arguments.add (source.getFullPathName());
        arguments.add (mp3.getFullPathName());
        return child.start (arguments) && child.waitForProcessToFinish (60000) && child.getExitCode() == 0 && mp3.existsAsFile();
    }

    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("tulo-mp3-length-bench");
    juce::File source = folder.getChildFile ("minute.wav");
    juce::File withHeader = folder.getChildFile ("minute-xing.mp3");
    juce::File withoutHeader = folder.getChildFile ("minute-no-xing.mp3");
    bool made = false;
};

/** Process CPU seconds of one pad load's read of the file. */
double padLoad (tulo::SampleCache& cache, const juce::File& file, bool& ok)
{
    const auto begin = tulo::bench::processCpuSeconds();
    const auto decoded = tulo::sampleFileDecoder::decode (file, cache.getFormatManager(), tulo::SampleCache::maxSampleSeconds);
    const auto seconds = tulo::bench::processCpuSeconds() - begin;
    ok = ok && decoded.buffer != nullptr && decoded.buffer->getNumSamples() > (mp3Seconds - 1) * mp3Rate;
    return seconds;
}

void mp3PadLoadWithoutXingBesideWithIt (benchmark::State& state)
{
    const MinuteOfMp3 files;
    if (! files.made)
    {
        state.SkipWithError ("lame is not installed (Debian package lame)");
        return;
    }
    tulo::SampleCache cache;
    auto ok = true;
    padLoad (cache, files.withHeader, ok); // both in the page cache
    padLoad (cache, files.withoutHeader, ok);

    std::vector<double> ratios;
    double withoutSeconds = 0.0, withSeconds = 0.0;
    for (auto _ : state)
    {
        // In turn, each first every other load, so neither gains from the other's warm caches.
        double without = 0.0, with = 0.0;
        for (int i = 0; i < loadsPerRound; ++i)
        {
            if (i % 2 == 0)
                without += padLoad (cache, files.withoutHeader, ok);
            with += padLoad (cache, files.withHeader, ok);
            if (i % 2 != 0)
                without += padLoad (cache, files.withoutHeader, ok);
        }
        ratios.push_back (with > 0.0 ? without / with : 0.0);
        withoutSeconds += without;
        withSeconds += with;
    }
    if (! ok)
    {
        state.SkipWithError ("a read failed or fell short");
        return;
    }
    std::sort (ratios.begin(), ratios.end());
    const auto median = ratios[ratios.size() / 2];
    const auto loads = static_cast<double> (ratios.size() * loadsPerRound);
    state.counters["without_xing_ms"] = 1000.0 * withoutSeconds / loads;
    state.counters["with_xing_ms"] = 1000.0 * withSeconds / loads;
    state.counters["ratio"] = median;
    tulo::bench::reportAim (state, 1.3, median <= 1.3);
}
} // namespace

BENCHMARK (mp3PadLoadWithoutXingBesideWithIt)->Unit (benchmark::kMillisecond)->Iterations (3);
