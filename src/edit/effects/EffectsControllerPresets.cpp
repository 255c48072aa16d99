/*
 * Saves a whole chain or one effect as a named preset, and deletes presets, through the store.
 * Saving reads the project tree, so values changed only by the live setters are not included.
 * Nothing here goes through editChain, so no undo step is recorded.
 */
#include "edit/effects/EffectsController.h"

#include "edit/effects/EffectPresetStore.h"
#include "effects/EffectCatalogue.h"
#include "state/Identifiers.h"

#include <algorithm>

namespace tulo
{
void EffectsController::saveChainPreset (const juce::String& name, EffectChainTarget target, int index)
{
    std::vector<juce::ValueTree> slots;
    for (const auto& slot : getOrCreateChainTree (target, index))
        if (slot.hasType (ids::effectSlot) && effectCatalogue::typeForKey (slot[ids::effectType].toString()) != EffectType::none)
            slots.push_back (slot);

    // Sorting is needed because reorderEffect changes indices but not child order: children at 2
    // and 0 are saved as 0, 2. Slots without an index count as 0, and ties keep their order.
    std::stable_sort (slots.begin(), slots.end(), [] (const juce::ValueTree& a, const juce::ValueTree& b)
                      { return slotIndexOf (a, 0) < slotIndexOf (b, 0); });
    presetStore().savePreset (name, slots);
}

void EffectsController::saveEffectPreset (const juce::String& name, EffectChainTarget target, int index, juce::int64 id)
{
    const auto slot = findSlotById (getOrCreateChainTree (target, index), id);
    if (! slot.isValid())
        return;
    const auto type = effectCatalogue::typeForKey (slot[ids::effectType].toString());
    // A slot whose key the catalogue does not know cannot be filed under a type.
    if (type == EffectType::none)
        return;
    presetStore().saveTypedPreset (name, type, static_cast<float> (static_cast<double> (slot.getProperty (ids::wetDry, 1.0))), slot.getChildWithName (ids::effectParams));
}

void EffectsController::deletePreset (const juce::String& name, int type)
{
    if (type == 0)
        presetStore().deletePreset (name);
    else
        presetStore().deleteTypedPreset (name, static_cast<EffectType> (type));
}
} // namespace tulo
