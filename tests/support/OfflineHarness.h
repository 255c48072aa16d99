#pragma once

#include "engine/AudioEngine.h"
#include "engine/convert/SampleRateConverter.h"
#include "engine/midi/MidiIntentSource.h"
#include "midi/MidiRouter.h"

#include <array>
#include <utility>
#include <vector>

#include <functional>
#include <optional>

namespace tulo::test
{
/** Drives an engine the way the processor does: prepared once, then device blocks cut into
    chunks no longer than the engine's prepared block, the transport chosen per chunk (the
    internal one or a scripted host play head), MIDI in at device-rate times scaled to the
    engine, and the output brought to the device rate by the band-limited hold converter
    when the rates differ. Message thread for everything; the render runs on the caller. */
class OfflineHarness
{
public:
    struct Options
    {
        double engineRate = 26040.0;
        double deviceRate = 26040.0; // equal to the engine rate: no conversion
        int deviceBlock = 128;
        int outputChannels = 2;
    };

    /** The host's play head for the chunk that starts at this device sample. */
    using HostScript = std::function<juce::AudioPlayHead::PositionInfo (juce::int64 deviceSample)>;

    OfflineHarness (AudioEngine& engine, Options options);

    void prepare();
    bool isConverting() const noexcept { return converting; }
    int engineBlockSize() const noexcept { return engineBlock; }
    int latencySamples() const noexcept { return converting ? converter.getLatencySamples() : 0; }

    /** From now on every chunk follows the script; an empty one returns to the internal transport. */
    void setHostScript (HostScript script) { hostScript = std::move (script); }

    /** Makes a MIDI router with its default routes the engine's MIDI source: note 36 + p hits
        pad p (0..31). */
    void useMidiRouter() { engine.setMidiIntentSource (&router); }

    /** A MIDI message at a device sample (from the start of rendering). */
    void addMidi (const juce::MidiMessage& message, juce::int64 deviceSample);

    /** Renders the next `numSamples` device samples. */
    juce::AudioBuffer<float> render (int numSamples);

    /** One device block into `out` (its length), as the processor's callback would. */
    void processBlock (juce::AudioBuffer<float>& out);

    juce::int64 getDevicePosition() const noexcept { return devicePosition; }

    static bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& buffer, double sampleRate);

private:
    void renderEngine (juce::AudioBuffer<float>& target, int numSamples);

    AudioEngine& engine;
    Options options;
    MidiRouter router;
    SampleRateConverter converter;
    bool converting = false;
    int engineBlock = 0;
    juce::AudioBuffer<float> engineBuffer;
    std::vector<std::pair<juce::int64, juce::MidiMessage>> pendingMidi; // engine-sample times, in order
    size_t nextMidi = 0;
    juce::MidiBuffer chunkMidi;
    juce::int64 engineRendered = 0;
    HostScript hostScript;
    juce::int64 devicePosition = 0;
};
} // namespace tulo::test
