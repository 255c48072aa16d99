/*
 * Times effect processing on 512-sample stereo blocks of noise, from a single effect up to 65
 * chains at once. Chains are described as trees of slots, built by appendSlot, and then prepared;
 * single effects come straight from the catalogue. Processing overwrites its buffer, so each pass
 * starts from a fresh copy of the same noise. Two benchmarks are registered by macro, the rest by
 * an initialiser that runs at program start, and all of them hand the block size and rate to one
 * shared report.
 */
#include "RealTime.h"

#include "effects/EffectCatalogue.h"
#include "effects/chain/EffectChain.h"
#include "state/Identifiers.h"

#include <memory>
#include <random>
#include <utility>
#include <vector>

namespace
{
constexpr int blockSize = 512;
constexpr double engineRate = 26040.0;

using ParamValues = std::vector<std::pair<const char*, float>>;

// The fixed seed gives the same noise on every run, so timings compare like with like. The
// channels are filled one after the other from one generator, so left and right differ.
juce::AudioBuffer<float> noiseBlock (unsigned int seed)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
    juce::AudioBuffer<float> input (2, blockSize);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < blockSize; ++i)
            input.setSample (c, i, noise (random));
    return input;
}

// Appends a slot of the type at the next index, with instance id index + 1.
void appendSlot (juce::ValueTree& node, tulo::EffectType type, const ParamValues& params = {}, double wetDry = 1.0)
{
    // Counted before the slot is added, so the first slot gets index 0 and instance id 1.
    const auto index = node.getNumChildren();
    juce::ValueTree slot (tulo::ids::effectSlot);
    slot.setProperty (tulo::ids::slotIndex, index, nullptr);
    slot.setProperty (tulo::ids::effectType, tulo::effectCatalogue::keyFor (type), nullptr);
    slot.setProperty (tulo::ids::effectInstanceId, index + 1, nullptr);
    // A fully wet slot carries no mix property, just as a slot without values gets no parameter
    // node below.
    if (wetDry < 1.0)
        slot.setProperty (tulo::ids::wetDry, wetDry, nullptr);
    if (! params.empty())
    {
        juce::ValueTree values (tulo::ids::effectParams);
        for (const auto& [id, value] : params)
            values.setProperty (juce::Identifier (id), value, nullptr);
        slot.appendChild (values, nullptr);
    }
    node.appendChild (slot, nullptr);
}

// The order fixes the instance ids that runChains relies on: 1 is the equaliser, 2 the compressor,
// 3 saturation and 4 bit crush.
juce::ValueTree makeChainNode (tulo::EffectType eqType)
{
    using tulo::EffectType;
    juce::ValueTree node (tulo::ids::effectChain);
    for (const auto type : { eqType, EffectType::qvx160Compressor, EffectType::saturation, EffectType::bitCrush })
        appendSlot (node, type);
    return node;
}

// The engine's load: 32 pad chains, 32 group chains and the master chain, each running an
// equaliser, the compressor, saturation and bit crush over one 512-sample block.
void runChains (benchmark::State& state, tulo::EffectType eqType)
{
    constexpr int numChains = 65;

    std::vector<juce::ValueTree> nodes;
    std::vector<std::unique_ptr<tulo::EffectChain>> chains;
    for (int i = 0; i < numChains; ++i)
    {
        nodes.push_back (makeChainNode (eqType));
        auto chain = std::make_unique<tulo::EffectChain>();
        chain->tree = nodes.back();
        chain->prepare (engineRate, blockSize);
        // The first argument is an instance id, not a slot index: 1 reaches the equaliser and 3
        // the saturation. Both equaliser types are sent the same two bands.
        chain->setParamFor (1, "band3", 4.0f);
        chain->setParamFor (1, "band6", -3.0f);
        chain->setParamFor (3, "drive", 9.0f);
        chains.push_back (std::move (chain));
    }

    const auto input = noiseBlock (7);
    juce::AudioBuffer<float> buffer (2, blockSize);
    const tulo::EffectTransport transport { 90.0, 0.0, true };

    for (auto _ : state)
    {
        for (auto& chain : chains)
        {
            // Copied anew so that no chain works on the output of the one before; the flag lets
            // the buffer keep its memory, so the copy does not allocate inside the timed loop.
            buffer.makeCopyOf (input, true);
            chain->process (buffer, blockSize, 0, &transport);
        }
        benchmark::DoNotOptimize (buffer.getReadPointer (0)[0]);
    }

    // One iteration covers the same block length for all 65 chains, so the time is set against 512
    // / 26040 s, about 19.7 ms, and not 65 times that.
    tulo::bench::reportRealTimeFraction (state, blockSize, engineRate);
}

void chainsWithGraphicEq (benchmark::State& state) { runChains (state, tulo::EffectType::graphicEq); }
void chainsWithQv560Eq (benchmark::State& state) { runChains (state, tulo::EffectType::qv560Eq); }
} // namespace

BENCHMARK (chainsWithGraphicEq);
BENCHMARK (chainsWithQv560Eq);

namespace
{
// One instance of one type at its defaults (plus any given values), 512-sample blocks of
// noise at the engine rate with a playing transport.
void singleEffect (benchmark::State& state, tulo::EffectType type, ParamValues params)
{
    auto effect = tulo::effectCatalogue::createEffect (type);
    for (const auto& [id, value] : params)
        effect->setParam (id, value);
    effect->prepare (engineRate, blockSize);

    const auto input = noiseBlock (11);
    juce::AudioBuffer<float> buffer (2, blockSize);
    tulo::EffectTransport transport { 120.0, 0.0, true };

    for (auto _ : state)
    {
        buffer.makeCopyOf (input, true);
        // The last argument is the right channel of the untouched input, which stays constant
        // while the effect rewrites buffer in place.
        effect->process (buffer, blockSize, &transport, input.getReadPointer (1));
        // A tempo of 120 is 2 quarter notes a second, so a block moves the position by 2 * 512 /
        // 26040, about 0.039. The factor has to follow if the tempo changes.
        transport.ppqPosition += 2.0 * blockSize / engineRate;
        benchmark::DoNotOptimize (buffer.getReadPointer (0)[0]);
    }

    tulo::bench::reportRealTimeFraction (state, blockSize, engineRate);
}

// Sixteen of the most expensive effects in one chain, each half wet so that the chain mixes
// and aligns every dry path as well.
void heavyChain (benchmark::State& state)
{
    using tulo::EffectType;
    const std::pair<EffectType, ParamValues> slots[] = {
        { EffectType::reverb, { { "ir", 8.0f } } },
        { EffectType::qv560Eq, { { "band3", 6.0f } } },
        { EffectType::blockbusta, { { "hiss", 5.0f }, { "dropouts", 10.0f }, { "tracking", 10.0f } } },
        { EffectType::thicc, {} },
        { EffectType::overCompensator, {} },
        { EffectType::phaser, { { "stages", 3.0f } } },
        { EffectType::autoWah, {} },
        { EffectType::delay, {} },
        { EffectType::stutter, { { "seed", 5.0f } } },
        { EffectType::chorus, {} },
        { EffectType::flanger, {} },
        { EffectType::tapeWobble, {} },
        { EffectType::qvx160Compressor, {} },
        { EffectType::trenShaper, { { "attack", 50.0f } } },
        { EffectType::filter, { { "mode", 2.0f } } },
        { EffectType::vinyl, {} },
    };

    juce::ValueTree node (tulo::ids::effectChain);
    // A mix of 0.5 is below 1.0, so appendSlot writes it into every slot.
    for (const auto& [type, params] : slots)
        appendSlot (node, type, params, 0.5);

    tulo::EffectChain chain;
    chain.tree = node;
    chain.prepare (engineRate, blockSize);

    const auto input = noiseBlock (11);
    juce::AudioBuffer<float> buffer (2, blockSize);
    tulo::EffectTransport transport { 120.0, 0.0, true };

    for (auto _ : state)
    {
        buffer.makeCopyOf (input, true);
        chain.process (buffer, blockSize, 0, &transport);
        transport.ppqPosition += 2.0 * blockSize / engineRate;
        benchmark::DoNotOptimize (buffer.getReadPointer (0)[0]);
    }

    tulo::bench::reportRealTimeFraction (state, blockSize, engineRate);
}

// The value itself is not read; it exists so that the lambda runs during static initialisation and
// the benchmarks are registered before main begins.
const bool effectBenchmarksRegistered = []
{
    for (int number = 1; number <= tulo::numEffectTypes; ++number)
    {
        const auto type = static_cast<tulo::EffectType> (number);
        if (! tulo::effectCatalogue::isAvailable (type))
            continue;
        // A named local keeps the text alive while its raw pointer is passed on.
        const auto name = "effect/" + tulo::effectCatalogue::keyFor (type);
        benchmark::RegisterBenchmark (name.toRawUTF8(), singleEffect, type, ParamValues {});
    }

    // The reverb with its longest response, "Wide Echo Hall" at full length.
    benchmark::RegisterBenchmark ("effect/reverb/longestResponse", singleEffect, tulo::EffectType::reverb,
                                  ParamValues { { "ir", 8.0f }, { "size", 3.0f } });
    benchmark::RegisterBenchmark ("chain/sixteenHeavyEffects", heavyChain);
    return true;
}();
} // namespace
