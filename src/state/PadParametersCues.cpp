// Cue points and regions of a pad: children of the pad node, read on the message thread and
// never mirrored into the live snapshot.

#include "state/Identifiers.h"
#include "state/PadParameters.h"
#include "state/StateTree.h"

namespace tulo
{
namespace
{
    constexpr int maxRegions = 8;
    constexpr int maxCuePoints = 8;

    bool isCueNumber (int n) noexcept { return n >= 0 && n < maxCuePoints; }
    // NaN fails both comparisons and so counts as outside; 0.0 and 1.0 themselves are accepted.
    bool isUnitPosition (float position) noexcept { return position >= 0.0f && position <= 1.0f; }

    // makeRegionTree and setRegion both write through here, so new and overwritten regions carry
    // the same four properties. Nothing is clamped. A double holds any float exactly, so
    // readRegion gets back the position that was stored.
    void writeRegion (juce::ValueTree& node, const PadRegion& region)
    {
        node.setProperty (ids::regionStart, static_cast<double> (region.start), nullptr);
        node.setProperty (ids::regionEnd, static_cast<double> (region.end), nullptr);
        node.setProperty (ids::regionColorIndex, region.colorIndex, nullptr);
        node.setProperty (ids::regionLabel, region.label, nullptr);
    }
} // namespace

// The fallbacks match a default PadRegion, so a node with no properties reads the same as an
// absent region: 0 to 1, colour 0, empty label.
PadRegion PadParameters::readRegion (const juce::ValueTree& regionNode)
{
    PadRegion region;
    region.start = static_cast<float> (static_cast<double> (regionNode.getProperty (ids::regionStart, 0.0)));
    region.end = static_cast<float> (static_cast<double> (regionNode.getProperty (ids::regionEnd, 1.0)));
    region.colorIndex = static_cast<int> (regionNode.getProperty (ids::regionColorIndex, 0));
    region.label = regionNode.getProperty (ids::regionLabel).toString();
    return region;
}

juce::ValueTree PadParameters::makeRegionTree (const PadRegion& region)
{
    juce::ValueTree node (ids::region);
    writeRegion (node, region);
    return node;
}

//==============================================================================
juce::ValueTree PadParameters::getRegionsTree() { return state::getOrCreateChild (padTree, ids::regions); }
// Yields an invalid tree, and creates nothing, when the pad has no region list. An invalid tree
// reports zero children, so the readers below need no separate check.
juce::ValueTree PadParameters::getRegionsChild() const { return padTree.getChildWithName (ids::regions); }

int PadParameters::getNumRegions() const
{
    return getRegionsChild().getNumChildren();
}

PadRegion PadParameters::getRegion (int regionIndex) const
{
    const auto regions = getRegionsChild();
    if (! juce::isPositiveAndBelow (regionIndex, regions.getNumChildren()))
        return {};

    return readRegion (regions.getChild (regionIndex));
}

std::vector<PadRegion> PadParameters::getRegions() const
{
    std::vector<PadRegion> result;
    for (const auto& child : getRegionsChild())
        result.push_back (readRegion (child));
    return result;
}

int PadParameters::addRegion (const PadRegion& region)
{
    auto regions = getRegionsTree();
    // Checked before the append: a pad with seven regions takes one more and returns 7, while the
    // next call returns -1 and changes nothing.
    if (! regions.isValid() || regions.getNumChildren() >= maxRegions)
        return -1;

    regions.appendChild (makeRegionTree (region), nullptr);
    return regions.getNumChildren() - 1;
}

void PadParameters::setRegion (int regionIndex, const PadRegion& region)
{
    auto regions = getRegionsChild();
    if (! juce::isPositiveAndBelow (regionIndex, regions.getNumChildren()))
        return;

    auto node = regions.getChild (regionIndex);
    writeRegion (node, region);
}

void PadParameters::setRegions (const std::vector<PadRegion>& newRegions)
{
    auto regions = getRegionsTree();
    if (! regions.isValid())
        return;

    regions.removeAllChildren (nullptr);

    const auto count = juce::jmin (newRegions.size(), static_cast<std::size_t> (maxRegions));
    for (std::size_t i = 0; i < count; ++i)
        regions.appendChild (makeRegionTree (newRegions[i]), nullptr);
}

// Later regions move down by one. Since getCuePosition falls back on region numbers, removing
// region 0 makes a cue 0 without a cue point of its own take the start of what was region 1.
void PadParameters::removeRegion (int regionIndex)
{
    auto regions = getRegionsChild();
    if (juce::isPositiveAndBelow (regionIndex, regions.getNumChildren()))
        regions.removeChild (regionIndex, nullptr);
}

void PadParameters::clearRegions()
{
    auto regions = getRegionsChild();
    if (regions.isValid())
        regions.removeAllChildren (nullptr);
}

//==============================================================================
juce::ValueTree PadParameters::getCuePointsTree() { return state::getOrCreateChild (padTree, ids::cuePoints); }
juce::ValueTree PadParameters::getCuePointsChild() const { return padTree.getChildWithName (ids::cuePoints); }

juce::ValueTree PadParameters::findCuePoint (int cueNumber) const
{
    return state::findChildWithKey (getCuePointsChild(), ids::cuePoint, ids::index, cueNumber);
}

std::vector<PadCuePoint> PadParameters::getCuePoints() const
{
    std::vector<PadCuePoint> result;

    for (const auto& child : getCuePointsChild())
    {
        const auto number = static_cast<int> (child.getProperty (ids::index, -1));
        const auto position = static_cast<float> (static_cast<double> (child.getProperty (ids::cuePosition, -1.0)));

        // Entries with a missing or out-of-range number are dropped, but the position is passed on
        // unchecked, as -1 when the property is missing.
        if (isCueNumber (number))
            result.push_back ({ number, position });
    }

    return result;
}

std::optional<float> PadParameters::getCuePosition (int cueNumber) const
{
    if (! isCueNumber (cueNumber))
        return std::nullopt;

    if (const auto cue = findCuePoint (cueNumber); cue.isValid())
    {
        const auto position = static_cast<float> (static_cast<double> (cue.getProperty (ids::cuePosition, -1.0)));
        // An existing cue point settles the result by itself: a stored position of 1.5 gives no
        // value, even if a region has the same number.
        return isUnitPosition (position) ? std::optional<float> (position) : std::nullopt;
    }

    if (cueNumber < getNumRegions())
    {
        const auto start = getRegion (cueNumber).start;
        if (isUnitPosition (start))
            return start;
    }

    return std::nullopt;
}

std::optional<double> PadParameters::getCueValue (int cueNumber) const
{
    if (! isCueNumber (cueNumber))
        return std::nullopt;

    // Unlike getCuePosition, this gives the stored number without a range check or region
    // fallback; a cue point lacking the property reads as -1.
    const auto cue = findCuePoint (cueNumber);
    if (! cue.isValid())
        return std::nullopt;

    return static_cast<double> (cue.getProperty (ids::cuePosition, -1.0));
}

void PadParameters::setCuePosition (int cueNumber, float position)
{
    if (! isCueNumber (cueNumber))
        return;

    auto cues = getCuePointsTree();
    if (! cues.isValid())
        return;

    auto cue = state::findChildWithKey (cues, ids::cuePoint, ids::index, cueNumber);
    if (! cue.isValid())
    {
        // Distinct numbers alone can't hit this limit, since eight of them cover 0 to 7. Repeated
        // ones can: setCuePoints accepts eight entries for cue 3, after which setting cue 5 does
        // nothing.
        if (cues.getNumChildren() >= maxCuePoints)
            return;

        cue = juce::ValueTree (ids::cuePoint);
        cue.setProperty (ids::index, cueNumber, nullptr);
        cues.appendChild (cue, nullptr);
    }

    // The handle shares its data with the node in the list, so this reaches the tree for a new cue
    // too. The position isn't limited here; getCuePosition filters it on reading.
    cue.setProperty (ids::cuePosition, static_cast<double> (position), nullptr);
}

void PadParameters::setCuePoints (const std::vector<PadCuePoint>& cuesToSet)
{
    // Goes through clearCuePoints so that an empty list doesn't create a cue point child on a pad
    // that has none.
    if (cuesToSet.empty())
    {
        clearCuePoints();
        return;
    }

    auto cues = getCuePointsTree();
    if (! cues.isValid())
        return;

    cues.removeAllChildren (nullptr);

    int appended = 0;
    for (const auto& entry : cuesToSet)
    {
        // Skipped entries don't count toward the eight, so valid ones further down still get in. A
        // list with only invalid numbers leaves no cue points.
        if (! isCueNumber (entry.index))
            continue;

        juce::ValueTree cue (ids::cuePoint);
        cue.setProperty (ids::index, entry.index, nullptr);
        cue.setProperty (ids::cuePosition, static_cast<double> (entry.position), nullptr);
        cues.appendChild (cue, nullptr);

        if (++appended == maxCuePoints)
            break;
    }
}

void PadParameters::clearCuePoints()
{
    auto cues = getCuePointsChild();
    if (cues.isValid())
        cues.removeAllChildren (nullptr);
}
} // namespace tulo
