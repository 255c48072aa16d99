#pragma once

#include <juce_core/juce_core.h>

namespace tulo::util
{
/** The high-resolution performance counter in milliseconds. Any thread. */
inline juce::int64 highResolutionTicks() noexcept
{
    return juce::Time::getHighResolutionTicks() * 1000 / juce::Time::getHighResolutionTicksPerSecond();
}
} // namespace tulo::util
