#pragma once

#include <cstdint>

/* What one decode of a file from outside may cost: its decoded samples (frames times
   channels, at the file's own rate), whichever reader decodes it and whichever route it came
   by. A bound in seconds alone lets a small file that really decodes far (a FLAC of constant
   subframes at 768 kHz) cost gigabytes; a bound in samples holds memory to a known size. */
namespace tulo::decodeBudget
{
/** 600 s of 96 kHz stereo: 439 MB as float. */
inline constexpr std::int64_t maxDecodedSamples = 115'200'000;

/** The reason a file over the budget is refused, after its name: "Could not read audio file:
    <name> (holds more audio than a pad takes)". */
inline constexpr const char* overBudgetReason = "holds more audio than a pad takes";

/** True when `frames` of `channels` stay within the budget (overflow-safe). */
constexpr bool fits (std::int64_t frames, int channels) noexcept
{
    return frames >= 0 && channels > 0 && frames <= maxDecodedSamples / channels;
}
} // namespace tulo::decodeBudget
