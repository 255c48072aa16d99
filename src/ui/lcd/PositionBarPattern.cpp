/*
 * Shares the bar's width among the units by length, then paints each unit's pixels by comparing
 * where they start with the playhead. Bad input leaves before the first division by the total.
 */
#include "ui/lcd/PositionBarPattern.h"

namespace tulo
{
std::vector<std::uint8_t> positionBarPattern (const std::vector<juce::int64>& unitLengths, std::optional<juce::int64> playhead, int pixels)
{
    std::vector<juce::int64> units;
    juce::int64 total = 0;
    for (const auto length : unitLengths)
    {
        if (length < 0)
            return {};
        if (length > 0)
        {
            units.push_back (length);
            total += length;
        }
    }
    if (units.empty() || total <= 0 || pixels <= 0)
        return {};

    auto count = static_cast<int> (units.size());
    // Blocks of one pixel with gaps between them need 2 * count - 1 pixels, so three units need at
    // least 5.
    if (count < 2 || count > 32 || pixels < 2 * count - 1)
    {
        units.assign (1, total);
        count = 1;
    }

    // Largest remainder: each unit its floor share but at least one pixel, the rest to the
    // largest remainders, never taking a unit's last pixel back.
    const auto shared = static_cast<juce::int64> (pixels - count + 1);
    std::vector<juce::int64> share (units.size()), remainder (units.size());
    std::vector<bool> marked (units.size(), false);
    juce::int64 sum = 0;
    for (size_t i = 0; i < units.size(); ++i)
    {
        // Units 3 and 1 on 10 pixels leave 9 after the gap: floors 6 and 2 with remainders 3 and
        // 1, so the spare pixel makes it 7 and 2.
        share[i] = shared * units[i] / total;
        remainder[i] = shared * units[i] % total;
        if (share[i] < 1)
        {
            share[i] = 1;
            marked[i] = true;
        }
        sum += share[i];
    }
    while (sum < shared)
    {
        int best = -1;
        for (size_t i = 0; i < units.size(); ++i)
            if (! marked[i] && (best < 0 || remainder[i] > remainder[static_cast<size_t> (best)]))
                best = static_cast<int> (i);
        if (best < 0)
        {
            marked.assign (units.size(), false);
            continue;
        }
        ++share[static_cast<size_t> (best)];
        marked[static_cast<size_t> (best)] = true;
        ++sum;
    }
    // Lifting tiny units to one pixel can overshoot. Units 100, 1 and 1 on 5 pixels share 3 but
    // get 2, 1 and 1, so the longest gives one back; among equals the last one pays.
    while (sum > shared)
    {
        size_t most = 0;
        for (size_t i = 0; i < units.size(); ++i)
            if (share[i] >= share[most])
                most = i;
        if (share[most] < 2)
            break;
        --share[most];
        --sum;
    }

    std::vector<std::uint8_t> pattern;
    pattern.reserve (static_cast<size_t> (pixels));
    juce::int64 start = 0;
    for (size_t i = 0; i < units.size() && static_cast<int> (pattern.size()) < pixels; ++i)
    {
        if (i > 0)
            pattern.push_back (0);
        const auto length = units[i];
        const auto n = share[i];
        for (juce::int64 k = 0; k < n && static_cast<int> (pattern.size()) < pixels; ++k)
        {
            // start + length × k / n ≤ playhead, in whole numbers.
            const auto played = playhead.has_value() && start * n + length * k <= *playhead * n;
            // A unit of length 4 on 2 pixels has them at 0 and 2, so a playhead at 2 marks both.
            // Without a playhead nothing is played.
            pattern.push_back (played ? 2 : 1);
        }
        start += length;
    }
    return pattern;
}
} // namespace tulo
