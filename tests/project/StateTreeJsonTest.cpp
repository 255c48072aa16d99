/*
 * Pins the exact JSON text for state trees and checks the way back. encodeTreeToJson turns a tree
 * into nodes with type, props and children, writeJsonText prints them compact or indented, and
 * decodeTreeFromJson rebuilds a tree from parsed JSON. Binary values travel as an object whose
 * single key is $b64. One sample tree feeds both byte-exact tests and the round trip, so a change
 * to it has to be repeated in both expected texts.
 */
#include "project/format/StateTreeJson.h"

#include <gtest/gtest.h>

#include <limits>

using namespace tulo::project;

namespace
{
// The order of the properties matters: the expected texts and the getPropertyName (0) check follow
// it.
juce::ValueTree everyKindTree()
{
    juce::ValueTree root ("projectState");
    // A whole double has to print as 26040.0; without the fraction it would be read back as an
    // integer.
    root.setProperty ("rate", 26040.0, nullptr);
    // Printed with 17 significant digits, which is enough to get the identical double back.
    root.setProperty ("tenth", 0.1, nullptr);
    root.setProperty ("big", 1e21, nullptr);
    root.setProperty ("nan", std::numeric_limits<double>::quiet_NaN(), nullptr);
    // Too large for 32 bits, so it has to survive as an int64.
    root.setProperty ("wide", static_cast<juce::int64> (5000000000), nullptr);
    root.setProperty ("count", -7, nullptr);
    root.setProperty ("on", true, nullptr);
    root.setProperty ("text", juce::String::fromUTF8 ("a\tb\x01\xc3\xa9/\"q\""), nullptr);
    const unsigned char bytes[] = { 1, 2, 3 };
    root.setProperty ("blob", juce::var (juce::MemoryBlock (bytes, sizeof (bytes))), nullptr);
    root.setProperty ("list", juce::Array<juce::var> { 1, juce::Array<juce::var> { 2.5, "x" } }, nullptr);
    root.appendChild (juce::ValueTree ("pad"), nullptr);
    return root;
}

// The plain const char* constructor of juce::String is meant for ASCII, so literals with higher
// bytes go through fromUTF8.
juce::String utf8 (const char* text) { return juce::String::fromUTF8 (text); }
} // namespace

TEST (StateTreeJson, CompactTextIsByteExact)
{
    const auto text = writeJsonText (encodeTreeToJson (everyKindTree()), false);
    // The middle piece is an ordinary literal because \x escapes are not processed inside a raw
    // string.
    EXPECT_EQ (text, utf8 (R"({"type":"projectState","props":{"rate":26040.0,"tenth":0.10000000000000001,"big":1e+21,)"
                           R"("nan":null,"wide":5000000000,"count":-7,"on":true,"text":"a\tb\u0001)"
                           "\xc3\xa9"
                           R"(/\"q\"",)"
                           R"("blob":{"$b64":"AQID"},"list":[1,[2.5,"x"]]},"children":[{"type":"pad","props":{},"children":[]}]})"));
}

TEST (StateTreeJson, IndentedTextIsByteExact)
{
    const auto text = writeJsonText (encodeTreeToJson (everyKindTree()), true);
    EXPECT_EQ (text, utf8 ("{\n"
                           "  \"type\": \"projectState\",\n"
                           "  \"props\": {\n"
                           "    \"rate\": 26040.0,\n"
                           "    \"tenth\": 0.10000000000000001,\n"
                           "    \"big\": 1e+21,\n"
                           "    \"nan\": null,\n"
                           "    \"wide\": 5000000000,\n"
                           "    \"count\": -7,\n"
                           "    \"on\": true,\n"
                           "    \"text\": \"a\\tb\\u0001\xc3\xa9/\\\"q\\\"\",\n"
                           "    \"blob\": {\n"
                           "      \"$b64\": \"AQID\"\n"
                           "    },\n"
                           "    \"list\": [\n"
                           "      1,\n"
                           "      [\n"
                           "        2.5,\n"
                           "        \"x\"\n"
                           "      ]\n"
                           "    ]\n"
                           "  },\n"
                           "  \"children\": [\n"
                           "    {\n"
                           "      \"type\": \"pad\",\n"
                           "      \"props\": {},\n"
                           "      \"children\": []\n"
                           "    }\n"
                           "  ]\n"
                           "}"));
}

TEST (StateTreeJson, WriteReadWriteGivesTheSameBytesAndValues)
{
    for (const auto indented : { false, true })
    {
        const auto first = writeJsonText (encodeTreeToJson (everyKindTree()), indented);
        const auto tree = decodeTreeFromJson (juce::JSON::parse (first));
        ASSERT_TRUE (tree.isValid());
        // For this to hold, the NaN property, void after reading, has to print as null again.
        EXPECT_EQ (writeJsonText (encodeTreeToJson (tree), indented), first);

        EXPECT_TRUE (tree["nan"].isVoid()); // NaN was written as null
        EXPECT_TRUE (tree["wide"].isInt64());
        EXPECT_EQ (static_cast<juce::int64> (tree["wide"]), 5000000000);
        EXPECT_TRUE (tree["rate"].isDouble());
        EXPECT_EQ (static_cast<double> (tree["tenth"]), 0.1);
        ASSERT_NE (tree["blob"].getBinaryData(), nullptr);
        EXPECT_EQ (tree["blob"].getBinaryData()->getSize(), 3u);
        EXPECT_EQ (tree.getPropertyName (0).toString(), "rate"); // order survives
        EXPECT_EQ (tree.getChild (0).getType().toString(), "pad");
    }
}

TEST (StateTreeJson, MalformedSurrogatesAndBadBytesAreWrittenAsReplacementCharacters)
{
    // A string built from bytes that are not valid UTF-8 must not reach the file as such.
    juce::MemoryOutputStream out;
    // \xed\xa0\x80 encodes a lone surrogate and \xff cannot occur in UTF-8. The three surrogate
    // bytes give one replacement character, not three.
    writeJsonString (out, juce::String (juce::CharPointer_UTF8 ("x\xed\xa0\x80y\xffz")));
    const auto written = out.toString();
    EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (static_cast<const char*> (out.getData()), static_cast<int> (out.getDataSize())));
    EXPECT_EQ (written, utf8 ("\"x\xef\xbf\xbdy\xef\xbf\xbdz\""));
}

TEST (StateTreeJson, Base64WrappersDecodeStrictly)
{
    auto wrapper = [] (const juce::String& text)
    {
        auto* object = new juce::DynamicObject();
        object->setProperty ("$b64", text);
        // The var holds a counted reference, so the object made with new is freed along with the
        // last var that refers to it.
        return juce::var (object);
    };

    struct Case
    {
        const char* text;
        std::vector<unsigned char> bytes;
    };
    // Malformed text yields an empty block that is still binary, so it looks the same as a valid
    // empty one. In "AQI=" one padding sign takes one byte off the group's three, leaving two.
    const Case cases[] = {
        { "AQID", { 1, 2, 3 } },
        { "AQI=", { 1, 2 } },
        { "AQ==", { 1 } },
        { "", {} },
        { "AQIDB", {} }, // five characters: no group of four
        { "AQ=D", {} }, // padding inside
        { "=QID", {} },
        { "AQ==AQID", {} }, // padding before the end
        { "AQ ID", {} },
    };

    for (const auto& c : cases)
    {
        const auto value = unwrapIfBase64 (wrapper (c.text));
        ASSERT_NE (value.getBinaryData(), nullptr) << c.text;
        const auto* block = value.getBinaryData();
        EXPECT_EQ (std::vector<unsigned char> (static_cast<const unsigned char*> (block->getData()),
                                               static_cast<const unsigned char*> (block->getData()) + block->getSize()),
                   c.bytes)
            << c.text;
    }

    auto* extra = new juce::DynamicObject();
    extra->setProperty ("$b64", "AQID");
    // A second key makes this an ordinary object, which must pass through instead of losing data.
    extra->setProperty ("more", 1);
    const juce::var notAWrapper (extra);
    EXPECT_FALSE (isBase64Wrapper (notAWrapper));
    EXPECT_TRUE (unwrapIfBase64 (notAWrapper).isObject());
}

TEST (StateTreeJson, DecodingDropsBadChildrenAndRefusesBadRoots)
{
    const auto tree = decodeTreeFromJson (juce::JSON::parse (
        R"({"type":"segments","children":[{"type":"segment","props":{"index":1}},{"type":"bad name"},7,{"type":"seg:2#@$%_-"}]})"));
    ASSERT_TRUE (tree.isValid());
    // Two of four children remain: "bad name" contains a space and 7 is not an object. Their
    // siblings keep their order.
    ASSERT_EQ (tree.getNumChildren(), 2);
    EXPECT_EQ (static_cast<int> (tree.getChild (0)["index"]), 1);
    EXPECT_EQ (tree.getChild (1).getType().toString(), "seg:2#@$%_-");

    // A bad root cannot be skipped like a bad child, so the whole result is an invalid tree. The
    // cases are a missing type, an empty one, one with a non-ASCII letter, and an array.
    for (const auto* text : { R"({"props":{}})", R"({"type":""})", R"({"type":"caf\u00e9"})", "[1]" })
        EXPECT_FALSE (decodeTreeFromJson (juce::JSON::parse (text)).isValid()) << text;
}

TEST (StateTreeJson, EmptyNodesHaveNoBreaksInsideTheirBrackets)
{
    const auto node = encodeTreeToJson (juce::ValueTree ("metadata"));
    EXPECT_EQ (writeJsonText (node, false), R"({"type":"metadata","props":{},"children":[]})");
    EXPECT_EQ (writeJsonText (node, true), "{\n  \"type\": \"metadata\",\n  \"props\": {},\n  \"children\": []\n}");
}
