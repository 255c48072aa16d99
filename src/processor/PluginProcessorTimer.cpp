#include "processor/PluginProcessor.h"

#include "edit/Recorder.h"
#include "engine/AudioEngine.h"
#include "engine/HighResolutionClock.h"
#include "engine/sequencer/SequencerScheduler.h"
#include "midi/MidiDeviceManager.h"
#include "midi/MidiRouter.h"
#include "processor/SamplingInputPath.h"
#include "project/document/ProjectDocument.h"

#include <cmath>

void PluginProcessor::runHousekeeping()
{
    // The retirement lists stamp their deadlines with the high-resolution clock: so must this.
    const auto now = housekeepingClock ? housekeepingClock() : tulo::util::highResolutionTicks();
    audioEngine->collectRetired (now);
    midiRouter->collectRetiredSnapshots (static_cast<double> (now)); // freed here, outside the router's lock
    audioEngine->getEffectChainHost().rebuildPending();
    audioEngine->getScheduler().retryPendingCompile();
    followHostTempo();
    reprepareIfRequested();
    samplingInput->reportLostBlocks();

    // A state the host handed over first: restored, it withdraws the kit.
    applyQueuedRestore();

    // The first prepare asks for the kit, so a fresh machine has sounds on its empty pads.
    // The fill is part of starting up, not an edit: the project stays unmodified. A state
    // still waiting for rendering to resume may yet withdraw it.
    if (loadStockSamplesPending && ! isRestoreQueued())
    {
        loadStockSamplesPending = false;
        if (projectDocument != nullptr)
            projectDocument->fillWithoutEdit ([this]
                                              { audioEngine->loadStockKitIntoEmptyPads(); });
        else
            audioEngine->loadStockKitIntoEmptyPads();
    }

    // Not in the constructor: a host may build the processor off the message thread, and the
    // device list is followed by a timer. The plug-in takes all its MIDI from the host.
    if (isStandalone() && ! std::exchange (midiDevicesOpened, true))
        midiDevices->openEnabledDevices();
    // The window's device manager is set up by now; the output device follows the choice.
    makeOutputDeviceFollower();
}

void PluginProcessor::followHostTempo()
{
    // The standalone program has no host; the MIDI clock follower will bring its own tempo.
    if (isStandalone() || ! audioEngine->getInternalTransport().playing.load())
        return;

    const auto hostBpm = lastHostBpm.load (std::memory_order_relaxed);
    if (! (hostBpm > 0.0) || ! std::isfinite (hostBpm))
        return;

    const auto followed = juce::jlimit (30.0, 400.0, hostBpm);
    if (! juce::approximatelyEqual (followed, getProjectBpm()))
        setProjectBpm (followed);
}

bool PluginProcessor::reprepareIfRequested()
{
    if (renderGate.isSuspended())
        return false; // served by a later tick, once rendering resumes

    if (! renderGate.takeReprepareRequest())
        return false;
    if (requestedRate <= 0.0)
        return false; // the host's first prepare takes the new rate anyway

    suspendProcessing (true); // under the framework's callback lock
    takeRenderLockSpinning();
    prepareLocked (requestedRate, requestedBlock);
    audioEngine->stopAllVoices();
    renderGate.leave();
    suspendProcessing (false);
    return true;
}

void PluginProcessor::createRecorder()
{
    recorder = std::make_unique<tulo::Recorder> (*sequencerModel, editHistory, *audioEngine, [this]
                                                 { recompilePlayback(); });
    // A memory check that found no answer sets no limit: it must not drop every hit played.
    recorder->eventAllowance = [this]
    { return recorderLimit < 0 ? 2147483647 : recorderLimit; };
    recorder->memoryMode = [this]
    { return audioEngine->getSp1200Mode(); };
}

void PluginProcessor::stopAll()
{
    if (recorder->isRecording())
        recorder->stopRecording();

    auto& transport = audioEngine->getInternalTransport();
    transport.playing.store (false);
    transport.positionQuarterNotes.store (0.0);
    for (int pad = 0; pad < 32; ++pad)
        audioEngine->cutPadFromEditor (pad);
}

void PluginProcessor::toggleRunStop()
{
    if (const auto query = stopAllModifierQuery.current(); query && query())
    {
        stopAll();
        return;
    }

    auto& transport = audioEngine->getInternalTransport();
    const auto wasPlaying = transport.playing.load();
    // The recorded hits end where the transport stood, before it rewinds.
    const auto endsPass = recorder->isRecording();
    if (endsPass)
        recorder->stopRecording();

    transport.playing.store (false);
    transport.positionQuarterNotes.store (0.0);
    if (! wasPlaying && ! endsPass)
        transport.playing.store (true);
}

void PluginProcessor::toggleRecord()
{
    // A copy: the action may hand the hook to another owner while it runs.
    if (const auto action = recEditHandlers.current().action)
        action();
    else if (recorder->isRecording())
        recorder->stopRecording();
    else
        recorder->startRecording();
}

bool PluginProcessor::isRecordingActive() const
{
    const auto& query = recEditHandlers.current().litQuery;
    return query ? query() : isRecorderRecording();
}

bool PluginProcessor::isRecorderRecording() const noexcept
{
    return recorder != nullptr && recorder->isRecording();
}

void PluginProcessor::setRecEditHandlers (const void* owner, std::function<void()> action, std::function<bool()> litQuery)
{
    if (action || litQuery)
        recEditHandlers.install (owner, { std::move (action), std::move (litQuery) });
    else
        recEditHandlers.remove (owner);
}

void PluginProcessor::setStopAllModifierQuery (const void* owner, std::function<bool()> query)
{
    if (query)
        stopAllModifierQuery.install (owner, std::move (query));
    else
        stopAllModifierQuery.remove (owner);
}
