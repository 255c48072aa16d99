#include "processor/ProcessorTestSupport.h"

#include "midi/MidiRouter.h"
#include "support/AllocationCounter.h"
#include "support/SignalAnalysis.h"

#include <gtest/gtest.h>

namespace
{
using namespace tulo::test;

/** Passes the host's notes on to a real router and notes, in engine samples from the
    first render, when each reached the engine. */
struct TimedIntentSource : tulo::MidiIntentSource
{
    struct Event
    {
        juce::int64 time = 0;
        bool noteOn = false;
    };

    tulo::MidiIntentList process (const juce::MidiBuffer& midi, int numSamples) override
    {
        for (const auto event : midi)
            events.push_back ({ rendered + event.samplePosition, event.getMessage().isNoteOn() });
        rendered += numSamples;
        return pads.process (midi, numSamples);
    }

    void setClock (const tulo::MidiClockState&) override {}

    tulo::MidiRouter pads;
    juce::int64 rendered = 0;
    std::vector<Event> events;
};

/** Pad 0 plays a 2 ms burst, so that each hit is its own onset. */
void loadBurst (ProcessorFixture& f)
{
    const auto rate = static_cast<double> (f.engine().getSp1200SampleRate());
    juce::AudioBuffer<float> burst (1, static_cast<int> (rate * 0.004));
    burst.clear();
    for (int i = 0; i < static_cast<int> (rate * 0.002); ++i)
        burst.setSample (0, i, 0.5f);
    f.engine().getSampleCache().store ("test:burst", std::make_unique<juce::AudioBuffer<float>> (burst), rate);
    f.p().getPadManager().getPadParametersByIndex (0)->assignSampleId ("test:burst");
}

/** Rising edges out of at least 1 ms of quiet. */
std::vector<int> onsets (const juce::AudioBuffer<float>& out, double rate)
{
    std::vector<int> found;
    const auto* x = out.getReadPointer (0);
    const auto quiet = static_cast<int> (rate * 0.001);
    int quietRun = quiet;
    for (int i = 0; i < out.getNumSamples(); ++i)
    {
        const auto level = std::abs (x[i]);
        if (level > 0.05f && quietRun >= quiet)
            found.push_back (i);
        if (level < 0.01f)
            ++quietRun;
        else if (level > 0.05f)
            quietRun = 0;
    }
    return found;
}

struct Run
{
    std::vector<TimedIntentSource::Event> events;
    std::vector<int> onsets;
    int heldAtEnd = 0;
};

/** 200 notes, each held for 2 ms, 6 ms apart, through host blocks of `block` samples. */
Run playNotes (double rate, int block)
{
    ProcessorFixture f;
    loadBurst (f);
    f.p().prepareToPlay (rate, block);
    TimedIntentSource source;
    f.engine().setMidiIntentSource (&source);

    constexpr int notes = 200;
    const auto spacing = static_cast<int> (rate * 0.006);
    const auto held = static_cast<int> (rate * 0.002);
    const auto total = notes * spacing + static_cast<int> (rate * 0.05);

    juce::AudioBuffer<float> out (2, total);
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    midi.ensureSize (4096);
    for (int start = 0; start < total; start += block)
    {
        const auto n = juce::jmin (block, total - start);
        buffer.setSize (2, n, false, false, true);
        midi.clear();
        for (int i = 0; i < n; ++i)
        {
            const auto t = start + i;
            if (t / spacing < notes && t % spacing == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 36, 1.0f), i);
            if (t / spacing < notes && t % spacing == held)
                midi.addEvent (juce::MidiMessage::noteOff (1, 36), i);
        }
        f.p().processBlock (buffer, midi);
        out.copyFrom (0, start, buffer, 0, 0, n);
    }

    Run run;
    run.events = source.events;
    run.onsets = onsets (out, rate);
    run.heldAtEnd = f.engine().padHoldLevel (0);
    f.engine().setMidiIntentSource (nullptr);
    return run;
}

TEST (PluginProcessorHostBlocks, EveryNoteSoundsAtItsSampleWhateverTheHostsBlockSize)
{
    for (const auto rate : { 44100.0, 48000.0, 96000.0 })
    {
        const auto reference = playNotes (rate, 512);
        ASSERT_EQ (reference.events.size(), 400u);
        ASSERT_EQ (reference.onsets.size(), 200u);

        for (const auto block : { 1, 2, 3, 333 })
        {
            SCOPED_TRACE (juce::String (rate) + " Hz, blocks of " + juce::String (block));
            const auto run = playNotes (rate, block);

            // Every note-on and note-off reaches the engine, in order, where it lands when the
            // host's blocks are long: each render rounds a position to its nearest engine
            // sample, so two renders may differ by two (0.08 ms).
            ASSERT_EQ (run.events.size(), reference.events.size());
            for (size_t i = 0; i < run.events.size(); ++i)
            {
                EXPECT_EQ (run.events[i].noteOn, reference.events[i].noteOn) << "event " << i;
                EXPECT_NEAR ((double) run.events[i].time, (double) reference.events[i].time, 2.0) << "event " << i;
            }
            EXPECT_EQ (run.heldAtEnd, 0);

            // Every one is heard, where it is heard with long blocks.
            const auto tolerance = 2.0 * std::ceil (rate / 26040.0) + 1.0;
            ASSERT_EQ (run.onsets.size(), 200u);
            for (size_t i = 0; i < run.onsets.size(); ++i)
                EXPECT_NEAR (run.onsets[i], reference.onsets[i], tolerance) << "note " << i;
        }
    }
}

TEST (PluginProcessorHostBlocks, AFloodOfNotesInOneBlockAllocatesNothingAndLosesNothingToTheCopy)
{
    ProcessorFixture f;
    loadBurst (f);
    f.p().prepareToPlay (48000.0, 256);
    TimedIntentSource source;
    source.events.reserve (8192);
    f.engine().setMidiIntentSource (&source);

    juce::AudioBuffer<float> buffer (2, 1024);
    juce::MidiBuffer midi;
    const auto fill = [&midi]
    {
        midi.clear();
        for (int i = 0; i < 1000; ++i)
        {
            midi.addEvent (juce::MidiMessage::noteOn (1, 36, 1.0f), i);
            midi.addEvent (juce::MidiMessage::noteOff (1, 36), i);
        }
    };

    // Split blocks once copied every chunk's events into a buffer that grew with them.
    fill();
    f.p().processBlock (buffer, midi);
    fill();
    {
        const AllocationCounter counter;
        f.p().processBlock (buffer, midi);
        EXPECT_EQ (counter.allocations(), 0u);
    }

    // What one chunk cannot take waits for the next; nothing was too much to carry.
    for (int i = 0; i < 4; ++i)
    {
        midi.clear();
        f.p().processBlock (buffer, midi);
    }
    EXPECT_EQ (source.events.size(), 4000u);
    EXPECT_EQ (f.p().getDroppedMidiEvents(), 0u);
    f.engine().setMidiIntentSource (nullptr);
}

TEST (PluginProcessorHostBlocks, BypassIsSilentKeepsTheLatencyAndUsesUpTheMidi)
{
    ProcessorFixture f;
    f.loadFlatSample (0, 0.5f, 3.0);
    f.p().prepareToPlay (48000.0, 256);
    const auto latency = f.p().getLatencySamples();
    ASSERT_GT (latency, 0);

    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 36, 1.0f), 0);
    f.p().processBlock (buffer, midi);
    for (int i = 0; i < 8; ++i)
        f.p().processBlock (buffer, midi);
    ASSERT_GT (rms (buffer, 0), 0.1f);

    // A host toggles its bypass between blocks.
    for (const auto bypassed : { true, false, true })
    {
        SCOPED_TRACE (bypassed);
        buffer.clear();
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (c), 0.75f, 256);
        midi.clear();
        midi.addEvent (juce::MidiMessage::noteOn (1, 37, 1.0f), 10);
        if (bypassed)
        {
            f.p().processBlockBypassed (buffer, midi);
            EXPECT_TRUE (isSilent (buffer, 0.0f));
        }
        else
        {
            f.p().processBlock (buffer, midi);
        }
        // The host's note is used up; played, pad 1 sends its own note, as late as its sound.
        for (const auto event : midi)
        {
            EXPECT_FALSE (bypassed);
            EXPECT_EQ (event.getMessage().getNoteNumber(), 37);
            EXPECT_GE (event.samplePosition, latency);
        }
        EXPECT_EQ (f.p().getLatencySamples(), latency);
    }
}
} // namespace
