/*
 * Pins how parseJsonText turns JSON text into juce::var: correctly rounded doubles, integer
 * widths, escapes, member order, and error messages with line and column. Doubles are mostly
 * compared by their bits, since an ordinary comparison misses a lost sign on zero. The last test
 * runs the whole path, from project.json text to a bundle, to a saved container and back, and
 * feeds each decoded bundle into the next of five saves, so that a change in the last bit would
 * show as changed bytes.
 */
#include "project/format/JsonTextReader.h"
#include "project/ContainerTestSupport.h"
#include "project/format/ContainerReader.h"
#include "project/format/ProjectContainer.h"
#include "project/format/ProjectManifest.h"
#include "project/format/StateTreeJson.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>

using namespace tulo::project;
using namespace tulo;

namespace
{
// An entry becomes a pad property in the round-trip test, with name as its JSON key. Whole values
// keep a ".0", as in 26040.0, because without it the reader would give back an integer.
// twoTo53PlusOne already holds 2^53: the sum lies midway between two doubles and the cast rounds
// to the even one.
struct AwkwardDouble
{
    const char* name;
    double value;
    const char* written; // the writer's text of it
};

/** Doubles a reader that is not correctly rounded gets wrong, and the edges of the format. */
const AwkwardDouble awkwardDoubles[] = {
    { "oneIn255AsFloat", 0.0039215688593685627, "0.0039215688593685627" },
    { "third", 1.0 / 3.0, "0.33333333333333331" },
    { "tenth", 0.1, "0.10000000000000001" },
    { "twoTo53PlusOne", static_cast<double> ((1LL << 53) + 1), "9007199254740992.0" },
    { "negativeZero", -0.0, "-0.0" },
    { "largest", DBL_MAX, "1.7976931348623157e+308" },
    { "smallestNormal", DBL_MIN, "2.2250738585072014e-308" },
    { "largestSubnormal", std::nextafter (DBL_MIN, 0.0), "2.2250738585072009e-308" },
    { "smallestSubnormal", std::numeric_limits<double>::denorm_min(), "4.9406564584124654e-324" },
    { "rate", 26040.0, "26040.0" },
    { "big", 1e21, "1e+21" },
};

// Unlike ==, this tells -0.0 from 0.0, and it still sees a subnormal as itself where the processor
// has been set to treat subnormals as zero.
std::uint64_t bitsOf (double value) { return std::bit_cast<std::uint64_t> (value); }

juce::var parsed (const juce::String& text)
{
    juce::var value;
    const auto result = parseJsonText (text, value);
    EXPECT_TRUE (result.wasOk()) << text << ": " << result.getErrorMessage();
    return value;
}

/** The project.json of a saved container, as bytes. */
juce::MemoryBlock manifestBytes (const juce::MemoryBlock& container)
{
    juce::MemoryInputStream stream (container, false);
    juce::ZipFile zip (stream);
    juce::MemoryBlock bytes;
    if (const auto* entry = zip.getEntry ("project.json"))
    {
        std::unique_ptr<juce::InputStream> in (zip.createStreamForEntry (*entry));
        if (in != nullptr)
            in->readIntoMemoryBlock (bytes);
    }
    // Empty if the entry is missing or cannot be opened, which a caller must check before it
    // compares two results.
    return bytes;
}
} // namespace

TEST (JsonTextReader, NumbersReadCorrectlyRounded)
{
    struct Case
    {
        const char* text;
        double value;
    };
    // Half of the smallest subnormal is about 2.47032822920623272e-324, so the text with 328
    // rounds up to that subnormal and the one with 327 rounds down to zero. 9007199254740993 is
    // exactly midway between two doubles and goes to the even one, 9007199254740992. Exponents out
    // of range give infinity or zero, not a parse error.
    const Case cases[] = {
        { "0.0039215688593685627", 0.0039215688593685627 },
        // The shortest texts, and long ones past 17 digits that must round, not truncate.
        { "5e-324", std::numeric_limits<double>::denorm_min() },
        { "2.4703282292062328e-324", std::numeric_limits<double>::denorm_min() },
        { "2.4703282292062327e-324", 0.0 },
        { "0.1000000000000000055511151231257827", 0.1 },
        { "0.33333333333333331482961625624739", 1.0 / 3.0 },
        { "9007199254740993.0", 9007199254740992.0 },
        { "1.7976931348623157e308", DBL_MAX },
        { "1e400", std::numeric_limits<double>::infinity() },
        { "-1e400", -std::numeric_limits<double>::infinity() },
        { "1e-400", 0.0 },
        { "-0.0", -0.0 },
        { "- 2.5", -2.5 }, // the framework's parser allows a blank after the sign
        { "12E+2", 1200.0 },
    };
    for (const auto& c : cases)
    {
        const auto value = parsed (juce::String ("[") + c.text + "]")[0];
        // A fraction or an exponent makes a number a double even when it is whole: 12E+2 must not
        // come back as the integer 1200.
        EXPECT_TRUE (value.isDouble()) << c.text;
        EXPECT_EQ (bitsOf (static_cast<double> (value)), bitsOf (c.value)) << c.text;
    }
}

TEST (JsonTextReader, IntegersAre32BitWhenTheyFitAnd64BitOtherwise)
{
    // 2147483648 is one past int and becomes int64; the last number, 2^64, fits neither. The
    // smallest int64 has a magnitude one larger than the largest, so a reader that collects the
    // digits in a positive int64 and negates afterwards would overflow on it.
    const auto list = parsed ("[0, -7, 2147483647, -2147483648, 2147483648, 9223372036854775807, -9223372036854775808, 18446744073709551616]");
    EXPECT_TRUE (list[0].isInt());
    EXPECT_EQ (static_cast<int> (list[1]), -7);
    EXPECT_TRUE (list[2].isInt());
    EXPECT_TRUE (list[3].isInt());
    EXPECT_EQ (static_cast<int> (list[3]), std::numeric_limits<int>::min());
    EXPECT_TRUE (list[4].isInt64());
    EXPECT_EQ (static_cast<juce::int64> (list[5]), std::numeric_limits<juce::int64>::max());
    EXPECT_EQ (static_cast<juce::int64> (list[6]), std::numeric_limits<juce::int64>::min());
    EXPECT_TRUE (list[7].isDouble()); // past 64 bits: the nearest double
    EXPECT_EQ (static_cast<double> (list[7]), 18446744073709551616.0);
}

TEST (JsonTextReader, ReadsWhatTheFrameworkParserReads)
{
    const auto value = parsed (R"({"z": "q\"\\\/\t\n\u00e9\ud83c\udfb5\ud800", "a": 'single', "list": [true, null, []], "empty": {}})");
    ASSERT_TRUE (value.isObject());
    auto* object = value.getDynamicObject();
    const auto& props = object->getProperties();
    ASSERT_EQ (props.size(), 4);
    EXPECT_EQ (props.getName (0).toString(), "z"); // member order as written
    EXPECT_EQ (props.getName (1).toString(), "a");
    EXPECT_EQ (value["z"].toString(), juce::String::fromUTF8 ("q\"\\/\t\n\xc3\xa9\xf0\x9f\x8e\xb5\xef\xbf\xbd"));
    EXPECT_EQ (value["a"].toString(), "single");
    EXPECT_TRUE (value["list"][0].isBool());
    EXPECT_TRUE (value["list"][1].isVoid());
    EXPECT_EQ (value["list"][2].size(), 0);
    EXPECT_EQ (value["empty"].getDynamicObject()->getProperties().size(), 0);

    // Starts as 5 so that a void result proves the parser replaced it. Blank text counts as
    // success.
    juce::var none { 5 };
    EXPECT_TRUE (parseJsonText (" \n ", none).wasOk());
    EXPECT_TRUE (none.isVoid());
}

TEST (JsonTextReader, FailuresSayWhereInTheFrameworksForm)
{
    struct Case
    {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        { "{\"a\": 1,\n  \"b\" 2}", "2:7: error: Expected ':'" },
        { "[1 2]", "1:4: error: Expected ',' or ']'" },
        { "[1.5x]", "1:5: error: Syntax error in number" },
        { "[1e]", "1:4: error: Syntax error in number" },
        { "[\"open", "1:7: error: Unexpected EOF in string constant" },
        { "[\"\\u12g4\"]", "1:4: error: Syntax error in unicode escape sequence" },
        { "{\"a\": tru}", "1:7: error: Syntax error" },
        { "7", "1:1: error: Expected '{' or '['" },
    };
    for (const auto& c : cases)
    {
        juce::var value { 3 };
        const auto result = parseJsonText (c.text, value);
        EXPECT_TRUE (result.failed()) << c.text;
        EXPECT_EQ (result.getErrorMessage(), c.message) << c.text;
    }
}

TEST (JsonTextReader, ProjectDoublesKeepTheirBytesThroughFiveOpenAndSaveCycles)
{
    // The first open is of a file as another writer left it: the drifting volume and the
    // awkward doubles in texts of their own.
    juce::String props = "\"index\": 0, \"volume\": 0.0039215688593685627";
    for (const auto& d : awkwardDoubles)
        props << ", \"" << d.name << "\": " << d.written;
    // Kept out of the table because its text changes: the writer gives this value 17 digits, as in
    // smallestSubnormal.
    props << ", \"shortSubnormal\": 5e-324";
    const auto text = juce::String (R"({"format": "tulo-project", "formatVersion": 4, "minReaderVersion": 4,
        "app": {"name": "daw-Tulo", "version": "3.0.0", "build": ""}, "name": "drift", "createdAt": "", "modifiedAt": "",
        "embedSettings": false, "engineRate": 26040.0, "pads": [],
        "state": {"type": "projectState", "props": {}, "children": [
          {"type": "pads", "props": {"activeBank": 0}, "children": [
            {"type": "bank", "props": {"bankIndex": 0}, "children": [
              {"type": "pad", "props": {)")
                      + props + "}, \"children\": []}]}]}]}}";

    // As a thread that ran audio code may be left: subnormals flushed to zero.
    const juce::ScopedNoDenormals flushing;
    // The flushing stays in force to the end of the test, so reading, saving and decoding all run
    // under it. Code that builds a subnormal by floating-point arithmetic would get zero here.
    ProjectBundle bundle;
    const auto opened = readProjectJson (text, bundle);
    ASSERT_TRUE (opened.ok) << opened.message;

    auto padOf = [] (const ProjectBundle& b)
    { return b.state.getChildWithName ("pads").getChildWithName ("bank").getChildWithName ("pad"); };

    juce::MemoryBlock firstSave;
    for (int cycle = 0; cycle < 5; ++cycle)
    {
        juce::MemoryBlock container;
        const auto saved = encodeBundleToMemory (bundle, container);
        ASSERT_TRUE (saved.ok) << saved.message;
        const auto manifest = manifestBytes (container);
        // Two empty blocks would compare equal, so a missing project.json has to stop the test
        // here.
        ASSERT_GT (manifest.getSize(), 0u);
        // The first save is the reference, not the input text, because the input spells a value in
        // another form.
        if (cycle == 0)
            firstSave = manifest;
        EXPECT_EQ (manifest, firstSave) << "cycle " << cycle;

        ProjectBundle back;
        const auto read = decodeBundleBytes (back, container.getData(), container.getSize(), nullptr);
        ASSERT_TRUE (read.ok) << read.message;
        const auto pad = padOf (back);
        EXPECT_EQ (bitsOf (pad["volume"]), bitsOf (0.0039215688593685627)) << "cycle " << cycle;
        EXPECT_EQ (bitsOf (pad["shortSubnormal"]), bitsOf (std::numeric_limits<double>::denorm_min())) << "cycle " << cycle;
        for (const auto& d : awkwardDoubles)
            EXPECT_EQ (bitsOf (pad[d.name]), bitsOf (d.value)) << d.name << ", cycle " << cycle;
        bundle = std::move (back);
    }

    // The saved text holds each value in the writer's one form.
    const auto saved = firstSave.toString();
    EXPECT_TRUE (saved.contains ("\"volume\": 0.0039215688593685627,"));
    for (const auto& d : awkwardDoubles)
        EXPECT_TRUE (saved.contains (juce::String ("\"") + d.name + "\": " + d.written)) << d.name;
}
