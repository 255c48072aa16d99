#include "engine/convert/PolyphaseSinc.h"

#include "engine/dsp/TargetClones.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cmath>

namespace tulo::polyphaseSinc
{
namespace
{
    // JUCE keeps the kernel's table private to its interpolator; an explicit instantiation may
    // name a private member, and the friend it defines hands the address out.
    const float* juceKernelTable() noexcept;

    template <const float* Table>
    struct KernelTableAccess
    {
        friend const float* juceKernelTable() noexcept { return Table; }
    };
    template struct KernelTableAccess<juce::Interpolators::WindowedSincTraits::lookupTable>;

    constexpr int half = taps / 2;
    constexpr int entriesPerCrossing = 100;
    constexpr int lanes = 40; // 200 = 5 × 40: five AVX registers of partial sums, no tail

    // Row p holds the table entries of phase p, crossing by crossing, and the differences
    // to the next entry, which is what JUCE interpolates with; the "before" rows run from the
    // oldest tap to the newest, as the sums read the input.
    struct Rows
    {
        std::array<std::array<float, half>, entriesPerCrossing> before {}, beforeSlope {}, after {}, afterSlope {};
    };

    void fillRows (Rows& rows) noexcept
    {
        const auto* table = juceKernelTable();
        for (int p = 0; p < entriesPerCrossing; ++p)
        {
            for (int k = 0; k < half; ++k)
            {
                const auto a = p + entriesPerCrossing * k;
                rows.after[(size_t) p][(size_t) k] = table[a];
                rows.afterSlope[(size_t) p][(size_t) k] = table[a + 1] - table[a];

                const auto b = p + entriesPerCrossing * (half - 1 - k);
                rows.before[(size_t) p][(size_t) k] = table[b];
                rows.beforeSlope[(size_t) p][(size_t) k] = table[b + 1] - table[b];
            }
        }
    }

    // Filled in place (160 KB: too much for a temporary on an audio thread's stack).
    const Rows& rows() noexcept
    {
        static Rows built;
        [[maybe_unused]] static const bool filled = (fillRows (built), true);
        return built;
    }

    // JUCE's loop word for word, for the offsets at the very ends of the interval where a tap
    // lands on a zero crossing or leaves the kernel.
    void literalWeights (float offset, float* weights) noexcept
    {
        const auto* table = juceKernelTable();
        const auto floatCrossings = static_cast<float> (half);
        float firstFrac = 0.0f;
        float lastSincPosition = -1.0f;
        int index = 0, sign = -1;

        for (int i = 0; i < taps; ++i)
            weights[i] = 0.0f;

        for (int i = -half; i <= half; ++i)
        {
            const auto sincPosition = (1.0f - offset) + static_cast<float> (i);
            if (i == -half || (sincPosition >= 0 && lastSincPosition < 0))
            {
                const auto indexFloat = (sincPosition >= 0.f ? sincPosition : -sincPosition) * 100.0f;
                const auto indexFloored = std::floor (indexFloat);
                index = static_cast<int> (indexFloored);
                firstFrac = indexFloat - indexFloored;
                sign = sincPosition < 0 ? -1 : 1;
            }

            // Tap i + 100 is JUCE's sample at i + 100 past its oldest; i = 100 wraps onto the
            // oldest again but never lies inside the kernel.
            const auto tap = (i + half) % taps;
            if (sincPosition == 0.0f)
                weights[tap] += 1.0f;
            else if (sincPosition < floatCrossings && sincPosition > -floatCrossings)
                weights[tap] += table[index] + firstFrac * (table[index + 1] - table[index]);

            lastSincPosition = sincPosition;
            index += entriesPerCrossing * sign;
        }
    }

    TULO_TARGET_CLONES void blend (const float* row, const float* slope, float fraction, float* weights) noexcept
    {
        for (int k = 0; k < half; ++k)
            weights[k] = row[k] + fraction * slope[k];
    }
} // namespace

void prepareRows() noexcept
{
    rows();
}

void weightsAt (float offset, float* weights) noexcept
{
    // Inside these bounds every tap lies strictly inside the kernel and none on a crossing:
    // the taps before the position share the phase JUCE finds at its first tap, those after it
    // the phase it finds at the first non-negative one.
    if (offset >= 1.0e-4f && offset <= 1.0f - 1.0e-4f)
    {
        const auto oldest = -((1.0f - offset) + static_cast<float> (-half)) * 100.0f;
        const auto oldestFloored = std::floor (oldest);
        const auto beforePhase = static_cast<int> (oldestFloored) - entriesPerCrossing * (half - 1);

        const auto newest = ((1.0f - offset) + 0.0f) * 100.0f;
        const auto newestFloored = std::floor (newest);
        const auto afterPhase = static_cast<int> (newestFloored);

        if (beforePhase >= 0 && beforePhase < entriesPerCrossing && afterPhase >= 0 && afterPhase < entriesPerCrossing)
        {
            const auto& r = rows();
            blend (r.before[(size_t) beforePhase].data(), r.beforeSlope[(size_t) beforePhase].data(), oldest - oldestFloored, weights);
            blend (r.after[(size_t) afterPhase].data(), r.afterSlope[(size_t) afterPhase].data(), newest - newestFloored, weights + half);
            return;
        }
    }
    literalWeights (offset, weights);
}

TULO_TARGET_CLONES void replay (const float* line, const int* starts, const float* weights, float* out, int numOutput) noexcept
{
    for (int k = 0; k < numOutput; ++k)
    {
        const auto* x = line + starts[k];
        const auto* w = weights + (size_t) k * (size_t) taps;
        float acc[lanes] {};
        for (int j = 0; j < taps; j += lanes)
            for (int l = 0; l < lanes; ++l)
                acc[l] += x[j + l] * w[j + l];

        float sum[8] {};
        for (int l = 0; l < lanes; l += 8)
            for (int m = 0; m < 8; ++m)
                sum[m] += acc[l + m];
        out[k] = ((sum[0] + sum[1]) + (sum[2] + sum[3])) + ((sum[4] + sum[5]) + (sum[6] + sum[7]));
    }
}
} // namespace tulo::polyphaseSinc
