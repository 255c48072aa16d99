#pragma once

#include "project/format/ProjectBundle.h"
#include "project/format/RepairReport.h"

namespace tulo::project
{
/** Repairs everything in a bundle about to be applied that the models cannot hold: the state
    tree, then the pad audio records. Never refuses; every change is one line. */
RepairReport validateBundle (ProjectBundle& bundle);

/** The tree passes in their fixed order; an invalid tree gives an empty report. A `settings`
    child goes unless the bundle embeds settings. */
RepairReport validateStateTree (juce::ValueTree state, bool embedSettings);

/** The rates pad audio may be stored at: what the engine and the entry writers accept. */
constexpr double kMinPadAudioRate = 1000.0;
constexpr double kMaxPadAudioRate = 768000.0;
bool isPadAudioRate (double rate);

/** Marks records whose shape no audio can have or whose rate no engine runs at, zeroes a
    source rate that is no number and a bundle rate out of range, and drops a base that is not
    the record's own earlier render or has such a rate. */
void validatePadAudioRecords (ProjectBundle& bundle, RepairReport& report);

/** Ten minutes of audio at the bundle's engine rate (26,040 Hz when it has none). */
juce::int64 padAudioLengthLimit (double engineRate);

void repairSongs (juce::ValueTree songs, RepairReport& report);
void repairMixes (juce::ValueTree mixes, RepairReport& report);
void repairGroups (juce::ValueTree groups, RepairReport& report);
void repairChannelEffects (juce::ValueTree channelEffects, RepairReport& report);
void repairTurntable (juce::ValueTree turntable, RepairReport& report);
void repairMetadata (juce::ValueTree metadata, RepairReport& report);
/** Leaves exactly one valid slot child for each of the 64 macro slots, in ascending order. */
void repairHostParams (juce::ValueTree hostParams, RepairReport& report);

/** Host parameter slots first, then by `slot` read as an integer: negative, 0 or positive. */
juce::int32 compareChildrenByIndex (const juce::ValueTree& a, const juce::ValueTree& b);
} // namespace tulo::project
