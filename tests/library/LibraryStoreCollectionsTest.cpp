/*
 * Exercises collections, removals, folder tags and batch registration of a LibraryStore through
 * the shared fixture. The tests change data through the fixture's `store` and then check it either
 * through the store's own listings or through `raw()`, which runs plain SQL on the tables and so
 * also shows rows a listing would hide. The three aliases give one fixture three suite names.
 * Several tests write literal ids such as 3 or 1 to 11, which holds because ids are handed out
 * from 1 in order of insertion.
 */
#include "library/LibraryTestSupport.h"

#include <algorithm>

using namespace tulo;
using namespace tulo::test;
using library::LibraryStore;
using WriteStatus = LibraryStore::WriteStatus;

namespace
{
using LibraryCollections = LibraryFixture;
using LibraryRemoval = LibraryFixture;
using LibraryBatch = LibraryFixture;

// Keeps the order the store returned, so comparing the result also checks the sorting.
std::vector<juce::String> namesOf (const std::vector<LibraryStore::CollectionInfo>& collections)
{
    std::vector<juce::String> names;
    for (const auto& collection : collections)
        names.push_back (collection.name);
    return names;
}

// Sorting here makes the comparison independent of the listing's order. Nothing is merged, so a
// tag listed twice would still show up twice.
std::vector<juce::String> sortedTags (const LibraryStore& store)
{
    std::vector<juce::String> tags;
    for (const auto& row : store.listFolderTags())
        tags.push_back (row.tag);
    std::sort (tags.begin(), tags.end());
    return tags;
}
} // namespace

TEST_F (LibraryCollections, NamesAreTrimmedAndListedIgnoringCase)
{
    // A name that is blank after trimming gives -1 and creates no row; the size of 4 further down
    // confirms that.
    EXPECT_EQ (store.createCollection ("   "), -1);
    const auto gamma = store.createCollection ("gamma");
    const auto beta = store.createCollection ("  Beta ");
    const auto alpha = store.createCollection ("alpha");
    // Names need not be unique. The second "alpha" gets its own, higher id, and equal names are
    // listed in id order.
    const auto secondAlpha = store.createCollection ("alpha");
    EXPECT_GT (secondAlpha, alpha);

    const auto collections = store.listCollections();
    // A byte-wise sort would put "Beta" first, since capital letters come before small ones.
    // Between "alpha" and "gamma" it shows that case is ignored.
    EXPECT_EQ (namesOf (collections), (std::vector<juce::String> { "alpha", "alpha", "Beta", "gamma" }));
    ASSERT_EQ (collections.size(), 4u);
    EXPECT_EQ (collections[0].id, alpha);
    EXPECT_EQ (collections[1].id, secondAlpha);
    EXPECT_EQ (collections[2].id, beta);
    EXPECT_EQ (collections[3].id, gamma);
    EXPECT_EQ (collections[0].memberCount, 0);
    // The creation time is in milliseconds, so the tolerance is one minute.
    EXPECT_NEAR (static_cast<double> (collections[0].createdAt), static_cast<double> (juce::Time::currentTimeMillis()), 60000.0);

    // Renaming trims as creating does, and the list is sorted by the new name: the former "gamma"
    // moves from last place to first.
    EXPECT_EQ (store.renameCollection (gamma, " Aardvark "), WriteStatus::Ok);
    EXPECT_EQ (store.listCollections()[0].name, "Aardvark");
    EXPECT_EQ (store.renameCollection (gamma + 100, "x"), WriteStatus::Failed);
    EXPECT_EQ (store.renameCollection (gamma, "  "), WriteStatus::Failed);
}

TEST_F (LibraryCollections, MembershipsCountAndGoWithTheirRows)
{
    const auto a = addSample ("/lib/a.wav");
    const auto b = addSample ("/lib/b.wav");
    const auto kit = store.createCollection ("Kit");
    const auto other = store.createCollection ("Other");

    EXPECT_EQ (store.addToCollection (kit, a), WriteStatus::Ok);
    // Marks the row with a time the store would not write itself. If adding the same sample again
    // replaced or refreshed the membership, the 5 would be gone.
    ASSERT_TRUE (raw().exec ("UPDATE collection_members SET added_at = 5"));
    EXPECT_EQ (store.addToCollection (kit, a), WriteStatus::Ok);
    EXPECT_EQ (raw().column ("SELECT added_at FROM collection_members"), juce::StringArray ({ "5" }));
    EXPECT_EQ (store.addToCollection (kit, b), WriteStatus::Ok);
    EXPECT_EQ (store.addToCollection (other, b), WriteStatus::Ok);
    // An unknown sample or collection still answers Ok but leaves no row. The three rows counted
    // below are a in Kit, b in Kit and b in Other.
    EXPECT_EQ (store.addToCollection (kit, 999), WriteStatus::Ok);
    EXPECT_EQ (store.addToCollection (999, a), WriteStatus::Ok);
    EXPECT_EQ (raw().number ("SELECT COUNT(*) FROM collection_members"), 3);
    EXPECT_EQ (store.listCollections()[0].memberCount, 2);

    LibraryStore::Query members;
    members.collectionId = kit;
    EXPECT_EQ (pathsOf (store.queryRecords (members)), (std::vector<juce::String> { "/lib/a.wav", "/lib/b.wav" }));

    EXPECT_EQ (store.removeFromCollection (kit, a), WriteStatus::Ok);
    // Taking out a sample that is no longer a member is Ok as well, unlike removing a sample or a
    // collection that does not exist.
    EXPECT_EQ (store.removeFromCollection (kit, a), WriteStatus::Ok);
    EXPECT_EQ (store.listCollections()[0].memberCount, 1);

    // Removing a sample takes it out of every collection.
    EXPECT_EQ (store.removeSample (b), WriteStatus::Ok);
    EXPECT_EQ (store.removeSample (b), WriteStatus::Failed);
    for (const auto& collection : store.listCollections())
        EXPECT_EQ (collection.memberCount, 0) << collection.name;

    // Gives the collection one membership, so the failed delete can be seen to leave it and the
    // successful one to take it along.
    ASSERT_EQ (store.addToCollection (other, a), WriteStatus::Ok);
    EXPECT_EQ (store.deleteCollection (other + 100), WriteStatus::Failed);
    EXPECT_EQ (raw().number ("SELECT COUNT(*) FROM collection_members"), 1);
    EXPECT_EQ (store.deleteCollection (other), WriteStatus::Ok);
    EXPECT_EQ (raw().number ("SELECT COUNT(*) FROM collection_members"), 0);
    EXPECT_EQ (namesOf (store.listCollections()), std::vector<juce::String> { "Kit" });
}

TEST_F (LibraryRemoval, RemovingAFolderTakesItsSubFoldersAndNoOtherFolder)
{
    // The position in this table is the sample's id. Next to the real sub-folders stand near
    // misses: a longer name, a name that merely ends in the tag, other letter case, the tag as an
    // inner folder, and names that match if % and _ are read as SQL wildcards.
    const std::pair<const char*, const char*> rows[] = {
        { "/l/1.wav", "Drums" },
        { "/l/2.wav", "Drums/Kicks/808" },
        { "/l/3.wav", "Drums2" },
        { "/l/4.wav", "Old Drums" },
        { "/l/5.wav", "drums/Kicks" },
        { "/l/6.wav", "drums" },
        { "/l/7.wav", "DrumsExtra/Drums" },
        { "/l/8.wav", "100%_raw" },
        { "/l/9.wav", "100%_raw/Hats" },
        { "/l/10.wav", "1000xraw" },
        { "/l/11.wav", "100%_raw2/Hats" },
    };
    for (const auto& [path, tag] : rows)
        addSample (path, juce::String (tag));
    const auto kit = store.createCollection ("Kit");
    for (int64_t id = 1; id <= 11; ++id)
        ASSERT_EQ (store.addToCollection (kit, id), WriteStatus::Ok);

    // Takes ids 1 and 2. "Drums2" has no separator after the tag, and "drums" differs in case, so
    // both stay.
    EXPECT_EQ (store.removeFolder ("Drums"), 2);
    // Takes ids 8 and 9. Used as an unescaped LIKE pattern, "100%_raw" would also match
    // "1000xraw": % takes the 0 and _ the x.
    EXPECT_EQ (store.removeFolder ("100%_raw"), 2);
    // An empty tag is refused with -1 instead of counting as a prefix of everything, while an
    // unknown tag simply removes 0 rows.
    EXPECT_EQ (store.removeFolder (""), -1);
    EXPECT_EQ (store.removeFolder ("Nothing"), 0);

    // Paths sort as text, so "/l/10.wav" comes before "/l/3.wav"; the sample ids below sort as
    // numbers. Eleven rows less four leaves seven in both lists.
    const std::vector<juce::String> kept { "/l/10.wav", "/l/11.wav", "/l/3.wav", "/l/4.wav", "/l/5.wav", "/l/6.wav", "/l/7.wav" };
    auto paths = raw().column ("SELECT path FROM samples ORDER BY path");
    EXPECT_EQ (std::vector<juce::String> (paths.begin(), paths.end()), kept);
    EXPECT_EQ (raw().column ("SELECT sample_id FROM collection_members ORDER BY sample_id"), juce::StringArray ({ "3", "4", "5", "6", "7", "10", "11" }));
}

TEST_F (LibraryRemoval, DeletingAListCountsTheRowsThatWent)
{
    const auto a = addSample ("/lib/a.wav");
    const auto b = addSample ("/lib/b.wav");
    const auto c = addSample ("/lib/c.wav");
    const auto kit = store.createCollection ("Kit");
    ASSERT_EQ (store.addToCollection (kit, a), WriteStatus::Ok);
    ASSERT_EQ (store.addToCollection (kit, c), WriteStatus::Ok);

    EXPECT_EQ (store.deleteSamples ({}), 0);
    // Four entries, two rows: 999 does not exist and the second a is already covered, so the
    // result counts deleted rows and not list entries.
    EXPECT_EQ (store.deleteSamples ({ a, 999, c, a }), 2);
    EXPECT_EQ (raw().column ("SELECT id FROM samples"), juce::StringArray ({ juce::String (b) }));
    EXPECT_EQ (raw().number ("SELECT COUNT(*) FROM collection_members"), 0);
}

TEST_F (LibraryRemoval, TagsLeaveOutDuplicatesAndUntaggedRows)
{
    addSample ("/lib/a.wav", juce::String ("Drums"));
    addSample ("/lib/b.wav", juce::String ("Drums"));
    addSample ("/lib/c.wav");
    // A sample marked as not present keeps its tag in the list, whereas the "duplicate" status
    // below hides "Copies".
    const auto missing = addSample ("/lib/d.wav", juce::String ("Gone"));
    ASSERT_EQ (store.setPresent (missing, false), WriteStatus::Ok);
    addAnalysed ("/lib/e.wav", juce::String ("Copies"), [] (LibraryStore::AnalysisUpdate& update)
                 { update.analysisStatus = "duplicate"; });

    EXPECT_EQ (sortedTags (store), (std::vector<juce::String> { "Drums", "Gone" }));
    EXPECT_EQ (store.findIdByPath ("/lib/c.wav"), 3);
    // Paths are compared with their case, so "/LIB" is another folder than "/lib".
    EXPECT_FALSE (store.findIdByPath ("/LIB/c.wav").has_value());
    EXPECT_FALSE (store.findIdByPath ("").has_value());
}

TEST_F (LibraryBatch, ABatchRegistersEveryFileOrNone)
{
    const auto known = addSample ("/lib/known.wav");
    // Moves the known sample away from "pending", so a batch that reset it would show in its
    // status and in the pending list.
    ASSERT_EQ (store.markAnalysisDone (known), WriteStatus::Ok);

    // One new file, one already registered, the new one repeated within the batch, and one without
    // an extension.
    const std::vector<LibraryStore::FileRecord> files { fileAt ("/lib/new1.wav", juce::String ("Lib")), fileAt ("/lib/known.wav"),
                                                        fileAt ("/lib/new1.wav"), fileAt ("/lib/new2") };
    const auto ids = store.insertPendingBatch (files);
    ASSERT_EQ (ids.size(), files.size());
    // The result holds one id per input in input order, so the repeated path gives the same id
    // twice and a known path gives its existing id.
    EXPECT_EQ (ids[0], ids[2]);
    EXPECT_EQ (ids[1], known);
    EXPECT_NE (ids[3], ids[0]);
    EXPECT_EQ (store.getRecord (known)->analysisStatus, "done");
    EXPECT_EQ (raw().number ("SELECT COUNT(*) FROM samples"), 3);
    EXPECT_EQ (raw().scalar ("SELECT format FROM samples WHERE path = '/lib/new2'"), "NULL");
    // The rows a batch adds share a single creation time.
    EXPECT_EQ (raw().number ("SELECT COUNT(DISTINCT created_at) FROM samples WHERE path LIKE '/lib/new%'"), 1);

    const auto pending = store.listPendingAnalyses();
    ASSERT_EQ (pending.size(), 2u);
    EXPECT_EQ (pending[0].path, "/lib/new1.wav");
    EXPECT_EQ (pending[1].path, "/lib/new2");

    auto broken = std::vector<LibraryStore::FileRecord> { fileAt ("/lib/new3.wav"), fileAt ("/lib/new4.wav") };
    // The first record is valid and the second lacks its name. The whole batch must fail, so new3
    // may not stay behind either.
    broken[1].name = {};
    EXPECT_TRUE (store.insertPendingBatch (broken).empty());
    EXPECT_FALSE (store.findIdByPath ("/lib/new3.wav").has_value());
    // An empty batch gives an empty result too, so emptiness means failure only when files were
    // passed in.
    EXPECT_TRUE (store.insertPendingBatch ({}).empty());
    EXPECT_EQ (raw().number ("SELECT COUNT(*) FROM samples"), 3);
}
