#pragma once

#include "ui/face/LCDDisplayComponent.h"
#include "ui/lcd/LcdTimers.h"

#include <array>
#include <functional>
#include <memory>

namespace tulo
{
/** The master control's LCD as its pages write it: whole pages, the blinking cursor, and the
    transient texts over the page that give way to it again when their time is up. Message
    thread. */
class MasterControlScreen
{
public:
    static constexpr int messageMs = 1500;
    static constexpr int maxMessageLength = 80;
    /** A message of more rows than the LCD has lines scrolls up a row at a time: its first
        four rows and its last stay up this long, each row between them this long. */
    static constexpr int scrollEndsMs = 2000;
    static constexpr int scrollRowMs = 1000;
    /** A text past this many rows ends in "..." there, so no text holds the LCD for long. */
    static constexpr int maxScrollRows = 12;

    /** `onMessageEnd` brings the page back when a transient text's time is up. */
    MasterControlScreen (LCDDisplayComponent& display, std::function<void()> onMessageEnd);

    LCDDisplayComponent& lcd() noexcept { return display; }

    /** Every line written whole, so a page drawn again as it was repaints nothing. */
    void writePage (const juce::StringArray& lines, int alignment);
    void writePage (const juce::StringArray& lines, const std::array<int, LCDDisplayComponent::lineCount>& alignment);

    /** A text over the whole LCD, cut into 20-character rows at blanks and centred. Up to four
        rows stay for 1500 ms, from line (4 - rows) / 2. More rows scroll up once, a row at a
        time, until the last has been read (after the folder of its last path goes, and cut
        with "..." past 12 rows); the page comes back then, or at the next key. */
    void showMessage (const juce::String& text);
    /** Up to four lines, each centred on its own line (empty ones stay blank), for the time. */
    void showLines (const juce::StringArray& lines, int durationMs);
    /** The transient text in progress stays until something draws over it. */
    void cancelMessage() noexcept;
    bool isMessageShowing() const noexcept { return transientTimer != nullptr && transientTimer->isTimerRunning(); }
    /** The timer that scrolls a long text and brings the page back; null when no text was
        shown yet. */
    TransientLcdTimer* getMessageTimer() noexcept { return transientTimer.get(); }

    /** A text that scrolls is on the LCD, not yet drawn over. */
    bool isMessageScrolling() const;
    /** The user pressed a key: a text that scrolls has been read as far as the user wants and
        its time ends now (the page comes back); a short one keeps its time. True when one
        scrolled. */
    bool endScrollingMessage();

    /** Moves the cursor there; it starts to blink unless it blinks already. */
    void blinkCursorAt (int column, int line);
    void hideCursor();

    /** A message too long for the LCD (80 characters, or four lines broken at blanks) loses
        the folder of its last path; what is still too long scrolls. */
    static juce::String shortenMessage (const juce::String& text);
    /** Every row a message is shown in, in order: more than four scroll. */
    static juce::StringArray messageRows (const juce::String& text);
    /** The four LCD lines a message is shown as first, trailing blanks cut. */
    static juce::StringArray messageLines (const juce::String& text);

private:
    void startMessageTimer (int durationMs);
    void messageTimeUp();
    void drawScrollView();
    bool scrollStillShown() const;
    /** The LCD's lines as its cells hold them. */
    juce::StringArray shownLines() const;

    LCDDisplayComponent& display;
    std::function<void()> messageEnded;
    std::unique_ptr<TransientLcdTimer> transientTimer;
    // The rows of the text that scrolls, the first one on line 0, and the lines it drew.
    juce::StringArray scrollRows;
    int scrollTop = 0;
    juce::StringArray scrollView;
};
} // namespace tulo
