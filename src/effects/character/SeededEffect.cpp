/*
 * Turns a stored parameter value into a whole seed and restarts the random state when that seed
 * changes.
 */
#include "effects/character/SeededEffect.h"

#include <cmath>

namespace tulo
{
SeededEffect::SeededEffect (int seedParamIndex, juce::int64 seedOffset) noexcept : seedIndex (seedParamIndex), offset (seedOffset) {}

const juce::StringArray& SeededEffect::seedLabels()
{
    static const auto labels = []
    {
        juce::StringArray list;
        for (int i = 1; i <= 127; ++i)
            list.add (juce::String (i));
        return list;
    }();

    return labels;
}

int SeededEffect::seedChoice() const noexcept
{
    const auto value = values[(size_t) seedIndex].load (std::memory_order_relaxed);
    // The negated comparison also catches NaN, and the bound keeps the conversion to int in range.
    if (! (std::abs (value) <= 1.0e9f))
        return 1;

    const auto rounded = static_cast<int> (std::round (value));
    // 0.4 gives 1 and 200 gives 127.
    return rounded < 1 ? 1 : juce::jmin (rounded, 127);
}

void SeededEffect::applySeed() noexcept
{
    lastSeed = seedChoice();
    seed = lastSeed + offset;
    deriveRngState();
}

void SeededEffect::followSeed() noexcept
{
    // Compares rounded choices, so a move from 5.1 to 5.3 does not restart the sequence.
    if (seedChoice() != lastSeed)
        applySeed();
}
} // namespace tulo
