#pragma once

#include "engine/voice/PadEnvelope.h"
#include "engine/voice/VoiceSettings.h"

#include <array>

namespace tulo::test
{
/** The pad envelope as it was before a held output was filled instead of stepped: the
    reference that `PadEnvelope` must match bit for bit. Its times come from `PadEnvelope`'s
    tables. */
class ReferencePadEnvelope
{
public:
    using Stage = PadEnvelope::Stage;
    static constexpr double controlRate = PadEnvelope::controlRate;

    /** Sets the tick period, max (1, rate / 250) samples. */
    void prepare (double rate) noexcept;

    /** Loads the four indices and starts the attack (or the decay, for an attack of 0). Long
        regions stretch the decay: by max (seconds / 2.5, 1). */
    void start (const EnvelopeSettings& settings, double regionSeconds) noexcept;

    /** Into the release from the current level; nothing when idle or already releasing. A
        release time of 0 ends at once. */
    void release() noexcept;

    /** The release a voice starts together with its declick fade-out: as release, but a
        release time of 0 keeps the level, so that the fade ends the sound instead of a jump
        to silence. */
    void releaseBehindFade() noexcept
    {
        if (releaseMs > 0.0f)
            release();
    }

    void reset() noexcept;

    /** Levels in steps of 1/255, as the emulated VCA's zipper. */
    void setQuantise (bool shouldQuantise) noexcept
    {
        quantise = shouldQuantise;
        updateTarget();
    }

    /** The gain of the next sample (0 while idle). */
    float nextOutput() noexcept
    {
        if (stage == Stage::idle)
            return 0.0f;

        if (++tickCounter >= tickPeriod)
        {
            tickCounter = 0;
            tick();
        }

        output = output * keep + targetStep;
        return output;
    }

    /** The gains of the next `n` samples, as `nextOutput` gives them one after another. */
    void nextOutputs (float* gains, int n) noexcept;

    Stage getStage() const noexcept { return stage; }
    bool isIdle() const noexcept { return stage == Stage::idle; }
    float getLevel() const noexcept { return level; }
    float getReleaseMs() const noexcept { return releaseMs; }

private:
    void tick() noexcept;

    /** The value the output moves towards: the level, or its 1/255 step. The level only
        changes at ticks, so this is not worked out per sample. */
    void updateTarget() noexcept
    {
        target = quantise ? static_cast<float> (static_cast<int> (std::min (std::max (level, 0.0f), 1.0f) * 255.0f + 0.5f)) / 255.0f
                          : level;
        targetStep = target * smoothing;
    }

    // Each sample the output moves 1/20 of the way to the target: output·(1 − 1/20) +
    // target/20, so that a sample waits on the one before for one multiply-add.
    static constexpr float smoothing = 0.05f;
    static constexpr float keep = 1.0f - smoothing;

    Stage stage = Stage::idle;
    float level = 0.0f;
    int tickCounter = 0;
    int tickPeriod = 176;
    float attackCoef = 0.0f, decayCoef = 0.0f, releaseCoef = 0.0f;
    float sustain = 0.0f;
    float attackMs = 0.0f, decayMs = 100000.0f, releaseMs = 0.0f;
    float lengthFactor = 1.0f;
    bool quantise = false;
    float output = 0.0f;
    float target = 0.0f;
    float targetStep = 0.0f;
};
} // namespace tulo::test
