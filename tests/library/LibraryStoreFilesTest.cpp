/*
 * Checks how the store keeps track of folders and files: library roots, the link between roots and
 * folder tags, registering files, presence, lookup by hash and relinking a moved file. The return
 * values carry much of the contract, so the tests separate "nothing to do" from "refused" and "not
 * found" throughout. Rows are often prepared by raw SQL with values the store would not write
 * itself, so an unwanted overwrite becomes visible. The root tests use paths that share a folder
 * name or a text prefix, where a careless comparison would pick the wrong rows.
 */
#include "library/LibraryTestSupport.h"

using namespace tulo;
using namespace tulo::test;
using library::LibraryStore;
using WriteStatus = LibraryStore::WriteStatus;

namespace
{
using LibraryRoots = LibraryFixture;
using LibraryFiles = LibraryFixture;

// Leaves the store's order as it is, so the tests can compare it too.
std::vector<juce::String> rootPaths (LibraryStore& store)
{
    std::vector<juce::String> paths;
    for (const auto& root : store.listRoots())
        paths.push_back (root.path);
    return paths;
}
} // namespace

TEST_F (LibraryRoots, AddingAKnownRootGivesItsIdAndKeepsItsTime)
{
    const auto id = store.addRoot ("/d/Loops");
    ASSERT_GT (id, 0);
    // A marker value: if adding the root again replaced or updated the row, the 5 would be lost.
    ASSERT_TRUE (raw().exec ("UPDATE library_roots SET added_at = 5"));

    EXPECT_EQ (store.addRoot ("/d/Loops"), id);
    // An empty path is refused with -1 and adds no root, as the single entry below shows.
    EXPECT_EQ (store.addRoot (""), -1);
    const auto roots = store.listRoots();
    ASSERT_EQ (roots.size(), 1u);
    EXPECT_EQ (roots[0].id, id);
    EXPECT_EQ (roots[0].path, "/d/Loops");
    EXPECT_EQ (roots[0].addedAt, 5);

    const auto second = store.addRoot ("/e/Samples");
    EXPECT_GT (second, id);
    EXPECT_EQ (rootPaths (store), (std::vector<juce::String> { "/d/Loops", "/e/Samples" }));
}

TEST_F (LibraryRoots, RemovalsReportWhatTheyFound)
{
    const auto id = store.addRoot ("/d/Loops");
    // The two removals treat a miss differently: an unknown id is Failed, an unknown path is Ok.
    // Neither touches the existing root.
    EXPECT_EQ (store.removeRoot (id + 100), WriteStatus::Failed);
    EXPECT_EQ (store.removeRootByPath ("/not/a/root"), WriteStatus::Ok);
    EXPECT_EQ (rootPaths (store).size(), 1u);

    EXPECT_EQ (store.removeRootByPath ("/d/Loops"), WriteStatus::Ok);
    EXPECT_TRUE (store.listRoots().empty());
    EXPECT_EQ (store.removeRoot (id), WriteStatus::Failed);
}

TEST_F (LibraryRoots, FolderTagsComeWithTheRootThatHoldsThemAndAFolderPathListsOnlyItsOwnFiles)
{
    // One plain root, one with a trailing separator, and one nested inside the first.
    for (const auto* path : { "/d/Loops", "/e/Samples/Loops/", "/d/Loops/Kicks" })
        ASSERT_GT (store.addRoot (path), 0) << path;
    const auto first = addSample ("/d/Loops/a.wav", juce::String ("Loops"));
    addSample ("/d/Loops/Old/b.wav", juce::String ("Loops/Old"));
    const auto second = addSample ("/e/Samples/Loops/c.wav", juce::String ("Loops"));
    // Imported through the outer root: the inner root of another name does not hold it.
    addSample ("/d/Loops/Kicks/k.wav", juce::String ("Loops/Kicks"));
    // Has the tag "Loops" but lies under none of the roots, so it is listed with an empty root.
    addSample ("/x/Loops/z.wav", juce::String ("Loops"));

    using Row = LibraryStore::FolderTagRow;
    // The root is the one that holds the file and whose last folder is the tag's first part.
    // "/d/Loops/Kicks/k.wav" with tag "Loops/Kicks" therefore goes to "/d/Loops". The same tag
    // appears once per root, and the second root is reported without its trailing separator.
    EXPECT_EQ (store.listFolderTags(), (std::vector<Row> { { "/d/Loops", "Loops" }, { "/e/Samples/Loops", "Loops" }, { {}, "Loops" }, { "/d/Loops", "Loops/Kicks" }, { "/d/Loops", "Loops/Old" } }));

    // Combines an exact tag with a folder path. The exact tag keeps out "Loops/Old", although that
    // file lies below "/d/Loops" too.
    const auto idsIn = [this] (const juce::String& folderPath)
    {
        LibraryStore::Query query;
        query.folderExact = juce::String ("Loops");
        query.folderPath = folderPath;
        std::vector<int64_t> ids;
        for (const auto& record : store.queryRecords (query))
            ids.push_back (record.id);
        return ids;
    };
    EXPECT_EQ (idsIn ("/d/Loops"), std::vector<int64_t> { first });
    EXPECT_EQ (idsIn ("/e/Samples/Loops/"), std::vector<int64_t> { second });
    EXPECT_EQ (idsIn ("/d/Lo"), std::vector<int64_t> {}) << "a folder is a whole path component";
    // The three files tagged exactly "Loops": a.wav, c.wav and z.wav, wherever they lie.
    EXPECT_EQ (idsIn ("").size(), 3u) << "no folder path: the tag alone";
}

TEST_F (LibraryRoots, RemovingARootTakesOnlyThatFoldersRows)
{
    // Two roots whose last folder has the same name: only the whole path tells them apart.
    ASSERT_GT (store.addRoot ("/d/Loops"), 0);
    ASSERT_GT (store.addRoot ("/e/Samples/Loops/"), 0);
    // Begins with the same text as the first root but is a different folder, so a plain prefix
    // comparison would take its rows along.
    ASSERT_GT (store.addRoot ("/d/Loops2"), 0);
    const auto first = addSample ("/d/Loops/a.wav", juce::String ("Loops"));
    const auto firstDeep = addSample ("/d/Loops/Old/b.wav", juce::String ("Loops/Old"));
    const auto second = addSample ("/e/Samples/Loops/a.wav", juce::String ("Loops"));
    const auto sibling = addSample ("/d/Loops2/c.wav", juce::String ("Loops2"));
    const auto collection = store.createCollection ("Kept");
    // All four samples become favourites and members, so that the two survivors can be checked for
    // losing nothing.
    for (const auto id : { first, firstDeep, second, sibling })
    {
        ASSERT_EQ (store.setFavorite (id, true), WriteStatus::Ok);
        ASSERT_EQ (store.addToCollection (collection, id), WriteStatus::Ok);
    }
    ASSERT_EQ (store.setUserBpm (second, 93.0), WriteStatus::Ok);
    ASSERT_EQ (store.setUserClass (second, juce::String ("loop")), WriteStatus::Ok);

    // Counts the samples removed, a.wav and Old/b.wav. The root's own entry goes as well but is
    // not part of the number.
    EXPECT_EQ (store.removeRootFolder ("/d/Loops"), 2);

    // The remaining roots keep the order in which they were added, and the stored path keeps its
    // trailing separator.
    EXPECT_EQ (rootPaths (store), (std::vector<juce::String> { "/e/Samples/Loops/", "/d/Loops2" }));
    EXPECT_FALSE (store.getRecord (first).has_value());
    EXPECT_FALSE (store.getRecord (firstDeep).has_value());
    for (const auto id : { second, sibling })
    {
        const auto kept = store.getRecord (id);
        ASSERT_TRUE (kept.has_value()) << id;
        EXPECT_EQ (kept->favorite, 1);
    }
    const auto corrected = store.getRecord (second);
    EXPECT_EQ (corrected->bpm, std::optional<double> (93.0));
    EXPECT_EQ (corrected->sampleClass, std::optional<juce::String> ("loop"));
    // Joins the remaining member ids into one text such as "3,4", which shows that the memberships
    // of the removed samples went and the others stayed.
    EXPECT_EQ (raw().scalar ("SELECT group_concat(sample_id) FROM (SELECT sample_id FROM collection_members ORDER BY sample_id)"),
               juce::String (second) + "," + juce::String (sibling));

    // A trailing separator names the same root; a path that is no root removes nothing.
    EXPECT_EQ (store.removeRootFolder ("/e/Samples/Loops/"), 1);
    EXPECT_EQ (rootPaths (store), (std::vector<juce::String> { "/d/Loops2" }));
    // An unknown folder gives 0, while an empty path and "/" are refused with -1. Taken literally,
    // "/" would hold every absolute path in the library.
    EXPECT_EQ (store.removeRootFolder ("/nowhere"), 0);
    EXPECT_EQ (store.removeRootFolder (""), -1);
    EXPECT_EQ (store.removeRootFolder ("/"), -1);
    EXPECT_TRUE (store.getRecord (sibling).has_value());
}

TEST_F (LibraryFiles, InsertPendingRegistersNewFilesAndLeavesKnownOnes)
{
    // Together with the second clock reading below, this encloses the creation time from both
    // sides.
    const auto before = juce::Time::currentTimeMillis();
    auto file = fileAt ("/lib/Hits/clap", juce::String ("Hits"));
    // An empty format is stored as null and not as empty text.
    file.format = {};
    // A new file gives its id, a known path gives 0 and a refused record gives -1. The batch
    // version differs here, as it returns the existing id for a known path.
    const auto id = store.insertPending (file);
    ASSERT_GT (id, 0);

    EXPECT_EQ (raw().scalar ("SELECT format FROM samples WHERE id = " + juce::String (id)), "NULL");
    const auto record = store.getRecord (id);
    ASSERT_TRUE (record.has_value());
    EXPECT_EQ (record->analysisStatus, "pending");
    EXPECT_EQ (record->present, 1);
    EXPECT_EQ (record->tags, juce::String ("Hits"));
    EXPECT_GE (record->createdAt, before);
    EXPECT_LE (record->createdAt, juce::Time::currentTimeMillis());

    // Puts the row into a state that registering would not produce, so a reset to present or
    // pending would be noticed.
    ASSERT_TRUE (raw().exec ("UPDATE samples SET present = 0, analysis_status = 'done' WHERE id = " + juce::String (id)));
    // The same path with another name and size. The path alone decides whether a file is known,
    // and the known row keeps its old values.
    auto again = file;
    again.name = "other name";
    again.fileSize = 1;
    EXPECT_EQ (store.insertPending (again), 0);
    const auto kept = store.getRecord (id);
    ASSERT_TRUE (kept.has_value());
    EXPECT_EQ (kept->present, 0);
    EXPECT_EQ (kept->analysisStatus, "done");
    EXPECT_EQ (kept->name, "clap");
    EXPECT_EQ (kept->fileSize, file.fileSize);

    auto nameless = fileAt ("/lib/x.wav");
    nameless.name = {};
    EXPECT_EQ (store.insertPending (nameless), -1);
    EXPECT_EQ (store.insertPending (fileAt ("")), -1);
    // One row in total: neither the record without a name nor the one without a path left anything
    // behind.
    EXPECT_EQ (raw().number ("SELECT COUNT(*) FROM samples"), 1);
}

TEST_F (LibraryFiles, PresenceFollowsTheDisk)
{
    EXPECT_TRUE (store.listPresence().empty());
    const auto id = addSample ("/lib/a.wav");
    EXPECT_EQ (store.setPresent (id, false), WriteStatus::Ok);
    EXPECT_EQ (store.setPresent (id + 1, true), WriteStatus::Failed);

    // Samples that are not present are still listed, with 0, so a file that comes back can be
    // matched to its row.
    const auto rows = store.listPresence();
    ASSERT_EQ (rows.size(), 1u);
    EXPECT_EQ (rows[0].id, id);
    EXPECT_EQ (rows[0].path, "/lib/a.wav");
    EXPECT_EQ (rows[0].present, 0);
}

TEST_F (LibraryFiles, FindByHashTakesTheWholeSixtyFourBits)
{
    // Has the highest and the lowest bit set. As a signed 64-bit column value it is negative,
    // -9223372036854775807, so the lookup has to convert it the same way as the update does.
    const uint64_t hash = 0x8000000000000001ull;
    const auto id = addAnalysed ("/lib/a.wav", std::nullopt, [&] (LibraryStore::AnalysisUpdate& update)
                                 { update.hash = static_cast<int64_t> (hash); });
    const auto found = store.findByHash (hash);
    ASSERT_TRUE (found.has_value());
    EXPECT_EQ (found->id, id);
    EXPECT_EQ (found->path, "/lib/a.wav");
    // Equals the hash without its highest bit. A comparison that dropped the upper bits would find
    // the sample here.
    EXPECT_FALSE (store.findByHash (1).has_value());
}

TEST_F (LibraryFiles, RelinkMovesTheNewFileOntoTheAnalysedRow)
{
    // The row that stays: it holds the analysis, and its file has disappeared from the old place.
    const auto target = addAnalysed ("/old/Kicks/Kick.wav", juce::String ("Kicks"), [] (LibraryStore::AnalysisUpdate& update)
                                     {
                                         update.hash = 77;
                                         update.bpm = 128.0;
                                         update.sampleClass = juce::String ("kick"); });
    ASSERT_TRUE (raw().exec ("UPDATE samples SET favorite = 1, waveform_blob = x'0102' WHERE id = " + juce::String (target)));
    // Path, name, extension and tag all differ from the old row, so each can be seen to move over.
    auto moved = fileAt ("/new/Drums/Kick renamed.aif", juce::String ("Drums"));
    moved.mtime = 1800000000000;
    moved.fileSize = 4321;
    const auto source = store.insertPending (moved);
    ASSERT_TRUE (raw().exec ("UPDATE samples SET present = 0 WHERE id = " + juce::String (target)));
    // Collection 1 holds the old row and collection 2 the new one, which shows below which
    // membership survives.
    ASSERT_TRUE (raw().exec ("INSERT INTO collection_members VALUES (1, " + juce::String (target) + ", 0), (2, " + juce::String (source) + ", 0)"));

    // The order of the arguments matters: the first row gives its file details and is deleted, the
    // second receives them and keeps its id.
    ASSERT_EQ (store.relinkSample (source, target), WriteStatus::Ok);

    EXPECT_FALSE (store.getRecord (source).has_value());
    const auto record = store.getRecord (target);
    ASSERT_TRUE (record.has_value());
    // These values describe the file and come from the new row.
    EXPECT_EQ (record->path, "/new/Drums/Kick renamed.aif");
    EXPECT_EQ (record->name, "Kick renamed.aif");
    EXPECT_EQ (record->format, "aif");
    EXPECT_EQ (record->mtime, 1800000000000);
    EXPECT_EQ (record->fileSize, 4321);
    EXPECT_EQ (record->tags, juce::String ("Drums"));
    EXPECT_EQ (record->present, 1);
    // From here on the values belong to the sample and stay with the old row: hash, tempo, class,
    // favourite and waveform.
    EXPECT_EQ (record->hash, 77);
    EXPECT_EQ (record->bpm, 128.0);
    EXPECT_EQ (record->sampleClass, juce::String ("kick"));
    EXPECT_EQ (record->favorite, 1);
    EXPECT_EQ (raw().scalar ("SELECT hex(waveform_blob) FROM samples WHERE id = " + juce::String (target)), "0102");
    // The new row's membership in collection 2 goes with it and is not carried over.
    EXPECT_EQ (raw().column ("SELECT collection_id || ':' || sample_id FROM collection_members"), juce::StringArray ({ "1:" + juce::String (target) }));

    // The browser finds it under its new name only.
    LibraryStore::Query query;
    query.search = "renamed";
    EXPECT_EQ (pathsOf (store.queryRecords (query)), (std::vector<juce::String> { "/new/Drums/Kick renamed.aif" }));
}

TEST_F (LibraryFiles, FailedRelinkChangesNothing)
{
    const auto target = addSample ("/old/a.wav");
    const auto source = addSample ("/new/a.wav");
    ASSERT_TRUE (raw().exec ("INSERT INTO collection_members VALUES (3, " + juce::String (source) + ", 0)"));
    // Turns samples and memberships into one text, so a single comparison covers both tables.
    auto snapshot = [this]
    {
        return raw().column ("SELECT id || path || name || present FROM samples ORDER BY id").joinIntoString ("|")
               + raw().column ("SELECT sample_id FROM collection_members").joinIntoString ("|");
    };
    const auto before = snapshot();

    // An unknown source, an unknown target, and one row as both. The last must fail as well,
    // because the source row is deleted in a relink and would take the target with it.
    EXPECT_EQ (store.relinkSample (source + 100, target), WriteStatus::Failed);
    EXPECT_EQ (store.relinkSample (source, target + 100), WriteStatus::Failed);
    EXPECT_EQ (store.relinkSample (source, source), WriteStatus::Failed);
    EXPECT_EQ (snapshot(), before);

    // The connection is out of its transaction again: a later write goes through.
    EXPECT_EQ (store.setPresent (target, false), WriteStatus::Ok);
}
