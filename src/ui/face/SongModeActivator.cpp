/*
 * Stays registered with the screen mode manager for its whole lifetime and turns each reported
 * mode into a true or false call, if a callback is set.
 */
#include "ui/face/SongModeActivator.h"

namespace tulo
{
SongModeActivator::SongModeActivator (ScreenModeManager& managerToUse, std::function<void (bool)> callbackToUse)
    : manager (managerToUse), callback (std::move (callbackToUse))
{
    manager.addListener (this);
}

SongModeActivator::~SongModeActivator()
{
    manager.removeListener (this);
}

void SongModeActivator::modeChanged (int mode)
{
    if (callback)
        callback (mode == ScreenModeManager::songMode);
}
} // namespace tulo
