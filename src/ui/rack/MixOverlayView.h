#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace tulo
{
class MixesModel;

/** What the rack shows while a stored mix is applied: which mix, under what name, and the
    chain it holds for the rack's target, read-only. */
class MixOverlayView
{
public:
    /** Recomputes the view for the applied mix (negative: none) and the target; true when
        anything the rack shows changed, so that it rebuilds only then. */
    bool select (int newMixId, const MixesModel& mixes, int newTargetKind, int newTargetIndex);

    bool isActive() const noexcept { return active; }
    int getMixId() const noexcept { return mixId; }
    /** Whether the mix holds an entry for the target. */
    bool isFound() const noexcept { return found; }
    const juce::String& getMixName() const noexcept { return mixName; }
    /** A chain node of the target's type; without children when the mix has none for it. */
    const juce::ValueTree& getChain() const noexcept { return chain; }

private:
    bool active = false;
    int mixId = -1;
    bool found = false;
    /** 0 pad, 1 group, 2 master. */
    int targetKind = 2;
    int targetIndex = -1;
    juce::String mixName;
    juce::ValueTree chain;
};
} // namespace tulo
