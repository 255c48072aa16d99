#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tulo
{
/** The appearance tab's single column, filled from the top: every section places its parts
    with these steps, each taking what it asks for or what is left. The column is the
    content less 4 on each side; most controls keep to its first 320 (the LCD's width). */
class AppearanceStack
{
public:
    explicit AppearanceStack (juce::Rectangle<int> content);

    /** The whole column's width, and the width most controls keep to. */
    int fullWidth() const noexcept { return columnWidth; }
    int controlWidth() const noexcept { return juce::jmin (columnWidth, 320); }
    /** The control width that a column of `innerWidth` gives (for measuring before layout). */
    static int controlWidthFor (int innerWidth) { return juce::jlimit (10, 320, innerWidth - 8); }

    void gap (int height);
    /** Takes `height` and gives the component (when there is one) up to `width` of it. */
    void place (juce::Component* component, int height, int width);
    /** A 28 toggle in a 30 cell, its caption after it; then 12. */
    void toggleRow (juce::Component* toggle, juce::Component* caption);
    /** A 20 caption over a 28 control of the control width; then 10. */
    void labelledControl (juce::Component* caption, juce::Component* control);
    /** A section's heading: 28 above, 28 for it, 8 below. */
    void sectionHeading (juce::Component* heading);

private:
    juce::Rectangle<int> area;
    int columnWidth = 0;
};

/** The parts every appearance section is made of. */
namespace appearance
{
    /** A row's caption in the settings face, answering to `helpId`, shown in the content. */
    std::unique_ptr<juce::Label> makeRowLabel (juce::Component& content, const juce::String& text, const juce::String& helpId);
    std::unique_ptr<juce::ToggleButton> makeToggle (const juce::String& title, bool state);
    /** A horizontal slider without a text box, in the accent colour. */
    std::unique_ptr<juce::Slider> makeSlider (double maximum, double step);
    /** The height of the LCD preview in a column of that width (the LCD's 574 : 242). */
    int lcdPreviewHeight (int width);
    /** v rounded to the nearest integer, halves to even. */
    int nearest (double v);
} // namespace appearance
} // namespace tulo
