#include "engine/dsp/SampleReaders.h"

#include "engine/dsp/TargetClones.h"

#include <algorithm>
#include <array>
#include <cmath>

#if defined(__SSE2__) || defined(_M_X64) || defined(_M_AMD64)
#include <emmintrin.h>
#define TULO_READER_SSE2 1
#endif

namespace tulo
{
namespace
{
    /* Four floats worked on together: SSE2 where there is one, plain code elsewhere. Both
       do the same single-precision operations lane by lane (no fused multiply-adds), so a
       read gives the same bits on every machine. */
#if TULO_READER_SSE2
    struct Quad
    {
        __m128 v;

        static Quad load (const float* p) noexcept { return { _mm_loadu_ps (p) }; }
        static Quad splat (float x) noexcept { return { _mm_set1_ps (x) }; }
        static Quad ramp (int first) noexcept
        {
            return { _mm_cvtepi32_ps (_mm_setr_epi32 (first, first + 1, first + 2, first + 3)) };
        }
        void store (float* p) const noexcept { _mm_storeu_ps (p, v); }
        Quad operator+ (Quad o) const noexcept { return { _mm_add_ps (v, o.v) }; }
        Quad operator- (Quad o) const noexcept { return { _mm_sub_ps (v, o.v) }; }
        Quad operator* (Quad o) const noexcept { return { _mm_mul_ps (v, o.v) }; }
        Quad abs() const noexcept { return { _mm_andnot_ps (_mm_set1_ps (-0.0f), v) }; }
        Quad min (Quad o) const noexcept { return { _mm_min_ps (v, o.v) }; }

        /** Truncated to integers, stored, and back as floats. */
        Quad truncate (int* out) const noexcept
        {
            const auto i = _mm_cvttps_epi32 (v);
            _mm_storeu_si128 (reinterpret_cast<__m128i*> (out), i);
            return { _mm_cvtepi32_ps (i) };
        }

        /** Lanes whose index (first + lane) is not below `limit` become 0. */
        Quad keepBelow (int first, int limit) const noexcept
        {
            const auto index = _mm_setr_epi32 (first, first + 1, first + 2, first + 3);
            const auto mask = _mm_castsi128_ps (_mm_cmplt_epi32 (index, _mm_set1_epi32 (limit)));
            return { _mm_and_ps (v, mask) };
        }

        float sum() const noexcept
        {
            alignas (16) float lane[4];
            _mm_store_ps (lane, v);
            return (lane[0] + lane[1]) + (lane[2] + lane[3]);
        }
    };
#else
    struct Quad
    {
        float v[4];

        static Quad load (const float* p) noexcept { return { { p[0], p[1], p[2], p[3] } }; }
        static Quad splat (float x) noexcept { return { { x, x, x, x } }; }
        static Quad ramp (int first) noexcept
        {
            return { { static_cast<float> (first), static_cast<float> (first + 1), static_cast<float> (first + 2), static_cast<float> (first + 3) } };
        }
        void store (float* p) const noexcept
        {
            for (int j = 0; j < 4; ++j)
                p[j] = v[j];
        }
        template <typename Op>
        Quad map (Quad o, Op op) const noexcept
        {
            return { { op (v[0], o.v[0]), op (v[1], o.v[1]), op (v[2], o.v[2]), op (v[3], o.v[3]) } };
        }
        Quad operator+ (Quad o) const noexcept
        {
            return map (o, [] (float a, float b)
                        { return a + b; });
        }
        Quad operator- (Quad o) const noexcept
        {
            return map (o, [] (float a, float b)
                        { return a - b; });
        }
        Quad operator* (Quad o) const noexcept
        {
            return map (o, [] (float a, float b)
                        { return a * b; });
        }
        Quad abs() const noexcept { return { { std::abs (v[0]), std::abs (v[1]), std::abs (v[2]), std::abs (v[3]) } }; }
        Quad min (Quad o) const noexcept
        {
            return map (o, [] (float a, float b)
                        { return a < b ? a : b; });
        }
        Quad truncate (int* out) const noexcept
        {
            Quad result;
            for (int j = 0; j < 4; ++j)
            {
                out[j] = static_cast<int> (v[j]);
                result.v[j] = static_cast<float> (out[j]);
            }
            return result;
        }
        Quad keepBelow (int first, int limit) const noexcept
        {
            Quad result = *this;
            for (int j = 0; j < 4; ++j)
                if (first + j >= limit)
                    result.v[j] = 0.0f;
            return result;
        }
        float sum() const noexcept { return (v[0] + v[1]) + (v[2] + v[3]); }
    };
#endif

    constexpr int kernelZeros = 3;
    constexpr int kernelMaxRadius = 24;
    constexpr int kernelMaxTaps = 2 * kernelMaxRadius + 2;

    /* The kernel sampled 1,024 times per unit and read by linear interpolation: two `sin`
       calls per tap would dominate the clean read mode. Each point keeps its value and the
       step to the next, so one read serves the interpolation. The largest interpolation
       error is below 5e-7 of the centre weight. */
    class KernelTable
    {
    public:
        static constexpr int pointsPerUnit = 1024;
        static constexpr int lastPoint = kernelZeros * pointsPerUnit; // the kernel's zero at |u| = 3

        KernelTable() noexcept
        {
            for (int i = 0; i <= lastPoint; ++i)
            {
                const auto a = exact (static_cast<double> (i) / pointsPerUnit);
                const auto b = exact (static_cast<double> (i + 1) / pointsPerUnit);
                points[static_cast<size_t> (i)] = { static_cast<float> (a), static_cast<float> (b - a) };
            }
            points[static_cast<size_t> (lastPoint)] = { 0.0f, 0.0f };
        }

        /** Branch-free: distances of 3 or more read the zero point. */
        float at (float distance) const noexcept
        {
            const auto scaled = std::min (std::abs (distance) * static_cast<float> (pointsPerUnit), static_cast<float> (lastPoint));
            const auto index = static_cast<int> (scaled);
            const auto& point = points[static_cast<size_t> (index)];
            return point.value + point.delta * (scaled - static_cast<float> (index));
        }

        /** at () for the distances (offset + i) × scale of taps 0..count − 1 (count a multiple
            of 4); taps from `used` on weigh 0. Returns the sum of the weights, added lane by
            lane in tap order and then as (lane 0 + lane 1) + (lane 2 + lane 3). */
        float fill (float* weights, int count, int used, float offset, float scale) const noexcept
        {
            const auto offsets = Quad::splat (offset);
            const auto scales = Quad::splat (scale);
            const auto perUnit = Quad::splat (static_cast<float> (pointsPerUnit));
            const auto limit = Quad::splat (static_cast<float> (lastPoint));
            auto sums = Quad::splat (0.0f);

            for (int i = 0; i < count; i += 4)
            {
                const auto scaled = (((offsets + Quad::ramp (i)) * scales).abs() * perUnit).min (limit);
                alignas (16) int index[4];
                const auto whole = scaled.truncate (index);
                alignas (16) float value[4], delta[4];
                for (int j = 0; j < 4; ++j)
                {
                    const auto& point = points[static_cast<size_t> (index[j])];
                    value[j] = point.value;
                    delta[j] = point.delta;
                }
                const auto w = (Quad::load (value) + Quad::load (delta) * (scaled - whole)).keepBelow (i, used);
                w.store (weights + i);
                sums = sums + w;
            }
            return sums.sum();
        }

    private:
        struct Point
        {
            float value, delta;
        };

        static double sinc (double x) noexcept
        {
            if (x == 0.0)
                return 1.0;
            const auto px = juce::MathConstants<double>::pi * x;
            return std::sin (px) / px;
        }

        static double exact (double u) noexcept { return u < kernelZeros ? sinc (u) * sinc (u / kernelZeros) : 0.0; }

        std::array<Point, lastPoint + 1> points {};
    };

    const KernelTable kernelTable;

    constexpr int lanes = 4;

    struct Taps
    {
        int first = 0;
        int count = 0; // rounded up to whole lanes; the padding weighs 0
        bool needsClamp = false;
        float weightSum = 0.0f;
        alignas (16) std::array<float, kernelMaxTaps + lanes> weights; // only the first `count` are written
    };

    /** The taps around the position, their weights and the weights' sum. */
    void computeTaps (Taps& taps, double position, double ratio, int first, int last) noexcept
    {
        const auto speed = std::max (std::abs (ratio), 1.0);
        const auto g = 1.0 / speed;
        const auto radius = std::min (static_cast<double> (kernelMaxRadius), kernelZeros * speed); // 3 / g
        const auto lowest = static_cast<int> (std::ceil (position - radius));
        const auto highest = static_cast<int> (std::floor (position + radius));
        const auto used = juce::jlimit (0, kernelMaxTaps, highest - lowest + 1);

        taps.first = lowest;
        taps.count = (used + lanes - 1) / lanes * lanes;
        taps.needsClamp = lowest < first || lowest + taps.count - 1 > last;

        taps.weightSum = kernelTable.fill (taps.weights.data(), taps.count, used,
                                           static_cast<float> (static_cast<double> (lowest) - position), static_cast<float> (g));
    }

    /** Restricts [first, last] to the buffer, as the readers clamp taps. */
    void limitRange (int length, int& first, int& last) noexcept
    {
        last = std::min (last, length - 1);
        first = juce::jlimit (0, length - 1, first);
        last = std::max (last, first);
    }

    /** The taps' samples, contiguous: straight from the buffer, or gathered with clamping. */
    const float* tapSamples (const float* samples, const Taps& taps, int first, int last,
                             std::array<float, kernelMaxTaps + lanes>& gathered) noexcept
    {
        if (! taps.needsClamp)
            return samples + taps.first;

        for (int i = 0; i < taps.count; ++i)
            gathered[static_cast<size_t> (i)] = samples[juce::jlimit (first, last, taps.first + i)];
        return gathered.data();
    }

    /** The weighted sum of the tap samples, lane by lane in tap order. */
    float dot (const float* samples, const Taps& taps) noexcept
    {
        auto sums = Quad::splat (0.0f);
        for (int i = 0; i < taps.count; i += lanes)
            sums = sums + Quad::load (samples + i) * Quad::load (taps.weights.data() + i);
        return sums.sum();
    }

    void dotStereo (const float* left, const float* right, const Taps& taps, float& leftSum, float& rightSum) noexcept
    {
        auto l = Quad::splat (0.0f), r = Quad::splat (0.0f);
        for (int i = 0; i < taps.count; i += lanes)
        {
            const auto w = Quad::load (taps.weights.data() + i);
            l = l + Quad::load (left + i) * w;
            r = r + Quad::load (right + i) * w;
        }
        leftSum = l.sum();
        rightSum = r.sum();
    }
} // namespace

float windowedSincKernel (double u) noexcept
{
    return kernelTable.at (static_cast<float> (u));
}

// Rounding half away from zero and then clamping to the buffer gives what this does: a
// position below zero rounds to at most 0, and one past the last sample to at least the last.
// The clamp of the rounded sum comes before the conversion, so that every value converts, and
// a NaN position reads the first sample, as it does there.
TULO_TARGET_CLONES void readNearestRun (const float* left, const float* right, int length, const double* positions, int n,
                                        float* l, float* r) noexcept
{
    constexpr int chunk = 64;
    const auto lastPlusHalf = static_cast<double> (length) - 0.5;
    int indices[chunk];
    for (int first = 0; first < n; first += chunk)
    {
        const auto m = std::min (chunk, n - first);
        for (int i = 0; i < m; ++i)
            indices[i] = static_cast<int> (std::min (std::max (0.0, positions[first + i]) + 0.5, lastPlusHalf));
        for (int i = 0; i < m; ++i)
        {
            l[first + i] = left[indices[i]];
            r[first + i] = right[indices[i]];
        }
    }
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
    if (taps.weightSum == 0.0f)
        return 0.0f;

    std::array<float, kernelMaxTaps + lanes> gathered;
    return dot (tapSamples (buffer.getReadPointer (channel), taps, first, last, gathered), taps) / taps.weightSum;
}

void readSampleSincStereo (const juce::AudioBuffer<float>& buffer, double position, double ratio,
                           int first, int last, float& left, float& right) noexcept
{
    left = right = 0.0f;
    const auto length = buffer.getNumSamples();
    if (buffer.getNumChannels() <= 0 || length <= 0 || ! std::isfinite (position))
        return;

    limitRange (length, first, last);
    Taps taps;
    computeTaps (taps, position, ratio, first, last);
    if (taps.weightSum == 0.0f)
        return;

    std::array<float, kernelMaxTaps + lanes> gatheredLeft, gatheredRight;
    const auto* l = tapSamples (buffer.getReadPointer (0), taps, first, last, gatheredLeft);
    if (buffer.getNumChannels() == 1)
    {
        left = right = dot (l, taps) / taps.weightSum;
        return;
    }

    const auto* r = tapSamples (buffer.getReadPointer (1), taps, first, last, gatheredRight);
    float leftSum = 0.0f, rightSum = 0.0f;
    dotStereo (l, r, taps, leftSum, rightSum);
    left = leftSum / taps.weightSum;
    right = rightSum / taps.weightSum;
}
} // namespace tulo
