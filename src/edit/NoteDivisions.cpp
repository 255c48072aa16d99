/*
 * Works out note lengths in ticks and divides tick positions with rounding down. A division code
 * picks a table row, which then goes through the same formula as any other note.
 */
#include "edit/NoteDivisions.h"

#include <array>
#include <limits>

namespace tulo::sequencer
{
namespace
{
    struct Division
    {
        int denominator;
        bool triplet;
    };

    // Code 1 is the first row, so reordering the rows changes what the codes mean.
    constexpr std::array<Division, 8> divisions { {
        { 2, false },
        { 4, false },
        { 8, false },
        { 8, true },
        { 16, false },
        { 16, true },
        { 32, false },
        { 32, true },
    } };
} // namespace

int ticksForNote (int denominator, bool triplet, int ppq)
{
    if (denominator <= 0 || ppq <= 0)
        return 0;

    // In 64 bits, so that a huge ppq cannot overflow before the division.
    auto ticks = static_cast<juce::int64> (ppq) * 4 / denominator;
    // At ppq 96 an eighth is 96 * 4 / 8 = 48 ticks and its triplet 48 * 2 / 3 = 32; both divisions
    // drop the remainder.
    if (triplet)
        ticks = ticks * 2 / 3;

    if (ticks <= 0)
        return 0;

    return static_cast<int> (juce::jmin (ticks, static_cast<juce::int64> (std::numeric_limits<int>::max())));
}

int divisionTicks (int code, int ppq)
{
    if (ppq <= 0 || code < 1 || code > static_cast<int> (divisions.size()))
        return 0;

    const auto& division = divisions[static_cast<std::size_t> (code - 1)];
    return ticksForNote (division.denominator, division.triplet, ppq);
}

juce::int64 floorDiv (juce::int64 a, juce::int64 b)
{
    if (b == 0)
        return 0;

    // The one quotient that does not fit saturates rather than overflow.
    if (b == -1)
        return a == std::numeric_limits<juce::int64>::min() ? std::numeric_limits<juce::int64>::max() : -a;

    // C++ division truncates towards zero: -7 / 4 gives -1, which is lowered to -2.
    auto quotient = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --quotient;

    return quotient;
}
} // namespace tulo::sequencer
