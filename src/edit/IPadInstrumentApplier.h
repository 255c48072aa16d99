#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace tulo
{
/** Puts a pad's `padInstrument` subtree into place and rebuilds the pad's instrument in the
    engine; the commands that move whole pads go through it. Message thread. */
class IPadInstrumentApplier
{
public:
    virtual ~IPadInstrumentApplier() = default;

    /** A valid subtree replaces the pad's `padInstrument` child, an invalid one removes it. */
    virtual void applyInstrumentState (int pad, const juce::ValueTree& instrument) = 0;
};
} // namespace tulo
