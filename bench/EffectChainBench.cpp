#include "RealTime.h"

#include "effects/EffectCatalogue.h"
#include "effects/chain/EffectChain.h"
#include "state/Identifiers.h"

#include <memory>
#include <random>
#include <vector>

namespace
{
juce::ValueTree makeChainNode (tulo::EffectType eqType)
{
    using tulo::EffectType;
    juce::ValueTree node (tulo::ids::effectChain);
    const EffectType types[] = { eqType, EffectType::qvx160Compressor, EffectType::saturation, EffectType::bitCrush };

    int index = 0;
    for (const auto type : types)
    {
        juce::ValueTree slot (tulo::ids::effectSlot);
        slot.setProperty (tulo::ids::slotIndex, index, nullptr);
        slot.setProperty (tulo::ids::effectType, tulo::effectCatalogue::keyFor (type), nullptr);
        slot.setProperty (tulo::ids::effectInstanceId, ++index, nullptr);
        node.appendChild (slot, nullptr);
    }
    return node;
}

// The engine's load: 32 pad chains, 32 group chains and the master chain, each running an
// equaliser, the compressor, saturation and bit crush over one 512-sample block.
void runChains (benchmark::State& state, tulo::EffectType eqType)
{
    constexpr int numChains = 65;
    constexpr int blockSize = 512;
    constexpr double rate = 26040.0;

    std::vector<juce::ValueTree> nodes;
    std::vector<std::unique_ptr<tulo::EffectChain>> chains;
    for (int i = 0; i < numChains; ++i)
    {
        nodes.push_back (makeChainNode (eqType));
        auto chain = std::make_unique<tulo::EffectChain>();
        chain->tree = nodes.back();
        chain->prepare (rate, blockSize);
        chain->setParamFor (1, "band3", 4.0f);
        chain->setParamFor (1, "band6", -3.0f);
        chain->setParamFor (3, "drive", 9.0f);
        chains.push_back (std::move (chain));
    }

    std::mt19937 random (7);
    std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
    juce::AudioBuffer<float> input (2, blockSize);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < blockSize; ++i)
            input.setSample (c, i, noise (random));

    juce::AudioBuffer<float> buffer (2, blockSize);
    const tulo::EffectTransport transport { 90.0, 0.0, true };

    for (auto _ : state)
    {
        for (auto& chain : chains)
        {
            buffer.makeCopyOf (input, true);
            chain->process (buffer, blockSize, 0, &transport);
        }
        benchmark::DoNotOptimize (buffer.getReadPointer (0)[0]);
    }

    tulo::bench::reportRealTimeFraction (state, blockSize, rate);
}

void chainsWithGraphicEq (benchmark::State& state) { runChains (state, tulo::EffectType::graphicEq); }
void chainsWithQv560Eq (benchmark::State& state) { runChains (state, tulo::EffectType::qv560Eq); }
} // namespace

BENCHMARK (chainsWithGraphicEq);
BENCHMARK (chainsWithQv560Eq);
