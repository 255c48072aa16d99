#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tulo
{
class PadParameters;
}

namespace tulo::drumgrid
{
/** The drum grid's palette, shared by its painting and its tests. */
namespace colours
{
    constexpr juce::uint32 background = 0xff3a3a3a;
    constexpr juce::uint32 darkGlyph = 0xff343434;
    constexpr juce::uint32 accent = 0xff459a90;
    constexpr juce::uint32 darkAccent = 0xff1a3a35;
    constexpr juce::uint32 lane = 0xff262626;
    constexpr juce::uint32 lightGrey = 0xffcccccc;
    constexpr juce::uint32 blue = 0xff2796dd;
    constexpr juce::uint32 darkFace = 0xff333333;
    constexpr juce::uint32 rowLabel = 0xffdedede;
    constexpr juce::uint32 red = 0xffc0392b;
    constexpr juce::uint32 record = 0xffc42424;
    constexpr juce::uint32 soloBadge = 0xffd9c08c;
    constexpr juce::uint32 buttonFace = 0xfffdfdfd;
    constexpr juce::uint32 separatorWithAssets = 0xff5a5a5a;
    constexpr juce::uint32 separatorPlain = 0xff212121;
    constexpr juce::uint32 whiteKey = 0xfff2eee4;
    constexpr juce::uint32 whiteKeyOutline = 0xff8a8a8a;
    constexpr juce::uint32 blackKey = 0xff1a1a1a;
    constexpr juce::uint32 disabledOverlay = 0x8cbdc3c7;
    constexpr juce::uint32 pressedOverlay = 0x50000000;
    constexpr juce::uint32 auditionedOverlay = 0x40000000;
} // namespace colours

/** A pad's bank letter and slot, "A1" to "D8"; "--" outside the 32 pads. */
juce::String padLabel (int pad);
/** A lane's name: the pad's name or its sample's, a hosted instrument's, or empty. */
juce::String laneLabel (const PadParameters& pad);
bool padHostsInstrument (const PadParameters& pad);

/** The colour of pad or row n: eight colours repeated. */
juce::Colour padColour (int n);

/** Whether the skin is drawn: while the machine's assets are loaded. */
bool skinLoaded();
/** The skin image of that resource name, or an empty one without the assets. */
juce::Image skinImage (const char* resource);
/** The condensed sans (bold) or the LCD face at the height; a plain font without the assets. */
juce::Font sansFont (float height);
juce::Font sansBoldFont (float height);
juce::Font lcdFont (float height);
juce::Font displayFont (float height);

/** The accent value box with its text in the LCD face. */
void drawValueBox (juce::Graphics& g, juce::Rectangle<int> rect, const juce::String& text);
void drawCross (juce::Graphics& g, juce::Rectangle<int> rect, juce::Colour colour);
void drawButtonBackground (juce::Graphics& g, juce::Rectangle<int> rect, bool highlighted);
void drawHeaderButton (juce::Graphics& g, juce::Rectangle<int> rect, const juce::String& text, bool highlighted);
void drawIconButton (juce::Graphics& g, juce::Rectangle<int> rect, const juce::Image& image, float insetFactor, bool highlighted);
/** The "INST" badge at the top left of a row whose pad hosts an instrument. */
void drawInstrumentBadge (juce::Graphics& g, juce::Rectangle<int> row);
/** A caption 20 px above a control, centred on it. */
void drawCaption (juce::Graphics& g, juce::Rectangle<int> control, const juce::String& text);
} // namespace tulo::drumgrid
