/*
 * While a target is being learned, each incoming message passes through handleLearnMessage, which
 * either commits it through buildCommit and commitLearned or holds it back to watch for an
 * encoder. A commit carries the old slot content and the target's other bindings, so the
 * callback's receiver has what it needs to store the change. If the slot already drives a
 * different control, the commit waits in the conflict until acceptConflict, cancelLearn or a new
 * beginLearn. Callbacks that end a learn run after the state has returned to idle.
 */
#include "midi/MidiLearnController.h"

#include "midi/MidiRouter.h"

namespace tulo
{
namespace
{
    // Steps up arrive as 1 to 15 and steps down as 113 to 127, which stand for -15 to -1 in seven
    // bits.
    bool isTwosComplementStep (int v) noexcept { return (v >= 1 && v <= 15) || (v >= 113 && v <= 127); }
    // Steps are counted from 64: 65 is one up, 63 one down, and 64 itself is no movement. This
    // range does not overlap the two's complement one, so the first value already tells which
    // encoding is possible.
    bool isBinaryOffsetStep (int v) noexcept { return v >= 49 && v <= 79 && v != 64; }
    bool isRelativeShaped (int v) noexcept { return isTwosComplementStep (v) || isBinaryOffsetStep (v); }

    constexpr auto noteClass = static_cast<std::uint8_t> (MessageClass::note);
    constexpr auto controlChangeClass = static_cast<std::uint8_t> (MessageClass::controlChange);

    // Leaves the value and the note-on flag out, so successive movements of one knob compare
    // equal.
    bool sameAddress (const LearnMessage& a, const LearnMessage& b) noexcept
    {
        return a.port == b.port && a.messageClass == b.messageClass && a.channel == b.channel && a.number == b.number;
    }
} // namespace

MidiLearnController::MidiLearnController (MidiRouter& routerToUse, ControlRegistry& registryToUse)
    : router (routerToUse), registry (registryToUse)
{
}

bool MidiLearnController::beginLearn (const ControlAddress& newTarget)
{
    if (! newTarget.isValid())
        return false;
    target = newTarget;
    removeOthers = true;
    // A conflict still waiting from an earlier learn is dropped here, without a commit.
    conflict.reset();
    clearDetection();
    state = State::learning;
    return true;
}

void MidiLearnController::cancelLearn()
{
    target = {};
    removeOthers = false;
    conflict.reset();
    clearDetection();
    state = State::idle;
}

bool MidiLearnController::acceptConflict()
{
    if (state != State::conflictPending || ! conflict.has_value())
        return false;
    // The copy is needed because the commit lives inside the conflict that is reset next. The
    // state is idle before the callback runs, so a learn the callback starts is not wiped out
    // afterwards.
    const auto commit = conflict->commit;
    target = {};
    conflict.reset();
    state = State::idle;
    if (onCommit)
        onCommit (commit);
    return true;
}

void MidiLearnController::clearDetection()
{
    detectionPending = false;
    detectionMessage = {};
    // No controller value is negative, so -1 never equals a received one.
    lastValue = -1;
    distinctValues = 0;
    encodingHint = 0;
}

void MidiLearnController::finishIdle()
{
    target = {};
    conflict.reset();
    state = State::idle;
}

// The exact address is tried first; the lookup by stable identity is the fallback for an address
// that finds no control directly.
const ControlDescriptor* MidiLearnController::findTargetControl (const ControlAddress& address) const
{
    if (const auto* control = registry.findControl (address))
        return control;
    return registry.findByStableIdentity (address);
}

std::vector<LearnMessage> MidiLearnController::bindingsForTarget (const ControlAddress& wanted) const
{
    std::vector<LearnMessage> found;
    if (! wanted.isValid())
        return found;

    const auto& routing = router.snapshot();
    const auto add = [&found] (int port, int cls, int channel, int number)
    {
        LearnMessage address;
        address.port = port;
        address.messageClass = static_cast<std::uint8_t> (cls);
        address.channel = channel;
        address.number = number;
        address.isNoteOn = static_cast<MessageClass> (cls) == MessageClass::note;
        address.value = -1;
        found.push_back (address);
    };

    // Every view's assign labels ask this for each of their controls: the published table's
    // index answers without walking all of its slots (the same slots, in the same order).
    if (routing.indexed)
    {
        // An address without an id cannot be bound, so the list stays empty.
        if (const auto id = registry.findIdForAddress (wanted); id != 0)
            for (const auto& at : routing.addressesOf (id))
                if (routing.binding (static_cast<MessageClass> (at.messageClass), at.channel, at.number, at.port).isPresent())
                    add (at.port, at.messageClass, at.channel, at.number);
        return found;
    }

    // A table without an index is searched slot by slot. Notes and controllers have a slot per
    // number, the other classes a single one at number 0.
    for (int port = 0; port < midiPorts::numPorts; ++port)
        for (int cls = 0; cls < midiPorts::numMessageClasses; ++cls)
        {
            const auto messageClass = static_cast<MessageClass> (cls);
            const auto numbers = cls <= static_cast<int> (MessageClass::controlChange) ? midiPorts::numNumbers : 1;
            for (int channel = 1; channel <= midiPorts::numChannels; ++channel)
                for (int number = 0; number < numbers; ++number)
                {
                    const auto& entry = routing.binding (messageClass, channel, number, port);
                    if (entry.isPresent() && entry.handle != 0 && registry.addressForId (entry.handle) == wanted)
                        add (port, cls, channel, number);
                }
        }
    return found;
}

std::optional<MidiLearnController::LearnCommit> MidiLearnController::buildCommit (const LearnMessage& message,
                                                                                  const ControlAddress& forTarget)
{
    // Checked before the handle is requested, so that no handle is issued for a control that does
    // not exist.
    const auto* control = findTargetControl (forTarget);
    if (control == nullptr)
        return {};
    const auto handle = registry.idForAddress (forTarget);
    if (handle == 0)
        return {};
    // The handle was just issued: the registry may have moved the descriptor.
    control = findTargetControl (forTarget);
    if (control == nullptr)
        return {};

    LearnCommit commit;
    commit.message = message;
    commit.target = forTarget;
    commit.newEntry = control->defaultBindingEntry (handle);
    // A control that accepts relative input gets its encoding from this one value: 65 lies within
    // 48 to 80 and selects binary offset, while 1 or 127 selects two's complement.
    if (control->acceptsRelative && control->kind == ControlKind::continuous && message.messageClass == controlChangeClass)
    {
        commit.newEntry.mode = static_cast<std::uint8_t> (BindingMode::relative);
        commit.newEntry.encoding = static_cast<std::uint8_t> (message.value >= 48 && message.value <= 80
                                                                  ? RelativeEncoding::binaryOffset
                                                                  : RelativeEncoding::twosComplement);
    }
    commit.previousEntry = router.snapshot().binding (static_cast<MessageClass> (message.messageClass), message.channel,
                                                      message.number, message.port);
    // The list can include the learned address itself, when that already drives the target.
    commit.otherBindings = bindingsForTarget (forTarget);
    commit.removeOthers = removeOthers;
    return commit;
}

// True means the message is used up, whether it was committed or is now waiting as a conflict.
// False means the target could not be resolved; the learn is then cancelled.
bool MidiLearnController::commitLearned (const LearnMessage& message, std::optional<RelativeEncoding> encoding)
{
    auto commit = buildCommit (message, target);
    if (! commit.has_value())
    {
        cancelLearn();
        return false;
    }
    // An encoding found by watching several messages overrides the mode that buildCommit chose.
    if (encoding.has_value())
    {
        commit->newEntry.mode = static_cast<std::uint8_t> (BindingMode::relative);
        commit->newEntry.encoding = static_cast<std::uint8_t> (*encoding);
    }

    const auto& previous = commit->previousEntry;
    // An empty slot, or one that already drives this target, displaces nothing and is committed at
    // once.
    if (! previous.isPresent() || registry.addressForId (previous.handle) == target)
    {
        finishIdle();
        if (onCommit)
            onCommit (*commit);
        return true;
    }

    LearnConflict pendingConflict;
    pendingConflict.message = message;
    // The existing target has to be read before the commit is moved below, because previous refers
    // to an entry inside that commit.
    pendingConflict.existingTarget = registry.addressForId (previous.handle);
    pendingConflict.newTarget = target;
    pendingConflict.commit = std::move (*commit);
    conflict = pendingConflict;
    // From here on incoming messages are not consumed, so the bindings act normally while the user
    // decides.
    state = State::conflictPending;
    if (onConflict)
        onConflict (*conflict);
    return true;
}

bool MidiLearnController::handleLearnMessage (const LearnMessage& m)
{
    if (state != State::learning)
        return false;

    if (m.messageClass == noteClass)
    {
        // A note-off is neither learned nor consumed, so releasing a key cannot finish a learn.
        if (! m.isNoteOn)
            return false;
        const auto* control = findTargetControl (target);
        if (control != nullptr && control->companionTarget.isValid()
            && registry.findByStableIdentity (control->companionTarget) != nullptr)
        {
            // A touch note belongs to the companion; learning goes on for the control itself.
            const auto companion = control->companionTarget;
            // The companion was copied because this call may issue a handle and move the
            // descriptor it came from. The state stays learning, and a controller under
            // observation stays so too.
            if (const auto commit = buildCommit (m, companion))
            {
                const auto drivesCompanion = commit->previousEntry.isPresent()
                                             && registry.addressForId (commit->previousEntry.handle) == companion;
                // Repeated touches arrive here again; once the note drives the companion they
                // cause no further commit.
                if (! drivesCompanion && onCommit)
                    onCommit (*commit);
            }
            return true;
        }
    }

    if (detectionPending)
    {
        // Another control moved before the pattern was clear. The first message is committed
        // without a detected encoding, and the new one is left to the bindings.
        if (! sameAddress (m, detectionMessage))
        {
            const auto first = detectionMessage;
            clearDetection();
            commitLearned (first, std::nullopt);
            return false;
        }

        const auto v = m.value;
        const auto hint = encodingHint;
        const auto shaped = hint == 0 ? isTwosComplementStep (v) : isBinaryOffsetStep (v);
        std::optional<bool> relative;
        if (! shaped)
            relative = false;
        else if (v == lastValue || (hint == 0 && (v < 16) != (lastValue < 16)))
            relative = true;
        else
        {
            lastValue = v;
            // Five values in a row, each different from the one before, count as an absolute knob:
            // 1, 2, 3, 4, 5 is decided on the fifth message. Until then the messages are consumed
            // without a commit.
            if (++distinctValues < 5)
                return true;
            relative = false;
        }

        // Copied first, since clearing the detection also resets the stored message.
        const auto first = detectionMessage;
        clearDetection();
        if (*relative)
            commitLearned (first, hint == 2 ? RelativeEncoding::binaryOffset : RelativeEncoding::twosComplement);
        else
            commitLearned (first, std::nullopt);
        return true;
    }

    if (m.messageClass == controlChangeClass)
    {
        const auto* control = findTargetControl (target);
        if (control != nullptr && control->kind == ControlKind::continuous && ! control->acceptsRelative
            && isRelativeShaped (m.value))
        {
            // An absolute knob may also send such a value, so nothing is committed until later
            // messages settle it.
            detectionPending = true;
            detectionMessage = m;
            lastValue = m.value;
            distinctValues = 1;
            encodingHint = isBinaryOffsetStep (m.value) ? 2 : 0;
            return true;
        }
    }

    return commitLearned (m, std::nullopt);
}
} // namespace tulo
