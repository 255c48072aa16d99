#pragma once

#include "engine/TransportState.h"

namespace tulo
{
/** The transport an effect sees for one block: the tempo, the position in quarter notes at
    the block's first sample, and whether the song plays. The chain hands each effect a
    pointer to its own copy, or null when its caller has no transport. */
struct EffectTransport
{
    double bpm = 120.0;
    double ppqPosition = 0.0;
    bool isPlaying = false;

    static EffectTransport from (const ChainTransport& transport) noexcept
    {
        return { transport.bpm, transport.ppqPosition, transport.playing };
    }
};
} // namespace tulo
