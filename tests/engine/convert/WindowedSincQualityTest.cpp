#include "engine/convert/SampleRateConverter.h"

#include "support/SignalAnalysis.h"
#include "support/ToneFit.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

using tulo::SampleRateConverter;
using Mode = SampleRateConverter::Mode;
namespace test = tulo::test;

namespace
{
constexpr double engineRate = 26040.0;

// One channel through the windowed sinc in output blocks of 128, fed as the processor feeds
// it (silence past the end of the signal).
std::vector<float> convert (const std::vector<float>& signal, double from, double to, int numOutput)
{
    SampleRateConverter converter;
    converter.setMode (Mode::windowedSinc);
    converter.prepare (from, to, 1, 128);

    std::vector<float> result ((size_t) numOutput);
    juce::AudioBuffer<float> feed (1, 512), block (1, 128);
    int read = 0;
    for (int done = 0; done < numOutput; done += 128)
    {
        const auto n = juce::jmin (128, numOutput - done);
        const auto wanted = converter.getInputNeeded (n);
        feed.clear();
        const auto available = juce::jlimit (0, wanted, (int) signal.size() - read);
        if (available > 0)
            feed.copyFrom (0, 0, signal.data() + read, available);
        read += available;
        converter.process (feed, wanted, block, n, ~std::uint64_t { 0 });
        std::copy (block.getReadPointer (0), block.getReadPointer (0) + n, result.begin() + done);
    }
    return result;
}

// Power above `splitHz` against the power below it, in dB: Hann-windowed frames of 8,192
// overlapping by half, their power spectra summed.
double powerAboveDb (const std::vector<float>& output, double sampleRate, double splitHz)
{
    constexpr int order = 13;
    constexpr int size = 1 << order;
    juce::dsp::FFT fft (order);
    std::vector<float> frame ((size_t) size * 2);
    double below = 0.0, above = 0.0;
    for (size_t start = 0; start + size <= output.size(); start += size / 2)
    {
        std::fill (frame.begin(), frame.end(), 0.0f);
        for (int i = 0; i < size; ++i)
            frame[(size_t) i] = output[start + (size_t) i] * (0.5f - 0.5f * std::cos (juce::MathConstants<float>::twoPi * (float) i / size));
        fft.performFrequencyOnlyForwardTransform (frame.data());
        for (int b = 1; b <= size / 2; ++b)
            (b * sampleRate / size > splitHz ? above : below) += (double) frame[(size_t) b] * frame[(size_t) b];
    }
    return 10.0 * std::log10 ((above + 1.0e-30) / (below + 1.0e-30));
}

std::vector<float> makeSweep (double rate, double seconds, double fromHz, double toHz, double amplitude)
{
    std::vector<float> sweep ((size_t) (seconds * rate));
    const auto k = std::log (toHz / fromHz);
    for (size_t i = 0; i < sweep.size(); ++i)
    {
        const auto t = (double) i / rate;
        const auto phase = juce::MathConstants<double>::twoPi * fromHz * seconds / k * (std::exp (t / seconds * k) - 1.0);
        sweep[i] = (float) (amplitude * std::sin (phase));
    }
    return sweep;
}

std::vector<float> makePreciseSine (double hz, double rate, int length, double amplitude)
{
    std::vector<float> tone ((size_t) length);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = (float) (amplitude * std::sin (juce::MathConstants<double>::twoPi * hz * (double) i / rate));
    return tone;
}
} // namespace

// A swept sine up to 12 kHz at the engine rate leaves nothing audible above the engine's
// Nyquist frequency at any device rate: no images of the sweep, no ringing of the kernel.
TEST (WindowedSinc, ASweepLeavesNoImagesAboveTheEngineNyquist)
{
    const auto sweep = makeSweep (engineRate, 2.0, 20.0, 12000.0, 0.5);
    for (const auto deviceRate : { 44100.0, 48000.0, 96000.0 })
    {
        const auto out = convert (sweep, engineRate, deviceRate, (int) (2.0 * deviceRate));
        EXPECT_LT (powerAboveDb (out, deviceRate, engineRate / 2.0), -125.0) << deviceRate;
    }
}

// A 1 kHz tone comes out as that tone and nothing else: harmonics, images and the noise of
// the arithmetic together stay below -135 dB.
TEST (WindowedSinc, AToneComesOutWithoutDistortionOrNoise)
{
    const auto tone = makePreciseSine (1000.0, engineRate, (int) (1.5 * engineRate), 0.5);
    for (const auto deviceRate : { 44100.0, 48000.0 })
    {
        const auto out = convert (tone, engineRate, deviceRate, (int) (1.25 * deviceRate));
        const auto fit = test::fitTone (out, deviceRate, 1000.0, 8192);
        EXPECT_LT (fit.residualDb, -135.0) << deviceRate;
        EXPECT_NEAR (fit.amplitude, 0.5, 0.5 * 1.0e-4) << deviceRate;
    }
}

// Flat to 11 kHz within 0.1 dB, in both directions; 12.5 kHz, past the band, is already well
// down on the way to the stop band.
TEST (WindowedSinc, ThePassbandIsFlatTo11kHz)
{
    struct Case
    {
        double from, to, hz;
    };
    for (const auto& c : { Case { engineRate, 48000.0, 100.0 }, Case { engineRate, 48000.0, 5000.0 },
                           Case { engineRate, 48000.0, 9000.0 }, Case { engineRate, 48000.0, 11000.0 },
                           Case { engineRate, 44100.0, 11000.0 }, Case { engineRate, 96000.0, 11000.0 },
                           Case { 48000.0, engineRate, 1000.0 }, Case { 44100.0, engineRate, 9000.0 } })
    {
        const auto tone = makePreciseSine (c.hz, c.from, (int) (0.6 * c.from), 0.5);
        const auto out = convert (tone, c.from, c.to, (int) (0.5 * c.to));
        const auto gainDb = 20.0 * std::log10 (test::fitTone (out, c.to, c.hz, 4096).amplitude / 0.5);
        EXPECT_NEAR (gainDb, 0.0, 0.1) << c.from << " -> " << c.to << " at " << c.hz << " Hz";
    }

    const auto high = makePreciseSine (12500.0, engineRate, (int) (0.6 * engineRate), 0.5);
    const auto out = convert (high, engineRate, 48000.0, 24000);
    EXPECT_LT (20.0 * std::log10 (test::fitTone (out, 48000.0, 12500.0, 4096).amplitude / 0.5), -20.0);
}

// The kernel sits where the framework's 200-point sinc had its centre: the reported delay is
// ceil (100 input samples) in output samples (plus the anti-alias filter's going down), and a
// step reaches half its height exactly that much later.
TEST (WindowedSinc, KeepsItsLatency)
{
    struct Case
    {
        double from, to;
        int latency;
    };
    for (const auto& c : { Case { engineRate, 48000.0, 185 }, Case { engineRate, 44100.0, 170 },
                           Case { engineRate, 96000.0, 369 }, Case { 48000.0, engineRate, 58 } })
    {
        SampleRateConverter converter;
        converter.setMode (Mode::windowedSinc);
        converter.prepare (c.from, c.to, 1, 128);
        EXPECT_EQ (converter.getLatencySamples(), c.latency) << c.from << " -> " << c.to;

        const int stepAt = (int) (0.05 * c.from);
        std::vector<float> step ((size_t) (0.2 * c.from), 0.0f);
        std::fill (step.begin() + stepAt, step.end(), 1.0f);
        const auto out = convert (step, c.from, c.to, (int) (0.15 * c.to));
        const auto crossing = test::firstAbove (out.data(), (int) out.size(), 0.5f);
        // Exactly 100 input samples after the step's own midpoint, half a sample before its
        // first high sample; the reported figure rounds that up. Going down, the elliptic
        // filter adds its own delay, counted by its impulse peak.
        const auto ideal = (stepAt - 0.5 + 100.0) * c.to / c.from;
        if (c.from < c.to)
        {
            EXPECT_NEAR (crossing, ideal, 1.0) << c.from << " -> " << c.to;
        }
        EXPECT_NEAR (crossing, stepAt * c.to / c.from + c.latency, 2.0) << c.from << " -> " << c.to;
    }
}
