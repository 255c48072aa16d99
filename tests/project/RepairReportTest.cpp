/*
 * Checks how damaged project values are read, limited and logged. Texts and juce::var values
 * become a finite double or a saturated 32 bit integer. The property rules change a
 * juce::ValueTree in place and append lines to the RepairReport passed in, so the tests compare
 * both the tree and the exact wording.
 */
#include "project/format/RepairReport.h"
#include "state/Identifiers.h"

#include <gtest/gtest.h>

#include <limits>

using namespace tulo::project;
namespace ids = tulo::ids;

namespace
{
// Space is reserved up front, one byte per character plus one, so 100000 appends need not keep
// growing the buffer.
juce::String longText (juce::String unit, int count)
{
    juce::String text;
    text.preallocateBytes (static_cast<size_t> (count * unit.length() + 1));
    for (int i = 0; i < count; ++i)
        text << unit;
    return text;
}
} // namespace

TEST (RepairReport, ReportLinesPrintRealsAsSixSignificantDigits)
{
    EXPECT_EQ (realText (400.0), "400");
    EXPECT_EQ (realText (0.5), "0.5");
    EXPECT_EQ (realText (1e6), "1e+06");
    EXPECT_EQ (realText (-55.0), "-55");
    EXPECT_EQ (realText (2.5e10), "2.5e+10");
}

// Acceptance is looser than a number grammar: "1-2" passes and gives its leading 1, and "e" passes
// with 0, while "12 bars" is refused outright. Booleans, void and arrays are refused too, so true
// does not become 1 here.
TEST (RepairReport, ReadFiniteNumberAcceptsNumbersAndPlainNumberTexts)
{
    struct Case
    {
        juce::var value;
        bool reads;
        double number;
    };
    const Case cases[] = {
        { 7, true, 7.0 },
        { juce::int64 { 1 } << 40, true, 1099511627776.0 },
        { 0.25, true, 0.25 },
        { " 12.5 ", true, 12.5 },
        { "1e3", true, 1000.0 },
        { "-2.5E-1", true, -0.25 },
        { "1-2", true, 1.0 },
        { "e", true, 0.0 },
        { "12 bars", false, 0.0 },
        { "", false, 0.0 },
        { "   ", false, 0.0 },
        { "inf", false, 0.0 },
        { "nan", false, 0.0 },
        { "1e400", false, 0.0 },
        { std::numeric_limits<double>::quiet_NaN(), false, 0.0 },
        { std::numeric_limits<double>::infinity(), false, 0.0 },
        { true, false, 0.0 },
        { juce::var(), false, 0.0 },
        { juce::var (juce::Array<juce::var> { 1 }), false, 0.0 },
    };

    for (const auto& c : cases)
    {
        // The value -99 appears nowhere in the table, so a refused read that still wrote 0 to its
        // output would show up.
        double number = -99.0;
        EXPECT_EQ (readFiniteNumber (c.value, number), c.reads) << c.value.toString();
        EXPECT_EQ (number, c.reads ? c.number : -99.0) << c.value.toString();
    }
}

TEST (RepairReport, ReadFiniteNumberReadsHugeDigitTextsByTheirMagnitude)
{
    double number = 0.0;
    EXPECT_FALSE (readFiniteNumber (longText ("9", 100000), number)) << "10^100000 is no finite double";

    // Underflow counts as success: the value is too small for a double and reads as 0, while the
    // overflow above is refused.
    ASSERT_TRUE (readFiniteNumber ("0." + longText ("0", 100000) + "1", number));
    EXPECT_EQ (number, 0.0);

    ASSERT_TRUE (readFiniteNumber ("1" + longText ("0", 300), number));
    EXPECT_DOUBLE_EQ (number, 1e300);

    // The exponent alone has 1000 digits, far more than an int holds, and must still count as
    // hugely negative instead of wrapping round.
    ASSERT_TRUE (readFiniteNumber ("1e-" + longText ("9", 1000), number));
    EXPECT_EQ (number, 0.0);
}

TEST (RepairReport, IntegersSaturateInsteadOfCasting)
{
    // 2.5e10 is beyond the int range, where a plain cast is undefined behaviour, so the result
    // stops at the nearest limit. NaN has no nearest limit and gives 0.
    EXPECT_EQ (saturateToInt32 (2.5e10), 2147483647);
    EXPECT_EQ (saturateToInt32 (-1e300), -2147483647 - 1);
    EXPECT_EQ (saturateToInt32 (std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ (saturateToInt32 (-40.7), -40);
    EXPECT_EQ (varToInt32 (juce::var (1e12)), 2147483647);
    EXPECT_EQ (varToInt32 (juce::var (juce::int64 { -1 } << 40)), -2147483647 - 1);
    // Integer reading is more lenient than readFiniteNumber: it takes the leading -12 and ignores
    // the rest, and true counts as 1.
    EXPECT_EQ (varToInt32 (juce::var ("  -12abc")), -12);
    EXPECT_EQ (varToInt32 (juce::var (true)), 1);
    EXPECT_EQ (leadingInteger (longText ("9", 100000)), 2147483647);
    EXPECT_EQ (leadingInteger ("x5"), 0);
}

TEST (RepairReport, RequireNumberRemovesWhatIsNoNumberAndKeepsStoredForms)
{
    juce::ValueTree node ("pad", { { "pitch", "  3 " }, { "volume", "loud" }, { "pan", true } });
    RepairReport report;
    for (const auto* property : { &ids::pitch, &ids::volume, &ids::pan, &ids::startPoint })
        requireNumber (node, *property, "p", report);

    // A readable text is kept as it is, spaces included, and not rewritten as the number 3.
    EXPECT_EQ (node.getProperty (ids::pitch), juce::var ("  3 "));
    EXPECT_FALSE (node.hasProperty (ids::volume));
    EXPECT_FALSE (node.hasProperty (ids::pan));
    EXPECT_EQ (report.lines,
               juce::StringArray ({ "p/volume: non-numeric or non-finite -> default", "p/pan: non-numeric or non-finite -> default" }));
    // Removing an unreadable property counts as a fix, not as a drop.
    EXPECT_EQ (report.fixedCount, 2);
    EXPECT_EQ (report.droppedCount, 0);
}

TEST (RepairReport, ClampRealLimitsAndKeepsValuesInside)
{
    juce::ValueTree node ("turntable",
                          { { "crossfaderPosition", 1.5 }, { "eqCh1Low", -0.5 }, { "eqCh0Hi", "0.5" }, { "eqCh0Mid", "nan" }, { "eqCh1Hi", 1e300 } });
    RepairReport report;
    for (const auto* property : { &ids::crossfaderPosition, &ids::eqCh1Low, &ids::eqCh0Hi, &ids::eqCh0Mid, &ids::eqCh1Hi, &ids::eqCh1Mid })
        clampRealProperty (node, *property, 0.0, 1.0, "turntable", report);

    // Lines come in call order. eqCh0Hi is in range and eqCh1Mid is absent, so six calls give four
    // lines.
    EXPECT_EQ (report.lines,
               juce::StringArray ({ "turntable/crossfaderPosition: 1.5 -> 1",
                                    "turntable/eqCh1Low: -0.5 -> 0",
                                    "turntable/eqCh0Mid: non-numeric or non-finite -> default",
                                    "turntable/eqCh1Hi: 1e+300 -> 1" }));
    EXPECT_TRUE (node.getProperty (ids::crossfaderPosition).isDouble());
    EXPECT_EQ (node.getProperty (ids::eqCh0Hi), juce::var ("0.5")) << "a value inside keeps its stored form";
    EXPECT_FALSE (node.hasProperty (ids::eqCh0Mid));
}

TEST (RepairReport, ClampIntTruncatesSaturatesAndStoresIntegers)
{
    struct Case
    {
        juce::var stored;
        int low, high;
        juce::var expected; // void: removed
        juce::String line; // empty: no line
    };
    // The value is truncated and saturated before the limits apply, and the line shows that
    // intermediate integer: 40.7 becomes 40, then 32, logged as "40 -> 32", and 2.5e10 is logged
    // as 2147483647. "7" and 7.0 turn into the integer 7 without a line.
    const Case cases[] = {
        { "7", 0, 31, 7, {} },
        { 7.0, 0, 31, 7, {} },
        { juce::int64 { 9 }, 0, 31, 9, {} },
        { 2.5e10, 0, 31, 31, "n/v: 2147483647 -> 31" },
        { 40.7, 1, 32, 32, "n/v: 40 -> 32" },
        { -1e300, 1, 32, 1, "n/v: -2147483648 -> 1" },
        { 2147483647, 1, 32, 32, "n/v: 2147483647 -> 32" },
        { "nan", 1, 32, juce::var(), "n/v: non-numeric or non-finite -> default" },
        { true, 1, 32, juce::var(), "n/v: non-numeric or non-finite -> default" },
    };

    const juce::Identifier v ("v");
    for (const auto& c : cases)
    {
        juce::ValueTree node ("n", { { v, c.stored } });
        RepairReport report;
        clampIntProperty (node, v, c.low, c.high, "n", report);

        EXPECT_EQ (node.getProperty (v), c.expected) << c.stored.toString();
        if (! c.expected.isVoid())
        {
            // juce::var equality holds across number types, so a stored 7.0 would also match the
            // expected 7. The type check shows that the stored form changed.
            EXPECT_TRUE (node.getProperty (v).isInt()) << c.stored.toString();
        }
        EXPECT_EQ (report.lines, c.line.isEmpty() ? juce::StringArray() : juce::StringArray (c.line)) << c.stored.toString();
        EXPECT_EQ (report.fixedCount, c.line.isEmpty() ? 0 : 1);
    }
}

TEST (RepairReport, ValueRulesLeaveAbsentPropertiesAlone)
{
    juce::ValueTree node ("n");
    RepairReport report;
    requireNumber (node, ids::pitch, "n", report);
    clampRealProperty (node, ids::pitch, 0.0, 1.0, "n", report);
    clampIntProperty (node, ids::pitch, 0, 1, "n", report);
    EXPECT_EQ (node.getNumProperties(), 0);
    EXPECT_TRUE (report.lines.isEmpty());
}

// wetDry is limited first and then forced for reverbs, and that order decides the lines. Child 1
// goes from 3 to 1 and needs no forcing, while child 4 loses its "nan" and is then set to 1.0,
// which gives two lines.
TEST (RepairReport, EffectSlotsKeepWetDryInRangeAndReverbsFullyWet)
{
    juce::ValueTree chain ("effectChain",
                           {},
                           { juce::ValueTree ("effectSlot", { { "effectType", "reverb" } }),
                             juce::ValueTree ("effectSlot", { { "effectType", "reverb" }, { "wetDry", 3 } }),
                             juce::ValueTree ("effectParams"),
                             juce::ValueTree ("effectSlot", { { "effectType", "Reverb" }, { "wetDry", -1 } }),
                             juce::ValueTree ("effectSlot", { { "effectType", "reverb" }, { "wetDry", "nan" } }),
                             juce::ValueTree ("effectSlot", { { "effectType", "reverb" }, { "wetDry", 1 } }) });
    RepairReport report;
    repairEffectChain (chain, "masterEffects", report);

    // The index counts all children, so effectParams at 2 makes the next slot number 3. That slot
    // says "Reverb" with a capital, is not matched as a reverb and stays at 0.
    EXPECT_EQ (report.lines,
               juce::StringArray ({ "masterEffects/effectSlot[0]: reverb wetDry forced to 1.0",
                                    "masterEffects/effectSlot[1]/wetDry: 3 -> 1",
                                    "masterEffects/effectSlot[3]/wetDry: -1 -> 0",
                                    "masterEffects/effectSlot[4]/wetDry: non-numeric or non-finite -> default",
                                    "masterEffects/effectSlot[4]: reverb wetDry forced to 1.0" }));
    for (int i : { 0, 1, 4, 5 })
        EXPECT_EQ (static_cast<double> (chain.getChild (i).getProperty (ids::wetDry)), 1.0) << i;
    EXPECT_EQ (static_cast<double> (chain.getChild (3).getProperty (ids::wetDry)), 0.0);

    RepairReport none;
    repairEffectChain (juce::ValueTree(), "masterEffects", none);
    EXPECT_TRUE (none.lines.isEmpty());
}
