/*
 * Reads and writes the sequencer part of the project tree through handles that ensureStructure()
 * attaches under the project root. Segments are looked up by their index property and wrapped on
 * demand; the wrappers stay in a cache until reset() drops it, so reset() has to follow any
 * replacement of the sequence data. Mixer pads and settings are read from the tree on each call,
 * with a default for an absent property. Writes here pass no undo manager, so they add nothing to
 * an undo history.
 */
#include "state/SequencerModel.h"
#include "state/MachineCounts.h"

#include "state/Identifiers.h"
#include "state/PadParameterRules.h"
#include "state/StateTree.h"

#include <array>
#include <vector>

namespace tulo
{
namespace
{
    // Both the gain written to a new recorder node and the fallback handed to clampFinite.
    constexpr float defaultMetronomeGain = 0.5f;

    // An invalid segment, or one without an events child, yields an invalid child with no
    // children, so callers need not check the node first.
    bool hasEvents (const juce::ValueTree& segment)
    {
        return segment.getChildWithName (ids::events).getNumChildren() > 0;
    }
} // namespace

SequencerModel::SequencerModel (juce::ValueTree& root)
    : projectState (root)
{
    // Only the structure is set up here; nextEventId is derived from the stored events by
    // recomputeNextEventId(), which reset() calls.
    ensureStructure();
}

void SequencerModel::ensureStructure()
{
    // The parent handle comes first because the three children below are created under it. With an
    // invalid root, all four handles come out invalid.
    sequencer = state::getOrCreateChild (projectState, ids::sequencer);
    state::setIfAbsent (sequencer, ids::ppqResolution, 960);
    state::setIfAbsent (sequencer, ids::activeSegment, 1);

    segments = state::getOrCreateChild (sequencer, ids::segments);
    mixer = state::getOrCreateChild (sequencer, ids::mixer);
    recorder = state::getOrCreateChild (sequencer, ids::recorder);

    state::setIfAbsent (recorder, ids::countInBars, 1);
    state::setIfAbsent (recorder, ids::metronomeMode, 1);
    state::setIfAbsent (recorder, ids::metronomeRate, 1);
    state::setIfAbsent (recorder, ids::metronomeGain, static_cast<double> (defaultMetronomeGain));
}

void SequencerModel::reset()
{
    // The cached models hold handles to the nodes they were built on, so they must go before the
    // structure is attached again; otherwise getSegment() would keep serving the replaced nodes.
    segmentCache.clear();
    ensureStructure();
    recomputeNextEventId();
}

void SequencerModel::recomputeNextEventId()
{
    std::vector<int> liveIds;

    // Ids are gathered across all segments because one counter serves them all. An event without
    // an id contributes 0.
    for (const auto& segment : segments)
        for (const auto& event : segment.getChildWithName (ids::events))
            liveIds.push_back (static_cast<int> (event.getProperty (ids::eventId, 0)));

    nextEventId.recompute (std::move (liveIds));
}

//==============================================================================
juce::ValueTree SequencerModel::findSegment (int index) const
{
    return state::findChildWithKey (segments, ids::segment, ids::index, index);
}

// The model is held by pointer in the map, so the returned reference stays good while other
// segments are added, until reset() clears the cache. Reading a segment this way can change the
// tree; hasSegment() and segmentHasEvents() ask without creating anything.
SegmentModel& SequencerModel::getSegment (int index)
{
    if (auto it = segmentCache.find (index); it != segmentCache.end())
        return *it->second;

    auto node = state::getOrCreateChildWithKey (segments, ids::segment, ids::index, index);
    auto& slot = segmentCache[index];
    slot = std::make_unique<SegmentModel> (node);
    return *slot;
}

bool SequencerModel::hasSegment (int index) const
{
    // The lookup reads a missing index property as -1, so without the sign check a request for -1
    // would match a segment node that has no index.
    return index >= 0 && findSegment (index).isValid();
}

bool SequencerModel::segmentHasEvents (int index) const
{
    return index >= 0 && hasEvents (findSegment (index));
}

int SequencerModel::countSegmentsWithEvents() const
{
    int count = 0;
    // Counts nodes, not indexes: two segment nodes with the same index and events in both count as
    // two.
    for (const auto& segment : segments)
        count += segment.hasType (ids::segment) && hasEvents (segment) ? 1 : 0;
    return count;
}

int SequencerModel::findFreeSegmentIndex() const
{
    std::array<bool, numSegments> used {};

    for (const auto& segment : segments)
    {
        // A missing index becomes -1 and fails the range check below, which also keeps the array
        // access in bounds.
        const auto index = static_cast<int> (segment.getProperty (ids::index, -1));
        if (segment.hasType (ids::segment) && juce::isPositiveAndBelow (index, numSegments) && hasEvents (segment))
            used[static_cast<std::size_t> (index)] = true;
    }

    // With events in segments 0 and 1 and an empty segment 2, this returns 2: a node without
    // events counts as free.
    for (int index = 0; index < numSegments; ++index)
        if (! used[static_cast<std::size_t> (index)])
            return index;

    return -1;
}

//==============================================================================
juce::ValueTree SequencerModel::findMixerPad (int pad) const
{
    // Every child of the mixer counts, whatever its type.
    for (const auto& child : mixer)
        if (static_cast<int> (child.getProperty (ids::index, -1)) == pad)
            return child;

    return {};
}

// The result is invalid only when the mixer node itself is, which is why the setters check it
// before writing.
juce::ValueTree SequencerModel::getOrCreateMixerPad (int pad)
{
    auto node = findMixerPad (pad);
    if (! node.isValid() && mixer.isValid())
    {
        node = juce::ValueTree (ids::pad);
        // The index is set before the node joins the mixer, so listeners told of the new child can
        // already read which pad it is.
        node.setProperty (ids::index, pad, nullptr);
        mixer.appendChild (node, nullptr);
    }
    return node;
}

void SequencerModel::setPadMuted (int pad, bool muted)
{
    auto node = getOrCreateMixerPad (pad);
    if (node.isValid())
        node.setProperty (ids::padMuted, muted, nullptr);
}

void SequencerModel::setPadSoloed (int pad, bool soloed)
{
    auto node = getOrCreateMixerPad (pad);
    if (node.isValid())
        node.setProperty (ids::padSoloed, soloed, nullptr);
}

bool SequencerModel::isPadMuted (int pad) const
{
    // A pad without a node reads as not muted, since an invalid tree returns the default. Asking
    // therefore creates no pad node.
    return static_cast<bool> (findMixerPad (pad).getProperty (ids::padMuted, false));
}

bool SequencerModel::isPadSoloed (int pad) const
{
    return static_cast<bool> (findMixerPad (pad).getProperty (ids::padSoloed, false));
}

//==============================================================================
int SequencerModel::getPpqResolution() const
{
    return static_cast<int> (sequencer.getProperty (ids::ppqResolution, 960));
}

int SequencerModel::getGridPpq() const
{
    // The stored value is returned without clamping; only setGridPpq() enforces the range. The
    // default 24 is that range's lower end.
    return static_cast<int> (sequencer.getProperty (ids::sequencerGridPpq, 24));
}

void SequencerModel::setGridPpq (int value)
{
    sequencer.setProperty (ids::sequencerGridPpq, juce::jlimit (24, 96, value), nullptr);
}

int SequencerModel::getSwingResolution() const
{
    // Compared as text, so the number 1 and the string " 1 " both select 1, while an absent
    // property or any other text gives 0.
    return sequencer.getProperty (ids::swingResolution).toString().trim() == "1" ? 1 : 0;
}

void SequencerModel::setSwingResolution (int value)
{
    sequencer.setProperty (ids::swingResolution, value == 1 ? 1 : 0, nullptr);
}

double SequencerModel::getCountInBars() const
{
    const auto bars = static_cast<double> (recorder.getProperty (ids::countInBars, 1.0));
    // The comparison is false for a value that is not a number, so that case gives 0 just as a
    // negative count does.
    return bars > 0.0 ? bars : 0.0;
}

void SequencerModel::setCountInBars (double bars)
{
    // Applies the same rule as the getter, so a negative or non-numeric count is stored as 0.
    // Fractions such as 0.5 are kept.
    recorder.setProperty (ids::countInBars, bars > 0.0 ? bars : 0.0, nullptr);
}

int SequencerModel::getMetronomeMode() const
{
    const auto mode = static_cast<int> (recorder.getProperty (ids::metronomeMode, 1));
    // Accepts 0, 1 and 2; a stored 3 or -1 reads as 1, the same as an absent mode.
    return juce::isPositiveAndNotGreaterThan (mode, 2) ? mode : 1;
}

int SequencerModel::getMetronomeRate() const
{
    const auto rate = static_cast<int> (recorder.getProperty (ids::metronomeRate, 1));
    // Accepts 0 to 3; a stored 4 reads as 1.
    return juce::isPositiveAndNotGreaterThan (rate, 3) ? rate : 1;
}

float SequencerModel::getMetronomeGain() const
{
    const auto gain = static_cast<float> (static_cast<double> (recorder.getProperty (ids::metronomeGain, 0.5)));
    // Clamped on reading as well as on writing, because the tree can hold a gain that did not pass
    // through setMetronomeGain().
    return clampFinite (gain, 0.0f, 1.0f, defaultMetronomeGain);
}

void SequencerModel::setMetronomeGain (float gain)
{
    recorder.setProperty (ids::metronomeGain,
                          static_cast<double> (clampFinite (gain, 0.0f, 1.0f, defaultMetronomeGain)),
                          nullptr);
}

//==============================================================================
int readActiveSegment (const SequencerModel& sequencer)
{
    return static_cast<int> (sequencer.getSequencerTree().getProperty (ids::activeSegment, 1));
}

void writeActiveSegment (SequencerModel& sequencer, int segment)
{
    // The copy is another handle to the same node, so writing through it changes the model's tree
    // although the getter returns a const reference.
    if (auto node = sequencer.getSequencerTree(); node.isValid())
        node.setProperty (ids::activeSegment, segment, nullptr);
}

int readSegmentLengthBars (const juce::ValueTree& segmentNode)
{
    // An invalid node also gives the default, so a failed segment lookup can be passed in
    // directly.
    return static_cast<int> (segmentNode.getProperty (ids::lengthBars, 2));
}

int readSequencerQuantize (const juce::ValueTree& segmentNode)
{
    return static_cast<int> (segmentNode.getProperty (ids::quantize, 0));
}
} // namespace tulo
