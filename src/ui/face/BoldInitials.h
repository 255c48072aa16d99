#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tulo
{
/** Words from x on the baseline, each one's first letter in the bold cut, the rest plain: the
    editors' titles. The colour is the caller's. */
void drawBoldInitials (juce::Graphics& g, const juce::String& text, float x, float baseline, const juce::Font& bold, const juce::Font& plain);
} // namespace tulo
