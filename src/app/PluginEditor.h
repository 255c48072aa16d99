#pragma once

#include "AppMenuBarModel.h"
#include "ClickFocusKeeper.h"
#include "ModalAccessibility.h"
#include "NewsOverlay.h"
#include "StorePanelComponent.h"
#include "TextFieldKeys.h"
#include "UpdateNoticeBar.h"
#include "UrlOpener.h"

#include "services/store/StoreIconCache.h"
#include "services/store/StoreViewModel.h"
#include "services/update/UpdateNoticeViewModel.h"
#include "ui/face/help/HelpBubbleOverlay.h"
#include "ui/face/help/HelpModeViewModel.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>

class MachineView;
class PluginProcessor;

/** The window content of both deliverables: the machine view and what lies above it (the
    update notice bar, the news overlay and the store panel), the plug-in's pop-up menu, and
    in the plug-in the size the user chose. A 250 ms timer keeps the overlays in step with the
    machine. Message thread. */
class PluginEditor : public juce::AudioProcessorEditor, public juce::Timer, public tulo::update::UpdateNoticeViewModel::Listener, public juce::ComponentListener, public tulo::help::HelpModeViewModel::Listener, public StoreViewModel::Listener
{
public:
    static constexpr int defaultWidth = 894;
    static constexpr int defaultHeight = 671;
    static constexpr int minWidth = 560;
    static constexpr int minHeight = 420;
    static constexpr int maxWidth = 2234;
    static constexpr int maxHeight = 1678;
    static constexpr int noticeBarHeight = 24;
    static constexpr int tickMs = 250;
    static constexpr juce::uint32 backgroundColour = 0xff1a1a1a;
    /** The toast of a user manual that has no address here. */
    static constexpr const char* userManualMissingText = "No web address is set for the user manual";

    /** The plug-in build's answers to the menu model's items: every verb goes to the machine
        view or to the editor. */
    class PluginMenuActions : public AppMenuBarModel::Listener
    {
    public:
        explicit PluginMenuActions (PluginEditor& owner) : editor (owner) {}

        void saveProjectRequested() override;
        void saveProjectAsRequested() override;
        void newProjectRequested() override;
        void newSp1200ProjectRequested (int variant) override;
        void openProjectRequested() override;
        void openRecentProjectRequested (const juce::File& file) override;
        void importLegacyProjectRequested() override;
        void importSp12ProjectRequested() override;
        void exportMixdownRequested() override;
        void exportStemsRequested() override;
        void exportPadRequested() override;
        void exportSp12Requested() override;
        void exportHfeRequested() override;
        void aboutRequested() override;
        void userManualRequested() override;
        void newsRequested() override;
        void undoRequested() override;
        void redoRequested() override;
        void undoStepsRequested (int steps) override;
        void redoStepsRequested (int steps) override;
        void loadSampleRequested() override;
        void showViewRequested (int viewIndex) override;
        void storeRequested() override;
        void settingsRequested() override;

        /** The machine view's id of the menu's view index; 0 for an unknown index. */
        static int viewIdForMenuIndex (int viewIndex);
        /** The plug-in's about box text. */
        static juce::String aboutText();

    private:
        PluginEditor& editor;
    };

    explicit PluginEditor (PluginProcessor& processor);
    ~PluginEditor() override;

    /** Opens an address in the user's browser; tests put a recorder here. */
    tulo::UrlOpener openUrl;

    void showPluginMenu (juce::Component& anchor);
    /** The pop-up's menu model, made on first use and kept for the editor's life. */
    AppMenuBarModel& getOrCreateMenuModel();
    void showNews();
    /** The View menu's views, numbered as the launcher numbers them. */
    bool canShowMenuView (int viewIndex) const;
    void showMenuView (int viewIndex);
    void openUserManual();
    juce::String userManualUrl() const;
    void openStore (int origin, juce::Component* anchor);
    void showStorePanel (juce::Component* anchor);
    void closeStorePanel (bool restoreFocus);
    static std::unique_ptr<tulo::update::UpdateNoticeViewModel> makeUpdateNoticeViewModel (PluginProcessor& processor, bool suppress);

    /** The update bar, news overlay and accessibility after any change of what covers the face. */
    void layoutOverlays();
    void pullUpdateState();
    void syncHelpOverlay();
    bool isFaceCovered() const;
    bool isEditorViewOrMixerOpen() const;

    MachineView& getMachineView() noexcept { return *machineView; }
    vyr::ui::UpdateNoticeBar& getUpdateNoticeBar() noexcept { return updateNoticeBar; }
    vyr::ui::NewsOverlay* getNewsOverlay() noexcept { return newsOverlay.get(); }
    tulo::StorePanelComponent& getStorePanel() noexcept { return storePanel; }
    tulo::StoreIconCache& getStoreIconCache() noexcept { return storeIconCache; }
    StoreViewModel& getStoreViewModel() noexcept { return storeViewModel; }
    tulo::update::UpdateNoticeViewModel& getUpdateNoticeViewModel() noexcept { return *updateNoticeViewModel; }
    AppMenuBarModel* getMenuModel() noexcept { return menuModel.get(); }
    MachineView* getMachineViewIfPresent() noexcept { return machineView.get(); }
    tulo::help::HelpBubbleOverlay& getHelpOverlay() noexcept { return *helpOverlay; }
    bool isIntroShowing() const noexcept { return introShowing; }
    /** While held, the first-run help intro waits: the standalone program's start-up has its
        questions to ask first. */
    void holdIntroBack (bool held) noexcept { introHeldBack = held; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;
    void updateNoticeChanged() override;
    void componentVisibilityChanged (juce::Component& component) override;
    void helpModeChanged (bool enabled) override;
    void storeStateChanged() override;

    //==============================================================================
    // Playing the machine from the computer keyboard, by key position (PluginEditorKeys.cpp).
    // Each held key is latched, so the key's own auto-repeat presses nothing more.

    /** The hook's Enter, Caps Lock, Alt and Shift keys (PhysicalKey codes). */
    void handleNativeKeyEvent (int physicalKey, bool isDown);
    bool keyPressed (const juce::KeyPress& key) override;
    bool keyStateChanged (bool isKeyDown) override;
    void focusGained (juce::Component::FocusChangeType cause) override;
    void focusLost (juce::Component::FocusChangeType cause) override;
    void focusOfChildComponentChanged (juce::Component::FocusChangeType cause) override;
    /** The window around the editor reports its own focus changes: the window may be the one
        its peer hands the keyboard back to. */
    void windowFocusMoved (juce::Component::FocusChangeType cause) { clickFocus.focusMoved (cause); }
    const ClickFocusKeeper& getClickFocusKeeper() const noexcept { return clickFocus; }
    void parentHierarchyChanged() override;

    /** Gives the face's buttons their keys and the hint switch its setting. */
    void assignShortcutHints();

    // Each does nothing while its control is missing.
    void pressNavButton (int index);
    void releaseNavButton (int index);
    void pressNumpadDigit (int digit);
    void releaseNumpadDigit (int digit);
    void pressRunStop();
    void releaseRunStop();
    void pressSongSegment();
    void releaseSongSegment();
    void pressBank();
    void releaseBank();
    void pressRecEdit();
    void releaseRecEdit();
    void pressTapRepeat();
    void releaseTapRepeat();
    void pressMenuSection (int index);
    void releaseMenuSection (int index);
    void pressProgrammingButton (int index);
    void releaseProgrammingButton (int index);
    void releaseHeldDigits();
    void performKeyAction (int action);
    void nudgeSelectedPadFader (int delta);

    bool isKeyboardCapturedElsewhere() const;
    bool isEditorViewOpen() const;

private:
    /** The help intro's steps. */
    struct IntroHooks
    {
        std::function<bool()> hasSeenIntro;
        std::function<void()> markIntroSeen;
        std::function<bool()> showIntro;
        std::function<void()> hideIntro;
    };

    /** Hands the top-level window's key events to the editor. */
    struct TopLevelKeyListener : juce::KeyListener
    {
        explicit TopLevelKeyListener (PluginEditor& owner) : editor (owner) {}
        bool keyPressed (const juce::KeyPress& key, juce::Component*) override { return editor.keyPressed (key); }
        bool keyStateChanged (bool isKeyDown, juce::Component*) override { return editor.keyStateChanged (isKeyDown); }
        PluginEditor& editor;
    };

    void fillKeyActions();
    /** Starts the hook once the editor can have keys on the message thread (for a VST3, once a
        host has attached it), and again when another thread has taken the messages over. */
    void startKeyHookWhenDue();
    /** Ctrl and a letter of the View menu, from the face or from a text field; true when it
        acted. */
    bool performViewShortcut (const juce::KeyPress& key);
    /** A prompt, the news, the store or an overlay over the face takes the keys the face would. */
    bool isPromptOverFace() const;
    /** True while keys typed after a refused file dialog are kept off the face. */
    bool typedKeysHeld();
    /** The keyboard back on the face, as a text field's Escape gives it. */
    void takeKeyboardFromField();
    /** Closes the library or plug-in panel beside the face; false when neither is open. */
    bool closeSidePanel();
    void playPadKey (int slot);
    void releasePadKey (int slot);
    /** Any key the machine hears ends a text that scrolls on the LCD; true when one did. */
    bool dismissScrollingLcdMessage();

    void updateModalAccessibility();
    /** Hands the catalogue's list to the store's view-model when forced, or while the store is
        open and the list changed since it was handed last. */
    void refreshStoreProducts (bool force);
    tulo::StoreLayout storeLayout() const;
    void retireIntro();
    void fillIntroHooks();
    bool showIntroBubble();
    juce::Rectangle<int> machineAreaPixels() const;

    PluginProcessor& processor;
    std::unique_ptr<MachineView> machineView;
    std::unique_ptr<tulo::help::HelpBubbleOverlay> helpOverlay;
    IntroHooks introHooks;
    bool introShowing = false;
    bool introHeldBack = false;
    tulo::StoreIconCache storeIconCache;
    tulo::StorePanelComponent storePanel { &storeIconCache };
    StoreViewModel storeViewModel;
    bool storeOpen = false;
    juce::uint64 storeFilledAt = 0;
    juce::Component::SafePointer<juce::Component> focusBeforeStore;
    tulo::ModalAccessibility hiddenFromAccessibility;
    std::unique_ptr<tulo::update::UpdateNoticeViewModel> updateNoticeViewModel;
    vyr::ui::UpdateNoticeBar updateNoticeBar;
    bool showUpdateNotice = false;
    std::unique_ptr<vyr::ui::NewsOverlay> newsOverlay;
    bool newsAutoShown = false;
    std::unique_ptr<PluginMenuActions> menuActions;
    std::unique_ptr<AppMenuBarModel> menuModel;

    std::unordered_map<int, int> keyActions;
    std::array<bool, 8> padLatch {};
    std::array<bool, 4> menuLatch {};
    std::array<bool, 8> programmingLatch {};
    std::array<bool, 10> digitLatch {};
    bool leftLatch = false, rightLatch = false, enterLatch = false, runStopLatch = false, turntableLatch = false, tempoLatch = false;
    bool leftAltLatch = false, rightAltLatch = false, leftShiftLatch = false, rightShiftLatch = false;
    /** A Caps Lock tap is now the face's Song/Segment key: when it comes up, the lock the tap
        toggled is toggled back, so typing stays as it was. */
    bool capsLockTapped = false;
    /** Counts the Caps Lock taps: each lets go of the Song/Segment key only if no later one
        pressed it since. */
    int songSegmentTaps = 0;
    bool returnHeld = false;
    bool keyHookInstalled = false;
    juce::Thread::ThreadID keyHookThread = nullptr;
    TopLevelKeyListener topLevelKeys { *this };
    ClickFocusKeeper clickFocus { *this };
    TextFieldKeys fieldKeys { *this, { [this] (const juce::KeyPress& key)
                                       { return ! isPromptOverFace() && performViewShortcut (key); },
                                       [this]
                                       { takeKeyboardFromField(); },
                                       [this]
                                       { panelEscapeNext = true; } } };
    // An Escape took the keyboard out of a field: the next Escape closes the field's panel.
    bool panelEscapeNext = false;
    juce::Component::SafePointer<juce::Component> keyListenerHost;

    JUCE_DECLARE_WEAK_REFERENCEABLE (PluginEditor)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginEditor)
};
