#include "engine/dsp/SampleReaders.h"

#include <array>
#include <cmath>

namespace tulo
{
namespace
{
    constexpr int kernelZeros = 3;
    constexpr int kernelMaxRadius = 24;
    constexpr int kernelMaxTaps = 2 * kernelMaxRadius + 2;

    /* The kernel sampled 1,024 times per unit and read by linear interpolation: two `sin`
       calls per tap would dominate the clean read mode. The largest interpolation error is
       below 5e-7 of the centre weight. */
    class KernelTable
    {
    public:
        static constexpr int pointsPerUnit = 1024;
        static constexpr int size = kernelZeros * pointsPerUnit + 2;

        KernelTable() noexcept
        {
            for (int i = 0; i < size; ++i)
                values[static_cast<size_t> (i)] = static_cast<float> (exact (static_cast<double> (i) / pointsPerUnit));
        }

        float at (float distance) const noexcept
        {
            const auto scaled = std::abs (distance) * static_cast<float> (pointsPerUnit);
            if (! (scaled < static_cast<float> (kernelZeros * pointsPerUnit)))
                return 0.0f;

            const auto index = static_cast<int> (scaled);
            const auto fraction = scaled - static_cast<float> (index);
            const auto a = values[static_cast<size_t> (index)];
            return a + (values[static_cast<size_t> (index) + 1] - a) * fraction;
        }

    private:
        static double sinc (double x) noexcept
        {
            if (x == 0.0)
                return 1.0;
            const auto px = juce::MathConstants<double>::pi * x;
            return std::sin (px) / px;
        }

        static double exact (double u) noexcept { return u < kernelZeros ? sinc (u) * sinc (u / kernelZeros) : 0.0; }

        std::array<float, size> values {};
    };

    const KernelTable kernelTable;

    struct Taps
    {
        int first = 0;
        int count = 0;
        bool needsClamp = false;
        std::array<float, kernelMaxTaps> weights; // only the first `count` are written
    };

    /** The taps around the position and their weights; taps whose weight is 0 count 0. */
    void computeTaps (Taps& taps, double position, double ratio, int first, int last) noexcept
    {
        const auto g = 1.0 / std::max (std::abs (ratio), 1.0);
        const auto radius = std::min (static_cast<double> (kernelMaxRadius), kernelZeros / g);
        const auto lowest = static_cast<int> (std::ceil (position - radius));
        const auto highest = static_cast<int> (std::floor (position + radius));

        taps.first = lowest;
        taps.count = juce::jlimit (0, kernelMaxTaps, highest - lowest + 1);
        taps.needsClamp = lowest < first || highest > last;

        const auto scale = static_cast<float> (g);
        const auto offset = static_cast<float> (static_cast<double> (lowest) - position);
        for (int i = 0; i < taps.count; ++i)
            taps.weights[static_cast<size_t> (i)] = kernelTable.at ((offset + static_cast<float> (i)) * scale);
    }

    /** Restricts [first, last] to the buffer, as the readers clamp taps. */
    void limitRange (int length, int& first, int& last) noexcept
    {
        last = std::min (last, length - 1);
        first = juce::jlimit (0, length - 1, first);
        last = std::max (last, first);
    }

    float weighted (const float* samples, const Taps& taps, int first, int last, float& weightSum) noexcept
    {
        float sum = 0.0f;
        float weights = 0.0f;
        if (! taps.needsClamp)
        {
            const auto* s = samples + taps.first;
            for (int i = 0; i < taps.count; ++i)
            {
                sum += s[i] * taps.weights[static_cast<size_t> (i)];
                weights += taps.weights[static_cast<size_t> (i)];
            }
        }
        else
        {
            for (int i = 0; i < taps.count; ++i)
            {
                const auto index = juce::jlimit (first, last, taps.first + i);
                sum += samples[index] * taps.weights[static_cast<size_t> (i)];
                weights += taps.weights[static_cast<size_t> (i)];
            }
        }
        weightSum = weights;
        return sum;
    }

    void weightedStereo (const float* left, const float* right, const Taps& taps, int first, int last,
                         float& leftSum, float& rightSum, float& weightSum) noexcept
    {
        float l = 0.0f, r = 0.0f, weights = 0.0f;
        if (! taps.needsClamp)
        {
            const auto* a = left + taps.first;
            const auto* b = right + taps.first;
            for (int i = 0; i < taps.count; ++i)
            {
                const auto w = taps.weights[static_cast<size_t> (i)];
                l += a[i] * w;
                r += b[i] * w;
                weights += w;
            }
        }
        else
        {
            for (int i = 0; i < taps.count; ++i)
            {
                const auto index = juce::jlimit (first, last, taps.first + i);
                const auto w = taps.weights[static_cast<size_t> (i)];
                l += left[index] * w;
                r += right[index] * w;
                weights += w;
            }
        }
        leftSum = l;
        rightSum = r;
        weightSum = weights;
    }
} // namespace

float windowedSincKernel (double u) noexcept
{
    return kernelTable.at (static_cast<float> (u));
}

float readSampleNearest (const juce::AudioBuffer<float>& buffer, int channel, double position) noexcept
{
    const auto length = buffer.getNumSamples();
    if (! juce::isPositiveAndBelow (channel, buffer.getNumChannels()) || length <= 0 || ! std::isfinite (position))
        return 0.0f;

    return readNearest (buffer.getReadPointer (channel), length, position);
}

float readSampleLinear (const juce::AudioBuffer<float>& buffer, int channel, double position) noexcept
{
    const auto length = buffer.getNumSamples();
    if (! juce::isPositiveAndBelow (channel, buffer.getNumChannels()) || length <= 0 || ! std::isfinite (position))
        return 0.0f;

    return readLinear (buffer.getReadPointer (channel), length, position);
}

float readSampleSinc (const juce::AudioBuffer<float>& buffer, int channel, double position,
                      double ratio, int first, int last) noexcept
{
    const auto length = buffer.getNumSamples();
    if (! juce::isPositiveAndBelow (channel, buffer.getNumChannels()) || length <= 0 || ! std::isfinite (position))
        return 0.0f;

    limitRange (length, first, last);
    Taps taps;
    computeTaps (taps, position, ratio, first, last);

    float weights = 0.0f;
    const auto sum = weighted (buffer.getReadPointer (channel), taps, first, last, weights);
    return weights != 0.0f ? sum / weights : 0.0f;
}

void readSampleSincStereo (const juce::AudioBuffer<float>& buffer, double position, double ratio,
                           int first, int last, float& left, float& right) noexcept
{
    const auto length = buffer.getNumSamples();
    if (buffer.getNumChannels() <= 0 || length <= 0 || ! std::isfinite (position))
    {
        left = right = 0.0f;
        return;
    }

    limitRange (length, first, last);
    Taps taps;
    computeTaps (taps, position, ratio, first, last);

    float weights = 0.0f;
    if (buffer.getNumChannels() == 1)
    {
        const auto sum = weighted (buffer.getReadPointer (0), taps, first, last, weights);
        left = right = weights != 0.0f ? sum / weights : 0.0f;
        return;
    }

    float leftSum = 0.0f, rightSum = 0.0f;
    weightedStereo (buffer.getReadPointer (0), buffer.getReadPointer (1), taps, first, last, leftSum, rightSum, weights);
    if (weights == 0.0f)
    {
        left = right = 0.0f;
        return;
    }
    left = leftSum / weights;
    right = rightSum / weights;
}
} // namespace tulo
