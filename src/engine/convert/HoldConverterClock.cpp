#include "engine/convert/HoldConverterClock.h"

#include "engine/convert/HoldPhase.h"
#include "engine/convert/SampleRateConverter.h"

#include <cmath>

namespace tulo
{
namespace
{
    constexpr double phaseUnits = 9007199254740992.0; // 2^53
    constexpr std::uint64_t wholeSample = std::uint64_t { 1 } << 53;
    // Outputs counted at a time: their steps sum to less than 2^63.
    constexpr int outputsPerCount = 1 << 9;
} // namespace

bool HoldConverterClock::follow (const SampleRateConverter& converter) noexcept
{
    ratio = converter.getRatio();
    capacity = converter.getCapacity();
    pending = converter.getPendingCount();
    phase = 0.0;

    // A ratio below 1 that is an even multiple of 2^-53, from a phase of 0: every phase the
    // converter reaches is then an even multiple of 2^-53 below 1, each sum of phase and ratio
    // one below 2, so the sum is exact (below 1 a double holds every multiple of 2^-53, from 1
    // to 2 every even one) and so is taking 1 away. The phase after n outputs is then
    // (phase + n × ratio) mod 1 and the samples consumed its whole part, in whole numbers.
    const auto scaled = ratio * phaseUnits;
    exactStep = ratio > 0.0 && ratio < 1.0 && scaled == std::floor (scaled) && std::fmod (scaled, 2.0) == 0.0
                    ? static_cast<std::uint64_t> (scaled)
                    : 0;
    return converter.getMode() == SampleRateConverter::Mode::bandLimitedHold && ! converter.isDownsampling()
           && ratio < 1.0 && capacity > 0 && pending == 0;
}

int HoldConverterClock::consumedOver (int numOutput) noexcept
{
    if (exactStep != 0)
    {
        auto units = static_cast<std::uint64_t> (phase * phaseUnits);
        std::uint64_t consumed = 0;
        for (int left = numOutput; left > 0; left -= outputsPerCount)
        {
            units += static_cast<std::uint64_t> (left < outputsPerCount ? left : outputsPerCount) * exactStep;
            consumed += units >> 53;
            units &= wholeSample - 1;
        }
        phase = static_cast<double> (units) / phaseUnits;
        return static_cast<int> (consumed);
    }

    // The converter's own counting: every output moves the phase on by the ratio once, and
    // each time the phase reaches 1 an input sample has been consumed (the same double
    // arithmetic, so the same passes).
    HoldPhase stepping (phase, ratio);
    int consumed = 0;
    for (int k = 0; k < numOutput; ++k)
        consumed += stepping.advance();
    phase = stepping.get();
    return consumed;
}

void HoldConverterClock::advance (int numInput, int numOutput) noexcept
{
    // The converter accepts what its pending buffer has room for.
    const auto accepted = juce::jmin (juce::jmax (0, numInput), juce::jmax (0, capacity - pending));
    const auto available = pending + accepted;
    const auto consumed = consumedOver (numOutput);
    pending = juce::jmax (0, available - consumed);
}
} // namespace tulo
