#include "ui/face/MasterControlScreen.h"

#include "ui/lcd/FaceValueHelpers.h"
#include "ui/lcd/LcdTextWrap.h"

namespace tulo
{
namespace
{
    constexpr int columns = LCDDisplayComponent::columnCount;
    constexpr int lines = LCDDisplayComponent::lineCount;

    /** A message's rows, at most four, broken at blanks; the last ends in "..." when the text
        is still too long. */
    juce::StringArray wrappedMessage (const juce::String& text)
    {
        return lcdtext::wrapWords (MasterControlScreen::shortenMessage (text), columns, lines);
    }
} // namespace

MasterControlScreen::MasterControlScreen (LCDDisplayComponent& displayToUse, std::function<void()> onMessageEnd)
    : display (displayToUse), messageEnded (std::move (onMessageEnd))
{
}

void MasterControlScreen::writePage (const juce::StringArray& pageLines, int alignment)
{
    writePage (pageLines, { alignment, alignment, alignment, alignment });
}

void MasterControlScreen::writePage (const juce::StringArray& pageLines, const std::array<int, LCDDisplayComponent::lineCount>& alignment)
{
    display.clearOverlay();
    hideCursor();
    for (int line = 0; line < lines; ++line)
        display.setLine (line, pageLines[line], alignment[static_cast<size_t> (line)]);
}

void MasterControlScreen::blinkCursorAt (int column, int line)
{
    const auto blinking = display.cursorBlinkInterval() > 0;
    display.setCursorPosition (juce::jlimit (0, columns - 1, column), line);
    if (! blinking)
        display.setCursorVisible (true);
}

void MasterControlScreen::hideCursor()
{
    display.setCursorVisible (false);
}

juce::String MasterControlScreen::shortenMessage (const juce::String& text)
{
    const auto fits = [] (const juce::String& message)
    { return message.length() <= maxMessageLength && lcdtext::rowsNeeded (message, columns) <= lines; };
    // The folder of the last path goes first: the file's name is what tells. What is still
    // too long ends in "..." after its last whole word on the LCD.
    return fits (text) ? text : shortenedPath (text);
}

juce::StringArray MasterControlScreen::messageLines (const juce::String& text)
{
    const auto rows = wrappedMessage (text);
    const auto first = (lines - rows.size()) / 2;
    juce::StringArray result;
    result.ensureStorageAllocated (lines);
    for (int line = 0; line < lines; ++line)
    {
        const auto part = rows[line - first];
        // Centred as the LCD centres a line: the spare columns split, the extra one on the right.
        result.add ((juce::String::repeatedString (" ", (columns - part.length()) / 2) + part).trimEnd());
    }
    return result;
}

void MasterControlScreen::startMessageTimer (int durationMs)
{
    // A new message replaces the one in progress; the page returns after the last.
    transientTimer = std::make_unique<TransientLcdTimer> ([this]
                                                          {
                                                              if (messageEnded)
                                                                  messageEnded(); });
    transientTimer->startTimer (juce::jmax (1, durationMs));
}

void MasterControlScreen::showMessage (const juce::String& text)
{
    display.clear();
    hideCursor();
    const auto rows = wrappedMessage (text);
    const auto first = (lines - rows.size()) / 2;
    for (int row = 0; row < rows.size(); ++row)
        display.setLine (first + row, rows[row], 1);
    startMessageTimer (messageMs);
}

void MasterControlScreen::showLines (const juce::StringArray& pageLines, int durationMs)
{
    display.clear();
    hideCursor();
    for (int line = 0; line < juce::jmin (pageLines.size(), lines); ++line)
        if (pageLines[line].isNotEmpty())
            display.setLine (line, pageLines[line], 1);
    startMessageTimer (durationMs);
}
} // namespace tulo
