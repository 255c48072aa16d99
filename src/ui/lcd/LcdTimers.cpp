/*
 * Runs the held callback on JUCE's timer ticks; an empty callback is skipped.
 */
#include "ui/lcd/LcdTimers.h"

namespace tulo
{
TransientLcdTimer::TransientLcdTimer (std::function<void()> callbackToUse) : callback (std::move (callbackToUse)) {}

void TransientLcdTimer::timerCallback()
{
    // Stopping comes first, so a callback that starts this timer again keeps that start.
    stopTimer();
    if (callback)
        callback();
}

RepeatingLcdTimer::RepeatingLcdTimer (std::function<void()> callbackToUse) : callback (std::move (callbackToUse)) {}

void RepeatingLcdTimer::timerCallback()
{
    if (callback)
        callback();
}
} // namespace tulo
