#include "diskimage/DiskLevels.h"

#include <algorithm>

namespace tulo
{
float sp1200LevelCodeToGain (int step)
{
    return static_cast<float> (sp1200::levelTable[static_cast<size_t> (31 - std::clamp (step, 0, 31))]) / 255.0f;
}
} // namespace tulo
