#include "RealTime.h"

#include "engine/AudioEngine.h"
#include "processor/PluginProcessor.h"
#include "state/Identifiers.h"
#include "state/PadManager.h"

#include <juce_events/juce_events.h>

#include <cstdlib>
#include <memory>
#include <random>

// The whole machine as a host drives it: processBlock at the host's block size and rate, the
// engine at 26,040 Hz behind the rate converter, 16 pads with sounds hit as sixteenth notes
// from the host's MIDI. The settings file lies in a folder of the run's own.
namespace
{
constexpr int hitsPerPad = 16;

struct Machine
{
    Machine (double rate, int block)
        : home (juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("tulo-bench-home", {})),
          sampleRate (rate),
          blockSize (block)
    {
        home.createDirectory();
        ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        processor = std::make_unique<PluginProcessor>();

        auto pads = processor->getProjectState().getChildWithName (tulo::ids::pads);
        pads.setProperty (tulo::ids::midiTriggerMode, "absolute", nullptr);

        auto& engine = processor->getAudioEngine();
        const auto engineRate = static_cast<double> (engine.getSp1200SampleRate());
        std::mt19937 generator (7);
        std::uniform_real_distribution<float> noise (-0.4f, 0.4f);
        for (int pad = 0; pad < 16; ++pad)
        {
            juce::AudioBuffer<float> sample (1, static_cast<int> (engineRate * 0.4));
            for (int i = 0; i < sample.getNumSamples(); ++i)
                sample.setSample (0, i, noise (generator) * (1.0f - (float) i / (float) sample.getNumSamples()));
            const auto key = "bench:" + juce::String (pad);
            engine.getSampleCache().store (key, std::make_unique<juce::AudioBuffer<float>> (sample), engineRate);
            processor->getPadManager().getPadParametersByIndex (pad)->assignSampleId (key);
        }

        processor->prepareToPlay (sampleRate, blockSize);
        buffer.setSize (2, blockSize);
        midi.ensureSize (4096);
    }

    ~Machine()
    {
        processor.reset();
        home.deleteRecursively();
    }

    /** One host block; a sixteenth note at 120 BPM falls every 1/8 s. */
    void renderBlock()
    {
        midi.clear();
        const auto sixteenth = static_cast<juce::int64> (sampleRate / 8.0);
        for (int i = 0; i < blockSize; ++i)
            if ((position + i) % sixteenth == 0)
            {
                const auto step = static_cast<int> ((position + i) / sixteenth);
                midi.addEvent (juce::MidiMessage::noteOn (1, 36 + step % hitsPerPad, 0.9f), i);
            }
        processor->processBlock (buffer, midi);
        position += blockSize;
    }

    juce::File home;
    double sampleRate;
    int blockSize;
    std::unique_ptr<PluginProcessor> processor;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
    juce::int64 position = 0;
};

void processBlockOfTheMachine (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    const auto rate = static_cast<double> (state.range (1));
    const auto block = static_cast<int> (state.range (0));
    Machine machine (rate, block);
    for (int i = 0; i < 200; ++i)
        machine.renderBlock();

    for (auto _ : state)
        machine.renderBlock();
    tulo::bench::reportRealTimeFraction (state, block, rate);
}
} // namespace

BENCHMARK (processBlockOfTheMachine)->ArgsProduct ({ { 64, 128, 512 }, { 44100, 48000 } })->Unit (benchmark::kMicrosecond);
