#pragma once

namespace tulo
{
class MasterControlLinks;
class MasterControlScreen;

/** The navigation keys as the pages get them. */
struct LcdNavKeys
{
    enum Key : int
    {
        tempo = 0,
        left = 1,
        right = 2,
        enter = 3
    };
    static constexpr int count = 4;
};

/** What the master control's LCD shows, in order of precedence. */
enum class MasterControlLcdPage
{
    outputGain,
    liveEraseHelp,
    songStep,
    selectMix,
    erase,
    copySegment,
    nothing,
    performancePage,
    confirm,
    saveProject,
    loadProject,
    diskJob,
    midiMapping,
    undoHistory,
    midiSync,
    sp1200Mode,
    settingPage,
    menuPreview,
    menuTitle,
    faderMode,
    home
};

/** The page flags. Each page sets its own flag when it opens and clears it when it closes;
    the page order reads them. */
struct PageFlags
{
    bool mixKnobDragging = false;
    bool liveEraseHelpVisible = false;
    bool selectMixPageActive = false;
    int selectMixIndex = 0;
    int eraseStage = 0;
    int copyStage = 0;
    bool saveProjectPageActive = false;
    bool loadProjectPageActive = false;
    bool diskJobPageActive = false;
    bool midiMappingPageActive = false;
    bool undoHistoryPageActive = false;
    bool midiSyncPageActive = false;
    int midiSyncRow = 0;
    bool sp1200ModePageActive = false;
    bool fxPickerOpen = false;
    int fxPickerIndex = 0;
    bool fxRemovePending = false;
};

/** Pending yes/no prompts and the data they act on; a full redraw ends all but the
    multi-mode one. */
struct PendingPrompts
{
    bool truncateCommitPending = false;
    bool deletePadPending = false;
    int deletePadIndex = -1;
    bool deletePadFromMenu = false;
    bool normalizePending = false;
    int normalizePad = -1;
    bool resamplePending = false;
    int resamplePad = -1;
    bool multiModePending = false;
    int multiModeItem = 0;
    int multiModeBank = -1;
    int multiPitchOption = 0;
};

/** What a page asks of the panel that holds it: the page that applies now, or the idle
    screen. */
class ILcdPageHost
{
public:
    virtual ~ILcdPageHost() = default;

    /** Draws the page that applies now; pending yes/no prompts end unless a page above them
        holds the LCD. */
    virtual void refreshLcdPage() = 0;
    virtual void showHomeScreen() = 0;
};

/** What every page of the master control's LCD reaches: the screen it writes, the shared
    page flags and prompts, the parts of the machine the face attached, and the panel's
    redraw. Message thread. */
struct MasterControlPageContext
{
    MasterControlScreen& screen;
    PageFlags& pages;
    PendingPrompts& prompts;
    MasterControlLinks& links;
    ILcdPageHost& host;

    /** Ends the prompts a full redraw ends. The effect pages' remove question holds the same
        fader lock as the truncation question and keeps it. */
    void cancelPendingPrompts() const;
    /** Those, the multi-mode prompt and the Erase and Copy pages. */
    void cancelAllPrompts() const;
    /** Closes the menu when it is the one open, else shows the home screen. */
    void closeMenuOrShowHome (int menu) const;
};
} // namespace tulo
