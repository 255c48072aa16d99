#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tulo::songview
{
/** The song views' palette, shared by their painting and its tests. */
namespace colours
{
    constexpr juce::uint32 background = 0xff3a3a3a;
    constexpr juce::uint32 frame = 0xff1e1e1e;
    constexpr juce::uint32 ink = 0xff343434;
    constexpr juce::uint32 accent = 0xff2796dd;
    constexpr juce::uint32 lightGrey = 0xffcccccc;
    constexpr juce::uint32 noSegment = 0xff333333;
    constexpr juce::uint32 deleteRed = 0xffc0392b;
    constexpr juce::uint32 valueFill = 0xff459a90;
    constexpr juce::uint32 valueText = 0xff1a3a35;
    constexpr juce::uint32 disabledOverlay = 0x8cbdc3c7;
    constexpr juce::uint32 buttonFace = 0xfffdfdfd;
    constexpr juce::uint32 playhead = 0xffe53935;
} // namespace colours

/** The regular and bold label faces and the LCD face at the height; the default typeface
    while the skin is not loaded. */
juce::Font labelFont (float height);
juce::Font labelBoldFont (float height);
juce::Font cellFont (float height);

/** The skin's background over the whole view and its header over the top 46 px; a plain
    fill without the skin. */
void drawBackground (juce::Graphics& g, juce::Rectangle<int> view);
/** Each word's first letter in the bold face, the rest regular, at 27 px from the left. */
void drawTitle (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& text);

void drawButtonBase (juce::Graphics& g, juce::Rectangle<int> r, bool hovered);
void drawDisabledOverlay (juce::Graphics& g, juce::Rectangle<int> r, bool enabled);
/** A triangle pointing at the angle (0 right, radians clockwise) on a button face. */
void drawArrowButton (juce::Graphics& g, juce::Rectangle<int> r, float angle, bool enabled, bool hovered);
void drawTextButton (juce::Graphics& g, juce::Rectangle<int> r, const juce::String& text, bool enabled, bool hovered);
/** Icons: 0 insert, 4 undo, 5 redo. Without the skin the fallback text is drawn instead. */
void drawIconButton (juce::Graphics& g, juce::Rectangle<int> r, int icon, const juce::String& fallback, bool enabled, bool hovered);
void drawValueBox (juce::Graphics& g, juce::Rectangle<int> r, const juce::String& text, float fontHeight, bool enabled);
void drawCloseCross (juce::Graphics& g, juce::Rectangle<int> r, juce::Colour colour);
/** The play button: the skin's face and its play or stop icon in white. */
void drawPlayButton (juce::Graphics& g, juce::Rectangle<int> r, juce::Colour plainFill, bool playing, bool hovered);
} // namespace tulo::songview
