#include "PerformanceModeManager.h"

namespace tulo
{
void PerformanceModeManager::setMode (int newMode)
{
    if (newMode == mode)
        return;
    mode = newMode;
    if (onModeChanged)
        onModeChanged (mode);
}

void PerformanceModeManager::cycleFaderMode()
{
    setMode (mode >= 0 && mode < numFaderModes - 1 ? mode + 1 : 0);
}
} // namespace tulo
