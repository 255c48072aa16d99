/*
 * Breaks text into rows of a fixed width, for display or just to count them. One greedy splitter
 * does the breaking for the three public functions; the two that limit the rows then drop the
 * surplus and mark the last kept row with an ellipsis.
 */
#include "ui/lcd/LcdTextWrap.h"

namespace tulo::lcdtext
{
namespace
{
    juce::StringArray allRows (const juce::String& text, int columns)
    {
        juce::StringArray rows;
        juce::String row;
        const auto endRow = [&rows, &row]
        {
            // The exchange hands the row over and leaves it empty for the next word.
            if (row.isNotEmpty())
                rows.add (std::exchange (row, {}));
        };
        for (auto word : juce::StringArray::fromTokens (text, " ", ""))
        {
            if (word.isEmpty())
                continue;
            // The 1 is the blank that joins the word to the row.
            if (row.isNotEmpty() && row.length() + 1 + word.length() <= columns)
            {
                row << ' ' << word;
                continue;
            }
            endRow();
            // A word longer than a row has no blank to break at.
            while (word.length() > columns)
            {
                // With 4 columns a word of 10 letters gives two full rows, and its last 2 letters
                // start a row that later words may join.
                rows.add (word.substring (0, columns));
                word = word.substring (columns);
            }
            row = word;
        }
        endRow();
        // Empty or blank text still gives one empty row, so rowsNeeded is at least 1.
        if (rows.isEmpty())
            rows.add ({});
        return rows;
    }

    /** The row's words that leave room for "...", then "...". */
    juce::String withEllipsis (juce::String row, int columns)
    {
        // With 10 columns "play again" is too long for the dots, loses its last word and ends as
        // "play...". A single long word is cut to columns - 3 instead, which ends the loop.
        while (row.length() + 3 > columns)
        {
            const auto blank = row.lastIndexOfChar (' ');
            row = blank > 0 ? row.substring (0, blank) : row.substring (0, columns - 3);
        }
        return row + "...";
    }
} // namespace

juce::StringArray wrapWords (const juce::String& text, int columns, int maxRows)
{
    // Four columns are the least that hold one character and the three dots.
    columns = juce::jmax (4, columns);
    maxRows = juce::jmax (1, maxRows);
    auto rows = allRows (text, columns);
    if (rows.size() <= maxRows)
        return rows;

    rows.removeRange (maxRows, rows.size());
    // More than maxRows rows existed, so this index is valid after the removal.
    rows.set (maxRows - 1, withEllipsis (rows[maxRows - 1], columns));
    return rows;
}

juce::StringArray wrapLines (const juce::String& text, int columns, int maxRows, int maxLines)
{
    juce::StringArray lines;
    // Blank lines are skipped and do not count towards maxLines.
    for (const auto& line : juce::StringArray::fromLines (text))
        if (line.trim().isNotEmpty() && lines.size() < maxLines)
            lines.add (line.trim());
    // One line per row at least, so a line is never run into the one before it.
    juce::StringArray rows;
    for (const auto& line : lines)
        rows.addArray (allRows (line, juce::jmax (4, columns)));
    maxRows = juce::jmax (1, maxRows);
    if (rows.size() <= maxRows)
        return rows;
    rows.removeRange (maxRows, rows.size());
    rows.set (maxRows - 1, withEllipsis (rows[maxRows - 1], juce::jmax (4, columns)));
    return rows;
}

int rowsNeeded (const juce::String& text, int columns)
{
    // Uses the same minimum width as the wrapping functions, so the count matches the rows
    // wrapWords gives when its limit is high enough.
    return allRows (text, juce::jmax (4, columns)).size();
}
} // namespace tulo::lcdtext
