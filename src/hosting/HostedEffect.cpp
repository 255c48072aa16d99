/*
 * Hosts a plug-in as an effect: it loads the plug-in asynchronously, maps some of its parameters
 * to knobs, runs it on audio blocks and saves its state. loadState starts the load, and finishLoad
 * prepares the instance, restores its knobs and state, and publishes it once a block size is
 * known; otherwise prepare publishes it later. The audio side reaches the plug-in through the
 * published pointer alone, while the owning pointer serves the rest. Knob values travel through
 * atomics and are sent to the plug-in when they differ from the last value sent.
 */
#include "hosting/HostedEffect.h"

#include "hosting/HostedPluginState.h"
#include "hosting/HostedSlotFields.h"
#include "state/Identifiers.h"

namespace tulo
{
HostedEffect::HostedEffect()
    : alive (std::make_shared<std::atomic<bool>> (true))
{
    knobIds = hostedSlot::toSixKnobs ({});
    // Reserved up front so that events a plug-in writes during a block need no allocation while
    // they fit.
    midi.ensureSize (midiReserveBytes);
}

HostedEffect::~HostedEffect()
{
    // A pending load shares this flag and can outlive the object, so it is cleared before anything
    // is torn down.
    alive->store (false);
    releaseInstance();
}

// Takes the instance out of use in stages. The published pointer goes first, so blocks that start
// later find no plug-in; listeners to the release are told while the instance still exists; the
// deletion comes last. With no instance, only the pointer is cleared.
void HostedEffect::releaseInstance()
{
    published.store (nullptr, std::memory_order_seq_cst);
    if (instance == nullptr)
        return;

    notifyInstanceAboutToBeReleased (*instance);
    instance->removeListener (this);
    instance->setPlayHead (nullptr);
    // releaseResources is the counterpart of prepareToPlay, so an instance that was not prepared
    // skips it.
    if (prepared)
        instance->releaseResources();
    instance.reset();
    prepared = false;
}

//==============================================================================
void HostedEffect::setKnobParams (juce::ValueTree slot, const juce::StringArray& ids)
{
    hostedSlot::writeKnobParams (slot, ids);
}

juce::StringArray HostedEffect::readKnobParams (const juce::ValueTree& slot)
{
    return hostedSlot::readKnobParams (slot);
}

void HostedEffect::beginAsyncLoad()
{
    failed = false;
    noAudioOutput = false;
    error = {};

    // The stored description only identifies the plug-in; the known list supplies the one that is
    // loaded. Without a match the load ends here with no error text, which statusText reports as a
    // plug-in not found.
    juce::PluginDescription resolved;
    if (! context.findKnownDescription (pluginDescription, resolved))
    {
        failed = true;
        return;
    }

    pluginDescription = resolved;
    // Set before the request, because finishLoad clears it and must not be overtaken by a later
    // assignment.
    loading = true;
    hosted::createInstanceAsyncGuarded (*context.formatManager, resolved, usableSampleRate(), blockSize.load(), alive,
                                        [this] (std::unique_ptr<juce::AudioPluginInstance> created, const juce::String& message)
                                        { finishLoad (std::move (created), message); });
}

// Asks for stereo on the first input and output and for all other buses to be off. A plug-in that
// refuses is asked again with only its first buses changed, since it may insist on its sidechain
// or extra outputs. If that fails too it keeps its own layout, and processChunk adapts to the
// channel counts. This has to run before prepareToPlay.
void HostedEffect::applyBusLayout (juce::AudioPluginInstance& plugin)
{
    const auto stereo = juce::AudioChannelSet::stereo();
    auto wanted = plugin.getBusesLayout();
    for (int i = 0; i < wanted.inputBuses.size(); ++i)
        wanted.inputBuses.getReference (i) = i == 0 ? stereo : juce::AudioChannelSet::disabled();
    for (int i = 0; i < wanted.outputBuses.size(); ++i)
        wanted.outputBuses.getReference (i) = i == 0 ? stereo : juce::AudioChannelSet::disabled();
    if (plugin.setBusesLayout (wanted))
        return;

    auto current = plugin.getBusesLayout();
    auto changed = false;
    if (! current.inputBuses.isEmpty() && current.inputBuses.getReference (0) != stereo)
    {
        current.inputBuses.getReference (0) = stereo;
        changed = true;
    }
    if (! current.outputBuses.isEmpty() && current.outputBuses.getReference (0) != stereo)
    {
        current.outputBuses.getReference (0) = stereo;
        changed = true;
    }
    if (changed)
        plugin.setBusesLayout (current);
}

// Completes a load on the message thread. Each early return drops the new instance, and the order
// of the steps below matters: layout, preparation, channel counts, buffers, knobs, state, and
// publication at the end.
void HostedEffect::finishLoad (std::unique_ptr<juce::AudioPluginInstance> created, const juce::String& message)
{
    JUCE_ASSERT_MESSAGE_THREAD
    loading = false;
    // An instance already in service wins over one that arrives late.
    if (isInstanceReady())
    {
        created.reset();
        return;
    }

    failed = false;
    noAudioOutput = false;
    error = {};
    if (created == nullptr)
    {
        failed = true;
        error = hosted::reportInstantiationFailure (pluginDescription, message);
        return;
    }

    applyBusLayout (*created);
    if (created->getBusCount (false) == 0 || created->getChannelCountOfBus (false, 0) == 0)
    {
        noAudioOutput = true;
        return;
    }

    const auto block = blockSize.load();
    // A block size of 0 means prepare has not supplied one yet; the instance is then kept
    // unpublished until it does.
    if (block > 0)
    {
        created->setRateAndBufferSizeDetails (usableSampleRate(), block);
        created->prepareToPlay (usableSampleRate(), block);
    }

    // Read after the layout is settled, as these counts choose the path in processChunk and the
    // size of the render buffer.
    mainInputChannels = created->getBusCount (true) > 0 ? created->getChannelCountOfBus (true, 0) : 0;
    mainOutputChannels = created->getChannelCountOfBus (false, 0);
    totalChannels = juce::jmax (created->getTotalNumInputChannels(), created->getTotalNumOutputChannels());

    // Removes an earlier instance that was never published. It also clears the prepared flag,
    // which is why that flag is set again only afterwards.
    releaseInstance();
    instance = std::move (created);
    sizeBuffers();
    prepared = block > 0;
    if (prepared)
        preparedSampleRate = usableSampleRate();
    latency.store (instance->getLatencySamples());
    updateTail();
    instance->addListener (this);
    instance->setPlayHead (&playHead);

    rebuildKnobs();
    applyKnobIds();
    // Restoring state can change any parameter, so the knob values are copied from the plug-in
    // after this and not before.
    if (pendingState.getSize() > 0)
        instance->setStateInformation (pendingState.getData(), static_cast<int> (pendingState.getSize()));
    mirrorPluginValues();

    failed = false;
    if (prepared)
        publish();
}

// The release store pairs with the acquire load in process: a block that sees the pointer also
// sees the buffers, channel counts and knobs set up before it.
void HostedEffect::publish()
{
    published.store (instance.get(), std::memory_order_release);
    if (onReady)
        onReady();
}

void HostedEffect::sizeBuffers()
{
    // At least one channel and one sample are allocated, so the buffer is valid even before a
    // plug-in or a block size is known.
    renderBuffer.setSize (juce::jmax (1, totalChannels), juce::jmax (1, blockSize.load()), false, true, false);
    renderBuffer.clear();
    midi.ensureSize (midiReserveBytes);
}

// Converts the plug-in's tail to samples. A negative, infinite or NaN length counts as none, and
// long ones are capped. Half a second at 48 kHz gives 24000 samples if the cap allows it. The
// result depends on the rate, so prepare calls this again.
void HostedEffect::updateTail()
{
    auto seconds = instance != nullptr ? instance->getTailLengthSeconds() : 0.0;
    if (! std::isfinite (seconds) || seconds < 0.0)
        seconds = 0.0;
    tail.store (static_cast<int> (std::lround (juce::jmin (seconds, longestTailSeconds) * usableSampleRate())));
}

// Returns 0 for an index outside the inventory or an entry with no parameter, so callers that must
// tell this from a real 0 check first, as pluginKnobValue does.
float HostedEffect::parameterValue (int parameter) const
{
    if (parameter < 0 || parameter >= inventory.size() || inventory.parameters[(size_t) parameter] == nullptr)
        return 0.0f;
    return inventory.parameters[(size_t) parameter]->getValue();
}

// Gives the knobs their default parameters: the first candidates in inventory order, up to the
// knob limit. If parameters 0 and 3 are the first two candidates, knob 0 drives 0 and knob 1
// drives 3. It needs an instance, and applyKnobIds may then replace the choice.
void HostedEffect::rebuildKnobs()
{
    hosted::collectParameterInfo (*instance, inventory);

    std::vector<EffectParamDescriptor> knobDescriptors;
    int count = 0;
    for (int p = 0; p < inventory.size() && count < kMaxEffectParams; ++p)
    {
        if (! inventory.knobCandidates[(size_t) p])
            continue;

        auto& knob = knobs[(size_t) count];
        knob.parameter.exchange (p);
        knob.lastSeen.exchange (p);
        knob.lastPushed.exchange (parameterValue (p));
        knobDescriptors.push_back (inventory.descriptors[(size_t) p]);
        ++count;
    }
    // -1 marks a knob without a parameter, which the range checks elsewhere reject.
    for (int k = count; k < kMaxEffectParams; ++k)
        knobs[(size_t) k].parameter.exchange (-1);

    setParamDescriptors (std::move (knobDescriptors));
    // Stored last, so the new count appears once the knobs and descriptors behind it are filled.
    numKnobs.store (count);
}

// Moves knobs to the parameters named by the saved ids. Knobs choose in order, and one without a
// usable id takes the first parameter still free. With parameters a, b and c and the ids c and
// empty, knob 0 gets c and knob 1 gets a. It does nothing until an instance and its knobs exist.
void HostedEffect::applyKnobIds()
{
    const auto count = numKnobs.load();
    if (instance == nullptr || count == 0 || inventory.size() == 0)
        return;

    // With no more knobs than parameters, each knob can have a parameter of its own.
    const auto n = juce::jmin (count, inventory.size());
    std::vector<bool> taken ((size_t) inventory.size(), false);
    std::vector<int> chosen ((size_t) n, -1);

    auto firstFree = [&]
    {
        for (int p = 0; p < inventory.size(); ++p)
            if (! taken[(size_t) p])
                return p;
        return -1;
    };

    for (int k = 0; k < n; ++k)
    {
        auto pick = -1;
        if (k < numKnobParams && knobIds[k].isNotEmpty())
            for (int p = 0; p < inventory.size(); ++p)
                if (! taken[(size_t) p] && inventory.descriptors[(size_t) p].id == knobIds[k])
                {
                    pick = p;
                    break;
                }
        if (pick < 0)
            pick = firstFree();
        if (pick >= 0)
            taken[(size_t) pick] = true;
        chosen[(size_t) k] = pick;
    }

    // Changes are applied after all choices are made, and a knob already on its parameter keeps
    // its value.
    for (int k = 0; k < n; ++k)
    {
        const auto pick = chosen[(size_t) k];
        auto& knob = knobs[(size_t) k];
        if (pick < 0 || pick == knob.parameter.load())
            continue;

        const auto* parameter = inventory.parameters[(size_t) pick];
        const auto& descriptor = inventory.descriptors[(size_t) pick];
        const auto value = parameter != nullptr ? parameter->getValue() : descriptor.defaultValue;
        // lastSeen is left at the old parameter on purpose: pushKnobs notices the difference and
        // takes the value as its starting point instead of sending it.
        knob.parameter.exchange (pick);
        descriptors[(size_t) k] = descriptor;
        values[(size_t) k].store (juce::jlimit (descriptor.minValue, descriptor.maxValue, value));
    }
}

// Copies the plug-in's values to the knobs and marks them as already sent, so the next block does
// not push them back.
void HostedEffect::mirrorPluginValues()
{
    const auto count = numKnobs.load();
    for (int k = 0; k < count; ++k)
    {
        auto& knob = knobs[(size_t) k];
        const auto parameter = knob.parameter.load();
        const auto& descriptor = descriptors[(size_t) k];
        const auto value = juce::jlimit (descriptor.minValue, descriptor.maxValue, parameterValue (parameter));
        values[(size_t) k].store (value);
        knob.lastPushed.exchange (value);
        knob.lastSeen.exchange (parameter);
    }
}

// Reads the plug-in itself and not the stored knob value, limited to the knob's range; an empty
// result means the knob has no parameter to read.
std::optional<float> HostedEffect::pluginKnobValue (int knob) const
{
    const auto parameter = knobParameter (knob);
    if (parameter < 0 || parameter >= inventory.size() || inventory.parameters[(size_t) parameter] == nullptr)
        return std::nullopt;
    const auto& descriptor = descriptors[(size_t) knob];
    return juce::jlimit (descriptor.minValue, descriptor.maxValue, parameterValue (parameter));
}

int HostedEffect::knobParameter (int knob) const noexcept
{
    return knob >= 0 && knob < numKnobs.load() ? knobs[(size_t) knob].parameter.load() : -1;
}

//==============================================================================
void HostedEffect::prepare (double newSampleRate, int newBlockSize)
{
    sampleRate = newSampleRate;
    blockSize.store (juce::jmax (0, newBlockSize));
    playHead.setSampleRate (newSampleRate);
    // Done even without an instance; finishLoad sizes the buffers again when the channel counts
    // are known.
    sizeBuffers();

    if (instance != nullptr && newBlockSize > 0)
    {
        // A prepared plug-in is released before it gets a new rate or block size.
        if (prepared)
            instance->releaseResources();
        instance->setRateAndBufferSizeDetails (usableSampleRate(), newBlockSize);
        instance->prepareToPlay (usableSampleRate(), newBlockSize);
        preparedSampleRate = usableSampleRate();
        prepared = true;
        latency.store (instance->getLatencySamples());
        updateTail();
        // This is where an instance that finished loading before any block size was known goes
        // into service.
        if (! isInstanceReady())
            publish();
    }

    Effect::prepare (newSampleRate, newBlockSize);
}

void HostedEffect::reset()
{
    if (instance != nullptr)
        instance->reset();
    Effect::reset();
}

// Sends knob changes to the plug-in at the start of a block. Values are compared with the last one
// sent, not with the plug-in's current value, so a resting knob does not overwrite a change the
// plug-in made itself.
void HostedEffect::pushKnobs() noexcept
{
    const auto count = numKnobs.load (std::memory_order_relaxed);
    for (int k = 0; k < count; ++k)
    {
        auto& knob = knobs[(size_t) k];
        const auto parameter = knob.parameter.load (std::memory_order_relaxed);
        const auto value = values[(size_t) k].load (std::memory_order_relaxed);
        // The knob has moved to another parameter. Its value belongs to that parameter already, so
        // it is noted and not sent.
        if (parameter != knob.lastSeen.load (std::memory_order_relaxed))
        {
            knob.lastSeen.store (parameter, std::memory_order_relaxed);
            knob.lastPushed.store (value, std::memory_order_relaxed);
            continue;
        }
        if (value == knob.lastPushed.load (std::memory_order_relaxed))
            continue;

        if (parameter >= 0 && parameter < (int) inventory.parameters.size())
            if (auto* target = inventory.parameters[(size_t) parameter])
                target->setValue (value);
        // Noted even when there was no parameter to set, so the same value is not tried again in
        // each block.
        knob.lastPushed.store (value, std::memory_order_relaxed);
    }
}

void HostedEffect::process (juce::AudioBuffer<float>& buffer, int numSamples, const EffectTransport*, const float*)
{
    auto* plugin = published.load (std::memory_order_acquire);
    const auto block = blockSize.load (std::memory_order_relaxed);
    numSamples = juce::jmin (numSamples, buffer.getNumSamples());
    // Returning here leaves the buffer as it came in, so the sound passes unprocessed while no
    // plug-in is in service.
    if (plugin == nullptr || numSamples <= 0 || buffer.getNumChannels() == 0 || block <= 0)
        return;

    const juce::ScopedNoDenormals noDenormals;
    pushKnobs();

    // The plug-in was prepared for `block` samples at most: a longer block goes in pieces.
    auto peakLevel = hosted::silentLevelDb;
    // With a prepared size of 512, a block of 1200 samples runs as 512, 512 and 176, and the level
    // is the highest of the three.
    for (int start = 0; start < numSamples; start += block)
        peakLevel = juce::jmax (peakLevel, processChunk (buffer, start, juce::jmin (block, numSamples - start), *plugin));
    level.store (peakLevel, std::memory_order_relaxed);
}

// Runs one piece through the plug-in. An all-stereo plug-in works directly in the caller's buffer;
// other channel counts go through the render buffer and are spread back afterwards. The MIDI
// buffer is emptied before and after, so the plug-in receives no events and those it produces are
// dropped.
float HostedEffect::processChunk (juce::AudioBuffer<float>& buffer, int start, int count, juce::AudioPluginInstance& plugin) noexcept
{
    midi.clear();
    if (totalChannels == 2 && mainInputChannels == 2 && mainOutputChannels == 2 && buffer.getNumChannels() >= 2)
    {
        juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), 2, start, count);
        plugin.processBlock (view, midi);
        midi.clear();
        juce::AudioBuffer<float> written (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, count);
        return hosted::sanitiseAndMeasure (written, 2, count);
    }

    // Channels the input fills are written whole; only the others (a sidechain, an input-less
    // plug-in's) start from silence.
    const auto m = juce::jmin (count, renderBuffer.getNumSamples());
    auto filled = 0;
    // A mono input gets both sides of the block mixed, not just the left one.
    if (mainInputChannels == 1 && buffer.getNumChannels() >= 2)
    {
        hosted::mixToMono (buffer.getReadPointer (0, start), buffer.getReadPointer (1, start), renderBuffer.getWritePointer (0), m);
        filled = 1;
    }
    else if (! buffer.hasBeenCleared())
    {
        filled = juce::jmin (mainInputChannels, renderBuffer.getNumChannels());
        for (int c = 0; c < filled; ++c)
            renderBuffer.copyFrom (c, 0, buffer, juce::jmin (c, buffer.getNumChannels() - 1), start, m);
    }
    // The plug-in writes its output over this buffer, so without the clearing its previous output
    // would come back as input.
    for (int c = filled; c < renderBuffer.getNumChannels(); ++c)
        renderBuffer.clear (c, 0, m);

    // JUCE plug-ins process in place, so the view needs the larger of the input and output channel
    // counts.
    juce::AudioBuffer<float> view (renderBuffer.getArrayOfWritePointers(), totalChannels, m);
    plugin.processBlock (view, midi);
    midi.clear();

    // The plug-in's own outputs are sanitised as they fan out to the block's channels.
    return hosted::sanitiseInto (renderBuffer, mainOutputChannels, buffer, start, m);
}

// On the message thread a change reaches the plug-in at once, even when no audio is running.
// Changes from other threads are left to pushKnobs.
void HostedEffect::onParamChanged (int paramIndex, float value)
{
    if (! isInstanceReady() || paramIndex < 0 || paramIndex >= numKnobs.load()
        || ! juce::MessageManager::getInstance()->isThisTheMessageThread())
        return;

    auto& knob = knobs[(size_t) paramIndex];
    const auto parameter = knob.parameter.load();
    if (parameter >= 0 && parameter < inventory.size())
        if (auto* target = inventory.parameters[(size_t) parameter])
            target->setValue (value);
    // Marks the value as sent, so the next block does not send it again.
    knob.lastPushed.store (value);
}

//==============================================================================
juce::MemoryBlock HostedEffect::getOpaqueState() const
{
    // Until a plug-in is loaded the state waiting for it is returned, so saving early does not
    // lose it.
    if (instance == nullptr)
        return pendingState;

    juce::MemoryBlock state;
    instance->getStateInformation (state);
    return state;
}

// Writes the slot so that a plug-in that could not be loaded survives a save: its undecoded state,
// other stored properties and format version are carried over.
void HostedEffect::saveState (juce::ValueTree slot) const
{
    if (! slot.isValid())
        return;

    Effect::saveState (slot);
    if (instance == nullptr && pendingState.isEmpty() && undecodedState.isNotEmpty())
        slot.setProperty (ids::opaqueState, undecodedState, nullptr);

    auto plugin = slot.getChildWithName (ids::hostedPlugin);
    if (! plugin.isValid())
    {
        // The copy keeps stored properties that are not rewritten below, and a tree node can have
        // only one parent.
        plugin = cachedPluginNode.isValid() ? cachedPluginNode.createCopy() : juce::ValueTree (ids::hostedPlugin);
        slot.appendChild (plugin, nullptr);
    }

    // A live instance has just supplied its state, so the current version applies; without one, a
    // version already stored stays with the old data.
    if (instance != nullptr || ! plugin.hasProperty (ids::hostedFormatVersion))
        plugin.setProperty (ids::hostedFormatVersion, hosted::hostedFormatVersion, nullptr);
    hosted::writePluginDescription (plugin, pluginDescription);
}

// Restores the slot and starts the load if no instance exists or is on its way. The knob ids are
// kept as well as applied, because applyKnobIds has no effect before the plug-in is there and
// finishLoad uses them again.
void HostedEffect::loadState (const juce::ValueTree& slot)
{
    knobIds = readKnobParams (slot);
    applyKnobIds();

    Effect::loadState (slot);
    undecodedState = {};
    if (slot.hasProperty (ids::opaqueState))
    {
        juce::MemoryBlock probe;
        // Text that cannot be decoded is kept as it is for saveState to write back.
        if (! hosted::decodeOpaqueState (slot[ids::opaqueState].toString(), probe))
            undecodedState = slot[ids::opaqueState].toString();
    }

    if (isInstanceReady() || instance != nullptr || loading)
        return;

    const auto stored = hosted::readHostedPluginState (slot);
    if (! stored.has_value())
        return;

    // Kept before the check below, so that a plug-in that does not qualify for loading can still
    // be saved.
    cachedPluginNode = slot.getChildWithName (ids::hostedPlugin).createCopy();
    pluginDescription = *stored;
    storedUid = stored->uniqueId;
    if (hosted::qualifiesForLoad (*stored))
        beginAsyncLoad();
}

// The order of the tests matters: a failed instantiation sets both the error and the failed flag,
// while a plug-in missing from the known list sets the flag alone.
juce::String HostedEffect::statusText() const
{
    if (isInstanceReady())
        return {};
    if (loading)
        return "loading";
    if (noAudioOutput)
        return "no audio output";
    if (error.isNotEmpty())
        return "failed to load";
    if (failed)
        return "plugin not found";
    return "not ready";
}

void HostedEffect::audioProcessorChanged (juce::AudioProcessor* processor, const ChangeDetails& details)
{
    // The latency can change while the plug-in runs; other kinds of change are ignored here.
    if (processor != nullptr && details.latencyChanged)
        latency.store (processor->getLatencySamples());
}
} // namespace tulo
