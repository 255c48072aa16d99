/*
 * Turns a fixed analog low-pass into digital coefficients for a given rate, then runs up to two
 * channels through it sample by sample. The design step writes each channel's cascade and the
 * first-order pair both channels share, and only then lets filtering start. Filter memory is per
 * channel and carries over between process calls until a reset.
 */
#include "engine/import/AntiAliasFilter.h"

#include <cmath>

namespace tulo
{
namespace
{
    struct PrototypeSection
    {
        // A zero pair at ±j·zero and a pole pair at sigma ± j·omega. Negative sigma keeps the
        // filter stable and the divisor d in design above zero.
        double zero, sigma, omega;
    };

    // The analog prototype at 1 rad/s; its DC gain is 1.
    constexpr std::array<PrototypeSection, AntiAliasFilter::numSecondOrderSections> prototype { {
        { 2.524987141, -0.2448875667, 0.4524003807 },
        { 1.474970391, -0.1452315129, 0.7543873475 },
        { 1.200144458, -0.07065134879, 0.9088856282 },
        { 1.104541403, -0.02973042635, 0.9772720646 },
        { 1.07242445, -0.008005050513, 1.002391967 },
    } };
    constexpr double firstOrderPole = -0.2984917413;
    // Offsets the DC gain of the sections: theirs multiply to about 225, and 0.0013277 / 0.29849
    // is about 0.00445, which brings the product back to 1.
    constexpr double firstOrderGain = 0.001327687722582;
} // namespace

void AntiAliasFilter::design (double rate, double cutoffHz) noexcept
{
    if (! (rate > 0.0))
        return;

    // Staying under half the rate keeps the tangent's argument below π/2: at 26,040 Hz a request
    // for 15,000 becomes 12,889.8.
    const auto cutoff = std::max (20.0, std::min (cutoffHz, 0.495 * rate));
    const auto k = 2.0 * rate;
    const auto wc = k * std::tan (juce::MathConstants<double>::pi * cutoff / rate);
    const auto k2 = k * k;

    for (auto& channel : channels)
    {
        for (int s = 0; s < numSecondOrderSections; ++s)
        {
            const auto& section = prototype[(size_t) s];
            const auto z = (wc * section.zero) * (wc * section.zero);
            const auto sigma = wc * section.sigma;
            const auto p = sigma * sigma + (wc * section.omega) * (wc * section.omega);
            const auto d = k2 - 2.0 * k * sigma + p;

            auto& cascade = channel.sections;
            cascade.b0[s] = cascade.b2[s] = static_cast<float> ((k2 + z) / d);
            cascade.b1[s] = static_cast<float> (2.0 * (z - k2) / d);
            cascade.a1[s] = static_cast<float> (2.0 * (p - k2) / d);
            cascade.a2[s] = static_cast<float> ((k2 + 2.0 * k * sigma + p) / d);
        }
    }

    const auto q = wc * firstOrderPole;
    firstB = static_cast<float> (wc * firstOrderGain / (k - q));
    firstA1 = static_cast<float> (-(k + q) / (k - q));

    reset();
    designed = true;
}

void AntiAliasFilter::reset() noexcept
{
    for (auto& channel : channels)
    {
        channel.sections.reset();
        channel.x1 = channel.y1 = 0.0f;
    }
}

void AntiAliasFilter::process (juce::AudioBuffer<float>& buffer) noexcept
{
    if (! designed)
        return;

    for (int c = 0; c < juce::jmin (numChannels, buffer.getNumChannels()); ++c)
    {
        auto& channel = channels[(size_t) c];
        auto* samples = buffer.getWritePointer (c);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            // The first-order stage is fed by the cascade, so x1 remembers the cascade's last
            // output and not the raw input.
            const auto x = channel.sections.processSample (samples[i]);
            const auto y = firstB * (x + channel.x1) - firstA1 * channel.y1;
            channel.x1 = x;
            channel.y1 = y;
            samples[i] = y;
        }
    }
}
} // namespace tulo
