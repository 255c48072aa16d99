#pragma once

#include "effects/Effect.h"

namespace tulo
{
/** The base of the record and tape effects whose "Seed" (1..127) fixes their random
    sequence: each instance adds its own offset to the seed, so the same choice gives each
    effect a different but repeatable sequence after every prepare and reset. */
class SeededEffect : public Effect
{
public:
    /** The labels "1" to "127" of the seed parameters, built once. */
    static const juce::StringArray& seedLabels();

protected:
    SeededEffect (int seedParamIndex, juce::int64 seedOffset) noexcept;

    /** The seed choice: the value rounded, within 1..127; anything else counts as 1. */
    int seedChoice() const noexcept;

    /** Takes the current seed choice into `seed` and restarts the random sequence. */
    void applySeed() noexcept;

    /** Audio thread, at the start of a block: a changed seed restarts the sequence at once. */
    void followSeed() noexcept;

private:
    const int seedIndex;
    const juce::int64 offset;
    int lastSeed = -1;
};
} // namespace tulo
