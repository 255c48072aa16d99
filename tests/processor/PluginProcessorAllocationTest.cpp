#include "processor/ProcessorTestSupport.h"

#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

namespace
{
using namespace tulo::test;

TEST (PluginProcessorAllocation, ProcessBlockAllocatesNothingAt64Channels)
{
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
        midi.ensureSize (4096);
        const auto fill = [&midi]
        {
            midi.clear();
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
            const AllocationCounter counter;
            f.p().processBlock (buffer, midi);
            allocations += counter.allocations();
        }
        EXPECT_EQ (allocations, 0u);
        EXPECT_GT (buffer.getMagnitude (0, 0, buffer.getNumSamples()), 0.01f);
        f.p().setPlayHead (nullptr);
    }
}
} // namespace
