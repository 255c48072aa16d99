#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class MachinePrompts;
class PluginProcessor;

namespace tulo
{
class ISampleLoadUI;
class MasterControlComponent;
class ResampleService;
class WaveformEditorComponent;

/** The machine's sampling: the live and file takes the master control's sampling pages run,
    the room the SP-1200 memory leaves the sampling target, the Record Beat position and the
    resample service that plays a pad through its own voice back onto it. Message thread. */
class MachineSampling final
{
public:
    /** What the sampling asks of the machine view around it. */
    class Host
    {
    public:
        virtual ~Host() = default;
        /** The LCD's "MEMORY FULL!" notice. */
        virtual void showMemoryFull() = 0;
        /** Hides every view over the face but the mixer desk, for the sampling pages. */
        virtual void closeEditorViews() = 0;
        /** After a resample: the faders reread the pad, the LCD page is drawn again. */
        virtual void refreshFaceAfterResample() = 0;
        virtual MachinePrompts& getPrompts() = 0;
        /** Where the resample reports its progress; null while there is none. */
        virtual ISampleLoadUI* getSampleLoadUI() = 0;
    };

    MachineSampling (PluginProcessor& processor, Host& host);
    ~MachineSampling();

    /** Fills the panel's sampling record and wires the resample service, which records each
        resample in the editor's history (none: no editor to tell). */
    void install (MasterControlComponent& panel, WaveformEditorComponent* editor);
    /** The editor goes before the service: it must not be reached meanwhile. */
    void releaseEditor();

    ResampleService& getResampleService() noexcept { return *resampleService; }

    /** Seconds the sampling target may still take; -1 while SP-1200 mode is off. */
    double padAllowanceSeconds();
    /** The sampling length for `seconds` asked (0 or less: free), held to the room left and to
        0..60 s. */
    double samplingLengthFor (double seconds);
    /** Samples at `rate` a resampled pad may keep; -1 for no limit. */
    int resampleAllowanceSamples (int pad, double rate) const;
    void setSamplingTargetPad (int pad) noexcept { samplingTargetPad = pad; }
    int getSamplingTargetPad() const noexcept { return samplingTargetPad; }

    /** MIDI notes reach the pad: every pad in absolute mapping, else the router's bank. */
    bool isPadReachedByMidi (int pad);
    /** 0 armed, the running second while capturing, -2 finishing, -1 idle. */
    juce::int64 recordBeatPosition();

private:
    void startRecording();
    bool commitRecording();
    void cancelRecording();
    float setSamplingLength (float seconds);
    void setThresholdArmed (bool armed);
    /** SP-1200 memory is on and the sampling target has less room than one sample; shows
        "MEMORY FULL!" then. */
    bool refuseForFullMemory();
    void wireResampleService (WaveformEditorComponent* editor);

    PluginProcessor& processor;
    Host& host;
    std::unique_ptr<ResampleService> resampleService;
    float samplingLength = 0.0f;
    int samplingTargetPad = -1;

    JUCE_DECLARE_NON_COPYABLE (MachineSampling)
};
} // namespace tulo
