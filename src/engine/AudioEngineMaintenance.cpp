/*
 * Performs engine-wide upkeep: it fills or clears stock pads, silences voices, rebuilds effect
 * chains from their trees and returns the signal path to rest. Stock pads are recognised by the
 * ids that stockKit makes, which both the fill and the clear rely on. Most of the work is spread
 * over voiceHost, masterChain and effectChainHost, so a change to a chain reset or to the hosting
 * context has to reach all three.
 */
#include "engine/AudioEngine.h"

#include "engine/StockKit.h"
#include "state/Identifiers.h"
#include "state/PadManager.h"

namespace tulo
{
int AudioEngine::loadStockKitIntoEmptyPads()
{
    if (sp1200Mode != 0)
        return 0;

    int filled = 0;
    const auto& kit = stockKit::entries();
    for (int pad = 0; pad < numPads; ++pad)
    {
        const auto& entry = kit[(size_t) pad];
        const auto id = stockKit::makeStockId (entry.fileName);
        if (padHostsInstrument (pad))
            continue;

        auto* parameters = padManager.getPadParametersByIndex (pad);
        const auto current = parameters->getSampleId();
        const auto cached = sampleCache->contains (id);
        // A pad that has a sample is left alone, with one exception: it already names this stock
        // id but the cache does not hold the audio. That pad goes on to the decode below and is
        // given the same id again.
        if (current.isNotEmpty() && ! (current == id && ! cached))
            continue;

        if (! cached)
        {
            double rate = 0.0;
            auto buffer = stockKit::decode (entry, rate);
            if (buffer == nullptr || ! sampleCache->store (id, std::move (buffer), rate).ok)
                continue;
        }

        // The id is assigned once the cache holds the audio, so a failed decode or store leaves
        // the pad as it was and out of the count.
        parameters->assignSampleId (id);
        parameters->setPadName (entry.displayName);
        notifySampleAssigned (pad, id);
        ++filled;
    }
    return filled;
}

int AudioEngine::clearStockPads()
{
    int cleared = 0;
    for (int pad = 0; pad < numPads; ++pad)
    {
        const auto* parameters = padManager.getPadParametersByIndex (pad);
        if (parameters == nullptr)
            continue;

        const auto source = parameters->getTree().getProperty (ids::sampleSource).toString();
        // Either mark is enough: a pad whose source property names a stock id is cleared even if
        // its sample id does not.
        if (stockKit::isStockId (source) || stockKit::isStockId (parameters->getSampleId()))
        {
            clearPadSample (pad);
            ++cleared;
        }
    }
    return cleared;
}

// The request is a flag and not a count, so several calls made before it is picked up ask for one
// stop.
void AudioEngine::stopAllVoices()
{
    // Voices and instruments belong to the render; only an engine that cannot render may be
    // touched from here.
    if (renderRate.load() <= 0.0)
        applyStopAllVoices();
    else
        stopAllVoicesRequested.store (true, std::memory_order_release);
}

void AudioEngine::applyStopAllVoices() noexcept
{
    voiceHost->releaseAll();
    for (int pad = 0; pad < numPads; ++pad)
    {
        voiceHost->instruments().silencePad (pad);
        padSequencerGate[(size_t) pad].store (0, std::memory_order_relaxed);
        padHeldCount[(size_t) pad].store (0, std::memory_order_relaxed);
    }
}

void AudioEngine::rebuildAllChains()
{
    for (int pad = 0; pad < numPads; ++pad)
        voiceHost->padChain (pad).rebuildFromTree();
    for (int group = 1; group <= PadVoiceHost::numGroups; ++group)
        voiceHost->groupChain (group).rebuildFromTree();
    voiceHost->clearChainBookkeeping();
    masterChain.rebuildFromTree();
}

void AudioEngine::resetDspState (bool resetHostedPlugins)
{
    // Hosted plug-ins keep their own state unless asked: the user may have set it up in them.
    const auto spareHosted = ! resetHostedPlugins;
    voiceHost->resetChains (spareHosted);
    masterChain.resetEffects (spareHosted);
    effectChainHost.resetAll (resetHostedPlugins);

    voiceHost->resetVoices();
    masterStrip.reset();
    stripSnapshot.requestImmediate();

    for (auto& stage : *outputStages)
        stage.reset();
    busHoldCounters.fill (0);
    // Bit 0 is the main bus. With the hold counters at zero, no other bus counts as active.
    activeBusMask.store (1, std::memory_order_relaxed);

    voiceHost->clearUsedOutputChannels();
    if (sidechainBus.isEnabled())
        sidechainBus.clearBuffers();

    turntable.snapGate();
    activePadMask.store (0, std::memory_order_relaxed);
    resetMeterBank (*meterBank);
}

void AudioEngine::setHostingContext (const HostingContext& context)
{
    voiceHost->setHostingContext (context);
    masterChain.hostingContext = context;
    effectChainHost.setHostingContext (context);
}
} // namespace tulo
