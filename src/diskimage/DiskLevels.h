#pragma once

#include <array>
#include <cstdint>

namespace tulo::sp1200
{
/** The machine's 32 level steps, loudest last; step c of the gain scale reads entry 31 - c. */
inline constexpr std::array<std::uint8_t, 32> levelTable { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 13, 15, 17, 20, 23,
                                                           27, 31, 36, 42, 49, 57, 66, 77, 90, 104, 121, 140, 163, 189, 220, 255 };
} // namespace tulo::sp1200

namespace tulo
{
/** Level step 0..31 as a linear gain: step 0 is 1.0, step 31 is 0. The disk's 4-bit level codes
    use every second step. */
float sp1200LevelCodeToGain (int step);
} // namespace tulo

namespace tulo::sp12
{
/** The disk level code 0..15 whose gain is nearest to `gain`; the lower code on a tie, and 15
    (the quietest) for a gain that is not above 0. */
int gainToLevelCode (float gain);
} // namespace tulo::sp12
