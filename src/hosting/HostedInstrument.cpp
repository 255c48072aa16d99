/*
 * Loads a plug-in instrument for a pad and plays it, keeping the owned instance apart from the
 * pointer the audio thread sees. A stored node leads to a lookup, an asynchronous creation and
 * `finishLoad`, which checks, prepares and restores the instance before publishing it. Loading and
 * `prepare` may come in either order: whichever completes the pair publishes. Notes gather in a
 * queue that the next `render` hands to the plug-in and then empties. Until something is
 * published, rendering gives silence and notes are dropped.
 */
#include "hosting/HostedInstrument.h"

#include "hosting/HostedPluginState.h"
#include "state/Identifiers.h"

namespace tulo
{
namespace
{
    InstrumentIdentity identityFrom (const juce::PluginDescription& description)
    {
        return { description.uniqueId, description.name, description.manufacturerName, description.pluginFormatName, description.fileOrIdentifier };
    }

    // Adds the controller with value 0 at the block's first sample.
    void addController (juce::MidiBuffer& buffer, int channel, int controller)
    {
        buffer.addEvent (juce::MidiMessage::controllerEvent (channel, controller, 0), 0);
    }
} // namespace

HostedInstrument::HostedInstrument()
    : alive (std::make_shared<std::atomic<bool>> (true))
{
    // Reserves room ahead, so that queueing notes on the audio thread does not allocate while they
    // fit.
    noteQueue.ensureSize (midiReserveBytes);
    extraMidi.ensureSize (midiReserveBytes);
    sizeRenderBuffer();
}

HostedInstrument::HostedInstrument (const HostingContext& hostingContext, std::function<void()> readyCallback)
    : HostedInstrument()
{
    context = hostingContext;
    onReady = std::move (readyCallback);
}

HostedInstrument::~HostedInstrument()
{
    // The flag falls first: a creation still under way then finds a dead owner and deletes its
    // result instead of calling into this object.
    alive->store (false);
    published.store (nullptr, std::memory_order_seq_cst);
    releaseInstance();
}

void HostedInstrument::releaseInstance()
{
    if (instance == nullptr)
        return;

    // Unpublishing comes before any teardown, so a block that starts later loads null and renders
    // silence. The notification follows while the instance still exists, and the listener and play
    // head, which point into this object, are detached before the deletion.
    published.store (nullptr, std::memory_order_seq_cst);
    notifyInstanceAboutToBeReleased (*instance);
    instance->removeListener (this);
    instance->setPlayHead (nullptr);
    // Pairs with `prepareToPlay`; an instance that arrived before any block size was known has
    // nothing to release.
    if (prepared)
        instance->releaseResources();
    instance.reset();
    prepared = false;
}

//==============================================================================
void HostedInstrument::loadFromState (const juce::ValueTree& node)
{
    // Decoded ahead of the early return, so state that arrives while a load is running is still
    // picked up by `finishLoad`.
    if (node.hasProperty (ids::opaqueState))
        hosted::decodeOpaqueState (node[ids::opaqueState].toString(), pendingState);

    if (isReady() || instance != nullptr || loading)
        return;

    const auto stored = hosted::readHostedPluginState (node);
    if (! stored.has_value())
        return;

    // Description and identity are kept even if the load does not qualify, so the pad can still
    // tell which plug-in it refers to.
    pluginDescription = *stored;
    storedIdentity = identityFrom (*stored);
    if (hosted::qualifiesForLoad (*stored))
        beginAsyncLoad();
}

void HostedInstrument::clearStatus()
{
    failed = false;
    noAudioOutput = false;
    noMidiInput = false;
    error = {};
}

void HostedInstrument::beginAsyncLoad()
{
    clearStatus();
    juce::PluginDescription resolved;
    if (! context.findKnownDescription (pluginDescription, resolved))
    {
        failed = true;
        reportStatus();
        return;
    }

    pluginDescription = resolved;
    // Set before the request goes out, because `loadFromState` relies on it to refuse a second
    // load meanwhile.
    loading = true;
    reportStatus();
    hosted::createInstanceAsyncGuarded (*context.formatManager, resolved, sampleRate, blockSize.load(), alive,
                                        [this] (std::unique_ptr<juce::AudioPluginInstance> created, const juce::String& message)
                                        { finishLoad (std::move (created), message); });
}

bool HostedInstrument::applyBusLayout (juce::AudioPluginInstance& plugin)
{
    // First asks for the simplest layout: no inputs, a stereo main output, everything else off.
    auto wanted = plugin.getBusesLayout();
    for (auto& bus : wanted.inputBuses)
        bus = juce::AudioChannelSet::disabled();
    for (int i = 0; i < wanted.outputBuses.size(); ++i)
        wanted.outputBuses.getReference (i) = i == 0 ? juce::AudioChannelSet::stereo() : juce::AudioChannelSet::disabled();

    if (plugin.setBusesLayout (wanted))
        return true;

    // If that is refused, only the main output is changed and the other buses stay. False can also
    // mean that the main output was stereo already, so `finishLoad` reads the real channel counts
    // instead of relying on the result.
    auto current = plugin.getBusesLayout();
    if (! current.outputBuses.isEmpty() && current.outputBuses.getReference (0) != juce::AudioChannelSet::stereo())
    {
        current.outputBuses.getReference (0) = juce::AudioChannelSet::stereo();
        return plugin.setBusesLayout (current);
    }
    return false;
}

void HostedInstrument::finishLoad (std::unique_ptr<juce::AudioPluginInstance> created, const juce::String& message)
{
    JUCE_ASSERT_MESSAGE_THREAD
    loading = false;
    if (isReady())
    {
        created.reset(); // a second completion: the published instance stays
        return;
    }

    clearStatus();
    if (created == nullptr)
    {
        failed = true;
        error = hosted::reportInstantiationFailure (pluginDescription, message);
        reportStatus();
        return;
    }

    // On this return and the next, `created` goes out of scope and the rejected instance is
    // deleted.
    if (! created->acceptsMidi())
    {
        noMidiInput = true;
        reportStatus();
        return;
    }

    applyBusLayout (*created);
    if (created->getBusCount (false) == 0 || created->getChannelCountOfBus (false, 0) == 0)
    {
        noAudioOutput = true;
        reportStatus();
        return;
    }

    // Zero means `prepare` has not supplied a block size yet. The instance is then kept unprepared
    // and unpublished until `prepare` finishes the job.
    const auto block = blockSize.load();
    if (block > 0)
    {
        created->setRateAndBufferSizeDetails (sampleRate, block);
        created->prepareToPlay (sampleRate, block);
    }

    // Read after the layout is settled. A plug-in that keeps eight stereo outputs and no inputs
    // gives 2 main channels and 16 in total, and `render` must offer it all 16.
    mainOutputChannels = created->getChannelCountOfBus (false, 0);
    totalChannels = juce::jmax (created->getTotalNumInputChannels(), created->getTotalNumOutputChannels());
    sizeRenderBuffer();

    // An earlier instance may be owned yet unpublished. Releasing it clears `prepared`, so that
    // flag is set only afterwards.
    releaseInstance();
    instance = std::move (created);
    prepared = block > 0;
    if (prepared)
        preparedSampleRate = sampleRate;

    latency.store (instance->getLatencySamples());
    // Listening starts before the state is restored, so a latency change reported during the
    // restore reaches `latency`.
    instance->addListener (this);
    instance->setPlayHead (&playHead);
    hosted::collectParameterInfo (*instance, inventory);

    // Restored before publishing, so the audio thread does not render the plug-in's default sound
    // first.
    if (pendingState.getSize() > 0)
        instance->setStateInformation (pendingState.getData(), static_cast<int> (pendingState.getSize()));

    failed = false;
    if (prepared)
        publish();
    reportStatus();
}

void HostedInstrument::publish()
{
    // The release store pairs with the acquire load in `render`: a thread that sees the pointer
    // also sees the buffer sizes and channel counts written before it.
    published.store (instance.get(), std::memory_order_release);
    if (onReady)
        onReady();
}

void HostedInstrument::sizeRenderBuffer()
{
    // At least 1 by 1, even before a block size is known. It must be called again whenever
    // `totalChannels` or the block size changes, since `render` builds its view from both.
    renderBuffer.setSize (juce::jmax (1, totalChannels), juce::jmax (1, blockSize.load()), false, true, false);
    renderBuffer.clear();
}

void HostedInstrument::prepare (double newSampleRate, int newBlockSize)
{
    sampleRate = newSampleRate;
    blockSize.store (juce::jmax (0, newBlockSize));
    playHead.setSampleRate (newSampleRate);
    sizeRenderBuffer();
    noteQueue.ensureSize (midiReserveBytes);
    extraMidi.ensureSize (midiReserveBytes);

    // With a block size of 0 the instance stays as it is, and `render` outputs silence because it
    // tests the stored size.
    if (instance == nullptr || newBlockSize <= 0)
        return;

    if (prepared)
        instance->releaseResources();
    instance->setRateAndBufferSizeDetails (sampleRate, newBlockSize);
    instance->prepareToPlay (sampleRate, newBlockSize);
    preparedSampleRate = sampleRate;
    prepared = true;
    // Read again because a plug-in's latency can depend on the sample rate and block size.
    latency.store (instance->getLatencySamples());
    level.store (hosted::silentLevelDb);
    // Reached when the instance finished loading before the engine was prepared; this is where it
    // goes live.
    if (! isReady())
    {
        publish();
        reportStatus();
    }
}

//==============================================================================
void HostedInstrument::sendNoteOn (int note, int velocity)
{
    if (! isReady())
        return;
    // Note-on for channel 1. Velocity is held to 1..127 because MIDI reads a note-on with velocity
    // 0 as a note-off.
    const juce::uint8 bytes[] = { 0x90, (juce::uint8) juce::jlimit (0, 127, note), (juce::uint8) juce::jlimit (1, 127, velocity) };
    noteQueue.addEvent (bytes, 3, 0);
}

void HostedInstrument::sendNoteOff (int note)
{
    if (! isReady())
        return;
    const juce::uint8 bytes[] = { 0x80, (juce::uint8) juce::jlimit (0, 127, note), 0 };
    noteQueue.addEvent (bytes, 3, 0);
}

bool HostedInstrument::requestPanic()
{
    if (! isReady())
        return false;
    panicRequested.store (true);
    return true;
}

void HostedInstrument::releaseAllNotes()
{
    auto* plugin = published.load (std::memory_order_acquire);
    // The exchange consumes the panic, so it is carried out once, here or in `render`. Queued
    // notes are dropped, and the next block sends the soft release.
    if (panicRequested.exchange (false) && plugin != nullptr)
        plugin->reset();
    noteQueue.clear();
    softReleaseRequested = true;
}

void HostedInstrument::reset()
{
    if (instance != nullptr)
        instance->reset();
    level.store (hosted::silentLevelDb);
}

void HostedInstrument::render (juce::AudioBuffer<float>& out, int numSamples)
{
    if (numSamples < 1 || out.getNumChannels() < 1)
        return;

    auto* plugin = published.load (std::memory_order_acquire);
    const auto block = blockSize.load (std::memory_order_relaxed);
    if (plugin == nullptr || block <= 0)
    {
        const auto count = juce::jmin (numSamples, out.getNumSamples());
        for (int channel = 0; channel < out.getNumChannels(); ++channel)
            out.clear (channel, 0, count);
        // Nothing is carried over: notes and requests from before the plug-in went live must not
        // take effect in its first block.
        noteQueue.clear();
        panicRequested.store (false);
        softReleaseRequested = false;
        return;
    }

    // A plug-in must not get more samples than it was prepared for: a request for 512 with a block
    // of 256 renders 256.
    const auto n = juce::jmin (numSamples, block, out.getNumSamples());
    if (n < 1)
        return;

    const juce::ScopedNoDenormals noDenormals;
    const auto panic = panicRequested.exchange (false);
    const auto softRelease = std::exchange (softReleaseRequested, false);

    auto* midi = &noteQueue;
    // A panic takes precedence over a soft release and covers all 16 channels. The soft release
    // needs only channel 1, where the notes are sent: sustain pedal up (64), all notes off (123),
    // all sound off (120).
    if (panic || softRelease)
    {
        extraMidi.clear();
        if (panic)
        {
            for (int channel = 1; channel <= 16; ++channel)
                addController (extraMidi, channel, 123);
        }
        else
        {
            addController (extraMidi, 1, 64);
            addController (extraMidi, 1, 123);
            addController (extraMidi, 1, 120);
        }
        // Queued notes go in after the controllers. Both sit at sample 0 and the buffer keeps
        // insertion order, so a new note is not silenced by the release before it.
        extraMidi.addEvents (noteQueue, 0, n, 0);
        noteQueue.clear();
        if (panic)
            plugin->reset();
        midi = &extraMidi;
    }

    int written = 0;
    // A plain stereo plug-in renders straight into the caller's buffer, which saves a copy. The
    // channels are cleared first because `processBlock` also takes the buffer as its input.
    if (totalChannels == 2 && mainOutputChannels == 2 && out.getNumChannels() >= 2)
    {
        out.clear (0, 0, n);
        out.clear (1, 0, n);
        juce::AudioBuffer<float> view (out.getArrayOfWritePointers(), 2, n);
        plugin->processBlock (view, *midi);
        written = 2;
    }
    else
    {
        renderBuffer.clear();
        const auto m = juce::jmin (n, renderBuffer.getNumSamples());
        juce::AudioBuffer<float> view (renderBuffer.getArrayOfWritePointers(), totalChannels, m);
        plugin->processBlock (view, *midi);
        // Main output channels come first in the buffer. A mono plug-in feeds every destination
        // channel; a stereo one fills four channels as 0, 1, 1, 1. Further plug-in outputs are not
        // copied.
        for (int channel = 0; channel < out.getNumChannels(); ++channel)
            out.copyFrom (channel, 0, renderBuffer, juce::jmin (channel, mainOutputChannels - 1), 0, m);
        written = out.getNumChannels();
    }

    level.store (hosted::sanitiseAndMeasure (out, written, n), std::memory_order_relaxed);
    // Empties whichever buffer was used, including events the plug-in wrote into it, so nothing
    // plays twice.
    midi->clear();
}

//==============================================================================
juce::MemoryBlock HostedInstrument::captureState() const
{
    // Without an instance the kept state is returned, so saving during or after a failed load does
    // not lose it.
    if (instance == nullptr)
        return pendingState;

    juce::MemoryBlock state;
    instance->getStateInformation (state);
    return state;
}

juce::String HostedInstrument::statusText() const
{
    if (isReady())
        return {};
    if (loading)
        return "loading";
    if (noMidiInput)
        return "no MIDI input";
    if (noAudioOutput)
        return "no audio output";
    // Only a failed creation leaves an error text, and a plug-in that was not found sets `failed`
    // alone, so the text has to be tested first.
    if (error.isNotEmpty())
        return "failed to load";
    if (failed)
        return "plugin not found";
    return "not ready";
}

void HostedInstrument::reportStatus()
{
    if (statusCallback)
        statusCallback (loading, failed || noMidiInput || noAudioOutput, statusText());
}

void HostedInstrument::audioProcessorChanged (juce::AudioProcessor* processor, const ChangeDetails& details)
{
    if (processor != nullptr && details.latencyChanged)
        latency.store (processor->getLatencySamples());
}
} // namespace tulo
