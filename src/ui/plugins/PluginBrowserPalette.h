#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tulo::pluginViews
{
/** The one palette of the plug-in views. */
namespace colours
{
    inline const juce::Colour background { 0xff1e1e1e };
    inline const juce::Colour header { 0xff262626 };
    inline const juce::Colour text { 0xffcccccc };
    inline const juce::Colour muted { 0xff888888 };
    inline const juce::Colour line { 0xff333333 };
    inline const juce::Colour accent { 0xff2796dd };
    inline const juce::Colour gold { 0xfff2c14e };
} // namespace colours

/** A title whose first letter is bold, underlined by an accent bar; returns its width (0 and
    nothing drawn for an empty text). */
float drawAccentTitle (juce::Graphics& g, float x, float centreY, const juce::String& text, float size, juce::Colour colour);
} // namespace tulo::pluginViews
