#pragma once

#include "ui/face/MasterControlPageContext.h"
#include "ui/lcd/LcdTimers.h"

#include <juce_core/juce_core.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace tulo
{
class MasterControlHomeScreen;
class MasterControlModePages;
class MasterControlTempoPage;
struct MasterControlTransportServices;

/** The segment pages of the master control: Copy (into an empty segment, or appended to one
    with hits), Erase (a whole segment, or one pad's hits) and the Live Erase help. Each page
    takes the LCD from every other page and mode. Message thread. */
class MasterControlSegmentPages
{
public:
    /** What the pages reach besides the LCD: the pages and the entry they close. */
    struct Neighbours
    {
        MasterControlHomeScreen& home;
        MasterControlTempoPage& tempo;
        MasterControlModePages& modes;
    };

    MasterControlSegmentPages (const MasterControlPageContext& context, const MasterControlTransportServices& services, Neighbours neighbours);

    /** Stores a project history checkpoint before a segment is cleared. */
    void setCheckpointCapture (std::function<std::optional<int> (const juce::String& label)> capture) { captureCheckpoint = std::move (capture); }
    /** Told when a menu or a mode change dismisses the live erase help: live erase ends with it. */
    void setOnLiveEraseHelpDismissed (std::function<void()> callback) { onLiveEraseHelpDismissed = std::move (callback); }

    void openCopySegmentPage();
    void closeCopySegmentPage();
    void showCopySegmentPage();
    /** False when the page is closed. */
    bool handleCopyMenuNumpad (int digit);
    bool handleCopyPageNavKey (int key);
    /** The "is empty" notice's timer; null when none runs. */
    TransientLcdTimer* getCopyPageTimer() noexcept { return copyPageTimer.get(); }

    void openErasePage();
    void closeErasePage();
    void showErasePage();
    /** A pad pressed while the Erase page is open: its hits in the active segment. */
    void selectErasePad (int pad);
    bool handleEraseDigit (int digit);
    bool handleEraseNavKey (int key);

    /** Shows the live erase help until it is hidden again. */
    void setLiveEraseHelpVisible (bool visible);
    /** Shows what live erase does, once per arming. */
    void showLiveEraseHelp();
    /** A menu or a mode change takes the LCD from the live erase help. */
    void dismissLiveEraseHelp();
    bool isLiveEraseHelpShown() const noexcept { return liveEraseHelpShown; }
    void clearLiveEraseHelpShown() noexcept { liveEraseHelpShown = false; }

    /** A performance mode took the LCD: the Erase and Copy pages close and the live erase
        help goes. */
    void closeForPerformanceMode();

private:
    void cancelAllPagesForSegmentPage();
    void commitCopy();
    void executeErase();

    MasterControlPageContext context;
    MasterControlScreen& screen;
    PageFlags& pages;
    MasterControlLinks& links;
    const MasterControlTransportServices& services;
    Neighbours neighbours;
    std::function<std::optional<int> (const juce::String& label)> captureCheckpoint;
    std::function<void()> onLiveEraseHelpDismissed;

    std::array<int, 2> copyDigits {};
    int copyDigitCount = 0;
    int copySourceSegment = -1;
    int copyTargetSegment = -1;
    bool copySourceEmptyShown = false;
    std::unique_ptr<TransientLcdTimer> copyPageTimer;
    std::array<int, 2> eraseDigits {};
    int eraseDigitCount = 0;
    int erasePad = -1;
    int eraseSegment = -1;
    bool liveEraseHelpShown = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (MasterControlSegmentPages)
};
} // namespace tulo
