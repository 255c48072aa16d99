/*
 * Translates a sidechain source between its stored text, a code and a fader position, and gives
 * the code a short display name. Text goes through `parseSidechainSource` to a source index, and
 * the code is that index plus one, so that 0 can stand for no source. The functions share no
 * state, and input out of range ends as none or is clamped.
 */
#include "effects/SidechainSource.h"

#include <cmath>

namespace tulo
{
namespace
{
    // The value of a text of one or more decimal digits, or -1 (also when it grows past any
    // valid source, so long digit strings cannot overflow).
    int parseDigits (juce::String::CharPointerType text) noexcept
    {
        if (text.isEmpty())
            return -1;

        int value = 0;
        for (; ! text.isEmpty(); ++text)
        {
            const auto c = *text;
            if (c < '0' || c > '9')
                return -1;

            value = value * 10 + static_cast<int> (c - '0');
            // Capped at 1000, the next digit brings it to at most 10009.
            if (value > 1000)
                value = 1000;
        }

        return value;
    }
} // namespace

int parseSidechainSource (const juce::String& text) noexcept
{
    static constexpr const char padPrefix[] = "pad:";
    static constexpr const char channelPrefix[] = "channel:";

    if (text.startsWith (padPrefix))
    {
        // `sizeof` counts the terminating null, hence the minus 1.
        const auto pad = parseDigits (text.getCharPointer() + (int) (sizeof (padPrefix) - 1));
        return pad >= 0 && pad < 32 ? pad : -1;
    }

    if (text.startsWith (channelPrefix))
    {
        const auto group = parseDigits (text.getCharPointer() + (int) (sizeof (channelPrefix) - 1));
        return group >= 1 && group <= 32 ? group + 31 : -1;
    }

    return -1;
}

int sidechainCodeFromText (const juce::String& text) noexcept
{
    return parseSidechainSource (text) + 1;
}

juce::String sidechainTextFromCode (int code)
{
    if (code < 1 || code > 64)
        return {};
    return code > 32 ? "channel:" + juce::String (code - 32) : "pad:" + juce::String (code - 1);
}

int sidechainFaderFromCode (int code) noexcept
{
    // One code step is about 1.98 fader steps, so each code survives the round trip: 1 gives 2,
    // and 2 gives 1 again.
    return juce::jlimit (0, 127, static_cast<int> (std::lround (juce::jlimit (0, 64, code) / 64.0 * 127.0)));
}

int sidechainCodeFromFader (int value) noexcept
{
    return juce::jlimit (0, 64, static_cast<int> (std::lround (juce::jlimit (0, 127, value) / 127.0 * 64.0)));
}

juce::String sidechainDisplayName (int code)
{
    if (code < 1 || code > 64)
        return "None";
    if (code > 32)
        return "GR " + juce::String (code - 32);
    // Eight pads to a letter: code 9 gives index 8, thus "B1".
    return juce::String::charToString ("ABCD"[(code - 1) / 8]) + juce::String ((code - 1) % 8 + 1);
}
} // namespace tulo
