#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace tulo
{
/** A message-thread timer that calls one function on each tick; the owner starts and stops it
    through the framework timer's own calls. */
class LambdaTimer final : public juce::Timer
{
public:
    explicit LambdaTimer (std::function<void()> f) : function (std::move (f)) {}

    ~LambdaTimer() override
    {
        // The function may hold what is being torn down: drop it before the last tick can run.
        function = nullptr;
        stopTimer();
    }

    void timerCallback() override
    {
        if (function)
            function();
    }

private:
    std::function<void()> function;

    JUCE_DECLARE_NON_COPYABLE (LambdaTimer)
};
} // namespace tulo
