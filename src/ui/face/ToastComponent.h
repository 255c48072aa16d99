#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tulo
{
/** A short message strip over the bottom of its parent, shown for about 1.7 seconds. Clicks
    pass through it. Message thread. */
class ToastComponent final : public juce::Component, private juce::Timer
{
public:
    static constexpr int tickMs = 16;
    static constexpr int shownTicks = 108;

    ToastComponent();
    ~ToastComponent() override;

    /** Shows the text, replacing one still showing; nothing without a parent. */
    void show (const juce::String& text);
    const juce::String& getText() const noexcept { return text; }

    void paint (juce::Graphics& g) override;

private:
    void timerCallback() override;

    juce::String text;
    int ticksLeft = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ToastComponent)
};
} // namespace tulo
