#include "engine/transport/HostTransportSource.h"

#include <cmath>

namespace tulo
{
void HostTransportSource::setFromPlayHead (const juce::AudioPlayHead::PositionInfo& info) noexcept
{
    const auto ppq = info.getPpqPosition();
    position.store (ppq.hasValue() && std::isfinite (*ppq) ? *ppq : 0.0, std::memory_order_relaxed);

    const auto tempo = info.getBpm();
    const auto usable = tempo.hasValue() && std::isfinite (*tempo) && *tempo > 0.0;
    bpm.store (usable ? *tempo : fallbackBpm, std::memory_order_relaxed);

    auto top = 4, bottom = 4;
    if (const auto signature = info.getTimeSignature())
    {
        top = signature->numerator > 0 ? signature->numerator : 4;
        bottom = signature->denominator != 0 ? signature->denominator : 4;
    }
    numerator.store (top, std::memory_order_relaxed);
    denominator.store (bottom, std::memory_order_relaxed);

    // Last: the flag publishes the position, tempo and signature stored above.
    playing.store (usable && info.getIsPlaying());
}

TransportSnapshot HostTransportSource::snapshot() const
{
    // The flag first, so that the fields read after it are at least as new as it is.
    const auto running = playing.load();
    return { running,
             position.load (std::memory_order_relaxed),
             bpm.load (std::memory_order_relaxed),
             numerator.load (std::memory_order_relaxed),
             denominator.load (std::memory_order_relaxed) };
}
} // namespace tulo
