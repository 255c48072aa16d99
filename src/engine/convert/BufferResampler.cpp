#include "engine/convert/BufferResampler.h"

#include "engine/convert/EllipticLowpass.h"
#include "engine/convert/SampleRateConverter.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tulo
{
std::unique_ptr<juce::AudioBuffer<float>> resampleWholeBuffer (const juce::AudioBuffer<float>& source, double fromRate, double toRate)
{
    const auto length = source.getNumSamples();
    const auto channels = source.getNumChannels();
    if (length < 1 || channels < 1 || ! (fromRate > 0.0) || ! (toRate > 0.0))
        return nullptr;

    if (std::abs (fromRate - toRate) < 0.1)
        return std::make_unique<juce::AudioBuffer<float>> (source);

    constexpr int block = 4096;
    SampleRateConverter converter;
    converter.setMode (SampleRateConverter::Mode::windowedSinc);
    converter.prepare (fromRate, toRate, channels, block);

    const auto outLength = static_cast<int> (std::llround (length * toRate / fromRate));
    auto result = std::make_unique<juce::AudioBuffer<float>> (channels, juce::jmax (1, outLength));
    result->clear();

    const auto latency = converter.getLatencySamples();
    const auto total = outLength + latency;
    juce::AudioBuffer<float> piece (channels, block);
    juce::AudioBuffer<float> silence (channels, converter.getInputNeeded (block) + 16);
    silence.clear();

    int consumed = 0, produced = 0;
    while (produced < total)
    {
        const auto n = juce::jmin (block, total - produced);
        const auto needed = converter.getInputNeeded (n);
        const auto available = juce::jmin (needed, length - consumed);
        if (available > 0)
        {
            const juce::AudioBuffer<float> view (const_cast<float* const*> (source.getArrayOfReadPointers()), channels, consumed, available);
            converter.process (view, available, piece, n, ~std::uint64_t { 0 });
            consumed += available;
        }
        else
        {
            // Past the end the stream runs on silence, so the last samples come out whole.
            converter.process (silence, juce::jmin (needed, silence.getNumSamples()), piece, n, ~std::uint64_t { 0 });
        }

        for (int k = 0; k < n; ++k)
        {
            const auto index = produced + k - latency;
            if (index >= 0 && index < outLength)
                for (int c = 0; c < channels; ++c)
                    result->setSample (c, index, piece.getSample (c, k));
        }
        produced += n;
    }
    return result;
}

std::unique_ptr<juce::AudioBuffer<float>> resampleBufferAntiAliased (const juce::AudioBuffer<float>& source, double fromRate, double toRate)
{
    if (! (fromRate > 0.0) || ! (toRate > 0.0))
        return nullptr;
    if (std::abs (fromRate - toRate) < 0.1)
        return std::make_unique<juce::AudioBuffer<float>> (source);

    const auto ratio = fromRate / toRate;
    const auto downsampling = ratio > 1.000000001;
    const auto channels = source.getNumChannels();
    const auto length = source.getNumSamples();
    const auto outLength = static_cast<int> (std::ceil (length * toRate / fromRate));
    if (outLength <= 0 || length <= 0)
        return std::make_unique<juce::AudioBuffer<float>> (channels, 0);

    constexpr auto latency = static_cast<int> (juce::WindowedSincInterpolator::getBaseLatency());
    const auto skip = static_cast<int> (std::ceil (latency / std::max (ratio, 1.0e-9)));
    const auto inputLength = length + latency + 4;

    auto result = std::make_unique<juce::AudioBuffer<float>> (channels, outLength);
    std::vector<float> input ((size_t) inputLength, 0.0f);
    std::vector<float> output ((size_t) (outLength + skip), 0.0f);
    juce::WindowedSincInterpolator interpolator;
    EllipticLowpass lowpass;

    for (int c = 0; c < channels; ++c)
    {
        if (downsampling)
        {
            lowpass.design (0.492 * toRate, fromRate);
            lowpass.process (source.getReadPointer (c), input.data(), length);
        }
        else
        {
            std::copy_n (source.getReadPointer (c), length, input.begin());
        }
        std::fill (input.begin() + length, input.end(), 0.0f);

        interpolator.reset();
        interpolator.process (ratio, input.data(), output.data(), outLength + skip, inputLength, 0);
        result->copyFrom (c, 0, output.data() + skip, outLength);
    }
    return result;
}

std::unique_ptr<juce::AudioBuffer<float>> resampleBuffer (const juce::AudioBuffer<float>& source, double fromRate, double toRate)
{
    if (! (fromRate > 0.0) || ! (toRate > 0.0))
        return nullptr;
    if (std::abs (fromRate - toRate) < 0.1)
        return std::make_unique<juce::AudioBuffer<float>> (source);

    const auto channels = source.getNumChannels();
    const auto length = source.getNumSamples();
    const auto outLength = juce::jmax (0, static_cast<int> (std::ceil (toRate / fromRate * length)));
    auto result = std::make_unique<juce::AudioBuffer<float>> (channels, outLength);
    if (outLength == 0 || length == 0)
    {
        result->clear();
        return result;
    }

    juce::LagrangeInterpolator interpolator;
    for (int c = 0; c < channels; ++c)
    {
        interpolator.reset();
        interpolator.process (fromRate / toRate, source.getReadPointer (c), result->getWritePointer (c), outLength, length, 0);
    }
    return result;
}
} // namespace tulo
