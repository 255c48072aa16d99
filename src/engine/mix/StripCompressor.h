#pragma once

#include "engine/dsp/LevelConversions.h"
#include "state/PadParameterRules.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace tulo
{
/** The strip compressor's gain, a stretch at a time. */
namespace stripGain
{
    /** The curve and time constants of one block, the levels and gains in dB. */
    struct Curve
    {
        float threshold, slope, makeup, attack, release;
    };

    /** The most levels one call takes. */
    constexpr int mostSamples = 128;

    /** The gain's recursion over `m` (at most `mostSamples`) levels from the gain change `g`:
        the gains with makeup into `gains`; returns the last change. Audio thread. */
    float follow (const Curve& curve, const float* levels, float g, float* gains, int m) noexcept;

    /** How many compressors share a register in `followLanes`. */
    constexpr int lanesPerRegister = 8;

    /** `follow` for `lanes` compressors at once, eight to a register: lane k from the change
        `changes[k]` over `levels[k]` with `curves[k]`, its gains into `gains[k]` and its last
        change back into `changes[k]`, each with the bits `follow` gives it. Audio thread. */
    void followLanes (const Curve* curves, const float* const* levels, float* changes, float* const* gains, int lanes, int m) noexcept;
} // namespace stripGain

/** The strip's one-knob compressor: amount 0..1 sets a ratio of 1:1 to 6:1, a threshold of
    0 to −30 dB and up to 6 dB of makeup. The RMS detector is linked, so both channels get the
    same gain.

    `prepare` runs while no render is in progress; everything else on the audio thread. */
class StripCompressor
{
public:
    StripCompressor();

    void prepare (double sampleRate);

    /** Clears the detector and the gain state; the amount stays. */
    void reset() noexcept;

    /** Amounts are clamped to 0..1; a non-finite one counts as 0. */
    void setAmountTarget (float newAmount) noexcept { amount.setTargetValue (clampFinite (newAmount, 0.0f, 1.0f, 0.0f)); }
    void setAmountNow (float newAmount) noexcept { amount.setCurrentAndTargetValue (clampFinite (newAmount, 0.0f, 1.0f, 0.0f)); }
    float getAmount() const noexcept { return amount.getCurrentValue(); }
    float getAmountTarget() const noexcept { return amount.getTargetValue(); }

    /** The gain change in dB before makeup, as the last sample left it. */
    float getGainReductionDb() const noexcept { return gainDb; }

    /** Advances the amount by n samples and compresses the first n samples of channels 0
        and 1 in place; a one-channel buffer is its own right channel. */
    void process (juce::AudioBuffer<float>& buffer, int numSamples) noexcept { process (buffer, numSamples, numSamples); }

    /** As above, but the amount advances by `glideSamples` (0 holds it), for an owner that
        steps its glides on a grid of its own. */
    void process (juce::AudioBuffer<float>& buffer, int numSamples, int glideSamples) noexcept;

    bool isGliding() const noexcept { return amount.isSmoothing(); }

    /** The most compressors `processSideBySide` takes at once. */
    static constexpr int mostSideBySide = 32;

    /** `process` for up to `mostSideBySide` compressors at once, each over the first n samples
        of its own buffer, their gains' recursions side by side: each gives the bits its own
        `process` would. Audio thread. */
    static void processSideBySide (StripCompressor* const* compressors, juce::AudioBuffer<float>* const* buffers, int count, int numSamples,
                                   int glideSamples) noexcept;

private:
    /** Advances the amount by `glideSamples`; false when it stands at 0 and nothing is to be
        done, else the curve of the call. */
    bool beginCall (int glideSamples, stripGain::Curve& curve) noexcept;

    /** Non-finite samples and samples too loud to square become silence. */
    static void makeSquarable (float* left, float* right, int m) noexcept;

    /** A stretch's levels in dB from its samples, which are made safe to square first. */
    void detect (float* left, float* right, float* levels, int m) noexcept;

    /** Keeps the gain change the stretch's recursion left and applies its gains in dB. */
    void applyStretch (float g, float* gains, float* left, float* right, int m) noexcept;

    /** The whole call on one compressor, stretch by stretch. */
    void run (const stripGain::Curve& curve, float* left, float* right, int n) noexcept;

    double sampleRate = 44100.0;
    juce::SmoothedValue<float> amount;
    double timeRate = 44100.0;
    // The time constants' coefficients, worked out when the rate changes.
    levelConversions::DetectorCoefficients detector;
    float attack = 0.0f, release = 0.0f;
    recursionScans::ScanState meanSquare;
    float gainDb = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StripCompressor)
};
} // namespace tulo
