/*
 * Times offline stretching of one fixed piece of synthetic music, and separately a bare forward
 * transform. The material is generated once and shared, so the stretch benchmarks all read the
 * same samples. One helper renders through the engine for a given algorithm and percentage, while
 * a second path drives a single vocoder by hand for comparison. Both report against the length of
 * the output, not of the source.
 */
#include "RealTime.h"

#include "sampleproc/stretch/HalfBinRealFft.h"
#include "sampleproc/stretch/SpectralStretcher.h"
#include "sampleproc/stretch/TimeStretchEngine.h"

#include <cmath>
#include <random>
#include <vector>

// 10 s of stereo program material at 44.1 kHz, stretched offline as the waveform editor asks
// for it. realtime_fraction is the wall time per second of stretched output.
namespace
{
constexpr double sourceRate = 44100.0;
constexpr int sourceSeconds = 10;
constexpr double twoPi = 2.0 * juce::MathConstants<double>::pi;

// Drums (kick, snare, hats) at 96 BPM over a four-chord pad of detuned saws, panned apart.
juce::AudioBuffer<float> programMaterial()
{
    const auto length = static_cast<int> (sourceRate * sourceSeconds);
    juce::AudioBuffer<float> buffer (2, length);
    buffer.clear();
    // The fixed seed makes the noise repeat from run to run, so timings are taken on identical
    // material.
    std::mt19937 generator (5);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);

    // Both lengths are cut to whole samples: a beat is 27,562 and a sixteenth 6,890.
    const auto beat = static_cast<int> (sourceRate * 60.0 / 96.0);
    const auto sixteenth = beat / 4;
    for (int step = 0; step * sixteenth < length; ++step)
    {
        const auto at = step * sixteenth;
        // In a bar of 16 steps the kick falls on 0, 8 and 10 and the snare on 4 and 12. The hat
        // sounds on every step.
        const auto isKick = step % 8 == 0 || step % 16 == 10;
        const auto isSnare = step % 8 == 4;
        // A hit lasts up to 0.4 s, 17,640 samples, which is longer than a sixteenth, so hits
        // overlap and must be added to the buffer, not written over it. Near the end it is cut
        // short to stay inside the buffer.
        const auto hitLength = std::min (length - at, static_cast<int> (sourceRate * 0.4));
        double phase = 0.0;
        float hat = 0.0f;
        for (int i = 0; i < hitLength; ++i)
        {
            const auto t = i / sourceRate;
            float hit = 0.0f;
            if (isKick)
            {
                // The phase is summed sample by sample because the pitch falls, from 155 Hz at the
                // start towards 45 Hz; the running sum keeps the sine continuous through the fall.
                phase += twoPi * (45.0 + 110.0 * std::exp (-t * 30.0)) / sourceRate;
                hit += 0.8f * static_cast<float> (std::sin (phase) * std::exp (-t * 7.0));
            }
            // Snare steps draw two noise values per sample and the others one, from the same
            // generator, so changing the pattern or a hit's length changes the noise of everything
            // after it.
            if (isSnare)
                hit += 0.4f * noise (generator) * static_cast<float> (std::exp (-t * 18.0))
                       + 0.3f * static_cast<float> (std::sin (twoPi * 190.0 * t) * std::exp (-t * 25.0));
            // A crude high-pass on noise for the hats.
            const auto white = noise (generator);
            // The difference from the previous noise value, which weakens low frequencies. The
            // previous value starts at 0 on each step, so the first sample passes whole.
            const auto hatSample = white - hat;
            hat = white;
            hit += 0.15f * hatSample * static_cast<float> (std::exp (-t * 60.0));
            buffer.addSample (0, at + i, hit);
            buffer.addSample (1, at + i, hit * 0.9f);
        }
    }

    const double chords[4][3] = { { 220.0, 261.63, 329.63 }, { 174.61, 220.0, 261.63 }, { 196.0, 246.94, 293.66 }, { 164.81, 207.65, 246.94 } };
    const auto chordLength = 4 * beat;
    for (int i = 0; i < length; ++i)
    {
        // A chord lasts 110,248 samples, so four of them cover 440,992 of the 441,000. The modulo
        // sends the last 8 samples back to the first chord instead of reading past the table.
        const auto& chord = chords[(i / chordLength) % 4];
        const auto t = i / sourceRate;
        float left = 0.0f, right = 0.0f;
        for (int note = 0; note < 3; ++note)
            for (const auto detune : { 0.998, 1.003 })
            {
                // The fractional part of frequency times time runs from 0 to 1 and is mapped to -1
                // to 1. The middle note is twice as loud on the right, the outer two twice as loud
                // on the left.
                const auto saw = static_cast<float> (std::fmod (chord[note] * detune * t, 1.0) * 2.0 - 1.0);
                (note == 1 ? right : left) += 0.04f * saw;
                (note == 1 ? left : right) += 0.02f * saw;
            }
        buffer.addSample (0, i, left);
        buffer.addSample (1, i, right);
    }
    return buffer;
}

const juce::AudioBuffer<float>& material()
{
    // Built on the first call and kept until the program ends. Callers fetch it ahead of their
    // timed loop, so generating it is not measured.
    static const auto buffer = programMaterial();
    return buffer;
}

void stretch (benchmark::State& state, int algorithm, float percent)
{
    const auto& source = material();
    // Worked out from the percentage, not read from the result: 441,000 samples at 50 % count as
    // 220,500.
    const auto outputSamples = std::llround (source.getNumSamples() * (percent / 100.0));
    for (auto _ : state)
    {
        tulo::TimeStretchEngine::Options options { algorithm, percent, 25.0f, false };
        auto result = tulo::timeStretch::render (source, sourceRate, options);
        benchmark::DoNotOptimize (result->getReadPointer (0));
    }
    tulo::bench::reportRealTimeFraction (state, static_cast<double> (outputSamples), sourceRate);
}

// The whole source through one vocoder, without the splicing at hits: what the clean stretch
// cost before it kept attacks, for the ratio against it.
void singleVocoderDouble (benchmark::State& state)
{
    const auto& source = material();
    const auto channels = source.getNumChannels();
    const auto n = source.getNumSamples();
    const auto outLength = 2 * n;
    for (auto _ : state)
    {
        // The stretcher and its buffers are made anew in each iteration, so setup and allocation
        // are part of the measured time and no state carries over.
        tulo::SpectralStretcher stretcher;
        stretcher.configure (channels, static_cast<int> (sourceRate * 0.12), static_cast<int> (sourceRate * 0.03));
        // The delays are read after configure and size the buffers below.
        const auto inDelay = stretcher.inputDelay();
        const auto outDelay = stretcher.outputDelay();
        juce::AudioBuffer<float> preRoll (channels, inDelay), input (channels, n), work (channels, outLength + outDelay);
        preRoll.clear();
        input.clear();
        work.clear();
        for (int c = 0; c < channels; ++c)
        {
            // The source is split at inDelay: its first samples go to the pre-roll and the rest
            // moves to the front of the input. The last inDelay samples of the input keep the
            // silence cleared above, so process still gets n samples. This needs a source at least
            // inDelay long.
            preRoll.copyFrom (c, 0, source, c, 0, inDelay);
            input.copyFrom (c, 0, source, c, inDelay, n - inDelay);
        }
        // The pre-roll has to go in before process, since the input begins where it stops. The 0.5
        // equals n / outLength.
        stretcher.preRoll (preRoll.getArrayOfReadPointers(), inDelay, 0.5);
        stretcher.process (input.getArrayOfReadPointers(), n, work.getArrayOfWritePointers(), outLength);
        std::vector<float*> tail (static_cast<size_t> (channels));
        for (int c = 0; c < channels; ++c)
            tail[static_cast<size_t> (c)] = work.getWritePointer (c) + outLength;
        // The drained samples go straight after the outLength samples that process was given room
        // for; work was allocated outDelay longer to hold them.
        stretcher.drain (tail.data(), outDelay, 0.0);
        benchmark::DoNotOptimize (work.getReadPointer (0));
    }
    tulo::bench::reportRealTimeFraction (state, static_cast<double> (outLength), sourceRate);
}

void cleanStretchHalf (benchmark::State& state) { stretch (state, tulo::TimeStretchEngine::clean, 50.0f); }
void cleanStretchDouble (benchmark::State& state) { stretch (state, tulo::TimeStretchEngine::clean, 200.0f); }
void cleanStretchEightfold (benchmark::State& state) { stretch (state, tulo::TimeStretchEngine::clean, 800.0f); }
void s950StretchDouble (benchmark::State& state) { stretch (state, tulo::TimeStretchEngine::s950, 200.0f); }

// One forward half-bin transform of an N-sample frame: N = 4096 at 26,040 and 32,000 Hz,
// 6144 at 44.1 and 48 kHz, and a 5·2^k size.
void halfBinForwardTransform (benchmark::State& state)
{
    const auto n = static_cast<int> (state.range (0));
    tulo::HalfBinRealFft fft;
    fft.configure (n);
    std::vector<float> frame (static_cast<size_t> (n));
    std::mt19937 generator (3);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    for (auto& x : frame)
        x = noise (generator);
    // Half as many complex bands as real samples: a frame of 4096 gives 2048.
    std::vector<tulo::ComplexFloat> bands (static_cast<size_t> (n / 2));
    for (auto _ : state)
    {
        fft.forward (frame.data(), bands.data());
        benchmark::DoNotOptimize (bands.data());
        // Together with DoNotOptimize this makes the compiler treat the bands as read, so the
        // transform cannot be dropped as unused work.
        benchmark::ClobberMemory();
    }
}
} // namespace

BENCHMARK (cleanStretchHalf)->Unit (benchmark::kMillisecond)->MinTime (2.0);
BENCHMARK (cleanStretchDouble)->Unit (benchmark::kMillisecond)->MinTime (2.0);
BENCHMARK (cleanStretchEightfold)->Unit (benchmark::kMillisecond)->MinTime (2.0);
BENCHMARK (singleVocoderDouble)->Unit (benchmark::kMillisecond)->MinTime (2.0);
BENCHMARK (s950StretchDouble)->Unit (benchmark::kMillisecond)->MinTime (2.0);
// The sizes take in different factors: 4096 is a power of two, 6144 is 3·2^11 and 5120 is 5·2^10.
BENCHMARK (halfBinForwardTransform)->Arg (4096)->Arg (6144)->Arg (5120)->Unit (benchmark::kMicrosecond);
