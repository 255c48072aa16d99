#pragma once

#include "project/format/LoadResult.h"
#include "ui/face/ButtonComponent.h"
#include "ui/face/KnobComponent.h"
#include "ui/face/LCDDisplayComponent.h"
#include "ui/face/OneShotTimer.h"
#include "ui/face/ServiceMember.h"
#include "ui/lcd/IPadContextActions.h"
#include "ui/lcd/ISampleLoadUI.h"
#include "ui/lcd/ProjectLcd.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class ScreenModeManager;

namespace tulo
{
class EditHistory;
class IPadManager;
class ISampleLoader;
class PadDerivedRenderer;
class SequencerModel;

/** The master control panel: the LCD, the navigation keys (Tempo, Left, Right, Enter), the
    numpad and the Mix and Metronome volume knobs, and the pad functions it carries out for the
    rest of the face. Its LCD is where sample loads, project verbs and exports report: a report
    shows for a while, then the page comes back. Message thread. */
class MasterControlComponent : public juce::Component, public ISampleLoadUI, public IProjectLcd, public IPadContextActions
{
public:
    enum NavButton
    {
        tempo = 0,
        left = 1,
        right = 2,
        enter = 3
    };

    static constexpr int numNavButtons = 4;
    static constexpr int numDigits = 10;
    static constexpr int numKnobs = 2;
    static constexpr int messageMs = 1500;
    static constexpr int maxMessageLength = 80;

    MasterControlComponent (EditHistory& history, SequencerModel& sequencer);
    ~MasterControlComponent() override;

    ButtonComponent& getNavButton (int index) noexcept { return *navButtons[static_cast<size_t> (index)]; }
    ButtonComponent& getNumpadButton (int digit) noexcept { return *numpadButtons[static_cast<size_t> (digit)]; }
    /** Knob 0 "knob-mix-volume", 1 "knob-metronome-volume". */
    KnobComponent& getKnob (int index) noexcept { return *knobs[static_cast<size_t> (index)]; }
    LCDDisplayComponent& getLcd() noexcept { return lcd; }

    /** True while the LCD is in an entry that a stray key must not interrupt. */
    bool isEntryActive() const noexcept { return entryActive; }
    void setEntryActive (bool active) noexcept { entryActive = active; }

    /** The digit pressed last and not yet let go by its key; -1 when none. */
    int getHeldDigit() const noexcept { return heldDigit; }
    /** Ends the hold of the digit when it is the one held; any other digit is ignored. */
    void numpadKeyReleased (int digit);

    //==============================================================================
    // The pad menu's functions. Mute and solo are one undoable step each ("Mute Pad",
    // "Unsolo Pad" ...); delete, normalise and resample ask on the LCD first; the instrument,
    // rename, MIDI and waveform functions go to the machine view's services.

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

    /** "Load Sound...": a file chooser whose file loads onto the pad (failures on the LCD). */
    void launchSampleFromFilePicker (int pad);

    //==============================================================================
    /** A yes/no page: the title, a detail line and "9=Yes  7=No". Enter or keypad 9 answers
        yes, Tempo or keypad 0 or 7 no; the answer runs its callback, then the page underneath
        comes back. */
    void showConfirmPage (const juce::String& title, const juce::String& detail, std::function<void()> onYes, std::function<void()> onNo = {});
    /** False when no confirm page is open. */
    bool answerConfirmPage (bool yes);
    bool isConfirmPageOpen() const noexcept { return confirm.active; }

    //==============================================================================
    // The machine view's services: it fills them once while it is built; an empty one makes
    // its feature do nothing.

#define TULO_SAMPLING_SERVICES(X) \
    /* 0 opened, 1 not the standalone program, 2 no input device. */ \
    X (openSamplingInput, int()) \
    X (closeSamplingInput, void()) \
    X (isSamplingSourceOpen, bool()) \
    X (startRecording, void()) \
    /* The take went into the target pad. */ \
    X (commitRecording, bool()) \
    X (isRecording, bool()) \
    X (hasWaitingTake, bool()) \
    X (cancelRecording, void()) \
    X (setSamplingTargetPad, void (int pad)) \
    X (setMonitor, void (bool on)) \
    X (isMonitorOn, bool()) \
    X (inputLevel, float()) \
    X (setInputGain, void (float gain)) \
    X (setThresholdArmed, void (bool armed)) \
    X (isThresholdArmed, bool()) \
    X (setThreshold, void (float level)) \
    /* Returns the length the engine was given. */ \
    X (setSamplingLength, float (float seconds)) \
    X (cycleInputDevice, bool (int step)) \
    X (inputDeviceName, juce::String()) \
    X (closeEditorViews, void()) \
    X (beginFileSampling, bool()) \
    X (startFileSampling, void (const juce::File&, double speed, std::function<void (bool ok, const juce::String& message)> done)) \
    X (hasSamplingFile, bool())

    /** What the sampling page calls, handed over as one record. */
    struct SamplingServices
    {
        TULO_SAMPLING_SERVICES (TULO_DECLARE_SERVICE)

        void forEachService (const ServiceVisitor& visit) const
        {
            const auto expectedService = [] (const char*)
            { return true; };
            TULO_SAMPLING_SERVICES (TULO_VISIT_SERVICE)
        }
    };

    /** Replaces the whole record at once. */
    void setSamplingServices (SamplingServices services) { sampling = std::move (services); }
    const SamplingServices& getSamplingServices() const noexcept { return sampling; }

    /** One row of the undo-history page. */
    struct HistoryRow
    {
        int number = 0;
        int kind = 0;
        juce::String label;
        bool flag = false;
    };

    // Transport, tempo, resampling, clears, the SP-1200 mode, disk, project, export and
    // history, pad, MIDI and mix services: one row each, name and signature.
#define TULO_MASTER_CONTROL_SERVICES(X) \
    X (setTimeSignature, void (int numerator, int denominator)) \
    X (projectTempo, double()) \
    X (setProjectTempo, void (double bpm)) \
    X (isTransportPlaying, bool()) \
    X (transportPosition, double()) \
    X (songTickPosition, juce::int64()) \
    X (songStepLengths, std::vector<juce::int64>()) \
    X (isRecorderRecording, bool()) \
    X (songTime, bool (juce::int64 tick, double& elapsed, double& total)) \
    /* The mute and solo steps keep a copy and call it from the history, after the panel */ \
    /* may be gone: it must reach nothing that dies with the face. */ \
    X (recountMuteSolo, void()) \
    X (setMetronomeGain, void (float gain)) \
    X (setMasterFader, void (float gain)) \
    X (recompileSequence, void()) \
    X (requestResample, void (int pad)) \
    X (clearBank, void (int bank)) \
    X (clearAllBanks, void()) \
    X (clearSegmentsAndSongs, void()) \
    X (sp1200ModeSetting, int()) \
    X (requestSp1200Mode, void (int mode)) \
    X (projectName, juce::String()) \
    X (hasProjectFile, bool()) \
    X (hasUnsavedChanges, bool()) \
    X (isSaving, bool()) \
    X (saveProgress, float()) \
    X (saveInPlace, void()) \
    X (saveAsName, void (const juce::String& name)) \
    X (openSaveNameDialog, void (juce::String name)) \
    X (savedProjectFiles, juce::Array<juce::File>()) \
    X (importDiskImage, void (const juce::File&)) \
    /* The recorder records: the clears are refused. */ \
    X (isRecording, bool()) \
    X (discardChanges, void()) \
    X (openFromDisk, void()) \
    /* The plug-in's only: the standalone program saves through its window. */ \
    X (saveToDisk, void()) \
    X (historyRows, std::vector<HistoryRow>()) \
    X (restoreHistoryEntry, project::LoadResult (int entry)) \
    X (clearHistory, void()) \
    X (newProject, void()) \
    /* The standalone program's only. */ \
    X (importFromDisk, void()) \
    X (openProjectFile, void (const juce::File&)) \
    X (exportRecordBeat, void()) \
    X (exportStems, void()) \
    X (exportPad, void()) \
    X (isExporting, bool()) \
    X (exportProgress, float()) \
    X (cancelExport, void()) \
    X (exportSubject, juce::String (int item)) \
    X (exportSp12, void()) \
    X (exportHfe, void()) \
    /* 0 armed, the running second while capturing, -2 finishing, -1 idle. */ \
    X (recordBeatPosition, juce::int64()) \
    /* The machine view's load: without it the loading flag stays until a load report. */ \
    X (loadHook, void (const juce::File&)) \
    /* The pad menu's functions that the panel hands on (see IPadContextActions). */ \
    X (editPadWaveform, void (int pad)) \
    X (openPadEffectPicker, void (int pad)) \
    X (openPadInstrumentEditor, void (int pad)) \
    X (clearPadInstrument, void (int pad)) \
    X (isPadInstrumentReady, bool (int pad)) \
    X (padInstrumentStatus, juce::String (int pad)) \
    X (openPadRename, void (int pad)) \
    X (editPadMidi, void (int pad)) \
    X (assignPadMidi, void (int pad)) \
    /* Asks for a sound file and loads it onto the pad. */ \
    X (chooseSampleFile, void (int pad)) \
    /* Shows the pad on the grid when a page is about it. */ \
    X (onFlashPad, void (int pad)) \
    X (toggleMidiAssign, void()) \
    X (showBluetoothMidiNotice, void()) \
    X (clockSyncSource, juce::String()) \
    X (setClockSyncSource, void (const juce::String& source)) \
    X (clockSendEnabled, bool()) \
    X (setClockSendEnabled, void (bool enabled)) \
    /* A true answer drops a tap-tempo tap: the host or the MIDI clock sets the tempo. */ \
    X (isTempoExternal, bool()) \
    X (currentEngineTempo, double()) \
    X (pushMixSnapshot, void())

    TULO_MASTER_CONTROL_SERVICES (TULO_DECLARE_SERVICE)

    /** True for the standalone program, where a few services differ. */
    bool standalone = false;

    /** Every service above and in the sampling record, by name. */
    void forEachService (const ServiceVisitor& visit) const;

private:
    SamplingServices sampling;

public:
    // End of the sampling, history, transport, tempo and resample services.

    // Models and services the face top hands over; each may stay unset.
    void setScreenModeManager (ScreenModeManager* manager);
    void setPadManager (IPadManager* manager) noexcept { padManager = manager; }
    void setSampleLoader (ISampleLoader* loader) noexcept { sampleLoader = loader; }
    /** The reverse, normalise, input-gain and stretch renders the pad pages run. */
    void setPadDerivedRenderer (PadDerivedRenderer* renderer) noexcept { padDerivedRenderer = renderer; }
    PadDerivedRenderer* getPadDerivedRenderer() const noexcept { return padDerivedRenderer; }
    bool hasSequencerModel() const noexcept { return true; }

    /** A text for 1500 ms: cut to 77 characters and "..." past 80, wrapped into the LCD's
        20-character lines (at most four), then the page again. */
    void showLcdMessage (const juce::String& text) override;
    /** Up to four lines, each cut to 20 characters, for the time, then the page again. */
    void showLcdLinesTransient (const juce::StringArray& lines, int durationMs) override;
    /** Ends a transient text now and shows the page. */
    void endTransientMessage();
    bool isTransientMessageShowing() const noexcept { return transientTimer.isTimerRunning(); }
    /** The timer that brings the page back, so its tick can be played without waiting. */
    ui::OneShotTimer& getTransientTimer() noexcept { return transientTimer; }
    /** The lines a message is shown as. */
    static juce::StringArray wrapMessage (const juce::String& text);

    /** The end of a project load: clears the loading flag, then the load report. */
    void onProjectLoaded (bool ok, const juce::String& nameOrMessage, int fixedCount, const juce::String& detail, const juce::String& secondDetail);
    /** The end of a save: "Saved " and the file's name, or "Save failed" and why. */
    void onProjectSaveFinished (bool ok, const juce::String& pathOrMessage);
    /** Sets the loading flag, shows "Loading" and the file's name, and hands the file to the
        load hook on a later turn of the message loop. */
    void startLoad (const juce::File& file);
    bool isLoading() const noexcept { return loading; }

    /** The idle screen: the screen mode with its segment or song, and the tempo. */
    void showHomeScreen();
    /** Redraws the LCD for the current page. */
    void refreshLcdPage();

    // The LCD's pages, prompts and held-digit modifiers come with the menus behind them;
    // until then no page is ever open and pad presses pass through.
    bool hasActiveLcdPrompt() const noexcept { return confirm.active; }
    bool isErasePageOpen() const noexcept { return false; }
    bool isCopyPageOpen() const noexcept { return false; }
    int heldDigitModifier() const noexcept { return 0; }
    bool isPlaybackReadoutIdle() const noexcept { return ! isTransientMessageShowing(); }
    void openErasePage() {}
    void closeErasePage() {}
    void openCopyPage() {}
    void closeCopyPage() {}
    void selectErasePad (int) {}
    bool applyHeldDigitToPad (int) { return false; }
    void refreshPlaybackReadout() {}

    /** Shows what live erase does, once per arming. */
    void showLiveEraseHelp();
    bool isLiveEraseHelpShown() const noexcept { return liveEraseHelpShown; }
    void clearLiveEraseHelpShown() noexcept { liveEraseHelpShown = false; }

    /** Tap tempo: the mean of the last four intervals sets the screen's tempo; a gap over
        2000 ms starts again. */
    void handleTapTempo();
    /** Milliseconds for tap tempo; tests give their own. */
    std::function<double()> tapClock = []
    { return juce::Time::getMillisecondCounterHiRes(); };

    std::function<std::optional<int> (const juce::String& label)> checkpoint;
    std::function<void()> onLiveEraseStop;
    /** Opens or closes the keypad overlay; in the narrow layout a click on the LCD calls it. */
    std::function<void()> onKeypadToggle;

    void setCompactLayout (bool compact);
    void setNarrowLayout (bool narrow);
    void setNarrowKnobSize (int size);
    bool isCompactLayout() const noexcept { return compactLayout; }
    bool isNarrowLayout() const noexcept { return narrowLayout; }
    int getNarrowKnobSize() const noexcept { return narrowKnobSize; }

    void resized() override;

private:
    void showLines (const juce::StringArray& lines, int durationMs);

    /** Another load or resample of the pad is running. */
    bool isPadBusy (int pad) const;
    bool padHasSound (int pad) const;
    bool padHostsInstrument (int pad) const;
    void drawConfirmPage();
    void confirmPadJob (int pad, const juce::String& title, const juce::String& detail, std::function<void()> job);
    void handleNavKey (int key);
    void handleDigitKey (int digit);
    bool expectedService (const char* name) const;

    EditHistory& history;
    SequencerModel& sequencer;
    struct ConfirmPage
    {
        bool active = false;
        juce::String title, detail;
        std::function<void()> onYes, onNo;
    } confirm;
    std::array<std::unique_ptr<ButtonComponent>, numNavButtons> navButtons;
    std::array<std::unique_ptr<ButtonComponent>, numDigits> numpadButtons;
    bool entryActive = false;
    int heldDigit = -1;

    // The LCD, its reports and the face top's wiring.
    LCDDisplayComponent lcd;
    std::array<std::unique_ptr<KnobComponent>, numKnobs> knobs;
    ui::OneShotTimer transientTimer;
    ScreenModeManager* screenMode = nullptr;
    IPadManager* padManager = nullptr;
    ISampleLoader* sampleLoader = nullptr;
    PadDerivedRenderer* padDerivedRenderer = nullptr;
    bool loading = false;
    bool liveEraseHelpShown = false;
    bool compactLayout = false;
    bool narrowLayout = false;
    int narrowKnobSize = 50;
    juce::Array<double> tapTimes;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MasterControlComponent)
};
} // namespace tulo
