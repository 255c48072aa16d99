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

    /** `onMessageEnd` brings the page back when a transient text's time is up. */
    MasterControlScreen (LCDDisplayComponent& display, std::function<void()> onMessageEnd);

    LCDDisplayComponent& lcd() noexcept { return display; }

    /** Every line written whole, so a page drawn again as it was repaints nothing. */
    void writePage (const juce::StringArray& lines, int alignment);
    void writePage (const juce::StringArray& lines, const std::array<int, LCDDisplayComponent::lineCount>& alignment);

    /** A text over the whole LCD for 1500 ms: past 80 characters the folder of its last path
        goes, then it is cut to 77 and "..."; the rest is cut into 20-character rows, centred,
        from line (4 - rows) / 2. */
    void showMessage (const juce::String& text);
    /** Up to four lines, each centred on its own line (empty ones stay blank), for the time. */
    void showLines (const juce::StringArray& lines, int durationMs);
    /** The transient text in progress stays until something draws over it. */
    void cancelMessage() noexcept { transientTimer.reset(); }
    bool isMessageShowing() const noexcept { return transientTimer != nullptr && transientTimer->isTimerRunning(); }
    /** The timer that brings the page back; null when no text was shown yet. */
    TransientLcdTimer* getMessageTimer() noexcept { return transientTimer.get(); }

    /** Moves the cursor there; it starts to blink unless it blinks already. */
    void blinkCursorAt (int column, int line);
    void hideCursor();

    /** A message too long for the LCD (80 characters, or four lines broken at blanks) loses
        the folder of its last path; what is still too long ends in "..." when shown. */
    static juce::String shortenMessage (const juce::String& text);
    /** The four LCD lines a message is shown as, trailing blanks cut. */
    static juce::StringArray messageLines (const juce::String& text);

private:
    void startMessageTimer (int durationMs);

    LCDDisplayComponent& display;
    std::function<void()> messageEnded;
    std::unique_ptr<TransientLcdTimer> transientTimer;
};
} // namespace tulo
