#pragma once

#include "sampleproc/analysis/PadAnalysisController.h"
#include "state/BankSwitchListener.h"
#include "ui/face/ButtonComponent.h"
#include "ui/face/KnobComponent.h"
#include "ui/face/LCDDisplayComponent.h"
#include "ui/face/MasterControlPageContext.h"
#include "ui/face/MenuNavigationManager.h"
#include "ui/face/NumpadInputManager.h"
#include "ui/face/PerformanceModeManager.h"
#include "ui/face/ScreenModeManager.h"
#include "ui/face/SectionTitle.h"
#include "ui/face/ServiceMember.h"
#include "ui/lcd/IPadContextActions.h"
#include "ui/lcd/ISampleLoadUI.h"
#include "ui/lcd/LcdTimers.h"
#include "ui/lcd/ProjectLcd.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace tulo
{
class EditHistory;
class EffectsController;
class IPadManager;
class ISampleLoader;
class MasterControlDiskPages;
class MasterControlSamplingPages;
class MasterControlSegmentPages;
class MasterControlSoundPages;
class MasterControlTempoPage;
class MasterStripModel;
class MidiAssignController;
class MixesModel;
class PadDerivedRenderer;
class PadGroupModel;
class SampleCache;
class SequencerModel;
class SongEditViewModel;
class SongModel;
struct MasterControlDiskServices;
struct MasterControlMidiServices;
struct MasterControlMixInfo;
struct MasterControlMixServices;
struct MasterControlModeServices;
struct MasterControlPadServices;
struct MasterControlSamplingServices;
struct MasterControlServices;
struct MasterControlTransportServices;
struct UndoHistoryRow;

/** The master control panel: the LCD, the navigation keys (Tempo, Left, Right, Enter), the
    numpad and the Mix and Metronome volume knobs, and the pad functions it carries out for the
    rest of the face. Its LCD is where sample loads, project verbs and exports report: a report
    shows for a while, then the page comes back. What the LCD shows follows from the page flags,
    the performance mode and the menu state, by one order of precedence.

    The panel holds the children and the attached parts of the machine; each page family, the
    key routing, the function dispatch, the reactions and the layout are parts of their own
    (MasterControl*.h), and the operations below hand on to them. Message thread. */
class MasterControlComponent : public juce::Component, public MenuNavigationManager::Listener, public NumpadInputManager::Listener, public ScreenModeManager::Listener, public ISampleLoadUI, public IProjectLcd, public IPadContextActions, public PerformanceModeManager::Listener, public BankSwitchListener, private ILcdPageHost
{
public:
    using enum LcdNavKeys::Key;

    static constexpr int numNavButtons = LcdNavKeys::count;
    static constexpr int numDigits = 10;
    static constexpr int numKnobs = 2;

    MasterControlComponent (EditHistory& history, SequencerModel& sequencer);
    ~MasterControlComponent() override;

    ButtonComponent& getNavButton (int index) noexcept { return *navButtons[static_cast<size_t> (index)]; }
    ButtonComponent& getNumpadButton (int digit) noexcept { return *numpadButtons[static_cast<size_t> (digit)]; }
    /** Knob 0 "knob-mix-volume", 1 "knob-metronome-volume". */
    KnobComponent& getKnob (int index) noexcept { return *knobs[static_cast<size_t> (index)]; }
    LCDDisplayComponent& getLcd() noexcept { return lcd; }
    juce::ImageButton& getSettingsButton() noexcept { return settingsButton; }
    juce::ImageButton& getUndoButton() noexcept { return undoButton; }
    juce::ImageButton& getRedoButton() noexcept { return redoButton; }
    const SectionTitle& getTitle() const noexcept { return sectionTitle; }

    //==============================================================================
    // The machine view's services, one record a concern, each replaced whole; and the
    // callbacks of the face around the panel.

    void setServices (MasterControlTransportServices services);
    void setServices (MasterControlMixServices services);
    void setServices (MasterControlModeServices services);
    void setServices (MasterControlDiskServices services);
    void setServices (MasterControlPadServices services);
    void setServices (MasterControlMidiServices services);
    void setServices (MasterControlSamplingServices services);
    const MasterControlServices& getServices() const noexcept;
    /** Every service by name, grouped by its record, and the face's flash callback. */
    void forEachService (const ServiceVisitor& visit) const;
    /** True for the standalone program, where a few services differ and the MIDI clock
        source can be chosen. */
    void setStandalone (bool isStandalone) noexcept;
    bool isStandalone() const noexcept;

    void setOnFlashPad (std::function<void (int pad)> callback);
    void setCheckpointCapture (std::function<std::optional<int> (const juce::String& label)> capture);
    void setOnLiveEraseHelpDismissed (std::function<void()> callback);
    void setOnLcdTapped (std::function<void()> callback);
    void setOnSegmentOrSongChanged (std::function<void()> callback);
    /** The settings, undo and redo buttons of the compact layout's title row. */
    void setTitleButtonActions (std::function<void()> settings, std::function<void()> undo, std::function<void()> redo);
    void setUndoRedoEnabled (bool canUndo, bool canRedo);

    //==============================================================================
    // The parts of the machine the face attaches; each may stay unset.

    void setMenuNavigationManager (MenuNavigationManager* manager);
    MenuNavigationManager* getMenuNavigationManager() const noexcept;
    void setScreenModeManager (ScreenModeManager* manager);
    void setPerformanceModeManager (PerformanceModeManager* manager);
    void setPadManager (IPadManager* manager);
    void setSampleCache (SampleCache* cache) noexcept;
    void setSampleLoader (ISampleLoader* loader) noexcept;
    void setPadDerivedRenderer (PadDerivedRenderer* renderer) noexcept;
    PadDerivedRenderer* getPadDerivedRenderer() const noexcept;
    void setSongModel (SongModel* model) noexcept;
    void setSongEditViewModel (SongEditViewModel* viewModel);
    void setMixModels (MixesModel* mixes, EffectsController* effects, PadGroupModel* groups, MasterStripModel* master) noexcept;
    void setMidiAssignController (MidiAssignController* controller);
    MidiAssignController* getMidiAssignController() const noexcept { return assignController; }
    /** Fills in the pads' tempo and key; the face hands it to the pad grid. */
    PadAnalysisController& getPadAnalysis() noexcept { return padAnalysis; }
    void watchProjectMetadata (juce::ValueTree metadata);
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property);

    // The parts whose state the tests read.
    MasterControlDiskPages& getDiskPages() noexcept;
    MasterControlSamplingPages& getSamplingPages() noexcept;
    MasterControlSegmentPages& getSegmentPages() noexcept;
    MasterControlSoundPages& getSoundPages() noexcept;
    MasterControlTempoPage& getTempoPage() noexcept;

    //==============================================================================
    // The LCD and its page order.

    void showLcdMessage (const juce::String& text) override;
    void showLcdLinesTransient (const juce::StringArray& lines, int durationMs) override;
    /** Ends a transient text now and shows the page. */
    void endTransientMessage();
    bool isTransientMessageShowing() const noexcept;
    /** A key the user pressed, on the face or the keyboard: a text too long for the LCD that
        scrolls gives way to the page now. True when one did; a short text keeps its time. */
    bool dismissScrollingMessage();
    TransientLcdTimer* getTransientTimer() noexcept;
    void showHomeScreen() override;
    void refreshLcdPage() override;
    MasterControlLcdPage currentPage() const;
    bool isLcdIdle() const;
    bool hasActiveLcdPrompt() const;
    /** True while the LCD waits for keypad input: a stray key must not interrupt it. */
    bool isEntryActive() const { return hasActiveLcdPrompt(); }
    /** Escape on the face: the innermost page, prompt or entry other than the home screen is
        left as its own exit leaves it, one a call; false when nothing but the home screen
        shows, with nothing typed on it. */
    bool leaveOpenPage();
    /** Before a file command asks with a box or a chooser: every page that waits for keypad
        input is left as its own exit leaves it. False, with the reason on the LCD, while a
        sample is armed or being recorded. */
    bool leaveEntryForCommand();
    bool isHomeScreenShown() const;
    void updateTransportDisplay();
    void drawSongTimeLine();
    void drawPositionBar();
    /** Ends the pending yes/no prompts and redraws: another view is about to cover the face. */
    void dropPendingLcdState();
    const PageFlags& getPageFlags() const noexcept;
    const PendingPrompts& getPendingPrompts() const noexcept;
    /** For a test that sets one page's flag alone. */
    PageFlags& editPageFlags() noexcept;
    PendingPrompts& editPendingPrompts() noexcept;

    //==============================================================================
    // Keys.

    void handleNavKey (int key);
    void handleNumpadDigit (int digit);
    void handleNumpadRelease (int digit);
    int heldPadModifier() const;
    bool applyHeldDigitToPad (int pad);
    int getHeldDigit() const noexcept;
    bool toggleSongStepEdit();
    void setNameDialogKeyHandler (std::function<void (int key)> handler);
    bool hasNameDialogKeyHandler() const noexcept;
    void beginTempoEntry();
    void endTempoEntry();
    void enterTempoDigit (int digit);
    void commitTempoDigits();
    void handleTapTempo();
    double clampTempo (double bpm) const;
    void setNavKeyRepeat();

    //==============================================================================
    // The pad menu's functions.

    void loadSound (int pad) override;
    bool deleteSound (int pad) override;
    void normalizeSound (int pad) override;
    void reverseSound (int pad) override;
    void resamplePad (int pad) override;
    void editWaveform (int pad) override;
    void toggleMute (int pad) override;
    void toggleSolo (int pad) override;
    bool isPadMuted (int pad) override;
    bool isPadSoloed (int pad) override;
    void renamePad (int pad) override;
    void assignMidi (int pad) override;
    void editMidiNote (int pad) override;
    void loadInstrument (int pad) override;
    void openInstrument (int pad) override;
    void clearInstrument (int pad) override;
    bool isInstrumentReady (int pad) override;
    juce::String instrumentStatusText (int pad) override;
    void launchSampleFromFilePicker (int pad);
    void dispatchSampleFromFileLoad (const juce::File& file, int pad);

    //==============================================================================
    // The Disk pages and the yes/no page.

    void showConfirmPage (const juce::String& title, const juce::String& detail, std::function<void()> onYes, std::function<void()> onNo = {});
    void showDescribedConfirmPage (int item, const juce::String& title, std::function<void()> onYes);
    bool answerConfirmPage (bool yes);
    bool isConfirmPageOpen() const noexcept;
    void openSaveProjectPage();
    void showSaveProjectPage();
    void closeSaveProjectPage();
    void openLoadProjectPage();
    void showLoadProjectPage();
    void closeLoadProjectPage();
    void loadProjectFile (const juce::File& file);
    void confirmThenLoad (const juce::File& file);
    void startLoad (const juce::File& file);
    void startSp12Import (const juce::File& file);
    bool isLoading() const noexcept;
    void showDiskJobPage();
    void closeDiskJobPage();
    void openUndoHistoryPage();
    void showUndoHistoryPage();
    void closeUndoHistoryPage();
    void reloadHistoryRows();
    void onProjectLoaded (bool ok, const juce::String& nameOrMessage, int fixedCount, const juce::String& detail, const juce::String& secondDetail) override;
    void onProjectSaveStarted() override;
    void onProjectSaveFinished (bool ok, const juce::String& pathOrMessage) override;
    void onExportStarted (const juce::String& title, const juce::String& detail) override;
    void onExportFinished (bool ok, bool cancelled, const juce::String& name, const juce::String& detail, const juce::String& message) override;
    void endProgressDisplay() override;
    static juce::String shortProjectName (const juce::String& name, bool dirty);
    static juce::String formatHistoryRow (int position, const UndoHistoryRow& row);

    //==============================================================================
    // The segment, sequence, MIDI, machine mode, mix, sound, effect and sampling pages.

    void openCopySegmentPage();
    void closeCopySegmentPage();
    void showCopySegmentPage();
    bool handleCopyMenuNumpad (int digit);
    bool handleCopyPageNavKey (int key);
    bool isCopyPageOpen() const noexcept;
    void openErasePage();
    void closeErasePage();
    void showErasePage();
    void selectErasePad (int pad);
    bool handleEraseDigit (int digit);
    bool handleEraseNavKey (int key);
    bool isErasePageOpen() const noexcept;
    void setLiveEraseHelpVisible (bool visible);
    void showLiveEraseHelp();
    bool isLiveEraseHelpShown() const noexcept;
    void clearLiveEraseHelpShown() noexcept;

    void cycleQuantizeValue (int delta);
    void cycleSegmentLengthValue (int delta);
    void cycleTimeSignatureValue (int delta);
    void cycleSwingValue (int delta);
    void enterSwingDigit (int digit);
    void completeSwingInput();
    void stepCountIn (int delta);
    void refreshIfSwingPageShown();
    void notifyTimeSignatureChanged();
    void showQuantizePage();
    void showSegmentLengthPage();
    void showTimeSignaturePage();
    void showSwingPage();
    void showCountInPage();
    void syncMetronomeKnob();
    static juce::String quantizeLabel (int value);

    void openMidiMappingPage (int verb);
    void showMidiMappingPage();
    void closeMidiMappingPage();
    void runMidiMappingVerb (int verb, const juce::String& device);
    void showLoadSourceChoice (const juce::String& device);
    void showMidiSyncPage();
    void changeMidiSyncValue();
    void closeMidiSyncPage();
    bool isExternalMidiSync() const;

    void showSp1200ModePage();
    void stepSp1200Mode (int direction);
    void closeSp1200ModePage();
    void beginMultiModePrompt (int item);
    void showMultiModePage();
    bool answerMultiModePrompt (bool yes);
    void showMultiModeBlocked (int bank);
    void cancelMultiModePrompt();
    bool hasRestorableEdits() const;
    int activeMultiBank() const;

    void defineMixFromDesk();
    void openSelectMixPage();
    void closeSelectMixPage();
    void selectMixPageKey (int key);
    void applyHighlightedMix();
    void showSelectMixPage();
    MasterControlMixInfo mixInfoAt (int position) const;
    void setMixVolumeKnob (float gain);
    int mixVolumeKnobPosition() const;

    void showFilterPage();
    void showEnvelopePage();
    void showChannelAssignPage();
    void showTruncatePage();
    void enterChannelDigit (int digit);

    void showMasterFxPage();
    void showPadFxPage();
    void showFxSlotPage (int target, int index, const juce::String& title, bool multi);
    void showFxPickerPage (const juce::String& titleLine);
    void showFxRemovePage (int target, int index, const juce::String& titleLine);
    void addPickedEffect();
    void removeSlotEffect();
    void closeFxPicker();
    void cancelFxRemove();
    juce::String fxParamText (int parameter) const;
    static juce::String effectNameForType (int type, const juce::String& key);

    void enterSampling (int kind, bool reset, int fromFile);
    void showSamplingPage();
    void handleSamplingKey (int key);
    void startSamplingVuTimer();
    void stopSamplingVuTimer();
    void launchFileSamplingPicker();
    void dispatchFileSamplingDecode (const juce::String& path, double factor);
    void showSampleIsGood();

    void showMenuTitlePage (MenuNavigationManager::MenuId id);
    void showMenuItemPreview (MenuNavigationManager::MenuId id, int index);
    void showFaderModePage (int mode);
    static std::array<juce::juce_wchar, LCDDisplayComponent::lineCount> faderBarCells (int value);
    void showSongStepPage();
    void songEditChanged();

    //==============================================================================
    // Layout, painting and the listeners.

    void setCompactLayout (bool compact);
    void setNarrowLayout (bool narrow);
    void setNarrowKnobSize (int size);
    bool isCompactLayout() const noexcept;
    bool isNarrowLayout() const noexcept;
    int getNarrowKnobSize() const noexcept;
    void paint (juce::Graphics& g) override;
    void resized() override;

    void menuChanged (MenuNavigationManager::MenuId id) override;
    void highlightChanged (MenuNavigationManager::MenuId id, int index) override;
    void submenuSelected (MenuNavigationManager::MenuId id, int number) override;
    void digitEntered (int digit, int position) override;
    void numberEntered (int value) override;
    void entryCancelled() override;
    void entryCleared() override;
    void modeChanged (int mode) override;
    void segmentChanged (int segment) override;
    void songChanged (int song) override;
    void tempoChanged (double bpm) override;
    void performanceModeChanged (int mode) override;
    void faderValueChanged (int fader, int value) override;
    void bankSwitched (int bank) override;
    void selectedPadChanged (int pad) override;

private:
    struct Parts;

    std::array<std::unique_ptr<ButtonComponent>, numNavButtons> navButtons;
    std::array<std::unique_ptr<ButtonComponent>, numDigits> numpadButtons;
    std::array<std::unique_ptr<KnobComponent>, numKnobs> knobs;
    SectionTitle sectionTitle { "Master Control" };
    juce::ImageButton settingsButton, undoButton, redoButton;
    std::function<void()> onSettings, onUndo, onRedo;
    LCDDisplayComponent lcd;
    PadAnalysisController padAnalysis;
    MidiAssignController* assignController = nullptr;
    // After the children: the parts hold references to them.
    std::unique_ptr<Parts> parts;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MasterControlComponent)
};
} // namespace tulo
