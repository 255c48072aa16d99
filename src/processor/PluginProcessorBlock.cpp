#include "processor/PluginProcessor.h"

#include "engine/AudioEngine.h"
#include "midi/MidiClockSender.h"
#include "midi/MidiOutputPort.h"
#include "midi/MidiRouter.h"
#include "processor/SettingsStore.h"
#include "state/Identifiers.h"
#include "state/PadManager.h"

#include <cmath>
#include <utility>

namespace
{
// Long enough for the fade and a few host blocks; a host that has stopped calling gets no
// wait beyond the first stretch without a rendered chunk.
constexpr int swapWaitLimitMs = 250;
constexpr int swapIdleMs = 25;
} // namespace

void PluginProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    requestedRate = sampleRate;
    requestedBlock = samplesPerBlock;

    // Only the message thread can lift a suspension; preparing waits for it instead.
    if (! waitWhileSuspended())
    {
        renderGate.requestReprepare();
        return;
    }

    takeRenderLockSpinning();
    prepareLocked (sampleRate, samplesPerBlock);
    renderGate.leave();
}

void PluginProcessor::prepareLocked (double sampleRate, int samplesPerBlock)
{
    renderGate.clearReprepareRequest();
    const auto latency = outputPath->prepare (sampleRate, samplesPerBlock, totalOutputChannels());

    midiRouter->prepare (outputPath->getEngineRate(), outputPath->getEngineCapacity());
    midiMappingPusher->push();
    midiOutputPort->releaseHeldNotes();
    midiOutputPort->prepare (outputPath->getEngineRate(), outputPath->getEngineCapacity());
    reportLatency (latency);

    applyChannelRouting();
    prepareSamplingInputPath();
    auto& snapshot = audioEngine->getStripSnapshot();
    snapshot.publish (snapshot.getSource(), true);
    refreshMixOverlay(); // built for the rate and block size just prepared

    requestStockKit();
}

void PluginProcessor::requestStockKit()
{
    // Once in the machine's life: a device opened later never refills pads emptied since.
    if (std::exchange (stockKitRequested, true))
        return;
    loadStockSamplesPending = static_cast<bool> (settingsStore->get (tulo::ids::loadStockSamplesOnStartup));
}

void PluginProcessor::releaseResources()
{
    waitWhileSuspended();
    // An offline render holds the lock for its whole length: the engine goes after it.
    takeRenderLockSpinning();
    midiClockSender->stopIfRunning();
    midiOutputPort->releaseHeldNotes();
    midiOutputPort->reset();
    audioEngine->release();
    renderGate.leave();
}

//==============================================================================
void PluginProcessor::suspendRendering()
{
    renderGate.clearWaiter();
    suspendProcessing (true);
    takeRenderLockSpinning();
    audioEngine->getInternalTransport().playing.store (false);
    audioEngine->stopPreview();
    audioEngine->stopAudition();
    audioEngine->setOfflineRendering (true);
    renderGate.setSuspended (true);
    renderGate.leave();
}

void PluginProcessor::resumeRendering()
{
    takeRenderLockSpinning();
    audioEngine->setOfflineRendering (false);
    outputPath->resetConverter();
    renderGate.setSuspended (false);
    renderGate.leave();
    suspendProcessing (false);
}

bool PluginProcessor::waitWhileSuspended()
{
    return renderGate.waitWhileSuspended();
}

void PluginProcessor::beginProjectSwap()
{
    JUCE_ASSERT_MESSAGE_THREAD
    outputPath->fadeOut();

    // The audio thread finishes the fade in its next chunk or two; with no audio running
    // there is nothing to hear and nothing to wait for.
    const auto start = juce::Time::getMillisecondCounter();
    auto lastChunks = outputPath->getRenderedChunks();
    auto lastProgress = start;
    while (! outputPath->isFadedOut())
    {
        const auto now = juce::Time::getMillisecondCounter();
        if (const auto chunks = outputPath->getRenderedChunks(); chunks != lastChunks)
        {
            lastChunks = chunks;
            lastProgress = now;
        }
        if (now - lastProgress > (juce::uint32) swapIdleMs || now - start > (juce::uint32) swapWaitLimitMs)
            break;
        juce::Thread::sleep (1);
    }

    takeRenderLockSpinning();
}

void PluginProcessor::endProjectSwap()
{
    JUCE_ASSERT_MESSAGE_THREAD
    renderGate.leave();
    outputPath->fadeIn();
}

//==============================================================================
void PluginProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const juce::ScopedNoDenormals noDenormals;

    // One attempt for the whole block: a re-prepare on the message thread resizes the chunk
    // buffers this loop uses.
    const tulo::RenderGate::Scoped lock { renderGate, renderGate.tryEnter() };
    if (! lock.held)
    {
        buffer.clear();
        midi.clear();
        return;
    }

    if (isStandalone())
    {
        // The standalone window delivers the inputs ticked in its dialog here, while the
        // router reads the same devices from their slots: taken from both, each note would
        // play twice.
        midi.clear();
    }

    midiOut.clear();
    outputPath->process (buffer, midi, chunkHost);
    // The host's events are used up; what the chunks sent goes out in their place.
    if (! midiOut.isEmpty())
        midi.addEvents (midiOut, 0, -1, 0);
}

void PluginProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // The reported latency stays as it is: a host aligns the bypassed silence with the
    // other tracks as it aligned the machine's sound.
    buffer.clear();
    midi.clear();
}

bool PluginProcessor::ChunkHost::mayRender() noexcept
{
    return ! processor.isSuspended() && ! processor.renderGate.isSuspended();
}

void PluginProcessor::ChunkHost::beginChunk (int chunkOffset) noexcept
{
    processor.drainSamplingInput();
    processor.settleTransport (chunkOffset);
}

void PluginProcessor::settleTransport (int chunkOffset) noexcept
{
    auto& engine = *audioEngine;
    auto& internal = engine.getInternalTransport();
    const auto internalPlaying = internal.playing.load();

    if (isStandalone())
    {
        if (internalPlaying || ! followExternalClock)
            engine.useInternalTransport();
        else
            engine.useMidiClockTransport();
        return;
    }

    juce::Optional<juce::AudioPlayHead::PositionInfo> position;
    if (auto* head = getPlayHead())
        position = head->getPosition();

    auto hostTempo = 0.0;
    if (position.hasValue())
        if (const auto bpm = position->getBpm(); bpm.hasValue() && std::isfinite (*bpm) && *bpm > 0.0)
            hostTempo = *bpm;
    lastHostBpm.store (hostTempo, std::memory_order_relaxed);

    if (internalPlaying)
    {
        // The machine plays from its own controls: only the host's tempo is taken over.
        if (hostTempo > 0.0)
        {
            const auto clamped = engine.getSp1200Mode() != 0 ? juce::jlimit (40.0, 240.0, hostTempo)
                                                             : juce::jlimit (30.0, 400.0, hostTempo);
            if (! juce::approximatelyEqual (clamped, internal.bpm.load (std::memory_order_relaxed)))
                internal.bpm.store (clamped, std::memory_order_relaxed);
        }
        engine.useInternalTransport();
        return;
    }

    if (! position.hasValue())
    {
        engine.useInternalTransport();
        return;
    }

    const auto hostRate = outputPath->getHostRate();
    if (chunkOffset > 0 && hostRate > 0.0)
    {
        const auto seconds = chunkOffset / hostRate;
        if (const auto ppq = position->getPpqPosition(); ppq.hasValue() && hostTempo > 0.0)
            position->setPpqPosition (*ppq + hostTempo / 60.0 * seconds);
        if (const auto samples = position->getTimeInSamples(); samples.hasValue())
            position->setTimeInSamples (*samples + chunkOffset);
        if (const auto time = position->getTimeInSeconds(); time.hasValue())
            position->setTimeInSeconds (*time + seconds);
    }
    engine.useHostTransport (*position);
}
