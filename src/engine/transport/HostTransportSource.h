#pragma once

#include "engine/transport/TransportPlayFlag.h"
#include "engine/transport/TransportSource.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

namespace tulo
{
/** The host's play head as the engine last read it. The processor hands the position in
    before every block; the source reports it and never moves on by itself.

    `setFromPlayHead` and `snapshot` run on the audio thread; the fields are atomic so that
    other threads may look, and the play flag, stored last, publishes the rest. */
class HostTransportSource : public TransportSource
{
public:
    static constexpr double fallbackBpm = 90.0;

    HostTransportSource() = default;

    /** Playing follows the host; a missing or non-finite position reads as 0. Without a
        usable tempo (none, not positive, not finite) the source reports stopped at 90 BPM,
        whatever the host's play flag. A time signature's non-positive numerator or zero
        denominator reads as 4; none reported is 4/4. */
    void setFromPlayHead (const juce::AudioPlayHead::PositionInfo& position) noexcept;

    TransportSnapshot snapshot() const override;
    void advance (int, double) override {}
    double shiftPosition (double) override { return position.load (std::memory_order_relaxed); }

private:
    TransportPlayFlag playing;
    std::atomic<double> position { 0.0 };
    std::atomic<double> bpm { fallbackBpm };
    std::atomic<int> numerator { 4 };
    std::atomic<int> denominator { 4 };
};
} // namespace tulo
