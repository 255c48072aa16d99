#pragma once

#include "project/format/LoadResult.h"
#include "ui/face/ServiceMember.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace tulo
{
/** One row of the undo-history page: `number` is the checkpoint the restore takes, `flag`
    says it can be restored (its audio is there). */
struct UndoHistoryRow
{
    int number = 0;
    int kind = 0;
    juce::String label;
    bool flag = false;
};

// The machine view's services for the master control, one record a concern: it fills each
// record once while it is built; an empty service makes its feature do nothing.

/** The transport lines of the home screen, the tempo page and the sequence pages. */
#define TULO_TRANSPORT_SERVICES(X) \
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
    X (recompileSequence, void()) \
    /* True while the host or the MIDI clock sets the tempo: manual changes are refused. */ \
    X (isExternalSyncActive, bool()) \
    X (externalTempo, double())

/** The Mix Volume and Metronome Volume knobs, the mute and solo steps and the mix recall. */
#define TULO_MIX_SERVICES(X) \
    /* The mute, solo and mix steps keep a copy and call it from the history, after the */ \
    /* panel may be gone: it must reach nothing that dies with the face. */ \
    X (recountMuteSolo, void()) \
    X (setMetronomeGain, void (float gain)) \
    X (setMasterFader, void (float gain)) \
    /* After a recall: the machine view pushes the strips to the engine, as the desk does. */ \
    X (onMixStripsApplied, void())

/** The SP-1200 mode setting that the tempo range, the channels and the swing page follow. */
#define TULO_MODE_SERVICES(X) \
    X (sp1200ModeSetting, int()) \
    X (requestSp1200Mode, void (int mode))

/** The Disk menu and its pages: clears, project files, exports and the history. */
#define TULO_DISK_SERVICES(X) \
    /* The clears return whether they cleared: an export in progress refuses them. */ \
    X (clearBank, bool (int bank)) \
    X (clearAllBanks, bool()) \
    X (clearSegmentsAndSongs, bool()) \
    /* The recorder records: the clears are refused. */ \
    X (isRecording, bool()) \
    X (projectName, juce::String()) \
    X (hasProjectFile, bool()) \
    X (hasUnsavedChanges, bool()) \
    X (isSaving, bool()) \
    X (saveProgress, float()) \
    X (saveInPlace, void()) \
    X (openSaveNameDialog, void (juce::String name)) \
    X (savedProjectFiles, juce::Array<juce::File>()) \
    /* The conversion of a disk image, after the staged import's lines. */ \
    X (importSp1200File, void (const juce::File&)) \
    X (discardChanges, void()) \
    X (openFromDisk, void()) \
    /* The plug-in's only: the standalone program saves through its window. */ \
    X (saveToDisk, void()) \
    X (historyRows, std::vector<UndoHistoryRow>()) \
    X (restoreHistoryEntry, project::LoadResult (int entry)) \
    X (clearHistory, void()) \
    X (newProject, void()) \
    /* The standalone program's only. */ \
    X (importFromDisk, void()) \
    X (exportRecordBeat, void()) \
    X (exportStems, void()) \
    X (exportPad, void()) \
    X (exportProgress, float()) \
    X (cancelExport, void()) \
    X (exportSubject, juce::String (int item)) \
    X (exportSp12, void()) \
    X (exportHfe, void()) \
    /* 0 armed, the running second while capturing, -2 finishing, -1 idle. */ \
    X (recordBeatPosition, juce::int64()) \
    /* The machine view's load: without it the loading flag stays until a load report. */ \
    X (loadHook, void (const juce::File&))

/** The pad menu's functions that the panel hands on (see IPadContextActions). */
#define TULO_PAD_SERVICES(X) \
    X (requestResample, void (int pad)) \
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
    X (chooseSampleFile, void (int pad))

/** The MIDI menu and its pages. */
#define TULO_MIDI_SERVICES(X) \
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
    X (setClockSendEnabled, void (bool enabled))

/** The sampling pages: the input, the capture and a file played through the input. */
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
    X (hasSamplingFile, bool()) \
    /* Asks for one file to sample from, titled; an empty file when cancelled. */ \
    X (chooseSamplingFile, void (const juce::String& title, std::function<void (const juce::File&)> chosen))

struct MasterControlTransportServices
{
    TULO_TRANSPORT_SERVICES (TULO_DECLARE_SERVICE)
    void forEachService (const ServiceVisitor& visit) const;
};

struct MasterControlMixServices
{
    TULO_MIX_SERVICES (TULO_DECLARE_SERVICE)
    void forEachService (const ServiceVisitor& visit) const;
};

struct MasterControlModeServices
{
    TULO_MODE_SERVICES (TULO_DECLARE_SERVICE)
    void forEachService (const ServiceVisitor& visit) const;
};

struct MasterControlDiskServices
{
    TULO_DISK_SERVICES (TULO_DECLARE_SERVICE)
    /** Saving to disk is the plug-in's, importing from disk the standalone program's. */
    void forEachService (const ServiceVisitor& visit, bool standalone) const;
};

struct MasterControlPadServices
{
    TULO_PAD_SERVICES (TULO_DECLARE_SERVICE)
    void forEachService (const ServiceVisitor& visit) const;
};

struct MasterControlMidiServices
{
    TULO_MIDI_SERVICES (TULO_DECLARE_SERVICE)
    void forEachService (const ServiceVisitor& visit) const;
};

struct MasterControlSamplingServices
{
    TULO_SAMPLING_SERVICES (TULO_DECLARE_SERVICE)
    void forEachService (const ServiceVisitor& visit) const;
};

/** Every record, as the master control keeps them. */
struct MasterControlServices
{
    MasterControlTransportServices transport;
    MasterControlMixServices mix;
    MasterControlModeServices mode;
    MasterControlDiskServices disk;
    MasterControlPadServices pad;
    MasterControlMidiServices midi;
    MasterControlSamplingServices sampling;

    /** Every service of every record, each with its record's name as its group. */
    void forEachService (const ServiceVisitor& visit, bool standalone) const;
};
} // namespace tulo
