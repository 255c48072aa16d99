/*
 * Looks up the colour of a key name by searching a fixed table of twelve pitch classes.
 */
#include "ui/waveform/KeyColours.h"

const std::array<KeyColours::Row, 12> KeyColours::table { {
    { "C", 0xFFE85555, 0xFFE83E44 },
    { "C#", 0xFFD43568, 0xFFCF1A54 },
    { "D", 0xFFE6D045, 0xFFE6AF00 },
    { "D#", 0xFFE8A040, 0xFFE68500 },
    { "E", 0xFF20B0C4, 0xFF00A3B8 },
    { "F", 0xFF6BAF6F, 0xFF568828 },
    { "F#", 0xFF9639A8, 0xFF861E9A },
    { "G", 0xFFE89420, 0xFFE88C37 },
    { "G#", 0xFFE85587, 0xFFE8366B },
    { "A", 0xFF52A356, 0xFF3D9641 },
    { "A#", 0xFFE6CC28, 0xFFD96F13 },
    { "B", 0xFF3692E0, 0xFF1E7FD9 },
} };

juce::Colour KeyColours::colourForKey (const juce::String& keyName)
{
    const auto minor = keyName.containsChar ('m');
    // The minor suffix is cut before the search: "F#m" is looked up as "F#" and takes that row's
    // minor shade. A lone "m" becomes an empty string, which matches no row.
    const auto pitchClass = minor ? (keyName.length() < 2 ? juce::String() : keyName.dropLastCharacters (1)) : keyName;
    for (const auto& row : table)
        if (pitchClass == row.name)
            return juce::Colour (minor ? row.minor : row.major);
    return juce::Colours::transparentBlack;
}
