#pragma once

#include "EffectTestSupport.h"
#include "FakeHostedEffect.h"

#include "effects/chain/EffectChain.h"

#include <stdexcept>
#include <string>

namespace tulo::test
{
/** An `effectSlot` node; a negative slot index or an id of 0 leaves the property out. */
inline juce::ValueTree makeSlot (EffectType type, juce::int64 id, int slotIndex = -1, std::initializer_list<std::pair<const char*, float>> params = {})
{
    juce::ValueTree slot (ids::effectSlot);
    if (slotIndex >= 0)
        slot.setProperty (ids::slotIndex, slotIndex, nullptr);
    slot.setProperty (ids::effectType, effectCatalogue::keyFor (type), nullptr);
    if (id != 0)
        slot.setProperty (ids::effectInstanceId, id, nullptr);

    if (params.size() > 0)
    {
        juce::ValueTree values (ids::effectParams);
        for (const auto& [paramId, value] : params)
            values.setProperty (juce::Identifier (paramId), value, nullptr);
        slot.appendChild (values, nullptr);
    }
    return slot;
}

/** An `effectChain` node holding the slots in order. */
inline juce::ValueTree chainOf (std::initializer_list<juce::ValueTree> slots)
{
    juce::ValueTree chain (ids::effectChain);
    for (const auto& slot : slots)
        chain.appendChild (slot, nullptr);
    return chain;
}

inline void setSlotParam (juce::ValueTree slot, const char* paramId, float value)
{
    auto values = slot.getOrCreateChildWithName (ids::effectParams, nullptr);
    values.setProperty (juce::Identifier (paramId), value, nullptr);
}

/** A chain bound to its own node and prepared at the engine rate, with fakes for the hosted
    type. */
struct ChainFixture
{
    explicit ChainFixture (int blockSize = 512)
    {
        chain.tree = node;
        chain.prepare (engineRate, blockSize);
    }

    juce::ValueTree add (juce::ValueTree slot)
    {
        node.appendChild (slot, nullptr);
        return slot;
    }

    /** The fake in the slot with the id; a test that finds none fails with the exception. */
    FakeHostedEffect& fake (juce::int64 id) const
    {
        if (auto* found = dynamic_cast<FakeHostedEffect*> (chain.effectFor (id)))
            return *found;
        throw std::runtime_error ("no fake hosted effect with id " + std::to_string (id));
    }

    /** Processes the whole buffer in calls of the given length. */
    void render (juce::AudioBuffer<float>& buffer, int callLength, const EffectTransport* transport = nullptr)
    {
        for (int start = 0; start < buffer.getNumSamples(); start += callLength)
        {
            const auto length = juce::jmin (callLength, buffer.getNumSamples() - start);
            juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, length);
            chain.process (view, length, 0, transport);
        }
    }

    FakeHostedEffect::Scope fakes;
    juce::ValueTree node { ids::effectChain };
    EffectChain chain;
};
} // namespace tulo::test
