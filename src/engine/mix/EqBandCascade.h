#pragma once

#include "engine/mix/CascadeLanes.h"
#include "engine/mix/IirSections.h"
#include "engine/mix/StereoSectionCascade.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cmath>
#include <cstdint>

namespace tulo
{
/** The bands of a two-channel EQ: one shelf or peak section per band, designed for the dB
    value it was last given and shared by both channels, with each channel's history. A band
    is redesigned only when its value moved by more than 0.0001 dB, and a redesign allocates
    nothing, so it may happen on the audio thread once per block.

    `prepare` runs while no render is in progress; everything else on the audio thread. */
template <int numBands>
class EqBandCascade
{
public:
    using Shapes = std::array<iir::BandShape, numBands>;

    explicit EqBandCascade (const Shapes& bandShapes) noexcept : shapes (bandShapes) {}

    /** Designs every band flat (0 dB) for the rate and clears every history. */
    void prepare (double newSampleRate) noexcept
    {
        sampleRate = newSampleRate;
        for (int b = 0; b < numBands; ++b)
            redesign (b, 0.0f);
        reset();
    }

    /** Clears both channels' histories; the designs stay. */
    void reset() noexcept
    {
        for (auto& channel : states)
            for (auto& state : channel)
                state.reset();
    }

    /** Designs the band for the value unless it is within 0.0001 dB of its last design. */
    void setBandDecibels (int band, float decibels) noexcept
    {
        if (std::abs (decibels - appliedDb[(size_t) band]) > 0.0001f)
            redesign (band, decibels);
    }

    /** The band's corner or centre in Hz: its nominal frequency, at most 0.49 × the rate. */
    float getBandFrequency (int band) const noexcept { return iir::bandFrequency (shapes[(size_t) band], sampleRate); }

    /** Filters the first n samples of the first two channels in place through the bands whose
        bit is set in `activeBands`, in band order; the other bands keep their history. A
        channel whose output turns non-finite gets 0 there and starts again from a clean
        history, rather than staying poisoned. */
    void process (juce::AudioBuffer<float>& buffer, int numSamples, std::uint32_t activeBands) noexcept
    {
        std::array<int, numBands> order {};
        int count = 0;
        for (int b = 0; b < numBands; ++b)
            if (((activeBands >> b) & 1u) != 0)
                order[(size_t) count++] = b;

        const auto n = juce::jmin (numSamples, buffer.getNumSamples());
        const auto channels = juce::jmin (2, buffer.getNumChannels());
        if (count == 0 || channels == 0)
            return;

        // A missing right channel runs on silence through a copy, so that its history stays.
        auto* left = buffer.getWritePointer (0);
        auto* right = channels > 1 ? buffer.getWritePointer (1) : nullptr;
        States spare;
        auto* rightStates = states[1].data();
        if (right == nullptr)
        {
            spare = states[1];
            rightStates = spare.data();
        }
        iir::runStereoCascade<numBands> (count, designs.data(), order.data(), states[0].data(), rightStates, left, right, n);
        settle (left, right, n);
    }

    /** The work of `process` as lanes for `iir::runCascadeLanes`, to run beside other cascades:
        the bands set in `activeBands`, in band order, over `left` and (when not null) `right`,
        one lane each into `lanes`. Returns the number of sections the lanes run (0: nothing to
        run); `numLanes` receives how many lanes were written. The lanes point into this
        cascade, which must not run otherwise until they have run and `settle` has followed. */
    int describeLanes (std::uint32_t activeBands, float* left, float* right, iir::CascadeLane* lanes, int& numLanes) noexcept
    {
        numLanes = 0;
        int count = 0;
        for (int b = 0; b < numBands; ++b)
            if (((activeBands >> b) & 1u) != 0)
                laneOrder[(size_t) count++] = b;
        if (count == 0 || left == nullptr)
            return 0;

        // A missing right channel's history stays as it is, as `process` leaves it.
        lanes[numLanes++] = { left, designs.data(), laneOrder.data(), states[0].data() };
        if (right != nullptr)
            lanes[numLanes++] = { right, designs.data(), laneOrder.data(), states[1].data() };
        return count;
    }

    /** After the sections ran over n samples: a channel whose output turned non-finite gets 0
        there and starts again from a clean history, rather than staying poisoned. */
    void settle (float* left, float* right, int n) noexcept
    {
        float* channels[] { left, right };
        for (size_t c = 0; c < 2; ++c)
            if (channels[c] != nullptr && ! iir::replaceNonFinite (channels[c], n))
                for (auto& state : states[c])
                    state.reset();
    }

private:
    using Designs = std::array<iir::SectionCoefficients, numBands>;
    using States = std::array<iir::SectionHistory, numBands>;

    void redesign (int band, float decibels) noexcept
    {
        designs[(size_t) band] = iir::design (shapes[(size_t) band], sampleRate, iir::decibelsToGainFactor (decibels));
        appliedDb[(size_t) band] = decibels;
    }

    Shapes shapes;
    double sampleRate = 44100.0;
    std::array<float, numBands> appliedDb {};
    Designs designs {};
    std::array<States, 2> states {}; // per channel, in band order
    std::array<int, numBands> laneOrder {};
};
} // namespace tulo
