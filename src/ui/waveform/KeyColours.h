#pragma once

#include <juce_graphics/juce_graphics.h>

/** The colours of musical keys: one hue per pitch class, a lighter shade for major keys and
    a darker one for minor keys ("Am", "C#m"). */
class KeyColours
{
public:
    /** Zero alpha for a text that names no key ("--", "..."). */
    static juce::Colour colourForKey (const juce::String& keyName);
};
