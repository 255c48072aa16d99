/*
 * Converts a frame budget from the engine's rate to a stored sample's own rate.
 */
#include "ui/face/RegionAllowance.h"

#include "engine/cache/SampleCache.h"

#include <cmath>

namespace tulo
{
juce::int64 allowanceInStoredFrames (juce::int64 engineFrames, const SampleCache& cache, const juce::String& key)
{
    if (engineFrames <= 0 || key.isEmpty())
        return engineFrames;
    const auto storedRate = cache.sourceRateFor (key);
    const auto engineRate = cache.getCacheRate();
    // Written as negations so that a NaN rate is turned away too.
    if (! (storedRate > 0.0) || ! (engineRate > 0.0) || std::abs (storedRate - engineRate) < 0.5)
        return engineFrames;
    // 26,040 engine frames at 26,040 Hz give 44,100 stored frames at 44.1 kHz.
    return static_cast<juce::int64> (std::floor (static_cast<double> (engineFrames) * storedRate / engineRate));
}
} // namespace tulo
