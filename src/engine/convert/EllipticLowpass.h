#pragma once

#include "engine/convert/BiquadCascade.h"

namespace tulo
{
/** A 13th-order elliptic low-pass (0.05 dB pass-band ripple, 95 dB stop-band attenuation
    from 1.1023 × the cut-off): six second-order sections and one first-order section in
    direct form I, unity gain at DC. Designed in double by the bilinear transform with a
    pre-warped cut-off; coefficients and histories in float. The anti-alias filter in front
    of every rate reduction.

    `design` allocates nothing; `processSample` runs on the caller's thread. */
class EllipticLowpass
{
public:
    static constexpr int numSections = 6;

    EllipticLowpass();

    /** Designs for the cut-off (clamped to 20 Hz .. 0.495 × the rate) and clears the state. */
    void design (double cutoffHz, double sampleRate) noexcept;

    void reset() noexcept;

    /** The six sections, then the first-order one. */
    float processSample (float x) noexcept
    {
        x = sections.processSample (x);
        const auto y = (x + firstX1) * firstGain - firstA1 * firstY1;
        firstX1 = x;
        firstY1 = y;
        return y;
    }

    /** Filters n samples from `source` into `destination` (which may be the same): the same
        arithmetic as `processSample`, with the state held in registers. */
    void process (const float* source, float* destination, int numSamples) noexcept;

    /** Runs up to four filters that share one design side by side, one per lane, so the
        recursions of several channels share the same instructions. Each filter keeps its own
        state; the results equal `process` on each. */
    static void processLanes (EllipticLowpass* const* filters, const float* const* sources,
                              float* const* destinations, int numLanes, int numSamples) noexcept;

    static constexpr int maxLanes = 4;

    /** The index of the first largest magnitude of the impulse response over `length`
        samples: the filter's delay as the converter counts it. The state is untouched. */
    int impulsePeakIndex (int length = 2048) const noexcept;

private:
    BiquadCascade<numSections> sections;
    float firstGain = 0.0f, firstA1 = 0.0f;
    float firstX1 = 0.0f, firstY1 = 0.0f;
};
} // namespace tulo
