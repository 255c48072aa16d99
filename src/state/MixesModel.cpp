#include "state/MixesModel.h"

#include "state/Identifiers.h"
#include "state/StateTree.h"

#include <vector>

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
    std::vector<int> liveIds;
    for (const auto& child : mixes)
        if (isMixNode (child))
            liveIds.push_back (static_cast<int> (child.getProperty (ids::mixId, 0)));

    return nextMixId.recompute (std::move (liveIds));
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
