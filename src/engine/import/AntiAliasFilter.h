#pragma once

#include "engine/convert/BiquadCascade.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

namespace tulo
{
/** The emulated input's anti-alias filter in front of the sampler: an 11th-order elliptic
    low-pass (five second-order sections and one first-order section) on the first two
    channels, designed by the bilinear transform with a pre-warped cut-off.

    Offline, on one thread at a time; nothing allocates. */
class AntiAliasFilter
{
public:
    static constexpr int numSecondOrderSections = 5;
    static constexpr int numChannels = 2;

    /** Designs for the cut-off (clamped to 20 Hz .. 0.495 × rate) and clears the state;
        nothing for a rate that is not positive. */
    void design (double rate, double cutoffHz) noexcept;

    void reset() noexcept;

    /** Filters the first two channels in place; nothing until designed. */
    void process (juce::AudioBuffer<float>& buffer) noexcept;

    bool isDesigned() const noexcept { return designed; }

private:
    struct Channel
    {
        BiquadCascade<numSecondOrderSections> sections;
        float x1 = 0.0f, y1 = 0.0f;
    };

    std::array<Channel, numChannels> channels;
    float firstB = 0.0f, firstA1 = 0.0f;
    bool designed = false;
};
} // namespace tulo
