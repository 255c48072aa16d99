#pragma once

#include "engine/convert/BiquadCascade.h"

namespace tulo
{
/** An eighth-order Butterworth low-pass: four cookbook second-order sections in direct form
    I, in float. The image filter behind a Lagrange rate increase.

    `design` allocates nothing; `processSample` runs on the caller's thread. */
class ButterworthLowpass8
{
public:
    static constexpr int numSections = 4;

    ButterworthLowpass8();

    /** Designs for the cut-off (clamped to 10 Hz .. 0.49 × the rate) and clears the state. */
    void design (double cutoffHz, double sampleRate) noexcept;

    void reset() noexcept;

    float processSample (float x) noexcept { return sections.processSample (x); }

    void process (float* samples, int numSamples) noexcept
    {
        for (int i = 0; i < numSamples; ++i)
            samples[i] = processSample (samples[i]);
    }

    /** The index of the first largest magnitude of the impulse response over `length` samples. */
    int impulsePeakIndex (int length = 512) const noexcept;

private:
    BiquadCascade<numSections> sections;
};
} // namespace tulo
