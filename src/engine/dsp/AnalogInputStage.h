#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>

namespace tulo
{
/** The emulated machine's analog front end, run over imported and resampled sounds: input
    gain into a ±12 V circuit with a slew-rate limit, a high-frequency emphasis that feeds only
    the soft saturation, the supply rails, the op-amp's phase inversion on hard negative
    overload and preamplifier noise. Every part has its own switch.

    A plain record: whoever runs it writes its fields (or calls prepare and reset) before each
    sound; the state then carries over between blocks. One thread at a time, no locks. */
struct AnalogInputStage
{
    struct ChannelState
    {
        std::uint32_t seed = 42;
        float noiseLowpass = 0.0f;
        float lastOutput = 0.0f;
        float droopLowpass = 0.0f;
        bool overloadLatched = false;
    };

    float gain = 1.0f;
    bool useExplicitGain = false;
    bool normaliseOutput = true;
    bool saturationEnabled = true;
    bool slewEnabled = true;
    bool preampNoiseEnabled = true;
    bool hfDroopEnabled = true;
    bool phaseInversionEnabled = false;
    double sampleRate = 44100.0;
    float slewLimit = 1.3e7f / 44100.0f;
    std::array<ChannelState, 2> channels { ChannelState { 42 }, ChannelState { 4242 } };

    /** Stores the rate and the slew limit it implies (1.3e7 / max (rate, 1) per sample). */
    void prepare (double rate) noexcept;

    /** Seeds 42 and 4242, filters at 0, latches clear. */
    void reset() noexcept;

    /** Runs the first two channels of the buffer in place. */
    void process (juce::AudioBuffer<float>& buffer) noexcept;

    /** One sample of one channel. */
    float processSample (float x, ChannelState& state) const noexcept;
};

/** The values the analog input circuit runs with, in the model's order. */
struct AnalogInputParameters
{
    float supply = 12.0f;
    float headroom = 1.5f;
    float kneeOffset = 0.35f;
    float rail = 11.5f;
    float slewPerSecond = 1.3e7f;
    float noiseLevel = 2.0e-7f;
    float noiseMix = 0.5f;
    float droopGain = 0.2f;
    float inversionOffset = 3.5f;
    bool saturationEnabled = true;
    bool slewEnabled = true;
    bool noiseEnabled = true;
    bool droopEnabled = true;
    bool phaseInversionEnabled = false;
};

/** One sample of the machine's analog input circuit at the level it arrives (no ×2 drive and
    no division back), on one channel's state; `gain` scales the preamp noise. */
float analogInputSample (AnalogInputStage::ChannelState& state, float x, float slewLimit, float gain,
                         const AnalogInputParameters& parameters) noexcept;
} // namespace tulo
