#pragma once

#include "project/format/ProjectBundle.h"

#include <map>
#include <set>

namespace tulo::project
{
/** What reading a project did: repaired, migrated and missing. Created empty; the document
    keeps a copy of the last successful one. */
struct ReadReport
{
    // What the checks repaired: values fixed, records dropped, one line each.
    juce::int32 fixedCount = 0;
    juce::int32 droppedCount = 0;
    juce::StringArray repairLines;

    juce::int32 formatVersion = 0; // as the bundle carried them, before migration
    juce::int32 minReaderVersion = 0;
    juce::String savedByVersion; // the writing program's app.version and app.build
    juce::String savedByBuild;
    juce::String appName;
    bool migratedFromV0 = false;
    bool updated = false; // a migration step ran that the user is told of
    bool newerFormat = false; // formatVersion above the one this program writes
    juce::StringArray migrationLines;

    juce::StringArray missing; // one line per pad whose audio or gain base did not load
    juce::int32 missingPads = 0; // pads whose own audio is missing
    bool unresolvedReceipts = false; // some missing audio was to come from the shared store
    bool audioOnTablet = false; // unresolvedReceipts, and the file was read without a store
    std::set<juce::String> receipts; // every store entry the loaded project refers to
    juce::int32 receiptCount = 0;
    bool historyBlobsDamaged = false;
    juce::int32 checkpointsMissingAudio = 0;
    juce::int32 padsLoaded = 0;
    bool sampleStoreAvailable = false; // the file was read with a shared sample store
    bool historyUnreadable = false;
    juce::int32 historyBlobsFromStore = 0;
};

/** The pads and gain bases whose store-backed audio was missing at the last load, keyed by
    their render keys, so that a later save carries them over instead of losing them. */
struct UnresolvedReceipts
{
    std::map<juce::String, PadAudioRecord> pads;
    std::map<juce::String, BaseAudioRecord> bases;

    /** The content hashes their receipts name, sorted, without duplicates. */
    std::set<juce::String> receiptIds() const;
};
} // namespace tulo::project
