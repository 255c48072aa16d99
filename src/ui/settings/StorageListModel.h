#pragma once

#include "project/format/SharedSampleStore.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <set>
#include <vector>

namespace tulo
{
/** "512 B", "1.5 KB", "12.0 MB"; there is no larger unit. */
juce::String formatByteSize (juce::int64 bytes);

/** A snapshot of the shared sample store for the storage page: every entry classified as free,
    in use by the open project, or busy (a temp file still being written), with a selection
    that survives refreshes by full path. Message thread. */
class StorageListModel
{
public:
    struct Row
    {
        juce::String hash;
        juce::File file;
        juce::int64 sizeBytes = 0;
        juce::int64 createdMs = 0;
        juce::int64 lastSeenMs = 0;
        bool isTemp = false;
        bool inUse = false;
        bool selectable = false;
        bool selected = false;
    };

    using InUseProvider = std::function<std::set<juce::String>()>;
    using Confirm = std::function<void (const juce::String& message, std::function<void()> action)>;

    /** A temp file written to within this many milliseconds may still be in use by a save. */
    static constexpr juce::int64 busyWindowMs = 600000;

    StorageListModel (juce::File storeFolder, InUseProvider inUseProvider);

    void refresh (juce::int64 nowMs);
    /** Asks `confirm` about the selected rows; nothing when none is selected. */
    void deleteSelected (const Confirm& confirm);
    /** Deletes the selected rows, re-checking each against the project and the disk first. */
    void deleteSelectedNow();
    juce::String confirmationText() const;

    std::vector<Row> rows;
    bool lastDeleteOk = true;
    juce::String lastDeleteError;

private:
    std::set<juce::String> referencedHashes() const;

    project::SharedSampleStore store;
    InUseProvider inUseProvider;
};
} // namespace tulo
