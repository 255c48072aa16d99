#include "engine/meter/MeterTap.h"

#include "engine/dsp/TargetClones.h"

#include <cmath>
#include <cstdint>
#include <cstring>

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

    struct Peaks
    {
        float left = 0.0f, right = 0.0f, mid = 0.0f;
    };

    // The largest magnitudes of the stereo samples and their mid, from groups of eight (the
    // last eight samples as one more group where the groups leave some over: a sample seen
    // twice changes no maximum). n is at least eight.
    TULO_TARGET_CLONES Peaks stereoPeaks (const float* l, const float* r, int n) noexcept
    {
#if defined(__GNUC__)
        // Eight running maxima in one register where the processor has them (two halves where
        // not); a compare-select that keeps the running maximum when the sample is NaN is one
        // maxps. The maxima are magnitudes and never NaN, so the largest of the lanes is the
        // same in any order, and is found in the register too.
        typedef float Lanes __attribute__ ((vector_size (32)));
        typedef std::int32_t LaneBits __attribute__ ((vector_size (32)));
        const LaneBits magnitudeBits = LaneBits {} + 0x7fffffff;
        Lanes left {}, right {}, mid {};
        const auto last = n - lanes;
        for (int start = 0; start <= last; start = start < last && start + lanes > last ? last : start + lanes)
        {
            Lanes a, b;
            std::memcpy (&a, l + start, sizeof (a));
            std::memcpy (&b, r + start, sizeof (b));
            const auto m = (a + b) * 0.5f;
            const auto magnitudeA = reinterpret_cast<Lanes> (reinterpret_cast<LaneBits> (a) & magnitudeBits);
            const auto magnitudeB = reinterpret_cast<Lanes> (reinterpret_cast<LaneBits> (b) & magnitudeBits);
            const auto magnitudeM = reinterpret_cast<Lanes> (reinterpret_cast<LaneBits> (m) & magnitudeBits);
            left = magnitudeA > left ? magnitudeA : left;
            right = magnitudeB > right ? magnitudeB : right;
            mid = magnitudeM > mid ? magnitudeM : mid;
        }
#if defined(__clang__)
#define TULO_SWAP_LANES(v, ...) __builtin_shufflevector (v, v, __VA_ARGS__)
#else
#define TULO_SWAP_LANES(v, ...) __builtin_shuffle (v, LaneBits { __VA_ARGS__ })
#endif
        Lanes maxima[] { left, right, mid };
        for (auto& v : maxima)
        {
            Lanes other = TULO_SWAP_LANES (v, 4, 5, 6, 7, 0, 1, 2, 3);
            v = other > v ? other : v;
            other = TULO_SWAP_LANES (v, 2, 3, 0, 1, 6, 7, 4, 5);
            v = other > v ? other : v;
            other = TULO_SWAP_LANES (v, 1, 0, 3, 2, 5, 4, 7, 6);
            v = other > v ? other : v;
        }
#undef TULO_SWAP_LANES
        return { maxima[0][0], maxima[1][0], maxima[2][0] };
#else
        Peaks peaks;
        for (int i = 0; i < n; ++i)
        {
            peaks.left = largerMagnitude (peaks.left, l[i]);
            peaks.right = largerMagnitude (peaks.right, r[i]);
            peaks.mid = largerMagnitude (peaks.mid, (l[i] + r[i]) * 0.5f);
        }
        return peaks;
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
        if (n >= lanes)
        {
            const auto peaks = stereoPeaks (l, r, n);
            left = peaks.left;
            right = peaks.right;
            mid = peaks.mid;
        }
        else
            for (int i = 0; i < n; ++i)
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
