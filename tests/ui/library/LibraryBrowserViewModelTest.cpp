/*
 * Checks the library browser's view model from its static helpers up to the rows it builds from a
 * store. The first tests need no store: they cover the folder tree, tempo parsing, display texts
 * and listeners. The fixture tests add samples, call reload, open nodes by key and compare the
 * rows as "depth:label" lines. Keys name what is open, such as "all", "f:" with a folder path or
 * "b:sc/drums". Tests that assign a model field directly must rebuild the rows themselves before
 * reading them.
 */
#include "ui/library/LibraryBrowserTestSupport.h"

#include "library/SavedSearch.h"

namespace
{
using namespace tulo::test;
using tulo::library::LibraryBrowserViewModel;
using Strings = std::vector<juce::String>;

// Writes the tree depth first, each parent before its children, as "depth:name=path". A folder on
// disk follows after " @" when the node has one, so nodes with equal names can be told apart.
Strings flatten (const std::vector<LibraryBrowserViewModel::FolderNode>& nodes, int depth = 0)
{
    Strings lines;
    for (const auto& node : nodes)
    {
        lines.push_back (juce::String (depth) + ":" + node.name + "=" + node.path + (node.folderPath.isNotEmpty() ? " @" + node.folderPath : juce::String()));
        for (const auto& line : flatten (node.children, depth + 1))
            lines.push_back (line);
    }
    return lines;
}

// Names compare without case first, and case only breaks ties, so "Drums" comes before "drums" and
// both stay separate nodes. The parent "Drums" is made although no row names it alone. The doubled
// and trailing slashes in "A//B/" add no nodes.
TEST (LibraryBrowserViewModelFolders, TreeSortsWithoutCaseThenWithCaseAndSkipsEmptyComponents)
{
    EXPECT_EQ (flatten (LibraryBrowserViewModel::buildFolderTree ({ { {}, "drums" }, { {}, "Drums/kicks" }, { {}, "Drums/Kicks" } })),
               (Strings { "0:Drums=Drums", "1:Kicks=Drums/Kicks", "1:kicks=Drums/kicks", "0:drums=drums" }));
    EXPECT_EQ (flatten (LibraryBrowserViewModel::buildFolderTree ({ { {}, "A//B/" } })), (Strings { "0:A=A", "1:B=A/B" }));
}

// Rows group by their root folder as well as by path, so three "Loops" nodes appear, the one
// without a root first. The first part of a key stands for the root itself: "Loops/Old" under
// "/d/Loops" is "/d/Loops/Old", not "/d/Loops/Loops/Old". The input is out of order on purpose of
// the sort check, and a child listed before its root still ends up under it.
TEST (LibraryBrowserViewModelFolders, RootsOfTheSameNameAreNodesOfTheirOwnWithTheirFoldersOnDisk)
{
    const std::vector<tulo::library::LibraryStore::FolderTagRow> tags {
        { "/e/Samples/Loops", "Loops/Old" }, { "/d/Loops", "Loops" }, { "/d/Loops", "Loops/Old" }, { {}, "Loops" }, { "/e/Samples/Loops", "Loops" }
    };
    EXPECT_EQ (flatten (LibraryBrowserViewModel::buildFolderTree (tags)),
               (Strings { "0:Loops=Loops", "0:Loops=Loops @/d/Loops", "1:Old=Loops/Old @/d/Loops/Old", "0:Loops=Loops @/e/Samples/Loops",
                          "1:Old=Loops/Old @/e/Samples/Loops/Old" }));
}

// Spaces around the text, a "BPM" suffix and a decimal comma are accepted, so " 98,5 BPM " reads
// as 98.5. Values from 20 to 999 count, both ends included. Text with anything left over, such as
// "12a" or "98.5.1", gives no tempo at all, not the number at its start.
TEST (LibraryBrowserViewModelDisplay, BpmTextIsReadAsTyped)
{
    const std::vector<std::pair<const char*, std::optional<double>>> cases {
        { "120", 120.0 }, { " 98,5 BPM ", 98.5 }, { "98.5.1", std::nullopt }, { "19.9", std::nullopt }, { "20", 20.0 }, { "999", 999.0 }, { "999.5", std::nullopt }, { "bpm", std::nullopt }, { "12a", std::nullopt }, { "", std::nullopt }, { "-120", std::nullopt }, { ".", std::nullopt }
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ (LibraryBrowserViewModel::parseBpmText (text), expected) << "'" << text << "'";
}

TEST (LibraryBrowserViewModelDisplay, RecordsReadAsTheListShowsThem)
{
    struct Case
    {
        // Sets only the fields a case is about; the rest stay unset, which the list shows as "-".
        std::function<void (tulo::library::LibraryStore::Record&)> fill;
        const char* bpm;
        const char* key;
        const char* length;
        bool lowConfidence;
    };
    using R = tulo::library::LibraryStore::Record;
    // Lengths round to whole seconds before they are split, so 59.5 becomes "1:00" and not "0:60",
    // and a negative length shows as "0:00". Tempos halfway between two numbers go to the even
    // one: 120.5 gives 120 and 121.5 gives 122. A key without a mode shows only its note, and a
    // sample marked as not tonal shows no key. Confidence is low below 0.35, not at it.
    const std::vector<Case> cases {
        { [] (R& r)
          { r.durationSeconds = 59.5; r.bpm = 120.5; },
          "120", "-", "1:00", false },
        { [] (R& r)
          { r.durationSeconds = 125.0; r.bpm = 121.5; },
          "122", "-", "2:05", false },
        { [] (R& r)
          { r.durationSeconds = 7.2; r.keyPc = 9; r.keyMode = 1; r.tonal = 1; r.classConfidence = 0.35; },
          "-", "Am", "0:07", false },
        { [] (R& r)
          { r.durationSeconds = -3.0; r.keyPc = 2; r.tonal = 1; r.classConfidence = 0.349; },
          "-", "D", "0:00", true },
        { [] (R& r)
          { r.keyPc = 4; r.keyMode = 0; r.tonal = 0; },
          "-", "-", "-", false },
    };
    for (size_t index = 0; index < cases.size(); ++index)
    {
        R record;
        record.name = "take.wav";
        record.analysisStatus = "done";
        cases[index].fill (record);
        const auto display = LibraryBrowserViewModel::displayInfo (record);
        EXPECT_EQ (display.name, "take.wav");
        EXPECT_EQ (display.bpmText, cases[index].bpm) << index;
        EXPECT_EQ (display.keyText, cases[index].key) << index;
        EXPECT_EQ (display.lengthText, cases[index].length) << index;
        EXPECT_EQ (display.lowConfidence, cases[index].lowConfidence) << index;
        EXPECT_FALSE (display.pending);
    }
    // A class that is already known is shown even while the analysis is pending.
    R pending;
    pending.analysisStatus = "pending";
    pending.sampleClass = "kick";
    EXPECT_TRUE (LibraryBrowserViewModel::displayInfo (pending).pending);
    EXPECT_EQ (LibraryBrowserViewModel::displayInfo (pending).classText, "kick");
}

TEST (LibraryBrowserViewModelState, BlankSearchAndKeyModeAloneAreNoFilterAndListenersMayLeaveDuringNotify)
{
    LibraryBrowserViewModel model (nullptr);
    // Only white space, so it must not count as a search.
    model.searchText = "   ";
    model.keyMode = 1;
    EXPECT_FALSE (model.hasActiveFilter());
    // Zero is a real key, C, so the filter has to test whether a value is present and not whether
    // it is nonzero.
    model.keyPc = 0;
    EXPECT_TRUE (model.hasActiveFilter());

    // Counts its calls and, when leaveFrom is set, removes itself from inside the callback, while
    // the model is still going through its listeners.
    struct Counting : LibraryBrowserViewModel::Listener
    {
        void libraryViewChanged() override
        {
            ++calls;
            if (leaveFrom != nullptr)
                leaveFrom->removeListener (this);
        }
        int calls = 0;
        LibraryBrowserViewModel* leaveFrom = nullptr;
    } leaving, staying;
    leaving.leaveFrom = &model;
    model.addListener (&leaving);
    // Added twice and followed by a null pointer: two notifications must still give two calls, so
    // a repeated listener is held once and null is ignored.
    model.addListener (&staying);
    model.addListener (&staying);
    model.addListener (nullptr);
    model.notifyListeners();
    model.notifyListeners();
    // One call only, since it left during the first round. The other listener must not be skipped
    // in that round because of it.
    EXPECT_EQ (leaving.calls, 1);
    EXPECT_EQ (staying.calls, 2);
}

TEST (LibraryBrowserViewModelState, WithoutStoreOnlyTheFixedRowsShowAndNothingOpens)
{
    LibraryBrowserViewModel model (nullptr);
    // Everything that could list samples is opened, so a missing store is met on each of these
    // paths.
    for (const auto* key : { "fav", "all", "b:sc", "b:sc/drums", "b:sc/vocals" })
        model.setExpanded (key, true);
    model.reloadAll();
    model.rebuildRows();
    for (const auto& row : model.rows)
        EXPECT_NE (row.kind, LibraryBrowserViewModel::sample) << row.label;
    EXPECT_EQ (model.rows.front().label, "Favorites");
    EXPECT_EQ (model.rows.back().label, "Collections");
    // An empty seed without a store still starts a match: the fixed rows disappear and nothing
    // replaces them.
    model.startMatch ({}, 0);
    EXPECT_TRUE (model.rows.empty());
}

// Adds nothing to the fixture; it only gives these tests a suite name of their own.
class LibraryBrowserRows : public LibraryBrowserFixture
{
};

TEST_F (LibraryBrowserRows, SearchShowsOnlyResultsFlatAndClearingItBringsBackTheSameOpenRows)
{
    add ("Drums/Kicks/kick 1.wav", "Drums/Kicks");
    add ("Drums/snare 1.wav", "Drums", [] (Update& u)
         { u.sampleClass = "snare"; });
    add ("Loops/kick loop.wav", "Loops", [] (Update& u)
         { u.sampleClass = "loop"; });
    reload();
    open ("all");
    open ("f:Drums");
    // Kept to compare with after the search, which must leave the open keys alone.
    const auto tree = shown();
    // Makes sure the nodes really opened, as two closed trees would also compare equal.
    ASSERT_GT (tree.size(), 8u);

    model->setSearchText ("kick");
    EXPECT_EQ (shown(), (Strings { "0:kick 1.wav", "0:kick loop.wav" }));

    model->setSearchText ("");
    EXPECT_EQ (shown(), tree);

    // Favourites only, with nothing else set, is a flat list too.
    model->favoritesOnly = true;
    // favoritesOnly was assigned directly, so the rows need a rebuild. No sample is a favourite,
    // so the list is empty and the fixed rows are gone too.
    model->rebuildRows();
    EXPECT_TRUE (model->rows.empty());
}

// The listing must match one full query for each sort field in both directions. 37 and 150 share
// no factor, so (i * 37) % 150 gives each number from 0 to 149 once but out of order: 0, 37, 74.
// Tempos repeat after 50 steps, so sorting by them also leaves ties that must fall the same way in
// both reads.
TEST_F (LibraryBrowserRows, ListingsReadAPageAtATimeGiveTheRowsOfTheWholeRead)
{
    // More than two pages, some rows without a tempo, so that a sort by tempo splits them.
    for (int i = 0; i < 150; ++i)
        add ("Pack/take " + juce::String ((i * 37) % 150) + ".wav", "Pack", [i] (Update& u)
             { u.bpm = i % 4 == 0 ? std::optional<double>() : std::optional<double> (80 + i % 50); });
    reload();
    for (const auto field : { 0, 1, 2, 3, 4 })
        for (const auto descending : { false, true })
        {
            // Both fields are set directly, and open rebuilds the rows with them.
            model->sortField = field;
            model->sortDescending = descending;
            open ("all");
            // The same query the model uses, but read in one go, serves as the reference.
            const auto expected = store->queryRecords (model->makeQuery());
            ASSERT_EQ (expected.size(), 150u);
            const auto& rows = model->rows;
            size_t at = 0;
            // peek looks at a row without reading its page, so finding the first sample does not
            // load the listing early.
            while (at < rows.size() && rows.peek (at).kind != ViewModel::sample)
                ++at;
            // Stops here if rows are missing, before the loop indexes past the end. There may be
            // more rows than samples, since other nodes follow them.
            ASSERT_GE (rows.size() - at, expected.size());
            // Read from the end first, as a list scrolled to its bottom does.
            for (size_t k = expected.size(); k-- > 0;)
            {
                const auto& record = rows[at + k].record;
                EXPECT_EQ (record.id, expected[k].id) << field << descending << " row " << k;
                EXPECT_EQ (ViewModel::displayInfo (record).name, ViewModel::displayInfo (expected[k]).name);
                EXPECT_EQ (ViewModel::displayInfo (record).bpmText, ViewModel::displayInfo (expected[k]).bpmText);
                EXPECT_EQ (record.tags, expected[k].tags);
            }
        }

    // A patch of a row not read yet holds once it is read.
    model->sortField = 0;
    model->sortDescending = false;
    open ("all");
    // Other nodes come after the samples, so the search goes back from the end, again with peek to
    // leave the row unread.
    auto lastSample = model->rows.size() - 1;
    while (model->rows.peek (lastSample).kind != ViewModel::sample)
        --lastSample;
    // If the row had been read already, the check below would say nothing about patches to unread
    // rows.
    ASSERT_FALSE (model->rows.isRead (lastSample));
    // An unread row already has its id, which is all the toggle needs.
    model->toggleFavorite (model->rows.peek (lastSample).record.id, false, {});
    // Indexing reads the row now, and the stored values must not overwrite the new favourite mark.
    EXPECT_EQ (model->rows[lastSample].record.favorite, 1);
}

TEST_F (LibraryBrowserRows, SmartCollectionsOpenIntoTheirGroupsAndVocalsTakesOnlyVocalNames)
{
    add ("kick a.wav", std::nullopt, [] (Update& u)
         { u.sampleClass = "kick"; });
    add ("kick b.wav", std::nullopt, [] (Update& u)
         { u.sampleClass = "kick"; });
    add ("snare.wav", std::nullopt, [] (Update& u)
         { u.sampleClass = "snare"; });
    // A vocal by the word "Vox" in its name; its class is only "one-shot".
    add ("Lead_Vox_01.wav", "Pack", [] (Update& u)
         { u.sampleClass = "one-shot"; });
    // A vocal by its folder name, "Acapellas", as the file name gives no hint. It is tonal too, so
    // it shows under Melodic as well.
    add ("Pack/Acapellas/take 3.wav", "Pack/Acapellas", [] (Update& u)
         { u.sampleClass = "tonal"; u.tonal = 1; u.keyPc = 0; });
    // "Voxel" only begins with "vox", so this one must not be taken for a vocal.
    add ("Pack/Hits/Voxel_hit.wav", "Pack/Hits", [] (Update& u)
         { u.sampleClass = "perc"; });
    add ("pad.wav", std::nullopt, [] (Update& u)
         { u.sampleClass = "one-shot"; u.tonal = 1; });
    reload();

    open ("b:sc");
    const auto smartGroups = shown();
    // The slice skips the two rows above Smart Collections.
    EXPECT_EQ (Strings (smartGroups.begin() + 2, smartGroups.begin() + 7),
               (Strings { "0:Smart Collections", "1:Drums", "1:Melodic", "1:Loops", "1:Vocals" }));

    open ("b:sc/drums");
    auto lines = shown();
    // Hihats is listed although no sample is a hat. Here the groups are fixed, unlike in a match,
    // where an empty group has no row.
    EXPECT_EQ (Strings (lines.begin() + 3, lines.begin() + 8), (Strings { "1:Drums", "2:Kicks", "2:Hihats", "2:Snares", "2:Percs" }));
    EXPECT_EQ (lines[8], "1:Melodic");

    open ("b:sc/drums/kick");
    lines = shown();
    EXPECT_EQ (Strings (lines.begin() + 4, lines.begin() + 8), (Strings { "2:Kicks", "3:kick a.wav", "3:kick b.wav", "2:Hihats" }));

    // Replaces the whole set, which closes Drums again, and needs the explicit rebuild that
    // follows.
    model->expandedKeys = { "b:sc", "b:sc/melodic", "b:sc/vocals" };
    model->rebuildRows();
    lines = shown();
    // "take 3.wav" appears twice, since one sample may belong to several smart groups. Loops keeps
    // its row with nothing in it.
    EXPECT_EQ (Strings (lines.begin() + 3, lines.end()),
               (Strings { "1:Drums", "1:Melodic", "2:pad.wav", "2:take 3.wav", "1:Loops", "1:Vocals", "2:Lead_Vox_01.wav", "2:take 3.wav",
                          "0:Collections", "0:Pack" }));
}

TEST_F (LibraryBrowserRows, FolderListsItsSubFoldersThenItsOwnSamples)
{
    add ("Drums/Kicks/kick.wav", "Drums/Kicks");
    add ("Drums/crash.wav", "Drums");
    add ("Drums/Hats/hat.wav", "Drums/Hats");
    reload();
    open ("f:Drums");
    auto lines = shown();
    // Counted from the end, because folders come after the fixed rows. Hats sorts before Kicks,
    // and the folder's own sample follows both although "crash" would sort first by name.
    EXPECT_EQ (Strings (lines.end() - 4, lines.end()), (Strings { "0:Drums", "1:Hats", "1:Kicks", "1:crash.wav" }));
    open ("f:Drums/Kicks");
    lines = shown();
    // The opened sub-folder puts its sample one level deeper, directly below itself, and moves the
    // parent's own sample down.
    EXPECT_EQ (Strings (lines.end() - 5, lines.end()), (Strings { "0:Drums", "1:Hats", "1:Kicks", "2:kick.wav", "1:crash.wav" }));
}

TEST_F (LibraryBrowserRows, SavedSearchesFollowTheViewsSortOrShowWhyTheyCannot)
{
    add ("loop slow.wav", std::nullopt, [] (Update& u)
         { u.bpm = 90.0; });
    add ("loop fast.wav", std::nullopt, [] (Update& u)
         { u.bpm = 140.0; });
    const auto seedId = add ("seed.wav", std::nullopt, [] (Update& u)
                             { u.bpm = 120.0; u.hash = 77; });

    tulo::library::SavedSearch filter;
    filter.search = "loop";
    filter.sortField = tulo::library::LibraryStore::Query::SortField::Name;
    tulo::library::SavedSearch match;
    match.kind = tulo::library::SavedSearch::Kind::Match;
    match.seedId = seedId;
    // The seed's hash is 77, so the id exists but belongs to other content. The saved match must
    // then report its seed as missing and not use whatever sample has that id.
    match.seedHash = 78;
    ASSERT_GT (store->createSmartCollection ("A filter", tulo::library::writeSavedSearch (filter)), 0);
    // Well-formed JSON with an unknown kind: the entry keeps its row and shows a message inside
    // it.
    ASSERT_GT (store->createSmartCollection ("B broken", "{\"v\":1,\"kind\":\"other\"}"), 0);
    ASSERT_GT (store->createSmartCollection ("C match", tulo::library::writeSavedSearch (match)), 0);
    reload();
    // The store gives out the ids, so the keys are built from the reloaded entries.
    for (const auto& entry : model->smartCollections)
        model->setExpanded ("s:" + juce::String (entry.id), true);
    // The second call on the same field turns the order to descending. The open searches are
    // rebuilt with it.
    model->cycleSort (2);
    model->cycleSort (2);

    const auto lines = shown();
    // Skips the four fixed rows; the saved searches follow in name order.
    EXPECT_EQ (Strings (lines.begin() + 4, lines.end()),
               (Strings { "0:A filter", "1:loop fast.wav", "1:loop slow.wav", "0:B broken", "1:(invalid saved query)", "0:C match",
                          "1:(seed no longer in library)" }));
}

TEST_F (LibraryBrowserRows, ForgottenFolderKeysLeaveOnRefreshWhileFixedKeysStay)
{
    add ("Drums/Kicks/kick.wav", "Drums/Kicks");
    add ("Loops/loop.wav", "Loops");
    reload();
    // Mixes folder keys, fixed keys and keys of a collection and a saved search that do not exist
    // here.
    model->expandedKeys = { "f:Drums/Kicks", "f:Loops", "fav", "all", "b:sc", "mg:kick", "c:41", "s:12" };

    // The delete runs on the writer and reports through done, so the writer has to be running
    // before the wait begins.
    startWriter();
    ASSERT_TRUE (runAndWait ([this] (auto done)
                             { model->deleteFolderAction ("Loops", std::move (done), {}); }));
    model->reloadAll();
    // "f:Loops" goes with its folder, and "c:41" and "s:12" go because nothing has those ids. The
    // kept folder and the fixed keys stay open.
    EXPECT_EQ (model->expandedKeys, (std::set<juce::String> { "all", "b:sc", "f:Drums/Kicks", "fav", "mg:kick" }));
}

TEST_F (LibraryBrowserRows, SortCyclesAndUnchangedSettersNeitherRebuildNorNotify)
{
    struct Counting : LibraryBrowserViewModel::Listener
    {
        void libraryViewChanged() override { ++calls; }
        int calls = 0;
    } listener;
    model->addListener (&listener);

    // Each step is the field clicked, then the field, direction and explicit flag expected. Field
    // 2 goes ascending, descending, then back to field 0 with no explicit sort; a click on another
    // field starts again at ascending.
    const std::vector<std::tuple<int, int, bool, bool>> steps {
        { 2, 2, false, true }, { 2, 2, true, true }, { 2, 0, false, false }, { 2, 2, false, true }, { 4, 4, false, true }
    };
    for (const auto& [field, expectedField, descending, explicitSort] : steps)
    {
        model->cycleSort (field);
        EXPECT_EQ (model->sortField, expectedField);
        EXPECT_EQ (model->sortDescending, descending);
        EXPECT_EQ (model->sortExplicit, explicitSort);
    }
    // One notification for each step, the return to the default sort included.
    EXPECT_EQ (listener.calls, 5);

    model->setBpmRange (90.0, 120.0);
    model->setKeyFilter (3, 1);
    model->setDurationRange (std::nullopt, 2.0);
    model->setSearchText ("x");
    // Four setters with new values add four calls to the five from sorting.
    EXPECT_EQ (listener.calls, 9);

    // A marker row that any rebuild would clear.
    model->rows.push_back ({});
    model->setBpmRange (90.0, 120.0);
    model->setKeyFilter (3, 1);
    model->setDurationRange (std::nullopt, 2.0);
    model->setSearchText ("x");
    // Both options are still off, so setting them to false changes nothing either.
    model->setStrictKey (false);
    model->setIncludeLoops (false);
    // Neither this header nor a default row can be opened, so toggling them must do nothing.
    LibraryBrowserViewModel::Row header;
    header.kind = LibraryBrowserViewModel::collectionsHeader;
    model->toggleExpanded (header);
    model->toggleExpanded (LibraryBrowserViewModel::Row {});
    EXPECT_EQ (listener.calls, 9);
    // The search for "x" finds nothing in the empty library, so the marker is the only row.
    EXPECT_EQ (model->rows.size(), 1u);

    // Only the upper bound differs, and that is enough for a rebuild, which clears the marker.
    model->setBpmRange (90.0, 121.0);
    EXPECT_EQ (listener.calls, 10);
    EXPECT_TRUE (model->rows.empty());
    // The listener is a local, while the model belongs to the fixture and outlives it, so it must
    // be removed here.
    model->removeListener (&listener);
}
} // namespace
