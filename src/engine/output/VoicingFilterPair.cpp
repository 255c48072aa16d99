#include "engine/output/VoicingFilterPair.h"

#include <cmath>

namespace tulo
{
namespace
{
    constexpr iir::BandShape lowMidVoicingShape { iir::SectionKind::lowShelf, 1346.0f, 0.58266f };
    constexpr iir::BandShape presenceDipShape { iir::SectionKind::peak, 10000.0f, 2.3f };
} // namespace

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
    prepareDesign (lowMidVoicingShape, sampleRate, std::pow (10.0, 0.0325)); // +0.65 dB
}

void VoicingFilterPair::preparePresenceDip (double sampleRate)
{
    prepareDesign (presenceDipShape, sampleRate, std::pow (10.0, -0.11)); // −2.2 dB
}

void VoicingFilterPair::prepareDesign (const iir::BandShape& shape, double sampleRate, double gainFactor)
{
    const auto rate = sampleRate > 0.0 ? sampleRate : 26040.0;
    frequency = iir::bandFrequency (shape, rate);
    iir::assign (*design, iir::design (shape, rate, gainFactor));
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
