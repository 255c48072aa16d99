#pragma once

#include "engine/AudioEngine.h"
#include "engine/midi/MidiIntentSource.h"
#include "processor/PluginProcessor.h"
#include "processor/TemporaryHome.h"
#include "state/PadManager.h"

#include <memory>
#include <vector>

namespace tulo::test
{
/** A processor over a fresh project, its settings file under a temporary HOME. */
struct ProcessorFixture
{
    TemporaryHome home;
    std::unique_ptr<PluginProcessor> processor = std::make_unique<PluginProcessor>();

    PluginProcessor& p() { return *processor; }
    AudioEngine& engine() { return processor->getAudioEngine(); }

    /** Gives pad 0 a constant level of `level` for `seconds`, at the engine rate. */
    void loadFlatSample (int pad, float level = 0.5f, double seconds = 1.0)
    {
        const auto rate = static_cast<double> (engine().getSp1200SampleRate());
        juce::AudioBuffer<float> sample (1, static_cast<int> (rate * seconds));
        for (int i = 0; i < sample.getNumSamples(); ++i)
            sample.setSample (0, i, level);
        const auto key = "test:flat:" + juce::String (pad);
        engine().getSampleCache().store (key, std::make_unique<juce::AudioBuffer<float>> (sample), rate);
        processor->getPadManager().getPadParametersByIndex (pad)->assignSampleId (key);
    }
};

/** The processor's state as a host takes it. */
inline juce::MemoryBlock capture (PluginProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

/** Renders `seconds` of the processor's stereo output in blocks of `block` samples at
    `rate`; with `strike`, pad 0 is struck by a host note (note 36) at the start. */
inline juce::AudioBuffer<float> renderStereo (PluginProcessor& p, double rate, int block, double seconds, bool strike)
{
    const auto total = static_cast<int> (rate * seconds);
    juce::AudioBuffer<float> out (2, total);
    juce::AudioBuffer<float> buffer (2, block);
    for (int start = 0; start < total; start += block)
    {
        juce::MidiBuffer midi;
        if (strike && start == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 36, 1.0f), 0);
        buffer.clear();
        p.processBlock (buffer, midi);
        const auto length = juce::jmin (block, total - start);
        for (int c = 0; c < 2; ++c)
            out.copyFrom (c, start, buffer, c, 0, length);
    }
    return out;
}

/** Logs what the engine hands the MIDI intent source: each block's length and the event
    positions it saw. */
struct RecordingIntentSource : MidiIntentSource
{
    struct Event
    {
        int block = 0;
        int position = 0;
    };

    MidiIntentList process (const juce::MidiBuffer& midi, int numSamples) override
    {
        blockSizes.push_back (numSamples);
        for (const auto event : midi)
            events.push_back ({ static_cast<int> (blockSizes.size()) - 1, event.samplePosition });
        return {};
    }

    void setClock (const MidiClockState&) override {}

    std::vector<int> blockSizes;
    std::vector<Event> events;
};

/** A play head that reports whatever the test puts in `position`. */
struct FakePlayHead : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override { return position; }
    juce::Optional<PositionInfo> position;
};
} // namespace tulo::test
