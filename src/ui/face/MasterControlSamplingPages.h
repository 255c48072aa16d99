#pragma once

#include "ui/face/MasterControlPageContext.h"
#include "ui/lcd/LcdTimers.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace tulo
{
struct MasterControlSamplingServices;

/** The sampling pages of the master control: the pad to sample into, the input gain, the
    threshold and length, the record page with its level meter, and a file played through the
    input at a turntable speed. The capture itself is the machine view's, reached through the
    sampling services. Message thread. */
class MasterControlSamplingPages
{
public:
    static constexpr int samplingMeterMs = 33;

    MasterControlSamplingPages (const MasterControlPageContext& context, const MasterControlSamplingServices& services);

    /** A chosen item of the Sample menu. */
    void submenuSelected (int number);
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
    /** Another pad was selected: a running capture is cancelled and the pad is asked again. */
    void samplingPadChanged (int pad);
    /** The performance mode changed: sampling starts its meter, or ends and closes its input. */
    void samplingModeChanged (int mode);
    /** The 33 ms tick of the meter: redraws, and notices a source lost or a capture ended. */
    void samplingMeterTick();
    void startSamplingVuTimer();
    void stopSamplingVuTimer();
    RepeatingLcdTimer* getSamplingVuTimer() noexcept { return samplingVuTimer.get(); }
    void launchFileSamplingPicker();
    void dispatchFileSamplingDecode (const juce::String& path, double factor);
    void showSampleIsGood();
    /** A take is armed to start at the threshold, or being recorded: leaving the mode would
        lose it. */
    bool isTakeRunning() const;
    bool isRecordingTake() const;
    int getSamplingStage() const noexcept { return samplingStage; }
    int getInputGainStep() const noexcept { return inputGainStep; }
    bool isFileDecodeBusy() const noexcept { return fileDecodeBusy; }
    /** The meter's filled cells, of 20, for a linear level: -60 dB and below fill none. */
    static int meterCellCount (float level);

private:
    juce::String meterLine() const;
    void pushSamplingLength (float fader);
    void confirmSamplingPad();
    void recordOrStopSampling();
    void leaveSamplingMode();
    void restoreSamplingStage();
    void dropSamplingFile();
    void startSamplingDecode();
    void fileDecodeDone (bool ok, const juce::String& error);

    MasterControlScreen& screen;
    MasterControlLinks& links;
    const MasterControlSamplingServices& sampling;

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

    JUCE_DECLARE_WEAK_REFERENCEABLE (MasterControlSamplingPages)
};
} // namespace tulo
