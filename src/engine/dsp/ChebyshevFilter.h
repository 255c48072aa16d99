#pragma once

#include "engine/dsp/Biquad.h"

#include <array>

namespace tulo
{
/** The voice's fixed 4th-order tone-shaping filter on one channel: two sections from one of
    four presets, each a pole pair over a zero pair with unity gain at 0 Hz, all frequencies
    scaled by a brightness of 0.5..1.6. Preset 0 passes the signal through.

    A value type, one per voice channel; audio thread. The design is recomputed only when
    preset, brightness or rate change. */
class ChebyshevFilter
{
public:
    static constexpr int numPresets = 4;

    /** Stores the rate, clears the sections and forgets the last design; redesigns when enabled. */
    void prepare (double sampleRate) noexcept;

    /** 0 disables; 1..4 enables and designs unless nothing changed. Out-of-range values are
        limited to 0..4. */
    void setPreset (int newPreset) noexcept;

    /** NaN gives 1; then limited to 0.5..1.6; redesigns when enabled and anything changed. */
    void setBrightness (double newBrightness) noexcept;

    /** Computes both sections from the preset table; nothing for preset 0 or no rate. */
    void applyPreset() noexcept;

    /** Clears both sections' state. */
    void clear() noexcept;

    float process (float x) noexcept
    {
        if (! enabled)
            return x;
        return sections[1].processDirect (sections[0].processDirect (x));
    }

    /** `n` samples in place, as `process` on each in turn. */
    void processBlock (float* samples, int n) noexcept
    {
        if (! enabled)
            return;
        auto local = sections;
        for (int i = 0; i < n; ++i)
            samples[i] = local[1].processDirect (local[0].processDirect (samples[i]));
        sections = local;
    }

    /** `n` samples of each channel in place, the two channels' filters side by side (each as
        its `processBlock` gives it, bit for bit). */
    static void processStereoBlock (ChebyshevFilter& left, ChebyshevFilter& right, float* leftSamples, float* rightSamples, int n) noexcept;

    /** Two voices' stereo stretches of one length, each as `processStereoBlock` gives it, bit
        for bit: where all four filters are enabled, side by side in one register (where the
        processor has AVX). */
    static void processStereoBlockSideBySide (ChebyshevFilter& firstLeft, ChebyshevFilter& firstRight, float* firstLeftSamples,
                                              float* firstRightSamples, ChebyshevFilter& secondLeft, ChebyshevFilter& secondRight,
                                              float* secondLeftSamples, float* secondRightSamples, int n) noexcept;

    bool isEnabled() const noexcept { return enabled; }
    int getPreset() const noexcept { return preset; }
    double getBrightness() const noexcept { return brightness; }

private:
    bool needsDesign() const noexcept;

    std::array<Biquad, 2> sections;
    double rate = 44100.0;
    int preset = 0;
    double brightness = 1.0;
    bool enabled = false;
    int appliedPreset = 0;
    double appliedBrightness = -1.0;
    double appliedRate = 0.0;
};
} // namespace tulo
