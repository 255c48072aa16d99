#pragma once

#include "project/format/LoadResult.h"
#include "ui/face/ButtonComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace tulo
{
class EditHistory;
class SequencerModel;

/** The master control panel: the navigation keys (Tempo, Left, Right, Enter) and the numpad
    beside the LCD, and the pad functions it carries out for the rest of the face. Message
    thread. */
class MasterControlComponent : public juce::Component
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

    MasterControlComponent (EditHistory& history, SequencerModel& sequencer);
    ~MasterControlComponent() override;

    ButtonComponent& getNavButton (int index) noexcept { return *navButtons[static_cast<size_t> (index)]; }
    ButtonComponent& getNumpadButton (int digit) noexcept { return *numpadButtons[static_cast<size_t> (digit)]; }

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

    void resized() override;

private:
    EditHistory& history;
    SequencerModel& sequencer;
    std::array<std::unique_ptr<ButtonComponent>, numNavButtons> navButtons;
    std::array<std::unique_ptr<ButtonComponent>, numDigits> numpadButtons;
    bool entryActive = false;
    int heldDigit = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MasterControlComponent)
};
} // namespace tulo
