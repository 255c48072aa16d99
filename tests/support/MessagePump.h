#pragma once

#include <functional>

namespace tulo::test
{
/** Dispatches messages on the calling (message) thread until the condition holds or the
    deadline passes; returns whether the condition held. Posted messages, timers and the
    completions of async jobs all arrive through this loop. */
bool pumpUntil (const std::function<bool()>& condition, int timeoutMs = 2000);

/** Dispatches messages for the given time. */
void pumpFor (int milliseconds);
} // namespace tulo::test
