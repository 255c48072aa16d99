#pragma once

namespace tulo
{
// The machine's fixed sizes. Every unit that counts pads, banks, groups, segments or songs
// takes them from here, so the models, the scheduler and the engine cannot drift apart.
inline constexpr int numBanks = 4;
inline constexpr int padsPerBank = 8;
inline constexpr int numPads = numBanks * padsPerBank;
inline constexpr int numGroups = 32;
inline constexpr int numSegments = 100;
inline constexpr int numSongs = 100;

/** Whether the index names one of the machine's pads. */
inline constexpr bool validPad (int pad) noexcept { return pad >= 0 && pad < numPads; }
} // namespace tulo
