#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace tulo
{
/** The LCD timers: each holds one callback and is replaced rather than restarted. A transient
    timer stops itself before its callback (one shot); the other two call it on every tick.
    Message thread. */
class TransientLcdTimer final : public juce::Timer
{
public:
    explicit TransientLcdTimer (std::function<void()> callbackToUse);
    void timerCallback() override;

private:
    std::function<void()> callback;
};

class RepeatingLcdTimer : public juce::Timer
{
public:
    explicit RepeatingLcdTimer (std::function<void()> callbackToUse);
    void timerCallback() override;

private:
    std::function<void()> callback;
};

/** The save page's and the disk job page's progress tick. */
class SaveProgressTimer final : public RepeatingLcdTimer
{
public:
    using RepeatingLcdTimer::RepeatingLcdTimer;
};
} // namespace tulo
