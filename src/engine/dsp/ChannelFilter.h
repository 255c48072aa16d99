#pragma once

namespace tulo
{
/** The voice's multi-mode filter: a two-pole state-variable filter in trapezoidal form whose
    low-pass, high-pass and notch outputs are mixed by smoothed weights, so that a mode change
    crossfades (10 ms), cutoff and resonance glide (20 ms) and switching it on or off fades
    (5 ms). Once faded out it costs one comparison per sample and passes the input untouched.

    A value type owned by one voice; audio thread. */
class ChannelFilter
{
public:
    enum Mode
    {
        lowPass = 0,
        highPass = 1,
        notch = 2
    };

    /** A rate that is not positive counts as 44,100 Hz. Clears all state. */
    void prepare (double rate) noexcept;

    /** The targets: mode limited to 0..2, cutoff to 20..20,000 Hz, resonance (Q) to 0.5..12. */
    void configure (bool shouldBeEnabled, int newMode, float newCutoff, float newResonance) noexcept;

    /** Jumps every smoothed value to its target. */
    void reset() noexcept;

    /** Zeroes the four integrator states (a voice start). */
    void clearState() noexcept;

    /** One stereo sample pair in place. */
    void process (float& left, float& right) noexcept
    {
        if (enabled || wet > 0.0f)
            processActive (left, right);
    }

    /** `n` stereo samples in place, as `process` on each in turn. */
    void processBlock (float* left, float* right, int n) noexcept;

    /** Two filters' stretches in place, each as its `processBlock` gives it, bit for bit: where
        both have settled, side by side in one register. Audio thread. */
    static void processBlockSideBySide (ChannelFilter& first, float* firstLeft, float* firstRight, int firstCount,
                                        ChannelFilter& second, float* secondLeft, float* secondRight, int secondCount) noexcept;

    /** As `processBlockSideBySide` for four filters' stretches: where all four have settled,
        in one eight-lane register where the processor has AVX. */
    static void processFourSideBySide (ChannelFilter* const* filters, float* const* lefts, float* const* rights, const int* counts) noexcept;

    bool isEnabled() const noexcept { return enabled; }
    /** Off and fully faded out: `process` leaves the samples as they are. */
    bool isIdle() const noexcept { return ! enabled && ! (wet > 0.0f); }
    int getMode() const noexcept { return mode; }
    float getCutoff() const noexcept { return cutoff; }
    float getResonance() const noexcept { return resonance; }

    /** The cutoff the filter runs at: 20 Hz at least, at most 0.45 × rate and 20 kHz. */
    float effectiveCutoff() const noexcept;

private:
    struct Integrators
    {
        float ic1 = 0.0f, ic2 = 0.0f;
    };

    void processActive (float& left, float& right) noexcept;
    /** On, faded in and every glide at rest: a sample changes nothing but the two states. */
    bool isSettled() const noexcept;
    /** What the output takes of each state and of the input: the mode weights, the wet mix
        and the low and high outputs' formulas folded into three numbers. */
    struct OutputTaps
    {
        float ic1, ic2, x;
    };
    OutputTaps outputTaps() const noexcept;
    float filterOne (float x, Integrators& state, const OutputTaps& taps) const noexcept;
    /** `process` from the stretch's start while a glide still moves; returns where the
        settled rest begins (`n` where none is left, or the filter is idle). */
    int processUntilSettled (float* left, float* right, int n) noexcept;
    /** The settled rest of a stretch. */
    void processSettled (float* left, float* right, int n) noexcept;
    /** The settled stretch of `processBlock`, both channels at once (x86-64). */
    void processSettledPair (float* left, float* right, int n) noexcept;
    /** Two settled filters' stretches of one length, four channels at once (x86-64). */
    static void processSettledQuad (ChannelFilter& first, float* firstLeft, float* firstRight, ChannelFilter& second,
                                    float* secondLeft, float* secondRight, int n) noexcept;
    /** Four settled filters' stretches of one length, eight channels at once (AVX only). */
    static void processSettledOctet (ChannelFilter* const* filters, float* const* lefts, float* const* rights, int n) noexcept;
    void targetWeights (float& low, float& high, float& notchOut) const noexcept;

    double sampleRate = 44100.0;
    bool enabled = false;
    int mode = lowPass;
    float cutoff = 1000.0f;
    float resonance = 0.707f;
    Integrators leftState, rightState;
    float targetCutoff = 1000.0f;
    float targetLog2Cutoff = 9.9657843f; // log2 (1000)
    float smoothedLog2Cutoff = 9.9657843f;
    float smoothedResonance = 0.707f;
    float lowWeight = 1.0f, highWeight = 0.0f, notchWeight = 0.0f;
    float wet = 0.0f;
    float k = 1.0f, a1 = 0.0f, a2 = 0.0f, a3 = 0.0f;
    bool coefficientsValid = false;
    float paramSmoothing = 0.0f, modeSmoothing = 0.0f, wetSmoothing = 0.0f;
};
} // namespace tulo
