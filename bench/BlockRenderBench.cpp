#include "ChainTrees.h"
#include "NoisePads.h"
#include "RealTime.h"

#include "engine/AudioEngine.h"
#include "engine/sequencer/SequencerScheduler.h"
#include "state/Identifiers.h"
#include "state/PadManager.h"
#include "state/SegmentModel.h"
#include "state/SequencerModel.h"
#include "support/OfflineHarness.h"

#include <memory>

// The whole machine as the processor drives it: 32 pads in a looping two-bar pattern, all
// ringing at once once the loop has come round, every
// pad strip with EQ and compressor, two-effect chains on 8 pads and on the master, the output
// stages, and the conversion to a 48 kHz device in blocks of 128. The second benchmark renders
// a 30 s pattern offline with renderScratchBlock, as an export does.
namespace
{
constexpr double engineRate = 26040.0;

struct Machine
{
    Machine()
    {
        engine.prepare (engineRate, 128);
        // Long enough that every pad still rings when the pattern comes round again.
        tulo::bench::loadNoisePads (
            engine, pads, "bench:", 3, engineRate, [] (int pad)
            { return 4.2 + 0.01 * pad; },
            60000.0f);

        tulo::StripParamSnapshot::Rows rows {};
        for (int pad = 0; pad < tulo::numPads; ++pad)
        {
            rows[(size_t) pad].set (tulo::StripParamKind::eqHi, 3.0f);
            rows[(size_t) pad].set (tulo::StripParamKind::eqLow, -2.0f);
            rows[(size_t) pad].set (tulo::StripParamKind::comp, 0.4f);
        }
        rows[tulo::StripParamSnapshot::masterRow].set (tulo::StripParamKind::comp, 0.3f);
        engine.getStripSnapshot().publish (rows, true);

        for (int pad = 0; pad < 8; ++pad)
        {
            engine.padChain (pad).tree = tulo::bench::twoEffectChain (100 + 2 * pad);
            engine.padChain (pad).rebuildFromTree();
        }
        engine.getMasterChain().tree = tulo::bench::twoEffectChain (1);
        engine.getMasterChain().rebuildFromTree();

        auto& segment = sequencer.getSegment (0);
        auto segmentNode = segment.getTree();
        segmentNode.setProperty (tulo::ids::lengthBars, 2, nullptr);
        for (int step = 0; step < 32; ++step)
        {
            tulo::SequencerEvent event;
            event.eventPad = step;
            event.tick = step * 240;
            event.velocity = 0.9f;
            event.eventId = sequencer.nextEventId++;
            segment.addEvent (event);
        }
        engine.getScheduler().compileSegment (segment, 960, false);
        engine.getInternalTransport().bpm = 120.0;
        engine.getInternalTransport().playing = true;
    }

    juce::ValueTree project { tulo::ids::projectState };
    tulo::PadManager pads { project };
    tulo::SequencerModel sequencer { project };
    tulo::AudioEngine engine { pads };
};

void wholeMachineAt48k (benchmark::State& state)
{
    constexpr int seconds = 4;
    for (auto _ : state)
    {
        state.PauseTiming();
        auto machine = std::make_unique<Machine>();
        tulo::test::OfflineHarness harness (machine->engine, { engineRate, 48000.0, 128, 2 });
        harness.prepare();
        machine->engine.getInternalTransport().playing = true;
        juce::AudioBuffer<float> block (2, 128);
        state.ResumeTiming();
        for (int done = 0; done < seconds * 48000; done += 128)
        {
            harness.processBlock (block);
            benchmark::DoNotOptimize (block.getReadPointer (0));
        }
        state.PauseTiming();
        machine.reset();
        state.ResumeTiming();
    }
    tulo::bench::reportRealTimeFraction (state, seconds * 48000.0, 48000.0);
}

void patternRenderedOffline (benchmark::State& state)
{
    constexpr int seconds = 30;
    for (auto _ : state)
    {
        state.PauseTiming();
        auto machine = std::make_unique<Machine>();
        machine->engine.setOfflineRendering (true);
        juce::AudioBuffer<float> block (2, 128);
        state.ResumeTiming();
        for (int done = 0; done < seconds * static_cast<int> (engineRate); done += 128)
        {
            machine->engine.renderScratchBlock (block);
            benchmark::DoNotOptimize (block.getReadPointer (0));
        }
        state.PauseTiming();
        machine.reset();
        state.ResumeTiming();
    }
    tulo::bench::reportRealTimeFraction (state, seconds * engineRate, engineRate);
}
} // namespace

BENCHMARK (wholeMachineAt48k)->Unit (benchmark::kMillisecond)->MinTime (2.0);
BENCHMARK (patternRenderedOffline)->Unit (benchmark::kMillisecond)->MinTime (2.0);
