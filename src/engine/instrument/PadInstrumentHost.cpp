/*
 * Keeps one hosted instrument per pad in two parallel arrays: `owned` holds it for the message
 * thread, and `live` publishes the same object to the audio thread. Rebuilding a pad sets an
 * instrument up fully before publishing it; removal clears `live` first and only then hands the
 * object to the retired list. Note tracking belongs to the audio thread, so a removal only flags
 * its pad in `changedPads`, and `applyChangedPads` clears the records at the next span. Strikes,
 * releases and timers all work on that shared note state.
 */
#include "engine/instrument/PadInstrumentHost.h"

#include "state/Identifiers.h"

namespace tulo
{
namespace
{
    // Compared strictly, so exactly -90 dB counts as quiet. The level test keeps a pad active
    // through its release tail, after its last note has been let go.
    constexpr float activeLevelDb = -90.0f;

    // A missing plug-in child is no error: reading an invalid tree yields uid 0 and blank text
    // fields.
    InstrumentIdentity identityOf (const juce::ValueTree& padInstrument)
    {
        const auto plugin = padInstrument.getChildWithName (ids::hostedPlugin);
        InstrumentIdentity identity;
        identity.pluginUid = static_cast<int> (plugin.getProperty (ids::pluginUid, 0));
        identity.pluginName = plugin.getProperty (ids::pluginName).toString();
        identity.pluginManufacturer = plugin.getProperty (ids::pluginManufacturer).toString();
        identity.pluginFormat = plugin.getProperty (ids::pluginFormat).toString();
        identity.pluginFileOrId = plugin.getProperty (ids::pluginFileOrId).toString();
        return identity;
    }

    // Only numeric properties count; text, a bool or a missing value gives the default 60. Numbers
    // are clamped and then truncated, so 200 becomes 127 and 61.9 becomes 61.
    int rootNoteOf (const juce::ValueTree& padInstrument)
    {
        const auto value = padInstrument.getProperty (ids::rootNote);
        if (! (value.isInt() || value.isInt64() || value.isDouble()))
            return PadInstrumentHost::defaultRootNote;

        // NaN and infinity must be caught before the cast, because converting NaN to int is
        // undefined.
        const auto number = static_cast<double> (value);
        if (! std::isfinite (number))
            return PadInstrumentHost::defaultRootNote;
        return static_cast<int> (juce::jlimit (0.0, 127.0, number));
    }
} // namespace

PadInstrumentHost::PadInstrumentHost()
{
    // Zero would be wrong for these arrays: 0 is a real MIDI note, so "no last note" is -1.
    // Routing word 1 decodes to channel 0, mix group 1.
    for (int pad = 0; pad < numPads; ++pad)
    {
        lastNote[(size_t) pad] = -1;
        padRouting[(size_t) pad] = 1;
        rootNote[(size_t) pad] = defaultRootNote;
    }
}

PadInstrumentHost::~PadInstrumentHost()
{
    for (auto& pointer : live)
        pointer.store (nullptr);
}

// The removal wait and the retired list must watch the same counters. While they are null,
// `removeInstrument` cannot tell when the audio thread has let go and skips its flush render.
void PadInstrumentHost::setRenderCounters (const RenderCounters* counters)
{
    renderCounters = counters;
    retired.setRenderCounters (counters);
}

//==============================================================================
void PadInstrumentHost::rebuildPad (int pad, const juce::ValueTree& tree)
{
    if (! validPad (pad))
        return;

    if (! tree.hasType (ids::padInstrument))
    {
        removeInstrument (pad);
        return;
    }

    rootNote[(size_t) pad] = rootNoteOf (tree);
    const auto identity = identityOf (tree);
    auto& existing = owned[(size_t) pad];

    // An unchanged plug-in keeps its instrument and its `live` pointer, so only its settings are
    // reloaded and the pad's held notes stay tracked.
    if (existing != nullptr && existing->identity() == identity)
    {
        existing->setHostingContext (hostingContext);
        existing->setTransportInfo (currentTransport());
        attachStatus (pad, *existing);
        // A ready instrument is in the audio thread's hands: only `prepare`, which runs while
        // the engine is stopped, may prepare it again.
        if (blockSize > 0 && ! existing->isReady())
            existing->prepare (rate, blockSize);
        existing->loadFromState (tree);
        return;
    }

    // The old instrument goes even when no new one can be made, so without a factory, or when it
    // returns null, the pad ends up empty.
    removeInstrument (pad);
    if (! factory)
        return;

    auto instrument = factory();
    if (instrument == nullptr)
        return;

    instrument->setHostingContext (hostingContext);
    instrument->setTransportInfo (currentTransport());
    attachStatus (pad, *instrument);
    // A block size of 0 means `prepare` has not supplied one yet; the instrument is then prepared
    // by that later call.
    if (blockSize > 0)
        instrument->prepare (rate, blockSize);
    instrument->loadFromState (tree);

    // Publishing comes after all the setup. The release store pairs with the acquire load in
    // `liveInstrument`, so an audio thread that sees the pointer also sees the finished setup.
    live[(size_t) pad].store (instrument.get(), std::memory_order_release);
    existing = std::move (instrument);
}

void PadInstrumentHost::setHostingContext (const HostingContext& context)
{
    hostingContext = context;
    for (auto& instrument : owned)
        if (instrument != nullptr)
            instrument->setHostingContext (context);
}

void PadInstrumentHost::attachStatus (int pad, IHostedInstrument& instrument)
{
    // The listener is looked up when a status arrives, so one installed later is heard without
    // attaching again. The callback holds `this` and the pad number, which is why removal detaches
    // it.
    instrument.setStatusCallback ([this, pad] (bool loading, bool failed, const juce::String& status)
                                  {
                                      if (statusListener)
                                          statusListener (pad, loading, failed, status); });
}

void PadInstrumentHost::removeInstrument (int pad)
{
    if (! validPad (pad) || owned[(size_t) pad] == nullptr)
        return;

    auto& instrument = *owned[(size_t) pad];
    const auto wasReady = instrument.isReady();
    // The panic is requested while the instrument is still published; its result decides whether a
    // flush render is worth waiting for below.
    const auto flagged = wasReady && instrument.requestPanic();

    live[(size_t) pad].store (nullptr, std::memory_order_seq_cst);

    // The flush render is only safe once every render that might have picked the instrument
    // up has finished; a render still running after the wait keeps the plug-in to itself.
    auto audioLetGo = false;
    if (wasReady && renderCounters != nullptr)
    {
        // The stamp is taken after the pointer is cleared, so it covers each render that could
        // have loaded it. With 41 started and 40 finished, the loop waits until the finished count
        // reaches 41.
        const auto stamp = renderCounters->rendersStarted.load();
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) withdrawWaitMs;
        while (renderCounters->rendersFinished.load() < stamp && juce::Time::getMillisecondCounter() < deadline)
            juce::Thread::sleep (1);
        audioLetGo = renderCounters->rendersFinished.load() >= stamp;
    }

    if (flagged && audioLetGo)
    {
        // The output is thrown away; this render exists only to let the pending note-offs reach
        // the plug-in.
        juce::AudioBuffer<float> discard (2, flushBlockSize);
        discard.clear();
        instrument.render (discard, flushBlockSize);
    }

    // Detach before retiring: the object may outlive its place on the pad, and a late status from
    // it would be reported as the successor's.
    instrument.setStatusCallback ({});
    retired.retire (std::move (owned[(size_t) pad]));
    // One bit per pad in a 32-bit mask. The note records are not cleared here because the audio
    // thread may be using them.
    changedPads.fetch_or (1u << pad);
}

void PadInstrumentHost::prepare (double sampleRate, int newBlockSize)
{
    rate = sampleRate;
    blockSize = newBlockSize;
    for (auto& instrument : owned)
        if (instrument != nullptr && blockSize > 0)
            instrument->prepare (rate, blockSize);

    // Timers and held notes from before the stop would otherwise act on freshly prepared
    // instruments.
    for (int pad = 0; pad < numPads; ++pad)
        clearNoteState (pad);
    scheduledOffs.fill ({});
}

void PadInstrumentHost::reset (bool keepRetired)
{
    for (auto& instrument : owned)
        if (instrument != nullptr)
            instrument->reset();

    for (int pad = 0; pad < numPads; ++pad)
        clearNoteState (pad);

    if (keepRetired)
        retired.expireAll (true);
    else
        retired.drainAll();
}

bool PadInstrumentHost::hasOwnedInstrument (int pad) const noexcept
{
    return validPad (pad) && owned[(size_t) pad] != nullptr;
}

IHostedInstrument* PadInstrumentHost::ownedInstrument (int pad) const noexcept
{
    return validPad (pad) ? owned[(size_t) pad].get() : nullptr;
}

int PadInstrumentHost::getRootNote (int pad) const noexcept
{
    return validPad (pad) ? rootNote[(size_t) pad].load (std::memory_order_relaxed) : defaultRootNote;
}

//==============================================================================
IHostedInstrument* PadInstrumentHost::liveInstrument (int pad) const noexcept
{
    return validPad (pad) ? live[(size_t) pad].load (std::memory_order_acquire) : nullptr;
}

void PadInstrumentHost::applyChangedPads() noexcept
{
    // The exchange takes and clears the flags in one step, so a removal flagged during the loop is
    // kept for the next call.
    const auto mask = changedPads.exchange (0);
    if (mask == 0)
        return;

    for (int pad = 0; pad < numPads; ++pad)
        if ((mask & (1u << pad)) != 0)
            clearNoteState (pad);
}

void PadInstrumentHost::noteOn (int pad, int note, int velocity, int durationSamples, bool remember) noexcept
{
    auto* instrument = liveInstrument (pad);
    if (instrument == nullptr)
        return;

    note = juce::jlimit (0, 127, note);
    auto& held = heldNotes[(size_t) pad];
    // A repeated note is ended first so that the instrument does not get two note-ons in a row for
    // it.
    if (held.test ((size_t) note))
        instrument->sendNoteOff (note);

    // Velocity is raised to at least 1 because a MIDI note-on with velocity 0 means note-off.
    instrument->sendNoteOn (note, juce::jlimit (1, 127, velocity));
    if (! instrument->isReady())
        return;

    // `heldCount` counts distinct notes and `holdDepth` counts strikes: striking note 60 twice
    // gives a count of 1 and a depth of 2. The depth stops at 255 instead of wrapping to 0.
    if (! held.test ((size_t) note))
    {
        held.set ((size_t) note);
        heldCount[(size_t) pad].fetch_add (1, std::memory_order_relaxed);
    }
    auto& depth = holdDepth[(size_t) pad][(size_t) note];
    if (depth < 255)
        ++depth;
    if (remember)
        lastNote[(size_t) pad].store (note, std::memory_order_relaxed);

    if (durationSamples <= 0)
        return;

    // A note that already has a timer restarts it with the new length, so a pad's note takes up at
    // most one entry.
    for (auto& off : scheduledOffs)
        if (off.pad == pad && off.note == note)
        {
            off.samplesLeft = durationSamples;
            return;
        }

    for (auto& off : scheduledOffs)
        if (off.pad < 0)
        {
            off = { pad, note, durationSamples };
            return;
        }

    noteOff (pad, note);
}

void PadInstrumentHost::noteOff (int pad, int note) noexcept
{
    if (! validPad (pad))
        return;

    note = juce::jlimit (0, 127, note);
    auto& held = heldNotes[(size_t) pad];
    // A release without a tracked strike is dropped, which includes notes struck while the
    // instrument was still loading.
    if (! held.test ((size_t) note))
        return;

    if (auto* instrument = liveInstrument (pad))
        instrument->sendNoteOff (note);

    auto& depth = holdDepth[(size_t) pad][(size_t) note];
    if (depth <= 1)
    {
        depth = 0;
        held.reset ((size_t) note);
        heldCount[(size_t) pad].fetch_sub (1, std::memory_order_relaxed);
    }
    else
    {
        --depth;
    }

    if (lastNote[(size_t) pad].load (std::memory_order_relaxed) == note)
        lastNote[(size_t) pad].store (-1, std::memory_order_relaxed);

    // A leftover timer could otherwise cut short a later strike of the same note.
    for (auto& off : scheduledOffs)
        if (off.pad == pad && off.note == note)
            off = {};
}

void PadInstrumentHost::noteOffLast (int pad) noexcept
{
    if (! validPad (pad))
        return;

    const auto note = lastNote[(size_t) pad].load (std::memory_order_relaxed);
    if (note >= 0)
        noteOff (pad, note);
}

void PadInstrumentHost::countDownScheduledOffs (int samples) noexcept
{
    if (samples <= 0)
        return;

    for (auto& off : scheduledOffs)
    {
        if (off.pad < 0)
            continue;

        // A timer that runs out is fired by the following call, not the one that used it up. With
        // 100 samples and spans of 64 it goes to 36, then -28, and fires on the third call.
        if (off.samplesLeft >= 1)
        {
            off.samplesLeft -= samples;
            continue;
        }

        // Copied first because the entry is freed before `noteOff` runs, and `noteOff` itself
        // clears matching entries.
        const auto pad = off.pad, note = off.note;
        off = {};
        noteOff (pad, note);
    }
}

void PadInstrumentHost::silencePad (int pad) noexcept
{
    if (auto* instrument = liveInstrument (pad))
        instrument->requestPanic();
    dropHeldNotes (pad);
}

void PadInstrumentHost::dropHeldNotes (int pad) noexcept
{
    if (validPad (pad))
        clearNoteState (pad);
}

// A `sparePad` outside the pad range spares none. Empty pads are skipped first, since their
// routing word may be out of date.
void PadInstrumentHost::chokeChannel (int channel, int sparePad) noexcept
{
    for (int pad = 0; pad < numPads; ++pad)
        if (pad != sparePad && hasInstrument (pad) && getPadChannel (pad) == channel && isPadActive (pad))
            silencePad (pad);
}

void PadInstrumentHost::silenceActive() noexcept
{
    for (int pad = 0; pad < numPads; ++pad)
        if (isPadActive (pad))
            silencePad (pad);
}

void PadInstrumentHost::releaseAllNotes() noexcept
{
    for (int pad = 0; pad < numPads; ++pad)
    {
        if (auto* instrument = liveInstrument (pad); instrument != nullptr && instrument->isReady())
            instrument->releaseAllNotes();
        clearNoteState (pad);
    }
}

// Unlike `reset`, this reaches instruments through `live` and leaves the retired list alone.
void PadInstrumentHost::resetLive() noexcept
{
    for (int pad = 0; pad < numPads; ++pad)
    {
        if (auto* instrument = liveInstrument (pad))
            instrument->reset();
        clearNoteState (pad);
    }
}

bool PadInstrumentHost::isPadActive (int pad) const noexcept
{
    if (! validPad (pad))
        return false;
    // Reads the atomic count rather than the bitset, which other threads may not touch while the
    // audio thread changes it.
    if (heldCount[(size_t) pad].load (std::memory_order_relaxed) > 0)
        return true;
    const auto* instrument = liveInstrument (pad);
    return instrument != nullptr && instrument->outputLevelDb() > activeLevelDb;
}

// Word 515, for example, is 2 × 256 + 3: channel 2, mix group 3.
void PadInstrumentHost::setPadRouting (int pad, int word) noexcept
{
    if (validPad (pad))
        padRouting[(size_t) pad].store (word, std::memory_order_relaxed);
}

int PadInstrumentHost::getPadRouting (int pad) const noexcept
{
    return validPad (pad) ? padRouting[(size_t) pad].load (std::memory_order_relaxed) : 1;
}

int PadInstrumentHost::getLastNote (int pad) const noexcept
{
    return validPad (pad) ? lastNote[(size_t) pad].load (std::memory_order_relaxed) : -1;
}

int PadInstrumentHost::heldNoteCount (int pad) const noexcept
{
    return validPad (pad) ? heldCount[(size_t) pad].load (std::memory_order_relaxed) : 0;
}

bool PadInstrumentHost::isNoteHeld (int pad, int note) const noexcept
{
    // The range test must come first: `bitset::test` throws for a bad index, which would end the
    // program in a `noexcept` method.
    return validPad (pad) && note >= 0 && note < 128 && heldNotes[(size_t) pad].test ((size_t) note);
}

void PadInstrumentHost::setTransportInfo (const ChainTransport& transport) noexcept
{
    // Keep this order opposite to the one in `currentTransport`, so that a reader seeing the new
    // play state does not pair it with an older tempo or position. The stored copy also serves
    // instruments created later.
    transportBpm.store (transport.bpm, std::memory_order_relaxed);
    transportPosition.store (transport.ppqPosition, std::memory_order_relaxed);
    transportPlaying.store (transport.playing);
    for (int pad = 0; pad < numPads; ++pad)
        if (auto* instrument = liveInstrument (pad))
            instrument->setTransportInfo (transport);
}

ChainTransport PadInstrumentHost::currentTransport() const noexcept
{
    const auto playing = transportPlaying.load();
    return { transportBpm.load (std::memory_order_relaxed),
             transportPosition.load (std::memory_order_relaxed),
             playing };
}

//==============================================================================
void PadInstrumentHost::clearNoteState (int pad) noexcept
{
    // Callers must pass a valid pad, as nothing is checked here. The bits, count and depths
    // describe the same notes and must be cleared together; the instrument is told nothing.
    heldNotes[(size_t) pad].reset();
    heldCount[(size_t) pad].store (0, std::memory_order_relaxed);
    holdDepth[(size_t) pad].fill (0);
    lastNote[(size_t) pad].store (-1, std::memory_order_relaxed);
    for (auto& off : scheduledOffs)
        if (off.pad == pad)
            off = {};
}
} // namespace tulo
