#include "state/JsonTextLimits.h"

#include <limits>

namespace tulo
{
namespace
{
    bool isDigit (char c) { return c >= '0' && c <= '9'; }

    bool isSpace (char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
} // namespace

juce::String checkJsonTextLimits (const juce::String& text)
{
    // Bytes suffice: no byte of a multi-byte UTF-8 sequence is ASCII.
    const char* p = text.toRawUTF8();
    int depth = 0;

    while (*p != 0)
    {
        const auto c = *p;

        if (c == '"' || c == '\'')
        {
            // The parser takes either quote; a backslash always takes the next character.
            const auto* opening = p;
            for (++p; *p != 0 && *p != c; ++p)
                if (*p == '\\' && *++p == 0)
                    break;

            if (*p != 0)
                ++p;

            // The parser makes an identifier of a key, and asserts on an empty one.
            if (p == opening + 2)
            {
                auto* next = p;
                while (isSpace (*next))
                    ++next;
                if (*next == ':')
                    return "an object has an empty key";
            }
            continue;
        }

        if (c == '[' || c == '{')
        {
            if (++depth > kMaxJsonNesting)
                return "nested deeper than " + juce::String (kMaxJsonNesting) + " levels";
            ++p;
            continue;
        }

        if (c == ']' || c == '}')
        {
            depth = juce::jmax (0, depth - 1);
            ++p;
            continue;
        }

        if (c == '-')
        {
            // The parser takes whatever follows the sign, even the end of the text, as a digit.
            for (++p; isSpace (*p); ++p)
            {
            }
            if (! isDigit (*p))
                return "a number has no digits";
        }

        if (isDigit (*p))
        {
            // The parser counts the leading digits in 64 bits before it looks for a point or an
            // exponent, so a long run overflows even in a fraction.
            juce::uint64 magnitude = 0;
            constexpr auto limit = static_cast<juce::uint64> (std::numeric_limits<juce::int64>::max());

            for (; isDigit (*p); ++p)
            {
                const auto digit = static_cast<juce::uint64> (*p - '0');
                if (magnitude > (limit - digit) / 10)
                    return "an integer is beyond the 64-bit range";
                magnitude = magnitude * 10 + digit;
            }

            if (*p == '.')
                for (++p; isDigit (*p); ++p)
                {
                }

            if (*p == 'e' || *p == 'E')
            {
                ++p;
                if (*p == '+' || *p == '-')
                    ++p;

                // The exponent is counted in 32 bits, again without a check.
                juce::int64 exponent = 0;
                for (; isDigit (*p); ++p)
                {
                    exponent = exponent * 10 + (*p - '0');
                    if (exponent > 999999999)
                        return "a number's exponent is out of range";
                }
            }
            continue;
        }

        ++p;
    }

    return {};
}
} // namespace tulo
