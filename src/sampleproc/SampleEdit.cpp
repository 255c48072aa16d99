/*
 * Scans the sample positions around an index for sign changes and keeps the closest one. The sign
 * test also reads the sample before its position, so the scan's bounds are what keep its reads
 * inside the buffer.
 */
#include "sampleproc/SampleEdit.h"

#include <cmath>
#include <cstdlib>

namespace tulo::sampleEdit
{
namespace
{
    constexpr float nearZero = 0.01f;

    // Zero counts as positive: -0.2 to 0 crosses, 0 to 0.3 does not. Needs i >= 1.
    bool crosses (const float* samples, int i) noexcept
    {
        const auto before = samples[i - 1];
        const auto at = samples[i];
        return (before < 0.0f && at >= 0.0f) || (before >= 0.0f && at < 0.0f);
    }
} // namespace

int nearestZeroCrossing (const juce::AudioBuffer<float>& buffer, int index, int radius)
{
    const auto numSamples = buffer.getNumSamples();
    // With no samples there is no range to clamp to, so the index comes back unchanged.
    if (numSamples <= 0 || buffer.getNumChannels() <= 0)
        return index;

    const auto last = numSamples - 1;
    const auto centre = juce::jlimit (0, last, index);
    const auto reach = std::max (0, radius);
    // 64-bit arithmetic keeps a huge radius from overflowing. With one sample, from is 1 and to is
    // 0, so the loop is skipped and centre returned.
    const auto from = static_cast<int> (std::max (static_cast<long long> (centre) - reach, 1LL));
    const auto to = static_cast<int> (std::min (static_cast<long long> (centre) + reach, static_cast<long long> (last)));

    const auto* left = buffer.getReadPointer (0);
    const auto* right = buffer.getNumChannels() > 1 ? buffer.getReadPointer (1) : nullptr;

    auto best = -1;
    for (int i = from; i <= to; ++i)
    {
        bool candidate = false;
        if (right == nullptr)
            candidate = crosses (left, i);
        else
        {
            const auto leftCrosses = crosses (left, i);
            const auto rightCrosses = crosses (right, i);
            candidate = (leftCrosses && rightCrosses)
                        || (leftCrosses && std::abs (right[i]) < nearZero)
                        || (rightCrosses && std::abs (left[i]) < nearZero);
        }
        // Scanning upwards, a strictly nearer candidate replaces: ties keep the lower index.
        if (candidate && (best < 0 || std::abs (i - centre) < std::abs (best - centre)))
            best = i;
    }
    return best >= 0 ? best : centre;
}
} // namespace tulo::sampleEdit
