/*
 * Converts between SongStep records and step nodes, and edits one song's ordered list of them.
 * Edits by identity first resolve the stepId to a child position, then act on the node there, and
 * report false when no step matches. Positions shift with each insertion, removal or move, so a
 * caller holding on to a step should keep its stepId.
 */
#include "state/SongStepList.h"

#include "state/Identifiers.h"
#include "state/StateTree.h"

namespace tulo
{
namespace
{
    // A linear search that returns the first match, so with duplicate identities the later ones
    // are not reached.
    int positionOf (const juce::ValueTree& steps, int stepId)
    {
        for (int i = 0; i < steps.getNumChildren(); ++i)
            if (static_cast<int> (steps.getChild (i).getProperty (ids::stepId, -1)) == stepId)
                return i;

        return -1;
    }
} // namespace

void writeSongStep (juce::ValueTree& node, const SongStep& step)
{
    node.setProperty (ids::segmentRef, step.segmentRef, nullptr);
    // A count of 0 or below is stored as 1.
    node.setProperty (ids::repeatCount, juce::jmax (step.repeatCount, 1), nullptr);
    node.setProperty (ids::stepId, step.stepId, nullptr);
    state::writeOptional (node, ids::bpmOverride, step.bpmOverride);
    state::writeOptional (node, ids::swingOverride, step.swingOverride);
    state::writeOptional (node, ids::transposeOverride, step.transposeOverride);
    state::writeOptional (node, ids::mixRef, step.mixRef);
}

SongStep readSongStep (const juce::ValueTree& node)
{
    SongStep step;
    step.segmentRef = static_cast<int> (node.getProperty (ids::segmentRef, 0));
    // The minimum is applied again here because a node can carry a count that writeSongStep() did
    // not write.
    step.repeatCount = juce::jmax (static_cast<int> (node.getProperty (ids::repeatCount, 1)), 1);
    step.stepId = static_cast<int> (node.getProperty (ids::stepId, 0));
    step.bpmOverride = state::readOptional<double> (node, ids::bpmOverride);
    step.swingOverride = state::readOptional<double> (node, ids::swingOverride);
    step.transposeOverride = state::readOptional<int> (node, ids::transposeOverride);
    step.mixRef = state::readOptional<int> (node, ids::mixRef);
    return step;
}

//==============================================================================
SongStepList::SongStepList (juce::ValueTree songNode)
    : songTree (std::move (songNode)),
      stepsTree (state::getOrCreateChild (songTree, ids::steps))
{
}

SongStep SongStepList::getStep (int position) const
{
    // The default record has segmentRef 0 and stepId 0, so it looks like a real step; callers that
    // must tell the difference check stepCount() or use readStep().
    if (! juce::isPositiveAndBelow (position, stepCount()))
        return {};

    return readSongStep (stepsTree.getChild (position));
}

std::optional<SongStep> SongStepList::readStep (int stepId) const
{
    const auto position = findStepIndex (stepId);
    if (position < 0)
        return std::nullopt;

    return readSongStep (stepsTree.getChild (position));
}

int SongStepList::findStepIndex (int stepId) const
{
    return positionOf (stepsTree, stepId);
}

void SongStepList::insertStep (int position, const SongStep& step)
{
    if (! stepsTree.isValid())
        return;

    // The node is filled before it joins the list, so listeners see a complete step and one
    // insertion.
    juce::ValueTree node (ids::step);
    writeSongStep (node, step);
    // The upper limit is the count itself, which appends: with 3 steps, position 10 becomes 3 and
    // the new step goes last.
    stepsTree.addChild (node, juce::jlimit (0, stepCount(), position), nullptr);
}

bool SongStepList::updateStep (int stepId, const SongStep& step)
{
    const auto position = findStepIndex (stepId);
    if (position < 0)
        return false;

    // The identity is forced on a copy, so a record built from defaults or taken from another step
    // cannot change which step this is.
    auto copy = step;
    copy.stepId = stepId;
    auto node = stepsTree.getChild (position);
    writeSongStep (node, copy);
    return true;
}

bool SongStepList::removeStep (int stepId)
{
    const auto position = findStepIndex (stepId);
    if (position < 0)
        return false;

    stepsTree.removeChild (position, nullptr);
    return true;
}

bool SongStepList::moveStep (int stepId, int newPosition)
{
    const auto position = findStepIndex (stepId);
    if (position < 0)
        return false;

    // A move leaves the count unchanged, so the last target is count - 1. With steps A, B, C,
    // moving A to 9 gives target 2 and the order B, C, A. The step was found, so the count is at
    // least 1 and the limits are in order.
    const auto target = juce::jlimit (0, stepCount() - 1, newPosition);
    if (target != position)
        stepsTree.moveChild (position, target, nullptr);

    // A step already at the target also counts as success; false means only that the identity was
    // not found.
    return true;
}
} // namespace tulo
