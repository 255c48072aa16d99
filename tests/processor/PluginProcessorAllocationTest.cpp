/*
 * Counts heap allocations made inside processBlock and expects none, once with all outputs open
 * and once with a clipping mix that is being captured. Each test prepares the processor, renders
 * one uncounted block, then renders 20 more with a fresh counter around each call. Checks on
 * level, held samples and capture state show that the counted blocks did real work, since a silent
 * render would prove little.
 */
#include "processor/ProcessorTestSupport.h"

#include "engine/AudioEngine.h"

#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

namespace
{
using namespace tulo::test;

TEST (PluginProcessorAllocation, ProcessBlockAllocatesNothingAt64Channels)
{
    // At 26040 Hz the engine and the host share a rate; at 48000 Hz the output is converted as
    // well, so both paths are counted.
    for (const auto rate : { 48000.0, 26040.0 })
    {
        SCOPED_TRACE (rate);
        ProcessorFixture f;
        f.loadFlatSample (0);
        f.loadFlatSample (9);

        juce::AudioProcessor::BusesLayout all;
        for (int bus = 0; bus < PluginProcessor::numOutputBuses; ++bus)
            all.outputBuses.add (juce::AudioChannelSet::stereo());
        ASSERT_TRUE (f.p().setBusesLayout (all));
        ASSERT_EQ (f.p().getTotalNumOutputChannels(), 64);
        // The blocks rendered below are 1000 samples long, so each is cut into chunks of 256, 256,
        // 256 and 232.
        f.p().prepareToPlay (rate, 256);

        FakePlayHead head;
        juce::AudioPlayHead::PositionInfo position;
        position.setBpm (120.0);
        position.setIsPlaying (true);
        position.setPpqPosition (0.0);
        position.setTimeInSamples (0);
        head.position = position;
        f.p().setPlayHead (&head);

        // Blocks longer than prepared are split; notes land in every chunk.
        juce::AudioBuffer<float> buffer (64, 1000);
        juce::MidiBuffer midi;
        // Reserves room up front, so that refilling the buffer for each block need not grow it.
        midi.ensureSize (4096);
        const auto fill = [&midi]
        {
            midi.clear();
            // Ten note-ons fall at 10, 110 and so on up to 910, alternating between notes 36 and
            // 37. The first chunk gets those at 10, 110 and 210, the last one those at 810 and
            // 910.
            for (int at = 10; at < 1000; at += 100)
                midi.addEvent (juce::MidiMessage::noteOn (1, at % 200 == 10 ? 36 : 37, 0.8f), at);
            midi.addEvent (juce::MidiMessage::noteOff (1, 36), 950);
        };

        fill();
        f.p().processBlock (buffer, midi); // the first block may settle lazily made state
        std::size_t allocations = 0;
        for (int block = 0; block < 20; ++block)
        {
            fill();
            // Made after the refill, so that only the render is counted.
            const AllocationCounter counter;
            f.p().processBlock (buffer, midi);
            allocations += counter.allocations();
        }
        EXPECT_EQ (allocations, 0u);
        EXPECT_GT (buffer.getMagnitude (0, 0, buffer.getNumSamples()), 0.01f);
        // The play head is a local that is destroyed before the fixture, so the processor must let
        // go of it first.
        f.p().setPlayHead (nullptr);
    }
}
// A mix hot enough for the output stage to hold it at its limit, into a capture that counts
// what clipped: the counting is part of every block and takes nothing from the heap.
TEST (PluginProcessorAllocation, AClippingMixIntoARunningCaptureAllocatesNothing)
{
    ProcessorFixture f;
    // Notes 36 to 39 strike these four pads together, and their 0.9 levels add up to 3.6 before
    // panning and gains.
    for (int pad = 0; pad < 4; ++pad)
        f.loadFlatSample (pad, 0.9f);
    f.p().prepareToPlay (48000.0, 256);
    auto& engine = f.p().getAudioEngine();
    ASSERT_TRUE (engine.is12BitOutputStageActive());
    auto& capture = engine.getMasterCapture();
    // The capture gets its memory here, before any block is counted.
    capture.allocate();
    capture.arm();
    engine.getInternalTransport().playing.store (true);

    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    midi.ensureSize (1024);
    const auto strike = [&midi]
    {
        midi.clear();
        for (int note = 36; note < 40; ++note)
            midi.addEvent (juce::MidiMessage::noteOn (1, note, 1.0f), 0);
    };
    strike();
    f.p().processBlock (buffer, midi); // the first block may settle lazily made state
    // Taken after the uncounted block, so the later comparison shows that the counted blocks
    // themselves were held at the limit.
    const auto heldBefore = engine.getMainOutputHeldSamples();

    std::size_t allocations = 0;
    for (int block = 0; block < 20; ++block)
    {
        strike();
        buffer.clear();
        const AllocationCounter counter;
        f.p().processBlock (buffer, midi);
        allocations += counter.allocations();
    }
    EXPECT_EQ (allocations, 0u);
    EXPECT_EQ (capture.getState(), tulo::MasterCapture::running);
    EXPECT_GT (engine.getMainOutputHeldSamples(), heldBefore);
    EXPECT_GT (capture.getLimitedSamples(), 0);
    engine.getInternalTransport().playing.store (false);
    capture.finish();
}
} // namespace
