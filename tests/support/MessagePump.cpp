#include "support/MessagePump.h"

#include <juce_events/juce_events.h>

namespace juce
{
// Defined by JUCE's Linux message loop; it has no public header.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace tulo::test
{
bool pumpUntil (const std::function<bool()>& condition, int timeoutMs)
{
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + timeoutMs;

    for (;;)
    {
        if (condition())
            return true;

        if (juce::Time::getMillisecondCounterHiRes() >= deadline)
            return false;

        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    }
}

void pumpFor (int milliseconds)
{
    pumpUntil ([]
               { return false; },
               milliseconds);
}
} // namespace tulo::test
