#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace tulo::project
{
/** Gets or creates the `metadata` child and gives it, where absent, an empty `name`, the
    creation time and `bpm` 90. */
void ensureMetadataDefaults (juce::ValueTree& root);

/** Gets or creates the `turntable` child and gives it, where absent, the deck's defaults. */
void ensureTurntableDefaults (juce::ValueTree& root);

/** The local time as ISO 8601 text with milliseconds and the UTC offset ("Z" for none). */
juce::String isoTimestamp (const juce::Time& time);
} // namespace tulo::project
