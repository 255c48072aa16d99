#pragma once

#include <juce_core/juce_core.h>

/* Text for the LCD's 20-character lines, broken where a reader expects: at the blanks. */
namespace tulo::lcdtext
{
/** The text in rows of at most `columns` characters, broken only at blanks; a word longer
    than a whole row is the one thing cut, at the row's end. When more than `maxRows` rows
    are needed, the last row kept ends with "..." after its last whole word that leaves room. */
juce::StringArray wrapWords (const juce::String& text, int columns, int maxRows);

/** The first `maxLines` non-empty lines of the text, each broken at blanks as `wrapWords`
    breaks it, in at most `maxRows` rows together; the last ends in "..." when some are left out. */
juce::StringArray wrapLines (const juce::String& text, int columns, int maxRows, int maxLines);

/** The rows `wrapWords` needs for the text with no limit; 1 for an empty text. */
int rowsNeeded (const juce::String& text, int columns);
} // namespace tulo::lcdtext
