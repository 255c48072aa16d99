/*
 * Runs assign mode, in which a picked control is either learned for a MIDI message or mapped to a
 * macro slot. Without a macro slot open, selectTarget() starts a learn, whose outcome comes back
 * through the editor's assign listener. With one open through beginMacroAssign(), selectTarget()
 * maps the control at once, then a timer closes the macro assign and restores the earlier mode.
 * The generation counter rises whenever a macro assign starts, maps or ends, so a close scheduled
 * for an older one does nothing.
 */
#include "edit/MidiAssignController.h"

#include "edit/MidiMappingEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>

namespace tulo
{
MidiAssignController::MidiAssignController (MidiLearnController& learnToUse, MidiMappingEditor& editorToUse, ControlRegistry& registryToUse)
    : learn (learnToUse), editor (editorToUse), registry (registryToUse)
{
    registry.addListener (&registryListener);
    learnListenerId = editor.addAssignListener ([this] (const MidiLearnController::LearnCommit& commit, bool success)
                                                { describeLearnResult (commit.target, commit.message.port, messageClassName (commit.message), success); });
    // The callback captures this, so the destructor clears it, just as it removes the assign
    // listener by its id.
    learn.onConflict = [this] (const MidiLearnController::LearnConflict& conflict)
    { onLearnConflict (conflict); };
}

MidiAssignController::~MidiAssignController()
{
    // The timer goes first because its callback uses this object.
    closeTimer.stopTimer();
    editor.removeAssignListener (learnListenerId);
    registry.removeListener (&registryListener);
    learn.onConflict = nullptr;
    listeners.clear();
    liveness.reset();
}

void MidiAssignController::setMacroMapper (MacroSlots* bridge, MacroMapper mapper)
{
    macroSlots = bridge;
    macroMapper = std::move (mapper);
    if (bridge == nullptr)
    {
        // Ends a macro assign in progress and makes its scheduled close stale.
        ++generation;
        macroSlot = 0;
        macroClosing = false;
    }
}

// Turning the mode on during a macro assign changes nothing, as the mode is on already. Turning it
// off then ends the macro assign too, without going back to the saved mode.
void MidiAssignController::setAssignMode (bool on)
{
    if (on || (macroSlot == 0 && ! macroClosing))
    {
        if (assignMode == on)
            return;
        assignMode = on;
        if (! on)
            learn.cancelLearn();
    }
    else
    {
        ++generation;
        macroSlot = 0;
        macroClosing = false;
        if (std::exchange (assignMode, false))
            learn.cancelLearn();
    }
    notifyListeners();
}

void MidiAssignController::beginMacroAssign (int slot)
{
    if (slot < 1 || slot > numMacros)
        return;
    // Saved only for the first of several macro assigns in a row. With the mode off, opening slot
    // 2 and then slot 3 must still end with it off; saving again at slot 3 would record the mode
    // that slot 2 switched on.
    if (macroSlot == 0 && ! macroClosing)
        savedAssignMode = assignMode;
    ++generation;
    macroClosing = false;
    macroSlot = slot;
    learn.cancelLearn();
    assignMode = true;
    notifyListeners();
}

void MidiAssignController::restoreSavedMode()
{
    assignMode = savedAssignMode;
    if (! assignMode)
        learn.cancelLearn();
}

// Does at once what the close timer would do later, and also drops a slot still waiting for a
// target.
void MidiAssignController::flushPending()
{
    if (macroSlot == 0 && ! macroClosing)
        return;
    ++generation;
    macroSlot = 0;
    macroClosing = false;
    restoreSavedMode();
    notifyListeners();
}

bool MidiAssignController::selectTarget (const ControlAddress& target)
{
    // The mapping is done and only the close is pending, so a further pick is swallowed instead of
    // starting a learn.
    if (macroClosing)
        return true;
    if (macroSlot == 0)
    {
        if (learn.beginLearn (target))
            notifyListeners();
        return true;
    }

    const auto n = macroSlot;
    const auto name = "Macro " + juce::String (n);
    // Macros are mapped by instance id and parameter key, so a positional slot is first turned
    // into the control it now stands for.
    const auto resolved = target.kind == ControlAddress::Kind::positionalSlot ? registry.resolveAddress (target) : target;

    if (macroSlots == nullptr || ! macroMapper)
    {
        notifyResult (name + ": map failed", false);
        return true;
    }

    const auto* control = registry.findByStableIdentity (resolved);
    // A control must be acceptable to the macro slots and be both readable and writable. Returning
    // false leaves the slot open, so another control can be picked.
    if (resolved.kind != ControlAddress::Kind::stableIdentity || resolved.instanceId.isEmpty() || resolved.paramKey.isEmpty()
        || ! macroSlots->isAcceptableTarget (resolved.instanceId, resolved.paramKey) || control == nullptr || ! control->setValue
        || ! control->getValue)
        return false;

    const auto previous = macroSlots->slotHoldingTarget (resolved.instanceId, resolved.paramKey);
    // A target already on this slot counts as success without calling the mapper. One taken from
    // another slot is named in the text: moving Cutoff from Macro 3 to Macro 5 gives "Macro 5 <-
    // Cutoff (was Macro 3)".
    if (previous == n || macroMapper (n, resolved.instanceId, resolved.paramKey))
    {
        auto text = name + " <- " + labelOf (resolved);
        if (previous != 0 && previous != n)
            text << " (was Macro " << previous << ")";
        macroSlot = 0;
        // Assign mode stays on until the close, so the gesture that picked the control can end
        // first.
        macroClosing = true;
        closeDeadlineMs = juce::Time::getMillisecondCounterHiRes() + holdLimitMs;
        // Taken before the listeners are told: if one of them starts or ends a macro assign, the
        // number is outdated and the close below has no effect.
        const auto scheduled = ++generation;
        notifyListeners();
        notifyResult (text, true);
        scheduleMacroClose (scheduled);
        return true;
    }

    // The slot stays open after a failed mapping, so the user can try again.
    notifyResult (name + ": map failed", false);
    return true;
}

void MidiAssignController::scheduleMacroClose (int scheduled)
{
    closeTimer.onFire = [this, scheduled]
    { checkMacroClose (scheduled); };
    closeTimer.startTimer (closeDelayMs);
}

void MidiAssignController::checkMacroClose (int scheduled)
{
    if (scheduled != generation || ! macroClosing)
        return;
    // While the pointer is held the close is put off by another delay, but not past the deadline,
    // so a pointer that never reports its release cannot keep the mode on.
    if (isPointerHeld() && juce::Time::getMillisecondCounterHiRes() < closeDeadlineMs)
    {
        scheduleMacroClose (scheduled);
        return;
    }
    macroClosing = false;
    ++generation;
    restoreSavedMode();
    notifyListeners();
}

bool MidiAssignController::isPointerHeld() const
{
    // A set callback replaces the desktop's own count of dragging pointers.
    if (pointerHeld)
        return pointerHeld();
    return juce::Desktop::getInstance().getNumDraggingMouseSources() > 0;
}

bool MidiAssignController::beginLearnFor (const ControlAddress& target)
{
    if (! learn.beginLearn (target))
        return false;
    notifyListeners();
    return true;
}

void MidiAssignController::cancel()
{
    learn.cancelLearn();
    notifyListeners();
}

juce::String MidiAssignController::labelOf (const ControlAddress& target) const
{
    const auto* control = registry.findControl (target);
    // Tries the address as given, then as a stable identity, and falls back to the address text
    // when neither finds a control.
    if (control == nullptr)
        control = registry.findByStableIdentity (target);
    return control != nullptr ? control->name : target.toString();
}

void MidiAssignController::describeLearnResult (const ControlAddress& target, int port, const juce::String& messageText, bool success)
{
    const auto label = labelOf (target);
    // Taken and cleared even when the learn failed, so an old label cannot show up in a later
    // result.
    const auto movedFrom = std::exchange (movedFromLabel, {});
    juce::String text;
    if (success)
    {
        text << label << " <- " << messageText << " (" << portLabel (port) << ")";
        if (movedFrom.isNotEmpty())
            text << ", moved from " << movedFrom;
    }
    else
    {
        text << "Assign failed: " << label;
    }
    notifyResult (text, success);
}

void MidiAssignController::onLearnConflict (const MidiLearnController::LearnConflict& conflict)
{
    // Set before the conflict is accepted, so that a result reported during that call already
    // finds the label. A refused acceptance clears it again.
    movedFromLabel = labelOf (conflict.existingTarget);
    if (! learn.acceptConflict())
        movedFromLabel = {};
}

juce::String MidiAssignController::messageClassName (const LearnMessage& message)
{
    switch (static_cast<MessageClass> (message.messageClass))
    {
        case MessageClass::note:
            return juce::String (message.number);
        case MessageClass::controlChange:
            return "CC " + juce::String (message.number);
        case MessageClass::programChange:
            return "Program";
        case MessageClass::channelPressure:
            return "Pressure";
        case MessageClass::pitchBend:
            return "Pitch Bend";
    }
    // Reached by a class value that matches no case, since the value is cast from the message
    // unchecked.
    return "?";
}

juce::String MidiAssignController::describeBindings (const ControlAddress& target) const
{
    const auto bindings = learn.bindingsForTarget (target);
    if (bindings.empty())
        return "unbound";
    // Shows the first binding and the number of others: three bindings led by controller 7 read
    // "CC 7 +2".
    auto text = messageClassName (bindings.front());
    if (bindings.size() >= 2)
        text << " +" << static_cast<int> (bindings.size() - 1);
    return text;
}

bool MidiAssignController::hasBindings (const ControlAddress& target) const
{
    return ! learn.bindingsForTarget (target).empty();
}

bool MidiAssignController::isLearningTarget (const ControlAddress& target) const
{
    // Any state but idle counts as learning.
    return learn.getState() != MidiLearnController::State::idle && learn.getTarget() == target;
}

bool MidiAssignController::isRegistered (const ControlAddress& target) const
{
    return registry.findControl (target) != nullptr;
}

bool MidiAssignController::isTargetOf (const ControlAddress& slot, const ControlAddress& other) const
{
    const auto resolved = registry.resolveAddress (slot);
    // The validity check keeps a slot that resolves to nothing from matching an equally invalid
    // address.
    return resolved.isValid() && resolved == other;
}

juce::String MidiAssignController::portLabel (int port) const
{
    if (portLabelProvider)
        if (auto text = portLabelProvider (port); text.isNotEmpty())
            return text;
    return port == 0 ? juce::String ("Host") : "Slot " + juce::String (port);
}

bool MidiAssignController::clearBindingsOf (const ControlAddress& target)
{
    // Bindings cannot be cleared during a macro assign or before it has closed.
    if (macroSlot != 0 || macroClosing)
        return false;
    return editor.clearBindingsForTarget (target);
}

void MidiAssignController::addListener (Listener* listener)
{
    if (listener != nullptr && std::find (listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back (listener);
}

void MidiAssignController::removeListener (Listener* listener)
{
    listeners.erase (std::remove (listeners.begin(), listeners.end(), listener), listeners.end());
}

void MidiAssignController::notifyListeners()
{
    // While a hold is on, any number of changes leave just one flag behind.
    if (notificationHolds > 0)
    {
        notificationHeld = true;
        return;
    }
    // Walks a copy, so listeners may add or remove themselves during the call. The check against
    // the live list skips those removed meanwhile, whose pointers may no longer be valid.
    const auto copy = listeners;
    for (auto* listener : copy)
        if (std::find (listeners.begin(), listeners.end(), listener) != listeners.end())
            listener->midiAssignStateChanged();
}

// Unlike state changes, results are not held back, as each carries its own text.
void MidiAssignController::notifyResult (const juce::String& text, bool success)
{
    const auto copy = listeners;
    for (auto* listener : copy)
        if (std::find (listeners.begin(), listeners.end(), listener) != listeners.end())
            listener->midiAssignResult (text, success);
}
} // namespace tulo
