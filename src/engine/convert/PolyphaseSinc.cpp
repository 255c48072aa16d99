/*
 * Computes a Kaiser-windowed sinc, tabulates it as cubics per phase and tap, and applies the
 * resulting weights to channel data. `weightsAt` turns a sub-sample offset into one row of
 * weights, and `replay` takes one dot product per output with such rows. The table is built on the
 * first use of `table`, which `prepareTable` triggers ahead of time; after that it is only read.
 */
#include "engine/convert/PolyphaseSinc.h"

#include "engine/dsp/TargetClones.h"

#include <juce_core/juce_core.h>

#include <cmath>
#include <vector>

namespace tulo::polyphaseSinc
{
namespace
{
    constexpr int half = taps / 2;
    // `taps` must stay a multiple of this, or `replay` would read past the end of a weight row.
    constexpr int lanes = 64; // 128 = 2 × 64: eight AVX registers of partial sums, no tail
    constexpr int rowSize = 4 * taps;

    double besselI0 (double x) noexcept
    {
        double sum = 1.0, term = 1.0;
        for (int k = 1; k < 200; ++k)
        {
            // Each term of the power series is the one before times (x / 2k)². For x = 0 the first
            // term is 0 and the sum stays 1.
            const auto q = x / (2.0 * k);
            term *= q * q;
            sum += term;
            if (term < 1.0e-17 * sum)
                break;
        }
        return sum;
    }

    // Phase p holds, for every tap, the cubic in the fraction u (0..1) between phase p and
    // p + 1: four rows of 128, constant term first. The cubic passes through the kernel at
    // u = 0, 1/3, 2/3 and 1, so neighbouring phases meet and the error stays far below float
    // rounding.
    std::vector<float> buildTable()
    {
        std::vector<float> table ((size_t) phases * rowSize);
        for (int p = 0; p < phases; ++p)
        {
            auto* row = table.data() + (size_t) p * rowSize;
            for (int m = 0; m < taps; ++m)
            {
                double y[4];
                // Tap 63 sits at the kernel's centre for phase 0. At phase 32 the centre lies
                // halfway, with taps 63 and 64 at -0.5 and +0.5 and so of equal weight.
                for (int i = 0; i < 4; ++i)
                    y[i] = kernel (m - (half - 1) - (p + i / 3.0) / phases);

                // Newton's differences on the nodes 0, 1/3, 2/3, 1, expanded into powers of u.
                const auto d1 = 3.0 * (y[1] - y[0]);
                const auto d2 = 4.5 * (y[2] - 2.0 * y[1] + y[0]);
                const auto d3 = 4.5 * (y[3] - 3.0 * y[2] + 3.0 * y[1] - y[0]);
                row[m] = (float) y[0];
                // d3 multiplies u (u - 1/3)(u - 2/3) = u³ - u² + 2u/9, and d2 multiplies u² - u/3;
                // these rows collect the powers.
                row[taps + m] = (float) (d1 - d2 / 3.0 + d3 * 2.0 / 9.0);
                row[2 * taps + m] = (float) (d2 - d3);
                row[3 * taps + m] = (float) d3;
            }
        }
        return table;
    }

    const std::vector<float>& table()
    {
        // Initialisation of a local static is thread-safe: concurrent first callers wait for one
        // build.
        static const std::vector<float> built = buildTable();
        return built;
    }

    TULO_TARGET_CLONES void evaluate (const float* row, float u, float* weights) noexcept
    {
        for (int m = 0; m < taps; ++m)
            weights[m] = row[m] + u * (row[taps + m] + u * (row[2 * taps + m] + u * row[3 * taps + m]));
    }
} // namespace

double kernel (double t) noexcept
{
    // Also keeps the square root below from taking a negative argument.
    if (std::abs (t) >= (double) half)
        return 0.0;

    static const auto windowScale = 1.0 / besselI0 (beta);
    const auto x = t / half;
    const auto window = besselI0 (beta * std::sqrt (1.0 - x * x)) * windowScale;
    const auto a = 2.0 * cutoff * t;
    const auto sinc = std::abs (a) < 1.0e-12 ? 1.0 : std::sin (juce::MathConstants<double>::pi * a) / (juce::MathConstants<double>::pi * a);
    return 2.0 * cutoff * sinc * window;
}

void prepareTable()
{
    table();
}

void weightsAt (float offset, float* weights) noexcept
{
    // An offset of 0.3 gives 19.2: phase 19, u about 0.2. A position just under 1 can round to
    // 1.0f; that gives phase 63 with u = 1, the end of the last cubic, rather than a row past the
    // table.
    const auto scaled = juce::jlimit (0.0f, (float) phases, offset * (float) phases);
    const auto p = juce::jmin (phases - 1, (int) scaled);
    evaluate (table().data() + (size_t) p * rowSize, scaled - (float) p, weights);
}

TULO_TARGET_CLONES void replay (const float* line, const int* starts, const float* weights, float* out, int numOutput) noexcept
{
    for (int k = 0; k < numOutput; ++k)
    {
        // With a start of 5 this reads line[41] to line[168]; the caller must make sure they
        // exist.
        const auto* x = line + starts[k] + firstTap;
        const auto* w = weights + (size_t) k * (size_t) taps;
        float acc[lanes] {};
        for (int j = 0; j < taps; j += lanes)
            for (int l = 0; l < lanes; ++l)
                acc[l] += x[j + l] * w[j + l];

        // The 64 partial sums fold into eight, then pairwise into one. Float addition depends on
        // its order, so regrouping would change the low bits.
        float sum[8] {};
        for (int l = 0; l < lanes; l += 8)
            for (int m = 0; m < 8; ++m)
                sum[m] += acc[l + m];
        out[k] = ((sum[0] + sum[1]) + (sum[2] + sum[3])) + ((sum[4] + sum[5]) + (sum[6] + sum[7]));
    }
}
} // namespace tulo::polyphaseSinc
