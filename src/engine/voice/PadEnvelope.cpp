/*
 * Shapes a voice's gain in two layers: tick() moves `level` through attack, decay, sustain and
 * release at the control rate, and a per-sample smoothing lets `output` follow it. prepare() sets
 * how many samples lie between ticks, and start() turns table steps into per-tick multipliers, so
 * prepare() comes first. nextOutputs() fills a block by running the smoothing between ticks and
 * leaving the ticking samples to nextOutput().
 */
#include "engine/voice/PadEnvelope.h"

#include "engine/dsp/TargetClones.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

namespace tulo
{
// Milliseconds by step. Entry 0 makes start() skip the attack stage.
const std::array<float, PadEnvelope::numSteps> PadEnvelope::attackTable {
    0, 2, 6, 12, 20, 32, 48, 70, 100, 136, 180, 230, 290, 350, 420, 490,
    560, 630, 690, 750, 800, 840, 880, 910, 940, 960, 976, 986, 992, 996, 998, 1000
};

// The last entry lies above `endlessDecayMs`, so tick() never lowers the level at that step.
const std::array<float, PadEnvelope::numSteps> PadEnvelope::decayTable {
    10, 20, 35, 55, 80, 115, 155, 200, 250, 310, 370, 440, 500, 580, 670, 780,
    900, 1030, 1150, 1280, 1400, 1530, 1650, 1780, 1900, 2010, 2110, 2210, 2300, 2380, 2450, 100000
};

// Entry 0 makes release() end the envelope at once; steps 24 to 31 all give 2000 ms.
const std::array<float, PadEnvelope::numSteps> PadEnvelope::releaseTable {
    0, 5, 15, 30, 55, 90, 135, 190, 260, 345, 445, 560, 690, 830, 980, 1130,
    1280, 1420, 1550, 1670, 1780, 1870, 1940, 1980, 2000, 2000, 2000, 2000, 2000, 2000, 2000, 2000
};

namespace
{
    constexpr float endlessDecayMs = 50000.0f;

    // An index outside the table takes the nearest end: 40 reads entry 31, −3 reads entry 0.
    size_t stepIndex (int index) noexcept { return static_cast<size_t> (juce::jlimit (0, PadEnvelope::numSteps - 1, index)); }

    /** The per-tick multiplier that brings a level to 0.1 % (−60 dB) over the time. */
    float coefficientFor (double milliseconds) noexcept
    {
        // A multiplier of 0 covers the whole distance in one tick.
        if (milliseconds <= 0.0)
            return 0.0f;
        // −6.9078 is ln 0.001. For a time of 100 ticks the multiplier is about 0.933, and 0.933 to
        // the 100th is about 0.001. The floor of one tick keeps very short times from dividing by
        // almost nothing.
        return static_cast<float> (std::exp (-6.9078 / std::max (milliseconds * PadEnvelope::controlRate / 1000.0, 1.0)));
    }
} // namespace

float PadEnvelope::attackMsFor (int index) noexcept { return attackTable[stepIndex (index)]; }
float PadEnvelope::decayMsFor (int index) noexcept { return decayTable[stepIndex (index)]; }
float PadEnvelope::releaseMsFor (int index) noexcept { return releaseTable[stepIndex (index)]; }
float PadEnvelope::sustainFor (int index) noexcept { return static_cast<float> (stepIndex (index)) / 31.0f; }

void PadEnvelope::prepare (double rate) noexcept
{
    // The fraction is dropped, and the minimum of 1 keeps a low rate from giving a period of 0.
    tickPeriod = std::max (1, static_cast<int> (rate / controlRate));
}

void PadEnvelope::start (const EnvelopeSettings& settings, double regionSeconds) noexcept
{
    attackMs = attackMsFor (settings.attackTime);
    decayMs = decayMsFor (settings.decayTime);
    releaseMs = releaseMsFor (settings.releaseTime);
    sustain = sustainFor (settings.sustainLevel);
    // Regions up to 2.5 s leave the decay alone; a 5 s region gives 2, so decay step 12 (500 ms)
    // takes 1000 ms. Attack and release are not stretched.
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
    // The smoothing starts on the level itself, so nothing glides over from the previous note.
    output = level;
    tickCounter = 0;
    updateTarget();
}

void PadEnvelope::release() noexcept
{
    // A second release must not disturb one already running.
    if (stage == Stage::idle || stage == Stage::release)
        return;

    if (releaseMs <= 0.0f)
    {
        stage = Stage::idle;
        level = 0.0f;
        updateTarget();
        return;
    }
    // The level is kept, so tick() fades from wherever attack or decay had got to.
    stage = Stage::release;
}

void PadEnvelope::reset() noexcept
{
    stage = Stage::idle;
    level = 0.0f;
    output = 0.0f;
    target = 0.0f;
    targetStep = 0.0f;
    tickCounter = 0;
}

TULO_TARGET_CLONES void PadEnvelope::nextOutputs (float* gains, int n) noexcept
{
    int i = 0;
    while (i < n)
    {
        // Tested on every pass, because the tick inside nextOutput() can end the envelope in
        // mid-block.
        if (stage == Stage::idle)
        {
            std::fill (gains + i, gains + n, 0.0f);
            return;
        }

        // Between two ticks the target stays, so the smoothing runs with its state in registers;
        // the sample that ticks goes through nextOutput.
        const auto run = std::min (n - i, std::max (1, tickPeriod - tickCounter) - 1);
        // With tickPeriod 10 and tickCounter 3, `run` is at most 6; the seventh sample is the one
        // that ticks.
        auto smoothed = output;
        const auto goalStep = targetStep;
        // A held level (a sustain, the endless decay) soon leaves the output where one more
        // step gives back the same bits; from there on every step does, so the run is a fill.
        if (run > 0 && std::bit_cast<std::uint32_t> (smoothed * keep + goalStep) == std::bit_cast<std::uint32_t> (smoothed))
        {
            std::fill (gains + i, gains + i + run, smoothed);
        }
        else
        {
            for (int j = 0; j < run; ++j)
            {
                smoothed = smoothed * keep + goalStep;
                gains[i + j] = smoothed;
            }
        }
        // Written back before nextOutput(), which carries on from these members.
        output = smoothed;
        tickCounter += run;
        i += run;
        if (i < n)
            gains[i++] = nextOutput();
    }
}

void PadEnvelope::tick() noexcept
{
    switch (stage)
    {
        case Stage::attack:
            // The gap to 1 shrinks by the multiplier: level 0.5 with 0.9 gives 0.55. It would
            // never quite close, so 0.99 counts as arrived, after about two thirds of the nominal
            // time.
            level = 1.0f - (1.0f - level) * attackCoef;
            if (level >= 0.99f)
            {
                level = 1.0f;
                stage = Stage::decay;
            }
            break;

        case Stage::decay:
            if (decayMs >= endlessDecayMs)
                break;
            // Only the distance above the sustain decays: level 1, sustain 0.5 and multiplier 0.9
            // give 0.95. Within 0.01 of the sustain the level snaps to it.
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
            // An exponential never reaches zero, so −60 dB ends it; `output` is cleared too,
            // leaving no smoothing remainder.
            if (level < 0.001f)
            {
                level = 0.0f;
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
} // namespace tulo
