#pragma once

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

    float processSample (float x) noexcept
    {
        for (int s = 0; s < numSections; ++s)
        {
            const auto y = (b1[s] * x1[s] + b2[s] * x2[s] - a2[s] * y2[s] - a1[s] * y1[s]) + b0[s] * x; // input last: the shortest path
            x2[s] = x1[s];
            x1[s] = x;
            y2[s] = y1[s];
            y1[s] = y;
            x = y;
        }
        return x;
    }

    void process (float* samples, int numSamples) noexcept
    {
        for (int i = 0; i < numSamples; ++i)
            samples[i] = processSample (samples[i]);
    }

    /** The index of the first largest magnitude of the impulse response over `length` samples. */
    int impulsePeakIndex (int length = 512) const noexcept;

private:
    float b0[numSections] {}, b1[numSections] {}, b2[numSections] {}, a1[numSections] {}, a2[numSections] {};
    float x1[numSections] {}, x2[numSections] {}, y1[numSections] {}, y2[numSections] {};
};
} // namespace tulo
