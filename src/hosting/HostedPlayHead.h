#pragma once

#include "engine/TransportState.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cmath>

namespace tulo
{
/** The play head a hosted plug-in sees: the engine's tempo, position and running state,
    stored as whole words so that the plug-in may ask from its audio callback. */
class HostedPlayHead final : public juce::AudioPlayHead
{
public:
    void setTransport (const ChainTransport& transport) noexcept
    {
        bpm.store (transport.bpm, std::memory_order_relaxed);
        position.store (transport.ppqPosition, std::memory_order_relaxed);
        playing.store (transport.playing, std::memory_order_relaxed);
    }

    void setSampleRate (double newRate) noexcept { rate.store (newRate > 0.0 ? newRate : 44100.0, std::memory_order_relaxed); }

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        const auto tempo = bpm.load (std::memory_order_relaxed);
        const auto ppq = position.load (std::memory_order_relaxed);
        info.setBpm (tempo);
        info.setPpqPosition (ppq);
        // VST3 needs a time in samples; it follows from the position at the engine rate.
        const auto seconds = tempo > 0.0 ? ppq * 60.0 / tempo : 0.0;
        info.setTimeInSamples (static_cast<juce::int64> (std::llround (seconds * rate.load (std::memory_order_relaxed))));
        info.setTimeInSeconds (seconds);
        info.setIsPlaying (playing.load (std::memory_order_relaxed));
        return info;
    }

private:
    std::atomic<double> bpm { 120.0 };
    std::atomic<double> position { 0.0 };
    std::atomic<bool> playing { false };
    std::atomic<double> rate { 44100.0 };
};
} // namespace tulo
