/*
 * Keeps a fixed set of host parameters in step with the controls they drive. Slots hold a target
 * by identity and look the control up afresh for each use. A periodic call to sync carries host
 * changes to the controls first, then control changes to the host. Both directions share lastSent
 * and lastHost, which stop a value from echoing back. Loading a project suspends sync between
 * beginRestore and endRestore, with rebindAll setting the targets and refreshValues then bringing
 * the values in line.
 */
#include "processor/HostParamBridge.h"

#include "midi/ControlAddress.h"

#include <juce_events/juce_events.h>

#include <cmath>

namespace tulo
{
namespace
{
    const juce::String fixedInstance[2] { controlIds::masterId(), controlIds::appId() };
    const juce::String fixedKey[2] { "stripFader", "swing" };

    bool onMessageThread()
    {
        return juce::MessageManager::existsAndIsCurrentThread();
    }
} // namespace

HostParamBridge::HostParamBridge (juce::AudioProcessor& owner, HostControlLookup& lookup)
    : processor (owner),
      controls (lookup),
      clock ([]
             { return juce::Time::getMillisecondCounterHiRes() * 0.001; })
{
    // The two fixed slots are bound before the next loop, because controlForSlot reads the binding
    // to find their default values. mapSlot starts at slot 2, so these targets stay for good.
    for (int s = 0; s < 2; ++s)
    {
        slots[(size_t) s].bound = true;
        slots[(size_t) s].instanceId = fixedInstance[s];
        slots[(size_t) s].paramKey = fixedKey[s];
    }

    for (int s = 0; s < numSlots; ++s)
    {
        // Without a registered control, slot 0 starts at 64/127, about 0.504, and the others at 0.
        auto initial = 0.0f;
        if (s == 0)
            initial = 64.0f / 127.0f;
        if (s < 2)
            if (const auto* control = controlForSlot (s))
                initial = control->normalise (control->defaultValue);
        const auto kind = s == 0 ? HostSlotParameter::masterVolume : s == 1 ? HostSlotParameter::swing
                                                                            : HostSlotParameter::macro;
        // The processor takes ownership in addParameter, so the array keeps plain pointers. The
        // loop order also fixes the index under which each parameter is added.
        auto parameterObject = std::make_unique<HostSlotParameter> (HostSlotParameter::parameterIds()[s], HostSlotParameter::makeDisplayName (s), kind, initial);
        parameters[(size_t) s] = parameterObject.get();
        slots[(size_t) s].lastSent = slots[(size_t) s].lastHost = initial;
        processor.addParameter (parameterObject.release());
    }
}

// Closes open gestures through the parameters, so the processor that owns them must still hold
// them at this point.
HostParamBridge::~HostParamBridge()
{
    for (int s = 0; s < numSlots; ++s)
        endGesture (s);
}

// Macro 1 is pad 0's pitch, macro 32 pad 31's pitch, macro 33 pad 0's volume and macro 64 pad 31's
// volume.
HostSlotMappings HostParamBridge::defaultSlotMappings()
{
    HostSlotMappings mappings {};
    for (int n = 1; n <= numMacros; ++n)
    {
        auto& m = mappings[(size_t) n - 1];
        if (n <= 32)
            m = { controlIds::padId (n - 1), "pitch", 64.0f / 127.0f };
        else
            m = { controlIds::padId (n - 33), "volume", 1.0f };
    }
    return mappings;
}

// Looks at the text only, not at the registry, so mapSlot can hold a target whose control is not
// registered at the moment.
bool HostParamBridge::isAcceptableTarget (const juce::String& instanceId, const juce::String& paramKey)
{
    if (instanceId.isEmpty() || paramKey.isEmpty())
        return false;
    return instanceId != "app" || paramKey == "swing";
}

bool HostParamBridge::isValidTarget (const juce::String& instanceId, const juce::String& paramKey)
{
    if (! isAcceptableTarget (instanceId, paramKey))
        return false;
    const auto* control = controls.findControl (instanceId, paramKey);
    return control != nullptr && control->qualifies();
}

// The pointer lasts only until the next lookup, so callers use it at once and do not keep it in
// the slot.
const HostControl* HostParamBridge::controlForSlot (int slot)
{
    if (! juce::isPositiveAndBelow (slot, numSlots))
        return nullptr;
    const auto& s = slots[(size_t) slot];
    if (! s.bound)
        return nullptr;
    const auto* control = controls.findControl (s.instanceId, s.paramKey);
    return control != nullptr && control->qualifies() ? control : nullptr;
}

bool HostParamBridge::isBound (int slot) const
{
    return juce::isPositiveAndBelow (slot, numSlots) && slots[(size_t) slot].bound;
}

// The change count rises only when the value really differs, so writing the same value again is
// not seen as a change.
void HostParamBridge::setStoredValue (int slot, float x)
{
    auto& s = slots[(size_t) slot];
    if (s.storedValue != x)
    {
        s.storedValue = x;
        ++changeCount;
    }
}

// Setting both lastSent and lastHost makes x the new baseline, so the next sync sees no movement
// to pass on. The previous value is read first because the parameter is overwritten before the
// comparison.
void HostParamBridge::setFromMachine (int slot, float x, bool announce)
{
    auto& p = *parameters[(size_t) slot];
    const auto previous = p.getValue();
    p.setValueFromMachine (x);
    auto& s = slots[(size_t) slot];
    s.lastSent = s.lastHost = x;
    if (isMacroSlot (slot))
        setStoredValue (slot, x);
    if (announce && x != previous && onMessageThread())
        p.sendValueChangedMessageToListeners (x);
}

void HostParamBridge::endGesture (int slot)
{
    auto& s = slots[(size_t) slot];
    if (! s.gestureActive)
        return;
    // Cleared before the call out, so a listener that leads back here does not end the same
    // gesture twice.
    s.gestureActive = false;
    parameters[(size_t) slot]->endChangeGesture();
}

bool HostParamBridge::mapSlot (int macro, const juce::String& instanceId, const juce::String& paramKey, std::optional<float> value)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (macro < 1 || macro > numMacros)
        return false;
    // Two empty parts mean unmap, while a single empty part fails the check below and leaves the
    // slot untouched.
    const auto unmapping = instanceId.isEmpty() && paramKey.isEmpty();
    if (! unmapping && ! isAcceptableTarget (instanceId, paramKey))
        return false;

    // Macro 1 is slot 2, after the two fixed slots. A gesture begun for the old target is closed
    // before the target changes.
    const auto slot = macro + 1;
    auto& s = slots[(size_t) slot];
    endGesture (slot);

    s.bound = ! unmapping;
    s.instanceId = unmapping ? juce::String() : instanceId;
    s.paramKey = unmapping ? juce::String() : paramKey;
    s.live = false;
    // A host change still waiting was meant for the old target and must not reach the new control.
    parameters[(size_t) slot]->clearChangedByHost();

    // A qualifying control's current value wins over the value passed in; that one, or else the
    // stored value, counts only when no control is found.
    const auto* control = controlForSlot (slot);
    const auto v = control != nullptr ? control->normalise (control->getValue())
                                      : juce::jlimit (0.0f, 1.0f, value.value_or (s.storedValue));
    s.restValue = v;
    setFromMachine (slot, v, true);
    s.live = control != nullptr;
    refreshNames();
    return true;
}

// When several macros hold the same target, the lowest number is returned.
int HostParamBridge::slotHoldingTarget (const juce::String& instanceId, const juce::String& paramKey) const
{
    if (instanceId.isEmpty() || paramKey.isEmpty())
        return 0;
    for (int macro = 1; macro <= numMacros; ++macro)
    {
        const auto& s = slots[(size_t) macro + 1];
        if (s.bound && s.instanceId == instanceId && s.paramKey == paramKey)
            return macro;
    }
    return 0;
}

int HostParamBridge::slotState (int macro)
{
    if (macro < 1 || macro > numMacros || ! slots[(size_t) macro + 1].bound)
        return 0;
    return controlForSlot (macro + 1) != nullptr ? 1 : 2;
}

juce::String HostParamBridge::controlNameForSlot (int macro)
{
    if (macro < 1 || macro > numMacros)
        return {};
    const auto* control = controlForSlot (macro + 1);
    return control != nullptr ? control->name : juce::String();
}

juce::String HostParamBridge::mappingTextForSlot (int macro) const
{
    if (macro < 1 || macro > numMacros || ! slots[(size_t) macro + 1].bound)
        return {};
    const auto& s = slots[(size_t) macro + 1];
    return s.instanceId + "/" + s.paramKey;
}

// Unmapped macros are included with empty ids and their stored value. Macro 5, for example, is
// read from slots[6] and goes to mappings[4].
HostSlotMappings HostParamBridge::snapshotSlots() const
{
    HostSlotMappings mappings {};
    for (int macro = 1; macro <= numMacros; ++macro)
    {
        const auto& s = slots[(size_t) macro + 1];
        mappings[(size_t) macro - 1] = { s.instanceId, s.paramKey, s.storedValue };
    }
    return mappings;
}

std::array<float, HostParamBridge::numMacros> HostParamBridge::macroValues() const
{
    std::array<float, numMacros> values {};
    for (int macro = 1; macro <= numMacros; ++macro)
        values[(size_t) macro - 1] = slots[(size_t) macro + 1].storedValue;
    return values;
}

// Only the target and rest value change here. The parameter and stored value stay old until
// refreshValues runs, so a snapshot taken in between would pair new targets with old values.
void HostParamBridge::rebindAll (const HostSlotMappings& mappings)
{
    for (int macro = 1; macro <= numMacros; ++macro)
    {
        const auto& m = mappings[(size_t) macro - 1];
        auto& s = slots[(size_t) macro + 1];
        const auto bind = m.instanceId.isNotEmpty() && m.paramKey.isNotEmpty();
        s.bound = bind;
        s.instanceId = bind ? m.instanceId : juce::String();
        s.paramKey = bind ? m.paramKey : juce::String();
        s.restValue = juce::jlimit (0.0f, 1.0f, m.value);
        s.live = false;
    }
    refreshNames();
}

void HostParamBridge::refreshValues (bool notifyNow)
{
    for (int slot = 0; slot < numSlots; ++slot)
    {
        auto& s = slots[(size_t) slot];
        auto& p = *parameters[(size_t) slot];
        const auto* control = controlForSlot (slot);
        // The control's value comes first. Without one, a macro falls back to its rest value and a
        // fixed slot keeps what its parameter holds.
        const auto v = control != nullptr ? control->normalise (control->getValue())
                                          : (isMacroSlot (slot) ? s.restValue : p.getValue());
        const auto previous = p.getValue();
        p.setValueFromMachine (v);
        s.lastSent = s.lastHost = v;
        if (isMacroSlot (slot))
            setStoredValue (slot, v);
        s.live = control != nullptr;
        if (v != previous)
        {
            if (notifyNow && onMessageThread())
                p.sendValueChangedMessageToListeners (v);
            else
                s.deferredNotify.store (true);
        }
    }
    refreshNames();
}

// The exchange lets each held notice go out once, even if two threads flush together. The value
// sent is the one at flush time, not the one when it was held.
void HostParamBridge::flushDeferredNotifications()
{
    for (int slot = 0; slot < numSlots; ++slot)
        if (slots[(size_t) slot].deferredNotify.exchange (false))
            parameters[(size_t) slot]->sendValueChangedMessageToListeners (parameters[(size_t) slot]->getValue());
}

// Only the step from depth 0 to 1 suspends, and only the step back from 1 to 0 in endRestore
// resumes.
void HostParamBridge::beginRestore()
{
    if (restoreDepth++ > 0)
        return;
    suspended = true;
    for (auto* p : parameters)
        p->setAcceptsHostChanges (false);
    if (bulkLoadBegin)
        bulkLoadBegin();
}

void HostParamBridge::endRestore()
{
    jassert (restoreDepth > 0);
    if (restoreDepth == 0 || --restoreDepth > 0)
        return;
    // The changed mark is cleared before host changes are accepted again; the other way round, a
    // fresh edit arriving between the two calls would be lost.
    for (auto* p : parameters)
    {
        p->clearChangedByHost();
        p->setAcceptsHostChanges (true);
    }
    suspended = false;
}

void HostParamBridge::refreshNames()
{
    auto changed = false;
    for (int slot = 0; slot < numSlots; ++slot)
    {
        const auto* control = controlForSlot (slot);
        // Records whether the name was built with a control present; sync compares this with live
        // to notice controls that come or go.
        namesBuiltForLive[(size_t) slot] = control != nullptr;
        const auto named = isMacroSlot (slot) && control != nullptr && control->name.isNotEmpty();
        // A named macro is "M<n>: <control>", and "M<n>" where a host has little room.
        const auto shortName = named ? "M" + juce::String (slot - 1) : HostSlotParameter::makeDisplayName (slot);
        const auto name = named ? shortName + ": " + control->name : shortName;
        // The call stands before the "or" on purpose: with changed first, short-circuiting would
        // skip every slot after the first that changed.
        changed = parameters[(size_t) slot]->setDisplayStrings (name, shortName) || changed;
    }
    if (changed)
        namesDirty = true;
}

void HostParamBridge::sync()
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (suspended)
        return;

    // Host to machine.
    for (int slot = 0; slot < numSlots; ++slot)
    {
        auto& p = *parameters[(size_t) slot];
        if (! p.takeChangedByHost())
            continue;
        auto& s = slots[(size_t) slot];
        const auto d = p.getValue();
        // An unmapped macro has no control to move, so it simply holds the host's value.
        if (! s.bound)
        {
            if (isMacroSlot (slot))
                setStoredValue (slot, d);
            continue;
        }
        const auto* control = controlForSlot (slot);
        if (control == nullptr)
        {
            s.live = false;
            continue;
        }
        // Triggers and momentary controls react to crossing 0.5, judged against the previous host
        // value. Going from 0.2 to 0.7 fires, 0.7 to 0.9 does not, and a trigger needs a drop
        // below 0.5 before it fires again.
        const auto c = s.lastHost;
        switch (control->kind)
        {
            case HostControlKind::trigger:
                if (c < 0.5f && d >= 0.5f)
                    control->setValue (control->maxValue);
                break;
            case HostControlKind::momentary:
                if (c < 0.5f && d >= 0.5f)
                    control->setValue (control->maxValue);
                else if (c >= 0.5f && d < 0.5f)
                    control->setValue (control->minValue);
                break;
            case HostControlKind::toggle:
                control->setValue (d >= 0.5f ? control->maxValue : control->minValue);
                break;
            case HostControlKind::continuous:
                control->setValue (control->denormalise (d));
                break;
        }
        s.lastHost = d;
        // Reads the control back because it may round. If 0.5 over a 0..127 range lands on 64,
        // lastSent becomes about 0.504, so the pass below finds no difference and does not push
        // against the host's automation.
        s.lastSent = control->normalise (control->getValue());
        if (isMacroSlot (slot))
            setStoredValue (slot, s.lastSent);
        s.live = true;
    }

    // Machine to host.
    const auto pushTime = now();
    for (int slot = 0; slot < numSlots; ++slot)
    {
        auto& s = slots[(size_t) slot];
        const auto* control = controlForSlot (slot);
        if (control == nullptr)
        {
            s.live = false;
            continue;
        }
        const auto g = control->normalise (control->getValue());
        // A control that has just appeared only sets the baseline; movement after this point is
        // what gets pushed.
        if (! s.live)
        {
            s.lastSent = s.lastHost = g;
            if (isMacroSlot (slot))
                setStoredValue (slot, g);
            s.live = true;
            continue;
        }
        if (std::abs (g - s.lastSent) > 0.000001f)
        {
            auto& p = *parameters[(size_t) slot];
            // One gesture spans a run of moves, each restarting the hold time. With moves at 0.00
            // and 0.10 s it ends at the first sync from 0.25 s on.
            if (! s.gestureActive)
            {
                s.gestureActive = true;
                p.beginChangeGesture();
            }
            p.setValueFromMachine (g);
            p.sendValueChangedMessageToListeners (g);
            s.lastSent = g;
            if (isMacroSlot (slot))
                setStoredValue (slot, g);
            s.gestureTime = pushTime;
        }
    }
    const auto later = now();
    // Covers every slot, so a gesture also closes when its control has vanished and the loop above
    // skipped it.
    for (int slot = 0; slot < numSlots; ++slot)
        if (slots[(size_t) slot].gestureActive && later - slots[(size_t) slot].gestureTime >= gestureHoldSeconds)
            endGesture (slot);

    // One mismatch is enough, since refreshNames rebuilds all slots.
    for (int slot = 0; slot < numSlots; ++slot)
        if (namesBuiltForLive[(size_t) slot] != slots[(size_t) slot].live)
        {
            refreshNames();
            break;
        }

    // While a state operation runs, the flag stays set and a later sync sends the update.
    if (namesDirty && ! suspended && stateOperationDepth.load() == 0)
    {
        namesDirty = false;
        processor.updateHostDisplay (juce::AudioProcessor::ChangeDetails().withParameterInfoChanged (true));
    }
}
} // namespace tulo
