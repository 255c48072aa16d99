/*
 * Runs sampling for the master control's pages and connects the resample service to the rest of
 * the program. install fills a record of callbacks that lead to the audio engine, the processor,
 * the host or the private methods here, then wires the service. Before a recording starts or the
 * threshold is armed, the room left in SP-1200 memory is checked, and the sampling length is held
 * to that room. The requested length and the target pad are kept here between calls, so the limit
 * can be worked out afresh when a take starts.
 */
#include "ui/machine/MachineSampling.h"

#include "diskimage/SpModeBudget.h"
#include "edit/PadLookup.h"
#include "edit/ResampleService.h"
#include "edit/SequenceEditCommand.h"
#include "edit/effects/EffectsController.h"
#include "engine/AudioEngine.h"
#include "engine/sampling/AudioInputManager.h"
#include "midi/MidiRouter.h"
#include "processor/PluginProcessor.h"
#include "project/document/ProjectDocument.h"
#include "sampleproc/FileTypes.h"
#include "state/Identifiers.h"
#include "state/MachineCounts.h"
#include "state/PadManager.h"
#include "state/PadParameters.h"
#include "ui/face/MasterControlComponent.h"
#include "ui/face/MasterControlServices.h"
#include "ui/lcd/ISampleLoadUI.h"
#include "ui/machine/MachinePrompts.h"
#include "ui/waveform/WaveformEditorComponent.h"

namespace tulo
{
namespace
{
    namespace budget = project::SpModeBudget;

    // Length of one sample at 26040 Hz, about 38 microseconds. refuseForFullMemory treats any
    // smaller allowance as full memory.
    constexpr double engineSampleSeconds = 1.0 / 26040.0;

    /** The master capture's states the Record Beat page follows. */
    constexpr int beatArmed = 1;
    constexpr int beatCapturing = 2;
} // namespace

// The service is created with the pad manager alone; its other connections are made when install
// calls wireResampleService.
MachineSampling::MachineSampling (PluginProcessor& p, Host& h)
    : processor (p), host (h), resampleService (std::make_unique<ResampleService> (p.getPadManager()))
{
}

// Defined here, where ResampleService is a complete type, because the header only forward-declares
// it and the unique_ptr has to delete it.
MachineSampling::~MachineSampling() = default;

void MachineSampling::releaseEditor() { resampleService->setResampleEditor (nullptr); }

//==============================================================================
double MachineSampling::padAllowanceSeconds()
{
    // A negative result means no limit to both callers, unlike 0, which means no room.
    if (processor.getAudioEngine().getSp1200Mode() == 0)
        return -1.0;
    auto& pads = processor.getPadManager();
    // A target outside 0..numPads-1, such as the initial -1, falls back to the selected pad.
    const auto pad = samplingTargetPad >= 0 && samplingTargetPad < numPads ? samplingTargetPad : pads.getSelectedPad();
    const auto allowance = processor.sp1200RegionAllowanceSpSamples (pad);
    if (allowance < 0)
        return -1.0;
    // Three samples or fewer count as no room at all, so the callers see exactly 0.
    if (allowance <= 3)
        return 0.0;
    const auto* parameters = pad >= 0 && pad < numPads ? pads.getPadParametersByIndex (pad) : nullptr;
    if (parameters == nullptr)
        return allowance / budget::spRate;
    // The allowance counts samples at budget::spRate, and the pad's clean pitch changes how many
    // seconds of recording they hold. An allowance of twice spRate gives 2 s at ratio 1 and 3 s at
    // ratio 1.5. A missing property reads as 0 semitones.
    const auto ratio = pitchRatioFromSemitones (static_cast<double> (parameters->getTree()[ids::turntableCleanPitch]));
    return allowance * ratio / budget::spRate;
}

double MachineSampling::samplingLengthFor (double seconds)
{
    const auto allowance = padAllowanceSeconds();
    auto length = seconds;
    // A request of 0 or less takes all the room there is: 0 asked with 2.5 s left gives 2.5, and 5
    // asked gives 2.5 too, while 1 stays 1. An allowance of 0 does not shorten the length here;
    // startRecording and setThresholdArmed turn that case away beforehand. With the mode off only
    // the 0..60 limit applies, so 90 becomes 60.
    if (allowance > 0.0 && (seconds <= 0.0 || allowance < seconds))
        length = allowance;
    return juce::jlimit (0.0, 60.0, length);
}

int MachineSampling::resampleAllowanceSamples (int pad, double rate) const
{
    const auto allowance = processor.sp1200RegionAllowanceSpSamples (pad);
    // Negative (the mode is off) or the largest value (a length still unknown): no limit.
    if (static_cast<unsigned int> (allowance) > 2147483646u)
        return -1;
    // A rate of 0 or less falls back on budget::spRate.
    return engineSamplesToRate (allowance, rate > 0.0 ? rate : budget::spRate);
}

bool MachineSampling::refuseForFullMemory()
{
    const auto allowance = padAllowanceSeconds();
    // Negative means the mode is off, so nothing is refused. From 0 up to just under one sample
    // the notice is shown and the caller must stop.
    if (allowance < 0.0 || allowance >= engineSampleSeconds)
        return false;
    host.showMemoryFull();
    return true;
}

float MachineSampling::setSamplingLength (float seconds)
{
    // The request is stored as asked, not as limited, so that later room can still be used. If 10
    // s is asked with 4 s left, the engine gets 4 and 4 is returned; should 8 s be left when
    // recording starts, startRecording works out 8 from the stored 10.
    samplingLength = seconds;
    const auto length = static_cast<float> (samplingLengthFor (seconds));
    processor.getAudioEngine().setSamplingMaxSeconds (length);
    return length;
}

void MachineSampling::startRecording()
{
    if (refuseForFullMemory())
        return;
    auto& engine = processor.getAudioEngine();
    // Worked out again here because the room may have changed since the length was set.
    engine.setSamplingMaxSeconds (static_cast<float> (samplingLengthFor (samplingLength)));
    auto& capture = engine.getSamplingCapture();
    if (! capture.isActive())
        return;
    // One compare-and-exchange from idle: a take the audio thread started or stopped meanwhile
    // is left as it is.
    capture.start();
}

void MachineSampling::setThresholdArmed (bool armed)
{
    // Only arming is checked; disarming goes through even when the memory is full.
    if (armed && refuseForFullMemory())
        return;
    processor.getAudioEngine().setSamplingThresholdArmed (armed);
}

bool MachineSampling::commitRecording()
{
    auto& engine = processor.getAudioEngine();
    // Recording is stopped before the target pad is read and the take is kept.
    engine.stopSampling();
    const auto pad = engine.samplingTargetPad();
    // A checkpoint is captured only when the pad already has a sample, and it has to come before
    // keepTake so that it records the earlier state.
    if (validPad (pad))
        if (const auto* parameters = processor.getPadManager().getPadParametersByIndex (pad); parameters != nullptr && parameters->getSampleId().isNotEmpty())
            processor.captureCheckpoint ("Sample " + padLabel (pad));
    return engine.keepTake();
}

void MachineSampling::cancelRecording()
{
    auto& engine = processor.getAudioEngine();
    engine.stopSampling();
    engine.resetTake();
}

bool MachineSampling::isPadReachedByMidi (int pad)
{
    auto& router = processor.getMidiRouter();
    if (router.getPadMappingMode() == MidiRouter::PadMappingMode::absolute)
        return true;
    // Integer division gives the pad's bank: were a bank 8 pads, pad 10 would be in bank 1 and
    // reachable only while that bank is active.
    return pad / padsPerBank == router.getActiveBank();
}

juce::int64 MachineSampling::recordBeatPosition()
{
    const auto& capture = processor.getAudioEngine().getMasterCapture();
    const auto state = capture.getState();
    if (state == beatArmed)
        return 0;
    if (state == beatCapturing)
    {
        const auto rate = static_cast<juce::int64> (processor.getEngineRate());
        // Whole seconds, counted from 1: at 44100 Hz, frames 0 to 44099 give 1 and frame 44100
        // gives 2. An unknown rate of 0 also gives 1, which avoids dividing by zero.
        return rate > 0 ? capture.getCapturedFrames() / rate + 1 : 1;
    }
    // Only a beat capture finishes its recording; an offline render shows its progress bar.
    const auto* doc = processor.getProjectDocument();
    return doc != nullptr && doc->isCaptureFinishing() ? -2 : -1;
}

//==============================================================================
void MachineSampling::install (MasterControlComponent& panel, WaveformEditorComponent* editor)
{
    // The callbacks below hold this object and the engine by pointer or reference, so the panel
    // must not call them once either is gone.
    auto& engine = processor.getAudioEngine();

    MasterControlSamplingServices s;
    s.openSamplingInput = [this]
    {
        // Result codes: 0 when the input opened, 1 when not running as the standalone application,
        // 2 when opening failed.
        if (! processor.isStandaloneWrapper())
            return 1;
        return processor.openSamplingInput() ? 0 : 2;
    };
    s.closeSamplingInput = [this]
    { processor.stopSamplingInput(); };
    s.isSamplingSourceOpen = [this]
    { return processor.isSamplingInputActive(); };
    s.startRecording = [this]
    { startRecording(); };
    s.commitRecording = [this]
    { return commitRecording(); };
    s.isRecording = [&engine]
    { return engine.isSamplingRecording(); };
    s.hasWaitingTake = [&engine]
    { return engine.hasTake(); };
    s.cancelRecording = [this]
    { cancelRecording(); };
    s.setSamplingTargetPad = [this, &engine] (int pad)
    {
        // The raw value is kept here because padAllowanceSeconds does its own range check; the
        // engine gets an index held to 0..numPads-1.
        samplingTargetPad = pad;
        engine.setSamplingTargetPad (juce::jlimit (0, numPads - 1, pad));
    };
    s.setMonitor = [&engine] (bool on)
    { engine.setInputMonitorEnabled (on); };
    s.isMonitorOn = [&engine]
    { return engine.isInputMonitorEnabled(); };
    s.inputLevel = [&engine]
    { return engine.samplingLevel(); };
    s.setInputGain = [&engine] (float gain)
    { engine.setSamplingInputGain (juce::jlimit (0.0f, 10.0f, gain)); };
    s.setThresholdArmed = [this] (bool armed)
    { setThresholdArmed (armed); };
    s.isThresholdArmed = [&engine]
    { return engine.samplingThresholdArmed(); };
    // The lower limit keeps the threshold above zero: a level of 0 reaches the engine as 0.001.
    s.setThreshold = [&engine] (float level)
    { engine.setSamplingThreshold (juce::jlimit (0.001f, 16.0f, level)); };
    s.setSamplingLength = [this] (float seconds)
    { return setSamplingLength (seconds); };
    s.cycleInputDevice = [this] (int step)
    { return processor.cycleSamplingInputDevice (step); };
    s.inputDeviceName = [this]
    {
        // Without an input manager the name is empty.
        auto* inputs = processor.getAudioInputManager();
        return inputs != nullptr ? inputs->getDeviceName() : juce::String();
    };
    s.closeEditorViews = [this]
    { host.closeEditorViews(); };
    // Refused while the live input is open; a second call leaves the armed run alone.
    s.beginFileSampling = [this]
    { return processor.armFileSampling(); };
    s.startFileSampling = [&engine] (const juce::File& file, double speed, std::function<void (bool, const juce::String&)> done)
    {
        engine.startFileSamplingFromFileAsync (
            file, [done = std::move (done)] (bool ok, juce::String message)
            {
                if (done)
                    done (ok, message); },
            speed);
    };
    s.hasSamplingFile = [&engine]
    { return engine.fileSourceLoaded(); };
    s.chooseSamplingFile = [this] (const juce::String& title, std::function<void (const juce::File&)> chosen)
    {
        // If there is no music folder the chooser gets an empty initial file.
        const auto music = juce::File::getSpecialLocation (juce::File::userMusicDirectory);
        MachinePrompts::Chooser request { title, music.isDirectory() ? music : juce::File(), fileTypes::importWildcards(),
                                          juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles };
        host.getPrompts().chooseFile (request, std::move (chosen));
    };
    // The record is moved into the panel, so every callback has to be set before this line.
    panel.setServices (std::move (s));
    wireResampleService (editor);
}

void MachineSampling::wireResampleService (WaveformEditorComponent* editor)
{
    // Resampling: the pad through its own voice, back onto the pad as one step.
    auto& engine = processor.getAudioEngine();
    resampleService->setSampleCommitter (&engine);
    // The editor records each resample in its active history and reloads the pad it shows.
    resampleService->setResampleEditor (editor);
    resampleService->setRequestResample (ResampleService::engineRequest (engine));
    // The display is asked for at each message, as the host may have none at that moment.
    resampleService->setOnStatus ([this] (const juce::String& text)
                                  {
                                      if (auto* ui = host.getSampleLoadUI())
                                          ui->showLcdMessage (text); });
    resampleService->setOnCommitStatus ([this] (const juce::String& label)
                                        { processor.captureCheckpoint (label); });
    // The limit is worked out when the service asks for it, so it follows the memory in use at
    // that time.
    resampleService->setEndPointProvider ([this] (int pad, double rate)
                                          { return resampleAllowanceSamples (pad, rate); });
    // A ValueTree shares its data when copied by value, so createCopy is needed to give the
    // service a chain that later edits of the live one do not change.
    resampleService->setChainTreeProvider ([this] (int pad)
                                           { return processor.getEffectsController().getOrCreateChainTree (EffectChainTarget::pad, pad).createCopy(); });
    // The undo steps outlive the view: what they call back reaches the processor's parts only.
    resampleService->setOnChainChanged ([&effects = processor.getEffectsController()] (int pad, const juce::ValueTree& chain)
                                        { effects.replaceChainTree (EffectChainTarget::pad, pad, chain); });
    // Supplies the extra actions that go with a resample: the pad's notes are transposed by the
    // same number of semitones. At 0 the list is empty and the sequence is left alone.
    resampleService->setExtraActionsProvider ([this] (int pad, float semitones)
                                              {
                                                  std::vector<std::unique_ptr<juce::UndoableAction>> actions;
                                                  if (semitones == 0.0f)
                                                      return actions;
                                                  for (auto& command : SequenceEditCommand::transposePadNotes (&processor.getSequencerModel(), pad, semitones))
                                                  {
                                                      // Playback is recompiled whenever the command
                                                      // reports a change. It captures the processor and
                                                      // not this object, since the command can outlive the
                                                      // view.
                                                      command->onChanged = [&owner = processor]
                                                      { owner.recompilePlayback(); };
                                                      actions.push_back (std::move (command));
                                                  }
                                                  return actions; });
    resampleService->setOnPadResampled ([this] (int)
                                        { host.refreshFaceAfterResample(); });
    // The editor is optional; when present, its own reloads after a resample refresh the face as
    // well.
    if (editor != nullptr)
        editor->setOnResampleReloaded ([this]
                                       { host.refreshFaceAfterResample(); });
}
} // namespace tulo
