/*
 * Decodes one code point per call, taking the sequence length from the lead byte and checking the
 * result against the range that length may encode.
 */
#include "midi/Utf8Reader.h"

namespace tulo
{
Utf8CodePoint readUtf8CodePoint (const char* text) noexcept
{
    constexpr juce::juce_wchar replacement = 0xfffd;
    const auto lead = static_cast<unsigned char> (*text);

    if (lead < 0x80)
        return { static_cast<juce::juce_wchar> (lead), 1 };

    if (lead < 0xc0)
        return { replacement, 1 };

    int continuations = 3;
    juce::juce_wchar value = lead & 0x07u;
    juce::juce_wchar lowest = 0x10000, highest = 0x10ffff;

    if (lead < 0xe0)
    {
        continuations = 1;
        value = lead & 0x1fu;
        lowest = 0x80;
        highest = 0x7ff;
    }
    else if (lead < 0xf0)
    {
        continuations = 2;
        value = lead & 0x0fu;
        lowest = 0x800;
        highest = 0xffff;
    }

    for (int i = 1; i <= continuations; ++i)
    {
        const auto next = static_cast<unsigned char> (text[i]);
        // The length covers the bytes before the one that breaks the sequence, so the next call
        // starts on that byte.
        if ((next & 0xc0u) != 0x80u)
            return { replacement, i };

        value = (value << 6) | (next & 0x3fu);
    }

    // Leads from 0xf8 up begin no UTF-8 sequence, whatever their bits would decode to.
    const auto isSurrogate = value >= 0xd800 && value <= 0xdfff;
    // The bytes C0 80 decode to 0, below 0x80, and so read as U+FFFD with length 2.
    if (value < lowest || value > highest || isSurrogate || lead >= 0xf8)
        return { replacement, continuations + 1 };

    return { value, continuations + 1 };
}
} // namespace tulo
