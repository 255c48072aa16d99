#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tulo::help
{
/** The "Help" button of a view's header: switches the process-wide help mode on and off and
    shows its state. Its owner places it. */
class HelpToggleButton : public juce::Button, private juce::Value::Listener
{
public:
    HelpToggleButton();
    ~HelpToggleButton() override;

    /** Help mode, shared by every button and the help overlay. Message thread. */
    static juce::Value& helpMode();

private:
    void clicked() override;
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
    void valueChanged (juce::Value& value) override;

    juce::Value mode;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HelpToggleButton)
};
} // namespace tulo::help
