/*
 * Builds one set of second-order high-pass coefficients and runs it over each channel in both
 * directions, in place. The filters share that one coefficient object, and a reset before each
 * pass keeps earlier sounds out.
 */
#include "engine/import/DcRemoval.h"

#include <cmath>

namespace tulo::dcRemoval
{
void apply (Filters& filters, juce::AudioBuffer<float>& buffer, double rate)
{
    const auto length = buffer.getNumSamples();
    if (length <= 0 || buffer.getNumChannels() <= 0 || ! (rate > 0.0))
        return;

    const auto k = std::tan (5.0f * juce::MathConstants<float>::pi / static_cast<float> (rate));
    const auto root2 = juce::MathConstants<float>::sqrt2;
    const auto n = 1.0f / (1.0f + root2 * k + k * k);
    // The numerator sums to n - 2n + n = 0, so a constant offset gets zero gain.
    const juce::dsp::IIR::Coefficients<float>::Ptr coefficients = new juce::dsp::IIR::Coefficients<float> (n, -2.0f * n, n, 1.0f, 2.0f * (k * k - 1.0f) * n,
                                                                                                           (1.0f - root2 * k + k * k) * n);

    for (int c = 0; c < juce::jmin (2, buffer.getNumChannels()); ++c)
    {
        auto& filter = filters[(size_t) c];
        filter.coefficients = coefficients;
        auto* samples = buffer.getWritePointer (c);

        filter.reset();
        for (int i = 0; i < length; ++i)
            samples[i] = filter.processSample (samples[i]);

        // Without this the forward pass's final state would leak into the start of the backward
        // pass.
        filter.reset();
        for (int i = length; --i >= 0;)
            samples[i] = filter.processSample (samples[i]);
    }
}
} // namespace tulo::dcRemoval
