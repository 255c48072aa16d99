/*
 * Checks how text is fitted into rows of 20 characters. wrapWords treats its input as one run of
 * words, while wrapLines starts a new row at each line break and limits the number of lines as
 * well as rows. Text that does not fit ends in "..." inside the last row, so a row never grows
 * past its width.
 */
#include "ui/lcd/LcdTextWrap.h"

#include <gtest/gtest.h>

using namespace tulo;

TEST (LcdTextWrap, RowsBreakAtBlanksAndOnlyAWordLongerThanARowIsCut)
{
    const auto a20 = juce::String::repeatedString ("a", 20);
    struct Case
    {
        juce::String text;
        int maxRows;
        juce::StringArray rows;
    };
    // In the long list of words "five six seven eight" is exactly 20, but more text follows, so
    // "eight" gives way to the dots. In the last case 81 letters exceed 4 x 20 by one, and the
    // fourth row keeps 17 of them plus the dots.
    const Case cases[] = {
        { "", 4, { "" } },
        { "Loaded to pad A1", 4, { "Loaded to pad A1" } },
        // Exactly 20 fits; one more moves the whole word down.
        { "Load failed: Not an audio", 4, { "Load failed: Not an", "audio" } },
        { "Saved   with   blanks", 4, { "Saved with blanks" } },
        { a20 + "b", 4, { a20, "b" } },
        { "at " + a20 + "aaaaa end", 4, { "at", a20, "aaaaa end" } },
        // Too many rows: the last kept one ends in "..." after a whole word.
        { "one two three four five six seven eight nine ten eleven twelve thirteen fourteen fifteen", 2, { "one two three four", "five six seven..." } },
        { juce::String::repeatedString ("x", 81), 4, { juce::String::repeatedString ("x", 20), juce::String::repeatedString ("x", 20), juce::String::repeatedString ("x", 20), juce::String::repeatedString ("x", 17) + "..." } },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (lcdtext::wrapWords (c.text, 20, c.maxRows), c.rows) << c.text;
        for (const auto& row : lcdtext::wrapWords (c.text, 20, c.maxRows))
            EXPECT_LE (row.length(), 20) << c.text;
    }
    EXPECT_EQ (lcdtext::rowsNeeded ("Load failed: Not an audio", 20), 2);
    // Empty text still takes one row, matching the single empty string wrapWords returns for it.
    EXPECT_EQ (lcdtext::rowsNeeded ("", 20), 1);
}

TEST (LcdTextWrap, EachLineOfAMessageKeepsItsOwnRowsUnderAHeading)
{
    struct Case
    {
        juce::String text;
        juce::StringArray rows;
    };
    // The limits are three rows and two lines. Blank lines use up neither, and in the last case
    // the first line fills all three rows, so "second" is dropped.
    const Case cases[] = {
        { "one\ntwo\nthree", { "one", "two" } },
        { "\n  Unrecognized sampler\n\nfile format", { "Unrecognized sampler", "file format" } },
        { "Could not open Kick Drum 07.wav for writing", { "Could not open Kick", "Drum 07.wav for", "writing" } },
        { "Could not open the file called Kick Drum 07.wav for writing\nsecond", { "Could not open the", "file called Kick", "Drum 07.wav for..." } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (lcdtext::wrapLines (c.text, 20, 3, 2), c.rows) << c.text;
}
