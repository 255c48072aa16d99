#include "processor/PluginProcessor.h"

#include "engine/AudioEngine.h"
#include "processor/SettingsStore.h"
#include "state/Identifiers.h"
#include "state/PadManager.h"

#include <cmath>

namespace
{
constexpr double converterLookahead = 8.0;

/** Releases the render lock when the chunk ends, whichever way it ends. */
struct RenderLockRelease
{
    std::atomic<int>& lock;
    bool held;
    ~RenderLockRelease()
    {
        if (held)
            lock.store (0, std::memory_order_release);
    }
};
} // namespace

//==============================================================================
int PluginProcessor::engineChannelCount() const
{
    return juce::jmax (2, totalOutputChannels());
}

bool PluginProcessor::isUnityRatio (double ratio) noexcept
{
    return std::abs (ratio - 1.0) < 1.0e-12;
}

bool PluginProcessor::tryTakeRenderLock() noexcept
{
    int expected = 0;
    return renderLock.compare_exchange_strong (expected, 1, std::memory_order_acquire);
}

void PluginProcessor::takeRenderLockSpinning() noexcept
{
    for (int attempt = 0;; ++attempt)
    {
        if (tryTakeRenderLock())
            return;
        if (attempt >= 20)
            juce::Thread::sleep (0);
    }
}

void PluginProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    requestedRate = sampleRate;
    requestedBlock = samplesPerBlock;

    // Only the message thread can lift a suspension; preparing waits for it instead.
    if (! waitWhileSuspended())
    {
        reprepareRequested.store (true);
        return;
    }

    takeRenderLockSpinning();
    prepareLocked (sampleRate, samplesPerBlock);
    renderLock.store (0, std::memory_order_release);
}

void PluginProcessor::prepareLocked (double sampleRate, int samplesPerBlock)
{
    reprepareRequested.store (false);
    hostRate = sampleRate > 0.0 ? sampleRate : 44100.0;
    preparedBlockSize = juce::jmax (1, samplesPerBlock);
    engineRate = static_cast<double> (audioEngine->getSp1200SampleRate());

    engineCapacity = juce::jmax (preparedBlockSize, static_cast<int> (std::ceil (engineRate / hostRate * preparedBlockSize))) + 64;
    const auto channels = engineChannelCount();

    audioEngine->prepare (engineRate, engineCapacity);

    outputConverter.setMode (tulo::SampleRateConverter::Mode::bandLimitedHold);
    outputConverter.prepare (engineRate, hostRate, channels, preparedBlockSize);

    engineBuffer.setSize (channels, engineCapacity);
    engineBuffer.clear();
    chunkBuffer.setSize (maxChunkChannels, preparedBlockSize);
    chunkBuffer.clear();
    primeConverter();

    for (auto* buffer : { &engineMidi, &chunkMidi, &outputMidi })
    {
        buffer->clear();
        buffer->ensureSize (midiBufferBytes + 8 * 1024);
    }

    midiMappingPusher->push();

    // Each chunk feeds the converter 8 engine samples beyond what it converts, plus what
    // rounds its block up: those wait in it and delay the output as much as its filter does.
    const auto ratio = outputConverter.getRatio();
    const auto blockInput = preparedBlockSize * ratio;
    const auto waiting = converterLookahead + std::ceil (blockInput) - blockInput;
    const auto latency = isUnityRatio (ratio) ? 0 : outputConverter.getLatencySamples() + static_cast<int> (std::lround (waiting / ratio));
    reportLatency (latency);

    applyChannelRouting();
    prepareSamplingInputPath();
    auto& snapshot = audioEngine->getStripSnapshot();
    snapshot.publish (snapshot.getSource(), true);
    refreshMixOverlay(); // built for the rate and block size just prepared

    if (! firstPrepareDone)
    {
        firstPrepareDone = true;
        loadStockSamplesPending = static_cast<bool> (settingsStore->get (tulo::ids::loadStockSamplesOnStartup));
    }
}

void PluginProcessor::primeConverter() noexcept
{
    // The lookahead waits in the converter from the first chunk on, so the latency the host
    // compensates holds from the first sample.
    if (isUnityRatio (outputConverter.getRatio()) || engineBuffer.getNumSamples() < static_cast<int> (converterLookahead))
        return;
    engineBuffer.clear();
    outputConverter.process (engineBuffer, static_cast<int> (converterLookahead), chunkBuffer, 0, ~std::uint64_t { 0 });
}

void PluginProcessor::releaseResources()
{
    waitWhileSuspended();
    // An offline render holds the lock for its whole length: the engine goes after it.
    takeRenderLockSpinning();
    audioEngine->release();
    renderLock.store (0, std::memory_order_release);
}

//==============================================================================
void PluginProcessor::suspendRendering()
{
    suspendWaiting.store (false);
    suspendProcessing (true);
    takeRenderLockSpinning();
    audioEngine->getInternalTransport().playing.store (false);
    audioEngine->stopPreview();
    audioEngine->stopAudition();
    audioEngine->setOfflineRendering (true);
    renderingSuspended.store (true);
    renderLock.store (0, std::memory_order_release);
}

void PluginProcessor::resumeRendering()
{
    takeRenderLockSpinning();
    audioEngine->setOfflineRendering (false);
    outputConverter.reset();
    primeConverter();
    renderingSuspended.store (false);
    renderLock.store (0, std::memory_order_release);
    suspendProcessing (false);
}

bool PluginProcessor::waitWhileSuspended()
{
    if (! renderingSuspended.load())
        return true;
    if (juce::MessageManager::existsAndIsCurrentThread())
        return false;

    suspendWaiting.store (true);
    while (renderingSuspended.load())
        juce::Thread::sleep (1);
    suspendWaiting.store (false);
    return true;
}

//==============================================================================
void PluginProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const juce::ScopedNoDenormals noDenormals;

    // One attempt for the whole block: a re-prepare on the message thread resizes the chunk
    // buffers this loop uses.
    const RenderLockRelease lock { renderLock, tryTakeRenderLock() };
    if (! lock.held)
    {
        buffer.clear();
        midi.clear();
        return;
    }

    const auto n = buffer.getNumSamples();
    const auto p = preparedBlockSize;
    if (p <= 0 || n <= p)
    {
        chunkOffset = 0;
        renderChunk (buffer, midi);
        return;
    }

    outputMidi.clear();
    const auto outerChannels = buffer.getNumChannels();
    const auto channels = juce::jmin (outerChannels, maxChunkChannels);

    for (int offset = 0; offset < n; offset += p)
    {
        const auto length = juce::jmin (p, n - offset);
        chunkBuffer.setSize (channels, length, false, false, true);

        chunkMidi.clear();
        for (const auto event : midi)
            if (event.samplePosition >= offset && event.samplePosition < offset + length)
                chunkMidi.addEvent (event.data, event.numBytes, event.samplePosition - offset);

        chunkOffset = offset;
        renderChunk (chunkBuffer, chunkMidi);

        for (int channel = 0; channel < channels; ++channel)
            buffer.copyFrom (channel, offset, chunkBuffer, channel, 0, length);
        for (const auto event : chunkMidi)
            outputMidi.addEvent (event.data, event.numBytes, event.samplePosition + offset);
    }

    for (int channel = channels; channel < outerChannels; ++channel)
        buffer.clear (channel, 0, n);

    chunkOffset = 0;
    midi.swapWith (outputMidi);
}

void PluginProcessor::renderChunk (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) noexcept
{
    const auto n = buffer.getNumSamples();

    if (isSuspended() || renderingSuspended.load (std::memory_order_relaxed) || preparedBlockSize <= 0)
    {
        buffer.clear();
        midi.clear();
        return;
    }

    drainSamplingInput();
    settleTransport();

    if (isUnityRatio (outputConverter.getRatio()))
    {
        renderEngineBlock (buffer, midi);
    }
    else
    {
        const auto channels = engineBuffer.getNumChannels();
        const auto e = juce::jlimit (0, engineCapacity, outputConverter.getInputNeeded (n));

        engineMidi.clear();
        int bytes = 0;
        for (const auto event : midi)
        {
            bytes += event.numBytes + 8;
            if (bytes > midiBufferBytes)
                break;
            const auto position = std::lround (event.samplePosition * engineRate / hostRate);
            engineMidi.addEvent (event.data, event.numBytes, juce::jlimit (0, juce::jmax (e - 1, 0), static_cast<int> (position)));
        }

        engineBuffer.setSize (channels, e, false, false, true);
        const auto written = e > 0 ? renderEngineBlock (engineBuffer, engineMidi) : 0;
        outputConverter.process (engineBuffer, e, buffer, n, written | 3u);

        for (int channel = outputConverter.getNumChannels(); channel < buffer.getNumChannels(); ++channel)
            buffer.clear (channel, 0, n);
    }

    // Nothing sends MIDI out yet: the host's events of this chunk are used up.
    midi.clear();
}

void PluginProcessor::settleTransport() noexcept
{
    auto& engine = *audioEngine;
    auto& internal = engine.getInternalTransport();
    const auto internalPlaying = internal.playing.load (std::memory_order_relaxed);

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

//==============================================================================
std::uint64_t PluginProcessor::renderEngineBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) noexcept
{
    audioEngine->renderBlock (buffer, midi);

    // Each active output bus b carries channels 2b and 2b + 1.
    const auto buses = audioEngine->getActiveBusMask();
    std::uint64_t channels = 0;
    for (int bus = 0; bus < numOutputBuses; ++bus)
        if ((buses >> bus) & 1u)
            channels |= std::uint64_t { 3 } << (2 * bus);
    return channels;
}
