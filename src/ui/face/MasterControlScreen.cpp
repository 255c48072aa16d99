#include "ui/face/MasterControlScreen.h"

#include "ui/lcd/FaceValueHelpers.h"
#include "ui/lcd/LcdTextWrap.h"

namespace tulo
{
namespace
{
    constexpr int columns = LCDDisplayComponent::columnCount;
    constexpr int lines = LCDDisplayComponent::lineCount;

    /** A row as the LCD centres it: the spare columns split, the extra one on the right. */
    juce::String centredRow (const juce::String& row)
    {
        return (juce::String::repeatedString (" ", (columns - row.length()) / 2) + row).trimEnd();
    }

    /** The four lines that show `rows` first: rows that fit the LCD from its middle, a text
        that scrolls from line 0. */
    juce::StringArray firstView (const juce::StringArray& rows)
    {
        const auto first = juce::jmax (0, (lines - rows.size()) / 2);
        juce::StringArray result;
        result.ensureStorageAllocated (lines);
        for (int line = 0; line < lines; ++line)
            result.add (centredRow (rows[line - first]));
        return result;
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
    // The folder of the last path goes first: the file's name is what tells.
    return fits (text) ? text : shortenedPath (text);
}

juce::StringArray MasterControlScreen::messageRows (const juce::String& text)
{
    return lcdtext::wrapWords (shortenMessage (text), columns, maxScrollRows);
}

juce::StringArray MasterControlScreen::messageLines (const juce::String& text)
{
    return firstView (messageRows (text));
}

juce::StringArray MasterControlScreen::shownLines() const
{
    juce::StringArray result;
    for (int line = 0; line < lines; ++line)
    {
        juce::String text;
        for (int column = 0; column < columns; ++column)
            text += juce::String::charToString (display.cell (column, line));
        result.add (text.trimEnd());
    }
    return result;
}

void MasterControlScreen::startMessageTimer (int durationMs)
{
    // A new message replaces the one in progress; the page returns after the last.
    transientTimer = std::make_unique<TransientLcdTimer> ([this]
                                                          { messageTimeUp(); });
    transientTimer->startTimer (juce::jmax (1, durationMs));
}

void MasterControlScreen::cancelMessage() noexcept
{
    transientTimer.reset();
    scrollRows.clear();
}

bool MasterControlScreen::scrollStillShown() const
{
    // A page drawn over the text ends its scroll: the text is no longer what the user reads.
    return ! scrollRows.isEmpty() && ! display.hasPixelStrip() && shownLines() == scrollView;
}

bool MasterControlScreen::isMessageScrolling() const
{
    return isMessageShowing() && scrollStillShown();
}

void MasterControlScreen::drawScrollView()
{
    for (int line = 0; line < lines; ++line)
        display.setLine (line, scrollRows[scrollTop + line], 1);
    // Read back as the cells hold it, so that what is shown later compares exactly.
    scrollView = shownLines();
}

void MasterControlScreen::messageTimeUp()
{
    // The timer stopped itself before this call; a step of the scroll starts it again.
    const auto more = scrollTop + lines < scrollRows.size();
    if (more && scrollStillShown())
    {
        ++scrollTop;
        drawScrollView();
        // The same timer goes on: it is the one this callback runs in.
        transientTimer->startTimer (scrollTop + lines < scrollRows.size() ? scrollRowMs : scrollEndsMs);
        return;
    }
    scrollRows.clear();
    if (messageEnded)
        messageEnded();
}

bool MasterControlScreen::endScrollingMessage()
{
    if (! isMessageScrolling())
        return false;
    cancelMessage();
    if (messageEnded)
        messageEnded();
    return true;
}

void MasterControlScreen::showMessage (const juce::String& text)
{
    display.clear();
    hideCursor();
    const auto rows = messageRows (text);
    if (rows.size() > lines)
    {
        scrollRows = rows;
        scrollTop = 0;
        drawScrollView();
        startMessageTimer (scrollEndsMs);
        return;
    }
    scrollRows.clear();
    const auto first = (lines - rows.size()) / 2;
    for (int row = 0; row < rows.size(); ++row)
        display.setLine (first + row, rows[row], 1);
    startMessageTimer (messageMs);
}

void MasterControlScreen::showLines (const juce::StringArray& pageLines, int durationMs)
{
    scrollRows.clear();
    display.clear();
    hideCursor();
    for (int line = 0; line < juce::jmin (pageLines.size(), lines); ++line)
        if (pageLines[line].isNotEmpty())
            display.setLine (line, pageLines[line], 1);
    startMessageTimer (durationMs);
}
} // namespace tulo
