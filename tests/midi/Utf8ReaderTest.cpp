#include "midi/Utf8Reader.h"

#include <gtest/gtest.h>

using tulo::readUtf8CodePoint;

TEST (Utf8Reader, ReadsEachFormAndRefusesEveryMalformedOne)
{
    struct Case
    {
        const char* bytes;
        juce::juce_wchar codePoint;
        int length;
    };

    const Case cases[] = {
        { "A", 'A', 1 },
        { "\xc3\xa9", 0xe9, 2 },
        { "\xe2\x82\xac", 0x20ac, 3 },
        { "\xf0\x9f\x8e\xb5", 0x1f3b5, 4 },
        { "\x80", 0xfffd, 1 }, // a lone continuation byte
        { "\xc0\x80", 0xfffd, 2 }, // overlong NUL
        { "\xe0\x80\xaf", 0xfffd, 3 }, // overlong solidus
        { "\xed\xa0\x80", 0xfffd, 3 }, // a UTF-16 surrogate: no valid UTF-8 may come of it
        { "\xed\xbf\xbf", 0xfffd, 3 },
        { "\xf4\x90\x80\x80", 0xfffd, 4 }, // above U+10FFFF
        { "\xfc\x80\x80\x80", 0xfffd, 4 }, // no UTF-8 lead, though its bits decode in range
        { "\xe2\x82", 0xfffd, 2 }, // cut short by the end: stops before the terminator
        { "\xe2"
          "A",
          0xfffd, 1 }, // cut short by another character
    };

    for (const auto& c : cases)
    {
        const auto read = readUtf8CodePoint (c.bytes);
        EXPECT_EQ (read.codePoint, c.codePoint) << c.bytes;
        EXPECT_EQ (read.length, c.length) << c.bytes;
    }
}
