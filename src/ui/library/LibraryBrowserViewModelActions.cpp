/*
 * Carries out the user's edits by packing each into a job that submit passes to the writer
 * together with the completion. Favourite, class, tempo and key edits first patch the matching
 * rows in memory, so the panel's data holds the new value before the write has run. Collection,
 * folder, sample and saved search actions leave the rows alone, and their effect appears once the
 * lists are read again. saveSmartCollection also turns the current match or filter state into JSON
 * before its job is queued.
 */
#include "ui/library/LibraryBrowserViewModel.h"

#include "library/SavedSearch.h"

#include <algorithm>

namespace tulo::library
{
// Jobs capture copies of their arguments and nothing of the view-model, which may be gone by
// the time the writing thread runs them. A failed write is not reported: the completion's
// reload shows what the store holds.

void LibraryBrowserViewModel::patchSampleRows (int64_t sampleId, const std::function<void (LibraryStore::Record&)>& patch)
{
    // Rows still to be read are read first, so that the patch holds until the write lands.
    for (size_t index = 0; index < rows.size(); ++index)
    {
        // peek is enough to compare ids, and only a matching row is opened for change. The loop
        // runs to the end because a sample can be listed in more than one row. Message rows share
        // the sample kind, so they are left out by their flag.
        const auto& seen = rows.peek (index);
        if (seen.kind == sample && ! seen.isMessage && seen.record.id == sampleId)
            patch (rows[index].record);
    }
}

void LibraryBrowserViewModel::submit (std::function<void (LibraryStore&)> job, Done onDone)
{
    // Without a writer the job is dropped and onDone does not run, so a caller must not count on
    // the completion.
    if (writer != nullptr)
        writer->enqueueWrite (std::move (job), std::move (onDone));
}

void LibraryBrowserViewModel::toggleFavorite (int64_t sampleId, bool currentFavorite, Done onDone)
{
    // The new state is worked out from what the caller saw, and the job sets that value instead of
    // flipping the stored one. Running late or after another edit, it still ends in the state the
    // user chose.
    const bool favorite = ! currentFavorite;
    patchSampleRows (sampleId, [favorite] (LibraryStore::Record& record)
                     { record.favorite = favorite ? 1 : 0; });
    submit ([sampleId, favorite] (LibraryStore& target)
            { target.setFavorite (sampleId, favorite); },
            std::move (onDone));
}

void LibraryBrowserViewModel::setUserClass (int64_t sampleId, const juce::String& classKey, Done onDone)
{
    patchSampleRows (sampleId, [classKey] (LibraryStore::Record& record)
                     {
        record.sampleClass = classKey;
        // Full confidence lifts the record over the 0.35 limit in displayInfo, so a class picked
        // by hand is not shown as uncertain.
        record.classConfidence = 1.0; });
    submit ([sampleId, classKey] (LibraryStore& target)
            { target.setUserClass (sampleId, std::optional<juce::String> (classKey)); },
            std::move (onDone));
}

// The tempo is taken as given; the range of 20 to 999 is applied by parseBpmText, not here.
void LibraryBrowserViewModel::setUserBpm (int64_t sampleId, double bpm, Done onDone)
{
    patchSampleRows (sampleId, [bpm] (LibraryStore::Record& record)
                     { record.bpm = bpm; });
    submit ([sampleId, bpm] (LibraryStore& target)
            { target.setUserBpm (sampleId, bpm); },
            std::move (onDone));
}

// An empty pitch class clears the key; the row patch then ignores the mode, though the job still
// passes it on.
void LibraryBrowserViewModel::setUserKey (int64_t sampleId, std::optional<int> pitchClass, int mode, Done onDone)
{
    patchSampleRows (sampleId, [pitchClass, mode] (LibraryStore::Record& record)
                     {
        if (pitchClass.has_value())
        {
            record.keyPc = pitchClass;
            record.keyMode = mode;
            record.keyConfidence = 1.0;
            // displayInfo shows a key only for tonal records, so without this the key just set
            // would still read "-".
            record.tonal = 1;
        }
        else
        {
            // Clearing the key says nothing about whether the sound is tonal.
            record.keyPc.reset();
            record.keyMode.reset();
            record.keyConfidence.reset();
        } });
    submit ([sampleId, pitchClass, mode] (LibraryStore& target)
            { target.setUserKey (sampleId, pitchClass, mode); },
            std::move (onDone));
}

// Changes membership only; the shown rows stay as they are until the caller reloads them, for
// instance from onDone.
void LibraryBrowserViewModel::addSampleToCollection (int64_t collectionId, int64_t sampleId, Done onDone)
{
    submit ([collectionId, sampleId] (LibraryStore& target)
            { target.addToCollection (collectionId, sampleId); },
            std::move (onDone));
}

void LibraryBrowserViewModel::removeSampleFromCollection (int64_t collectionId, int64_t sampleId, Done onDone)
{
    submit ([collectionId, sampleId] (LibraryStore& target)
            { target.removeFromCollection (collectionId, sampleId); },
            std::move (onDone));
}

void LibraryBrowserViewModel::createCollectionAction (const juce::String& name, Done onDone)
{
    submit ([name] (LibraryStore& target)
            { target.createCollection (name); },
            std::move (onDone));
}

void LibraryBrowserViewModel::createCollectionAndAdd (const juce::String& name, int64_t sampleId, Done onDone)
{
    // Both steps share one job because the new collection's id is known only once the creation has
    // run on the writing thread.
    submit ([name, sampleId] (LibraryStore& target)
            {
        const auto collectionId = target.createCollection (name);
        // An id of 0 or less is taken as a failed creation, and the sample is then added nowhere.
        if (collectionId > 0)
            target.addToCollection (collectionId, sampleId); },
            std::move (onDone));
}

void LibraryBrowserViewModel::renameCollectionAction (int64_t collectionId, const juce::String& newName, Done onDone)
{
    submit ([collectionId, newName] (LibraryStore& target)
            { target.renameCollection (collectionId, newName); },
            std::move (onDone));
}

void LibraryBrowserViewModel::deleteCollectionAction (int64_t collectionId, Done onDone)
{
    submit ([collectionId] (LibraryStore& target)
            { target.deleteCollection (collectionId); },
            std::move (onDone));
}

void LibraryBrowserViewModel::deleteSampleAction (int64_t sampleId, Done onDone)
{
    submit ([sampleId] (LibraryStore& target)
            { target.removeSample (sampleId); },
            std::move (onDone));
}

// folderKey is the plain folder tag, not the "f:" key that rowKey builds, and it is used only when
// folderPath is empty.
void LibraryBrowserViewModel::deleteFolderAction (const juce::String& folderKey, Done onDone, const juce::String& folderPath)
{
    submit ([folderKey, folderPath] (LibraryStore& target)
            {
        // By the folder's whole path: a root's samples and the root itself go in one step, so no
        // rescan brings them back, and a root of the same name elsewhere keeps its own.
        if (folderPath.isNotEmpty())
            target.removeRootFolder (folderPath);
        else
            target.removeFolder (folderKey); },
            std::move (onDone));
}

void LibraryBrowserViewModel::saveSmartCollection (const juce::String& name, Done onDone)
{
    // submit would drop the job anyway; leaving here spares building the JSON.
    if (writer == nullptr)
        return;

    SavedSearch saved;
    // Just one of the two states is saved. A match stores its seed and options but no filters or
    // sort, a filter search the reverse.
    if (matchActive)
    {
        saved.kind = SavedSearch::Kind::Match;
        saved.seedId = matchSeed.id;
        saved.seedHash = matchSeed.hash;
        // The preset is stored in place of the mode number, so any mode other than 0 and 1 is
        // saved as similar sounds.
        saved.preset = presetForMode (matchOptions.mode);
        saved.strictKey = matchOptions.strictKey;
        saved.includeLoops = matchOptions.includeLoops;
    }
    else
    {
        saved.kind = SavedSearch::Kind::Filter;
        saved.search = searchText;
        saved.bpmMin = bpmMin;
        saved.bpmMax = bpmMax;
        saved.keyPc = keyPc;
        saved.keyMode = keyMode;
        saved.durMin = durMin;
        saved.durMax = durMax;
        saved.favoritesOnly = favoritesOnly;
        // The same clamp as in sortedQuery; the two have to stay in step or a saved search could
        // sort differently from the list it was saved from.
        saved.sortField = static_cast<LibraryStore::Query::SortField> (std::clamp (sortField, 0, 4));
        saved.sortDesc = sortDescending;
    }

    // The text is fixed before the job is queued, so filters changed while it waits do not alter
    // what is saved.
    const auto json = writeSavedSearch (saved);
    submit ([name, json] (LibraryStore& target)
            { target.createSmartCollection (name, json); },
            std::move (onDone));
}

void LibraryBrowserViewModel::renameSmartCollectionAction (int64_t smartCollectionId, const juce::String& newName, Done onDone)
{
    submit ([smartCollectionId, newName] (LibraryStore& target)
            { target.renameSmartCollection (smartCollectionId, newName); },
            std::move (onDone));
}

void LibraryBrowserViewModel::deleteSmartCollectionAction (int64_t smartCollectionId, Done onDone)
{
    submit ([smartCollectionId] (LibraryStore& target)
            { target.deleteSmartCollection (smartCollectionId); },
            std::move (onDone));
}
} // namespace tulo::library
