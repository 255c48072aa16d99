#pragma once

#include "state/IdCounter.h"

#include <juce_data_structures/juce_data_structures.h>

namespace tulo
{
/** The project's stored mixes under the `mixes` node (the `mix` children and at most one
    `mixScratch`, the A/B alternate) and the counter new mixes take their identities from.
    Holds handles only; every value lives in the tree. Message thread only. */
class MixesModel
{
public:
    explicit MixesModel (juce::ValueTree& projectState);

    /** Finds (or creates and appends) the `mixes` node. */
    void attachMixesNode();

    /** nextMixId := the largest `mixId` of the stored mixes and of the scratch, + 1 (1 when
        there is none, the smallest free identity when the largest is the top of the range).
        The scratch counts because `findMix` finds it by the same identity, so
        a new mix must never take its id. Returns the new value. */
    int recomputeNextMixId();

    /** Re-attaches and recomputes the counter: after a load, and after a mix was defined. */
    void rebuild();

    /** The first `mix` or `mixScratch` child whose `mixId` equals the identity; invalid when
        there is none. */
    juce::ValueTree findMix (int mixId) const;

    /** The number of stored mixes; the scratch does not count. */
    int getNumMixes() const;

    /** Appends a `mix` or `mixScratch` node to `mixes`, or takes it out again; no undo. */
    void appendMix (const juce::ValueTree& node);
    void removeMix (const juce::ValueTree& node);

    //==============================================================================
    // The A/B alternate: the first `mixScratch` child counts, any further one is ignored.

    /** What findMix finds for the identity, only when it is a `mixScratch`. */
    juce::ValueTree findScratch (int mixId) const;
    juce::ValueTree firstScratch() const;
    /** Removes the alternate directly, outside the undo history; nothing when there is none. */
    void discardAlternate();

    //==============================================================================
    // Positions count the `mix` children only, in tree order.

    /** -1 when no stored mix has the identity. */
    int indexOfMix (int mixId) const;

    /** False, leaving the outputs alone, when there is no stored mix at the position;
        otherwise its `mixId` (0 when it has none) and its display name. */
    bool selectMixAt (int position, int& mixId, juce::String& name) const;

    /** The identity `delta` places on from the mix, wrapping at both ends; from an identity
        that is not stored, the first mix. 0 for an empty pool. */
    int steppedMixId (int mixId, int delta) const;

    /** Its `mixName` when it has one, even an empty one; otherwise "Mix " and its `index`
        + 1, the position standing in for a missing `index`. */
    static juce::String mixDisplayName (const juce::ValueTree& mix, int position);

    const juce::ValueTree& getMixesTree() const noexcept { return mixes; }

    /** The identity the next stored mix or scratch takes: read it, then increment it. */
    IdCounter nextMixId;

private:
    juce::ValueTree& projectState;
    juce::ValueTree mixes;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MixesModel)
};

/** The `mix` children of a `mixes` node (the scratch does not count); 0 for a missing node. */
int countMixes (const juce::ValueTree& mixesNode);
} // namespace tulo
