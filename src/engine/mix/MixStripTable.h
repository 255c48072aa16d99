#pragma once

#include "state/ChannelStripSettings.h"

#include <array>

namespace tulo
{
/** The strip settings of one stored mix: records 0..31 the pads, 32 unused (neutral),
    33..64 the groups 1..32 (group g at 32 + g), 65 the master; flag i is set when record i
    came from the mix, flag 66 when any did. A default table is all neutral, no flag set. */
struct MixStripTable
{
    static constexpr int numRecords = 66;
    static constexpr int masterRecord = 65;
    static constexpr int anyFlag = 66;

    static constexpr int padRecord (int pad) noexcept { return pad; }
    static constexpr int groupRecord (int group) noexcept { return 32 + group; }

    std::array<ChannelStripSettings, numRecords> records {};
    std::array<bool, numRecords + 1> fromMix {};
};
} // namespace tulo
