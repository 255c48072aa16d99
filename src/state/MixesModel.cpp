#include "state/MixesModel.h"

#include "state/Identifiers.h"
#include "state/StateTree.h"

#include <limits>

namespace tulo
{
namespace
{
    bool isMixNode (const juce::ValueTree& node)
    {
        return node.hasType (ids::mix) || node.hasType (ids::mixScratch);
    }
} // namespace

MixesModel::MixesModel (juce::ValueTree& root)
    : projectState (root)
{
    attachMixesNode();
}

void MixesModel::attachMixesNode()
{
    mixes = state::getOrCreateChild (projectState, ids::mixes);
}

int MixesModel::recomputeNextMixId()
{
    int largest = 0;
    for (const auto& child : mixes)
        if (isMixNode (child))
            largest = juce::jmax (largest, static_cast<int> (child.getProperty (ids::mixId, 0)));

    // A loaded identity at the top of the range must not overflow the counter.
    nextMixId = largest < std::numeric_limits<int>::max() ? largest + 1 : largest;
    return nextMixId;
}

void MixesModel::rebuild()
{
    attachMixesNode();
    recomputeNextMixId();
}

juce::ValueTree MixesModel::findMix (int mixId) const
{
    for (const auto& child : mixes)
        if (isMixNode (child) && static_cast<int> (child.getProperty (ids::mixId, 0)) == mixId)
            return child;

    return {};
}

int MixesModel::getNumMixes() const
{
    int count = 0;
    for (const auto& child : mixes)
        if (child.hasType (ids::mix))
            ++count;

    return count;
}
} // namespace tulo
