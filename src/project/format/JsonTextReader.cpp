/*
 * Reads JSON text into a juce::var by recursive descent over one moving pointer. parseJsonText
 * runs a Reader on the text's UTF-8 bytes; parseAny picks the parser for a value by its first
 * character, and parseObject and parseArray call it back for their contents. The terminating zero
 * stops the scans, so no length is passed along. A syntax failure at any depth throws a
 * ParseError, which parseJsonText turns into a failed juce::Result with line and column.
 */
#include "project/format/JsonTextReader.h"

#include "project/format/ScopedSubnormals.h"

#include <charconv>
#include <cstring>
#include <limits>

namespace tulo::project
{
namespace
{
    // Bounds the recursion and with it the stack. The outermost container has depth 0, so 1025
    // levels pass and the next one fails.
    constexpr int maxNesting = 1024;

    // The position points into the text being parsed, so it is valid only while that text is.
    struct ParseError
    {
        const char* at;
        juce::String message;
    };

    class Reader
    {
    public:
        explicit Reader (const char* text) : p (text) {}

        // Text with nothing but blanks gives a void var and no failure; reading stops at the
        // bracket that closes the outermost value.
        juce::var parseObjectOrArray()
        {
            skipSpace();
            if (match ('{'))
                return parseObject (0);
            if (match ('['))
                return parseArray (0);
            if (*p != 0)
                fail (p, "Expected '{' or '['");
            return {};
        }

    private:
        const char* p;

        [[noreturn]] static void fail (const char* at, juce::String message) { throw ParseError { at, std::move (message) }; }

        static bool isSpace (char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
        static bool isDigit (char c) { return c >= '0' && c <= '9'; }

        void skipSpace()
        {
            while (isSpace (*p))
                ++p;
        }

        bool match (char c)
        {
            if (*p != c)
                return false;
            ++p;
            return true;
        }

        // The comparison ends at the terminating zero, so a text cut off after "tr" is not read
        // past its end. A longer word such as "trues" matches here and fails in the caller at the
        // "s".
        bool matchWord (const char* word)
        {
            const auto length = std::strlen (word);
            if (std::strncmp (p, word, length) != 0)
                return false;
            p += length;
            return true;
        }

        juce::var parseAny (int depth)
        {
            skipSpace();
            const auto* start = p;
            switch (*p)
            {
                case '{':
                    ++p;
                    return parseObject (depth + 1);
                case '[':
                    ++p;
                    return parseArray (depth + 1);
                case '"':
                case '\'':
                    // Hands over the quote that has to close the string and steps past it. A
                    // property name, unlike a value, is accepted in double quotes only.
                    return parseString (*p++);
                case '-':
                    ++p;
                    skipSpace(); // the framework's parser allows a blank after the sign
                    return parseNumber (true);
                default:
                    break;
            }
            if (isDigit (*p))
                return parseNumber (false);
            if (matchWord ("true"))
                return true;
            if (matchWord ("false"))
                return false;
            if (matchWord ("null"))
                return {};
            fail (start, "Syntax error");
        }

        int readHex4 (const char* errorAt)
        {
            int value = 0;
            for (int i = 0; i < 4; ++i)
            {
                // The detour through unsigned char keeps bytes above 127 from becoming negative
                // characters. The terminating zero is no hex digit, so a cut-off escape fails
                // before the pointer passes the end.
                const auto digit = juce::CharacterFunctions::getHexDigitValue (static_cast<juce::juce_wchar> (static_cast<unsigned char> (*p)));
                if (digit < 0)
                    fail (errorAt, "Syntax error in unicode escape sequence");
                ++p;
                value = (value << 4) | digit;
            }
            return value;
        }

        juce::String parseString (char quote)
        {
            juce::MemoryOutputStream out (256);
            for (;;)
            {
                const char c = *p;
                if (c == 0)
                    fail (p, "Unexpected EOF in string constant");
                ++p;
                if (c == quote)
                    break;
                // Bytes are copied as they are: in UTF-8 neither a quote nor a backslash occurs
                // inside a longer character, so multi-byte characters come through whole.
                if (c != '\\')
                {
                    out.writeByte (c);
                    continue;
                }
                const auto* errorAt = p;
                const char e = *p;
                if (e == 0)
                    fail (p, "Unexpected EOF in string constant");
                ++p;
                switch (e)
                {
                    case 'a': out.writeByte ('\a'); break;
                    case 'b': out.writeByte ('\b'); break;
                    case 'f': out.writeByte ('\f'); break;
                    case 'n': out.writeByte ('\n'); break;
                    case 'r': out.writeByte ('\r'); break;
                    case 't': out.writeByte ('\t'); break;
                    case 'u':
                    {
                        auto code = readHex4 (errorAt);
                        // Two escapes can form one character: D83D and DE00 give 0x10000 + (0x3D
                        // << 10) + 0x200 = 0x1F600. If the second is no low surrogate, the pointer
                        // goes back to its backslash and it is read as an escape of its own.
                        if (code >= 0xD800 && code <= 0xDBFF && p[0] == '\\' && p[1] == 'u')
                        {
                            const auto* low = p;
                            p += 2;
                            const auto next = readHex4 (errorAt);
                            if (next >= 0xDC00 && next <= 0xDFFF)
                                code = 0x10000 + ((code - 0xD800) << 10) + (next - 0xDC00);
                            else
                                p = low;
                        }
                        if (code == 0)
                            fail (p, "Unexpected EOF in string constant");
                        // A lone surrogate is no character; UTF-8 cannot carry it.
                        out.appendUTF8Char (static_cast<juce::juce_wchar> (code >= 0xD800 && code <= 0xDFFF ? 0xFFFD : code));
                        break;
                    }
                    default: out.writeByte (e); break; // quotes, backslash, solidus, and anything else as itself
                }
            }
            return out.toUTF8();
        }

        /** The digits from p on, with an optional fraction and exponent; `negative` when a
            sign came before them. */
        juce::var parseNumber (bool negative)
        {
            // The sign is already consumed, so this is the magnitude alone. Leading zeros and a
            // point without digits after it are accepted: 007 is 7, and "1." is the double 1.
            const auto* start = p;
            if (! isDigit (*p))
                fail (p, "Syntax error in number");
            while (isDigit (*p))
                ++p;
            const auto* integerEnd = p;
            bool real = false;
            if (*p == '.')
            {
                real = true;
                ++p;
                while (isDigit (*p))
                    ++p;
            }
            if (*p == 'e' || *p == 'E')
            {
                real = true;
                ++p;
                if (*p == '+' || *p == '-')
                    ++p;
                if (! isDigit (*p))
                    fail (p, "Syntax error in number");
                while (isDigit (*p))
                    ++p;
            }
            if (*p != 0 && ! isSpace (*p) && *p != ',' && *p != '}' && *p != ']')
                fail (p, "Syntax error in number");

            if (! real)
            {
                std::uint64_t magnitude = 0;
                const auto parsed = std::from_chars (start, integerEnd, magnitude);
                constexpr auto int64Max = static_cast<std::uint64_t> (std::numeric_limits<juce::int64>::max());
                // A negative number may go one further than a positive one: 9223372036854775808
                // passes only with a sign. Anything larger falls through to the double below.
                if (parsed.ec == std::errc() && magnitude <= int64Max + (negative ? 1u : 0u))
                {
                    // Subtracting as unsigned wraps instead of overflowing, which matters for the
                    // lowest int64, whose magnitude no int64 can hold.
                    const auto value = negative ? static_cast<juce::int64> (0 - magnitude) : static_cast<juce::int64> (magnitude);
                    // Values that fit become int, so isInt holds for them; -0 comes out as the
                    // integer 0, while -0.0 stays a negative zero.
                    if (value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max())
                        return static_cast<int> (value);
                    return value;
                }
                // Past 64 bits: the nearest double, as for any other number.
            }

            double value = 0.0;
            // from_chars leaves the value alone when the number is out of range and does not say
            // in which direction, so overflows decides between infinity and 0.
            if (const auto parsed = std::from_chars (start, p, value); parsed.ec == std::errc::result_out_of_range)
                value = overflows (start, p) ? std::numeric_limits<double>::infinity() : 0.0;
            return negative ? -value : value;
        }

        /** For a number no double holds: whether it is too large rather than too small. Its
            decimal magnitude is the place of its first non-zero digit plus its exponent. */
        static bool overflows (const char* start, const char* end)
        {
            // 0.01e400 starts at place -1 and gets 399, so it is too large; 123e-400 starts at 3
            // and gets -397, so it is too small.
            long long place = 0;
            bool seenPoint = false, seenDigit = false;
            const auto* q = start;
            for (; q < end && *q != 'e' && *q != 'E'; ++q)
            {
                if (*q == '.')
                {
                    seenPoint = true;
                    continue;
                }
                if (! seenDigit && *q == '0')
                {
                    if (seenPoint)
                        --place;
                    continue;
                }
                if (! seenPoint)
                    ++place;
                seenDigit = true;
            }
            if (! seenDigit)
                return false;
            long long exponent = 0;
            bool negativeExponent = false;
            if (q < end)
            {
                ++q;
                negativeExponent = *q == '-';
                if (*q == '+' || *q == '-')
                    ++q;
                // The cap keeps an exponent of many digits from overflowing the integer.
                for (; q < end; ++q)
                    exponent = std::min (exponent * 10 + (*q - '0'), 1000000000LL);
            }
            return place + (negativeExponent ? -exponent : exponent) > 0;
        }

        juce::var parseObject (int depth)
        {
            if (depth > maxNesting)
                fail (p, "Nested too deeply");
            auto* object = new juce::DynamicObject();
            // The var owns the object from here on, so a failure thrown while reading a member
            // releases it.
            juce::var result (object);
            const auto* opening = p;
            for (;;)
            {
                skipSpace();
                const auto* at = p;
                // Tested after a comma as well, so {"a":1,} is accepted.
                if (match ('}'))
                    break;
                if (*p == 0)
                    fail (opening, "Unexpected EOF in object declaration");
                if (! match ('"'))
                    fail (at, "Expected a property name in double-quotes");
                const auto* nameAt = p;
                const auto name = parseString ('"');
                if (name.isEmpty())
                    fail (nameAt, "Invalid property name");
                skipSpace();
                if (! match (':'))
                    fail (p, "Expected ':'");
                // A name that occurs twice keeps its last value. The depth goes on unchanged,
                // since parseAny adds one for a nested container.
                object->setProperty (name, parseAny (depth));
                skipSpace();
                if (match (','))
                    continue;
                if (match ('}'))
                    break;
                fail (p, "Expected ',' or '}'");
            }
            return result;
        }

        juce::var parseArray (int depth)
        {
            if (depth > maxNesting)
                fail (p, "Nested too deeply");
            juce::Array<juce::var> elements;
            const auto* opening = p;
            for (;;)
            {
                skipSpace();
                if (match (']'))
                    break;
                if (*p == 0)
                    fail (opening, "Unexpected EOF in array declaration");
                elements.add (parseAny (depth));
                skipSpace();
                if (match (','))
                    continue;
                if (match (']'))
                    break;
                fail (p, "Expected ',' or ']'");
            }
            return elements;
        }
    };

    // Walks from the start of the text, so the cost of counting falls on failures alone. With "{"
    // on the first line and a blank and x on the second, an error at the x is reported as 2:2.
    juce::String describe (const char* text, const ParseError& error)
    {
        int line = 1, column = 1;
        for (const auto* q = text; q < error.at && *q != 0; ++q)
        {
            if ((static_cast<unsigned char> (*q) & 0xC0) == 0x80)
                continue; // one column per character, not per byte
            ++column;
            if (*q == '\n')
            {
                column = 1;
                ++line;
            }
        }
        return juce::String (line) + ":" + juce::String (column) + ": error: " + error.message;
    }
} // namespace

juce::Result parseJsonText (const juce::String& text, juce::var& result)
{
    const char* raw = text.toRawUTF8();
    const ScopedSubnormals subnormals;
    try
    {
        // Assigned only when parsing succeeds; on a syntax failure the caller's var keeps its old
        // value.
        result = Reader (raw).parseObjectOrArray();
    }
    catch (const ParseError& error)
    {
        return juce::Result::fail (describe (raw, error));
    }
    return juce::Result::ok();
}
} // namespace tulo::project
