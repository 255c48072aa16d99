#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

/** The colours of musical keys: one row per pitch class with a major and a minor shade. The
    library browser's key column and the pad's key readout draw with them. */
class KeyColours
{
public:
    struct Row
    {
        const char* name;
        juce::uint32 major;
        juce::uint32 minor;
    };

    /** In pitch order from C; sharps only. */
    static const std::array<Row, 12> table;

    /** A name with an "m" is minor ("Am", "F#m"); a name that matches no row ("Db", "am",
        "--") has transparent black. */
    static juce::Colour colourForKey (const juce::String& keyName);
};
