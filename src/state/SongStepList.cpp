#include "state/SongStepList.h"

#include "state/Identifiers.h"
#include "state/StateTree.h"

namespace tulo
{
namespace
{
    template <typename T>
    void writeOptional (juce::ValueTree& node, const juce::Identifier& property, const std::optional<T>& value)
    {
        if (value.has_value())
            node.setProperty (property, *value, nullptr);
        else
            state::removeIfPresent (node, property);
    }

    template <typename T>
    std::optional<T> readOptional (const juce::ValueTree& node, const juce::Identifier& property)
    {
        if (! node.hasProperty (property))
            return std::nullopt;

        return static_cast<T> (node.getProperty (property));
    }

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
    node.setProperty (ids::repeatCount, juce::jmax (step.repeatCount, 1), nullptr);
    node.setProperty (ids::stepId, step.stepId, nullptr);
    writeOptional (node, ids::bpmOverride, step.bpmOverride);
    writeOptional (node, ids::swingOverride, step.swingOverride);
    writeOptional (node, ids::transposeOverride, step.transposeOverride);
    writeOptional (node, ids::mixRef, step.mixRef);
}

SongStep readSongStep (const juce::ValueTree& node)
{
    SongStep step;
    step.segmentRef = static_cast<int> (node.getProperty (ids::segmentRef, 0));
    step.repeatCount = juce::jmax (static_cast<int> (node.getProperty (ids::repeatCount, 1)), 1);
    step.stepId = static_cast<int> (node.getProperty (ids::stepId, 0));
    step.bpmOverride = readOptional<double> (node, ids::bpmOverride);
    step.swingOverride = readOptional<double> (node, ids::swingOverride);
    step.transposeOverride = readOptional<int> (node, ids::transposeOverride);
    step.mixRef = readOptional<int> (node, ids::mixRef);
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

    juce::ValueTree node (ids::step);
    writeSongStep (node, step);
    stepsTree.addChild (node, juce::jlimit (0, stepCount(), position), nullptr);
}

bool SongStepList::updateStep (int stepId, const SongStep& step)
{
    const auto position = findStepIndex (stepId);
    if (position < 0)
        return false;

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

    const auto target = juce::jlimit (0, stepCount() - 1, newPosition);
    if (target != position)
        stepsTree.moveChild (position, target, nullptr);

    return true;
}
} // namespace tulo
