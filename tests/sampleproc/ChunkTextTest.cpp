/*
 * Checks how raw bytes become text: a UTF-16 mark decides first, then valid UTF-8, and Latin-1
 * takes whatever is left. Sizes are passed explicitly because some of the inputs contain NULs.
 */
#include "sampleproc/ChunkText.h"

#include <gtest/gtest.h>

namespace chunkText = tulo::chunkText;

namespace
{
juce::String decoded (const char* raw, size_t size)
{
    return chunkText::decode (reinterpret_cast<const juce::uint8*> (raw), size);
}

juce::String utf8 (const char* text) { return juce::String::fromUTF8 (text); }
} // namespace

TEST (ChunkText, TextIsReadAsUtf8AsUtf16AfterItsMarkOrElseAsLatin1)
{
    // Some bytes are written in octal because a hex escape takes every hex digit after it:
    // "\xbfcaf" would swallow "caf", while an octal escape ends after three digits. The surrogate
    // pair D83D DE01 makes U+1F601.
    const struct
    {
        const char* what;
        const char* raw;
        size_t size;
        juce::String expected;
    } cases[] = {
        { "UTF-8 as it is", "caf\xc3\xa9", 5, utf8 ("caf\xc3\xa9") },
        { "UTF-8 after its mark", "\357\273\277caf\xc3\xa9", 8, utf8 ("caf\xc3\xa9") },
        { "Latin-1", "caf\xe9", 4, utf8 ("caf\xc3\xa9") },
        { "a UTF-8 sequence cut short by the end is Latin-1", "ab\xeb\x80", 4, utf8 ("ab\xc3\xab\xc2\x80") },
        { "up to the first NUL", "kick\0snare", 10, "kick" },
        { "UTF-16, little-endian", "\377\376c\0\351\0", 6, utf8 ("c\xc3\xa9") },
        { "UTF-16, big-endian", "\376\377\0c\0\351", 6, utf8 ("c\xc3\xa9") },
        { "UTF-16 pairs make one character", "\377\376=\330\001\336", 6, utf8 ("\xf0\x9f\x98\x81") },
        { "half a UTF-16 pair is the replacement mark", "\377\376=\330a\0", 6, utf8 ("\357\277\275a") },
        { "UTF-16 up to its first NUL, an odd byte dropped", "\377\376a\0\0\0b\0c", 9, "a" },
        { "empty", "", 0, "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (decoded (c.raw, c.size), c.expected) << c.what;
}

TEST (ChunkText, Utf8IsWholeSequencesUpToTheFirstNul)
{
    // A NUL inside a sequence breaks it, but one between characters ends the text. The lead byte
    // 0xF5 would encode values above U+10FFFF, the end of Unicode.
    const struct
    {
        const char* raw;
        size_t size;
        bool whole;
    } cases[] = {
        { "plain", 5, true },
        { "caf\xc3\xa9", 5, true },
        { "caf\xc3", 4, false }, // cut by the end
        { "caf\xc3\0\xa9", 6, false },
        { "ok\0\xff", 4, true }, // what follows the NUL is no text
        { "\xc0\x80", 2, false }, // an overlong NUL
        { "\xf5\x80\x80\x80", 4, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (chunkText::isUtf8 (reinterpret_cast<const juce::uint8*> (c.raw), c.size), c.whole) << c.raw;
}
