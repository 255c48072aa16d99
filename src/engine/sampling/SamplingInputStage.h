#pragma once

#include "engine/dsp/AnalogInputStage.h"

#include <array>

namespace tulo
{
/** The live sampling input's analog model: a full-scale sample stays well below the knees,
    so only the capture's gains drive it into saturation. One thread at a time. */
class SamplingInputStage
{
public:
    SamplingInputStage();

    /** Stores the rate and the slew limit it implies. */
    void prepare (double rate) noexcept;

    /** Seeds 12,345 and 67,890, filters and latches cleared, the slew limit for the rate. */
    void reset() noexcept;

    /** The master switch and the five part switches (saturation, slew, preamp noise, HF
        droop, phase inversion). */
    void setSwitches (const std::array<bool, 6>& switches) noexcept;

    /** Channel clamped to 0..1; the sample passes unchanged while the master switch is off. */
    float processSample (int channel, float x) noexcept;

    bool isEnabled() const noexcept { return enabled; }
    bool isPrepared() const noexcept { return prepared; }
    double getSampleRate() const noexcept { return sampleRate; }

private:
    AnalogInputParameters parameters;
    std::array<AnalogInputStage::ChannelState, 2> channels {};
    bool enabled = true;
    float slewLimit = 1.3e7f / 44100.0f;
    bool prepared = false;
    double sampleRate = 44100.0;
};
} // namespace tulo
