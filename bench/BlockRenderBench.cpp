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

// The whole machine a user runs, as the processor drives it: 32 pads in a looping two-bar
// pattern, every one ringing throughout once the loop has come round (timed only after that),
// all three voice filters on, each pad in a group of its own, all 65 strips (pads, groups,
// master) with EQ and compressor, a two-effect chain on every pad and group (saturation then
// gain, or EQ then compressor, in turn) and on the master, the output stages, and the
// conversion to a 48 kHz device in blocks of 128, at 2 outputs and at all 64. The second
// times only the engine's share of an export: 30 s of the pattern in offline blocks at the
// engine rate, with no conversion and no file (the songExport benchmarks time a whole export).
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
        for (auto& row : rows)
        {
            row.set (tulo::StripField::eqHi, 3.0f);
            row.set (tulo::StripField::eqLow, -2.0f);
            row.set (tulo::StripField::comp, 0.4f);
        }
        engine.getStripSnapshot().publish (rows, true);
        engine.getMasterChain().tree = tulo::bench::twoEffectChain (1);
        engine.getMasterChain().rebuildFromTree();
    }

    /** The goal workload on top: voice filters, a group per pad and a chain everywhere. */
    void loadGoalWorkload()
    {
        for (int pad = 0; pad < tulo::numPads; ++pad)
        {
            auto& parameters = *pads.getPadParametersByIndex (pad);
            parameters.setMixGroup (1 + pad);
            parameters.setSsm2044Bypass (false);
            parameters.setFilterCutoff (2000.0f); // hertz: a low-pass a user sets, well open
            parameters.setChebyshevBypass (false);
            parameters.setMultiFilterBypass (false);
            parameters.setMultiFilterCutoff (6000.0f);
        }
        for (int i = 0; i < 2 * tulo::numPads; ++i)
        {
            const auto eqAndCompressor = i % 2 == 1;
            auto tree = eqAndCompressor ? tulo::bench::twoEffectChain (100 + 2 * i, tulo::EffectType::graphicEq, tulo::EffectType::qvx160Compressor)
                                        : tulo::bench::twoEffectChain (100 + 2 * i);
            auto& chain = i < tulo::numPads ? engine.padChain (i) : engine.groupChain (1 + i - tulo::numPads);
            chain.tree = tree;
            chain.rebuildFromTree();
        }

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
    const auto outputs = static_cast<int> (state.range (0));
    auto machine = std::make_unique<Machine>();
    machine->loadGoalWorkload();
    tulo::test::OfflineHarness harness (machine->engine, { engineRate, 48000.0, 128, outputs });
    harness.prepare();
    machine->engine.getInternalTransport().playing = true;
    juce::AudioBuffer<float> block (outputs, 128);

    // Past the first pass of the pattern every pad rings; only then does the timing start.
    for (int done = 0; done < 6 * 48000; done += 128)
        harness.processBlock (block);
    if (machine->engine.activeVoiceCount() < tulo::numPads)
    {
        state.SkipWithError ("fewer than 32 voices sound");
        return;
    }

    constexpr int blocksPerIteration = 375; // one second
    const auto cpuStart = tulo::bench::threadCpuSeconds();
    std::int64_t blocks = 0;
    int fewestVoices = tulo::numPads;
    for (auto _ : state)
    {
        for (int b = 0; b < blocksPerIteration; ++b)
        {
            harness.processBlock (block);
            benchmark::DoNotOptimize (block.getReadPointer (0));
        }
        blocks += blocksPerIteration;
        fewestVoices = juce::jmin (fewestVoices, machine->engine.activeVoiceCount());
    }
    const auto fraction = (tulo::bench::threadCpuSeconds() - cpuStart) / (static_cast<double> (blocks) * 128.0 / 48000.0);
    state.counters["fewest_voices"] = fewestVoices;
    tulo::bench::reportRealTimeFraction (state, blocksPerIteration * 128.0, 48000.0);
    constexpr double aim = 0.05; // at 2 outputs and at 64 alike
    tulo::bench::reportAim (state, aim, fraction < aim);
}

void patternEngineBlocksOffline (benchmark::State& state)
{
    constexpr int seconds = 30;
    for (auto _ : state)
    {
        state.PauseTiming();
        auto machine = std::make_unique<Machine>();
        machine->loadGoalWorkload();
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

BENCHMARK (wholeMachineAt48k)->ArgName ("outputs")->Arg (2)->Arg (64)->Unit (benchmark::kMillisecond)->MinTime (3.0);
BENCHMARK (patternEngineBlocksOffline)->Unit (benchmark::kMillisecond)->MinTime (2.0);
