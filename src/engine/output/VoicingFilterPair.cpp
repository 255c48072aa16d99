#include "engine/output/VoicingFilterPair.h"

#include <cmath>

namespace tulo
{
VoicingFilterPair::VoicingFilterPair()
    : design (new juce::dsp::IIR::Coefficients<float> (1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f))
{
    for (auto& filter : filters)
    {
        filter.coefficients = design;
        filter.reset();
    }
}

void VoicingFilterPair::prepareLowMidVoicing (double sampleRate)
{
    const auto rate = designRate (sampleRate);
    frequency = juce::jmin (0.49f * static_cast<float> (rate), 1346.0f);
    iir::assign (*design, iir::lowShelf (rate, frequency, 0.58266f, std::pow (10.0, 0.0325)));
    reset();
}

void VoicingFilterPair::preparePresenceDip (double sampleRate)
{
    const auto rate = designRate (sampleRate);
    frequency = juce::jmin (0.49f * static_cast<float> (rate), 10000.0f);
    iir::assign (*design, iir::peak (rate, frequency, 2.3f, std::pow (10.0, -0.11)));
    reset();
}

void VoicingFilterPair::reset() noexcept
{
    for (auto& filter : filters)
        filter.reset();
}

void VoicingFilterPair::process (juce::AudioBuffer<float>& buffer) noexcept
{
    const auto channels = juce::jmin (2, buffer.getNumChannels());
    const auto n = buffer.getNumSamples();

    for (int c = 0; c < channels; ++c)
    {
        auto& filter = filters[(size_t) c];
        auto* samples = buffer.getWritePointer (c);
        for (int i = 0; i < n; ++i)
        {
            const auto x = samples[i];
            if (! std::isfinite (x))
            {
                filter.reset();
                samples[i] = 0.0f;
                continue;
            }

            const auto y = filter.processSample (x);
            if (! std::isfinite (y))
            {
                filter.reset();
                samples[i] = 0.0f;
                continue;
            }
            samples[i] = y;
        }
        filter.snapToZero();
    }
}
} // namespace tulo
