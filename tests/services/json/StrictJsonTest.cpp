/*
 * Checks the hardened JSON parser, the object key check and the URL check declared in the included
 * header. A refused text comes back from the parser as a discarded value, not as an exception, so
 * the cases reduce each parse to accepted or refused. Fixed tables pin the edges of the byte and
 * depth limits, and a seeded run of random edits then checks the same limits on texts nobody chose
 * by hand. That run measures nesting with its own recursive count, independent of the parser's.
 */
#include "services/json/StrictJson.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace
{
using vyr::json::parseHardened;

bool accepted (std::string_view text, std::size_t maxBytes, int maxDepth) { return ! parseHardened (text, maxBytes, maxDepth).is_discarded(); }

// One row of the table: the text, the depth limit it is parsed under and whether it must pass. The
// byte limit is the same for all rows.
struct JsonCase
{
    const char* name;
    // A std::string rather than a char pointer, so that a row can carry a raw NUL byte; the row
    // that needs one uses the s suffix to keep the bytes after it.
    std::string text;
    int maxDepth;
    bool accepted;
};

TEST (StrictJson, AcceptsOnlySmallWellFormedDocuments)
{
    using namespace std::string_literals;
    // Depth counts levels that hold something, so an empty container adds none. At limit 1, [[]]
    // passes because the outer array's member is empty, while [[1]] has a second level and fails.
    // A key may recur in different objects but not twice within one.
    const JsonCase cases[] = {
        { "empty object at depth limit 1", "{}", 1, true },
        { "empty object as the one member", R"({"a":{}})", 1, true },
        { "object with a member inside a member", R"({"a":{"b":1}})", 1, false },
        { "array in array holding a number", "[[1]]", 1, false },
        { "empty array in array", "[[]]", 1, true },
        { "duplicate key", R"({"a":1,"a":2})", 8, false },
        { "inner object reuses the outer key", R"({"a":{"a":1}})", 8, true },
        { "two objects in an array share a key", R"([{"a":1},{"a":2}])", 8, true },
        { "duplicate key deep inside", R"({"x":[{"b":{"c":1,"c":1}}]})", 8, false },
        { "byte-order mark before a valid object", "\xEF\xBB\xBF{}", 8, false },
        { "raw NUL inside a string", "[\"a\0b\"]"s, 8, false },
        { "escaped U+0000 inside a string", R"(["a\u0000b"])", 8, true },
        { "line comment", "{} // note", 8, false },
        { "block comment", "/* c */ {}", 8, false },
        { "trailing comma", "[1,2,]", 8, false },
        { "second top-level value", "{} {}", 8, false },
        { "lone number", "42", 8, true },
        { "lone string", "\"text\"", 8, true },
        { "ill-formed UTF-8 in a string", "[\"\xC3\x28\"]", 8, false },
        { "empty text", "", 8, false },
        { "whitespace only", "  ", 8, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (accepted (c.text, 1024, c.maxDepth), c.accepted) << c.name;
}

TEST (StrictJson, ByteLimitIsInclusiveAndLimitsOfZeroRejectEverything)
{
    // The text is 15 bytes long: a limit of 15 accepts it and 14 refuses it.
    const std::string text = R"({"key":"value"})";
    EXPECT_TRUE (accepted (text, text.size(), 8));
    EXPECT_FALSE (accepted (text, text.size() - 1, 8));
    EXPECT_FALSE (accepted (text, 0, 8));
    EXPECT_FALSE (accepted (text, 1024, 0));
    EXPECT_FALSE (accepted (text, 1024, -1));
}

TEST (StrictJson, NumbersKeepTheirKinds)
{
    EXPECT_TRUE (parseHardened ("7", 16, 1).is_number_unsigned());
    EXPECT_TRUE (parseHardened ("-7", 16, 1).is_number_integer());
    // The library's is_number_integer is also true for unsigned values, so this second check is
    // what shows that -7 is held as signed.
    EXPECT_FALSE (parseHardened ("-7", 16, 1).is_number_unsigned());
    EXPECT_TRUE (parseHardened ("7.5", 16, 1).is_number_float());
    EXPECT_TRUE (parseHardened ("1e3", 16, 1).is_number_float());
    // Twenty digits exceed the largest 64-bit unsigned value, 18446744073709551615, so the number
    // falls back to floating point. The text is also longer than 16 bytes, hence the limit of 32.
    EXPECT_TRUE (parseHardened ("99999999999999999999", 32, 1).is_number_float());
}

// Counts nesting the way the parser's limit does: a scalar or an empty container is 0, and any
// other container is one more than its deepest member. For {"a":{"b":1}} the inner object gives 1
// and the outer one 2.
int depthOf (const nlohmann::json& value)
{
    int deepest = 0;
    if (value.is_structured())
        for (const auto& member : value)
            deepest = std::max (deepest, 1 + depthOf (member));
    return deepest;
}

TEST (StrictJson, MutatedFeedsNeverThrowAndWhatPassesKeepsTheLimits)
{
    // The feed is 128 bytes long, so a few inserted slices can carry it past the limit of 160 and
    // the byte limit is exercised too.
    const std::string feed = R"({"schemaVersion":1,"items":[{"id":"a-1","title":"T\u00e9","tags":["x",{"k":[1,2.5,-3,true,null]}]}],"more":{"a":{"b":{"c":{}}}}})";
    constexpr std::size_t maxBytes = 160;
    constexpr int maxDepth = 4;
    const std::string alphabet = "{}[]\",:\\0123456789eE.-+tfnul \x00\xEF\xBB\xBF\xC3\xFF/*";

    // The fixed seed makes a failing round repeatable.
    std::mt19937 random (1234);
    for (int round = 0; round < 20000; ++round)
    {
        auto text = feed;
        const int edits = 1 + static_cast<int> (random() % 6);
        for (int e = 0; e < edits; ++e)
        {
            // The position may equal the size, which lets an insertion append. Erasing and
            // overwriting need an existing byte, so those two cases check the position first and
            // otherwise leave the text alone.
            const auto where = random() % (text.size() + 1);
            const auto letter = alphabet[random() % alphabet.size()];
            switch (random() % 4)
            {
                case 0: text.insert (where, 1, letter); break;
                case 1:
                    if (where < text.size())
                        text.erase (where, 1);
                    break;
                case 2:
                    if (where < text.size())
                        text[where] = letter;
                    break;
                // Copies up to 23 bytes of the text to another place, which can duplicate keys,
                // brackets or whole members. The modulo by the size is defined because at most six
                // single-byte erasures cannot empty the feed.
                default: text.insert (where, text.substr (random() % text.size(), random() % 24)); break;
            }
        }

        // Declared outside the assertion so that the value assigned inside the macro can be
        // examined afterwards.
        nlohmann::json parsed;
        ASSERT_NO_THROW (parsed = parseHardened (text, maxBytes, maxDepth)) << text;
        if (! parsed.is_discarded())
        {
            EXPECT_LE (text.size(), maxBytes);
            EXPECT_LE (depthOf (parsed), maxDepth) << text;
            // JSON allows U+0000 in a string only in its escaped form, so a text that passed holds
            // no raw NUL byte.
            EXPECT_EQ (text.find ('\0'), std::string::npos);
        }
    }
}

TEST (StrictJson, HasOnlyKeysComparesExactly)
{
    const auto object = nlohmann::json::parse (R"({"a":1,"b":2})");
    // The list names the keys that are allowed, not required: the absent "c" does no harm.
    EXPECT_TRUE (vyr::json::hasOnlyKeys (object, { "a", "b", "c" }));
    EXPECT_FALSE (vyr::json::hasOnlyKeys (object, { "a" }));
    EXPECT_FALSE (vyr::json::hasOnlyKeys (object, { "A", "b" }));
    EXPECT_FALSE (vyr::json::hasOnlyKeys (object, {}));
    // With nothing allowed, only an object without members passes.
    EXPECT_TRUE (vyr::json::hasOnlyKeys (nlohmann::json::object(), {}));
}

TEST (WellFormedUrl, AcceptsPlainHostsAndRejectsTricks)
{
    const std::pair<const char*, bool> cases[] = {
        { "https://example.com/feed.json", true },
        { "HTTPS://EXAMPLE.COM/", true },
        { "http://example.com", true },
        { "ftp://example.com/", false },
        { "example.com/feed", false },
        { "https://", false },
        { "https:///path", false },
        { "https://user@example.com/", false },
        { "https://example.com/a b", false },
        { "https://example.com/\x7f", false },
        { "https://exa\\mple.com/", false },
        { "https://ex\xC3\xA4mple.com/", false },
        { "https://example.com/\xC3\xA4", true },
        { "https://-.-./", false },
        { "https://1.2.3/", false },
        { "https://1.2.3.256/", false },
        { "https://1.2.3.4/", true },
        { "https://01.2.3.4:8080/", true },
        { "https://example.com:65536/", false },
        { "https://example.com:65535/", true },
        { "https://example.com:0/", true },
        { "https://example.com:/", true },
        { "https://example.com:123456/", false },
        { "https://example.com:8a/", false },
        { "https://example.com:1:2/", false },
        { "https://[::1]:8080/", true },
        { "https://[::1]", true },
        { "https://[]/", false },
        { "https://[::1/", false },
        { "https://[::1]x/", false },
        { "https://[::g]/", false },
        { "https://my_host.example/", true },
        { "https://a..b/", true },
        { "https://example.com./", true },
        { "https://example.com?q", true },
        { "https://example.com#f", true },
    };
    for (const auto& [url, expected] : cases)
        EXPECT_EQ (vyr::isWellFormedUrl (url), expected) << url;
}
} // namespace
