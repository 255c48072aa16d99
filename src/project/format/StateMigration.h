#pragma once

#include "project/format/ProjectBundle.h"

namespace tulo::project
{
/** What bringing a bundle up to the current format did. */
struct MigrationResult
{
    bool updated = false; // a step ran that the load report announces as an update
    juce::StringArray lines;
};

/** One row of the fixed migration table: the step that takes a bundle from `fromVersion` on. */
struct MigrationStep
{
    juce::int32 fromVersion;
    const char* name; // identifies the step; nothing shows or stores it
    void (*run) (ProjectBundle&, juce::StringArray&);
    bool silent; // runs without making the load report say the project was updated
};

/** Runs the steps from the bundle's `formatVersion` up and sets both versions to 4. A version
    outside 0..3 (newer or negative) is left exactly as it was. Never refuses a bundle. */
MigrationResult migrateToCurrent (ProjectBundle& bundle);

/** The format version of a state tree that carries no version of its own (a host state in
    the framework's XML form): 4 when it has the current layout, with pads that all name their
    pitch mode and no retired metadata version, else 0, so that only an old tree migrates. */
juce::int32 formatVersionOfLayout (const juce::ValueTree& state);

/** Host states in the framework's XML form: group from the choke channel, the pitch mode,
    the retired metadata version and the stored mixes' capture mark. */
void migrateV0ToV1 (ProjectBundle& bundle, juce::StringArray& lines);
void migrateV1ToV2 (ProjectBundle& bundle, juce::StringArray& lines);
void migrateV2ToV3 (ProjectBundle& bundle, juce::StringArray& lines);
/** Segment and song numbers become one-based, so the stored numbers keep their meaning. */
void migrateV3ToV4 (ProjectBundle& bundle, juce::StringArray& lines);
} // namespace tulo::project
