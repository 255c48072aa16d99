/*
 * Turns each user edit of an effect chain into a change of a copied tree and records the copies
 * before and after as one undoable step. The public edits hand a small mutator to editChain,
 * either directly when they add, remove, move or replace slots, or through editSlot when they
 * change one slot found by its id. Mutators pass a null undo manager to the tree, since history
 * keeps the step as a whole. A mutator that leaves its copy equal to the old chain records
 * nothing. New slots take their ids from the shared nextInstanceId counter.
 */
#include "edit/effects/EffectsController.h"

#include "edit/EditHistory.h"
#include "edit/EffectChainCommand.h"
#include "edit/InstrumentController.h"
#include "effects/Effect.h"
#include "effects/EffectCatalogue.h"
#include "hosting/HostedSlotFields.h"
#include "state/Identifiers.h"

#include <array>
#include <cmath>

namespace tulo
{
namespace
{
    // Slot indices run from 0 to 15; applyChainPreset also stops after this many effects.
    constexpr int maxSlots = 16;

    /** The wet amount a new slot of the type starts with: vinyl is an effect to add a touch of. */
    double initialWetFor (EffectType type)
    {
        // The widened float, about 0.200000003, is exactly what setWetDry stores for 0.2f. With a
        // plain double 0.2, setting an untouched vinyl slot to 0.2f would count as a change.
        return type == EffectType::vinyl ? static_cast<double> (0.2f) : 1.0;
    }

    // Both preset edits store a wet amount of 1 for this type, whatever the preset says.
    bool isReverbKey (const juce::String& key)
    {
        return key == effectCatalogue::keyFor (EffectType::reverb);
    }
} // namespace

// The result shares its node with the chain, so a mutator that writes to it changes the working
// copy itself.
juce::ValueTree EffectsController::findSlotById (const juce::ValueTree& chain, juce::int64 id)
{
    for (const auto& slot : chain)
        if (slot.hasType (ids::effectSlot) && instanceIdOf (slot) == id)
            return slot;
    return {};
}

// With slots at 0, 1 and 3, a request of -1 gives 2 and a request of 5 gives 5, while 3 and 16
// give -1: a taken place is not exchanged for a free neighbour.
int EffectsController::findFreeSlotIndex (const juce::ValueTree& chain, int requested)
{
    std::array<bool, maxSlots> used {};
    for (const auto& slot : chain)
    {
        if (! slot.hasType (ids::effectSlot))
            continue;
        // A slot without an index, or with one outside 0..15, occupies no place; the range test
        // keeps it from writing past the array.
        const auto index = slotIndexOf (slot, -1);
        if (index >= 0 && index < maxSlots)
            used[(size_t) index] = true;
    }

    if (requested < 0)
    {
        for (int index = 0; index < maxSlots; ++index)
            if (! used[(size_t) index])
                return index;
        return -1;
    }
    if (requested < maxSlots && ! used[(size_t) requested])
        return requested;
    return -1;
}

juce::ValueTree EffectsController::makeEmptyChain (EffectChainTarget target, int index) const
{
    // A group's chain has its own node type and carries its clamped index; pad and master chains
    // start as a bare node with no properties.
    if (target == EffectChainTarget::group)
    {
        juce::ValueTree chain (ids::channelChain);
        chain.setProperty (ids::channelIndex, effectChainTarget::clampIndex (target, index), nullptr);
        return chain;
    }
    return juce::ValueTree (ids::effectChain);
}

bool EffectsController::editChain (EffectChainTarget target, int index, const juce::String& label, const Mutator& mutator)
{
    // A target without a node counts as an empty chain, so its first edit still has a valid tree
    // to go back to on undo.
    const auto current = chainTree (target, index);
    const auto old = current.isValid() ? current.createCopy() : makeEmptyChain (target, index);
    auto work = old.createCopy();
    mutator (work);
    // Copied once more so that a handle the mutator's caller still holds, such as the slot in
    // addEffect, does not reach into the tree given to the command.
    auto result = work.createCopy();

    // The node exists from the first edit on, but its creation is no part of the step.
    getOrCreateChainTree (target, index);
    // The comparison covers types, properties and children in order, so writing an absent property
    // counts as a change even when the value is its default.
    if (result.isEquivalentTo (old))
        return true;

    // A pad edit is tagged with its pad index; groups and the master pass -1.
    const auto padTag = target == EffectChainTarget::pad ? index : -1;
    history.perform (new EffectChainCommand (this, static_cast<int> (target), index, old, result), padTag, label);
    return true;
}

// An id that no slot carries leaves the copy as it was, so no step is recorded. The change may be
// captured by reference because editChain runs the mutator before it returns.
void EffectsController::editSlot (EffectChainTarget target, int index, juce::int64 id, const juce::String& label, std::function<void (juce::ValueTree&)> change)
{
    editChain (target, index, label, [id, &change] (juce::ValueTree& chain)
               {
                   auto slot = findSlotById (chain, id);
                   if (slot.isValid())
                       change (slot); });
}

juce::ValueTree EffectsController::makeBuiltInSlot (EffectType type, const juce::String& key, int slotIndex, juce::int64 id) const
{
    juce::ValueTree slot (ids::effectSlot);
    slot.setProperty (ids::slotIndex, slotIndex, nullptr);
    slot.setProperty (ids::effectType, key, nullptr);
    slot.setProperty (ids::effectInstanceId, id, nullptr);
    slot.setProperty (ids::bypass, false, nullptr);
    slot.setProperty (ids::wetDry, initialWetFor (type), nullptr);
    // A temporary instance writes its default values into the slot's effectParams, along with its
    // opaque state if it has one. If the catalogue returns no instance, the slot keeps just the
    // properties set above.
    if (auto effect = effectCatalogue::createEffect (type))
    {
        effect->instanceId = id;
        effect->saveState (slot);
    }
    return slot;
}

//==============================================================================
juce::int64 EffectsController::addEffect (EffectChainTarget target, int index, EffectType type, int requested)
{
    // The index is looked up in the project's own node, which editChain then copies, so the place
    // is still free when the slot is appended.
    const auto slotIndex = findFreeSlotIndex (getOrCreateChainTree (target, index), requested);
    if (slotIndex < 0)
        return 0;

    // Counting up before use leaves 0 to mean failure: a counter at 0 gives 1 first. A request
    // refused above uses up no id.
    const auto id = ++nextInstanceId;
    const auto key = effectCatalogue::keyFor (type);
    auto slot = makeBuiltInSlot (type, key, slotIndex, id);
    editChain (target, index, "Add " + key, [&slot] (juce::ValueTree& chain)
               { chain.appendChild (slot, nullptr); });
    return id;
}

juce::int64 EffectsController::addHostedEffect (EffectChainTarget target, int index, const juce::PluginDescription& description, int requested)
{
    // An instrument is turned away before a chain node is created or an id is taken.
    if (InstrumentController::isInstrument (description))
        return 0;

    const auto slotIndex = findFreeSlotIndex (getOrCreateChainTree (target, index), requested);
    if (slotIndex < 0)
        return 0;

    const auto id = ++nextInstanceId;
    const auto label = "Add " + (description.name.isNotEmpty() ? description.name : juce::String ("Plugin"));
    editChain (target, index, label, [&] (juce::ValueTree& chain)
               {
                   // No effectParams child is added here; setParam creates one when it finds none.
                   juce::ValueTree slot (ids::effectSlot);
                   slot.setProperty (ids::slotIndex, slotIndex, nullptr);
                   slot.setProperty (ids::effectType, effectCatalogue::keyFor (EffectType::hostedPlugin), nullptr);
                   slot.setProperty (ids::effectInstanceId, id, nullptr);
                   slot.setProperty (ids::bypass, false, nullptr);
                   slot.setProperty (ids::wetDry, 1.0, nullptr);
                   hostedSlot::writeDescription (slot, description);
                   chain.appendChild (slot, nullptr); });
    return id;
}

void EffectsController::removeEffect (EffectChainTarget target, int index, juce::int64 id)
{
    // The remaining slots keep their indices. Removing 1 from 0, 1, 2 leaves a gap, which the next
    // add with a negative request fills.
    editChain (target, index, "Remove effect", [id] (juce::ValueTree& chain)
               {
                   auto slot = findSlotById (chain, id);
                   if (slot.isValid())
                       chain.removeChild (slot, nullptr); });
}

// Exchanges two places instead of shifting those between: with effects at 0, 1 and 2, moving 0 to
// 2 puts the old 2 at 0 and leaves 1 alone. The order of the child nodes does not change, so
// readers must go by slotIndex.
void EffectsController::reorderEffect (EffectChainTarget target, int index, juce::int64 id, int newSlotIndex)
{
    const auto destination = juce::jlimit (0, maxSlots - 1, newSlotIndex);
    editChain (target, index, "Reorder effect", [id, destination] (juce::ValueTree& chain)
               {
                   auto mover = findSlotById (chain, id);
                   if (! mover.isValid())
                       return;
                   const auto current = slotIndexOf (mover, -1);
                   // A slot without an index has no place to give in exchange, so it is not moved.
                   if (current < 0 || current == destination)
                       return;
                   // Tree equality means the same node, so the mover is left out even if another
                   // slot has the same contents. If several slots share the destination, they all
                   // take the mover's old index.
                   for (auto other : chain)
                       if (other != mover && other.hasType (ids::effectSlot) && slotIndexOf (other, -1) == destination)
                           other.setProperty (ids::slotIndex, current, nullptr);
                   mover.setProperty (ids::slotIndex, destination, nullptr); });
}

void EffectsController::setBypass (EffectChainTarget target, int index, juce::int64 id, bool bypass)
{
    editSlot (target, index, id, bypass ? "Bypass effect" : "Enable effect", [bypass] (juce::ValueTree& slot)
              {
                  // A missing property reads as not bypassed, so enabling such a slot writes
                  // nothing and adds no step.
                  if (static_cast<bool> (slot.getProperty (ids::bypass, false)) != bypass)
                      slot.setProperty (ids::bypass, bypass, nullptr); });
}

void EffectsController::setWetDry (EffectChainTarget target, int index, juce::int64 id, float wet)
{
    // The clamp below would let NaN through, because both its comparisons fail; infinities end up
    // at 0 or 1.
    if (std::isnan (wet))
        return;
    const auto clamped = static_cast<double> (juce::jlimit (0.0f, 1.0f, wet));
    editSlot (target, index, id, "Set wet/dry", [clamped] (juce::ValueTree& slot)
              {
                  if (static_cast<double> (slot.getProperty (ids::wetDry, 1.0)) != clamped)
                      slot.setProperty (ids::wetDry, clamped, nullptr); });
}

// The value is stored as given, without regard to the parameter's range; Effect::loadState clamps
// it when it reads the slot.
void EffectsController::setParam (EffectChainTarget target, int index, juce::int64 id, const juce::String& paramId, float value)
{
    // An empty id names no property; it would only fail inside the tree.
    if (paramId.isEmpty() || ! std::isfinite (value))
        return;

    const juce::Identifier property (paramId);
    const auto stored = static_cast<double> (value);
    editSlot (target, index, id, "Set " + paramId, [&property, stored] (juce::ValueTree& slot)
              {
                  // The property must exist for the values to count as equal. A missing one also
                  // reads as 0, and without that test a request to set it to 0 would be lost.
                  auto params = slot.getChildWithName (ids::effectParams);
                  if (params.isValid() && params.hasProperty (property) && static_cast<double> (params[property]) == stored)
                      return;
                  if (! params.isValid())
                  {
                      params = juce::ValueTree (ids::effectParams);
                      slot.appendChild (params, nullptr);
                  }
                  params.setProperty (property, stored, nullptr); });
}

void EffectsController::setSidechainSource (EffectChainTarget target, int index, juce::int64 id, const juce::String& source)
{
    // Blank text clears the source. Clearing removes the property instead of storing an empty
    // string, so a slot that has no source stays equal and no step is recorded.
    const auto trimmed = source.trim();
    editSlot (target, index, id, trimmed.isNotEmpty() ? "Set sidechain" : "Clear sidechain", [&trimmed] (juce::ValueTree& slot)
              {
                  if (trimmed.isNotEmpty())
                      slot.setProperty (ids::sidechainSource, trimmed, nullptr);
                  else
                      slot.removeProperty (ids::sidechainSource, nullptr); });
}

void EffectsController::setHostedKnobParams (EffectChainTarget target, int index, juce::int64 id, const juce::StringArray& knobs)
{
    editSlot (target, index, id, "Assign plugin knob", [&knobs] (juce::ValueTree& slot)
              {
                  // The old names must be read before writeKnobParams replaces them. Going from A,
                  // B to A, C drops the stored value of C and keeps that of A.
                  const auto old = hostedSlot::readKnobParams (slot);
                  auto params = slot.getChildWithName (ids::effectParams);
                  for (int knob = 0; knob < juce::jmin (hostedSlot::numKnobs, knobs.size()); ++knob)
                  {
                      const auto& name = knobs[knob];
                      // A newly assigned parameter starts from the plug-in's own value.
                      if (name.isNotEmpty() && name != old[knob] && params.isValid())
                          params.removeProperty (juce::Identifier (name), nullptr);
                  }
                  hostedSlot::writeKnobParams (slot, knobs); });
}

void EffectsController::applyEffectPreset (EffectChainTarget target, int index, juce::int64 id, const juce::ValueTree& preset)
{
    if (! preset.isValid())
        return;

    // Passing through float gives the wet amount the same precision as one set by setWetDry.
    const auto wet = static_cast<float> (static_cast<double> (preset.getProperty (ids::wetDry, 1.0)));
    const auto params = preset.getChildWithName (ids::effectParams);
    editSlot (target, index, id, "Apply preset", [wet, &params] (juce::ValueTree& slot)
              {
                  // The values are replaced as a whole: a parameter the preset lacks loses its
                  // stored value. The preset's child is copied because a node can have only one
                  // parent.
                  slot.removeChild (slot.getChildWithName (ids::effectParams), nullptr);
                  slot.appendChild (params.isValid() ? params.createCopy() : juce::ValueTree (ids::effectParams), nullptr);
                  const auto stored = isReverbKey (slot[ids::effectType].toString()) ? 1.0 : static_cast<double> (juce::jlimit (0.0f, 1.0f, std::isnan (wet) ? 1.0f : wet));
                  slot.setProperty (ids::wetDry, stored, nullptr); });
}

void EffectsController::applyChainPreset (EffectChainTarget target, int index, const juce::ValueTree& preset)
{
    if (! preset.isValid())
        return;

    const auto copy = preset.createCopy();
    editChain (target, index, "Apply chain preset", [this, &copy] (juce::ValueTree& chain)
               {
                   // Everything in the chain goes, so a preset without a known effect leaves it
                   // empty.
                   chain.removeAllChildren (nullptr);
                   int n = 0;
                   for (const auto& source : copy)
                   {
                       if (! source.hasType (ids::effectSlot))
                           continue;
                       const auto key = source[ids::effectType].toString();
                       const auto type = effectCatalogue::typeForKey (key);
                       // Unknown keys are skipped before the count is checked, so they take no
                       // place; a seventeenth known effect ends the loop.
                       if (type == EffectType::none)
                           continue;
                       if (n == maxSlots)
                           break;

                       // Each slot gets a new id, so applying one preset to two chains does not
                       // give their effects the same ids.
                       const auto id = ++nextInstanceId;
                       // Places follow the preset's child order and its own slotIndex is ignored:
                       // slots saved at 0, 4 and 7 come back at 0, 1 and 2.
                       auto slot = makeBuiltInSlot (type, key, n++, id);
                       slot.setProperty (ids::bypass, static_cast<bool> (source.getProperty (ids::bypass, false)), nullptr);
                       const auto wet = isReverbKey (key) ? 1.0 : juce::jlimit (0.0, 1.0, static_cast<double> (source.getProperty (ids::wetDry, 1.0)));
                       // The NaN test comes after the clamp, which passes NaN on unchanged.
                       slot.setProperty (ids::wetDry, std::isnan (wet) ? 1.0 : wet, nullptr);
                       if (source.hasProperty (ids::sidechainSource))
                           slot.setProperty (ids::sidechainSource, source[ids::sidechainSource], nullptr);
                       // Without a stored state in the preset, the slot keeps whatever the new
                       // instance wrote in makeBuiltInSlot.
                       if (source.hasProperty (ids::opaqueState))
                           slot.setProperty (ids::opaqueState, source[ids::opaqueState], nullptr);

                       if (const auto hosted = source.getChildWithName (ids::hostedPlugin); hosted.isValid())
                       {
                           // Removed first so that the slot ends up with a single child of this
                           // type; removing an invalid child does nothing.
                           slot.removeChild (slot.getChildWithName (ids::hostedPlugin), nullptr);
                           slot.appendChild (hosted.createCopy(), nullptr);
                       }
                       if (const auto params = source.getChildWithName (ids::effectParams); params.isValid())
                       {
                           // Merged over the defaults from makeBuiltInSlot, so a parameter the
                           // preset lacks keeps its default, unlike in applyEffectPreset.
                           auto own = slot.getChildWithName (ids::effectParams);
                           if (! own.isValid())
                           {
                               own = juce::ValueTree (ids::effectParams);
                               slot.appendChild (own, nullptr);
                           }
                           for (int i = 0; i < params.getNumProperties(); ++i)
                           {
                               const auto name = params.getPropertyName (i);
                               own.setProperty (name, params[name], nullptr);
                           }
                       }
                       chain.appendChild (slot, nullptr);
                   } });
}
} // namespace tulo
