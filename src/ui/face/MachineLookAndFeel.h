#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tulo
{
/** The machine UI's look-and-feel, shared by the face and the panels around it. */
class MachineLookAndFeel : public juce::LookAndFeel_V4
{
public:
    MachineLookAndFeel() = default;
};
} // namespace tulo
