#pragma once

#include "effects/EffectCatalogue.h"
#include "state/Identifiers.h"

#include <juce_data_structures/juce_data_structures.h>

namespace tulo::bench
{
/** An effect chain of two effects (saturation then gain unless told), with instance ids
    firstId and firstId + 1 and every parameter at its default, except that a graphic EQ has
    three of its bands moved, as a working one has. */
inline juce::ValueTree twoEffectChain (juce::int64 firstId, tulo::EffectType first = tulo::EffectType::saturation,
                                       tulo::EffectType second = tulo::EffectType::gain)
{
    juce::ValueTree node (tulo::ids::effectChain);
    const tulo::EffectType types[] { first, second };
    for (int i = 0; i < 2; ++i)
    {
        juce::ValueTree slot (tulo::ids::effectSlot);
        slot.setProperty (tulo::ids::slotIndex, i, nullptr);
        slot.setProperty (tulo::ids::effectType, tulo::effectCatalogue::keyFor (types[i]), nullptr);
        slot.setProperty (tulo::ids::effectInstanceId, firstId + i, nullptr);
        juce::ValueTree params (tulo::ids::effectParams);
        if (types[i] == tulo::EffectType::graphicEq)
        {
            params.setProperty ("band1", 3.0, nullptr);
            params.setProperty ("band5", -2.0, nullptr);
            params.setProperty ("band8", 4.0, nullptr);
        }
        slot.appendChild (params, nullptr);
        node.appendChild (slot, nullptr);
    }
    return node;
}
} // namespace tulo::bench
