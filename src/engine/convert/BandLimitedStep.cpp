/*
 * Integrates a windowed sinc, sampled once per table entry, by the trapezoid rule and scales the
 * running sum into a step.
 */
#include "engine/convert/BandLimitedStep.h"

#include <juce_core/juce_core.h>

#include <cmath>

namespace tulo
{
namespace
{
    // Sums the power series, making each term from the last: for x = 10, quarter is 25 and the
    // terms run 1, 25, 156.25, until one is negligible against the sum.
    double besselI0 (double x) noexcept
    {
        const auto quarter = (x * 0.5) * (x * 0.5);
        double term = 1.0;
        double sum = 1.0;
        for (int k = 1; k <= 63; ++k)
        {
            term *= quarter / (static_cast<double> (k) * static_cast<double> (k));
            sum += term;
            if (term <= 1.0e-14 * sum)
                break;
        }
        return sum;
    }

    // At index 32768 u is 0, so sinc takes its limit of 1 and the window is 1, the divisor being
    // I0(10). At index 0 u is -32 and the window is down to 1 / 2815.7.
    double impulse (int index) noexcept
    {
        const auto u = (index - 32768) / 1024.0;
        const auto ratio = u / 32.0;
        const auto window = besselI0 (10.0 * std::sqrt (juce::jmax (0.0, 1.0 - ratio * ratio))) / 2815.716628466255;
        const auto v = 0.98 * u;
        const auto sinc = std::abs (v) < 1.0e-12 ? 1.0 : std::sin (juce::MathConstants<double>::pi * v) / (juce::MathConstants<double>::pi * v);
        return 0.98 * sinc * window;
    }

    std::vector<float> buildTable()
    {
        std::vector<double> cumulative ((size_t) bandLimitedStepSize, 0.0);
        auto previous = impulse (0);
        for (int i = 1; i < bandLimitedStepSize; ++i)
        {
            const auto current = impulse (i);
            cumulative[(size_t) i] = cumulative[(size_t) i - 1] + (current + previous) * 0.5;
            previous = current;
        }

        // Dividing by the last sum makes the final entry exactly 1.
        const auto total = cumulative.back();
        std::vector<float> table ((size_t) bandLimitedStepSize);
        for (size_t i = 0; i < table.size(); ++i)
            table[i] = static_cast<float> (cumulative[i] / total);
        return table;
    }
} // namespace

const std::vector<float>& bandLimitedStepTable()
{
    static const std::vector<float> table = buildTable();
    return table;
}
} // namespace tulo
