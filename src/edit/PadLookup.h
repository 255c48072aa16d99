#pragma once

#include <juce_core/juce_core.h>

namespace tulo
{
class IPadManager;

/** The pad's short name: bank letter "A".."D" and slot 1..8 (pad 0 is A1); out-of-range
    pads are clamped the same way, so −1 reads A1 and 40 reads D1. */
juce::String padLabel (int pad);

/** True when pad 0..31 hosts an instrument (its node has a `padInstrument` child). */
bool padHasInstrument (const IPadManager& padManager, int pad);

/** The sample pad 0..31 plays: its own, or for a pad of a bank in a multi mode the sample of
    the bank's source pad; empty for an empty pad or a pad outside 0..31. */
juce::String effectiveSampleIdForPad (const IPadManager& padManager, int pad);
} // namespace tulo
