/*
 * Renders audio blocks: sequencer steps, MIDI and note repeats become pad events, the voices are
 * mixed, and the result passes through the master strip, a master chain, the output stages, the
 * fader and the capture. renderBlock cuts long buffers into pieces, and renderOneBlock takes a
 * piece through numbered steps whose order matters, since later steps read what earlier ones left
 * behind. mergeEvents applies the events in time order and renders the audio up to an event before
 * handling it. State carried from block to block, such as the previous transport state and the bus
 * holds, is put back to its start by prepareRenderParts.
 */
#include "engine/AudioEngine.h"

#include "engine/midi/MidiClockEmitter.h"
#include "engine/midi/PadNoteSink.h"
#include "engine/sequencer/SequencerScheduler.h"
#include "state/PadManager.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tulo
{
namespace
{
    // Stands for a source with no events left. As the largest int it sorts after the real offsets,
    // so the merge can compare all three sources without first asking which of them are empty.
    constexpr int exhausted = std::numeric_limits<int>::max();

    TransportState stateFrom (const TransportSnapshot& snapshot) noexcept
    {
        TransportState state;
        state.playing = snapshot.playing;
        state.ppqPosition = snapshot.positionQuarterNotes;
        state.bpm = snapshot.bpm;
        state.timeSigNumerator = snapshot.numerator;
        state.timeSigDenominator = snapshot.denominator;
        return state;
    }

    /** A view of the bus's channel pair inside the output buffer; no copy, no allocation. */
    juce::AudioBuffer<float> channelView (juce::AudioBuffer<float>& buffer, int firstChannel, int numChannels, int numSamples) noexcept
    {
        return juce::AudioBuffer<float> (buffer.getArrayOfWritePointers() + firstChannel, numChannels, numSamples);
    }
} // namespace

// Has to run after sampleCache has been created, since the address of its format manager is taken
// here.
void AudioEngine::initialiseRenderParts()
{
    metronome.setFormatManager (&sampleCache->getFormatManager());
    effectChainHost.setRenderCounters (&renderCounters);
    effectChainHost.setSidechainBus (&sidechainBus);
}

void AudioEngine::prepareRenderParts (double sampleRate, int maximumBlockSize)
{
    // Cleared so that the first block after a prepare is not mistaken for a transport stop.
    previousPlaying = false;
    lastBlockPlaying.store (false);
    freeAllRepeatSlots();
    blockTriggerCount = 0;
    midiCaptured.fill (false);

    metronome.prepare (sampleRate);
    turntable.prepare (sampleRate, maximumBlockSize);
    masterCapture.allocate();
    masterCapture.abort();
    // The click buffer grows but does not shrink: 512 prepared samples still give 8192, and 16384
    // give 16384. The render can then use it without allocating.
    if (clickBuffer.getNumSamples() < juce::jmax (maximumBlockSize, 8192))
        clickBuffer.setSize (2, juce::jmax (maximumBlockSize, 8192));
    clickBuffer.clear();

    busHoldCounters.fill (0);
    activeBusMask.store (1, std::memory_order_relaxed);
    // Makes applyMasterStrip load its settings again on the next block and apply them through
    // setSettingsNow.
    masterStripApplied = false;

    effectChainHost.setSidechainBus (&sidechainBus);
    effectChainHost.prepareAll (sampleRate, maximumBlockSize);
}

void AudioEngine::releaseRenderParts (bool fromOtherThread)
{
    masterCapture.abort();
    previousPlaying = false;
    lastBlockPlaying.store (false);
    effectChainHost.releaseAll (fromOtherThread);
}

int AudioEngine::countRenderPartsRetired (juce::int64 nowMs) const
{
    return effectChainHost.countReleasable (nowMs) + metronome.countRetired (nowMs);
}

int AudioEngine::collectRenderPartsRetired (juce::int64 nowMs)
{
    return effectChainHost.collectRetired (nowMs) + metronome.collectRetired (nowMs);
}

void AudioEngine::setPadLiveErase (int pad, bool erasing) noexcept
{
    if (validPad (pad))
        padLiveErase[(size_t) pad].store (erasing, std::memory_order_relaxed);
}

//==============================================================================
void AudioEngine::renderScratchBlock (juce::AudioBuffer<float>& buffer) noexcept
{
    scratchMidi.clear();
    renderBlock (buffer, scratchMidi);
}

void AudioEngine::renderBlock (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi) noexcept
{
    const auto total = buffer.getNumSamples();
    const auto prepared = maximumBlock.load (std::memory_order_relaxed);
    if (prepared < 1 || total <= prepared)
    {
        renderOneBlock (buffer, midi);
        return;
    }

    // Longer than prepared: pieces of the prepared size; the block's MIDI goes to the first.
    for (int done = 0; done < total; done += prepared)
    {
        // The piece is a view into the caller's samples, not a copy. With 512 prepared, a block of
        // 1200 becomes pieces of 512, 512 and 176.
        auto piece = juce::AudioBuffer<float> (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), done,
                                               juce::jmin (prepared, total - done));
        if (done == 0)
            renderOneBlock (piece, midi);
        else
        {
            // Later pieces get an empty MIDI buffer; with the original one, the same notes would
            // be played again in each piece.
            scratchMidi.clear();
            renderOneBlock (piece, scratchMidi);
        }
    }
}

void AudioEngine::renderOneBlock (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi) noexcept
{
    // 1. Entry.
    renderCounters.rendersStarted.fetch_add (1, std::memory_order_acq_rel);
    const auto n = buffer.getNumSamples();
    const auto rate = renderRate.load (std::memory_order_relaxed);
    const auto offline = isOfflineRendering();
    // An offline render keeps its meters unless the offline shortcuts are enabled as well.
    const auto metering = ! (offline && areOfflineShortcutsEnabled());
    voiceHost->setMetersEnabled (metering);
    const auto startMs = juce::Time::getMillisecondCounterHiRes();

    if (padNoteSink != nullptr && ! offline)
        padNoteSink->beginBlock (n);

    // 2. Transport.
    auto& transport = getCurrentTransport();
    const auto snapshot = transport.snapshot();
    // The steps below work from this copy, so the reset of the transport at the end of a song does
    // not alter the block being rendered.
    const auto state = stateFrom (snapshot);
    if (midiClockEmitter != nullptr && ! offline)
        midiClockEmitter->emitForBlock (state, n, rate);
    const auto chainTransport = ChainTransport::from (state);
    voiceHost->instruments().setTransportInfo (chainTransport);

    // 3. Instrument routing. 4. Pad commands and note repeat. 5. Live voice settings.
    writeInstrumentRouting();
    drainPadCommands (snapshot);
    buildBlockTriggers (state, n, rate);
    refreshAllVoiceFilters();

    // 6. A clean buffer and bus mask.
    buffer.clear();
    voiceHost->clearUsedOutputChannels();

    // 7. The file-sampling feed, then the sidechain.
    feedFileSampling (n);
    sidechainBus.beginBlock();

    // 8. Transport bookkeeping.
    handleTransportStop (state);
    // These values are overwritten after handleTransportStop has run, because it compares the new
    // state with the previousPlaying of the block before.
    previousPosition = state.ppqPosition;
    previousPlaying = state.playing;
    lastBlockPlaying.store (state.playing);
    previousTempo = state.bpm;
    followingExternalTransport.store (&transport == &hostTransport || (midiClockTransport != nullptr && &transport == midiClockTransport),
                                      std::memory_order_relaxed);

    // 9. Sequencer.
    const auto numTriggers = scheduler->scheduleBlock (state.playing, state.ppqPosition, state.bpm, n, rate);
    const auto held = scheduler->getHeldPadMask();
    for (int pad = 0; pad < numPads; ++pad)
    {
        const auto gate = (held & (1u << pad)) != 0 && ! padLiveErase[(size_t) pad].load (std::memory_order_relaxed)
                          && padPlaysItself (pad);
        padSequencerGate[(size_t) pad].store (gate ? 1 : 0, std::memory_order_relaxed);
    }

    // 10. End of playback.
    const auto songEnded = scheduler->hasSongEnded();
    // Only the engine's own transport is stopped and rewound; another transport keeps its
    // position. previousPlaying was already taken from this block, so handleTransportStop can see
    // the stop in the next one. songEnded also holds back the transport advance further down,
    // which would otherwise move the position off zero again.
    if (songEnded && &transport == &internalTransport)
    {
        internalTransport.playing.store (false);
        internalTransport.positionQuarterNotes.store (0.0);
    }

    // 11. Mix overlay: the published map, read without a lock.
    const auto mixId = scheduler->getActiveMixId();
    // A mix can be active without a published overlay. overlay is then null while overlayActive is
    // true, and the code that receives the pair has to cope with that.
    const auto overlayActive = mixId >= 0;
    const auto* overlay = overlayActive ? effectChainHost.findOverlay (mixId) : nullptr;

    // 12. MIDI. 13. The MIDI clock transport.
    MidiIntentList intents;
    if (midiIntentSource != nullptr && ! offline)
    {
        midiIntentSource->setClock ({ state.ppqPosition, state.bpm, rate, 960 });
        intents = midiIntentSource->process (midi, n);
        if (intents.dropped > 0)
            droppedMidiIntents.fetch_add (static_cast<std::uint64_t> (intents.dropped), std::memory_order_relaxed);
    }
    if (midiClockTransport != nullptr)
        midiClockTransport->advance (n, rate);

    // 14. Mute and solo.
    for (int pad = 0; pad < numPads; ++pad)
        voiceHost->setPadAudible (pad, isPadAudible (pad));

    // 15.–17. The merge of the three sources, and the tail.
    mergeEvents (buffer, n, state, chainTransport, intents, numTriggers, overlayActive, overlay);

    // 18. Transport advance.
    // The MIDI clock transport moved on with the router's messages above, once a block.
    if (state.playing && rate > 0.0 && state.bpm > 0.0 && ! songEnded && &transport != midiClockTransport)
        transport.advance (n, rate);

    // 19. The main bus.
    auto mainBus = channelView (buffer, 0, juce::jmin (buffer.getNumChannels(), 2), n);

    // 20. The turntable deck.
    if (! offline)
        turntable.mix (mainBus, n, [this] (PadVoice& voice, int pad, const double* deckRate)
                       { return startDeckVoice (voice, pad, deckRate); });

    // 21. Master strip. 22. Master chain.
    applyMasterStrip (mainBus, n, overlayActive, overlay);
    const auto effectTransport = EffectTransport::from (chainTransport);
    // While a mix is active the engine's own master chain is bypassed, even if the overlay is
    // missing or brings no chain of its own.
    if (overlayActive)
    {
        if (overlay != nullptr && overlay->masterChain != nullptr)
            overlay->masterChain->process (mainBus, n, 0, &effectTransport);
    }
    else
    {
        masterChain.process (mainBus, n, 0, &effectTransport);
    }

    // 23. The click: around the capture while one is armed or running.
    const auto clickAside = masterCapture.isRoutingClick() && clickBuffer.getNumSamples() >= n;
    // With the click kept aside, the capture records the main bus without it. If the click buffer
    // is too short for the block, the click goes straight into the main bus.
    if (clickAside)
    {
        clickBuffer.clear (0, n);
        auto click = juce::AudioBuffer<float> (clickBuffer.getArrayOfWritePointers(), 2, n);
        renderMetronome (click, state, n, rate);
    }
    else
    {
        renderMetronome (mainBus, state, n, rate);
    }

    // 24. Preview.
    renderPreview (mainBus, n);

    // 25.–27. Output stages.
    const auto stageOn = is12BitOutputStageActive();
    // The polarity is flipped near the end, after the capture has been written, so the capture is
    // handed this flag along with samples that are not yet inverted.
    const auto invert = stageOn && isOutputMixPhaseInvertEnabled();
    const auto heldAtLimit = runOutputStages (buffer, mainBus, n, stageOn);
    if (heldAtLimit > 0)
        mainOutputHeldSamples.fetch_add (static_cast<std::uint64_t> (heldAtLimit), std::memory_order_acq_rel);

    // 28. Meters and fader.
    const auto fader = getMasterFaderGain();
    if (metering)
        (*meterBank)[(size_t) meterTaps::masterPreFader].update (mainBus, n);
    // A click kept aside misses this gain, so it is scaled by the same fader value when it joins
    // the output later.
    if (fader != 1.0f)
        mainBus.applyGain (0, n, fader);
    if (metering)
        (*meterBank)[(size_t) meterTaps::masterPostFader].update (mainBus, n);

    // 29. Master capture.
    masterCapture.write (mainBus, n, state.playing, invert, heldAtLimit);

    // 30. The click joins the output after the capture.
    if (clickAside)
        for (int c = 0; c < mainBus.getNumChannels(); ++c)
            mainBus.addFrom (c, 0, clickBuffer, c, 0, n, fader);

    // 31. Input monitoring.
    mixInputMonitoring (mainBus, n);

    // 32. Polarity.
    if (invert)
        buffer.applyGain (0, n, -1.0f);

    // 33. Load figure.
    if (rate > 0.0 && n > 0)
    {
        // The time spent is compared with the time the block lasts: 480 samples at 48000 Hz last
        // 10 ms, so 2 ms of work is a ratio of 0.2. The figure moves a tenth of the way per block,
        // so a load of 0.1 becomes 0.11.
        const auto ratio = (juce::Time::getMillisecondCounterHiRes() - startMs) / (n * 1000.0 / rate);
        cpuLoad.store (static_cast<float> (0.9 * cpuLoad.load (std::memory_order_relaxed) + 0.1 * ratio), std::memory_order_relaxed);
    }

    // 34. Sidechain. 35. Pad activity out.
    sidechainBus.endBlock();
    updatePadActivityMask();

    // 36.
    renderCounters.rendersFinished.fetch_add (1, std::memory_order_acq_rel);
}

void AudioEngine::handleTransportStop (const TransportState& state) noexcept
{
    // Acts once, on the first block that is stopped after one that was playing.
    if (! previousPlaying || state.playing)
        return;

    auto& instruments = voiceHost->instruments();
    for (int pad = 0; pad < numPads; ++pad)
    {
        padSequencerGate[(size_t) pad].store (0, std::memory_order_relaxed);
        padHeldCount[(size_t) pad].store (0, std::memory_order_relaxed);
        // Only an instrument that still holds notes or rings above −90 dB is flushed.
        if (instruments.hasInstrument (pad) && instruments.isPadActive (pad))
            instruments.silencePad (pad);
    }
}

//==============================================================================
void AudioEngine::mergeEvents (juce::AudioBuffer<float>& buffer, int n, const TransportState& state,
                               const ChainTransport& chainTransport, const MidiIntentList& intents, int numTriggers,
                               bool overlayActive, const MixOverlay* overlay) noexcept
{
    const auto triggers = scheduler->getTriggers();
    // The count is capped to the length of the list, so a larger figure from the scheduler cannot
    // lead to a read past its end.
    numTriggers = juce::jmin (numTriggers, static_cast<int> (triggers.size()));
    int renderedUpTo = 0, nextIntent = 0, nextTrigger = 0, nextBlock = 0;

    // Only the voices render between events; strips, chains and groups run once per block,
    // so that their cost does not grow with the number of events. A block the host cannot
    // hold whole (or an output without channels) takes the mix span by span instead.
    const auto wholeBlock = n <= voiceHost->blockCapacity() && buffer.getNumChannels() > 0;
    const auto renderTo = [&] (int t)
    {
        // An event at a position already rendered adds no audio, so several events at one offset
        // are applied back to back before the next samples are made.
        if (t > renderedUpTo)
        {
            if (wholeBlock)
                voiceHost->renderVoices (renderedUpTo, t - renderedUpTo);
            else
                voiceHost->renderSpan (buffer, renderedUpTo, t - renderedUpTo, chainTransport, overlayActive, overlay);
            renderedUpTo = t;
        }
    };

    for (;;)
    {
        const auto midiAt = nextIntent < intents.count ? intents.intents[nextIntent].sampleOffset : exhausted;
        const auto seqAt = nextTrigger < numTriggers ? triggers[(size_t) nextTrigger].sampleOffset : exhausted;
        // blockTriggerCount is read afresh on each turn, so triggers added while the loop runs are
        // picked up.
        const auto blockAt = nextBlock < blockTriggerCount ? blockTriggers[(size_t) nextBlock].offset : exhausted;
        if (midiAt == exhausted && seqAt == exhausted && blockAt == exhausted)
            break;

        const auto earliest = juce::jmin (midiAt, seqAt, blockAt);
        // Offsets outside the block are pulled to its edges: with n at 256, offset 300 is handled
        // at 255 and offset -5 at 0. With n at 0 the events are still handled, at 0, and no audio
        // is rendered.
        const auto t = juce::jlimit (0, juce::jmax (0, n - 1), earliest);
        renderTo (t);

        // At equal offsets: the sequence first, then MIDI, then note repeat.
        if (seqAt <= midiAt && seqAt <= blockAt)
            handleSequencerTrigger (triggers[(size_t) nextTrigger++], t);
        else if (blockAt < midiAt)
            handleBlockTrigger (blockTriggers[(size_t) nextBlock++], t, state);
        else
        {
            // nextBlock tells the handler where the block triggers not yet played begin, so
            // starting or ending a repeat can leave the played ones out of account.
            const auto& intent = intents.intents[nextIntent++];
            handleMidiIntent (intent, t, state, n, nextBlock);
        }
    }

    // Renders the tail after the last event, or the whole block if there were no events.
    renderTo (n);
    if (wholeBlock)
        voiceHost->mixBlock (buffer, 0, n, chainTransport, overlayActive, overlay);
}

bool AudioEngine::isRecordingWhilePlaying (const TransportState& state) const noexcept
{
    return isRecordArmed() && state.playing;
}

void AudioEngine::handleBlockTrigger (const BlockTrigger& trigger, int offset, const TransportState& state) noexcept
{
    triggerPadVoice (trigger.pad, trigger.velocity, 0.0f, offset, false);
    if (! isRecordingWhilePlaying (state))
        return;

    auto event = buildRecordedHit (trigger.pad, trigger.velocity);
    event.tick = recordTickAt (offset, state.ppqPosition, state.bpm, renderRate.load (std::memory_order_relaxed));
    // A song position before zero gives a negative tick; such a hit is played but not recorded.
    if (event.tick >= 0)
        pushRecordedEvent (event);
}

void AudioEngine::handleMidiIntent (const MidiIntent& intent, int offset, const TransportState& state, int n,
                                    int firstUnreadTrigger) noexcept
{
    const auto pad = intent.pad;
    if (pad < 0)
        return;

    const auto rate = renderRate.load (std::memory_order_relaxed);
    const auto recording = isRecordingWhilePlaying (state);
    const auto tickOf = [&] (int at)
    { return recordTickAt (at, state.ppqPosition, state.bpm, rate); };
    const auto raise = [this] (int p)
    {
        padStarts[(size_t) p].fetch_add (1, std::memory_order_relaxed);
        padHits[(size_t) p].fetch_add (1, std::memory_order_relaxed);
        // Presses do not add up: a second press before the release still leaves the count at 1, so
        // a single release clears it.
        padHeldCount[(size_t) p].store (1, std::memory_order_relaxed);
    };
    const auto lower = [this] (int p)
    {
        auto& count = padHeldCount[(size_t) p];
        auto current = count.load (std::memory_order_relaxed);
        // A failed exchange loads the current value again, so a change made elsewhere in the
        // meantime is kept and this loop never takes the count below zero.
        while (current > 0 && ! count.compare_exchange_weak (current, current - 1, std::memory_order_relaxed))
        {
        }
    };

    // A negative note marks a plain hit on the pad. Other note numbers are meant for the pad's
    // hosted instrument and are handled further down.
    if (intent.note < 0)
    {
        if (intent.noteOn)
        {
            const auto* parameters = validPad (pad) ? padManager.getPadParametersByIndex (pad) : nullptr;
            // A pad that does not take incoming velocity plays at the full 1.0, while an index
            // outside the valid pads keeps the velocity that was sent.
            const auto velocityIn = ! validPad (pad) || (parameters != nullptr && parameters->getLiveSnapshot().padMidiVelocityIn.get());
            const auto velocity = velocityIn ? intent.velocity : 1.0f;

            // During capture the hit is queued for drainPadActivity and makes no sound here. If
            // the queue does not take it, the condition fails and the pad plays as usual.
            if (validPad (pad) && midiPadCapture.load (std::memory_order_relaxed)
                && pushPadActivity ({ pad, velocity, true }))
            {
                midiCaptured[(size_t) pad] = true;
                return;
            }

            if (validPad (pad))
                raise (pad);
            lastTriggeredPad.store (pad, std::memory_order_relaxed);
            triggerSequence.fetch_add (1, std::memory_order_relaxed);

            // A hit taken over by a repeat is neither triggered nor recorded here;
            // handleBlockTrigger does both for the block triggers.
            if (startRepeatFromHit (pad, velocity, intent.sampleOffset, state, n, rate, firstUnreadTrigger))
                return;

            triggerPadVoice (pad, velocity, 0.0f, intent.sampleOffset, false);
            if (recording)
            {
                auto event = buildRecordedHit (pad, velocity);
                event.tick = tickOf (intent.sampleOffset);
                pushRecordedEvent (event);
            }
            return;
        }

        // The flag set by the press decides, not the present capture setting, so a release follows
        // its press even if capture was switched off in between. If the queue does not take the
        // release, the ordinary release below runs.
        if (validPad (pad) && midiCaptured[(size_t) pad])
        {
            midiCaptured[(size_t) pad] = false;
            if (pushPadActivity ({ pad, 0.0f, false }))
                return;
        }

        if (validPad (pad))
            lower (pad);
        endRepeatForHit (pad, firstUnreadTrigger);
        releasePadVoices (pad, intent.sampleOffset);
        if (recording)
        {
            RecordedEvent event;
            event.pad = pad;
            event.tick = tickOf (intent.sampleOffset);
            pushRecordedEvent (event);
        }
        return;
    }

    // A note for the pad's hosted instrument.
    auto& instruments = voiceHost->instruments();
    if (! validPad (pad) || ! instruments.hasInstrument (pad))
        return;

    // Recorded pitch is relative to the instrument's root note: note 64 over root 60 is stored as
    // 4.
    const auto relative = static_cast<float> (intent.note - instruments.getRootNote (pad));
    const auto note = juce::jlimit (0, 127, intent.note);
    if (intent.noteOn)
    {
        // Recording comes before the audible test, so a muted pad still records its notes while it
        // stays silent.
        if (recording)
        {
            auto event = buildRecordedHit (pad, intent.velocity);
            event.tick = tickOf (offset);
            event.pitch = relative;
            event.pitched = true;
            pushRecordedEvent (event);
        }
        if (! isPadAudible (pad))
            return;

        raise (pad);
        lastTriggeredPad.store (pad, std::memory_order_relaxed);
        triggerSequence.fetch_add (1, std::memory_order_relaxed);
        const auto* parameters = padManager.getPadParametersByIndex (pad);
        if (parameters != nullptr)
            voiceHost->chokeChannel (PadLiveSnapshot::routingChannel (parameters->getLiveSnapshot().routingWord.get()), pad);
        // A velocity of 0.5 gives 63.5 and is rounded to 64. Values that would round to 0, and
        // non-finite ones, become 1, because a MIDI note-on with velocity 0 is understood as a
        // note-off.
        const auto velocity = juce::jlimit (1, 127, static_cast<int> (std::lround ((std::isfinite (intent.velocity) ? intent.velocity : 0.0f) * 127.0f)));
        instruments.noteOn (pad, note, velocity, 0, false);
        return;
    }

    // There is no audible test on this path: a pad muted after its note-on must still get the
    // note-off, or the note would hang.
    lower (pad);
    instruments.noteOff (pad, note);
    if (recording)
    {
        RecordedEvent event;
        event.pad = pad;
        event.tick = tickOf (offset);
        event.pitch = relative;
        event.pitched = true;
        pushRecordedEvent (event);
    }
}

void AudioEngine::handleSequencerTrigger (const SequencerTrigger& trigger, int offset) noexcept
{
    const auto pad = trigger.pad;
    auto& instruments = voiceHost->instruments();

    if (trigger.isNoteOn)
    {
        // Live erase drops note-ons but lets note-offs through, so notes that are already sounding
        // can end.
        if (validPad (pad) && padLiveErase[(size_t) pad].load (std::memory_order_relaxed))
            return;
        if (validPad (pad) && padPlaysItself (pad))
            padStarts[(size_t) pad].fetch_add (1, std::memory_order_relaxed);
        triggerScheduledPad (pad, trigger.velocity, trigger.pitchOffset, trigger.hasStartOverride, trigger.startOverride,
                             trigger.hasEndOverride, trigger.endOverride, trigger.hasPadOverride ? &trigger.padOverride : nullptr,
                             offset, trigger.releaseScheduled, trigger.hasBasePitch, trigger.basePitch);
        return;
    }

    const auto hosts = validPad (pad) && instruments.hasInstrument (pad);
    const auto value = hosts ? trigger.pitchOffset : 0.0f;
    // Root 60 with a pitch offset of 3.0 gives note 63, kept within the MIDI range. As a lambda it
    // asks for the root note only on the paths where the pad hosts an instrument.
    const auto instrumentNote = [&]
    { return juce::jlimit (0, 127, instruments.getRootNote (pad) + static_cast<int> (std::lround (trigger.pitchOffset))); };

    // Ends one note of the instrument and leaves the pad's sample voices alone, unlike the full
    // note-off below.
    if (trigger.instrumentNoteOffOnly)
    {
        notifySink (offset, pad, 0.0f, false, value);
        if (hosts)
            instruments.noteOff (pad, instrumentNote());
        return;
    }

    voiceHost->noteOffPad (pad);
    if (validPad (pad))
    {
        if (hosts)
            instruments.noteOff (pad, instrumentNote());
        else
            instruments.noteOffLast (pad);
    }
    notifySink (offset, pad, 0.0f, false, value);
}

//==============================================================================
void AudioEngine::applyMasterStrip (juce::AudioBuffer<float>& mainBus, int n, bool overlayActive, const MixOverlay* overlay) noexcept
{
    const auto overlayIdentity = overlay != nullptr ? overlay->identity : 0;
    const auto generation = stripSnapshot.getGeneration();
    const auto sourceChanged = ! masterStripApplied || overlayActive != masterStripFromOverlay
                               || (overlayActive && overlayIdentity != masterStripOverlay);

    // The strip keeps its settings until its source changes or, without an active overlay, until
    // the snapshot's generation moves.
    if (sourceChanged || (! overlayActive && generation != masterStripGeneration))
    {
        ChannelStripSettings settings;
        auto read = true;
        if (overlayActive)
        {
            // The overlay's EQ and compressor, at unity gain: the gain is in dB, so 0.
            if (overlay != nullptr)
                settings = overlay->strips.records[(size_t) MixStripTable::masterRecord];
            // These two values are set even when the overlay is missing; the other fields then
            // stay at their defaults.
            settings.set (StripField::gain, 0.0f);
            settings.set (StripField::fader, 1.0f);
        }
        else
        {
            read = stripSnapshot.readRow (StripParamSnapshot::masterRow, settings);
        }

        // After a failed read, the remembered source and generation stay as they were, so the next
        // block tries again.
        if (read)
        {
            const auto immediate = sourceChanged || masterStripGeneration == 0 || (generation & 1u) != 0;
            immediate ? masterStrip.setSettingsNow (settings) : masterStrip.setSettings (settings);
            masterStripApplied = true;
            masterStripFromOverlay = overlayActive;
            masterStripOverlay = overlayIdentity;
            if (! overlayActive)
                masterStripGeneration = generation;
        }
    }

    masterStrip.process (mainBus, n, getMixerStripOrder());
}

int AudioEngine::runOutputStages (juce::AudioBuffer<float>& buffer, juce::AudioBuffer<float>& mainBus, int n, bool stageOn) noexcept
{
    OutputBusState::Switches switches;
    switches.saturation = isOutputSaturationEnabled();
    switches.slew = isOutputSlewEnabled();
    switches.lowMidVoicing = isOutputLowMidVoicingEnabled();
    switches.presenceDip = isOutputPresenceDipEnabled();

    // 25. The main bus.
    const auto held = stageOn ? (*outputStages)[0].process (mainBus, switches) : 0;

    // 26. Which buses count as active: written this block, or within their hold.
    const auto written = voiceHost->getUsedOutputChannels();
    // The mask of the last block shows which bus has just run out of hold, so its stage is reset
    // once and not in each silent block that follows.
    const auto previous = activeBusMask.load (std::memory_order_relaxed);
    std::uint32_t active = 1;
    for (int bus = 1; bus < numOutputBuses; ++bus)
    {
        auto& hold = busHoldCounters[(size_t) bus - 1];
        // A bus owns two neighbouring channels and so two bits of the mask: bus 1 looks at bits 2
        // and 3.
        if (((written >> (2 * bus)) & 3u) != 0)
            hold = busHoldSamples;
        // If the hold were 1000 samples with blocks of 256, the counter would go 744, 488, 232, 0.
        // The bus would count as active in the block that wrote it and in the next three.
        if (hold > 0)
        {
            active |= 1u << bus;
            hold = juce::jmax (0, hold - n);
        }
        else if ((previous & (1u << bus)) != 0)
        {
            (*outputStages)[(size_t) bus].reset(); // the filters keep their size: no allocation
        }
    }
    activeBusMask.store (active, std::memory_order_relaxed);

    // 27. The other buses (no export takes them).
    if (! stageOn || buffer.getNumChannels() <= 3)
        return held;
    for (int bus = 1; bus < numOutputBuses; ++bus)
    {
        // Both channels of the pair must exist: bus 3 needs channels 6 and 7, so an output with 7
        // channels leaves it out.
        if ((active & (1u << bus)) == 0 || 2 * bus + 1 >= buffer.getNumChannels())
            continue;
        auto pair = channelView (buffer, 2 * bus, 2, n);
        (*outputStages)[(size_t) bus].process (pair, switches);
    }
    // The result is the main bus's count alone; what the other stages return is not added.
    return held;
}

void AudioEngine::feedFileSampling (int numSamples) noexcept
{
    const auto* source = fileSamplingPlaying.load (std::memory_order_acquire);
    if (source == nullptr || numSamples <= 0)
        return;
    const auto length = source->getNumSamples();
    const auto channels = juce::jmin (fileSamplingInput.getNumChannels(), source->getNumChannels());
    // A block longer than the input buffer is fed only in part, and the file position then moves
    // on by this shorter length.
    const auto d = juce::jmin (fileSamplingInput.getNumSamples(), numSamples);
    if (length <= 0 || channels <= 0 || d <= 0)
        return;

    // The file loops: a source shorter than the block wraps within it.
    auto start = fileSamplingPosition.load (std::memory_order_relaxed);
    // A position past the end, as after a change to a shorter file, starts over at 0.
    if (start < 0 || start >= length)
        start = 0;
    for (int c = 0; c < channels; ++c)
    {
        const auto* from = source->getReadPointer (c);
        auto* to = fileSamplingInput.getWritePointer (c);
        // With a file of 300 samples, a start of 100 and 512 samples to fill, the runs are 200,
        // 300 and 12.
        for (int done = 0, at = start; done < d;)
        {
            const auto run = juce::jmin (d - done, length - at);
            std::copy (from + at, from + at + run, to + done);
            done += run;
            at = 0;
        }
    }
    // In the same example (100 + 512) % 300 stores 12, where the next block carries on. The sum is
    // made in 64 bits so that it cannot overflow an int.
    fileSamplingPosition.store (static_cast<int> ((static_cast<juce::int64> (start) + d) % length), std::memory_order_relaxed);

    // The capture hears the file as it would a live input, and so does the monitor.
    juce::AudioBuffer<float> heard (fileSamplingOutput.getArrayOfWritePointers(), fileSamplingOutput.getNumChannels(), d);
    heard.clear();
    fileSamplingCapture->process (fileSamplingInput.getArrayOfReadPointers(), channels, d, heard);
    captureInputBlock (heard, d);
}

void AudioEngine::mixInputMonitoring (juce::AudioBuffer<float>& mainBus, int numSamples) noexcept
{
    inputMonitor.mixInto (mainBus, numSamples);
}

bool AudioEngine::startDeckVoice (PadVoice& voice, int pad, const double* rate) noexcept
{
    bool emptyId = true;
    const auto found = validPad (pad) ? lookUpSample (pad, emptyId) : CachedSample {};
    const auto* parameters = validPad (pad) ? padManager.getPadParametersByIndex (pad) : nullptr;
    // The function gives up before it has changed the voice, taken a start number or ended the
    // pad's notes.
    if (found.buffer == nullptr || parameters == nullptr)
        return false;

    // The sample plays at full level for as long as the platter turns.
    auto start = startSettingsFor (parameters->getLiveSnapshot());
    start.envelope = { 0, 31, 31, 0 };
    start.voice.loopFraction = 0.0f;

    // The number is stored before the voice starts, because deckHoldsBankFrom compares it as soon
    // as the voice is sounding.
    deckVoiceStart.store (deckStarts.fetch_add (1, std::memory_order_acq_rel) + 1, std::memory_order_release);
    voice.setExternalRate (rate);
    voice.setHoldWithoutEnvelope (true);
    voice.setCleanPitchAllowed (true);
    voice.start (found.buffer, 1.0f, pad, start.pitch, start.envelope, start.filter, start.voice, parameters, found.rate,
                 false, -1, getSp1200SevenBitPitch());

    // The pad's ordinary voices are told to end, so that the deck takes over the pad's sound.
    voiceHost->noteOffPad (pad);
    notifySink (0, pad, 0.0f, false, 0.0f); // the pad's MIDI note ends while the deck plays it
    return true;
}

// A deck sound with start number 5 matches a stamp of 5 or higher. With a stamp of 4 it began
// later, and the answer is false.
bool AudioEngine::deckHoldsBankFrom (std::uint64_t deckStamp) const noexcept
{
    // A started deck sound numbered at or before the stamp may hold the retired bank's pad.
    return turntable.getVoice().isSounding() && deckVoiceStart.load (std::memory_order_acquire) <= deckStamp;
}

void AudioEngine::updatePadActivityMask() noexcept
{
    // Without a sink the mask is emptied, so a sink attached later is not sent ends for notes it
    // never saw begin.
    if (padNoteSink == nullptr)
    {
        activePadMask.store (0, std::memory_order_relaxed);
        return;
    }

    std::uint32_t mask = 0;
    for (int i = 0; i < PadVoiceHost::numVoices; ++i)
    {
        const auto& voice = voiceHost->voice (i);
        const auto pad = voice.getPad();
        // Voices of the same pad share one bit, so the pad stays active until the last of them has
        // stopped.
        if (voice.isSounding() && validPad (pad))
            mask |= 1u << pad;
    }

    // The exchange returns the mask of the last block: 0101 before and 0001 now ends the note of
    // pad 2. An offline render updates the mask as well but sends nothing to the sink.
    const auto previous = activePadMask.exchange (mask, std::memory_order_relaxed);
    if (! isOfflineRendering())
        for (int pad = 0; pad < numPads; ++pad)
            if ((previous & (1u << pad)) != 0 && (mask & (1u << pad)) == 0)
                padNoteSink->padNote ({ 0, pad, 0.0f, false, 0.0f });
}
} // namespace tulo
