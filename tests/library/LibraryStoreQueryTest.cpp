/*
 * Checks which samples LibraryStore lists, in what order, and what an analysis update does to a
 * row. The LibraryQuery tests share nine samples, which SetUp writes through the store and then
 * adjusts over a raw connection. Tables of cases compare the listed names with hand-written lists,
 * order included, while the id read is compared with the record read. The LibraryRecords tests
 * start from an empty library and add their own rows.
 */
#include "library/LibraryTestSupport.h"

using namespace tulo;
using namespace tulo::test;
using library::LibraryStore;
using Query = LibraryStore::Query;
using SortField = Query::SortField;
using WriteStatus = LibraryStore::WriteStatus;

namespace
{
/** A small library with folders that differ only by case, wildcard characters in names,
    untagged files, one duplicate and one sample still pending. */
class LibraryQuery : public LibraryFixture
{
protected:
    // Tests rely on the ids a new library hands out in insertion order: Kick Hard.wav is 1, kick
    // soft.wav 2, Amen groove.wav 9. A sample inserted in the middle shifts the ids behind it, and
    // with them the creation order and the collection members set at the end.
    void SetUp() override
    {
        LibraryFixture::SetUp();
        using Update = LibraryStore::AnalysisUpdate;
        // An empty optional leaves its column without a value, which the sort tests need; nullopt
        // as tags makes an untagged file.
        auto analysed = [this] (const char* path, std::optional<juce::String> tags, const char* sampleClass, std::optional<double> bpm,
                                std::optional<int> keyPc, std::optional<int> keyMode, double duration, int tonal = 0)
        {
            // Capturing by reference works because addAnalysed runs the inner lambda before it
            // returns, while the arguments of the outer one still exist.
            return addAnalysed (path, std::move (tags), [&] (Update& update)
                                {
                                    update.sampleClass = juce::String (sampleClass);
                                    update.bpm = bpm;
                                    update.keyPc = keyPc;
                                    update.keyMode = keyMode;
                                    update.durationSeconds = duration;
                                    update.tonal = tonal; });
        };
        analysed ("/lib/Drums/Kick Hard.wav", "Drums", "kick", 120.0, 0, 0, 0.5);
        analysed ("/lib/Drums/Kicks/kick soft.wav", "Drums/Kicks", "kick", 90.0, {}, {}, 0.7);
        // The tag begins with the letters of Drums without being a sub-folder of it, so a plain
        // prefix comparison would list it there. The underscore in the name is a wildcard in SQL
        // LIKE, as is the percent sign in Top 100%.wav.
        analysed ("/lib/DrumsExtra/Snare_01.wav", "DrumsExtra", "snare", {}, 2, 1, 0.3);
        analysed ("/lib/drums/Kicks/KICK low.wav", "drums/Kicks", "kick", 140.0, 5, 0, 1.5);
        analysed ("/lib/drums/Top 100%.wav", "drums", "perc", {}, {}, {}, 2.0);
        addSample ("/single/Vox one.wav");
        // Shares pitch class 9 with Amen groove.wav but has the other mode, so the pair exercises
        // the mode filter and the tie within a key sort.
        analysed ("/single/loops/groove.wav", std::nullopt, "loop", 100.0, 9, 1, 4.0, 1);
        // Carries the same tag as kick soft.wav, so folder filters would show it if its status did
        // not keep it out.
        duplicateId = addAnalysed ("/lib/Drums/Kicks/kick copy.wav", "Drums/Kicks", [] (Update& update)
                                   { update.analysisStatus = "duplicate"; });
        loopId = analysed ("/lib/Loops/Amen groove.wav", "Loops", "loop", 170.0, 9, 0, 3.0, 1);

        // Insertion order, one second apart, and one favourite.
        ASSERT_TRUE (raw().exec ("UPDATE samples SET created_at = id * 1000"));
        ASSERT_TRUE (raw().exec ("UPDATE samples SET favorite = 1 WHERE id = " + juce::String (loopId)));
        // Collection 4 gets Kick Hard.wav and Amen groove.wav, collection 5 gets kick soft.wav.
        // The latter would turn up in the results if the filter ignored the collection id.
        ASSERT_TRUE (raw().exec ("INSERT INTO collection_members VALUES (4, 1, 0), (4, " + juce::String (loopId) + ", 0), (5, 2, 0)"));
    }

    std::vector<juce::String> namesOf (const Query& query)
    {
        std::vector<juce::String> names;
        for (const auto& record : store.queryRecords (query))
            names.push_back (record.name);
        return names;
    }

    int64_t duplicateId = 0;
    int64_t loopId = 0;
};

struct QueryCase
{
    const char* what;
    std::function<void (Query&)> set;
    std::vector<juce::String> names;
};

using LibraryRecords = LibraryFixture;

// Eight of the nine samples, without the duplicate. Case is ignored, so groove.wav stands between
// Amen and Kick, where byte order would put it after Vox one.wav. Vox one.wav closes the list
// because it is pending, as the descending name sort shows.
const std::vector<juce::String> everyName { "Amen groove.wav", "groove.wav", "Kick Hard.wav", "KICK low.wav", "kick soft.wav", "Snare_01.wav", "Top 100%.wav", "Vox one.wav" };
} // namespace

TEST_F (LibraryQuery, FiltersListWhatTheyPromise)
{
    // Text is trimmed and blanks are dropped: the blank between amen and top adds no match, and
    // keywords that are all blank switch off keywordClass too. Keywords and keywordClass widen the
    // result, so zzz matches nothing yet snare still brings in its class. A keyword looks at the
    // path of untagged files only, hence lib finds nothing under /lib. Folder filters compare tags
    // with exact case. Separate filters narrow each other: class kick with at least 100 BPM drops
    // kick soft.wav at 90.
    const QueryCase cases[] = {
        { "default: analysed first, by name ignoring case", [] (Query&) {}, everyName },
        { "blank search", [] (Query& q)
          { q.search = "  \t"; },
          everyName },
        { "percent sign is literal", [] (Query& q)
          { q.search = "%"; },
          { "Top 100%.wav" } },
        { "underscore is literal", [] (Query& q)
          { q.search = " _ "; },
          { "Snare_01.wav" } },
        { "capitals find lower case", [] (Query& q)
          { q.search = "KICK"; },
          { "Kick Hard.wav", "KICK low.wav", "kick soft.wav" } },
        { "search looks in tags", [] (Query& q)
          { q.search = "extra"; },
          { "Snare_01.wav" } },
        { "keywords in names", [] (Query& q)
          { q.keywords = { "amen", " ", "top" }; },
          { "Amen groove.wav", "Top 100%.wav" } },
        { "keyword in the path of untagged files", [] (Query& q)
          { q.keywords = { "single" }; },
          { "groove.wav", "Vox one.wav" } },
        { "keyword only in the path of tagged files", [] (Query& q)
          { q.keywords = { "lib" }; },
          {} },
        { "keyword class lists its class", [] (Query& q)
          { q.keywords = { "zzz" }; q.keywordClass = " snare "; },
          { "Snare_01.wav" } },
        { "keyword class without keywords", [] (Query& q)
          { q.keywords = { " ", "" }; q.keywordClass = "snare"; },
          everyName },
        { "folder and its sub-folders, exact case", [] (Query& q)
          { q.folderPrefix = juce::String ("Drums"); },
          { "Kick Hard.wav", "kick soft.wav" } },
        { "the lower-case folder", [] (Query& q)
          { q.folderPrefix = juce::String ("drums"); },
          { "KICK low.wav", "Top 100%.wav" } },
        { "empty folder prefix", [] (Query& q)
          { q.folderPrefix = juce::String(); },
          everyName },
        { "exact folder", [] (Query& q)
          { q.folderExact = juce::String ("Drums/Kicks"); },
          { "kick soft.wav" } },
        { "classes", [] (Query& q)
          { q.classes = { "loop", " ", " snare" }; },
          { "Amen groove.wav", "groove.wav", "Snare_01.wav" } },
        { "blank classes", [] (Query& q)
          { q.classes = { " " }; },
          everyName },
        { "bpm range, ends included", [] (Query& q)
          { q.bpmMin = 100.0; q.bpmMax = 140.0; },
          { "groove.wav", "Kick Hard.wav", "KICK low.wav" } },
        { "key pitch class", [] (Query& q)
          { q.keyPc = 9; },
          { "Amen groove.wav", "groove.wav" } },
        { "key pitch class and mode", [] (Query& q)
          { q.keyPc = 9; q.keyMode = 1; },
          { "groove.wav" } },
        { "duration range", [] (Query& q)
          { q.durMin = 1.0; q.durMax = 3.0; },
          { "Amen groove.wav", "KICK low.wav", "Top 100%.wav" } },
        { "favourites", [] (Query& q)
          { q.favoritesOnly = true; },
          { "Amen groove.wav" } },
        { "tonal", [] (Query& q)
          { q.tonalOnly = true; },
          { "Amen groove.wav", "groove.wav" } },
        { "collection members", [] (Query& q)
          { q.collectionId = int64_t { 4 }; },
          { "Amen groove.wav", "Kick Hard.wav" } },
        { "filters combine", [] (Query& q)
          { q.classes = { "kick" }; q.bpmMin = 100.0; q.search = "k"; },
          { "Kick Hard.wav", "KICK low.wav" } },
        { "limit", [] (Query& q)
          { q.limit = 3; },
          { "Amen groove.wav", "groove.wav", "Kick Hard.wav" } },
        { "limit 0 lists all", [] (Query& q)
          { q.limit = 0; },
          everyName },
        { "negative limit lists all", [] (Query& q)
          { q.limit = -1; },
          everyName },
    };

    for (const auto& c : cases)
    {
        Query query;
        c.set (query);
        EXPECT_EQ (namesOf (query), c.names) << c.what;
    }
}

// Samples without the sorted value follow those that have it, in name order, and the pending
// sample comes last. Changing direction reverses just the samples with a value, so both BPM sorts
// end in Snare_01.wav, Top 100%.wav, Vox one.wav.
TEST_F (LibraryQuery, EverySortRunsBothWaysWithEmptyValuesLast)
{
    struct SortCase
    {
        SortField field;
        bool descending;
        std::vector<juce::String> names;
    };
    // Key sorts by pitch class and then mode: Amen groove.wav at 9 and 0 precedes groove.wav at 9
    // and 1, and descending order swaps them. By creation time Vox one.wav, with id 6, would stand
    // before groove.wav with id 7 if being pending did not send it to the end.
    const SortCase cases[] = {
        { SortField::Name, false, everyName },
        { SortField::Name, true, { "Top 100%.wav", "Snare_01.wav", "kick soft.wav", "KICK low.wav", "Kick Hard.wav", "groove.wav", "Amen groove.wav", "Vox one.wav" } },
        { SortField::CreatedAt, false, { "Kick Hard.wav", "kick soft.wav", "Snare_01.wav", "KICK low.wav", "Top 100%.wav", "groove.wav", "Amen groove.wav", "Vox one.wav" } },
        { SortField::CreatedAt, true, { "Amen groove.wav", "groove.wav", "Top 100%.wav", "KICK low.wav", "Snare_01.wav", "kick soft.wav", "Kick Hard.wav", "Vox one.wav" } },
        { SortField::Bpm, false, { "kick soft.wav", "groove.wav", "Kick Hard.wav", "KICK low.wav", "Amen groove.wav", "Snare_01.wav", "Top 100%.wav", "Vox one.wav" } },
        { SortField::Bpm, true, { "Amen groove.wav", "KICK low.wav", "Kick Hard.wav", "groove.wav", "kick soft.wav", "Snare_01.wav", "Top 100%.wav", "Vox one.wav" } },
        { SortField::Key, false, { "Kick Hard.wav", "Snare_01.wav", "KICK low.wav", "Amen groove.wav", "groove.wav", "kick soft.wav", "Top 100%.wav", "Vox one.wav" } },
        { SortField::Key, true, { "groove.wav", "Amen groove.wav", "KICK low.wav", "Snare_01.wav", "Kick Hard.wav", "kick soft.wav", "Top 100%.wav", "Vox one.wav" } },
        { SortField::Duration, false, { "Snare_01.wav", "Kick Hard.wav", "kick soft.wav", "KICK low.wav", "Top 100%.wav", "Amen groove.wav", "groove.wav", "Vox one.wav" } },
        { SortField::Duration, true, { "groove.wav", "Amen groove.wav", "Top 100%.wav", "KICK low.wav", "kick soft.wav", "Kick Hard.wav", "Snare_01.wav", "Vox one.wav" } },
    };
    for (const auto& c : cases)
    {
        Query query;
        query.sortField = c.field;
        query.sortDesc = c.descending;
        EXPECT_EQ (namesOf (query), c.names) << static_cast<int> (c.field) << (c.descending ? " descending" : " ascending");
    }
}

TEST_F (LibraryQuery, TheIdReadListsTheRowsOfTheRecordReadInTheirOrder)
{
    // Every order both ways under each kind of filter: a list that reads its records a page at
    // a time must place the same samples where the whole read placed them.
    const std::pair<const char*, std::function<void (Query&)>> filters[] = {
        { "none", [] (Query&) {} },
        { "search", [] (Query& q)
          { q.search = "KICK"; } },
        { "search in tags", [] (Query& q)
          { q.search = "extra"; } },
        { "keywords and class", [] (Query& q)
          { q.keywords = { "single", "amen" }; q.keywordClass = "snare"; } },
        { "folder and sub-folders", [] (Query& q)
          { q.folderPrefix = juce::String ("Drums"); } },
        { "exact folder on disk", [] (Query& q)
          { q.folderExact = juce::String ("Drums"); q.folderPath = juce::String ("/lib/Drums/"); } },
        { "tempo and duration", [] (Query& q)
          { q.bpmMin = 90.0; q.durMax = 3.0; } },
        { "key", [] (Query& q)
          { q.keyPc = 9; } },
        { "classes, tonal", [] (Query& q)
          { q.classes = { "loop", "kick" }; q.tonalOnly = true; } },
        { "favourites", [] (Query& q)
          { q.favoritesOnly = true; } },
        { "collection", [] (Query& q)
          { q.collectionId = int64_t { 4 }; } },
        { "limit", [] (Query& q)
          { q.limit = 3; } },
    };
    // Five fields, two directions and twelve filters make 120 comparisons. Under the limit filter
    // the sort also decides which three samples are listed at all, so the id read has to sort
    // before it cuts.
    for (const auto field : { SortField::Name, SortField::CreatedAt, SortField::Bpm, SortField::Key, SortField::Duration })
        for (const auto descending : { false, true })
            for (const auto& [what, set] : filters)
            {
                Query query;
                query.sortField = field;
                query.sortDesc = descending;
                set (query);
                std::vector<int64_t> expected;
                for (const auto& record : store.queryRecords (query))
                    expected.push_back (record.id);
                EXPECT_EQ (store.querySampleIds (query), expected) << what << ", sort " << static_cast<int> (field) << (descending ? " descending" : "");
            }
}

TEST_F (LibraryQuery, DuplicatesAreUnlistedButFoundById)
{
    Query query;
    // The word occurs in the duplicate's name, so the empty result comes from its status and not
    // from a failed match.
    query.search = "copy";
    EXPECT_TRUE (store.queryRecords (query).empty());

    const auto duplicate = store.getRecord (duplicateId);
    ASSERT_TRUE (duplicate.has_value());
    EXPECT_EQ (duplicate->analysisStatus, "duplicate");
    EXPECT_EQ (duplicate->name, "kick copy.wav");
    EXPECT_FALSE (store.getRecord (99999).has_value());
}

TEST_F (LibraryRecords, RecordsCarryEveryColumnAndTopBitHashesRoundTrip)
{
    // The top bit is set, so the same 64 bits read as a signed number are negative. SQLite
    // integers are signed, so that is the form the row holds.
    const uint64_t hash = 0xF00DFACE12345678ull;
    const auto id = addAnalysed ("/lib/Keys/Rhodes C.flac", juce::String ("Keys"), [&] (LibraryStore::AnalysisUpdate& update)
                                 {
                                     update.hash = static_cast<int64_t> (hash);
                                     update.sampleRate = 48000;
                                     update.numChannels = 1;
                                     update.bpm = 96.5;
                                     update.keyPc = 0;
                                     update.keyMode = 1;
                                     update.tonal = 1;
                                     update.keyConfidence = 0.75;
                                     update.centroid = 1234.5;
                                     update.energy = 0.25;
                                     update.sampleClass = juce::String ("tonal");
                                     update.classConfidence = 0.5; });

    EXPECT_EQ (store.findIdByHash (hash), id);
    // A neighbouring value must miss. At this size doubles lie 2048 apart, so a hash that had
    // passed through a real could not tell the two apart.
    EXPECT_FALSE (store.findIdByHash (hash + 1).has_value());

    const auto record = store.getRecord (id);
    ASSERT_TRUE (record.has_value());
    EXPECT_EQ (record->path, "/lib/Keys/Rhodes C.flac");
    EXPECT_EQ (record->name, "Rhodes C.flac");
    EXPECT_EQ (record->format, "flac");
    EXPECT_EQ (record->fileSize, 1000 + record->path.length());
    EXPECT_EQ (record->mtime, 1700000000000);
    // fileAt() gives no creation time, so the store supplies it and the test allows a minute
    // either way.
    EXPECT_NEAR (static_cast<double> (record->createdAt), static_cast<double> (juce::Time::currentTimeMillis()), 60000.0);
    EXPECT_EQ (record->hash, static_cast<int64_t> (hash));
    EXPECT_LT (*record->hash, 0);
    EXPECT_EQ (record->analysisStatus, "done");
    EXPECT_EQ (record->durationSeconds, 1.0);
    EXPECT_EQ (record->sampleRate, 48000);
    EXPECT_EQ (record->numChannels, 1);
    EXPECT_EQ (record->bpm, 96.5);
    // Zero is a real pitch class. An empty optional does not equal 0, so this also shows that the
    // value was not taken for a missing one.
    EXPECT_EQ (record->keyPc, 0);
    EXPECT_EQ (record->keyMode, 1);
    EXPECT_EQ (record->tonal, 1);
    EXPECT_EQ (record->keyConfidence, 0.75);
    EXPECT_EQ (record->centroid, 1234.5);
    EXPECT_EQ (record->energy, 0.25);
    EXPECT_EQ (record->sampleClass, juce::String ("tonal"));
    EXPECT_EQ (record->classConfidence, 0.5);
    // The test sets neither this nor the present flag, so both show what a new row starts with.
    EXPECT_EQ (record->favorite, 0);
    EXPECT_EQ (record->tags, juce::String ("Keys"));
    EXPECT_EQ (record->present, 1);
}

TEST_F (LibraryRecords, UpdateAnalysisReportsConflictsAndMissingRows)
{
    const auto first = addAnalysed ("/a/one.wav", std::nullopt, [] (LibraryStore::AnalysisUpdate& update)
                                    { update.hash = 42; update.bpm = 120.0; });
    const auto second = addSample ("/a/two.wav");

    LibraryStore::AnalysisUpdate clash;
    clash.analysisStatus = "done";
    clash.hash = 42;
    // The second row has no tempo yet, so an update applied in part before the conflict would be
    // seen.
    clash.bpm = 99.0;
    EXPECT_EQ (store.updateAnalysis (second, clash), WriteStatus::Conflict);
    const auto unchanged = store.getRecord (second);
    ASSERT_TRUE (unchanged.has_value());
    EXPECT_EQ (unchanged->analysisStatus, "pending");
    EXPECT_FALSE (unchanged->bpm.has_value());
    EXPECT_FALSE (unchanged->hash.has_value());

    // The hash belongs to another row here too, yet with no row to update the answer is Failed and
    // not Conflict.
    EXPECT_EQ (store.updateAnalysis (99999, clash), WriteStatus::Failed);

    // An empty field overwrites what was there.
    LibraryStore::AnalysisUpdate failed;
    // Just the status is filled in, so the hash, the tempo and the duration of 1.0 from
    // addAnalysed must go.
    failed.analysisStatus = "failed";
    EXPECT_EQ (store.updateAnalysis (first, failed), WriteStatus::Ok);
    const auto cleared = store.getRecord (first);
    ASSERT_TRUE (cleared.has_value());
    EXPECT_EQ (cleared->analysisStatus, "failed");
    EXPECT_FALSE (cleared->hash.has_value());
    EXPECT_FALSE (cleared->bpm.has_value());
    EXPECT_FALSE (cleared->durationSeconds.has_value());
    EXPECT_FALSE (store.findIdByHash (42).has_value());
}
