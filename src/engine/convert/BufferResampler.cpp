#include "engine/convert/BufferResampler.h"

#include "engine/convert/SampleRateConverter.h"

#include <cmath>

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
} // namespace tulo
