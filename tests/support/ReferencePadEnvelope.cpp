/*
 * Moves a level through attack, decay, sustain and release at a slow control rate and smooths it
 * into one gain per sample. start loads the times and coefficients; after that tick advances the
 * level once per tickPeriod samples, and updateTarget turns it into targetStep, which stays fixed
 * until the next tick. nextOutputs and nextOutput share output and tickCounter, so blocks of any
 * size continue where the last call stopped.
 */
#include "support/ReferencePadEnvelope.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

namespace tulo::test
{
namespace
{
    constexpr float endlessDecayMs = 50000.0f;

    /** The per-tick multiplier that brings a level to 0.1 % (−60 dB) over the time. */
    float coefficientFor (double milliseconds) noexcept
    {
        if (milliseconds <= 0.0)
            return 0.0f;
        // A time of 1000 ms at 250 ticks per second is 250 ticks, so the factor is exp (-6.9078 /
        // 250), about 0.9727, and 250 of those multiply to 0.001. Times shorter than one tick
        // count as one.
        return static_cast<float> (std::exp (-6.9078 / std::max (milliseconds * ReferencePadEnvelope::controlRate / 1000.0, 1.0)));
    }
} // namespace

void ReferencePadEnvelope::prepare (double rate) noexcept
{
    tickPeriod = std::max (1, static_cast<int> (rate / controlRate));
}

void ReferencePadEnvelope::start (const EnvelopeSettings& settings, double regionSeconds) noexcept
{
    attackMs = PadEnvelope::attackMsFor (settings.attackTime);
    decayMs = PadEnvelope::decayMsFor (settings.decayTime);
    releaseMs = PadEnvelope::releaseMsFor (settings.releaseTime);
    sustain = PadEnvelope::sustainFor (settings.sustainLevel);
    // A region of 5 s doubles the decay time; one of 2.5 s or less leaves it as it is.
    lengthFactor = static_cast<float> (std::max (regionSeconds / 2.5, 1.0));

    attackCoef = coefficientFor (attackMs);
    decayCoef = coefficientFor (static_cast<double> (decayMs) * lengthFactor);
    releaseCoef = coefficientFor (releaseMs);

    if (attackMs > 0.0f)
    {
        stage = Stage::attack;
        level = 0.0f;
    }
    else
    {
        stage = Stage::decay;
        level = 1.0f;
    }
    output = level;
    tickCounter = 0;
    updateTarget();
}

void ReferencePadEnvelope::release() noexcept
{
    if (stage == Stage::idle || stage == Stage::release)
        return;

    if (releaseMs <= 0.0f)
    {
        stage = Stage::idle;
        level = 0.0f;
        updateTarget();
        return;
    }
    stage = Stage::release;
}

void ReferencePadEnvelope::reset() noexcept
{
    stage = Stage::idle;
    level = 0.0f;
    output = 0.0f;
    target = 0.0f;
    targetStep = 0.0f;
    tickCounter = 0;
}

void ReferencePadEnvelope::nextOutputs (float* gains, int n) noexcept
{
    int i = 0;
    while (i < n)
    {
        if (stage == Stage::idle)
        {
            std::fill (gains + i, gains + n, 0.0f);
            return;
        }

        // Between two ticks the target stays, so the smoothing runs with its state in registers;
        // the sample that ticks goes through nextOutput.
        const auto run = std::min (n - i, std::max (1, tickPeriod - tickCounter) - 1);
        // With a period of 176 and the counter at 0, run is 175 and the 176th sample ticks. With a
        // period of 1, run is 0 and each sample goes through nextOutput.
        auto smoothed = output;
        const auto goalStep = targetStep;
        for (int j = 0; j < run; ++j)
        {
            smoothed = smoothed * keep + goalStep;
            gains[i + j] = smoothed;
        }
        output = smoothed;
        tickCounter += run;
        i += run;
        if (i < n)
            gains[i++] = nextOutput();
    }
}

void ReferencePadEnvelope::tick() noexcept
{
    switch (stage)
    {
        case Stage::attack:
            level = 1.0f - (1.0f - level) * attackCoef;
            // The level only approaches 1, so the last hundredth is jumped; from 0 that comes
            // after about two thirds of a long attack.
            if (level >= 0.99f)
            {
                level = 1.0f;
                stage = Stage::decay;
            }
            break;

        case Stage::decay:
            // The level then holds until a release, with the stage still at decay. The test uses
            // decayMs before lengthFactor stretches it.
            if (decayMs >= endlessDecayMs)
                break;
            if (level - sustain > 0.001f)
                level = (level - sustain) * decayCoef + sustain;
            if (level <= sustain + 0.01f)
            {
                level = sustain;
                stage = Stage::sustain;
            }
            break;

        case Stage::sustain:
            level = sustain;
            break;

        case Stage::release:
            if (releaseMs <= 0.0f)
            {
                stage = Stage::idle;
                level = 0.0f;
                break;
            }
            level *= releaseCoef;
            if (level < 0.001f)
            {
                level = 0.0f;
                // nextOutput still smooths once after this tick; with output and target both 0
                // that sample is exactly 0, as idle gives.
                output = 0.0f;
                stage = Stage::idle;
            }
            break;

        case Stage::idle:
            level = 0.0f;
            break;
    }
    updateTarget();
}
} // namespace tulo::test
