#pragma once

#include "project/format/RepairReport.h"

namespace tulo::project
{
/** Keeps the pads subtree in its fixed shape (4 banks, pads first in each bank, a multi-mode
    node with at least 8 instances) and every pad's sound settings in range. */
void repairPads (juce::ValueTree pads, RepairReport& report);
/** A pad's or multi-mode instance's sound settings, regions and cue points; the channel and
    group apply to pads only. */
void repairPadSound (juce::ValueTree node, const juce::String& path, RepairReport& report, bool multiInstance);
/** Each segment's bar count, swing, time signature and recorded events. */
void repairSegments (juce::ValueTree sequencer, RepairReport& report);
/** "n/d" with both parts non-empty decimal digits (blanks around each allowed); values past
    32 bits saturate. */
bool parseTimeSignature (const juce::String& text, juce::int32& numerator, juce::int32& denominator);
} // namespace tulo::project
