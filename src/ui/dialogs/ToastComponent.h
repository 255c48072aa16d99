#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tulo
{
/** The machine's short notice: a dark strip with one centred line of text near the bottom of
    its parent, shown for 108 ticks of 16 ms and fading out over the last 18. A new message
    replaces the one on screen. It never takes clicks or focus, so work goes on beneath it.
    Message thread. */
class ToastComponent final : public juce::Component, private juce::Timer
{
public:
    static constexpr int tickMs = 16;
    static constexpr int shownTicks = 108;
    static constexpr int fadeTicks = 18;
    static constexpr int height = 34;
    static constexpr int minimumWidth = 160;
    static constexpr int maximumWidth = 360;
    static constexpr int sideMargin = 20;
    static constexpr int bottomOffset = 62;

    ToastComponent();
    ~ToastComponent() override;

    /** Shows the text from the start of its time, placed against the parent's bottom; without
        a parent the bounds stay as they were. */
    void show (const juce::String& text);
    const juce::String& getText() const noexcept { return message; }
    int getTicksLeft() const noexcept { return ticksLeft; }
    /** 1 until the fade begins, then down to 0 with the ticks left. */
    float fadeFactor() const noexcept;

    using juce::Timer::isTimerRunning;

    void paint (juce::Graphics& g) override;
    void timerCallback() override;

private:
    juce::String message;
    int ticksLeft = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ToastComponent)
};
} // namespace tulo
