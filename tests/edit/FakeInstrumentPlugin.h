/*
 * Stands in for a hosted plug-in so that pad instrument code can be tested without loading a real
 * one. A state node goes into loadFromState, which records the identity, keeps the stored bytes
 * and, when the shared world allows it, builds a tone plug-in and hands it those bytes. Notes and
 * panic requests wait until the next render, which turns them into MIDI, runs the plug-in in
 * blocks that fit a scratch buffer and copies the result out. Preparing and loading may come in
 * either order, because each passes the rate and block size on if the other has already run.
 */
#pragma once

#include "engine/instrument/IHostedInstrument.h"
#include "hosting/HostedPluginState.h"
#include "state/Identifiers.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <cmath>

namespace tulo::test
{
/** The description of the fake instrument; another uid stands for another plug-in. */
inline juce::PluginDescription fakeInstrumentDescription (int uid = 77, const juce::String& name = "Tone Synth")
{
    juce::PluginDescription description;
    description.name = name;
    description.descriptiveName = name;
    description.pluginFormatName = "VST3";
    description.category = "Instrument";
    description.manufacturerName = "Tulo Tests";
    description.version = "1.0";
    description.fileOrIdentifier = "/tests/" + name + ".vst3";
    description.uniqueId = uid;
    description.deprecatedUid = uid;
    description.isInstrument = true;
    description.numInputChannels = 0;
    description.numOutputChannels = 2;
    return description;
}

/** A plug-in instance that plays a 440 Hz sine at 0.3 while any note is held, and keeps a
    few bytes of state. */
class FakeTonePlugin : public juce::AudioPluginInstance
{
public:
    static constexpr float level = 0.3f;
    static constexpr double frequency = 440.0;

    // The bus layout has one stereo output and no input. The starting state is exactly four bytes:
    // the array is built from single characters, so sizeof counts no terminator.
    explicit FakeTonePlugin (juce::PluginDescription d)
        : AudioPluginInstance (BusesProperties().withOutput ("Out", juce::AudioChannelSet::stereo(), true)), description (std::move (d))
    {
        const char initial[] = { 'T', 'O', 'N', 'E' };
        state.append (initial, sizeof (initial));
    }

    void fillInPluginDescription (juce::PluginDescription& d) const override { d = description; }
    const juce::String getName() const override { return description.name; }
    void prepareToPlay (double sampleRate, int) override { rate = sampleRate; }
    void releaseResources() override {}

    // MIDI is applied to the note count before the first sample is written, whatever position the
    // events carry. A note that starts and ends within one block is therefore silent. JUCE reports
    // a note-on with velocity 0 as a note-off, so it lowers the count.
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override
    {
        for (const auto metadata : midi)
        {
            const auto message = metadata.getMessage();
            if (message.isNoteOn())
                ++sounding;
            else if (message.isNoteOff())
                sounding = juce::jmax (0, sounding - 1);
            else if (message.isAllNotesOff())
                sounding = 0;
        }

        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            // The phase moves on during silence too, so a new note starts wherever the sine has
            // got to. At 44000 Hz the step is 2 pi * 440 / 44000, which makes one cycle 100
            // samples long.
            const auto value = sounding > 0 ? level * (float) std::sin (phase) : 0.0f;
            phase += juce::MathConstants<double>::twoPi * frequency / rate;
            for (int c = 0; c < buffer.getNumChannels(); ++c)
                buffer.setSample (c, i, value);
        }
    }
    using AudioPluginInstance::processBlock;

    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}

    // Both directions copy the whole block, so the caller's memory need not outlive the call and a
    // restore replaces the old bytes rather than adding to them.
    void getStateInformation (juce::MemoryBlock& destination) override { destination = state; }
    void setStateInformation (const void* data, int size) override { state = juce::MemoryBlock (data, (size_t) size); }

    // Public so that a test can change the live state directly, without the tree or the kept bytes
    // knowing.
    juce::MemoryBlock state;

private:
    juce::PluginDescription description;
    double rate = 26040.0;
    double phase = 0.0;
    int sounding = 0;
};

/** What the tests steer: whether instances can be made (a plug-in that fails to load has
    none) and the last instrument made. */
struct FakeInstrumentWorld
{
    // Read at the moment an instance would be built. Setting it to false later leaves existing
    // instances in place.
    bool instancesLoad = true;
    int instancesMade = 0;
};

/** The engine's face of a hosted instrument, over a FakeTonePlugin made at once (a real
    host loads asynchronously). Notes are queued in a fixed list; nothing allocates in
    render once prepared. */
class FakePluginInstrument : public IHostedInstrument
{
public:
    // The world is held by reference and must outlive the instrument. Reserving MIDI space here
    // keeps addEvent from having to grow the buffer in render.
    explicit FakePluginInstrument (FakeInstrumentWorld& w) : world (w) { midi.ensureSize (1024); }

    // Identity and kept bytes are updated even if no instance can be made, so a plug-in that fails
    // to load still reports who it is and what was stored. A node without a readable description
    // leaves the previous identity as it was.
    void loadFromState (const juce::ValueTree& node) override
    {
        const auto description = hosted::readHostedPluginState (node);
        if (description.has_value())
        {
            id.pluginUid = description->uniqueId;
            id.pluginName = description->name;
            id.pluginManufacturer = description->manufacturerName;
            id.pluginFormat = description->pluginFormatName;
            id.pluginFileOrId = description->fileOrIdentifier;
        }

        // Resetting first makes sure that bytes from an earlier load do not survive when the
        // property is missing or cannot be decoded.
        kept.reset();
        kept.fromBase64Encoding (node.getProperty (ids::opaqueState).toString());

        // An instance that already exists is reused, so loading again restores state into it and
        // does not raise the count of instances made.
        if (instance == nullptr && world.instancesLoad && description.has_value())
        {
            instance = std::make_unique<FakeTonePlugin> (*description);
            ++world.instancesMade;
            // A block size of 0 means prepare has not run yet; it will then prepare this instance
            // itself.
            if (blockSize > 0)
                instance->prepareToPlay (rate, blockSize);
        }
        // With nothing stored, the plug-in keeps the state its constructor gave it.
        if (instance != nullptr && kept.getSize() > 0)
            instance->setStateInformation (kept.getData(), (int) kept.getSize());
    }

    void prepare (double sampleRate, int newBlockSize) override
    {
        rate = sampleRate;
        blockSize = newBlockSize;
        // At least one sample is reserved. With an empty scratch buffer the loop in render would
        // take steps of 0 samples and never end.
        scratch.setSize (2, juce::jmax (1, newBlockSize));
        if (instance != nullptr)
            instance->prepareToPlay (rate, blockSize);
    }

    bool isReady() const override { return instance != nullptr; }
    int latencySamples() const override { return 0; }

    // Without an instance the output is left untouched, and queued notes and a panic stay waiting
    // for a later render.
    void render (juce::AudioBuffer<float>& out, int numSamples) override
    {
        if (instance == nullptr)
            return;
        midi.clear();
        // The all-notes-off goes in ahead of the waiting notes. Events at the same position keep
        // the order in which they were added, so those notes still sound after a panic.
        if (panic)
            midi.addEvent (juce::MidiMessage::allNotesOff (1), 0);
        panic = false;
        for (int i = 0; i < numPending; ++i)
            midi.addEvent (pending[(size_t) i], 0);
        numPending = 0;

        // Output longer than the scratch buffer is made in pieces: 1200 samples with a 512-sample
        // scratch give 512, 512 and 176. The view borrows the scratch memory, so no sample storage
        // is allocated here.
        for (int done = 0; done < numSamples;)
        {
            const auto n = juce::jmin (numSamples - done, scratch.getNumSamples());
            juce::AudioBuffer<float> view (scratch.getArrayOfWritePointers(), 2, n);
            instance->processBlock (view, midi);
            // The events belong to the first piece alone. Passed again, one note-on would be
            // counted once per piece, and a single note-off could no longer silence it.
            midi.clear();
            // Output channels beyond the second repeat the right channel, and a mono output gets
            // the left.
            for (int c = 0; c < out.getNumChannels(); ++c)
                out.copyFrom (c, done, view, juce::jmin (c, 1), 0, n);
            done += n;
        }
        // The meter knows two readings: -10 if the block holds any sound, -120 if it is silent.
        lastLevel = out.getMagnitude (0, numSamples) > 0.0f ? -10.0f : -120.0f;
    }

    void sendNoteOn (int note, int velocity) override { queue (juce::MidiMessage::noteOn (1, note, (juce::uint8) velocity)); }
    void sendNoteOff (int note) override { queue (juce::MidiMessage::noteOff (1, note)); }

    bool requestPanic() override
    {
        if (instance == nullptr)
            return false;
        panic = true;
        return true;
    }

    // Unlike requestPanic, this sets the flag without an instance too, and the flag then waits for
    // the first render that has one.
    void releaseAllNotes() override { panic = true; }
    // Resets the meter reading alone; held notes, the queue and the phase carry on.
    void reset() override { lastLevel = -120.0f; }
    float outputLevelDb() const override { return lastLevel; }
    InstrumentIdentity identity() const override { return id; }
    void setStatusCallback (StatusCallback) override {}
    void setTransportInfo (const ChainTransport&) override {}

    juce::AudioPluginInstance* pluginInstance() const override { return instance.get(); }
    juce::MemoryBlock keptState() const override { return kept; }

    FakeTonePlugin* tone() const { return instance.get(); }

private:
    // The list holds 64 messages between two renders. Further ones are dropped, note-offs
    // included, rather than allocating.
    void queue (const juce::MidiMessage& message)
    {
        if (numPending < (int) pending.size())
            pending[(size_t) numPending++] = message;
    }

    FakeInstrumentWorld& world;
    std::unique_ptr<FakeTonePlugin> instance;
    InstrumentIdentity id;
    juce::MemoryBlock kept;
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> scratch { 2, 512 };
    std::array<juce::MidiMessage, 64> pending;
    int numPending = 0;
    bool panic = false;
    float lastLevel = -120.0f;
    double rate = 26040.0;
    int blockSize = 0;
};
} // namespace tulo::test
