#pragma once

#include "engine/mix/IirSections.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

namespace tulo
{
/** Two filters (channel 0 and 1) sharing one design: the output stage's low-mid voicing
    shelf (+0.65 dB below 1,346 Hz) or its presence dip (−2.2 dB at 10 kHz).

    The prepare operations and `reset` run while no render is in progress (or on the audio
    thread, for a bus that fell silent); `process` on the audio thread. */
class VoicingFilterPair
{
public:
    VoicingFilterPair();

    void prepareLowMidVoicing (double sampleRate);
    void preparePresenceDip (double sampleRate);

    /** Clears both histories. */
    void reset() noexcept;

    /** Filters the first two channels in place; a non-finite input or output clears that
        channel's history and gives 0. */
    void process (juce::AudioBuffer<float>& buffer) noexcept;

    /** `first.process` then `second.process` on the same buffer, in one pass: the same
        samples, with the two recursions overlapping. */
    static void processInSeries (VoicingFilterPair& first, VoicingFilterPair& second, juce::AudioBuffer<float>& buffer) noexcept;

    /** Where the design sits, in Hz. */
    float getFrequency() const noexcept { return frequency; }

private:
    void prepareDesign (const iir::BandShape& shape, double sampleRate, double gainFactor);

    iir::SectionCoefficients design;
    std::array<iir::SectionState, 2> states {};
    float frequency = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VoicingFilterPair)
};
} // namespace tulo
