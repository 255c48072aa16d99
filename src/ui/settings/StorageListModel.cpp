/*
 * Lists the sample store as sorted rows and deletes the ticked ones. refresh rebuilds the rows and
 * decides which may be ticked. deleteSelected hands the caller a message and an action; that
 * action runs deleteSelectedNow, which tests the rows again, deletes and refreshes.
 */
#include "ui/settings/StorageListModel.h"

#include <algorithm>

namespace tulo
{
juce::String formatByteSize (juce::int64 bytes)
{
    // Units step by 1024: 1023 stays "1023 B", 1024 becomes "1.0 KB" and 5 GiB reads "5120.0 MB".
    if (bytes < 1024)
        return juce::String (bytes) + " B";
    if (bytes < 1048576)
        return juce::String (static_cast<double> (bytes) / 1024.0, 1) + " KB";
    return juce::String (static_cast<double> (bytes) / 1048576.0, 1) + " MB";
}

StorageListModel::StorageListModel (juce::File storeFolder, InUseProvider provider)
    : store (std::move (storeFolder)), inUseProvider (std::move (provider))
{
}

std::set<juce::String> StorageListModel::referencedHashes() const
{
    // Without a provider nothing counts as in use.
    return inUseProvider != nullptr ? inUseProvider() : std::set<juce::String>();
}

void StorageListModel::refresh (juce::int64 nowMs)
{
    // Ticks are saved by path before the rows are thrown away; a row that has since become in use
    // or busy loses its tick.
    std::set<juce::String> selectedPaths;
    for (const auto& row : rows)
        if (row.selected)
            selectedPaths.insert (row.file.getFullPathName());

    const auto referenced = referencedHashes();
    rows.clear();
    for (const auto& entry : store.listEntries())
    {
        Row row;
        row.hash = entry.name;
        row.file = juce::File (entry.path);
        row.sizeBytes = entry.sizeBytes;
        row.createdMs = entry.createdMs;
        row.lastSeenMs = entry.modifiedMs;
        row.isTemp = entry.isTemp;
        // With nowMs at 1000000 the busy limit is 400000: a temp file modified at 400001 is busy,
        // one modified at 400000 may be ticked.
        if (! row.isTemp && referenced.count (row.hash) > 0)
            row.inUse = true;
        else if (row.isTemp && nowMs - busyWindowMs < row.lastSeenMs)
            row.selectable = false;
        else
        {
            row.selectable = true;
            row.selected = selectedPaths.count (row.file.getFullPathName()) > 0;
        }
        rows.push_back (std::move (row));
    }

    // Samples come before temp files, then the longest unseen first; the file name settles ties.
    std::stable_sort (rows.begin(), rows.end(), [] (const Row& a, const Row& b)
                      {
                          if (a.isTemp != b.isTemp)
                              return ! a.isTemp;
                          if (a.lastSeenMs != b.lastSeenMs)
                              return a.lastSeenMs < b.lastSeenMs;
                          return a.file.getFileName().compare (b.file.getFileName()) < 0; });
}

juce::String StorageListModel::confirmationText() const
{
    auto count = 0;
    juce::int64 bytes = 0;
    for (const auto& row : rows)
        if (row.selected)
        {
            ++count;
            bytes += row.sizeBytes;
        }
    return "Delete " + juce::String (count) + (count == 1 ? " sample (" : " samples (") + formatByteSize (bytes)
           + ")? Projects that still use them will open with those pads silent. This cannot be undone.";
}

void StorageListModel::deleteSelected (const Confirm& confirm)
{
    const auto any = std::any_of (rows.begin(), rows.end(), [] (const Row& row)
                                  { return row.selected; });
    if (! any || confirm == nullptr)
        return;
    // The action holds a bare this, so whoever runs it later must first know that the model still
    // exists.
    confirm (confirmationText(), [this]
             { deleteSelectedNow(); });
}

void StorageListModel::deleteSelectedNow()
{
    // The question may have stayed open for a while, so the set and the time are read again.
    const auto referenced = referencedHashes();
    const auto nowMs = juce::Time::currentTimeMillis();
    lastDeleteOk = true;
    lastDeleteError = {};
    const auto note = [this] (const project::LoadResult& result)
    {
        if (! result.ok)
        {
            lastDeleteOk = false;
            // After several failures the last message is the one kept.
            lastDeleteError = result.message;
        }
    };

    juce::StringArray hashes;
    for (const auto& row : rows)
    {
        if (! row.selected)
            continue;
        if (row.isTemp)
        {
            // A save may have resumed writing since the list was taken.
            const auto modified = row.file.existsAsFile() ? row.file.getLastModificationTime().toMilliseconds() : 0;
            // A file that has vanished counts as modified at 0 and passes this test.
            if (nowMs - busyWindowMs >= modified)
                note (store.deleteTemp (row.file));
        }
        else if (referenced.count (row.hash) == 0)
            hashes.add (row.hash);
    }
    if (! hashes.isEmpty())
        note (store.deleteEntries (hashes));

    // refresh carries over the ticks of rows that were skipped or could not be deleted, so they
    // are cleared after it.
    refresh (juce::Time::currentTimeMillis());
    for (auto& row : rows)
        row.selected = false;
}
} // namespace tulo
