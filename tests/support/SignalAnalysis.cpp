/*
 * Measures rendered audio and builds the test signals to measure. The buffer overloads of rms and
 * peak resolve a span and hand it to the pointer versions, which do the work. The whole-buffer
 * checks walk the channels and stop at the first sample or channel that decides the answer. The
 * functions keep no state between calls, so they can be used in any order.
 */
#include "support/SignalAnalysis.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <random>

namespace tulo::test
{
namespace
{
    int spanLength (const juce::AudioBuffer<float>& buffer, int start, int numSamples)
    {
        // A negative count means from start to the end of the buffer; the caller keeps start and
        // an explicit count within it.
        return numSamples < 0 ? buffer.getNumSamples() - start : numSamples;
    }
} // namespace

float rms (const float* samples, int numSamples) noexcept
{
    if (numSamples <= 0)
        return 0.0f;

    // Summed in double, so that small squares are not lost against a large running total in long
    // signals.
    double sum = 0.0;
    for (int i = 0; i < numSamples; ++i)
        sum += static_cast<double> (samples[i]) * samples[i];
    return static_cast<float> (std::sqrt (sum / numSamples));
}

float rms (const juce::AudioBuffer<float>& buffer, int channel, int start, int numSamples)
{
    return rms (buffer.getReadPointer (channel, start), spanLength (buffer, start, numSamples));
}

float peak (const float* samples, int numSamples) noexcept
{
    float result = 0.0f;
    for (int i = 0; i < numSamples; ++i)
        result = std::max (result, std::abs (samples[i]));
    return result;
}

float peak (const juce::AudioBuffer<float>& buffer, int channel, int start, int numSamples)
{
    return peak (buffer.getReadPointer (channel, start), spanLength (buffer, start, numSamples));
}

double dominantFrequency (const float* samples, int numSamples, double sampleRate)
{
    int order = 0;
    // Ends with the largest power of two that fits, at most 2^20: 5000 samples give order 12 and a
    // size of 4096. Samples past that size are not looked at.
    while ((2 << order) <= numSamples && order < 20)
        ++order;
    const int size = 1 << order;
    if (size < 16)
        return 0.0;

    juce::dsp::FFT fft (order);
    // The JUCE transform works in place and needs room for twice its size in floats.
    std::vector<float> data (static_cast<size_t> (size) * 2, 0.0f);
    for (int i = 0; i < size; ++i)
    {
        const auto window = 0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * i / (size - 1));
        data[static_cast<size_t> (i)] = static_cast<float> (samples[i] * window);
    }
    fft.performFrequencyOnlyForwardTransform (data.data());

    // Bin 0 is left out so that a DC offset cannot win. On equal magnitudes the lower bin stays,
    // and silence therefore yields the frequency of bin 1.
    int best = 1;
    for (int bin = 1; bin < size / 2; ++bin)
        if (data[static_cast<size_t> (bin)] > data[static_cast<size_t> (best)])
            best = bin;

    // Parabolic interpolation on the log magnitudes of the peak and its neighbours.
    const auto at = [&] (int bin)
    { return std::log (std::max (1.0e-20, static_cast<double> (data[static_cast<size_t> (bin)]))); };
    double offset = 0.0;
    // Both neighbours must lie within the searched bins, so a peak at either edge keeps its plain
    // bin frequency.
    if (best > 1 && best < size / 2 - 1)
    {
        const auto a = at (best - 1), b = at (best), c = at (best + 1);
        const auto denominator = a - 2.0 * b + c;
        // Three equal values have no curvature to divide by. For a = 1, b = 3, c = 2 the
        // denominator is -3 and the offset about 0.17, towards the larger neighbour.
        if (std::abs (denominator) > 1.0e-12)
            offset = 0.5 * (a - c) / denominator;
    }
    return (best + offset) * sampleRate / size;
}

double toneAmplitude (const float* samples, int numSamples, double sampleRate, double frequency)
{
    // Use a whole number of periods so that the single-bin DFT does not leak.
    const auto period = sampleRate / frequency;
    const auto periods = std::floor (numSamples / period);
    // 1000 Hz at 26040 Hz has a period of 26.04 samples; 8192 samples hold 314 whole periods,
    // which round to 8177 samples. A span shorter than one period is used whole.
    const auto length = periods >= 1.0 ? static_cast<int> (std::round (periods * period)) : numSamples;

    double re = 0.0, im = 0.0;
    const auto w = 2.0 * juce::MathConstants<double>::pi * frequency / sampleRate;
    for (int i = 0; i < std::min (length, numSamples); ++i)
    {
        re += samples[i] * std::cos (w * i);
        im -= samples[i] * std::sin (w * i);
    }
    // A sine of amplitude A correlates to A times half the length, whatever its phase, hence the
    // factor 2 over the length.
    return 2.0 * std::sqrt (re * re + im * im) / std::min (length, numSamples);
}

float maxStep (const float* samples, int numSamples) noexcept
{
    float result = 0.0f;
    for (int i = 1; i < numSamples; ++i)
        result = std::max (result, std::abs (samples[i] - samples[i - 1]));
    return result;
}

int firstAbove (const float* samples, int numSamples, float threshold) noexcept
{
    for (int i = 0; i < numSamples; ++i)
        if (std::abs (samples[i]) > threshold)
            return i;
    return -1;
}

int endOfSound (const float* samples, int numSamples, float threshold) noexcept
{
    // The decrement sits in the condition, so the scan starts at the last sample and an empty span
    // returns 0.
    for (int i = numSamples; --i >= 0;)
        if (std::abs (samples[i]) > threshold)
            return i + 1;
    return 0;
}

bool allFinite (const juce::AudioBuffer<float>& buffer) noexcept
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (ch, i)))
                return false;
    return true;
}

bool hasDenormals (const juce::AudioBuffer<float>& buffer) noexcept
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (std::fpclassify (buffer.getSample (ch, i)) == FP_SUBNORMAL)
                return true;
    return false;
}

bool isSilent (const juce::AudioBuffer<float>& buffer, float threshold) noexcept
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        if (peak (buffer.getReadPointer (ch), buffer.getNumSamples()) > threshold)
            return false;
    return true;
}

bool sameAudio (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b) noexcept
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;
    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        for (int i = 0; i < a.getNumSamples(); ++i)
            if (a.getSample (ch, i) != b.getSample (ch, i))
                return false;
    return true;
}

float largestDifferenceDb (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b) noexcept
{
    auto largest = 0.0f;
    for (int ch = 0; ch < juce::jmin (a.getNumChannels(), b.getNumChannels()); ++ch)
        for (int i = 0; i < juce::jmin (a.getNumSamples(), b.getNumSamples()); ++i)
        {
            const auto difference = std::abs (a.getSample (ch, i) - b.getSample (ch, i));
            // Only a NaN is unequal to itself. jmax would drop it, so it is set to 1.0 instead,
            // which reads as 0 dB or more at the end.
            largest = difference == difference ? juce::jmax (largest, difference) : 1.0f;
        }
    return toDecibels (largest);
}

std::vector<float> makeSine (double frequency, double sampleRate, int numSamples, float amplitude, double phase)
{
    std::vector<float> result (static_cast<size_t> (numSamples));
    const auto w = 2.0 * juce::MathConstants<double>::pi * frequency / sampleRate;
    for (int i = 0; i < numSamples; ++i)
        result[static_cast<size_t> (i)] = amplitude * static_cast<float> (std::sin (w * i + phase));
    return result;
}

juce::AudioBuffer<float> makeToneBuffer (int numChannels, double frequency, double sampleRate, int numSamples, float amplitude)
{
    const auto samples = makeSine (frequency, sampleRate, numSamples, amplitude);
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    for (int ch = 0; ch < numChannels && numSamples > 0; ++ch)
        buffer.copyFrom (ch, 0, samples.data(), numSamples);
    return buffer;
}

std::vector<float> makeNoise (int numSamples, float amplitude, unsigned seed)
{
    // The generator is local and freshly seeded, so the same arguments repeat the same noise on a
    // given standard library.
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> dist (-amplitude, amplitude);
    std::vector<float> result (static_cast<size_t> (numSamples));
    for (auto& s : result)
        s = dist (rng);
    return result;
}

bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& buffer, double sampleRate)
{
    // A JUCE file stream appends to an existing file, so an old render has to go first.
    file.deleteFile();
    std::unique_ptr<juce::OutputStream> stream (file.createOutputStream());
    if (stream == nullptr)
        return false;

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), sampleRate, static_cast<unsigned> (buffer.getNumChannels()), 32, {}, 0));
    // Without a writer the stream still belongs to the unique_ptr, which closes it on return.
    // Releasing it before this check would leak it.
    if (writer == nullptr)
        return false;

    stream.release(); // the writer owns it now
    return writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
}
} // namespace tulo::test
