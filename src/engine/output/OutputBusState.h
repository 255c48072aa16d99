#pragma once

#include "engine/output/AnalogStageModel.h"
#include "engine/output/VoicingFilterPair.h"

#include <array>

namespace tulo
{
/** The emulated output stage of one output bus (a stereo pair): the analogue stage model,
    then the low-mid voicing shelf, then the presence dip. The block render decides per block
    which parts run.

    `prepare` runs while no render is in progress; `process` and `reset` on the audio
    thread. */
struct OutputBusState
{
    /** Which parts of the stage run this block. */
    struct Switches
    {
        bool saturation = true;
        bool slew = true;
        bool lowMidVoicing = true;
        bool presenceDip = true;
    };

    OutputBusState() { model.applyOutputBusValues(); }

    void prepare (double sampleRate)
    {
        model.prepare (sampleRate);
        lowMidVoicing.prepareLowMidVoicing (sampleRate);
        presenceDip.preparePresenceDip (sampleRate);
    }

    /** Restarts all three parts clean, as for a bus that fell silent. */
    void reset() noexcept
    {
        model.resetChannels();
        lowMidVoicing.reset();
        presenceDip.reset();
    }

    /** Runs the bus's two channels (a buffer of exactly those channels) through the stage;
        returns how many samples the analogue stage held at its limit. */
    int process (juce::AudioBuffer<float>& busChannels, const Switches& switches) noexcept
    {
        const auto held = model.processBus (busChannels, switches.saturation, switches.slew);
        if (switches.lowMidVoicing && switches.presenceDip)
            VoicingFilterPair::processInSeries (lowMidVoicing, presenceDip, busChannels);
        else if (switches.lowMidVoicing)
            lowMidVoicing.process (busChannels);
        else if (switches.presenceDip)
            presenceDip.process (busChannels);
        return held;
    }

    AnalogStageModel model;
    VoicingFilterPair lowMidVoicing;
    VoicingFilterPair presenceDip;
};

inline constexpr int numOutputBuses = 32;

/** Every bus's stage, index = bus. */
using OutputBusStates = std::array<OutputBusState, numOutputBuses>;
} // namespace tulo
