/*
 * Creates the one MIDI output port that thru, pad notes, clock and controller lights share, and
 * ties its settings to the settings store. The standalone program sends to a device, the plug-in
 * into a buffer that endChunk fills for the host, chunk by chunk. The port is owned through its
 * base type; a second, typed pointer is set for the kind in use, and the other staying null is how
 * later code tells the two apart. createMidiOutput has to run before the settings are wired,
 * because the bindings capture the port and use the clock sender and the feedback port.
 */
#include "processor/PluginProcessor.h"

#include "engine/AudioEngine.h"
#include "midi/MidiClockSender.h"
#include "midi/MidiClockTransportSource.h"
#include "midi/MidiFeedbackPort.h"
#include "midi/MidiRouter.h"
#include "midi/OutputDeviceFollower.h"
#include "midi/PluginBufferMidiOutputPort.h"
#include "midi/StandaloneDeviceMidiOutputPort.h"
#include "processor/SettingsStore.h"
#include "state/Identifiers.h"
#include "state/PadManager.h"

namespace ids = tulo::ids;

namespace
{
/** The follower keeps its choice in the machine settings. */
class SettingsOutputDevice final : public tulo::SavedOutputDevice
{
public:
    // The store is held by reference and has to outlive this object.
    explicit SettingsOutputDevice (tulo::SettingsStore& s) : store (s) {}
    juce::String getSavedOutputDevice() const override { return store.get (ids::selectedOutputDevice).toString(); }
    void storeOutputDevice (const juce::String& name) override { store.set (ids::selectedOutputDevice, name); }

private:
    tulo::SettingsStore& store;
};
} // namespace

/** One port of the deliverable's kind, thru sink and pad-note sink; the clock sender on it;
    in the standalone program the clock follower as the router's clock sink. */
void PluginProcessor::createMidiOutput()
{
    if (isStandalone())
    {
        auto port = std::make_unique<tulo::StandaloneDeviceMidiOutputPort> (*padManager);
        // The typed pointer is taken before the move, as the local unique_ptr is null afterwards.
        // It does not own the port.
        standaloneMidiOut = port.get();
        midiOutputPort = std::move (port);
    }
    else
    {
        auto port = std::make_unique<tulo::PluginBufferMidiOutputPort> (*padManager);
        pluginMidiOut = port.get();
        midiOutputPort = std::move (port);
    }
    // Reserving the bytes up front lets the buffer fill to that size without allocating while
    // audio is rendered.
    midiOut.ensureSize (tulo::OutputPath::midiBufferBytes);

    midiRouter->setThruSink (midiOutputPort.get());
    audioEngine->setPadNoteSink (midiOutputPort.get());
    midiClockSender = std::make_unique<tulo::MidiClockSender> (*midiOutputPort);
    audioEngine->setMidiClockEmitter (midiClockSender.get());

    if (isStandalone())
    {
        // Only the standalone program follows incoming MIDI clock. The same object is the router's
        // sink and the engine's transport source, so what the one receives the other can play to.
        midiClockFollower = std::make_unique<tulo::MidiClockTransportSource>();
        midiRouter->setClockSink (midiClockFollower.get());
        audioEngine->setMidiClockTransport (midiClockFollower.get());
    }

    midiFeedback = std::make_unique<tulo::MidiFeedbackPort> (*midiRouter, controlRegistry, *midiOutputPort);
}

void PluginProcessor::updateFeedbackLights()
{
    // In the plug-in the device name is empty, and the light value is worked out from the colour
    // alone.
    const auto device = standaloneMidiOut != nullptr ? standaloneMidiOut->getDeviceName() : juce::String();
    midiFeedback->setLightValue (tulo::apcLedVelocity (device, apcLedColour));
}

void PluginProcessor::wireMidiOutputSettings()
{
    auto& store = *settingsStore;
    auto& port = *midiOutputPort;

    store.bind (
        ids::midiOutputPadMapping, [&port]
        { return juce::var (tulo::MidiOutputPort::padNoteMappingText (port.getPadNoteMapping())); },
        [&port] (const juce::var& value)
        { port.setPadNoteMapping (tulo::MidiOutputPort::padNoteMappingFromText (value.toString())); },
        true);

    // The plug-in sends into the host's buffer: the setting is kept but opens nothing there.
    store.bind (
        ids::midiOutputDevice, [this]
        { return juce::var (standaloneMidiOut != nullptr ? standaloneMidiOut->getDeviceIdentifier() : juce::String()); },
        [this] (const juce::var& value)
        {
            if (standaloneMidiOut == nullptr)
                return;
            if (const auto identifier = value.toString(); identifier.isNotEmpty())
                standaloneMidiOut->openDevice (identifier);
            else
                standaloneMidiOut->closeDevice();
            // The light value depends on the device name, so it is worked out again after opening
            // as well as after closing.
            updateFeedbackLights();
        },
        false);

    store.bind (
        ids::midiClockSendEnabled, [this]
        { return juce::var (midiClockSender->isEnabled()); },
        [this] (const juce::var& value)
        { midiClockSender->setEnabled (static_cast<bool> (value)); },
        true);

    // A setting never stored leaves its owner as it is: start from the settings' defaults.
    midiFeedback->setBacklightMode (static_cast<bool> (tulo::SettingsStore::tableDefault (ids::midiBacklightMappedButtons)));
    // The colour is set before the bindings exist, so that an updateFeedbackLights call has a
    // value to use even if no colour was ever stored.
    apcLedColour = tulo::SettingsStore::tableDefault (ids::apcLedColor).toString();
    store.bind (
        ids::midiBacklightMappedButtons, [this]
        { return juce::var (midiFeedback->isBacklightMode()); },
        [this] (const juce::var& value)
        { midiFeedback->setBacklightMode (static_cast<bool> (value)); },
        true);
    store.bind (
        ids::apcLedColor, [this]
        { return juce::var (apcLedColour); },
        [this] (const juce::var& value)
        {
            apcLedColour = value.toString();
            updateFeedbackLights();
        },
        true);
}

void PluginProcessor::makeOutputDeviceFollower()
{
    // The flag is set on the first call in the standalone program, before the device manager is
    // looked up. Later calls return at once, whether or not that first one found a manager; in the
    // plug-in the flag is never touched.
    if (! isStandalone() || std::exchange (outputFollowerMade, true))
        return;
    auto* manager = audioDeviceManagerProvider ? audioDeviceManagerProvider() : nullptr;
    if (manager == nullptr)
        return;
    // The follower is given this object by reference, so it is made first and kept as a member.
    savedOutputDevice = std::make_unique<SettingsOutputDevice> (*settingsStore);
    outputDeviceFollower = std::make_unique<tulo::OutputDeviceFollower> (*manager, *savedOutputDevice);
}

void PluginProcessor::reset()
{
    // The render lock is held until leave() so that no block is rendered between stopping the
    // clock, releasing the held notes and resetting the port.
    takeRenderLockSpinning();
    midiClockSender->stopIfRunning();
    midiOutputPort->releaseHeldNotes();
    midiOutputPort->reset();
    renderGate.leave();
}

void PluginProcessor::ChunkHost::endChunk (int chunkOffset, int hostSamples, bool rendered) noexcept
{
    // The pointer is null in the standalone program, whose port sends to its device and needs no
    // host buffer.
    auto* port = processor.pluginMidiOut;
    if (port == nullptr)
        return;

    const auto& path = *processor.outputPath;
    tulo::PluginBufferMidiOutputPort::Chunk chunk;
    chunk.rendered = rendered;
    // Host samples per engine sample: a host at 48000 and an engine at 24000 give 2. An engine
    // rate of 0 would divide by zero, so it counts as 1.
    chunk.ratio = path.getEngineRate() > 0.0 ? path.getHostRate() / path.getEngineRate() : 1.0;
    chunk.hostStart = chunkOffset;
    chunk.hostSamples = hostSamples;
    chunk.delay = path.getOutputDelay();
    chunk.hostBefore = path.getChunkHostStart();
    chunk.engineBefore = path.getChunkEngineStart();
    port->fillHostBuffer (processor.midiOut, chunk);
}
