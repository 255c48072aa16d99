#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tulo
{
/** Takes the library panel's rows from the top of its area: rows 34 px high (less once the
    space runs out) with 8 px gaps between them; within a row, controls are taken from the
    right with a gap after each. Never yields a negative size. */
class LibraryPanelRows
{
public:
    static constexpr int gap = 8;
    static constexpr int rowPixels = 34;

    explicit LibraryPanelRows (juce::Rectangle<int> area);

    juce::Rectangle<int> takeRow();
    void takeGap();
    /** Places the component in the row's right `width` px, then leaves a gap left of it. */
    static void fromRight (juce::Rectangle<int>& row, int width, juce::Component& component);

    /** What is left below the rows taken so far. */
    juce::Rectangle<int>& getRest() noexcept { return area; }

private:
    juce::Rectangle<int> area;
};
} // namespace tulo
