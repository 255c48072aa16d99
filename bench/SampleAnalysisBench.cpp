/*
 * Measures the CPU cost of the analysis stages run on a sound: fingerprint, music analysis, file
 * analysis and waveform thumbnail. One runner takes a bit mask of stages, so the whole chain and
 * the single stages go through the same code. The two test sounds, ten minutes and one second
 * long, are synthesised on first use and then reused. Each run reports its share of real time and
 * whether that stays under one percent of a core.
 */
#include "RealTime.h"

#include "sampleproc/analysis/AudioFingerprint.h"
#include "sampleproc/analysis/MusicAnalysis.h"
#include "sampleproc/analysis/SampleAnalysis.h"

#include <cmath>

namespace
{
constexpr double fileRate = 44100.0;

/** Stereo beat: a decaying noise hit every half second over a quiet chord. */
juce::AudioBuffer<float> makeBeat (double seconds)
{
    const auto length = static_cast<int> (seconds * fileRate);
    juce::AudioBuffer<float> sound (2, length);
    // The fixed seed gives the same noise, and so the same work, on every run.
    juce::Random random (11);
    const auto hitLength = static_cast<int> (0.5 * fileRate);
    for (int i = 0; i < length; ++i)
    {
        const auto t = i / fileRate;
        const auto sinceHit = i % hitLength;
        // The noise decays with a time constant of 1,323 samples. The next hit comes 22,050
        // samples later, almost 17 time constants, so each hit has faded to nearly nothing before
        // the next.
        const auto hit = std::exp (-sinceHit / (0.03 * fileRate)) * (random.nextFloat() * 2.0 - 1.0);
        const auto chord = 0.1 * (std::sin (juce::MathConstants<double>::twoPi * 261.63 * t) + std::sin (juce::MathConstants<double>::twoPi * 329.63 * t));
        // The peak is at most 0.6 + 0.2 = 0.8 here and 0.7 on the right, so the sound never passes
        // full scale.
        sound.setSample (0, i, static_cast<float> (0.6 * hit + chord));
        sound.setSample (1, i, static_cast<float> (0.5 * hit + chord));
    }
    return sound;
}

const juce::AudioBuffer<float>& tenMinutes()
{
    // 26,460,000 samples in each of two float channels, about 212 MB, held until the process ends.
    static const auto sound = makeBeat (600.0);
    return sound;
}

const juce::AudioBuffer<float>& oneShot()
{
    static const auto sound = makeBeat (1.0);
    return sound;
}

// What the library's import does per file after decoding, on one thread.
void analyseAsImported (benchmark::State& state, const juce::AudioBuffer<float>& sound, int stages)
{
    const auto audioSeconds = sound.getNumSamples() / fileRate;
    double cpu = 0.0;
    for (auto _ : state)
    {
        // CPU time is also summed by hand, because the aim below needs a plain number while the
        // library works out its rate counter itself.
        const auto before = tulo::bench::threadCpuSeconds();
        if ((stages & 1) != 0)
            benchmark::DoNotOptimize (tulo::sampleAnalysis::audioFingerprint (sound, fileRate));
        // Declared outside the stage tests because the file analysis reads its key fields. When
        // bit 2 is off, that stage gets the fields of a default-constructed result.
        tulo::MusicAnalysisResult music;
        if ((stages & 2) != 0)
            benchmark::DoNotOptimize (music = tulo::musicAnalysis::analyse (sound, fileRate));
        if ((stages & 4) != 0)
            benchmark::DoNotOptimize (tulo::sampleAnalysis::analyseFile (sound, fileRate, music.hasKey, music.keyConfidence, 0.5, "/bench/beat.wav"));
        if ((stages & 8) != 0)
            benchmark::DoNotOptimize (tulo::sampleAnalysis::encodeWaveformThumbnail (sound));
        cpu += tulo::bench::threadCpuSeconds() - before;
    }
    tulo::bench::reportRealTimeFraction (state, static_cast<double> (sound.getNumSamples()), fileRate);
    // CPU seconds per second of audio: two passes over 600 s that take 9 s of CPU give 9 / 1,200 =
    // 0.0075, which meets the aim.
    const auto fraction = cpu / (static_cast<double> (state.iterations()) * audioSeconds);
    tulo::bench::reportAim (state, 0.01, fraction < 0.01);
}

// The sum of the stage bits 1, 2, 4 and 8. A new stage needs the next bit and a new sum here.
constexpr int allStages = 15;

void analyseTenMinutes (benchmark::State& state) { analyseAsImported (state, tenMinutes(), allStages); }
void analyseOneShot (benchmark::State& state) { analyseAsImported (state, oneShot(), allStages); }
void fingerprintTenMinutes (benchmark::State& state) { analyseAsImported (state, tenMinutes(), 1); }
void musicAnalysisTenMinutes (benchmark::State& state) { analyseAsImported (state, tenMinutes(), 2); }
void classifyTenMinutes (benchmark::State& state) { analyseAsImported (state, tenMinutes(), 4); }
void thumbnailTenMinutes (benchmark::State& state) { analyseAsImported (state, tenMinutes(), 8); }
} // namespace

// Fixed at two passes, since each one works through ten minutes of audio. The one-shot runs leave
// the count to the library.
BENCHMARK (analyseTenMinutes)->Unit (benchmark::kMillisecond)->Iterations (2);
BENCHMARK (analyseOneShot)->Unit (benchmark::kMillisecond);
BENCHMARK (fingerprintTenMinutes)->Unit (benchmark::kMillisecond)->Iterations (2);
BENCHMARK (musicAnalysisTenMinutes)->Unit (benchmark::kMillisecond)->Iterations (2);
BENCHMARK (classifyTenMinutes)->Unit (benchmark::kMillisecond)->Iterations (2);
BENCHMARK (thumbnailTenMinutes)->Unit (benchmark::kMillisecond)->Iterations (2);

namespace
{
void musicAnalysisOneShot (benchmark::State& state) { analyseAsImported (state, oneShot(), 2); }
void classifyOneShot (benchmark::State& state) { analyseAsImported (state, oneShot(), 4); }
} // namespace

BENCHMARK (musicAnalysisOneShot)->Unit (benchmark::kMillisecond);
BENCHMARK (classifyOneShot)->Unit (benchmark::kMillisecond);
