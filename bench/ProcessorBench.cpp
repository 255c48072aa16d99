/*
 * Times processBlock of a complete processor at several block sizes and host rates. A Machine sets
 * up its own HOME, fills the pads for the chosen workload, prepares the processor and then renders
 * one block per call. A warm-up comes before the timed loop and also proves that sound comes out.
 * The sample position runs on from warm-up to timing, so the note pattern does not restart.
 */
#include "RealTime.h"

#include "engine/AudioEngine.h"
#include "processor/PluginProcessor.h"
#include "state/Identifiers.h"
#include "state/PadManager.h"
#include "state/SegmentModel.h"
#include "state/SequencerModel.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <random>

// The whole machine as a host drives it: processBlock at the host's block size and rate, the
// engine at 26,040 Hz behind the rate converter. The first workload plays 16 pads with noise
// hit as sixteenth notes from the host's MIDI; the second the stock kit with a one-bar segment
// looping over 16 pads on the machine's own transport. The settings file lies in a folder of
// the run's own.
namespace
{
// The step number wraps at this value when host notes are made, so 16 gives the notes 36 to 51.
constexpr int hitsPerPad = 16;

enum class Workload
{
    noiseFromHostMidi,
    stockKitSegment
};

// Owns the processor and the folder it runs in. The order of construction matters: HOME must point
// to the new folder before the processor exists, and the pads are filled before prepareToPlay.
struct Machine
{
    Machine (double rate, int block, Workload workload)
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
        if (workload == Workload::stockKitSegment)
            playStockKitSegment();
        else
            loadNoisePads();

        processor->prepareToPlay (sampleRate, blockSize);
        buffer.setSize (2, blockSize);
        midi.ensureSize (4096);
        hostNotes = workload == Workload::noiseFromHostMidi;
        if (! hostNotes)
            engine.getInternalTransport().playing = true;
    }

    void loadNoisePads()
    {
        auto& engine = processor->getAudioEngine();
        const auto engineRate = static_cast<double> (engine.getSp1200SampleRate());
        std::mt19937 generator (7);
        std::uniform_real_distribution<float> noise (-0.4f, 0.4f);
        for (int pad = 0; pad < 16; ++pad)
        {
            // 0.4 s of noise fading in a straight line towards zero. Hits come every 0.125 s, so
            // up to four pads overlap when played at the stored rate.
            juce::AudioBuffer<float> sample (1, static_cast<int> (engineRate * 0.4));
            for (int i = 0; i < sample.getNumSamples(); ++i)
                sample.setSample (0, i, noise (generator) * (1.0f - (float) i / (float) sample.getNumSamples()));
            // The audio goes into the cache under this key, and the pad is then pointed to it by
            // the same key.
            const auto key = "bench:" + juce::String (pad);
            engine.getSampleCache().store (key, std::make_unique<juce::AudioBuffer<float>> (sample), engineRate);
            processor->getPadManager().getPadParametersByIndex (pad)->assignSampleId (key);
        }
    }

    /** The stock kit on every pad and a bar of sixteenths over pads 0..15 at 120 BPM. */
    void playStockKitSegment()
    {
        auto& engine = processor->getAudioEngine();
        engine.loadStockKitIntoEmptyPads();
        auto& sequencer = processor->getSequencerModel();
        auto& segment = sequencer.getSegment (tulo::readActiveSegment (sequencer));
        segment.setLengthBars (1);
        segment.clearEvents();
        const auto ppq = sequencer.getPpqResolution();
        for (int step = 0; step < 16; ++step)
        {
            tulo::SequencerEvent event;
            event.eventPad = step;
            // Multiplied before dividing, to keep the integer division exact for any resolution
            // that is a multiple of 4: at 96 ticks per quarter, step 5 falls on tick 120.
            event.tick = step * ppq / 4;
            event.velocity = 0.9f;
            event.eventId = sequencer.nextEventId++;
            segment.addEvent (event);
        }
        processor->setProjectBpm (120.0);
        // Comes last, once the events, length and tempo are all in place.
        processor->recompilePlayback();
    }

    ~Machine()
    {
        // Members are destroyed after this body has run, so without the reset the processor would
        // still be alive while its folder is deleted.
        processor.reset();
        home.deleteRecursively();
    }

    /** One host block; a sixteenth note at 120 BPM falls every 1/8 s. */
    void renderBlock()
    {
        midi.clear();
        // Truncated to whole samples: 6000 at 48000 Hz, 5512 at 44100 Hz.
        const auto sixteenth = static_cast<juce::int64> (sampleRate / 8.0);
        for (int i = 0; hostNotes && i < blockSize; ++i)
            if ((position + i) % sixteenth == 0)
            {
                const auto step = static_cast<int> ((position + i) / sixteenth);
                // The offset is relative to the block. At 48000 Hz with blocks of 512, the second
                // note is due at sample 6000, in the block starting at 5632, so it gets offset 368
                // and note 37.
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
    bool hostNotes = true;
};

void runMachine (benchmark::State& state, Workload workload)
{
    // Declared before the machine, so the framework outlives the processor.
    const juce::ScopedJuceInitialiser_GUI framework;
    const auto rate = static_cast<double> (state.range (1));
    const auto block = static_cast<int> (state.range (0));
    Machine machine (rate, block, workload);
    float heard = 0.0f;
    // Not timed. At 48000 Hz, 200 blocks of 64 cover about 0.27 s, enough for the first three
    // sixteenths.
    for (int i = 0; i < 200; ++i)
    {
        machine.renderBlock();
        heard = std::max (heard, machine.buffer.getMagnitude (0, block));
    }
    // A silent machine would give a flattering time, so the run ends as an error before the timed
    // loop.
    if (heard <= 0.0f)
    {
        state.SkipWithError ("the machine stayed silent");
        return;
    }

    for (auto _ : state)
        machine.renderBlock();
    tulo::bench::reportRealTimeFraction (state, block, rate);
}

void processBlockOfTheMachine (benchmark::State& state)
{
    runMachine (state, Workload::noiseFromHostMidi);
}

void processBlockStockKitSegmentLoop (benchmark::State& state)
{
    runMachine (state, Workload::stockKitSegment);
}
} // namespace

// The first list is the block size, read as range (0), and the second the rate, read as range (1),
// which makes six runs.
BENCHMARK (processBlockOfTheMachine)->ArgsProduct ({ { 64, 128, 512 }, { 44100, 48000 } })->Unit (benchmark::kMicrosecond);
BENCHMARK (processBlockStockKitSegmentLoop)->ArgsProduct ({ { 64, 128, 512 }, { 44100, 48000 } })->Unit (benchmark::kMicrosecond);
