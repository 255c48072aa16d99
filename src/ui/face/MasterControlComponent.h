#pragma once

#include "project/format/LoadResult.h"
#include "ui/face/ButtonComponent.h"
#include "ui/face/KnobComponent.h"
#include "ui/face/LCDDisplayComponent.h"
#include "ui/face/OneShotTimer.h"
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
class MasterControlComponent : public juce::Component, public ISampleLoadUI, public IProjectLcd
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

    /** Toggles the pad's mute as one undoable step "Mute Pad" or "Unmute Pad"; pads outside
        0..31 are ignored. */
    void toggleMute (int pad);

    //==============================================================================
    // Sampling, history, transport, tempo and resample services: the machine view fills
    // them once while it is built; an empty one makes its feature do nothing.

    /** What the sampling page calls, handed over as one record. */
    struct SamplingServices
    {
        /** 0 opened, 1 not the standalone program, 2 no input device. */
        std::function<int()> openSamplingInput;
        std::function<void()> closeSamplingInput;
        std::function<bool()> isSamplingSourceOpen;
        std::function<void()> startRecording;
        /** The take went into the target pad. */
        std::function<bool()> commitRecording;
        std::function<bool()> isRecording;
        std::function<bool()> hasWaitingTake;
        std::function<void()> cancelRecording;
        std::function<void (int pad)> setSamplingTargetPad;
        std::function<void (bool on)> setMonitor;
        std::function<bool()> isMonitorOn;
        std::function<float()> inputLevel;
        std::function<void (float gain)> setInputGain;
        std::function<void (bool armed)> setThresholdArmed;
        std::function<bool()> isThresholdArmed;
        std::function<void (float level)> setThreshold;
        /** Returns the length the engine was given. */
        std::function<float (float seconds)> setSamplingLength;
        std::function<bool (int step)> cycleInputDevice;
        std::function<juce::String()> inputDeviceName;
        std::function<void()> closeEditorViews;
        std::function<bool()> beginFileSampling;
        std::function<void (const juce::File&, double speed, std::function<void (bool ok, const juce::String& message)> done)> startFileSampling;
        std::function<bool()> hasSamplingFile;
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

    // Transport and tempo.
    std::function<void (int numerator, int denominator)> setTimeSignature;
    std::function<double()> projectTempo;
    std::function<void (double bpm)> setProjectTempo;
    std::function<bool()> isTransportPlaying;
    std::function<double()> transportPosition;
    std::function<juce::int64()> songTickPosition;
    std::function<std::vector<juce::int64>()> songStepLengths;
    std::function<bool()> isRecorderRecording;
    std::function<bool (juce::int64 tick, double& elapsed, double& total)> songTime;
    std::function<void()> recountMuteSolo;
    std::function<void (float gain)> setMetronomeGain;
    std::function<void (float gain)> setMasterFader;
    std::function<void()> recompileSequence;

    // Resampling, clears and the SP-1200 mode.
    std::function<void (int pad)> requestResample;
    std::function<void (int bank)> clearBank;
    std::function<void()> clearAllBanks;
    std::function<void()> clearSegmentsAndSongs;
    std::function<int()> sp1200ModeSetting;
    std::function<void (int mode)> requestSp1200Mode;

    // Disk, project, export and history.
    std::function<juce::String()> projectName;
    std::function<bool()> hasProjectFile;
    std::function<bool()> hasUnsavedChanges;
    std::function<bool()> isSaving;
    std::function<float()> saveProgress;
    std::function<void()> saveInPlace;
    std::function<void (const juce::String& name)> saveAsName;
    std::function<void (juce::String name)> openSaveNameDialog;
    std::function<juce::Array<juce::File>()> savedProjectFiles;
    std::function<void (const juce::File&)> importDiskImage;
    /** The recorder records: the clears are refused. */
    std::function<bool()> isRecording;
    std::function<void()> discardChanges;
    std::function<void()> openFromDisk;
    std::function<void()> saveToDisk;
    std::function<std::vector<HistoryRow>()> historyRows;
    std::function<project::LoadResult (int entry)> restoreHistoryEntry;
    std::function<void()> clearHistory;
    std::function<void()> newProject;
    std::function<void()> importFromDisk;
    std::function<void (const juce::File&)> openProjectFile;
    std::function<void()> exportRecordBeat;
    std::function<void()> exportStems;
    std::function<void()> exportPad;
    std::function<bool()> isExporting;
    std::function<float()> exportProgress;
    std::function<void()> cancelExport;
    std::function<juce::String (int item)> exportSubject;
    std::function<void()> exportSp12;
    std::function<void()> exportHfe;
    /** 0 armed, the running second while capturing, -2 finishing, -1 idle. */
    std::function<juce::int64()> recordBeatPosition;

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
    /** The machine view's load; without it the loading flag stays until a load report. */
    std::function<void (const juce::File&)> loadHook;

    /** The idle screen: the screen mode with its segment or song, and the tempo. */
    void showHomeScreen();
    /** Redraws the LCD for the current page. */
    void refreshLcdPage();

    // The LCD's pages, prompts and held-digit modifiers come with the menus behind them;
    // until then no page is ever open and pad presses pass through.
    bool hasActiveLcdPrompt() const noexcept { return false; }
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

    EditHistory& history;
    SequencerModel& sequencer;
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
