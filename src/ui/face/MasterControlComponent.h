#pragma once

#include "effects/Effect.h"
#include "project/format/LoadResult.h"
#include "sampleproc/analysis/PadAnalysisController.h"
#include "state/BankSwitchListener.h"
#include "ui/face/ButtonComponent.h"
#include "ui/face/KnobComponent.h"
#include "ui/face/LCDDisplayComponent.h"
#include "ui/face/MenuNavigationManager.h"
#include "ui/face/NumpadInputManager.h"
#include "ui/face/OneShotTimer.h"
#include "ui/face/PerformanceModeManager.h"
#include "ui/face/ScreenModeManager.h"
#include "ui/face/SectionTitle.h"
#include "ui/face/ServiceMember.h"
#include "ui/face/SongEditViewModel.h"
#include "ui/lcd/IPadContextActions.h"
#include "ui/lcd/ISampleLoadUI.h"
#include "ui/lcd/ProjectLcd.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tulo
{
class EditHistory;
class IPadManager;
class ISampleLoader;
class PadDerivedRenderer;
class SampleCache;
class SequencerModel;
class EffectsController;
class MasterStripModel;
class MidiAssignController;
class MixesModel;
class PadGroupModel;
class PadParameters;
class SongModel;

/** The LCD timers: each holds one callback and is replaced rather than restarted. A transient
    timer stops itself before its callback (one shot); the other two call it on every tick. */
class TransientLcdTimer final : public juce::Timer
{
public:
    explicit TransientLcdTimer (std::function<void()> callbackToUse) : callback (std::move (callbackToUse)) {}
    void timerCallback() override
    {
        stopTimer();
        if (callback)
            callback();
    }

private:
    std::function<void()> callback;
};

class RepeatingLcdTimer final : public juce::Timer
{
public:
    explicit RepeatingLcdTimer (std::function<void()> callbackToUse) : callback (std::move (callbackToUse)) {}
    void timerCallback() override
    {
        if (callback)
            callback();
    }

private:
    std::function<void()> callback;
};

class SaveProgressTimer final : public juce::Timer
{
public:
    explicit SaveProgressTimer (std::function<void()> callbackToUse) : callback (std::move (callbackToUse)) {}
    void timerCallback() override
    {
        if (callback)
            callback();
    }

private:
    std::function<void()> callback;
};

/** The master control panel: the LCD, the navigation keys (Tempo, Left, Right, Enter), the
    numpad and the Mix and Metronome volume knobs, and the pad functions it carries out for the
    rest of the face. Its LCD is where sample loads, project verbs and exports report: a report
    shows for a while, then the page comes back. What the LCD shows follows from the page flags
    below, the performance mode and the menu state, by one order of precedence. Message thread. */
class MasterControlComponent : public juce::Component, public MenuNavigationManager::Listener, public NumpadInputManager::Listener, public ScreenModeManager::Listener, public ISampleLoadUI, public IProjectLcd, public IPadContextActions, public PerformanceModeManager::Listener, public BankSwitchListener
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
    static constexpr int externalSyncMessageMs = 2500;
    static constexpr int cursorBlinkMs = 500;
    static constexpr int tapRestartMs = 2000;
    static constexpr int tapIntervalsAveraged = 4;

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

    /** True while the LCD waits for keypad input: a stray key must not interrupt it. */
    bool isEntryActive() const { return hasActiveLcdPrompt(); }

    /** The keypad 0 or 1 held on the home screen and not yet typed; -1 when none. */
    int getHeldDigit() const noexcept { return heldDigit; }
    /** The keyboard's release of a keypad key: the same as the key's own release, so a second
        one does nothing. */
    void numpadKeyReleased (int digit) { handleNumpadRelease (digit); }

    //==============================================================================
    // Keys. Each key press goes to the first of: the name dialog's override, the open page, a
    // pending yes/no prompt, the performance mode, the open menu, the tempo page, the home
    // screen.

    /** Tempo 0, Left 1, Right 2, Enter 3. */
    void handleNavKey (int key);
    void handleNumpadDigit (int digit);
    void handleNumpadRelease (int digit);
    /** 1 while keypad 0 is down, 2 while keypad 1 is down, on an idle LCD; else 0. */
    int heldPadModifier() const;
    /** Mutes (0 held) or solos (1 held) the pad and selects it, dropping the held digit;
        false when no modifier applies. */
    bool applyHeldDigitToPad (int pad);
    /** The Edit key in song mode: starts or ends song step editing; false outside song mode. */
    bool toggleSongStepEdit();
    /** While set, every navigation key goes to it and nothing else happens. */
    std::function<void (int key)> navKeyOverride;
    /** The name dialog installs its key handler while it is open; an empty one removes it. */
    void setNameDialogKeyHandler (std::function<void (int key)> handler) { navKeyOverride = std::move (handler); }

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
    /** Loads the file onto the pad as one undoable step; "Loaded to pad A1" or "Load failed: "
        and why on the LCD when it is done. */
    void dispatchSampleFromFileLoad (const juce::File& file, int pad);
    /** The open Normalize, Resample, Delete or truncation page answered. */
    bool answerPadPrompt (bool yes);

    //==============================================================================
    /** A yes/no page: the title, a detail line and "9=Yes  7=No". Enter or keypad 9 answers
        yes, Tempo or keypad 0 or 7 no; the answer runs its callback, then the page underneath
        comes back. */
    void showConfirmPage (const juce::String& title, const juce::String& detail, std::function<void()> onYes, std::function<void()> onNo = {});
    /** The confirm page of an export: its detail is the export's subject, its foot
        "Confirm? (y/n)". */
    void showDescribedConfirmPage (int item, const juce::String& title, std::function<void()> onYes);
    /** False when no confirm page is open. */
    bool answerConfirmPage (bool yes);
    bool isConfirmPageOpen() const noexcept { return confirm.active; }

    //==============================================================================
    // The Disk menu's pages: save, load, the export and Record Beat progress, the undo history.

    void openSaveProjectPage();
    void showSaveProjectPage();
    void closeSaveProjectPage();
    void openLoadProjectPage();
    void showLoadProjectPage();
    void closeLoadProjectPage();
    /** A file chosen outside the page: the page opens and the load is confirmed. */
    void loadProjectFile (const juce::File& file);
    /** Asks "Discard changes?" first when the project has unsaved changes. */
    void confirmThenLoad (const juce::File& file);
    /** Sets the loading flag, shows "LOADING SEQUENCES", then "LOADING SOUNDS", and hands the
        file to the import hook two turns of the message loop later. */
    void startSp12Import (const juce::File& file);
    void showDiskJobPage();
    void closeDiskJobPage();
    void openUndoHistoryPage();
    void showUndoHistoryPage();
    void closeUndoHistoryPage();
    void reloadHistoryRows();
    /** The page's rows: "Load Project" and "Undo History" count them. */
    int getLoadRowCount() const;
    int getUndoHistoryIndex() const noexcept { return undoHistoryIndex; }
    bool isUndoHistoryRestoring() const noexcept { return undoHistoryRestoring; }
    /** The save page's and the disk job page's timers (125 ms); null until first used. */
    SaveProgressTimer* getSaveProgressTimer() noexcept { return saveProgressTimer.get(); }
    SaveProgressTimer* getDiskJobTimer() noexcept { return diskJobTimer.get(); }

    /** Texts the Disk pages share. */
    static juce::String fileBaseName (const juce::File& file);
    static juce::String pageNameLimit (const juce::String& name);
    static juce::String shortProjectName (const juce::String& name, bool dirty);
    static juce::String progressBar (float fraction);
    static juce::StringArray errorLines (const juce::String& text);
    static juce::String counterTitle (const juce::String& title, int index, int count);
    /** The folders of a path go: what follows its last blank before the last separator. */
    static juce::String shortenedPath (const juce::String& path);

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

    /** One row of the undo-history page: `number` is the checkpoint the restore takes,
        `flag` says it can be restored (its audio is there). */
    struct HistoryRow
    {
        int number = 0;
        int kind = 0;
        juce::String label;
        bool flag = false;
    };
    /** The row as the page shows it, after the cursor: its place from 1, the label, "!" when
        it cannot be restored; 19 characters at most. */
    static juce::String formatHistoryRow (int position, const HistoryRow& row);

    // Transport, tempo, resampling, clears, the SP-1200 mode, disk, project, export and
    // history, pad, MIDI and mix services: one row each, name and signature.
#define TULO_MASTER_CONTROL_SERVICES(X) \
    X (setTimeSignature, void (int numerator, int denominator)) \
    /* The active segment's quantize changed on the LCD, or another segment became the */ \
    /* active one: the step grid follows its quantize. */ \
    X (setGridDivision, void (int quantize)) \
    X (projectTempo, double()) \
    /* A tempo set on the LCD: typed, stepped or tapped. */ \
    X (onTempoChanged, void (double bpm)) \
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
    /* The clears return whether they cleared: an export in progress refuses them. */ \
    X (clearBank, bool (int bank)) \
    X (clearAllBanks, bool()) \
    X (clearSegmentsAndSongs, bool()) \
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
    /* The conversion of a disk image, after the staged import's lines. */ \
    X (importSp1200File, void (const juce::File&)) \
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
    /* The connected controllers, each name once. */ \
    X (midiInputNames, juce::StringArray()) \
    /* Item 2 saves, 3 loads, 4 clears the device's mapping; the text for the LCD ("Saved ..." */ \
    /* after a save), empty when there is nothing to say. */ \
    X (runMidiMappingItem, juce::String (int item, const juce::String& device)) \
    X (exportMidiMapping, void (const juce::String& device)) \
    X (importMidiMapping, void (const juce::String& device)) \
    X (showBluetoothMidiNotice, void()) \
    X (clockSyncSource, juce::String()) \
    X (setClockSyncSource, void (const juce::String& source)) \
    X (clockSendEnabled, bool()) \
    X (setClockSendEnabled, void (bool enabled)) \
    /* True while the host or the MIDI clock sets the tempo: manual changes are refused. */ \
    X (isExternalSyncActive, bool()) \
    X (externalTempo, double()) \
    X (pushMixSnapshot, void())

    TULO_MASTER_CONTROL_SERVICES (TULO_DECLARE_SERVICE)

    /** True for the standalone program, where a few services differ and the MIDI clock
        source can be chosen. */
    bool standalone = false;

    /** Every service above and in the sampling record, by name. */
    void forEachService (const ServiceVisitor& visit) const;

private:
    SamplingServices sampling;

public:
    // End of the sampling, history, transport, tempo and resample services.

    // Models and services the face top hands over; each may stay unset.
    /** Moves the menu and keypad listener registrations to the manager, then the home screen. */
    void setMenuNavigationManager (MenuNavigationManager* manager);
    MenuNavigationManager* getMenuNavigationManager() const noexcept { return menuNavigation; }
    /** Moves the listener registration, then the home screen. */
    void setScreenModeManager (ScreenModeManager* manager);
    /** Moves the listener registration. */
    void setPerformanceModeManager (PerformanceModeManager* manager);
    /** The pad manager, also for the pad analysis; moves the bank listener registration. */
    void setPadManager (IPadManager* manager);
    /** The engine's loaded samples, for the pad analysis. */
    void setSampleCache (SampleCache* cache) noexcept
    {
        sampleCache = cache;
        padAnalysis.setSampleCache (cache);
    }
    /** Fills in the pads' tempo and key; the face hands it to the pad grid. */
    PadAnalysisController& getPadAnalysis() noexcept { return padAnalysis; }
    void setSampleLoader (ISampleLoader* loader) noexcept { sampleLoader = loader; }
    /** The reverse, normalise, input-gain and stretch renders the pad pages run. */
    void setPadDerivedRenderer (PadDerivedRenderer* renderer) noexcept { padDerivedRenderer = renderer; }
    PadDerivedRenderer* getPadDerivedRenderer() const noexcept { return padDerivedRenderer; }
    bool hasSequencerModel() const noexcept { return true; }

    /** A text over the whole LCD for 1500 ms, then the page again: past 80 characters the
        folder of its last path goes, then it is cut to 77 and "..."; the rest is cut into
        20-character rows, centred, from line (4 - rows) / 2. */
    void showLcdMessage (const juce::String& text) override;
    /** Up to four lines, each centred on its own line (empty ones stay blank), for the time,
        then the page again. */
    void showLcdLinesTransient (const juce::StringArray& lines, int durationMs) override;
    /** Ends a transient text now and shows the page. */
    void endTransientMessage();
    bool isTransientMessageShowing() const noexcept { return transientTimer != nullptr && transientTimer->isTimerRunning(); }
    /** The timer that brings the page back, so its tick can be played without waiting; null
        when no message was shown yet. */
    TransientLcdTimer* getTransientTimer() noexcept { return transientTimer.get(); }
    /** A message too long for the LCD (80 characters, or four lines broken at blanks) loses
        the folder of its last path; what is still too long ends in "..." when shown. */
    static juce::String shortenMessage (const juce::String& text);
    /** The four LCD lines a message is shown as, trailing blanks cut. */
    static juce::StringArray messageLines (const juce::String& text);
    /** "Output Gain: " and the knob's gain in whole dB ("+12dB", "-06dB"), or "OFF". */
    static juce::String outputGainText (int knobPosition);

    /** The end of a project load: clears the loading flag, then the load report; a failure
        keeps the load page. */
    void onProjectLoaded (bool ok, const juce::String& nameOrMessage, int fixedCount, const juce::String& detail, const juce::String& secondDetail) override;
    /** A save job started: the save page follows its progress every 125 ms. */
    void onProjectSaveStarted() override;
    /** The end of a save: "Saved " and the file's name, or "Save failed" and why. */
    void onProjectSaveFinished (bool ok, const juce::String& pathOrMessage) override;
    /** An export or Record Beat job started: the disk job page follows it every 125 ms. */
    void onExportStarted (const juce::String& title, const juce::String& detail) override;
    void onExportFinished (bool ok, bool cancelled, const juce::String& name, const juce::String& detail, const juce::String& message) override;
    /** The disk job page closes and the save timer stops. */
    void endProgressDisplay() override;
    /** Sets the loading flag, shows "Loading" and the file's name, and hands the file to the
        load hook on a later turn of the message loop. */
    void startLoad (const juce::File& file);
    bool isLoading() const noexcept { return loading; }

    /** The idle screen: the screen mode with its segment or song, and the tempo. */
    void showHomeScreen();
    /** Draws the page that applies now; pending yes/no prompts end unless a page above them
        holds the LCD. */
    void refreshLcdPage();

    /** What refreshLcdPage draws, in order of precedence. */
    enum class LcdPage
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
    /** The page refreshLcdPage would draw now. */
    LcdPage currentPage() const;

    /** No page, prompt, menu or page-owning mode holds the LCD. */
    bool isLcdIdle() const;
    /** The LCD waits for keypad input (yes/no or digits). */
    bool hasActiveLcdPrompt() const;
    bool isErasePageOpen() const noexcept { return pages.eraseStage != 0; }
    bool isCopyPageOpen() const noexcept { return pages.copyStage != 0; }
    /** The face's song-follow timer asks these: the home screen's transport lines. */
    bool isPlaybackReadoutIdle() const { return isHomeScreenShown(); }
    void refreshPlaybackReadout() { updateTransportDisplay(); }

    //==============================================================================
    // Song step editing, the home screen's transport lines and the keys' MIDI assign.

    /** Keeps the song model that the home keys and the song number follow. */
    void setSongModel (SongModel* model) noexcept { songModel = model; }
    /** Moves the step-edit listener registration. */
    void setSongEditViewModel (SongEditViewModel* viewModel);
    SongEditViewModel* getSongEditViewModel() const noexcept { return songEditViewModel; }
    /** The view-model's change: the page that applies now. */
    void songEditChanged();
    /** The step page: the view-model's title, step and prompt lines, with its cursor. */
    void showSongStepPage();

    /** Line 2: the song's total time, or elapsed and total while it plays, right-aligned;
        blank outside song mode. Repaints only on a change. */
    void drawSongTimeLine();
    /** Line 3: the played share of the segment's bars or of the song's steps as a pixel
        row, with the count-in beats in column 0 while recording waits. Repaints only on a
        change. */
    void drawPositionBar();
    /** Nothing but the home screen is on the LCD (the tempo page counts as home). */
    bool isHomeScreenShown() const;
    /** The transport lines again when the home screen shows. */
    void updateTransportDisplay();
    /** Follows the project's `metadata` node: its `bpm` becomes the screen's tempo, now and
        at every change (an undo too). */
    void watchProjectMetadata (juce::ValueTree metadata);
    void attachMetadataTree (juce::ValueTree metadata) { watchProjectMetadata (std::move (metadata)); }
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property);
    /** Tempo, Left, Right and Enter on button slots 5..8, the keypad on 9..18, the Mix and
        Metronome knobs on knob slots 0 and 1; null only leaves the old controller. */
    void setMidiAssignController (MidiAssignController* controller);
    MidiAssignController* getMidiAssignController() const noexcept { return assignController; }

private:
    /** Hears the view-model and the metadata node for the panel. */
    class SongScreenLink final : public SongEditViewModel::Listener, public juce::ValueTree::Listener
    {
    public:
        explicit SongScreenLink (MasterControlComponent& ownerToUse) : owner (ownerToUse) {}
        ~SongScreenLink() override;
        void songEditChanged() override { owner.songEditChanged(); }
        void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override { owner.valueTreePropertyChanged (tree, property); }

    private:
        MasterControlComponent& owner;
    };

    /** Song step editing takes the key first: true when it used it. Tempo ends the editing
        and goes on. */
    bool handleSongStepNavKey (int key);
    bool handleSongStepDigit (int digit);
    /** Ends step editing without a redraw of its own: the caller redraws. */
    void endSongStepEditing();
    void followProjectTempo();
    /** " = " and the tempo from column 11 of line 0: 9 characters, blanks after it. */
    juce::String homeTempoField() const;

    SongModel* songModel = nullptr;
    SongEditViewModel* songEditViewModel = nullptr;
    bool songEditRedrawHeld = false;
    juce::ValueTree watchedMetadata;
    MidiAssignController* assignController = nullptr;
    SongScreenLink songScreenLink { *this };

public:
    //==============================================================================
    // The segment pages: copy or append a segment, erase a segment or a pad's hits from it.

    void openCopySegmentPage();
    void closeCopySegmentPage();
    void showCopySegmentPage();
    /** False when the page is closed. */
    bool handleCopyMenuNumpad (int digit);
    bool handleCopyPageNavKey (int key);
    void openErasePage();
    void closeErasePage();
    void showErasePage();
    /** A pad pressed while the Erase page is open: its hits in the active segment. */
    void selectErasePad (int pad);
    bool handleEraseDigit (int digit);
    bool handleEraseNavKey (int key);
    /** Shows the live erase help until it is hidden again. */
    void setLiveEraseHelpVisible (bool visible);
    /** A menu or a mode change takes the LCD from the live erase help. */
    void dismissLiveEraseHelp();
    /** The "is empty" notice's timer; null when none runs. */
    TransientLcdTimer* getCopyPageTimer() noexcept { return copyPageTimer.get(); }

    //==============================================================================
    // The sequence setting pages of performance modes 11 to 15. Left is -1, Right +1.

    void cycleQuantizeValue (int delta);
    void cycleSegmentLengthValue (int delta);
    void cycleTimeSignatureValue (int delta);
    void cycleSwingValue (int delta);
    void enterSwingDigit (int digit);
    void completeSwingInput();
    /** Not undoable: the count-in is the recorder's, not the segment's. */
    void stepCountIn (int delta);
    void refreshIfSwingPageShown();
    void notifyTimeSignatureChanged();
    void showQuantizePage();
    void showSegmentLengthPage();
    void showTimeSignaturePage();
    void showSwingPage();
    void showCountInPage();
    /** The Metronome Volume knob from the model, without telling its listeners. */
    void syncMetronomeKnob();
    static juce::String quantizeLabel (int value);
    static juce::String countInLabel (double bars);

    //==============================================================================
    // The MIDI pages.

    /** MIDI items 2 to 4: at once for one device (save, load), else the device list. */
    void beginMidiMappingVerb (int verb);
    void openMidiMappingPage (int verb);
    void showMidiMappingPage();
    void closeMidiMappingPage();
    void runMidiMappingVerb (int verb, const juce::String& device);
    void showLoadSourceChoice (const juce::String& device);
    void openMidiSyncPage();
    void showMidiSyncPage();
    void changeMidiSyncValue();
    void closeMidiSyncPage();
    /** The standalone program follows an external MIDI clock. */
    bool isExternalMidiSync() const;
    const juce::StringArray& getMidiMappingChoices() const noexcept { return midiMappingChoices; }

    //==============================================================================
    // The machine mode pages: the SP-1200 mode and the multi-mode prompt.

    void showSp1200ModePage();
    void stepSp1200Mode (int direction);
    void closeSp1200ModePage();
    void beginMultiModePrompt (int item);
    void showMultiModePage();
    /** False when no prompt is pending. */
    bool answerMultiModePrompt (bool yes);
    void showMultiModeBlocked (int bank);
    void cancelMultiModePrompt();
    /** The selected pad's slot has a Multi-Pitch spread put aside that can be put back. */
    bool hasRestorableEdits() const;
    /** "Restore Edits" first when there is one to restore, then the eight scales. */
    juce::StringArray multiPitchChoices() const;
    /** The selected pad's bank when it is in a multi mode, else -1. */
    int activeMultiBank() const;

    /** Ends the pending yes/no prompts and redraws: another view is about to cover the face. */
    void dropPendingLcdState();

    /** The page flags. Each page sets its own flag when it opens and clears it when it closes;
        refreshLcdPage reads them. */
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

    const PageFlags& getPageFlags() const noexcept { return pages; }
    const PendingPrompts& getPendingPrompts() const noexcept { return prompts; }
    /** The page Parts open and close their pages through these. */
    PageFlags& editPageFlags() noexcept { return pages; }
    PendingPrompts& editPendingPrompts() noexcept { return prompts; }

    /** Shows what live erase does, once per arming. */
    void showLiveEraseHelp();
    bool isLiveEraseHelpShown() const noexcept { return liveEraseHelpShown; }
    void clearLiveEraseHelpShown() noexcept { liveEraseHelpShown = false; }

    //==============================================================================
    // The tempo page: the home screen's tempo typed as five digits (a first digit above 4
    // gives four), stepped with Left and Right (which repeat while held) or tapped.

    void beginTempoEntry();
    void endTempoEntry();
    void enterTempoDigit (int digit);
    void commitTempoDigits();
    /** One tap on the tempo page: the mean of the last four intervals sets the tempo; the
        first tap, or one after a gap over 2000 ms, only arms the measurement. */
    void handleTapTempo();
    /** 40..240 BPM in the SP-1200 mode, else 30..400. */
    double clampTempo (double bpm) const;
    /** Left and Right repeat (400 ms, then every 60 ms) only while the tempo page is open. */
    void setNavKeyRepeat();
    bool isTempoEntryActive() const noexcept { return tempoEntryActive; }
    /** Milliseconds for tap tempo; tests give their own. */
    std::function<double()> tapClock = []
    { return juce::Time::getMillisecondCounterHiRes(); };

    std::function<std::optional<int> (const juce::String& label)> captureCheckpoint;
    /** The live-erase help was dismissed by a menu or a mode change: live erase ends with it. */
    std::function<void()> onLiveEraseHelpDismissed;
    /** Opens or closes the keypad overlay; in the narrow layout a tap on the LCD calls it. */
    std::function<void()> onLcdTapped;
    /** The settings, undo and redo buttons of the compact layout's title row. */
    std::function<void()> onSettings;
    std::function<void()> onUndo;
    std::function<void()> onRedo;
    /** The LCD changed the current segment or song. */
    std::function<void()> onSegmentOrSongChanged;
    std::function<void (int pad)> requestMutePad;
    std::function<void (int pad)> requestSoloPad;

    /** Shows the undo and redo buttons' enabled state. */
    void setUndoRedoEnabled (bool canUndo, bool canRedo);

    void setCompactLayout (bool compact);
    void setNarrowLayout (bool narrow);
    void setNarrowKnobSize (int size);
    bool isCompactLayout() const noexcept { return compactLayout; }
    bool isNarrowLayout() const noexcept { return narrowLayout; }
    int getNarrowKnobSize() const noexcept { return narrowKnobSize; }

    void paint (juce::Graphics& g) override;
    void resized() override;

    // Menu, keypad and screen-mode listeners.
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
    // The performance modes and the pads.
    void performanceModeChanged (int mode) override;
    void faderValueChanged (int fader, int value) override;
    void bankSwitched (int bank) override;
    void selectedPadChanged (int pad) override;
    /** The fader's level as a bar of eighths in its LCD column (5, 7 .. 19), lines 3 up to 0. */
    void drawFaderBar (int fader, int value);

    //==============================================================================
    // The menu previews, the fader page, the mix pages and the sound set-up pages.

    /** The open menu's title and number range; the Sample menu shows its highlighted item. */
    void showMenuTitlePage (MenuNavigationManager::MenuId id);
    /** What choosing the highlighted item would do; nothing for an index outside the menu. */
    void showMenuItemPreview (MenuNavigationManager::MenuId id, int index);
    /** Fader modes 1..3: the mode's name and the eight faders as bars over their numbers. */
    void showFaderModePage (int mode);
    /** The four cells, line 0 (top) to 3, of a fader bar of 32 eighths for a value 0..127. */
    static std::array<juce::juce_wchar, LCDDisplayComponent::lineCount> faderBarCells (int value);

    /** The mixes node the Select Mix page lists, and the models a mix is taken from and put
        back on; each may stay unset. */
    void setMixModels (MixesModel* mixes, EffectsController* effects, PadGroupModel* groups, MasterStripModel* master) noexcept;
    /** Stores the desk as a new mix, one undoable step "Define Mix"; "Mix pool full" at 99. */
    void defineMixFromDesk();
    void openSelectMixPage();
    void closeSelectMixPage();
    /** Left 1, Right 2, Enter 3; any other key closes the page. */
    void selectMixPageKey (int key);
    /** Recalls the highlighted mix as one undoable step "Apply Mix"; the page stays. */
    void applyHighlightedMix();
    void showSelectMixPage();
    struct MixInfo
    {
        bool found = false;
        int mixId = 0;
        juce::String name;
    };
    MixInfo mixInfoAt (int position) const;
    /** The Mix Volume knob at the gain's position, its listeners not told. */
    void setMixVolumeKnob (float gain);
    int mixVolumeKnobPosition() const;
    /** After a recall: the machine view pushes the strips to the engine, as the desk does. */
    std::function<void()> onMixStripsApplied;

    void showFilterPage();
    void showEnvelopePage();
    void showChannelAssignPage();
    void showTruncatePage();
    /** A keypad digit on the Channel Assign page: two make the channel. */
    void enterChannelDigit (int digit);
    /** Left 1 or Right 2 on the Channel Assign page: the channel steps, wrapping. */
    void stepChannelAssign (int key);
    int getChannelDigitCount() const noexcept { return channelDigitCount; }

    void showMasterFxPage();
    void showPadFxPage();
    /** The Add effect list, the Remove effect question or the slot, in that order. */
    void showFxSlotPage (int target, int index, const juce::String& title, bool multi);
    void showFxPickerPage (const juce::String& titleLine);
    void showFxRemovePage (int target, int index, const juce::String& titleLine);
    void addPickedEffect();
    void removeSlotEffect();
    void closeFxPicker();
    void cancelFxRemove();
    /** The parameter's name, ": " and its value at its fader. */
    juce::String fxParamText (int parameter) const;
    /** The catalogue's name of a known type; for type 0 the key itself, "?" when empty. */
    static juce::String effectNameForType (int type, const juce::String& key);

    /** The sampling mode's entry from the Sample menu: kind 0 picks the pad, 2 the input
        gain, 3 the threshold, 4 the length; reset when sampling was not running. */
    void enterSampling (int kind, bool reset, int fromFile);
    void showSamplingPage();
    /** Left 1, Right 2, Enter 3 in the sampling mode. */
    void handleSamplingKey (int key);
    /** Tempo on a setting page restores it, on the speed page drops the file; false when the
        key goes on to its general handling. */
    bool handleSamplingTempo();
    void handleSamplingDigit (int digit);
    void samplingFaderMoved (int fader, int value);
    /** The 33 ms tick of the meter: redraws, and notices a source lost or a capture ended. */
    void samplingMeterTick();
    void startSamplingVuTimer();
    void stopSamplingVuTimer();
    RepeatingLcdTimer* getSamplingVuTimer() noexcept { return samplingVuTimer.get(); }
    void launchFileSamplingPicker();
    void dispatchFileSamplingDecode (const juce::String& path, double factor);
    void showSampleIsGood();
    int getSamplingStage() const noexcept { return samplingStage; }
    int getInputGainStep() const noexcept { return inputGainStep; }
    bool isFileDecodeBusy() const noexcept { return fileDecodeBusy; }
    /** The meter's filled cells, of 20, for a linear level: -60 dB and below fill none. */
    static int meterCellCount (float level);
    static constexpr int samplingMeterMs = 33;
    /** Asks for one file to sample from, titled; an empty file when cancelled. */
    std::function<void (const juce::String& title, std::function<void (const juce::File&)> chosen)> chooseSamplingFile;

private:
    juce::String meterLine() const;
    void pushSamplingLength (float fader);
    void samplingModeChanged (int mode);
    void samplingPadChanged (int pad);
    void confirmSamplingPad();
    void recordOrStopSampling();
    void leaveSamplingMode();
    void restoreSamplingStage();
    void dropSamplingFile();
    void startSamplingDecode();
    void fileDecodeDone (bool ok, const juce::String& error);
    void submenuSelectedInSample (int number);

    int samplingStage = 1;
    int samplingReturnStage = 1;
    int samplingFromFile = 0;
    int inputGainStep = 0;
    int savedInputGainStep = 0;
    float thresholdFader = 0.0f;
    float savedThresholdFader = 0.0f;
    bool thresholdTouched = false;
    float lengthFader = 0.0f;
    float savedLengthFader = 0.0f;
    bool lengthTouched = false;
    int fileSpeedIndex = 2;
    juce::String samplingInputName, samplingFileName, samplingFilePath;
    int fileDecodeGeneration = 0;
    bool fileDecodeBusy = false;
    bool wasCapturing = false;
    std::unique_ptr<RepeatingLcdTimer> samplingVuTimer;

    /** The chain the effect mode shows: master (2, 0) or the edited pad's (0, pad). */
    bool fxTarget (int& target, int& index, juce::String& title, bool& multi) const;
    juce::ValueTree fxSlotNode (int target, int index) const;
    juce::String fxTitleLine (const juce::String& title, bool multi) const;
    void handleFxNavKey (int key);
    void handleFxDigit (int digit);
    /** The parameters the Channel Assign and Truncate pages show: the slot's multi voice in a
        multi bank (multi is then set), else the selected pad's own. */
    PadParameters* soundPageParameters (bool& multi) const;
    /** The selected pad, or in a multi bank the pad its sound is spread from. */
    int selectedPadForEdit() const;
    void setChannelAssignment (int channel);
    int channelLimit() const;

    MixesModel* mixesModel = nullptr;
    EffectsController* effectsController = nullptr;
    PadGroupModel* groupModel = nullptr;
    MasterStripModel* masterStripModel = nullptr;
    SampleCache* sampleCache = nullptr;
    std::array<int, 2> channelDigits {};
    int channelDigitCount = 0;
    // An instance of the shown slot's effect type, asked only for its parameters.
    int fxPreviewType = 0;
    std::unique_ptr<Effect> fxPreviewEffect;
    std::vector<EffectParamDescriptor> fxPreviewParams;

private:
    void showLines (const juce::StringArray& lines, int durationMs);
    void startTransientTimer (int durationMs);
    void drawPage (LcdPage page);
    void writePage (const juce::StringArray& lines, int alignment);
    void writePage (const juce::StringArray& lines, const std::array<int, LCDDisplayComponent::lineCount>& alignment);
    void drawOutputGain();
    void drawMenuTitle();
    void cancelPendingPrompts();
    int performanceMode() const;
    bool isMenuOpen() const;
    bool isSongStepEditing() const;
    void blinkCursorAt (int column, int line);
    void hideCursor();

    bool handleNavKeyOnPage (int key);
    void handleNavKeyWithNoPage (int key);
    void handleTempoKey();
    void handleTempoPageNavKey (int key);
    void handleMenuNavKey (int key);
    void handleHomeNavKey (int key);
    bool handleDigitOnPage (int digit);
    void handleMenuDigit (int digit);
    void handleHomeDigit (int digit);
    void enterNumberDigit (int digit);
    void commitNumberEntry();
    void dropNumberEntry();
    void flushHeldDigit();
    void syncScreenModeWithModels();

    /** Another load or resample of the pad is running. */
    bool isPadBusy (int pad) const;
    bool padHasSound (int pad) const;
    bool padHostsInstrument (int pad) const;
    void drawConfirmPage();
    void redrawPageUnderConfirm();
    void submenuSelectedInSetup (int number);
    void submenuSelectedInDisk (int number);
    void confirmClear (const juce::String& title, std::function<bool()> clear, const juce::String& done);
    void switchToMode (int mode);
    void leavePerformanceMode();
    void resetMenuHighlight();
    void cancelAllPrompts();
    bool handleDiskPageNavKey (int key);
    bool handleDiskPageDigit (int digit);
    void savePageSelect();
    void loadPageDigit (int digit);
    void loadPageNav (int key);
    void startLoadOfHighlighted();
    void undoHistoryDigit (int digit);
    void undoHistoryNav (int key);
    void clearHistoryConfirmed();
    void restoreCheckpointConfirmed (int id, const juce::String& label);
    bool expectedService (const char* name) const;
    void drawPadPromptPage();
    bool isPadPromptPending() const noexcept
    {
        return prompts.truncateCommitPending || prompts.deletePadPending || prompts.normalizePending || prompts.resamplePending;
    }
    void openPadPrompt (bool& pending, int& padSlot, int pad);
    bool handleMidiPageNavKey (int key);
    bool handleMidiPageDigit (int digit);
    void midiMappingDigit (int digit);
    void midiMappingNav (int key);
    void selectMidiMappingChoice();
    void runMappingAction (int verb, const juce::String& device);
    bool handleModePageNavKey (int key);
    bool handleModePageDigit (int digit);
    void startMultiMode (int item);

    // The performance modes' keys, prompts and undo reactions.
    PerformanceModeManager::MultiEnableResult enableMultiModeFor (int item);
    bool handlePerformanceNavKey (int key);
    void raiseTruncatePrompt();
    void makeTruncationPermanent();
    /** In the effect modes an undo or redo shows the slot as it now is. */
    struct HistoryWatch : juce::ChangeListener
    {
        explicit HistoryWatch (MasterControlComponent& owner) : master (owner) {}
        void changeListenerCallback (juce::ChangeBroadcaster*) override;
        MasterControlComponent& master;
    };
    std::unique_ptr<HistoryWatch> historyWatch;
    void watchHistoryForPerformanceModes (bool watch);
    void closeMenuOrShowHome (MenuNavigationManager::MenuId menu);
    void submenuSelectedInMidi (int number);
    void resetMidiPages();
    void drawSettingPage();
    bool handleSettingPageNavKey (int key);
    void commitCopy();
    void executeErase();
    void cancelAllPagesForSegmentPage();
    juce::String padDisplayName() const;
    void redrawUnlessReporting();

    EditHistory& history;
    SequencerModel& sequencer;
    PadAnalysisController padAnalysis;
    struct ConfirmPage
    {
        bool active = false;
        juce::String title, detail;
        std::function<void()> onYes, onNo;
        juce::String status;
        bool described = false;
    } confirm;

    // The Disk pages.
    int saveOption = 0;
    std::unique_ptr<SaveProgressTimer> saveProgressTimer;
    int loadIndex = 0;
    int loadTop = 0;
    juce::Array<juce::File> loadFiles;
    juce::String diskJobTitle, diskJobDetail;
    std::unique_ptr<SaveProgressTimer> diskJobTimer;
    bool undoHistoryRestoring = false;
    int undoHistoryIndex = 0;
    int undoHistoryTop = 0;
    std::vector<HistoryRow> undoHistoryRows;
    int truncatePad = -1;

    // The MIDI mapping page.
    int midiMappingIndex = 0;
    int midiMappingTop = 0;
    int midiMappingVerb = 0;
    juce::StringArray midiMappingChoices;
    bool midiMappingLoadStage = false;
    juce::String midiMappingLoadDevice;

    // The segment pages.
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

    // The typed swing.
    std::array<int, 2> swingDigits {};
    int swingDigitCount = 0;

    std::array<std::unique_ptr<ButtonComponent>, numNavButtons> navButtons;
    std::array<std::unique_ptr<ButtonComponent>, numDigits> numpadButtons;
    SectionTitle sectionTitle { "Master Control" };
    juce::ImageButton settingsButton, undoButton, redoButton;
    PageFlags pages;
    PendingPrompts prompts;

    // The home screen's number entry and the held 0 or 1.
    bool numberEntryActive = false;
    std::array<int, 2> numberDigits {};
    int numberDigitCount = 0;
    int heldDigit = -1;

    // The tempo page and tap tempo.
    bool tempoEntryActive = false;
    std::array<int, 5> tempoDigits {};
    int tempoDigitCount = 0;
    int tempoDigitLimit = 5;
    std::array<double, tapIntervalsAveraged> tapIntervalsMs {};
    int tapCount = 0;
    int tapIndex = 0;
    double lastTapMs = 0.0;
    bool tapArmed = false;

    // The LCD, its reports and the face top's wiring.
    LCDDisplayComponent lcd;
    std::array<std::unique_ptr<KnobComponent>, numKnobs> knobs;
    std::unique_ptr<TransientLcdTimer> transientTimer;
    MenuNavigationManager* menuNavigation = nullptr;
    ScreenModeManager* screenMode = nullptr;
    PerformanceModeManager* performanceModes = nullptr;
    IPadManager* padManager = nullptr;
    ISampleLoader* sampleLoader = nullptr;
    PadDerivedRenderer* padDerivedRenderer = nullptr;
    bool loading = false;
    bool liveEraseHelpShown = false;
    bool compactLayout = false;
    bool narrowLayout = false;
    int narrowKnobSize = 50;
    // The layout's parts, kept for painting.
    juce::Rectangle<int> navRow, knobArea, keypadArea;
    float captionHeight = 14.72f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MasterControlComponent)
};
} // namespace tulo
