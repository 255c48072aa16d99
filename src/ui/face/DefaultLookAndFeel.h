#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tulo::ui
{
/** The square an alert window's icon is drawn in: inside the window and inside the column left
    of the text that the framework's layout keeps for it. Empty for a window too small for one. */
juce::Rectangle<float> alertIconBox (juce::Rectangle<int> windowBounds);

/** An alert window's frame, icon and text as the framework's own look draws them, except that
    the icon lies within `alertIconBox` instead of spilling over the window's corner. For the
    `drawAlertBox` of every look-and-feel of the program. */
void drawAlertBoxWithIconInside (juce::Graphics& g, juce::AlertWindow& alert, juce::TextLayout& textLayout);

/** The framework's own look for every widget that sets none, with alert windows drawn by
    `drawAlertBoxWithIconInside`. While one exists it is the process's default look-and-feel;
    the machine view and the standalone program hold it through a shared pointer. Message
    thread. */
class DefaultLookAndFeel final : public juce::LookAndFeel_V4
{
public:
    DefaultLookAndFeel();
    ~DefaultLookAndFeel() override;

    void drawAlertBox (juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea, juce::TextLayout&) override;

private:
    JUCE_DECLARE_NON_COPYABLE (DefaultLookAndFeel)
};
} // namespace tulo::ui
