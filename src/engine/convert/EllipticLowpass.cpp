/*
 * Scales a fixed analogue prototype to the wanted cut-off, turns it into digital coefficients and
 * runs up to four filters at once in SIMD lanes. `process` is the one-lane case of `processLanes`,
 * so both share one loop. That loop gathers the histories of the filters into registers, filters
 * sample by sample, then writes the histories back, which lets a signal be cut into blocks of any
 * length. `design` must come first and clears the histories.
 */
#include "engine/convert/EllipticLowpass.h"

#include "engine/convert/ImpulsePeak.h"

#include <juce_dsp/juce_dsp.h>

#include <cmath>

namespace tulo
{
namespace
{
    // One conjugate pole pair at sigma ± j·omega with a zero pair on the imaginary axis. Sigma is
    // negative in every row, which keeps the section stable.
    struct PrototypeSection
    {
        double sigma; // pole real part
        double omega; // pole imaginary part
        double zero; // zero at ±j·zero
    };

    // Normalised to a pass-band edge of 1 rad/s.
    constexpr PrototypeSection prototype[EllipticLowpass::numSections] {
        { -0.302659342, 0.3751606456, 3.216379466 },
        { -0.2148086987, 0.6608428796, 1.780682118 },
        { -0.1306120792, 0.8388867334, 1.368890811 },
        { -0.0712726598, 0.9372158625, 1.20455086 },
        { -0.0341476555, 0.9867343501, 1.133047718 },
        { -0.0100133131, 1.0070915605, 1.105459068 },
    };

    constexpr double firstOrderPole = 0.3428218885;
    // Carries the gain of the whole filter. The six sections have DC gains of zero² / (sigma² +
    // omega²) that multiply to about 1,980; this value over firstOrderPole is about 0.000505,
    // which brings the product back to 1.
    constexpr double firstOrderGain = 0.00017307819815865;
} // namespace

EllipticLowpass::EllipticLowpass() = default; // silent until designed

void EllipticLowpass::design (double cutoffHz, double sampleRate) noexcept
{
    if (sampleRate <= 0.0)
        return;

    const auto fc = juce::jlimit (20.0, 0.495 * sampleRate, cutoffHz);
    const auto c = 2.0 * sampleRate;
    // The tangent cancels the frequency warping of the bilinear transform, so the edge lands on fc
    // itself. At 96 kHz and 23,616 Hz, k is about 187,200 rad/s, where 2π × fc would be about
    // 148,400. The clamp above keeps fc below half the rate, where the tangent has its pole.
    const auto k = c * std::tan (juce::MathConstants<double>::pi * fc / sampleRate);
    const auto c2 = c * c;

    for (int s = 0; s < numSections; ++s)
    {
        const auto z = k * prototype[s].zero;
        const auto sr = k * prototype[s].sigma;
        const auto pi = k * prototype[s].omega;
        const auto p2 = pi * pi + sr * sr;
        const auto z2 = z * z;
        // The denominator's constant term after putting s = c (1 - z⁻¹) / (1 + z⁻¹); the
        // coefficients are divided by it to make a0 equal 1. As sr is negative, all three terms
        // add up and h can't be zero.
        const auto h = c2 - 2.0 * sr * c + p2;

        sections.b0[s] = static_cast<float> ((c2 + z2) / h);
        sections.b2[s] = sections.b0[s];
        sections.b1[s] = static_cast<float> (2.0 * (z2 - c2) / h);
        sections.a1[s] = static_cast<float> (2.0 * (p2 - c2) / h);
        sections.a2[s] = static_cast<float> ((c2 + 2.0 * sr * c + p2) / h);
    }

    const auto q = k * firstOrderPole;
    firstGain = static_cast<float> (k * firstOrderGain / (c + q));
    firstA1 = static_cast<float> ((q - c) / (c + q));
    reset();
}

void EllipticLowpass::reset() noexcept
{
    sections.reset();
    firstX1 = firstY1 = 0.0f;
}

void EllipticLowpass::process (const float* source, float* destination, int numSamples) noexcept
{
    // A one-element list of filters, with the addresses of the two pointers serving as one-element
    // lists of channels.
    EllipticLowpass* const filters[] { this };
    processLanes (filters, &source, &destination, 1, numSamples);
}

void EllipticLowpass::processLanes (EllipticLowpass* const* filters, const float* const* sources,
                                    float* const* destinations, int numLanes, int numSamples) noexcept
{
    using Vector = juce::dsp::SIMDRegister<float>;
    constexpr int width = static_cast<int> (Vector::SIMDNumElements);
    static_assert (width <= maxLanes * 2);

    for (int first = 0; first < numLanes; first += width)
    {
        // A register may be wider than maxLanes; the lanes left over then run on zeros and are not
        // written out.
        const auto lanes = juce::jmin (width, numLanes - first, maxLanes);
        if (lanes <= 0 || numSamples <= 0)
            return;

        // The coefficients come from this filter alone, so the others in the group must have the
        // same design.
        const auto& design = *filters[first];
        alignas (16) float scratch[width] {};

        // One vector per history value, lane l holding filter first + l's value.
        Vector h1[numSections + 1], h2[numSections + 1], fx1, fy1;
        const auto gather = [&] (auto member)
        {
            // `member` is called for used lanes only, since `filters` has no entry behind the
            // others.
            for (int l = 0; l < width; ++l)
                scratch[l] = l < lanes ? member (*filters[first + l]) : 0.0f;
            return Vector::fromRawArray (scratch);
        };
        for (int s = 0; s < numSections; ++s)
        {
            // The output history of section s is also the input history of section s + 1, so seven
            // pairs of vectors stand for the six sections' inputs and outputs. Only section 0
            // needs its own input history loaded.
            h1[s + 1] = gather ([s] (const EllipticLowpass& f)
                                { return f.sections.y1[s]; });
            h2[s + 1] = gather ([s] (const EllipticLowpass& f)
                                { return f.sections.y2[s]; });
        }
        h1[0] = gather ([] (const EllipticLowpass& f)
                        { return f.sections.x1[0]; });
        h2[0] = gather ([] (const EllipticLowpass& f)
                        { return f.sections.x2[0]; });
        fx1 = gather ([] (const EllipticLowpass& f)
                      { return f.firstX1; });
        fy1 = gather ([] (const EllipticLowpass& f)
                      { return f.firstY1; });

        Vector c0[numSections], c1[numSections], c2[numSections], c3[numSections], c4[numSections];
        for (int s = 0; s < numSections; ++s)
        {
            c0[s] = Vector::expand (design.sections.b0[s]);
            c1[s] = Vector::expand (design.sections.b1[s]);
            c2[s] = Vector::expand (design.sections.b2[s]);
            c3[s] = Vector::expand (design.sections.a1[s]);
            c4[s] = Vector::expand (design.sections.a2[s]);
        }
        const auto g = Vector::expand (design.firstGain);
        const auto fa = Vector::expand (design.firstA1);

        for (int i = 0; i < numSamples; ++i)
        {
            // All lanes are read before any is written, so a destination may be its own source.
            for (int l = 0; l < lanes; ++l)
                scratch[l] = sources[first + l][i];
            auto x = Vector::fromRawArray (scratch);

            for (int s = 0; s < numSections; ++s)
            {
                const auto y = (c1[s] * h1[s] + c2[s] * h2[s] - c4[s] * h2[s + 1] - c3[s] * h1[s + 1]) + c0[s] * x;
                // Only the input side of section s moves here. Its output side, h1[s + 1], must
                // still hold the previous sample when the next pass reads it as input history.
                h2[s] = h1[s];
                h1[s] = x;
                x = y;
            }
            // The last section has no successor to shift its output history, so it is done here.
            h2[numSections] = h1[numSections];
            h1[numSections] = x;

            const auto y = (x + fx1) * g - fa * fy1;
            fx1 = x;
            fy1 = y;

            y.copyToRawArray (scratch);
            for (int l = 0; l < lanes; ++l)
                destinations[first + l][i] = scratch[l];
        }

        for (int l = 0; l < lanes; ++l)
        {
            auto& f = *filters[first + l];
            for (int s = 0; s < numSections; ++s)
            {
                // The shared values are stored twice, as y of one section and x of the next, so
                // the four history arrays stay in agreement.
                f.sections.x1[s] = h1[s].get ((size_t) l);
                f.sections.x2[s] = h2[s].get ((size_t) l);
                f.sections.y1[s] = h1[s + 1].get ((size_t) l);
                f.sections.y2[s] = h2[s + 1].get ((size_t) l);
            }
            f.firstX1 = fx1.get ((size_t) l);
            f.firstY1 = fy1.get ((size_t) l);
        }
    }
}

int EllipticLowpass::impulsePeakIndex (int length) const noexcept
{
    return firstLargestImpulseIndex (*this, length);
}
} // namespace tulo
