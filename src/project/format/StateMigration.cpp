/*
 * Raises a bundle from an older format version to the current one by running a table of steps in
 * order, each editing the state tree in place and adding report lines. The stored version decides
 * where the run begins; for a state without one, formatVersionOfLayout can judge by the pads and
 * metadata. The first step fills in only what is missing, but the last one shifts numbers and must
 * run exactly once, which the version check ensures.
 */
#include "project/format/StateMigration.h"

#include "project/format/RepairReport.h"
#include "state/Identifiers.h"

#include <array>
#include <limits>

namespace tulo::project
{
namespace
{
    // The rows must stay in ascending order of their first field: the first and last rows give the
    // accepted range, and the loop runs them from top to bottom. The last field marks a step as
    // silent, meaning that it does not set the result's `updated` flag.
    constexpr std::array<MigrationStep, 4> steps { {
        { 0, "legacy-xml-to-v1", migrateV0ToV1, false },
        { 1, "receipts-v2", migrateV1ToV2, true },
        { 2, "history-v3", migrateV2ToV3, true },
        { 3, "seg-00-v4", migrateV3ToV4, true },
    } };

    // Must be one more than the last row's starting version, here 3 + 1, so a new step needs both
    // changed together.
    constexpr juce::int32 currentVersion = 4;

    // Visits pads at any depth. An existing mix group or pitch mode is kept, so a second run
    // changes and counts nothing.
    void migratePadNodes (juce::ValueTree node, int& groupsFromChannel, int& pitchModes)
    {
        if (node.hasType (ids::pad))
        {
            if (! node.hasProperty (ids::mixGroup) && node.hasProperty (ids::channelAssignment))
            {
                node.setProperty (ids::mixGroup, node.getProperty (ids::channelAssignment), nullptr);
                ++groupsFromChannel;
            }
            if (! node.hasProperty (ids::pitchMode))
            {
                node.setProperty (ids::pitchMode, "sp1200", nullptr);
                ++pitchModes;
            }
        }

        for (int i = 0; i < node.getNumChildren(); ++i)
            migratePadNodes (node.getChild (i), groupsFromChannel, pitchModes);
    }

    /** Counts the pad nodes at any depth, and those without a pitch mode. */
    void countPadNodes (const juce::ValueTree& node, int& pads, int& withoutPitchMode)
    {
        if (node.hasType (ids::pad))
        {
            ++pads;
            if (! node.hasProperty (ids::pitchMode))
                ++withoutPitchMode;
        }
        for (const auto& child : node)
            countPadNodes (child, pads, withoutPitchMode);
    }

    // Stops at the 32-bit maximum, where a plain addition would overflow, which is undefined for
    // signed integers.
    juce::int32 plusOne (juce::int32 value)
    {
        return value == std::numeric_limits<juce::int32>::max() ? value : value + 1;
    }

    void addOne (juce::ValueTree& node, const juce::Identifier& property)
    {
        // The number is read from the property's text, so a stored "7" becomes the integer 8, and
        // a missing or non-numeric value counts as 0 and becomes 1.
        node.setProperty (property, plusOne (leadingInteger (node.getProperty (property).toString())), nullptr);
    }
} // namespace

juce::int32 formatVersionOfLayout (const juce::ValueTree& state)
{
    if (! state.isValid())
        return 0;
    int pads = 0, withoutPitchMode = 0;
    countPadNodes (state, pads, withoutPitchMode);
    const auto retiredVersion = state.getChildWithName (ids::metadata).hasProperty (ids::version);
    // All or nothing: 16 pads that each have a pitch mode, with no version under metadata, give 4.
    // A single pad without one, a leftover version property or a tree with no pads gives 0.
    return pads > 0 && withoutPitchMode == 0 && ! retiredVersion ? currentVersion : 0;
}

MigrationResult migrateToCurrent (ProjectBundle& bundle)
{
    MigrationResult result;
    const auto version = bundle.formatVersion;
    // Only 0 to 3 go on. A bundle already at 4, or with a number outside the table, is returned
    // untouched with `updated` still false.
    if (version < steps.front().fromVersion || version > steps.back().fromVersion)
        return result;

    for (const auto& step : steps)
    {
        // Version 2, for example, skips the first two rows and runs the rows for 2 and 3. Both are
        // silent, so `updated` stays false although the tree may have changed.
        if (step.fromVersion < version)
            continue;
        step.run (bundle, result.lines);
        if (! step.silent)
            result.updated = true;
    }

    // Set once after the last step. Steps return nothing, so the numbers also rise for a bundle
    // whose state was invalid and skipped.
    bundle.formatVersion = currentVersion;
    bundle.minReaderVersion = currentVersion;
    return result;
}

void migrateV0ToV1 (ProjectBundle& bundle, juce::StringArray& lines)
{
    auto& root = bundle.state;
    if (! root.isValid())
        return;

    int groupsFromChannel = 0, pitchModes = 0;
    migratePadNodes (root, groupsFromChannel, pitchModes);
    if (groupsFromChannel > 0)
        lines.add (juce::String (groupsFromChannel) + " pads: group from choke channel");
    if (pitchModes > 0)
        lines.add (juce::String (pitchModes) + " pads: pitch mode sp1200");

    auto metadata = root.getChildWithName (ids::metadata);
    if (metadata.hasProperty (ids::version))
    {
        // Read before the removal because the report line quotes the old value.
        const auto removed = metadata.getProperty (ids::version).toString();
        metadata.removeProperty (ids::version, nullptr);
        lines.add ("metadata/version " + removed + " retired");
    }

    auto mixes = root.getChildWithName (ids::mixes);
    int unmarked = 0;
    for (auto mix : mixes)
    {
        // Only mixes without the marker are given `false`; an existing value of either kind stays.
        if (mix.hasType (ids::mix) && ! mix.hasProperty (ids::mixCaptured))
        {
            mix.setProperty (ids::mixCaptured, false, nullptr);
            ++unmarked;
        }
    }
    if (unmarked > 0)
        lines.add (juce::String (unmarked) + " mixes: marker absent (pre-23-1)");
}

// Changes nothing in the bundle, but its row lets a version 1 bundle pass through the table
// without a gap.
void migrateV1ToV2 (ProjectBundle&, juce::StringArray&) {}

void migrateV2ToV3 (ProjectBundle&, juce::StringArray&) {}

// Moves segment and song numbers from counting at 0 to counting at 1. Running it twice would shift
// them twice, so it must be reached only through the version check.
void migrateV3ToV4 (ProjectBundle& bundle, juce::StringArray& lines)
{
    auto& root = bundle.state;
    if (! root.isValid())
        return;

    int segments = 0, songs = 0, steps = 0;

    auto sequencer = root.getChildWithName (ids::sequencer);
    if (sequencer.isValid())
    {
        // A missing selection is taken as 0 and so becomes 1 in the next step, matching the
        // shifted numbers.
        if (! sequencer.hasProperty (ids::activeSegment))
            sequencer.setProperty (ids::activeSegment, 0, nullptr);
        addOne (sequencer, ids::activeSegment);

        for (auto segment : sequencer.getChildWithName (ids::segments))
        {
            // Index 0 becomes 1 and 98 becomes 99. A segment without an index is left without one.
            if (segment.hasType (ids::segment) && segment.hasProperty (ids::index))
            {
                addOne (segment, ids::index);
                ++segments;
            }
        }
    }

    auto songList = root.getChildWithName (ids::songs);
    if (songList.isValid())
    {
        if (! songList.hasProperty (ids::activeSong))
            songList.setProperty (ids::activeSong, 0, nullptr);
        addOne (songList, ids::activeSong);

        for (auto song : songList)
        {
            if (! song.hasType (ids::song))
                continue;
            if (song.hasProperty (ids::index))
            {
                addOne (song, ids::index);
                ++songs;
            }
            for (auto step : song.getChildWithName (ids::steps))
            {
                if (! step.hasType (ids::step) || ! step.hasProperty (ids::segmentRef))
                    continue;
                const auto reference = leadingInteger (step.getProperty (ids::segmentRef).toString());
                // References move by the same one as the segment indices, so a step keeps pointing
                // at its segment. Negative values are left alone: -1 stays -1, while 0 becomes 1.
                if (reference >= 0)
                {
                    step.setProperty (ids::segmentRef, plusOne (reference), nullptr);
                    ++steps;
                }
            }
        }
    }

    // The two active selections are not counted, so a tree where only they moved adds no line.
    if (segments + songs + steps > 0)
        lines.add ("Seg/song numbers kept (00-99): " + juce::String (segments) + " seg, " + juce::String (songs) + " song, "
                   + juce::String (steps) + " step");
}
} // namespace tulo::project
