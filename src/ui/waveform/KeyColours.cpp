#include "ui/waveform/KeyColours.h"

#include <array>
#include <optional>

namespace
{
std::optional<int> pitchClassOf (juce::juce_wchar letter)
{
    static constexpr std::array<int, 7> naturals { 9, 11, 0, 2, 4, 5, 7 }; // A B C D E F G
    if (letter < 'A' || letter > 'G')
        return std::nullopt;
    return naturals[static_cast<size_t> (letter - 'A')];
}
} // namespace

juce::Colour KeyColours::colourForKey (const juce::String& keyName)
{
    const auto name = keyName.trim();
    auto pitchClass = pitchClassOf (name[0]);
    if (! pitchClass)
        return juce::Colours::transparentBlack;

    int next = 1;
    if (name[next] == '#' || name[next] == 'b')
    {
        pitchClass = *pitchClass + (name[next] == '#' ? 1 : 11);
        ++next;
    }

    const bool minor = name.substring (next).containsChar ('m');
    const auto rest = name.substring (next).removeCharacters ("m");
    if (rest.isNotEmpty())
        return juce::Colours::transparentBlack;

    // Neighbouring fifths get neighbouring hues, so related keys look related.
    const auto fifths = (*pitchClass % 12) * 7 % 12;
    const auto hue = static_cast<float> (fifths) / 12.0f;
    return minor ? juce::Colour::fromHSV (hue, 0.60f, 0.55f, 1.0f) : juce::Colour::fromHSV (hue, 0.55f, 0.80f, 1.0f);
}
