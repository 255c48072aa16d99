/*
 * Converts level steps to linear gain by reading levelTable backwards, and gains to disk codes by
 * a nearest-match search.
 */
#include "diskimage/DiskLevels.h"

#include <algorithm>
#include <cmath>

namespace tulo
{
float sp1200LevelCodeToGain (int step)
{
    return static_cast<float> (sp1200::levelTable[static_cast<size_t> (31 - std::clamp (step, 0, 31))]) / 255.0f;
}
} // namespace tulo

namespace tulo::sp12
{
int gainToLevelCode (float gain)
{
    // The negated test also sends NaN to 15.
    if (! (gain > 0.0f))
        return 15;
    int best = 0;
    auto bestDistance = std::abs (gain - sp1200LevelCodeToGain (0));
    // A gain of 0.5 gives code 2, since 140/255 is nearer than code 3's 104/255.
    for (int code = 1; code < 16; ++code)
        if (const auto distance = std::abs (gain - sp1200LevelCodeToGain (2 * code)); distance < bestDistance)
        {
            best = code;
            bestDistance = distance;
        }
    return best;
}
} // namespace tulo::sp12
