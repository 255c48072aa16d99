#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace tulo::ui
{
/** A timer that fires once: it stops itself, then calls its callback. Long presses and flashes
    start it with their delay. Message thread. */
class OneShotTimer : public juce::Timer
{
public:
    explicit OneShotTimer (std::function<void()> callbackToUse = {}) : callback (std::move (callbackToUse)) {}

    void timerCallback() override
    {
        stopTimer();
        if (callback)
            callback();
    }

private:
    std::function<void()> callback;
};
} // namespace tulo::ui
