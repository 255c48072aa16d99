#pragma once

#include "engine/dsp/GlideGrid.h"
#include "engine/mix/EqBandCascade.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

namespace tulo
{
/** The three-band EQ of one turntable mixer channel: a high shelf at 4 kHz, a peak at 1 kHz
    and a low shelf at 120 Hz, set by knob positions 0..1 (0.5 flat). The cut goes deeper
    than the boost: a knob at 0 cuts by 24 dB, at 1 it boosts by 6 dB.

    `prepare` runs while no render is in progress; everything else on the audio thread. */
class DeckEq
{
public:
    enum class Band
    {
        hi = 0,
        mid = 1,
        low = 2
    };

    static constexpr int numBands = 3;

    /** −24 dB at 0, 0 dB at 0.5, +6 dB at 1, linear in between on each side. */
    static float knobToDecibels (float knob) noexcept;

    DeckEq();

    /** Designs every band flat, clears the histories and centres every knob without a ramp. */
    void prepare (double sampleRate);

    /** A new target ramps over 25 ms. Knobs are clamped to 0..1; a non-finite one is centred. */
    void setKnobTarget (Band band, float knob) noexcept;
    void setKnobNow (Band band, float knob) noexcept;
    float getKnob (Band band) const noexcept;

    /** The band's corner or centre in Hz: its nominal frequency, at most 0.49 × the rate. */
    float getBandFrequency (Band band) const noexcept;

    /** Advances the knobs by n samples, redesigns moved bands and filters the first n samples
        of the first two channels through all three bands. A gliding knob steps once per cell
        of a 64-sample grid over the samples the EQ has filtered, so its steps do not depend on
        the block size. */
    void process (juce::AudioBuffer<float>& buffer, int numSamples) noexcept;

    /** Comes to rest: histories cleared, every knob at its target, the grid at a cell start. */
    void settle() noexcept;

private:
    std::array<juce::SmoothedValue<float>, numBands> knobs;
    EqBandCascade<numBands> filters;
    GlideGrid grid;

    void filterPiece (juce::AudioBuffer<float>& buffer, int start, int numSamples, int glideSamples) noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DeckEq)
};
} // namespace tulo
