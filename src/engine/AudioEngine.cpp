/*
 * Connects the pad voices, master chain, sample cache, preview, audition and transports, and
 * controls their lifetimes. renderPadBlock() is the pads' audio path: it takes one transport
 * snapshot, applies waiting commands and routing, renders voices and preview, then moves the
 * transport on. Control calls reach it through atomics and through the voice host. Objects taken
 * out of use go to retire lists that share the render counters, and collectRetired() has to be
 * called repeatedly to free them.
 */
#include "engine/AudioEngine.h"

#include "engine/jobs/SharedThreadPool.h"
#include "engine/sequencer/SequencerScheduler.h"
#include "state/CallListeners.h"
#include "state/PadManager.h"
#include "state/SequencerModel.h"

#include <optional>

namespace tulo
{
AudioEngine::AudioEngine (PadManager& manager)
    : ownMeterBank (std::make_unique<MeterBank>()),
      meterBank (ownMeterBank.get()),
      voiceHost (std::make_unique<PadVoiceHost>()),
      sampleCache (std::make_unique<SampleCache>()),
      scheduler (std::make_unique<SequencerScheduler>()),
      jobPool (sharedThreadPool()),
      padManager (manager),
      outputStages (std::make_unique<OutputBusStates>())
{
    for (int i = 0; i < numInputStageSwitches; ++i)
        inputStageSwitches[(size_t) i] = inputStageSwitchSpecs()[(size_t) i].initial;

    // Set before anything can render, since each render works through this pointer.
    currentTransport.store (&internalTransport);

    // All retiring parts get the same counters, which renderPadBlock() raises at its start and
    // end, so each can tell whether a render that might still use an object has finished.
    voiceHost->setRenderCounters (&renderCounters);
    masterChain.setRenderCounters (&renderCounters);
    sampleCache->setRenderCounters (&renderCounters);
    previewBuffers.setRenderCounters (&renderCounters);
    auditionBuffers.setRenderCounters (&renderCounters);
    auditionSlot.setRenderCounters (&renderCounters);
    retiredBanks.setRenderCounters (&renderCounters);
    sampleCache->setRetireGuardFactory ([this] (const juce::AudioBuffer<float>* buffer)
                                        { return makeSampleCacheLivenessGuard (buffer); });

    voiceHost->setMeterTaps (meterBank);
    voiceHost->setStripSnapshot (&stripSnapshot);
    applyBitDepthGatedFlags();

    // The callback holds this engine, so the destructor takes it back before anything else, as the
    // manager is only referenced and can outlive the engine.
    padManager.setBankRetirement ([this] (std::unique_ptr<BankPads> bank)
                                  { retireBank (std::move (bank)); });
    initialiseRenderParts();
}

AudioEngine::~AudioEngine()
{
    // Banks retired from here on wait in the manager; the ones held here go with the engine.
    padManager.setBankRetirement ({});
    livenessToken.reset();
    auditionSlot.releaseAll (false);
}

void AudioEngine::retireBank (std::unique_ptr<BankPads> bank)
{
    // Voices may hold the bank's pads as their parameters, and a render already running may
    // still start one from it. The list asks the guard only once every such render has
    // finished, so the voice stamp taken at that first question covers every voice that
    // could hold the old bank.
    auto stamp = std::make_shared<std::optional<std::uint64_t>>();
    // Both stamps are shared by every copy of the guard and keep the value of the first question.
    // A stamp taken anew each time would also cover voices started later, and the bank might never
    // come free.
    auto deckStamp = std::make_shared<std::optional<std::uint64_t>>();
    retiredBanks.retire (std::move (bank), [this, stamp, deckStamp]
                         {
                             if (! stamp->has_value())
                                 *stamp = voiceHost->currentStamp();
                             if (! deckStamp->has_value())
                                 *deckStamp = deckStarts.load (std::memory_order_acquire);
                             // True means that a voice or a deck may still hold the old bank.
                             return voiceHost->anyStartedUpTo (**stamp) || deckHoldsBankFrom (**deckStamp); });
}

//==============================================================================
void AudioEngine::prepare (double sampleRate, int maximumBlockSize)
{
    // The call may come from a thread other than the message thread, and the buffer lists are told
    // so when they are expired.
    const auto onMessageThread = juce::MessageManager::existsAndIsCurrentThread();

    // The old rate is kept for the comparison at the end, which converts the cache only when the
    // rate has changed.
    const auto previousRate = renderRate.exchange (sampleRate);
    maximumBlock.store (maximumBlockSize);
    // Notes held before the restart will not get their release counted here, so every pad starts
    // as not held.
    for (int pad = 0; pad < numPads; ++pad)
    {
        padSequencerGate[(size_t) pad].store (0);
        padHeldCount[(size_t) pad].store (0);
    }
    resetMeterBank (*meterBank);

    sampleCache->setCacheRate (sampleRate);

    voiceHost->prepare (sampleRate, maximumBlockSize);

    previewVoice.prepare (sampleRate);
    previewVoice.reset();
    previewScratch.setSize (2, juce::jmax (1, maximumBlockSize), false, true, false);
    previewScratch.clear();
    // Preview and audition stop before their buffers are expired.
    stopPreview();
    stopAudition();
    previewBuffers.expireAll (! onMessageThread);
    auditionBuffers.expireAll (! onMessageThread);

    for (auto& bus : *outputStages)
    {
        bus.prepare (sampleRate);
        bus.reset();
    }
    // A quarter of a second: 12000 samples at 48 kHz. The lower limit on the rate keeps the result
    // at 1 or more.
    busHoldSamples = static_cast<int> (std::ceil (juce::jmax (sampleRate, 1.0) * 0.25));

    masterChain.prepare (sampleRate, maximumBlockSize);
    masterStrip.prepare (sampleRate);

    sidechainBus.prepare (maximumBlockSize);
    // Master chain and voices must share the one bus that renderPadBlock() opens and closes around
    // each block.
    masterChain.sidechainBus = &sidechainBus;
    voiceHost->setSidechainBus (&sidechainBus);

    applyBitDepthGatedFlags();
    prepareRenderParts (sampleRate, maximumBlockSize);
    prepareSamplingInput (sampleRate, maximumBlockSize);

    // Cached buffers follow the render rate; the conversion runs later, on a job.
    if (sampleRate != previousRate)
        scheduleCacheReresample (sampleRate);
}

void AudioEngine::release()
{
    const auto onMessageThread = juce::MessageManager::existsAndIsCurrentThread();
    // Called before anything is torn down, and only on the message thread, like the listeners at
    // the end.
    if (onMessageThread && changeHook)
        changeHook();

    resetMeterBank (*meterBank);
    for (int pad = 0; pad < numPads; ++pad)
    {
        padSequencerGate[(size_t) pad].store (0);
        padHeldCount[(size_t) pad].store (0);
    }

    voiceHost->release (! onMessageThread);
    masterChain.release (! onMessageThread);
    masterStrip.reset();

    previewVoice.reset();
    previewActive.store (false);
    stopPreview();
    stopAudition();
    previewBuffers.expireAll (! onMessageThread);
    auditionBuffers.expireAll (! onMessageThread);
    releaseRenderParts (! onMessageThread);

    if (onMessageThread)
        callListeners (hostedPluginsListeners, [] (HostedPluginsListener& listener)
                       { listener.hostedPluginsChanged(); });
}

void AudioEngine::renderPadBlock (juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    // Raised before any shared object is touched, and matched by the finished count even for an
    // empty block. While the two differ, a render is under way, and a missing match would hold up
    // the retire lists.
    renderCounters.rendersStarted.fetch_add (1, std::memory_order_acq_rel);

    numSamples = juce::jmin (numSamples, buffer.getNumSamples());
    if (numSamples > 0)
    {
        auto& transport = getCurrentTransport();
        // One snapshot serves the whole block, so commands, instruments and voices agree on tempo
        // and position.
        const auto state = transport.snapshot();
        const auto chainTransport = ChainTransport { state.bpm, state.positionQuarterNotes, state.playing };

        sidechainBus.beginBlock();
        voiceHost->clearUsedOutputChannels();
        // Commands come first, so that pads started by them are rendered in this block with
        // current routing, filters and mute state.
        drainPadCommands (state);
        writeInstrumentRouting();
        refreshAllVoiceFilters();
        for (int pad = 0; pad < numPads; ++pad)
            voiceHost->setPadAudible (pad, isPadAudible (pad));

        voiceHost->instruments().setTransportInfo (chainTransport);
        voiceHost->renderSpan (buffer, 0, numSamples, chainTransport, false, nullptr);
        // The preview is rendered after the voices into the same buffer.
        renderPreview (buffer, numSamples);
        sidechainBus.endBlock();
        // Comes last, because the block is rendered from the position at its start.
        transport.advance (numSamples, renderRate.load (std::memory_order_relaxed));
    }

    renderCounters.rendersFinished.fetch_add (1, std::memory_order_acq_rel);
}

void AudioEngine::writeInstrumentRouting() noexcept
{
    auto& instruments = voiceHost->instruments();
    for (int pad = 0; pad < numPads; ++pad)
    {
        if (! instruments.hasInstrument (pad))
        {
            // A pad without an instrument gets the packed value for channel 0, group 1.
            instruments.setPadRouting (pad, 1);
            continue;
        }

        const auto* parameters = padManager.getPadParametersByIndex (pad);
        // Without parameters the pad keeps its last routing.
        if (parameters == nullptr)
            continue;
        // Channel and group come from one read of the word, so they belong to the same setting.
        const auto word = parameters->getLiveSnapshot().routingWord.get();
        const auto channel = juce::jlimit (0, 255, PadLiveSnapshot::routingChannel (word));
        const auto group = juce::jlimit (0, 255, PadLiveSnapshot::routingMixGroup (word));
        // Packs both into one number: channel 2 and group 3 give 515. The limit of 255 keeps the
        // group from spilling into the channel.
        instruments.setPadRouting (pad, channel * 256 + group);
    }
}

//==============================================================================
void AudioEngine::useInternalTransport() noexcept
{
    currentTransport.store (&internalTransport, std::memory_order_release);
}

void AudioEngine::useMidiClockTransport() noexcept
{
    // Falls back to the internal transport when there is no MIDI clock, so the pointer is never
    // null.
    currentTransport.store (midiClockTransport != nullptr ? midiClockTransport : &internalTransport, std::memory_order_release);
}

void AudioEngine::useHostTransport (const juce::AudioPlayHead::PositionInfo& position) noexcept
{
    // The position is written before the pointer is published, so a render that picks up the host
    // transport also sees its position.
    hostTransport.setFromPlayHead (position);
    currentTransport.store (&hostTransport, std::memory_order_release);
}

//==============================================================================
void AudioEngine::setChannelRouting (const std::array<ChannelRoute, numChannelRoutes>& routes)
{
    channelRouting = routes;
    // Entry 0 always mirrors entry 1, whatever the caller passed for it.
    channelRouting[0] = channelRouting[1];
    for (int index = 0; index < numChannelRoutes; ++index)
    {
        const auto& route = channelRouting[(size_t) index];
        // Packs the width into the low part and the first channel above it: first channel 2 with
        // width 2 gives 131074.
        voiceHost->setGroupRouting (index, juce::jlimit (1, 2, route.width) + juce::jmax (0, route.firstChannel) * 65536);
    }
}

ChannelRoute AudioEngine::getChannelRoute (int index) const noexcept
{
    return channelRouting[(size_t) juce::jlimit (0, numChannelRoutes - 1, index)];
}

void AudioEngine::setMasterFaderGain (float gain)
{
    // A NaN or infinite gain is ignored and the old one stays; a negative gain becomes 0.
    if (! std::isfinite (gain))
        return;

    const auto value = juce::jmax (gain, 0.0f);
    // Setting the same value again tells nobody, which also ends a loop in which a listener writes
    // the value back.
    if (masterFaderGain.exchange (value) == value)
        return;

    changeBroadcaster.sendChangeMessage(); // coalesced: one message while one is pending
    if (changeHook)
        changeHook();
}

void AudioEngine::applyMuteSoloFromMix (const SequencerModel& sequencer)
{
    // Counted afresh on each call, so the total cannot drift away from the solo flags.
    int soloed = 0;
    for (int pad = 0; pad < numPads; ++pad)
    {
        padMuted[(size_t) pad].store (sequencer.isPadMuted (pad), std::memory_order_relaxed);
        const auto solo = sequencer.isPadSoloed (pad);
        padSoloed[(size_t) pad].store (solo, std::memory_order_relaxed);
        soloed += solo ? 1 : 0;
    }
    soloCount.store (soloed, std::memory_order_relaxed);
}

bool AudioEngine::isPadMuted (int pad) const noexcept
{
    return validPad (pad) && padMuted[(size_t) pad].load (std::memory_order_relaxed);
}

bool AudioEngine::isPadSoloed (int pad) const noexcept
{
    return validPad (pad) && padSoloed[(size_t) pad].load (std::memory_order_relaxed);
}

int AudioEngine::collectRetired (juce::int64 nowMs)
{
    // Counts first, so a call with nothing to do returns without running the hook or the
    // listeners. Every list counted here must also be collected below, and the other way round.
    auto due = voiceHost->countRetired (nowMs) + masterChain.countRetired (nowMs) + sampleCache->countRetired (nowMs)
               + auditionSlot.countReclaimable (nowMs) + previewBuffers.countExpired (nowMs)
               + auditionBuffers.countExpired (nowMs) + retiredBanks.countExpired (nowMs) + countRenderPartsRetired (nowMs)
               + fileSamplingRetired.countExpired (nowMs);

    // A chain whose list could not go out yet is brought in by its collection too.
    auto pending = masterChain.isPublicationPending();
    // Groups are numbered from 1, so pad 0 is checked together with group 1. The search ends at
    // the first pending chain.
    for (int pad = 0; pad < numPads && ! pending; ++pad)
        pending = voiceHost->padChain (pad).isPublicationPending() || voiceHost->groupChain (pad + 1).isPublicationPending();

    if (due == 0 && ! pending)
        return 0;

    // Runs while the retired objects still exist, and not when only a publication is pending.
    if (due > 0 && changeHook)
        changeHook();

    const auto freed = voiceHost->reclaimRetired (nowMs) + masterChain.collectRetired (nowMs) + sampleCache->collectRetired (nowMs)
                       + auditionSlot.reclaim (nowMs) + previewBuffers.collect (nowMs) + auditionBuffers.collect (nowMs)
                       + retiredBanks.collect (nowMs) + collectRenderPartsRetired (nowMs) + fileSamplingRetired.collect (nowMs);
    // The list allows a listener to remove itself, or another, while it is told.
    if (freed > 0)
        callListeners (hostedPluginsListeners, [] (HostedPluginsListener& listener)
                       { listener.hostedPluginsChanged(); });
    return freed;
}

//==============================================================================
EffectChain& AudioEngine::padChain (int pad) noexcept
{
    // An index out of range is moved to the nearest pad, so the reference always belongs to a real
    // chain; groupChain() does the same from group 1 up.
    return voiceHost->padChain (juce::jlimit (0, numPads - 1, pad));
}

EffectChain& AudioEngine::groupChain (int group) noexcept
{
    return voiceHost->groupChain (juce::jlimit (1, numGroups, group));
}

void AudioEngine::setMeterBank (MeterBank* bank) noexcept
{
    // Null returns to the engine's own bank. A bank passed in is not owned and must outlive its
    // use here.
    meterBank = bank != nullptr ? bank : ownMeterBank.get();
    voiceHost->setMeterTaps (meterBank);
}

int AudioEngine::padStartCount (int pad) const
{
    return validPad (pad) ? padStarts[(size_t) pad].load (std::memory_order_relaxed) : 0;
}

int AudioEngine::padHitCount (int pad) const
{
    return validPad (pad) ? padHits[(size_t) pad].load (std::memory_order_relaxed) : 0;
}

int AudioEngine::padHoldLevel (int pad) const
{
    // Adds the held count to the sequencer's gate, so a pad held by both stays above 0 until both
    // let go. An invalid pad reads as 0.
    return validPad (pad) ? padHeldCount[(size_t) pad].load (std::memory_order_relaxed)
                                + padSequencerGate[(size_t) pad].load (std::memory_order_relaxed)
                          : 0;
}
} // namespace tulo
