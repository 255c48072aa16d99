#pragma once

#include "ui/face/help/HelpBubbleOverlay.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tulo::help::bubble
{
inline const juce::Colour shadowColour { 0x59000000 };
inline const juce::Colour fillColour { 0xff262626 };
inline const juce::Colour accentColour { 0xff2796dd };
inline const juce::Colour titleColour { 0xffffffff };
inline const juce::Colour bodyColour { 0xffcccccc };

/** Bubble texts are measured at this width whatever the bubble's own width. */
constexpr float measureWidth = 312.0f;

/** 18 px bold and 16 px plain: the machine's Europa faces once loaded, else the default. */
juce::Font titleFont();
juce::Font bodyFont();

/** The body laid out as bubbles show it: body font and colour, 4-pixel line spacing. */
juce::TextLayout layoutBody (const juce::String& text, float width);
int bodyHeightAt (const juce::String& text, float width);

/** The rounded body with the arrow on the edge that faces the target (none when unplaced). */
juce::Path buildBubblePath (const HelpBubbleOverlay::BubbleGeometry& geometry);

/** Shadow, fill and accent outline of the bubble. */
void drawBubbleFrame (juce::Graphics& g, const HelpBubbleOverlay::BubbleGeometry& geometry);

/** The white title on one line, then the body, inside the text area. */
void drawBubbleText (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& title, const juce::String& body);
} // namespace tulo::help::bubble
