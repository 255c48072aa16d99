#pragma once

#include "engine/mix/EqBandCascade.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>

namespace tulo
{
/** The strip's four-band EQ: a high shelf at 6 kHz, peaks at 2.5 kHz and 400 Hz and a low
    shelf at 100 Hz, each band's gain in dB smoothed over 25 ms. A band at exactly 0 dB is
    skipped, so its history freezes until it moves again.

    `prepare` runs while no render is in progress; everything else on the audio thread. */
class StripEq
{
public:
    static constexpr int numBands = 4;

    StripEq();

    /** Designs every band flat and clears its history; band values jump to 0. */
    void prepare (double sampleRate);

    /** Clears the filter histories; band values and designs stay. */
    void reset() noexcept;

    /** A new target ramps over 25 ms from the current value. Values are clamped to
        −12..12 dB; a non-finite one counts as 0. */
    void setBandTarget (int band, float decibels) noexcept;
    void setBandNow (int band, float decibels) noexcept;

    float getBandValue (int band) const noexcept;
    float getBandTarget (int band) const noexcept;

    /** The band's centre or corner in Hz: its nominal frequency, at most 0.49 × the rate. */
    float getBandFrequency (int band) const noexcept;

    /** Advances the bands by n samples, redesigns moved bands and filters the first n samples of
        the first two channels in place. */
    void process (juce::AudioBuffer<float>& buffer, int numSamples) noexcept { process (buffer, numSamples, numSamples); }

    /** As above, but the bands advance by `glideSamples` (0 holds them), for an owner that
        steps its glides on a grid of its own. */
    void process (juce::AudioBuffer<float>& buffer, int numSamples, int glideSamples) noexcept;

    /** True while any band is on its way to a new target. */
    bool isGliding() const noexcept;

    /** The most EQs `processSideBySide` takes at once. */
    static constexpr int mostSideBySide = 32;

    /** `process` for up to `mostSideBySide` EQs at once, each over the first n samples of the
        first two channels of its own buffer: the sections of EQs with as many moving bands
        run side by side, each giving the bits its own `process` would. Audio thread. */
    static void processSideBySide (StripEq* const* eqs, juce::AudioBuffer<float>* const* buffers, int count, int numSamples,
                                   int glideSamples) noexcept;

private:
    /** Advances the bands by `glideSamples`, redesigns the moved ones and returns the bits of
        the bands that run (a band at exactly 0 dB is skipped). */
    std::uint32_t advanceBands (int glideSamples) noexcept;

    std::array<juce::SmoothedValue<float>, numBands> bands;
    EqBandCascade<numBands> filters;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StripEq)
};
} // namespace tulo
