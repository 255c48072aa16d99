#include "engine/convert/HoldConverterClock.h"

#include "engine/convert/SampleRateConverter.h"

namespace tulo
{
bool HoldConverterClock::follow (const SampleRateConverter& converter) noexcept
{
    ratio = converter.getRatio();
    capacity = converter.getCapacity();
    pending = converter.getPendingCount();
    phase = 0.0;
    return converter.getMode() == SampleRateConverter::Mode::bandLimitedHold && ! converter.isDownsampling()
           && ratio < 1.0 && capacity > 0 && pending == 0;
}

void HoldConverterClock::advance (int numInput, int numOutput) noexcept
{
    // The converter's own counting: it accepts what its pending buffer has room for, every
    // output moves the phase on by the ratio once, and each time the phase reaches 1 an input
    // sample has been consumed (the same double arithmetic, so the same passes).
    const auto accepted = juce::jmin (juce::jmax (0, numInput), juce::jmax (0, capacity - pending));
    const auto available = pending + accepted;
    int consumed = 0;
    for (int k = 0; k < numOutput; ++k)
    {
        const auto advanced = phase + ratio;
        const auto passes = advanced >= 1.0;
        phase = passes ? advanced - 1.0 : advanced;
        consumed += passes ? 1 : 0;
    }
    pending = juce::jmax (0, available - consumed);
}
} // namespace tulo
