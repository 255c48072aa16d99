#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>

namespace tulo
{
/** The state of one channel of an analogue stage. */
struct StageChannel
{
    std::int32_t noiseSeed = 22222;
    float noiseLowpass = 0.0f;
    float previous = 0.0f; // the last stage input after slew limiting
    float droopLowpass = 0.0f;
    bool inverted = false; // the phase-inversion latch
};

/** An analogue output or input stage: soft saturation at the supply rails, a slew-rate limit,
    optional phase inversion near the negative rail, high-frequency droop and noise. It works
    in model units, eight per digital full scale on a bus. The fields are the model's
    constants; the defaults are those of the input stage, `applyOutputBusValues` turns it into
    an output bus stage.

    `prepare` and `resetChannels` run while no render is in progress (or on the audio thread,
    for a bus that fell silent); processing on the audio thread. */
struct AnalogStageModel
{
    static constexpr std::int32_t resetNoiseSeed = 2577;

    float rail = 12.0f;
    float headroom = 1.5f;
    float kneeOffset = 0.35f;
    float clipLimit = 11.5f;
    float slewRate = 13000000.0f;
    float noiseLevel = 2.0e-7f;
    float noiseTilt = 0.5f;
    float droopAmount = 0.2f;
    float inversionOffset = 3.5f;
    bool saturationOn = true;
    bool slewOn = true;
    bool noiseOn = true;
    bool droopOn = true;
    bool phaseInversionOn = false;
    std::array<StageChannel, 2> channels {};
    float maxStep = 13000000.0f / 26040.0f;

    /** The values of every output bus: rails at ±15 units, no hard limit, no noise, no droop. */
    void applyOutputBusValues() noexcept;

    /** Sets the slew limit per sample for the rate, then resets both channels. */
    void prepare (double sampleRate) noexcept;

    /** Seeds 2,577, sums 0, latches clear. */
    void resetChannels() noexcept;
    void resetChannel (StageChannel& channel) const noexcept;

    /** Runs the first two channels of the buffer through the stage in place (×8 in, ×0.125
        out); a non-finite sample gives 0 and resets its channel. Returns how many samples the
        stage held at its limit: bent by the saturation's knee towards a rail, latched at the
        rail by the phase inversion, or cut at the hard limit. */
    int processBus (juce::AudioBuffer<float>& buffer, bool saturation, bool slew) noexcept;

    /** One sample in model units, without scaling or guard; the noise is scaled by `drive`. */
    float processSample (StageChannel& channel, float x, float stepLimit, float drive) const noexcept;

private:
    /** One bus sample; true when the stage held it at its limit. */
    bool processBusSample (StageChannel& channel, float& sample, bool saturation, bool slew) noexcept;
    float stage (StageChannel& channel, float v, float stepLimit, bool saturation, bool slew, float noiseGain, bool& held) const noexcept;
};
} // namespace tulo
