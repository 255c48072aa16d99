#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tulo
{
/** Tints a control in MIDI-assign mode by its binding state (0 unbound, 1 bound, 2 learning;
    any other value as 0) and writes the binding's text over it. Shape 1 is an ellipse (knobs),
    anything else a rounded rectangle. An empty label, "unbound" and "no target yet" show the
    tint alone. */
void drawMidiAssignOverlay (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& label, int state, int shape);

/** Greedy word wrap by measured width; a word wider than the width breaks between characters.
    Never empty: a text that yields no line comes back as its one line. */
juce::StringArray wrapAssignLabel (const juce::Font& font, const juce::String& text, float maxWidth);

/** Repaints the control and, in its parent, the strip below it into which the overlay text
    may spill. */
void repaintAssignOverlay (juce::Component& component);
} // namespace tulo
