#include "ChainTrees.h"
#include "NoisePads.h"

#include "engine/AudioEngine.h"
#include "engine/midi/MidiIntentSource.h"
#include "state/Identifiers.h"
#include "state/PadManager.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

// How the block time grows with the MIDI in it: one 1,024-sample block with 10 note pairs and
// one with 1,000, spread over the 32 pads, through the whole mix (strips with EQ and
// compressor, two-effect chains on every pad, every group and the master). The counter
// "ratio" is the time of the dense block over the time of the sparse one.
namespace
{
constexpr double engineRate = 26040.0;
constexpr int blockLength = 1024;
constexpr int blocksPerRun = 20;

/** Hands the engine the same list of note pairs every block. */
struct NotePairs : tulo::MidiIntentSource
{
    explicit NotePairs (int pairs)
    {
        for (int i = 0; i < pairs; ++i)
        {
            const auto onAt = static_cast<int> (static_cast<juce::int64> (i) * (blockLength - 2) / pairs);
            intents.push_back ({ onAt, i % tulo::numPads, 0.8f, true, -1 });
            intents.push_back ({ onAt + 1, i % tulo::numPads, 0.0f, false, -1 });
        }
    }

    tulo::MidiIntentList process (const juce::MidiBuffer&, int) override { return { intents.data(), static_cast<int> (intents.size()) }; }
    void setClock (const tulo::MidiClockState&) override {}

    std::vector<tulo::MidiIntent> intents;
};

struct Machine
{
    Machine()
    {
        engine.prepare (engineRate, blockLength);
        tulo::bench::loadNoisePads (engine, pads, "dense:", 5, engineRate, [] (int)
                                    { return 0.5; });

        tulo::StripParamSnapshot::Rows rows {};
        for (auto& row : rows)
        {
            row.set (tulo::StripField::eqHi, 3.0f);
            row.set (tulo::StripField::eqLow, -2.0f);
            row.set (tulo::StripField::comp, 0.4f);
        }
        engine.getStripSnapshot().publish (rows, true);

        for (int i = 0; i < tulo::numPads; ++i)
        {
            engine.padChain (i).tree = tulo::bench::twoEffectChain (10 + 2 * i);
            engine.padChain (i).rebuildFromTree();
            engine.groupChain (i + 1).tree = tulo::bench::twoEffectChain (100 + 2 * i);
            engine.groupChain (i + 1).rebuildFromTree();
        }
        engine.getMasterChain().tree = tulo::bench::twoEffectChain (1);
        engine.getMasterChain().rebuildFromTree();
    }

    /** Wall seconds for a run of blocks with the source's notes in each. */
    double timeBlocks (tulo::MidiIntentSource& source)
    {
        engine.setMidiIntentSource (&source);
        const auto begin = std::chrono::steady_clock::now();
        for (int i = 0; i < blocksPerRun; ++i)
        {
            engine.renderBlock (block, midi);
            benchmark::DoNotOptimize (block.getReadPointer (0));
        }
        const auto seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - begin).count();
        engine.setMidiIntentSource (nullptr);
        return seconds;
    }

    juce::ValueTree project { tulo::ids::projectState };
    tulo::PadManager pads { project };
    tulo::AudioEngine engine { pads };
    juce::AudioBuffer<float> block { 2, blockLength };
    juce::MidiBuffer midi;
};

void denseMidiBlock (benchmark::State& state)
{
    Machine machine;
    NotePairs sparse (10), dense (1000);
    machine.timeBlocks (sparse); // every pad's path warmed up once

    double sparseSeconds = 0.0, denseSeconds = 0.0;
    for (auto _ : state)
    {
        sparseSeconds += machine.timeBlocks (sparse);
        denseSeconds += machine.timeBlocks (dense);
    }

    const auto blocks = static_cast<double> (state.iterations()) * blocksPerRun;
    const auto blockSeconds = blockLength / engineRate;
    state.counters["sparse_block_fraction"] = sparseSeconds / blocks / blockSeconds;
    state.counters["dense_block_fraction"] = denseSeconds / blocks / blockSeconds;
    state.counters["ratio"] = sparseSeconds > 0.0 ? denseSeconds / sparseSeconds : 0.0;
}
} // namespace

BENCHMARK (denseMidiBlock)->Unit (benchmark::kMillisecond)->MinTime (2.0);
