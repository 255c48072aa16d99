/*
 * Stands in for a plug-in so that tests can see what a host sends it and can shape how it
 * responds. Note calls append to the log at once, while a panic is merely flagged and takes effect
 * at the start of the next render, which then fills the buffer with tone or silence. Flags and
 * counters that a test may touch while another thread renders are atomic. The note count, the
 * phase and the rate are plain, so note calls, renders and prepare must not overlap.
 */
#pragma once

#include "engine/instrument/IHostedInstrument.h"
#include "state/Identifiers.h"

#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <cmath>
#include <thread>

namespace tulo::test
{
/** An instrument that stands in for a hosted plug-in: it logs the MIDI it is sent into a
    fixed log (no allocation on the audio thread) and renders a 1 kHz tone at 0.25 while any
    note is held. Tests set it loading or ready, and give it a latency. */
class FakeHostedInstrument : public IHostedInstrument
{
public:
    enum class Kind
    {
        noteOn,
        noteOff,
        panic
    };

    struct Event
    {
        // Note-offs and panics are logged with velocity 0, and a panic also has note 0.
        Kind kind = Kind::noteOn;
        int note = 0;
        int velocity = 0;
    };

    static constexpr float toneLevel = 0.25f;
    static constexpr double toneFrequency = 1000.0;

    // Tests compare this count before and after a step to tell an instrument that is merely
    // retired from one that is destroyed.
    FakeHostedInstrument() { ++alive(); }
    ~FakeHostedInstrument() override { --alive(); }

    void loadFromState (const juce::ValueTree& node) override
    {
        ++loads;
        lastNode = node;
        // A node without this child gives an invalid tree, whose properties read as defaults: uid
        // 0 and empty strings.
        const auto plugin = node.getChildWithName (ids::hostedPlugin);
        id.pluginUid = static_cast<int> (plugin.getProperty (ids::pluginUid, 0));
        id.pluginName = plugin.getProperty (ids::pluginName).toString();
        id.pluginManufacturer = plugin.getProperty (ids::pluginManufacturer).toString();
        id.pluginFormat = plugin.getProperty (ids::pluginFormat).toString();
        id.pluginFileOrId = plugin.getProperty (ids::pluginFileOrId).toString();
    }

    void prepare (double sampleRate, int newBlockSize) override
    {
        rate = sampleRate;
        blockSize = newBlockSize;
        ++prepares;
    }

    void setHostingContext (const HostingContext& newContext) override { context = newContext; }

    bool isReady() const override { return ready.load(); }
    int latencySamples() const override { return latency.load(); }

    // Runs in a fixed order: count the call, wait if held, apply a pending panic, then write the
    // tone. Applying the panic before the samples makes that same block silent.
    void render (juce::AudioBuffer<float>& out, int numSamples) override
    {
        // Without a message manager nothing is counted here, so a test that expects a count needs
        // one to exist and must render on its thread.
        if (juce::MessageManager::getInstanceWithoutCreating() != nullptr
            && juce::MessageManager::getInstanceWithoutCreating()->isThisTheMessageThread())
            ++messageThreadRenders;
        ++renders;
        // Raised before the wait, so a test can see that a render has begun and is parked until
        // holdRender is cleared.
        insideRender = true;
        while (holdRender.load())
            std::this_thread::yield();
        insideRender = false;

        // The exchange takes the request and clears it in one step, so several requests made
        // before a render give one logged panic.
        if (panicRequested.exchange (false))
        {
            log (Kind::panic, 0, 0);
            soundingNotes = 0;
        }

        numSamples = juce::jmin (numSamples, out.getNumSamples());
        for (int i = 0; i < numSamples; ++i)
        {
            const auto value = soundingNotes > 0 ? toneLevel * (float) std::cos (phase) : 0.0f;
            // At 26040 Hz the step is about 0.241 radians, or 26.04 samples a cycle. The phase
            // also advances through silence, so a note need not start at the top of the cosine.
            phase += juce::MathConstants<double>::twoPi * toneFrequency / rate;
            for (int c = 0; c < out.getNumChannels(); ++c)
                out.setSample (c, i, value);
        }
        // A gain of 0.25 is about -12 dB, and -120 stands for silence.
        level.store (soundingNotes > 0 ? juce::Decibels::gainToDecibels (toneLevel) : -120.0f);
    }

    void sendNoteOn (int note, int velocity) override
    {
        log (Kind::noteOn, note, velocity);
        ++soundingNotes;
    }

    void sendNoteOff (int note) override
    {
        log (Kind::noteOff, note, 0);
        // Notes are counted, not matched by number, and the floor at 0 keeps a stray note-off from
        // cancelling a later note-on.
        soundingNotes = juce::jmax (0, soundingNotes - 1);
    }

    bool requestPanic() override
    {
        // While loading, the request is refused and the flag is left as it was.
        if (! ready.load())
            return false;
        panicRequested = true;
        return true;
    }

    // Drops a waiting panic as well as the notes. Nothing is logged, so countOf does not see a
    // release.
    void releaseAllNotes() override
    {
        panicRequested = false;
        soundingNotes = 0;
        ++releases;
    }

    // Affects just the reported level; sounding notes, phase and log stay.
    void reset() override { level.store (-120.0f); }
    float outputLevelDb() const override { return level.load(); }
    InstrumentIdentity identity() const override { return id; }
    void setStatusCallback (StatusCallback callback) override { status = std::move (callback); }
    void setTransportInfo (const ChainTransport& transport) override { lastBpm.store (transport.bpm); }

    /** The logged events; valid while no render or note call runs. */
    int numEvents() const { return eventCount.load(); }
    // The index is not checked against the count, and a slot past the last event reads as a
    // default note-on.
    const Event& event (int index) const { return events[(size_t) index]; }

    // A negative note matches every note, so countOf (Kind::noteOff) counts the note-offs of all
    // notes.
    int countOf (Kind kind, int note = -1) const
    {
        int count = 0;
        for (int i = 0; i < numEvents(); ++i)
            if (events[(size_t) i].kind == kind && (note < 0 || events[(size_t) i].note == note))
                ++count;
        return count;
    }

    static std::atomic<int>& alive()
    {
        static std::atomic<int> count { 0 };
        return count;
    }

    std::atomic<bool> ready { true };
    int prepares = 0;
    HostingContext context;
    std::atomic<bool> holdRender { false }; // keeps a render waiting, to stand for a slow plug-in
    std::atomic<bool> insideRender { false };
    std::atomic<int> latency { 0 };
    std::atomic<bool> panicRequested { false };
    std::atomic<int> renders { 0 };
    std::atomic<int> messageThreadRenders { 0 };
    std::atomic<int> releases { 0 };
    std::atomic<double> lastBpm { 0.0 };
    std::atomic<float> level { -120.0f };
    int loads = 0;
    juce::ValueTree lastNode;
    StatusCallback status;

private:
    void log (Kind kind, int note, int velocity)
    {
        const auto index = eventCount.load();
        if (index < (int) events.size())
        {
            // The entry is written before the count is raised, so a counted entry is complete.
            // Once 4096 events are stored, further ones are dropped. The load and the store are
            // separate steps, so there may be one writer at a time.
            events[(size_t) index] = { kind, note, velocity };
            eventCount.store (index + 1);
        }
    }

    std::array<Event, 4096> events {};
    std::atomic<int> eventCount { 0 };
    InstrumentIdentity id;
    int soundingNotes = 0;
    double phase = 0.0;
    double rate = 26040.0;
    int blockSize = 0;
};

/** A `padInstrument` node describing a plug-in; no root note when it is negative. */
inline juce::ValueTree makeInstrumentNode (int uid, int rootNote = -1, const char* name = "Fake Synth")
{
    juce::ValueTree node (ids::padInstrument);
    // Root note 0 is valid and is stored; a negative one leaves the property out, so a reader
    // falls back to its own default.
    if (rootNote >= 0)
        node.setProperty (ids::rootNote, rootNote, nullptr);
    juce::ValueTree plugin (ids::hostedPlugin);
    plugin.setProperty (ids::pluginUid, uid, nullptr);
    plugin.setProperty (ids::pluginName, name, nullptr);
    plugin.setProperty (ids::pluginManufacturer, "Tests", nullptr);
    plugin.setProperty (ids::pluginFormat, "VST3", nullptr);
    plugin.setProperty (ids::pluginFileOrId, "/fake.vst3", nullptr);
    node.appendChild (plugin, nullptr);
    return node;
}
} // namespace tulo::test
