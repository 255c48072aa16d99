#include "engine/meter/MeterTap.h"

#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tulo
{
namespace
{
    float usablePeak (float value) noexcept
    {
        // Written so that NaN fails the test and becomes 0.
        return (value >= 0.0f && value < 1000000.0f) ? value : 0.0f;
    }

    void raise (std::atomic<float>& stored, float value) noexcept
    {
        auto current = stored.load (std::memory_order_relaxed);
        while (value > current && ! stored.compare_exchange_weak (current, value, std::memory_order_relaxed))
        {
        }
    }

    float largerMagnitude (float runningMax, float sample) noexcept
    {
        const auto magnitude = std::abs (sample);
        return magnitude > runningMax ? magnitude : runningMax; // a NaN sample never wins
    }

    constexpr int lanes = 8;

    // The running maxima of eight interleaved lanes: the largest of the lanes is the largest of
    // all, whatever the order (NaN never wins in any lane, as maxps keeps its second operand).
    struct Peaks
    {
        alignas (16) float left[lanes] {};
        alignas (16) float right[lanes] {};
        alignas (16) float mid[lanes] {};
    };

    void stereoPeaks (const float* l, const float* r, int n, Peaks& peaks) noexcept
    {
#if defined(__SSE2__)
        const auto magnitudeMask = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
        const auto half = _mm_set1_ps (0.5f);
        auto left0 = _mm_setzero_ps(), left1 = left0, right0 = left0, right1 = left0, mid0 = left0, mid1 = left0;
        const auto larger = [&] (__m128 sample, __m128 runningMax)
        { return _mm_max_ps (_mm_and_ps (sample, magnitudeMask), runningMax); };
        for (int start = 0; start + lanes <= n; start += lanes)
        {
            const auto a0 = _mm_loadu_ps (l + start), a1 = _mm_loadu_ps (l + start + 4);
            const auto b0 = _mm_loadu_ps (r + start), b1 = _mm_loadu_ps (r + start + 4);
            left0 = larger (a0, left0);
            left1 = larger (a1, left1);
            right0 = larger (b0, right0);
            right1 = larger (b1, right1);
            mid0 = larger (_mm_mul_ps (_mm_add_ps (a0, b0), half), mid0);
            mid1 = larger (_mm_mul_ps (_mm_add_ps (a1, b1), half), mid1);
        }
        _mm_store_ps (peaks.left, left0);
        _mm_store_ps (peaks.left + 4, left1);
        _mm_store_ps (peaks.right, right0);
        _mm_store_ps (peaks.right + 4, right1);
        _mm_store_ps (peaks.mid, mid0);
        _mm_store_ps (peaks.mid + 4, mid1);
#else
        for (int start = 0; start + lanes <= n; start += lanes)
            for (int j = 0; j < lanes; ++j)
            {
                const auto a = l[start + j], b = r[start + j];
                peaks.left[j] = largerMagnitude (peaks.left[j], a);
                peaks.right[j] = largerMagnitude (peaks.right[j], b);
                peaks.mid[j] = largerMagnitude (peaks.mid[j], (a + b) * 0.5f);
            }
#endif
    }
} // namespace

void MeterTap::update (const juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    const auto n = juce::jmin (numSamples, buffer.getNumSamples());
    if (buffer.getNumChannels() == 0 || n < 1)
        return;

    float left = 0.0f, right = 0.0f, mid = 0.0f;
    const auto* l = buffer.getReadPointer (0);

    if (buffer.getNumChannels() == 1)
    {
        for (int i = 0; i < n; ++i)
            left = largerMagnitude (left, l[i]);
        right = mid = left;
    }
    else
    {
        const auto* r = buffer.getReadPointer (1);
        Peaks peaks;
        stereoPeaks (l, r, n, peaks);
        for (int j = 0; j < lanes; ++j)
        {
            left = largerMagnitude (left, peaks.left[j]);
            right = largerMagnitude (right, peaks.right[j]);
            mid = largerMagnitude (mid, peaks.mid[j]);
        }
        for (int i = n - n % lanes; i < n; ++i)
        {
            left = largerMagnitude (left, l[i]);
            right = largerMagnitude (right, r[i]);
            mid = largerMagnitude (mid, (l[i] + r[i]) * 0.5f);
        }
    }

    left = usablePeak (left);
    right = usablePeak (right);
    mid = usablePeak (mid);

    raise (peakLeft, left);
    raise (peakRight, right);
    raise (peakMid, mid);

    if (left >= 1.0f || right >= 1.0f)
        clipped.store (true, std::memory_order_relaxed);
}

MeterTap::Reading MeterTap::read() noexcept
{
    Reading reading;
    reading.left = peakLeft.exchange (0.0f, std::memory_order_relaxed);
    reading.right = peakRight.exchange (0.0f, std::memory_order_relaxed);
    reading.peak = peakMid.exchange (0.0f, std::memory_order_relaxed);
    reading.clipped = clipped.load (std::memory_order_relaxed);
    return reading;
}

MeterTap::Reading MeterTap::peek() const noexcept
{
    return { peakLeft.load (std::memory_order_relaxed), peakRight.load (std::memory_order_relaxed),
             peakMid.load (std::memory_order_relaxed), clipped.load (std::memory_order_relaxed) };
}

void MeterTap::reset() noexcept
{
    peakLeft.store (0.0f, std::memory_order_relaxed);
    peakRight.store (0.0f, std::memory_order_relaxed);
    peakMid.store (0.0f, std::memory_order_relaxed);
    clipped.store (false, std::memory_order_relaxed);
}

void resetMeterBank (MeterBank& bank) noexcept
{
    for (auto& tap : bank)
        tap.reset();
}
} // namespace tulo
