// The effect fader modes: in Master FX and Pad FX the faders take the parameters of the
// effect in one chain slot, then its sidechain and its wet/dry; a gesture is one step of the
// effect chain's history, named as the transaction opened when the fader was grabbed.

#include "PerformanceModeManager.h"

#include "edit/EditHistory.h"
#include "edit/effects/EffectsController.h"
#include "effects/EffectCatalogue.h"
#include "effects/SidechainSource.h"
#include "state/IPadManager.h"
#include "state/Identifiers.h"
#include "state/MachineCounts.h"

#include <cmath>
#include <utility>

namespace tulo
{
namespace
{
    // Slots are numbered 0 to 7. selectFxSlot clamps to that range, so stepping past either end
    // stays on the end slot and does not wrap round.
    constexpr int numSlots = 8;

    // A slot without the property reads as instance 0.
    juce::int64 instanceIdOf (const juce::ValueTree& slot) { return static_cast<juce::int64> (slot.getProperty (ids::effectInstanceId, 0)); }
} // namespace

// Tells which effect chain the present mode edits. kind carries an EffectChainTarget as a plain
// int, which callers cast back. Both outputs are written only when the result is true, so a caller
// must not use them after false.
bool PerformanceModeManager::fxTarget (int& kind, int& index) const
{
    if (currentMode == masterEffects)
    {
        kind = static_cast<int> (EffectChainTarget::master);
        index = 0;
        return true;
    }
    if (currentMode != padEffects || pads == nullptr)
        return false;
    const auto pad = pads->getSelectedPad();
    if (pad < 0 || pad >= numPads)
        return false;
    kind = static_cast<int> (EffectChainTarget::pad);
    // The chain is looked up by effectivePad's result, while recordFxGesture and commitFxGesture
    // compare the selected pad itself.
    index = effectivePad (pad);
    return true;
}

// Outside the two effect modes the call does nothing, so the stored slot stays as it was.
// Otherwise the fader values are reloaded before the callback runs, so that a listener reading
// them sees the new slot.
void PerformanceModeManager::selectFxSlot (int slot)
{
    if (currentMode != masterEffects && currentMode != padEffects)
        return;
    fxSlot = juce::jlimit (0, numSlots - 1, slot);
    fxParamFocus = 0;
    loadFaderValues();
    if (onFaderValuesReloaded)
        onFaderValuesReloaded();
}

// Only the sign of delta counts: 3 moves one slot up and -3 one slot down.
void PerformanceModeManager::stepFxSlot (int delta)
{
    if (currentMode != masterEffects && currentMode != padEffects)
        return;
    selectFxSlot (fxSlot + (delta < 0 ? -1 : 1));
}

/** The temporary effect that reads a slot's parameters: made once per effect type and
    instance, and loaded from the slot on every use, since the slot changes under it. */
struct PerformanceModeManager::FxProbe
{
    // The type key and instance id of the slot that the effect below was made for; probeSlot
    // compares both to decide whether it can be reused.
    juce::String typeKey;
    juce::int64 instanceId = 0;
    std::unique_ptr<Effect> effect;
};

// Returns the cached effect loaded with the current slot's state, or null without a controller,
// target, valid slot or creatable effect. The pointer belongs to fxProbe, and a later call for
// another type or instance replaces the effect, so don't keep it.
Effect* PerformanceModeManager::probeSlot (juce::ValueTree& slotOut) const
{
    int kind = 0;
    int index = 0;
    if (effects == nullptr || ! fxTarget (kind, index))
        return nullptr;
    slotOut = effects->slotTree (static_cast<EffectChainTarget> (kind), index, fxSlot);
    if (! slotOut.isValid())
        return nullptr;
    const auto key = slotOut.getProperty (ids::effectType).toString();
    const auto id = instanceIdOf (slotOut);
    if (fxProbe == nullptr)
        fxProbe = std::make_shared<FxProbe>();
    // A null effect also passes this test, so a type that could not be created is tried again on
    // the next call.
    if (fxProbe->effect == nullptr || fxProbe->typeKey != key || fxProbe->instanceId != id)
    {
        const auto type = effectCatalogue::typeForKey (key);
        fxProbe->effect = effectCatalogue::createEffect (type);
        fxProbe->typeKey = key;
        fxProbe->instanceId = id;
    }
    if (fxProbe->effect == nullptr)
        return nullptr;
    fxProbe->effect->loadState (slotOut);
    return fxProbe->effect.get();
}

// Maps a fader to what it controls: parameters first, then the sidechain if the effect uses one,
// then wet/dry. With three parameters and a sidechain, faders 0 to 2 are parameters, 3 is the
// sidechain, 4 is wet/dry and 5 to 7 give nothing. loadFxFaders must keep the same order.
std::optional<PerformanceModeManager::FxFader> PerformanceModeManager::resolveFxFader (int fader) const
{
    if (fader < 0 || fader >= numFaders)
        return std::nullopt;
    juce::ValueTree slot;
    auto* effect = probeSlot (slot);
    if (effect == nullptr)
        return std::nullopt;

    FxFader resolved;
    resolved.instanceId = instanceIdOf (slot);
    const auto count = static_cast<int> (effect->descriptors.size());
    if (fader < count)
    {
        // A disabled parameter keeps its fader position, so the ones after it do not shift, but
        // the fader can neither start a gesture nor send a value.
        if (! effect->isParamEnabled (fader))
            return std::nullopt;
        const auto& descriptor = effect->descriptors[static_cast<size_t> (fader)];
        resolved.kind = FxFader::parameter;
        resolved.paramId = descriptor.id;
        resolved.minValue = descriptor.minValue;
        resolved.maxValue = descriptor.maxValue;
        resolved.choices = descriptor.choices.size();
        return resolved;
    }
    auto next = count;
    if (effect->usesSidechain())
    {
        if (fader == next)
        {
            resolved.kind = FxFader::sidechain;
            return resolved;
        }
        ++next;
    }
    if (fader == next)
    {
        resolved.kind = FxFader::wetDry;
        return resolved;
    }
    return std::nullopt;
}

// Sends a move to the chain through the live setters while the fader is held; commitFxGesture
// makes the final set call on release.
void PerformanceModeManager::applyFxFader (int fader, int value)
{
    const auto resolved = resolveFxFader (fader);
    int kind = 0;
    int index = 0;
    if (! resolved.has_value() || ! fxTarget (kind, index))
        return;
    const auto target = static_cast<EffectChainTarget> (kind);
    // A reference, so snapping to a choice or a sidechain code below also moves the fader's stored
    // value.
    auto& stored = faderValues[static_cast<size_t> (fader)];
    if (resolved->kind == FxFader::sidechain)
    {
        // The source is chosen by the release; the fader shows the code it stands on.
        stored = sidechainFaderFromCode (sidechainCodeFromFader (value));
    }
    else if (resolved->kind == FxFader::wetDry)
    {
        effects->setWetDryLive (target, index, resolved->instanceId, static_cast<float> (value) / 127.0f);
    }
    else
    {
        auto parameter = resolved->minValue + (resolved->maxValue - resolved->minValue) * static_cast<float> (value) / 127.0f;
        // With a single choice, last would be 0 and the divisions below would fail, so that case
        // keeps the plain linear value.
        if (resolved->choices > 1)
        {
            const auto last = resolved->choices - 1;
            // Snaps to the nearest choice. With four choices, last is 3 and a value of 50 gives
            // 1.18, so choice 1; the parameter lands a third of the way up its range and the
            // stored fader value becomes 42.
            const auto choice = juce::jlimit (0, last, static_cast<int> (std::lround (last * value / 127.0)));
            parameter = resolved->minValue + (resolved->maxValue - resolved->minValue) * static_cast<float> (choice) / static_cast<float> (last);
            stored = juce::jlimit (0, 127, static_cast<int> (std::lround (choice / static_cast<double> (last) * 127.0)));
        }
        effects->setParamLive (target, index, resolved->instanceId, resolved->paramId, parameter);
    }
}

// Does the reverse of applyFxFader, turning the slot's state into 0..127 values. Everything is
// zeroed first, so faders with no role, or all of them when no effect is found, read 0.
void PerformanceModeManager::loadFxFaders()
{
    faderValues.fill (0);
    juce::ValueTree slot;
    const auto* effect = probeSlot (slot);
    if (effect == nullptr)
        return;
    // Declared outside the loop because it goes on to mark the next free fader for the sidechain
    // and wet/dry. An effect with eight or more parameters leaves room for neither.
    size_t i = 0;
    for (; i < effect->descriptors.size() && i < static_cast<size_t> (numFaders); ++i)
    {
        const auto& descriptor = effect->descriptors[i];
        const auto current = i < effect->values.size() ? effect->values[i].load() : 0.0f;
        const auto range = descriptor.maxValue - descriptor.minValue;
        // For a range of -12 to 12, a current value of 6 gives 18 / 24 * 127 = 95.25, so 95. An
        // empty range gives 0 and avoids dividing by zero.
        faderValues[i] = range > 0.0f ? juce::jlimit (0, 127, juce::roundToInt ((current - descriptor.minValue) / range * 127.0f)) : 0;
    }
    if (effect->usesSidechain() && i < static_cast<size_t> (numFaders))
        faderValues[i++] = sidechainFaderFromCode (sidechainCodeFromText (slot.getProperty (ids::sidechainSource).toString()));
    // A slot without a stored wet/dry counts as fully wet, which is 127.
    if (i < static_cast<size_t> (numFaders))
        faderValues[i] = juce::roundToInt (juce::jlimit (0.0f, 1.0f, static_cast<float> (slot.getProperty (ids::wetDry, 1.0f))) * 127.0f);
}

// Starts a gesture, and returns false with nothing recorded when the fader controls nothing.
bool PerformanceModeManager::recordFxGesture (int fader)
{
    const auto resolved = resolveFxFader (fader);
    if (! resolved.has_value())
        return false;
    Gesture g;
    g.fader = fader;
    g.mode = currentMode;
    // A resolved fader in the pad mode means fxTarget has already found a pad manager, so pads is
    // not null here. Master gestures carry -1.
    g.pad = currentMode == padEffects ? pads->getSelectedPad() : -1;
    g.effect = true;
    g.fx = *resolved;
    gesture = g;
    if (editHistory != nullptr)
    {
        const auto label = resolved->kind == FxFader::sidechain ? juce::String ("Set sidechain")
                                                                : (resolved->kind == FxFader::wetDry ? juce::String ("Set wet/dry") : "Set " + resolved->paramId);
        // A transaction someone else holds open is theirs: the edit joins it and leaves it open.
        if (! editHistory->isTransactionOpen())
        {
            editHistory->beginTransaction (label);
            fxTransactionOpen = true;
            // The serial lets resetGesture tell this transaction from a later one opened by
            // someone else.
            fxTransactionSerial = editHistory->getTransactionSerial();
        }
    }
    return true;
}

// Needs a recorded gesture, since it dereferences it unchecked. It works on a copy because
// resetGesture clears the member before the last use.
void PerformanceModeManager::commitFxGesture()
{
    const auto g = *gesture;
    int kind = 0;
    int index = 0;
    const auto resolved = resolveFxFader (g.fader);
    // The fader must still mean what it meant when grabbed: same mode, pad, effect instance, kind
    // and parameter. If the slot changed in mid-gesture, for instance, the final set call is
    // skipped so the value cannot land on another effect, but the transaction is still closed.
    const auto stillOwn = effects != nullptr && g.mode == currentMode && (g.mode != padEffects || pads->getSelectedPad() == g.pad)
                          && fxTarget (kind, index) && resolved.has_value() && resolved->instanceId == g.fx.instanceId
                          && resolved->kind == g.fx.kind && (g.fx.kind != FxFader::parameter || resolved->paramId == g.fx.paramId);
    if (stillOwn)
    {
        const auto target = static_cast<EffectChainTarget> (kind);
        const auto v = faderValues[static_cast<size_t> (g.fader)];
        if (g.fx.kind == FxFader::sidechain)
            effects->setSidechainSource (target, index, g.fx.instanceId, sidechainTextFromCode (sidechainCodeFromFader (v)));
        else if (g.fx.kind == FxFader::wetDry)
            effects->setWetDry (target, index, g.fx.instanceId, juce::jlimit (0.0f, 1.0f, static_cast<float> (v) / 127.0f));
        else
            effects->setParam (target, index, g.fx.instanceId, g.fx.paramId, g.fx.minValue + (g.fx.maxValue - g.fx.minValue) * static_cast<float> (v) / 127.0f);
    }
    // Comes after the set calls so that they fall inside the transaction.
    resetGesture();
    // For a parameter with choices, the faders are read back from the slot, so they show the value
    // the chain now holds.
    if (stillOwn && g.fx.kind == FxFader::parameter && g.fx.choices > 1)
    {
        loadFaderValues();
        if (onFaderValuesReloaded)
            onFaderValuesReloaded();
    }
}

// Drops the gesture and ends the transaction only if recordFxGesture opened it and it is still the
// open one. The flag is cleared as it is read, so a second call ends nothing.
void PerformanceModeManager::resetGesture()
{
    gesture.reset();
    if (! std::exchange (fxTransactionOpen, false))
        return;
    // Left open, the step would swallow every later edit under this gesture's name.
    if (editHistory != nullptr && editHistory->isTransactionOpen() && editHistory->getTransactionSerial() == fxTransactionSerial)
        editHistory->endTransaction();
}
} // namespace tulo
