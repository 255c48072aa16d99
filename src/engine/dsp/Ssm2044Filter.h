#pragma once

#include "engine/dsp/Biquad.h"

#include <array>

namespace tulo
{
/** The voice's resonant 4-pole low-pass (two cascaded sections per channel) with its own
    attack-decay sweep of the cutoff: 5 ms up, then an exponential fall over 300 ms, raising
    the cutoff by up to six octaves at full envelope amount. Single precision throughout.

    A value type owned by one voice; audio thread. The coefficients are recomputed only when
    the effective cutoff or the resonance changes, so a steady sound costs four sections.
    During the decay the design is exact every `sweepDesignInterval` samples and at its ends,
    and the cosine and damping move in straight lines between: the decay costs one sin/cos
    per stretch instead of one per sample. The fast 5 ms attack is designed every sample. */
class Ssm2044Filter
{
public:
    static constexpr float outputGain = 1.60766f;
    static constexpr int sweepDesignInterval = 4;

    /** Stores the rate, sets the sweep lengths, clears sections and sweep. */
    void prepare (double sampleRate) noexcept;

    /** Cutoff at least 20 Hz, resonance 1..20, envelope amount 0..100. */
    void setParams (float newCutoff, float newResonance, float newEnvelopeAmount) noexcept;

    void setBypass (bool shouldBypass) noexcept { bypass = shouldBypass; }
    bool isBypassed() const noexcept { return bypass; }

    /** Clears the four sections' state; the coefficients and the sweep stay. */
    void clear() noexcept;

    /** Starts the cutoff sweep from its beginning (every voice start). */
    void trigger() noexcept;

    /** One stereo sample in place; unchanged while bypassed. */
    void process (float& left, float& right) noexcept
    {
        if (! bypass)
            processSwept (left, right);
    }

    /** `n` stereo samples in place, as `process` on each in turn; a stretch with the sweep at
        rest and the design current runs the four sections alone. */
    void processBlock (float* left, float* right, int n) noexcept;

    /** Two filters' stretches in place, each as its `processBlock` gives it, bit for bit: where
        both rest, their sections side by side in one register (where the processor has AVX).
        Audio thread. */
    static void processBlockSideBySide (Ssm2044Filter& first, float* firstLeft, float* firstRight, int firstCount,
                                        Ssm2044Filter& second, float* secondLeft, float* secondRight, int secondCount) noexcept;

    float getCutoff() const noexcept { return cutoff; }
    float getResonance() const noexcept { return resonance; }
    float getEnvelopeAmount() const noexcept { return envelopeAmount; }

private:
    enum class SweepStage
    {
        idle,
        attack,
        decay
    };

    /** A design before it becomes coefficients: the cosine of the cutoff and the damping
        term sin / 2q. */
    struct Shape
    {
        float cosine = 1.0f, alpha = 0.0f;
    };

    void processSwept (float& left, float& right) noexcept;
    /** The swept samples from the stretch's start; returns where the sections start to run at
        rest (`n` where none is left, or the filter is bypassed). */
    int processUntilResting (float* left, float* right, int n) noexcept;
    float nextSweepValue (bool needValue) noexcept;
    float sweptCutoff (float value) const noexcept;
    void startStretch (float value) noexcept;
    Shape designFor (float fc) const noexcept;
    void setSections (const Shape& shape) noexcept;
    void design (float fc) noexcept;

    std::array<Biquad, 4> sections;
    float rate = 44100.0f;
    float cutoff = 20000.0f;
    float resonance = 1.0f;
    float envelopeAmount = 50.0f;
    float designedCutoff = -1.0f;
    float designedResonance = -1.0f;
    bool bypass = false;
    SweepStage sweepStage = SweepStage::idle;
    float sweepValue = 0.0f;
    int sweepCount = 0;
    int attackSamples = 220;
    int decaySamples = 13230;

    // The stretch between two exact designs: samples left, the coefficients in use and their
    // step per sample, the design waiting at its end and what the stretch was set up for.
    int stretchLeft = 0;
    int stretchDone = 0;
    Shape current, stretchStart, step, target;
    float targetCutoff = -1.0f;
    float stretchCutoff = -1.0f;
    float stretchAmount = -1.0f;
};
} // namespace tulo
