/*
 * Carries out every kind of hit edit on a segment through one command class. A factory stores the
 * kind with either a single old and new hit or lists of hits; perform and undo both call apply,
 * which turns the kind into an operation and runs it forwards or backwards. Hits are matched by
 * event id, so the stored hits must carry the ids used in the segment. Removals also record
 * positions in removedAt, which the following undo reads to rebuild the order.
 */
#include "edit/SequenceEditCommand.h"

#include "edit/SegmentLookup.h"
#include "state/Identifiers.h"
#include "state/MachineCounts.h"

#include <array>
#include <cmath>

namespace tulo
{
namespace
{
    using Kind = SequenceEditCommand::Kind;
    using Hits = SequenceEditCommand::Hits;

    // Indexed by the number given to labelFor, so moving an entry changes the text for that kind.
    // Entries 3 and 4 share a text on purpose of the index: both numbers need an entry.
    constexpr std::array<const char*, 14> labels {
        "Add Hit",
        "Delete Hit",
        "Move Hit",
        "Set Velocity",
        "Set Velocity",
        "Clear Pad Row",
        "Nudge Hit",
        "Set Gate Length",
        "Set Pitch",
        "Clear Segment",
        "Draw Notes",
        "Erase",
        "Trim Event Start",
        "Delete Notes",
    };

    /** What a kind does to the segment when performed; undo does the opposite. */
    enum class Operation
    {
        addOne,
        removeOne,
        updateOne,
        addList,
        removeList,
        updateList,
    };

    Operation operationOf (Kind kind)
    {
        // There is no default case, so a compiler can warn when a new kind is not listed. The
        // kinds that change one hit leave the switch and reach the return below it.
        switch (kind)
        {
            case Kind::addHit: return Operation::addOne;
            case Kind::deleteHit: return Operation::removeOne;
            case Kind::setVelocities: return Operation::updateList;
            case Kind::drawNotes: return Operation::addList;
            case Kind::clearPadRow:
            case Kind::clearSegment:
            case Kind::erase:
            case Kind::deleteNotes: return Operation::removeList;
            case Kind::moveHit:
            case Kind::setVelocity:
            case Kind::nudgeHit:
            case Kind::setGateLength:
            case Kind::setPitch:
            case Kind::trimEventStart: break;
        }

        return Operation::updateOne;
    }

    /** The pad all hits share; −1 when there are none or they differ. */
    int sharedPad (const Hits& hits)
    {
        if (hits.empty())
            return -1;

        const auto pad = hits.front().eventPad;
        for (const auto& hit : hits)
            if (hit.eventPad != pad)
                return -1;

        return pad;
    }

    // Child index of the first event node with this id, or −1 if there is none. A node without an
    // id reads as −1.
    int positionOf (const SegmentModel& segment, int eventId)
    {
        const auto& events = segment.getEventsTree();
        for (int i = 0; i < events.getNumChildren(); ++i)
            if (static_cast<int> (events.getChild (i).getProperty (ids::eventId, -1)) == eventId)
                return i;

        return -1;
    }

    void updateAll (SegmentModel& segment, const Hits& hits)
    {
        // Each hit is found by its own id, so the before and after lists must hold the same ids
        // for undo to reverse the edit.
        for (const auto& hit : hits)
            segment.updateEventById (hit.eventId, hit);
    }
} // namespace

SequenceEditCommand::SequenceEditCommand (Kind k, SequencerModel* model, int segmentNumber)
    : kind (k), sequencer (model), segment (segmentNumber)
{
}

//==============================================================================
std::unique_ptr<SequenceEditCommand> SequenceEditCommand::createSingle (Kind kind, SequencerModel* sequencer, int segment,
                                                                        const SequencerEvent& oldHit, const SequencerEvent& newHit)
{
    // The constructor is called through new because std::make_unique has no access to it if it is
    // not public.
    std::unique_ptr<SequenceEditCommand> command (new SequenceEditCommand (kind, sequencer, segment));
    command->oldHit = oldHit;
    command->newHit = newHit;
    return command;
}

std::unique_ptr<SequenceEditCommand> SequenceEditCommand::createAddHit (SequencerModel* sequencer, int segment, const SequencerEvent& newHit)
{
    // Only the new hit is stored: perform adds it and undo removes it by its id.
    std::unique_ptr<SequenceEditCommand> command (new SequenceEditCommand (Kind::addHit, sequencer, segment));
    command->newHit = newHit;
    return command;
}

std::unique_ptr<SequenceEditCommand> SequenceEditCommand::createDeleteHit (SequencerModel* sequencer, int segment, const SequencerEvent& oldHit)
{
    std::unique_ptr<SequenceEditCommand> command (new SequenceEditCommand (Kind::deleteHit, sequencer, segment));
    // The whole hit is kept, not just its id, because undo has to build the event again from it.
    command->oldHit = oldHit;
    return command;
}

std::unique_ptr<SequenceEditCommand> SequenceEditCommand::createWithLists (Kind kind, SequencerModel* sequencer, int segment,
                                                                           Hits beforeHits, Hits afterHits)
{
    std::unique_ptr<SequenceEditCommand> command (new SequenceEditCommand (kind, sequencer, segment));
    command->beforeHits = std::move (beforeHits);
    command->hits = std::move (afterHits);
    // This flag overrides the operation of the kind. setPitch, for example, would otherwise update
    // the single newHit, which is not set here; with the flag, apply updates from the two lists
    // and the kind still tells what the edit was.
    command->listForm = true;
    return command;
}

std::unique_ptr<SequenceEditCommand> SequenceEditCommand::createVelocityEdit (SequencerModel* sequencer, int segment,
                                                                              Hits beforeHits, Hits afterHits)
{
    // No listForm is needed, since setVelocities already maps to the list update.
    std::unique_ptr<SequenceEditCommand> command (new SequenceEditCommand (Kind::setVelocities, sequencer, segment));
    command->beforeHits = std::move (beforeHits);
    command->hits = std::move (afterHits);
    return command;
}

std::unique_ptr<SequenceEditCommand> SequenceEditCommand::createWithHits (Kind kind, SequencerModel* sequencer, int segment, Hits hits)
{
    std::unique_ptr<SequenceEditCommand> command (new SequenceEditCommand (kind, sequencer, segment));
    // One list serves both directions: drawNotes adds it on perform and removes it on undo, the
    // clearing and deleting kinds the reverse.
    command->hits = std::move (hits);
    return command;
}

std::unique_ptr<SequenceEditCommand> SequenceEditCommand::createClearPadRow (SequencerModel* sequencer, int segment, Hits hits)
{
    return createWithHits (Kind::clearPadRow, sequencer, segment, std::move (hits));
}

std::unique_ptr<SequenceEditCommand> SequenceEditCommand::createClearSegment (SequencerModel* sequencer, int segment, Hits hits)
{
    return createWithHits (Kind::clearSegment, sequencer, segment, std::move (hits));
}

std::unique_ptr<SequenceEditCommand> SequenceEditCommand::createDrawNotes (SequencerModel* sequencer, int segment, Hits hits)
{
    return createWithHits (Kind::drawNotes, sequencer, segment, std::move (hits));
}

std::unique_ptr<SequenceEditCommand> SequenceEditCommand::createErase (SequencerModel* sequencer, int segment, Hits hits)
{
    return createWithHits (Kind::erase, sequencer, segment, std::move (hits));
}

std::unique_ptr<SequenceEditCommand> SequenceEditCommand::createDeleteNotes (SequencerModel* sequencer, int segment, Hits hits)
{
    return createWithHits (Kind::deleteNotes, sequencer, segment, std::move (hits));
}

//==============================================================================
juce::String SequenceEditCommand::labelFor (int kind)
{
    // The number may come from outside the enumeration, so it is checked before it is used as an
    // index.
    if (! juce::isPositiveAndBelow (kind, static_cast<int> (labels.size())))
        return "Edit";

    return labels[static_cast<std::size_t> (kind)];
}

// Builds one command for each segment that holds matching hits, as a command edits a single
// segment. Nothing is changed here; the caller has to perform the commands. The list is empty when
// there is nothing to transpose.
std::vector<std::unique_ptr<SequenceEditCommand>> SequenceEditCommand::transposePadNotes (SequencerModel* sequencer, int pad, float amount)
{
    std::vector<std::unique_ptr<SequenceEditCommand>> commands;

    // A non-finite amount would write a base pitch the voices cannot play.
    if (sequencer == nullptr || amount == 0.0f || ! std::isfinite (amount))
        return commands;

    for (int index = 0; index < numSegments; ++index)
    {
        if (! sequencer->segmentHasEvents (index))
            continue;

        const auto& segmentModel = sequencer->getSegment (index);
        Hits before;
        Hits after;

        for (int i = 0; i < segmentModel.getNumEvents(); ++i)
        {
            const auto hit = segmentModel.getEvent (i);
            // Hits of other pads and hits without a captured base pitch are left out of the
            // command.
            if (hit.eventPad != pad || ! hit.capturedBasePitch.has_value())
                continue;

            before.push_back (hit);
            after.push_back (hit);
            // The amount is subtracted from the base pitch: 60 with an amount of 2 becomes 58. The
            // copy keeps its event id, by which apply finds the hit.
            after.back().capturedBasePitch = *hit.capturedBasePitch - amount;
        }

        if (! before.empty())
            commands.push_back (createWithLists (Kind::setPitch, sequencer, index, std::move (before), std::move (after)));
    }

    return commands;
}

int SequenceEditCommand::affectedPad() const
{
    // Checked ahead of the switch because a list-form command leaves newHit unset, whatever its
    // kind.
    if (listForm || kind == Kind::deleteNotes)
        return sharedPad (hits);

    switch (kind)
    {
        // createDeleteHit fills oldHit only, so newHit would give a default pad here.
        case Kind::deleteHit: return oldHit.eventPad;
        case Kind::setVelocities:
        case Kind::drawNotes: return sharedPad (hits);
        case Kind::clearPadRow:
        // The first hit stands for the whole list; the other pads are not compared, unlike in
        // sharedPad.
        case Kind::erase: return hits.empty() ? -1 : hits.front().eventPad;
        case Kind::clearSegment:
        case Kind::deleteNotes: return -1;
        case Kind::addHit:
        case Kind::moveHit:
        case Kind::setVelocity:
        case Kind::nudgeHit:
        case Kind::setGateLength:
        case Kind::setPitch:
        case Kind::trimEventStart: break;
    }

    return newHit.eventPad;
}

//==============================================================================
void SequenceEditCommand::removeHits (SegmentModel& target, const Hits& removed)
{
    // A redo removes the hits afresh, so positions from the previous run must go first or the
    // indices would no longer line up with the list.
    removedAt.clear();

    for (const auto& hit : removed)
    {
        // The position is taken just before each removal, so it counts the events left at that
        // moment. Removing A and then C from A, B, C records 0 and 1, not 0 and 2.
        removedAt.push_back (positionOf (target, hit.eventId));
        target.removeEventById (hit.eventId);
    }
}

void SequenceEditCommand::restoreHits (SegmentModel& target, const Hits& removed)
{
    // Backwards, so that each hit goes back where it was before the later ones went.
    for (auto i = static_cast<int> (removed.size()) - 1; i >= 0; --i)
    {
        const auto& hit = removed[static_cast<std::size_t> (i)];
        const auto position = i < static_cast<int> (removedAt.size()) ? removedAt[static_cast<std::size_t> (i)] : -1;

        // Without a recorded position the hit is handed to addEvent, which needs no index.
        if (position < 0)
        {
            target.addEvent (hit);
            continue;
        }

        juce::ValueTree node (ids::event);
        // The node is filled before it joins the tree, so listeners are told of a complete event.
        SegmentModel::writeEvent (node, hit);
        // A juce::ValueTree is a handle to shared data, so adding to this copy changes the
        // segment's own tree.
        auto events = target.getEventsTree();
        // The position is capped at the current number of children in case the list is shorter
        // than it was. No undo manager is passed, because this command is itself the undo step.
        events.addChild (node, juce::jmin (position, events.getNumChildren()), nullptr);
    }
}

void SequenceEditCommand::apply (bool forwards)
{
    auto* target = findEditableSegment (sequencer, segment);
    if (target == nullptr)
        return;

    if (listForm)
    {
        // Both directions are the same update and differ only in which list is written.
        updateAll (*target, forwards ? hits : beforeHits);
        return;
    }

    switch (operationOf (kind))
    {
        case Operation::addOne:
            if (forwards)
                target->addEvent (newHit);
            else
                target->removeEventById (newHit.eventId);
            break;

        case Operation::removeOne:
            // The single hit is wrapped in a one-element list, so it shares the position handling
            // of the list removals.
            if (forwards)
                removeHits (*target, { oldHit });
            else
                restoreHits (*target, { oldHit });
            break;

        case Operation::updateOne:
            // The id is taken from the version being written, so oldHit and newHit must have the
            // same id; otherwise the lookup misses the hit.
            target->updateEventById (forwards ? newHit.eventId : oldHit.eventId, forwards ? newHit : oldHit);
            break;

        case Operation::addList:
            if (forwards)
                for (const auto& hit : hits)
                    target->addEvent (hit);
            else
                for (const auto& hit : hits)
                    target->removeEventById (hit.eventId);
            // Undo needs no positions here, as removing by id leaves the other events in their
            // order.
            break;

        case Operation::removeList:
            if (forwards)
                removeHits (*target, hits);
            else
                restoreHits (*target, hits);
            break;

        case Operation::updateList:
            updateAll (*target, forwards ? hits : beforeHits);
            break;
    }
}

void SequenceEditCommand::changed() const
{
    if (onChanged)
        onChanged();
}

bool SequenceEditCommand::perform()
{
    // The edit comes before the callback, so a listener sees the finished state. With no editable
    // segment apply does nothing, yet the callback still runs and the result is still true.
    apply (true);
    changed();
    return true;
}

bool SequenceEditCommand::undo()
{
    apply (false);
    changed();
    return true;
}

int SequenceEditCommand::getSizeInUnits()
{
    // Only the two hit lists vary in size; the single hits and removedAt are not counted
    // separately.
    return 248 + 48 * static_cast<int> (hits.capacity() + beforeHits.capacity());
}
} // namespace tulo
