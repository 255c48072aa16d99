/*
 * Pins down the text form of render keys, a base followed by tokens that each start with '#', and
 * the answers drawn from them. The first tests cover writing, reading and rejecting tokens and
 * splitting a key into base and tokens, with random text as a check that reading is stable. The
 * later ones parse a key and ask about its stretch, gain, make-up, reversal, edit prefix and next
 * resample. Most are tables of keys and expected values, and a failure prints the key it concerns.
 */
#include "sampleproc/RenderVariantKey.h"

#include <gtest/gtest.h>

using tulo::RenderVariantKey;
using Token = RenderVariantKey::Token;
namespace renderKey = tulo::renderKey;

namespace
{
// Without a cycle the value is 0 and the flag beside it false, so a missing cycle and a cycle of 0
// stay distinct.
RenderVariantKey::TimeStretch stretch (int permille, bool s950 = false, std::optional<int> cycle = {}, bool mono = false)
{
    return { permille, s950, cycle.value_or (0), cycle.has_value(), mono };
}

std::vector<Token> tokensOf (const char* key)
{
    return RenderVariantKey::parse (key).tokens;
}
} // namespace

TEST (RenderVariantKey, EveryKindRoundTripsThroughItsText)
{
    struct Case
    {
        Token token;
        const char* text;
    };

    // In a stretch the first letter is the mode, `v` with the S950 flag and `c` without; a later
    // `-c25` is the cycle, and `-m` for mono comes last. `#ts:1000-c-c25` thus has both meanings
    // of c. Resample 0 is written without a number, and 2147483647 is the largest number a token
    // may hold.
    const Case cases[] = {
        { RenderVariantKey::Normalize {}, "#norm" },
        { RenderVariantKey::Reverse {}, "#rev" },
        { RenderVariantKey::InputGain { 12 }, "#ig12" },
        { RenderVariantKey::InputGain { 0 }, "#ig0" },
        { RenderVariantKey::NoMakeup {}, "#nomk" },
        { stretch (1500, true, 25, true), "#ts:1500-v-c25-m" },
        { stretch (2000), "#ts:2000-c" },
        { stretch (1000, false, 25), "#ts:1000-c-c25" },
        { stretch (800, true, {}, true), "#ts:800-v-m" },
        { RenderVariantKey::Truncate { 100, 900 }, "#trunc:100-900" },
        { RenderVariantKey::Trim { 0, 50 }, "#trim:0-50" },
        { RenderVariantKey::Chop { 3, 100, 900 }, "#chop3:100-900" },
        { RenderVariantKey::Resample { 0 }, "#rs" },
        { RenderVariantKey::Resample { 4 }, "#rs4" },
        { RenderVariantKey::InputGain { 2147483647 }, "#ig2147483647" },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (RenderVariantKey::tokenText (c.token), c.text);
        const auto parsed = RenderVariantKey::parseToken (c.text);
        ASSERT_TRUE (parsed.has_value()) << c.text;
        EXPECT_EQ (*parsed, c.token) << c.text;
        // Also checks that the text came back as the same kind of token, not just as one that
        // compares equal.
        EXPECT_EQ (parsed->index(), c.token.index()) << c.text;
    }

    std::vector<Token> all;
    for (const auto& c : cases)
        all.push_back (c.token);

    // One key with all the cases in a row shows that neighbouring tokens do not run into each
    // other and that their order is kept.
    const auto key = RenderVariantKey::join ("stock:kit1/kick", all);
    const auto parsed = RenderVariantKey::parse (key);
    EXPECT_EQ (parsed.base, "stock:kit1/kick");
    EXPECT_EQ (parsed.tokens, all);
    EXPECT_EQ (parsed.toString(), key);
}

TEST (RenderVariantKey, MalformedTokensAreRejected)
{
    // A token has to match from its '#' to its last character: no sign, space, extra text or part
    // left out. Stretch options have a fixed order, so `-m-c25` fails although `-c25-m` is valid.
    // Resample 0 has just the bare spelling, so `#rs0` is refused. Of the large numbers,
    // 4294968296 would wrap to a plausible 1000 and 4294967297 to 1.
    for (const auto* text : { "#ig", "#ig-3", "#ig4x", "#ig 4", "#ig+4", "#ts:1000", "#ts:1000-x", "#ts:1000-v-c", "#ts:1000-v-m-c25",
                              "#ts:-5-c", "#ts:1000-c-m-m", "#ts:", "#trunc:100", "#trunc:-900", "#trunc:100-", "#trim:1-2-3",
                              "#chop:100-900", "#chop3:100", "#chop3", "#chopx:1-2", "#rs0", "#rs00", "#rsx", "#rs-1", "#norm2",
                              "#Rev", "#reverse", "#", "#odd", "norm",
                              // Numbers past 32 bits are no token, whatever wraps to.
                              "#ig2147483648", "#ig99999999999999999999", "#trunc:0-4294967296", "#chop4294967297:0-1",
                              "#ts:4294968296-c", "#rs2147483648" })
        EXPECT_FALSE (RenderVariantKey::parseToken (text).has_value()) << text;
}

TEST (RenderVariantKey, ParseSplitsFromTheRightAndStopsAtTheFirstNonToken)
{
    struct Case
    {
        const char* key;
        const char* base;
        std::vector<Token> tokens;
    };

    // Reading goes from the end and the first piece that is no token closes the base, together
    // with everything before it. In `a#rev#odd#norm` just `#norm` is split off, and the `#rev` in
    // front of `#odd` stays text. That is also how a file name with a '#' in it survives. The base
    // may be empty, and a lone '#' can be part of it.
    const Case cases[] = {
        { "kick.wav#rev#norm", "kick.wav", { RenderVariantKey::Reverse {}, RenderVariantKey::Normalize {} } },
        { "a#rev#odd#norm", "a#rev#odd", { RenderVariantKey::Normalize {} } },
        { "#rev", "", { RenderVariantKey::Reverse {} } },
        { "file:/samples/kick.wav", "file:/samples/kick.wav", {} },
        { "file:/samples/Kick #2.wav", "file:/samples/Kick #2.wav", {} },
        { "file:/samples/Kick#2.wav#rev", "file:/samples/Kick#2.wav", { RenderVariantKey::Reverse {} } },
        { "s#ig-3", "s#ig-3", {} },
        { "s#ig-3#norm", "s#ig-3", { RenderVariantKey::Normalize {} } },
        { "s#ig2147483648#rev", "s#ig2147483648", { RenderVariantKey::Reverse {} } },
        { "", "", {} },
        { "##rev", "#", { RenderVariantKey::Reverse {} } },
    };

    for (const auto& c : cases)
    {
        const auto parsed = RenderVariantKey::parse (c.key);
        EXPECT_EQ (parsed.base, c.base) << c.key;
        EXPECT_EQ (parsed.tokens, c.tokens) << c.key;
        EXPECT_EQ (parsed.toString(), c.key);
    }

    // A negative gain is written when asked for, but stays in the base when read back.
    EXPECT_EQ (RenderVariantKey::join ("s", { RenderVariantKey::InputGain { -3 } }), "s#ig-3");
}

TEST (RenderVariantKey, ReparsingAJoinedKeyGivesTheSameParts)
{
    // Keys come from files: whatever the text, parsing terminates, and its canonical form is stable.
    const juce::String alphabet = "#:-0123456789cvmrstigunoph.";
    // A fixed seed gives the same keys on each run, so a failure can be repeated.
    juce::Random random (1234);

    for (int i = 0; i < 5000; ++i)
    {
        juce::String key;
        // Lengths run from 0 to 23, so empty keys are tried too.
        const auto length = random.nextInt (24);
        for (int j = 0; j < length; ++j)
            key += alphabet[random.nextInt (alphabet.length())];

        // Compares the parts of two readings and not the text with the key, so a key may be
        // spelled differently from its canonical form.
        const auto first = RenderVariantKey::parse (key);
        const auto again = RenderVariantKey::parse (first.toString());
        ASSERT_EQ (again.base, first.base) << key;
        ASSERT_EQ (again.tokens, first.tokens) << key;
    }
}

TEST (RenderVariantKey, StretchQueriesFollowTheLastRun)
{
    // Stretches next to each other multiply: 2.0 * 0.5 is 100 percent.
    EXPECT_EQ (RenderVariantKey::parse ("s#ts:2000-c#ts:500-c").cumulativeStretchPercent(), 100.0);
    // The `#norm` ends the run, so just the 500 after it counts.
    EXPECT_EQ (RenderVariantKey::parse ("s#ts:2000-c#norm#ts:500-c").cumulativeStretchPercent(), 50.0);
    // A stretch of 0 is passed over; multiplied in, it would make the result 0.
    EXPECT_EQ (RenderVariantKey::parse ("s#ts:0-c#ts:1500-v").cumulativeStretchPercent(), 150.0);
    EXPECT_EQ (RenderVariantKey::parse ("s#rev").cumulativeStretchPercent(), 100.0);

    const auto key = RenderVariantKey::parse ("s#rev#ts:2000-c#ts:500-c#norm#rev");
    // Counted from 0: `#rev` is 0, the two stretches are 1 and 2.
    EXPECT_EQ (key.lastTimeStretchIndex(), 2);
    // The whole run is cut off, not just its last stretch.
    EXPECT_EQ (key.keyBeforeTimeStretch(), "s#rev");
    EXPECT_EQ (key.tokensAfterLastTimeStretch(), (std::vector<Token> { RenderVariantKey::Normalize {}, RenderVariantKey::Reverse {} }));

    // With no stretch the index is -1, the key before it is the whole key, and no tokens count as
    // coming after it, even though the key has some.
    const auto unstretched = RenderVariantKey::parse ("s#trim:0-50#rev");
    EXPECT_EQ (unstretched.lastTimeStretchIndex(), -1);
    EXPECT_EQ (unstretched.keyBeforeTimeStretch(), "s#trim:0-50#rev");
    EXPECT_TRUE (unstretched.tokensAfterLastTimeStretch().empty());

    // The last run is the single `#ts:500-c`; the stretch before `#norm` belongs to the key it was
    // applied to.
    EXPECT_EQ (RenderVariantKey::parse ("s#ts:2000-c#norm#ts:500-c").keyBeforeTimeStretch(), "s#ts:2000-c#norm");
}

TEST (RenderVariantKey, StretchPercentOfAKeyIsClampedToTheStretchRange)
{
    struct Case
    {
        const char* key;
        double percent;
    };

    // The range is 10 to 800 percent: 50 permille is 5 percent and is raised to 10, 9000 is
    // lowered to 800. The limit applies to the product: two stretches of 400 percent are each in
    // range, but together they make 1600 and give 800.
    const Case cases[] = {
        { "s", 100.0 },
        { "s#ts:1500-v", 150.0 },
        { "s#ts:100-c", 10.0 },
        { "s#ts:50-c", 10.0 },
        { "s#ts:8000-c", 800.0 },
        { "s#ts:9000-c", 800.0 },
        { "s#ts:4000-c#ts:4000-c", 800.0 },
        { "s#ts:2000-c#ts:250-c", 50.0 },
    };

    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ (renderKey::stretchPercentOf (c.key), c.percent) << c.key;
}

TEST (RenderVariantKey, GainAndMakeupQueriesLookUnderTheTrailingTokens)
{
    struct Case
    {
        const char* key;
        int gain;
        bool noMakeup;
    };

    // The search goes back from the end past reversals, normalizing and stretches, and a trim
    // stops it, so a gain in front of the trim reads as 0. The last gain wins. `#nomk` counts when
    // it follows that gain: in `s#nomk#ig6` the later gain leaves it without effect.
    const Case cases[] = {
        { "s#ig6#nomk#rev", 6, true },
        { "s#ig6#ts:2000-c#norm", 6, false },
        { "s#ig6#nomk#ts:1500-c#norm", 6, true },
        { "s#ig6#trim:0-50#rev", 0, false }, // a structural edit comes first
        { "s#nomk#ig6", 6, false },
        { "s#ig6#ig9", 9, false },
        { "s", 0, false },
        { "s#rev#norm", 0, false },
    };

    for (const auto& c : cases)
    {
        // Asks both the parsed key and the function that takes the text, which have to agree.
        EXPECT_EQ (RenderVariantKey::parse (c.key).lastInputGain(), c.gain) << c.key;
        EXPECT_EQ (renderKey::inputGainOf (c.key), c.gain) << c.key;
        EXPECT_EQ (RenderVariantKey::parse (c.key).noMakeupInEffect(), c.noMakeup) << c.key;
        EXPECT_EQ (renderKey::noMakeupOf (c.key), c.noMakeup) << c.key;
    }

    // Reversals cancel in pairs, wherever they stand: two give false, three give true.
    EXPECT_FALSE (RenderVariantKey::parse ("s#rev#rev").isReversed());
    EXPECT_TRUE (RenderVariantKey::parse ("s#rev#norm#rev#rev").isReversed());
    EXPECT_TRUE (RenderVariantKey::parse ("s#trim:0-5#norm").hasNormalize());
    EXPECT_FALSE (RenderVariantKey::parse ("s#rev").hasNormalize());
}

TEST (RenderVariantKey, EditPrefixDropsTrailingEditsOrEverythingAfterTheStretch)
{
    struct Case
    {
        const char* key;
        int length;
        const char* prefix;
    };

    // With a stretch, everything after the last one is dropped, even a trim. Without one, the
    // trailing gain, make-up, reverse and normalize tokens go, back to the last structural edit. A
    // `#rev` in front of a `#trunc` is kept, because the cut was made on the reversed sound. The
    // length is the number of tokens kept.
    const Case cases[] = {
        { "s#ts:2000-c#trim:0-50#norm", 1, "s#ts:2000-c" },
        { "s#trim:0-50#ig6#nomk#rev", 1, "s#trim:0-50" },
        { "s#rev#norm", 0, "s" },
        { "s#rev#trunc:1-2", 2, "s#rev#trunc:1-2" },
        { "s#rev#ts:900-c#ts:800-c", 3, "s#rev#ts:900-c#ts:800-c" },
        { "s", 0, "s" },
    };

    for (const auto& c : cases)
    {
        const auto key = RenderVariantKey::parse (c.key);
        EXPECT_EQ (key.editPrefixLength(), c.length) << c.key;
        EXPECT_EQ (key.withoutTrailingEdits(), c.prefix) << c.key;
    }
}

TEST (RenderVariantKey, ResampleKeysCountGenerationsUp)
{
    // A bare `#rs` is the first generation, so the next one is `#rs2`. Counting up happens just
    // when the resample is the last token; after any other token a new `#rs` is appended and the
    // earlier one stays, as in `s#rs#rev#rs`.
    EXPECT_EQ (RenderVariantKey::parse ("s#rev").nextResampleKey(), "s#rev#rs");
    EXPECT_EQ (RenderVariantKey::parse ("s").nextResampleKey(), "s#rs");
    EXPECT_EQ (RenderVariantKey::parse ("s#rs").nextResampleKey(), "s#rs2");
    EXPECT_EQ (RenderVariantKey::parse ("s#rs2").nextResampleKey(), "s#rs3");
    EXPECT_EQ (RenderVariantKey::parse ("s#rs#rev").nextResampleKey(), "s#rs#rev#rs");
    // Two resamples in a row are read as two tokens and not merged into one.
    EXPECT_EQ (tokensOf ("s#rs#rs9"), (std::vector<Token> { RenderVariantKey::Resample { 0 }, RenderVariantKey::Resample { 9 } }));

    // The last generation that parses back: the next key must still differ from it.
    EXPECT_EQ (RenderVariantKey::parse ("s#rs2147483647").nextResampleKey(), "s#rs2147483647#rs");
}
