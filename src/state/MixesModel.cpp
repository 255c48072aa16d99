/*
 * Keeps the project's stored mixes under the `mixes` node, where `mix` and `mixScratch` children
 * may be interleaved. Lookup by id and the id counter cover both types, while positions, counts
 * and stepping see `mix` children only. `rebuild` has to bind the node before it recomputes the
 * counter from its children; the constructor only binds.
 */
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

    int mixIdOf (const juce::ValueTree& node) { return static_cast<int> (node.getProperty (ids::mixId, 0)); }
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
    // Scratch ids count as well, so a new mix cannot get the id of a scratch still present. A node
    // without an id gives 0, which `recompute` drops.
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

void MixesModel::appendMix (const juce::ValueTree& node)
{
    if (node.isValid())
        mixes.appendChild (node, nullptr);
}

void MixesModel::removeMix (const juce::ValueTree& node)
{
    mixes.removeChild (node, nullptr);
}

//==============================================================================
juce::ValueTree MixesModel::findScratch (int mixId) const
{
    auto node = findMix (mixId);
    return node.hasType (ids::mixScratch) ? node : juce::ValueTree();
}

juce::ValueTree MixesModel::firstScratch() const
{
    return mixes.getChildWithName (ids::mixScratch);
}

void MixesModel::discardAlternate()
{
    removeMix (firstScratch());
}

//==============================================================================
int MixesModel::indexOfMix (int mixId) const
{
    // Scratches do not advance the position: with mix 5, scratch 9, mix 7 in the node, id 7 is at
    // 1 and id 9 gives -1.
    int position = 0;
    for (const auto& child : mixes)
    {
        if (! child.hasType (ids::mix))
            continue;
        if (mixIdOf (child) == mixId)
            return position;
        ++position;
    }
    return -1;
}

bool MixesModel::selectMixAt (int position, int& mixId, juce::String& name) const
{
    if (position < 0)
        return false;

    int seen = 0;
    for (const auto& child : mixes)
    {
        if (! child.hasType (ids::mix))
            continue;
        if (seen == position)
        {
            mixId = mixIdOf (child);
            name = mixDisplayName (child, position);
            return true;
        }
        ++seen;
    }
    return false;
}

int MixesModel::steppedMixId (int mixId, int delta) const
{
    const auto count = getNumMixes();
    if (count == 0)
        return 0;

    // An id that is unknown or a scratch's leads to the first mix, whatever the delta. With 3
    // mixes, -4 from position 0 becomes -4 % 3 = -1, then (-1 + 3) % 3 = 2.
    const auto current = indexOfMix (mixId);
    // Kept non-negative for any delta, so stepping back from the first wraps to the last.
    const auto target = current < 0 ? 0 : ((current + delta % count) + count) % count;

    int steppedId = 0;
    juce::String unusedName;
    selectMixAt (target, steppedId, unusedName);
    return steppedId;
}

juce::String MixesModel::mixDisplayName (const juce::ValueTree& mix, int position)
{
    if (mix.hasProperty (ids::mixName))
        return mix[ids::mixName].toString();

    // Widened to 64 bits so that adding 1 to the largest int cannot overflow. Indexes count from
    // 0, so 0 shows as "Mix 1".
    const auto index = static_cast<juce::int64> (mix.getProperty (ids::index, position));
    return "Mix " + juce::String (index + 1);
}

// Needs only the node, so a caller can count without building a model, whose constructor may add a
// `mixes` node.
int countMixes (const juce::ValueTree& mixesNode)
{
    int count = 0;
    for (const auto& child : mixesNode)
        if (child.hasType (ids::mix))
            ++count;
    return count;
}
} // namespace tulo
