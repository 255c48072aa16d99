#include "processor/PluginProcessor.h"

#include "engine/AudioEngine.h"
#include "engine/HighResolutionClock.h"
#include "engine/sequencer/SequencerScheduler.h"

#include <cmath>
#include <limits>

namespace
{
bool approximatelyEqual (double a, double b) noexcept
{
    const auto difference = std::abs (a - b);
    return difference <= std::numeric_limits<double>::min()
           || difference <= std::numeric_limits<double>::epsilon() * juce::jmax (std::abs (a), std::abs (b));
}
} // namespace

void PluginProcessor::runHousekeeping()
{
    // The retirement lists stamp their deadlines with the high-resolution clock: so must this.
    const auto now = housekeepingClock ? housekeepingClock() : tulo::util::highResolutionTicks();
    audioEngine->collectRetired (now);
    audioEngine->getEffectChainHost().rebuildPending();
    audioEngine->getScheduler().retryPendingCompile();
    followHostTempo();
    reprepareIfRequested();

    // The first prepare asks for the kit, so a fresh machine has sounds on its empty pads.
    if (std::exchange (loadStockSamplesPending, false))
        audioEngine->loadStockKitIntoEmptyPads();

    applyQueuedRestore();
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
    if (! approximatelyEqual (followed, getProjectBpm()))
        setProjectBpm (followed);
}

bool PluginProcessor::reprepareIfRequested()
{
    if (renderingSuspended.load())
        return false; // served by a later tick, once rendering resumes

    if (! reprepareRequested.exchange (false))
        return false;
    if (requestedRate <= 0.0)
        return false; // the host's first prepare takes the new rate anyway

    suspendProcessing (true); // under the framework's callback lock
    takeRenderLockSpinning();
    prepareLocked (requestedRate, requestedBlock);
    audioEngine->stopAllVoices();
    renderLock.store (0, std::memory_order_release);
    suspendProcessing (false);
    return true;
}

void PluginProcessor::stopAll()
{
    auto& transport = audioEngine->getInternalTransport();
    transport.playing.store (false);
    transport.positionQuarterNotes.store (0.0);
    for (int pad = 0; pad < 32; ++pad)
        audioEngine->cutPadFromEditor (pad);
}

void PluginProcessor::toggleRunStop()
{
    if (onRunStop && onRunStop())
    {
        stopAll();
        return;
    }

    auto& transport = audioEngine->getInternalTransport();
    const auto wasPlaying = transport.playing.load();
    transport.playing.store (false);
    transport.positionQuarterNotes.store (0.0);
    if (! wasPlaying)
        transport.playing.store (true);
}
