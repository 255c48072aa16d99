/*
 * Checks the view-model's actions on samples, collections, folders and saved searches against a
 * real store. An action patches the affected rows, hands a job to the writer and passes on a
 * completion. With the import service as writer, the tests wait for that completion and then
 * reload, since nothing here refreshes the lists for them; an inline writer is used where the
 * order of patch and job matters, and one test has no writer at all.
 */
#include "ui/library/LibraryBrowserTestSupport.h"

#include "library/SavedSearch.h"

namespace
{
using namespace tulo::test;
using tulo::library::LibraryBrowserViewModel;
using Strings = std::vector<juce::String>;

// Adds a search over all groups, because one sample can be listed under several open headers at
// once.
class LibraryBrowserActions : public LibraryBrowserFixture
{
protected:
    /** Every row showing the sample. */
    std::vector<const ViewModel::Row*> rowsOf (int64_t sampleId) const
    {
        // The pointers refer into model->rows and are valid only until the rows are rebuilt.
        std::vector<const ViewModel::Row*> found;
        for (const auto& row : model->rows)
            if (row.kind == ViewModel::sample && row.record.id == sampleId)
                found.push_back (&row);
        return found;
    }
};

TEST_F (LibraryBrowserActions, FavouriteShowsOnEveryRowAtOnceAndInTheStoreOnceTheWriteHasRun)
{
    const auto id = add ("Drums/kick.wav", "Drums");
    const auto collectionId = store->createCollection ("Live set");
    ASSERT_EQ (store->addToCollection (collectionId, id), tulo::library::LibraryStore::WriteStatus::Ok);
    reload();
    // Opens three groups that hold the sample, so it is listed three times: under all samples, its
    // folder and its collection.
    model->expandedKeys = { "all", "f:Drums", "c:" + juce::String (collectionId) };
    model->rebuildRows();
    ASSERT_EQ (rowsOf (id).size(), 3u);

    auto& writer = startWriter();
    // The writing thread waits, so the rows must show the star before the store holds it.
    gate.holdIn (writer);
    ASSERT_TRUE (gate.waitEntered());
    auto done = std::make_shared<bool> (false);
    model->toggleFavorite (id, false, [done]
                           { *done = true; });
    for (const auto* row : rowsOf (id))
        EXPECT_EQ (row->record.favorite, 1);
    // The writer is still held at the gate, so the store has to show the old value while the rows
    // show the new one.
    EXPECT_EQ (store->getRecord (id)->favorite, 0);
    EXPECT_FALSE (*done);

    gate.release();
    ASSERT_TRUE (pumpUntil ([done]
                            { return *done; },
                            10000));
    model->setExpanded ("fav", true);
    reload();
    EXPECT_EQ (store->getRecord (id)->favorite, 1);
    // The open favourites group adds a fourth row. It is the first header, so its sample is the
    // second line.
    EXPECT_EQ (rowsOf (id).size(), 4u);
    EXPECT_EQ (shown()[1], "1:kick.wav");
}

TEST_F (LibraryBrowserActions, RowsArePatchedBeforeTheJobIsHandedOver)
{
    const auto id = add ("pad.wav", std::nullopt, [] (Update& u)
                         { u.keyPc = 4; u.keyMode = 0; u.tonal = 1; u.keyConfidence = 0.6; u.bpm = 90.0; });
    reload();
    open ("all");
    InlineWriter inline_ (*store);
    model->writer = &inline_;
    std::vector<juce::String> seenByWriter;
    // The hook runs before the job's own task, so what it reads from the row can only come from
    // the patch. It notes pitch class, tonal flag, BPM, class and class confidence in percent; a
    // value not set reads -1 or "-", and an unset confidence -1 * 100 = -100.
    inline_.beforeEachJob = [&]
    {
        const auto& record = rowOf (id)->record;
        seenByWriter.push_back (juce::String (record.keyPc.value_or (-1)) + "/" + juce::String (record.tonal.value_or (-1)) + "/"
                                + juce::String (juce::roundToInt (record.bpm.value_or (-1.0))) + "/" + record.sampleClass.value_or ("-") + "/"
                                + juce::String (juce::roundToInt (record.classConfidence.value_or (-1.0) * 100.0)));
    };
    int completions = 0;
    auto count = [&completions]
    { ++completions; };

    model->setUserKey (id, std::nullopt, 0, count);
    model->setUserBpm (id, 128.0, count);
    model->setUserClass (id, "loop", count);
    model->setUserKey (id, 9, 1, count);
    // Each entry keeps the changes before it: clearing the key leaves the tonal flag at 1, then
    // BPM goes from 90 to 128, then the class becomes "loop" with confidence 100, then the key
    // becomes 9.
    EXPECT_EQ (seenByWriter, (Strings { "-1/1/90/-/-100", "-1/1/128/-/-100", "-1/1/128/loop/100", "9/1/128/loop/100" }));
    EXPECT_EQ (completions, 4);

    // Clearing the key keeps the tonal flag in the store as well.
    model->setUserKey (id, std::nullopt, 0, count);
    // The reload replaces the patched rows with what the store holds, so the checks below cover
    // the written values.
    reload();
    const auto& stored = rowOf (id)->record;
    EXPECT_FALSE (stored.keyPc.has_value());
    EXPECT_FALSE (stored.keyConfidence.has_value());
    EXPECT_EQ (stored.tonal.value_or (-1), 1);
    EXPECT_EQ (stored.bpm.value_or (0.0), 128.0);
    EXPECT_EQ (stored.sampleClass.value_or (""), "loop");
}

TEST_F (LibraryBrowserActions, CollectionsAreMadeFilledRenamedAndDeletedThroughTheWriter)
{
    const auto id = add ("snare.wav", std::nullopt);
    reload();
    startWriter();

    // A name that cannot make a collection adds nothing, and the completion runs all the same.
    ASSERT_TRUE (runAndWait ([&] (auto done)
                             { model->createCollectionAndAdd ("   ", id, std::move (done)); }));
    reload();
    EXPECT_TRUE (model->collections.empty());

    ASSERT_TRUE (runAndWait ([&] (auto done)
                             { model->createCollectionAndAdd (" Snares ", id, std::move (done)); }));
    ASSERT_TRUE (runAndWait ([&] (auto done)
                             { model->createCollectionAction ("Empty", std::move (done)); }));
    reload();
    ASSERT_EQ (model->collections.size(), 2u);
    // Collections are listed by name, so "Snares" comes after "Empty" although it was made first.
    // Its name was also trimmed.
    const auto snares = model->collections[1].id;
    open ("c:" + juce::String (snares));
    const auto lines = shown();
    // Skips the three rows above the "Collections" header and compares the next four.
    EXPECT_EQ (Strings (lines.begin() + 3, lines.begin() + 7), (Strings { "0:Collections", "0:Empty", "0:Snares", "1:snare.wav" }));
    EXPECT_EQ (model->collections[1].memberCount, 1);

    ASSERT_TRUE (runAndWait ([&] (auto done)
                             { model->removeSampleFromCollection (snares, id, std::move (done)); }));
    ASSERT_TRUE (runAndWait ([&] (auto done)
                             { model->renameCollectionAction (snares, "Backbeat", std::move (done)); }));
    // The list has not been reloaded since the rename, so index 0 is still "Empty". After a reload
    // "Backbeat" would sort first and be deleted instead.
    ASSERT_TRUE (runAndWait ([&] (auto done)
                             { model->deleteCollectionAction (model->collections[0].id, std::move (done)); }));
    reload();
    ASSERT_EQ (model->collections.size(), 1u);
    EXPECT_EQ (model->collections[0].name, "Backbeat");
    EXPECT_EQ (model->collections[0].memberCount, 0);
    // Its key stayed open, and the collection now shows empty.
    EXPECT_EQ (shown()[4], "0:Backbeat");
    EXPECT_EQ (shown().size(), 5u);

    ASSERT_TRUE (runAndWait ([&] (auto done)
                             { model->addSampleToCollection (snares, id, std::move (done)); }));
    // Removing a sample takes its record and its place in the collection, but the audio file stays
    // on disk.
    ASSERT_TRUE (runAndWait ([&] (auto done)
                             { model->deleteSampleAction (id, std::move (done)); }));
    reload();
    EXPECT_EQ (model->collections[0].memberCount, 0);
    EXPECT_FALSE (store->getRecord (id).has_value());
    EXPECT_TRUE (home.getFolder().getChildFile ("Samples/snare.wav").existsAsFile());
}

TEST_F (LibraryBrowserActions, AFolderIsRemovedByItsPathOnDiskAndATopLevelOneTakesItsRoot)
{
    // The two folders differ only in case, so a removal has to compare the path exactly to hit the
    // right one.
    const auto samples = home.getFolder().getChildFile ("Samples");
    const auto upper = samples.getChildFile ("Drums").getFullPathName();
    const auto lower = samples.getChildFile ("drums").getFullPathName();
    add ("Drums/Kicks/kick.wav", "Drums/Kicks");
    add ("drums/Snares/snare.wav", "drums/Snares");
    ASSERT_GT (store->addRoot (upper), 0);
    // This root is stored with a slash at the end, and the path given for the removal below has to
    // be matched with it all the same.
    ASSERT_GT (store->addRoot (lower + "/"), 0);
    reload();
    // The key holds the folder's path on disk here, not its tag.
    open ("f:" + lower);
    startWriter();

    ASSERT_TRUE (runAndWait ([&] (auto done)
                             { model->deleteFolderAction ("Drums", std::move (done), upper); }));
    reload();
    const auto lines = shown();
    // Only "Drums" is gone; the other folder is still open and lists its sub-folder.
    EXPECT_EQ (Strings (lines.end() - 2, lines.end()), (Strings { "0:drums", "1:Snares" }));
    EXPECT_EQ (RawDatabase (store->getFile()).column ("SELECT path FROM library_roots"), juce::StringArray (lower + "/"));

    // A sub-folder takes its own samples and leaves its root.
    ASSERT_TRUE (runAndWait ([&] (auto done)
                             { model->deleteFolderAction ("drums/Snares", std::move (done), lower + "/Snares"); }));
    reload();
    // Folder rows come after "Collections", so that header being last means no folder is left.
    EXPECT_EQ (shown().back(), "0:Collections");
    EXPECT_EQ (RawDatabase (store->getFile()).column ("SELECT count(*) FROM library_roots")[0], "1");

    // A tag that lies in no root goes by the tag.
    add ("Loose/hit.wav", "Loose");
    reload();
    EXPECT_EQ (shown().back(), "0:Loose");
    // The empty path leaves only the tag to go by.
    ASSERT_TRUE (runAndWait ([&] (auto done)
                             { model->deleteFolderAction ("Loose", std::move (done), {}); }));
    reload();
    EXPECT_EQ (shown().back(), "0:Collections");
}

TEST_F (LibraryBrowserActions, SavedSearchesKeepTheMatchSeedOrTheFilterAndAreRenamedAndDeleted)
{
    const auto seedId = add ("seed.wav", std::nullopt, [] (Update& u)
                             { u.bpm = 100.0; u.hash = 4242; u.tonal = 1; u.keyPc = 0; });
    add ("other.wav", std::nullopt, [] (Update& u)
         { u.bpm = 100.0; u.tonal = 1; u.keyPc = 7; });
    reload();
    startWriter();

    // Set before saving, so that the saved match carries the strict flag.
    model->setStrictKey (true);
    model->startMatch (*store->getRecord (seedId), 1);
    ASSERT_TRUE (runAndWait ([&] (auto done)
                             { model->saveSmartCollection ("Like seed", std::move (done)); }));
    // What saveSmartCollection stores depends on the state: the match while one is active,
    // otherwise the search text, BPM range and sort.
    model->clearMatch();
    model->setSearchText ("oth");
    model->setBpmRange (90.0, std::nullopt);
    model->cycleSort (4);
    ASSERT_TRUE (runAndWait ([&] (auto done)
                             { model->saveSmartCollection ("Other", std::move (done)); }));
    reload();

    ASSERT_EQ (model->smartCollections.size(), 2u);
    const auto match = tulo::library::readSavedSearch (model->smartCollections[0].queryJson);
    ASSERT_TRUE (match.has_value());
    EXPECT_EQ (match->kind, tulo::library::SavedSearch::Kind::Match);
    // The seed is kept by id and by content hash, which lets a file replaced under the same id be
    // noticed later.
    EXPECT_EQ (match->seedId, seedId);
    EXPECT_EQ (match->seedHash, std::optional<int64_t> (4242));
    EXPECT_EQ (match->preset, tulo::library::MatchPreset::KeyCompatible);
    EXPECT_TRUE (match->strictKey);
    const auto filter = tulo::library::readSavedSearch (model->smartCollections[1].queryJson);
    ASSERT_TRUE (filter.has_value());
    EXPECT_EQ (filter->kind, tulo::library::SavedSearch::Kind::Filter);
    EXPECT_EQ (filter->search, "oth");
    EXPECT_EQ (filter->bpmMin, std::optional<double> (90.0));
    EXPECT_EQ (filter->sortField, tulo::library::LibraryStore::Query::SortField::Duration);

    // The id is copied because positions in the list change with the rename and the deletion. The
    // rows' key is built from it too, so it outlasts the new name.
    const auto likeSeed = model->smartCollections[0].id;
    ASSERT_TRUE (runAndWait ([&] (auto done)
                             { model->renameSmartCollectionAction (likeSeed, "Zed", std::move (done)); }));
    ASSERT_TRUE (runAndWait ([&] (auto done)
                             { model->deleteSmartCollectionAction (model->smartCollections[1].id, std::move (done)); }));
    // The filter is set back so that the rows listed next depend on the saved search alone.
    model->setSearchText ({});
    model->setBpmRange (std::nullopt, std::nullopt);
    model->setExpanded ("s:" + juce::String (likeSeed), true);
    reload();
    const auto lines = shown();
    // The match finds the other sample but does not list the seed itself.
    EXPECT_EQ (Strings (lines.begin() + 4, lines.end()), (Strings { "0:Zed", "1:other.wav" }));

    // The seed's file was replaced: same id, other content.
    ASSERT_TRUE (runAndWait ([&] (auto done)
                             { service->enqueueWrite ([seedId] (tulo::library::LibraryStore& target)
                                                      {
                                     tulo::library::LibraryStore::AnalysisUpdate update;
                                     update.analysisStatus = "done";
                                     // The saved search holds hash 4242, so with 5151 the id still
                                     // exists but no longer counts as the seed, and a message row
                                     // takes the place of the results.
                                     update.hash = 5151;
                                     target.updateAnalysis (seedId, update); },
                                                      std::move (done)); }));
    reload();
    EXPECT_EQ (shown().back(), "1:(seed no longer in library)");
}

TEST_F (LibraryBrowserActions, WithoutWriterAPatchLastsUntilTheNextRebuildAndNoCompletionRuns)
{
    const auto id = add ("loop.wav", std::nullopt, [] (Update& u)
                         { u.bpm = 90.0; });
    reload();
    open ("all");
    ASSERT_EQ (model->writer, nullptr);

    // Each completion holds a copy of the pointer, so its use count tells whether one was kept,
    // and its value whether one ran.
    auto token = std::make_shared<int> (0);
    model->setUserBpm (id, 174.0, [token]
                       { ++*token; });
    model->toggleFavorite (id, false, [token]
                           { ++*token; });
    model->saveSmartCollection ("Nothing", [token]
                                { ++*token; });
    // Dropped, not kept for later: only this test holds the token now.
    EXPECT_EQ (token.use_count(), 1);
    EXPECT_EQ (*token, 0);
    EXPECT_EQ (rowOf (id)->record.bpm.value_or (0.0), 174.0);
    EXPECT_EQ (rowOf (id)->record.favorite, 1);

    // Rebuilding reads the records from the store again. Nothing was written there, so BPM falls
    // back from 174 to 90 and the star goes out.
    model->rebuildRows();
    EXPECT_EQ (rowOf (id)->record.bpm.value_or (0.0), 90.0);
    EXPECT_EQ (rowOf (id)->record.favorite, 0);
    EXPECT_TRUE (store->listSmartCollections().empty());
}
} // namespace
