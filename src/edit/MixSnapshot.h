#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <vector>

namespace tulo
{
/** One effect chain stored in a mix: its target kind (0 pad, 1 channel, 2 master), its
    index and its `effectSlot` nodes (handles into the stored mix). */
struct MixFxEntry
{
    int targetKind = 0;
    int index = 0;
    std::vector<juce::ValueTree> slots;
};

/* Reading the effect chains a stored mix keeps, and making chain trees of them. */
namespace mixSnapshot
{
    /** "pad" 0, "channel" 1, "master" 2; -1 for any other text. */
    int parseTargetKind (const juce::String& text);

    /** Pads 0..31, channels 1..32, the master 0. */
    bool isValidTarget (int kind, int index);

    /** The mix's `mixFx` entries with a known target and a valid index, the first of each
        target only, in child order. */
    std::vector<MixFxEntry> readEntries (const juce::ValueTree& mix);

    /** A chain node of the target's type holding copies of the slots; a reverb comes back
        fully wet. */
    juce::ValueTree makeEntry (int kind, int index, const std::vector<juce::ValueTree>& slots);

    bool hasEffectSlots (const juce::ValueTree& chain);
} // namespace mixSnapshot
} // namespace tulo
