/*
 * Makes callers wait by polling, either for the lock or for the suspension flag, with no wake-up
 * signal.
 */
#include "processor/RenderGate.h"

#include <juce_events/juce_events.h>

namespace tulo
{
void RenderGate::enterSpinning() noexcept
{
    for (int attempt = 0;; ++attempt)
    {
        if (tryEnter())
            return;
        if (attempt >= 20)
            juce::Thread::sleep (0);
    }
}

bool RenderGate::waitWhileSuspended()
{
    if (! suspended.load())
        return true;
    if (juce::MessageManager::existsAndIsCurrentThread())
        return false;

    // Calls that returned above never show up in `hasWaiter`.
    waiting.store (true);
    while (suspended.load())
        juce::Thread::sleep (1);
    waiting.store (false);
    return true;
}
} // namespace tulo
