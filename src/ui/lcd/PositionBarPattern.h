#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace tulo
{
/** The pixels of the LCD's position bar: one block per unit (bar or song step) in
    proportion to its length, single gaps between them, played pixels up to the playhead.
    Values 0 gap, 1 not yet played, 2 played; `pixels` of them, or none for no units, a
    negative length or no room. Fewer than 2 or more than 32 units, or too few pixels for
    their gaps, make one block. Pure. */
std::vector<std::uint8_t> positionBarPattern (const std::vector<juce::int64>& unitLengths, std::optional<juce::int64> playhead, int pixels);
} // namespace tulo
