/*
 * Checks the corrections a user can make to a sample: tempo, key, class and favourite. The fixture
 * registers two analysed samples for each test, one with a full set of values and one marked
 * atonal, and the tests overwrite or clear those values and read the record back. Rejected input
 * must return Failed and leave the stored values as they were. The last test sets all four
 * corrections on one sample and finds it through a query that filters on them.
 */
#include "library/LibraryTestSupport.h"

#include <cmath>
#include <limits>

using namespace tulo;
using namespace tulo::test;
using library::LibraryStore;
using WriteStatus = LibraryStore::WriteStatus;

namespace
{
/** One analysed loop with a tempo, an atonal hit and nothing else, all made by the store. */
class LibraryCorrections : public LibraryFixture
{
protected:
    // The base set-up comes first, because the samples are added through the store it provides.
    void SetUp() override
    {
        LibraryFixture::SetUp();
        // Both confidences lie below 1.0, so a correction that raises them to 1.0 or clears them
        // can be told from the analysed state.
        loop = addAnalysed ("/lib/loop.wav", juce::String ("Pack"), [] (LibraryStore::AnalysisUpdate& update)
                            {
                                update.bpm = 120.0;
                                update.keyPc = 9;
                                update.keyMode = 1;
                                update.tonal = 1;
                                update.keyConfidence = 0.6;
                                update.sampleClass = juce::String ("loop");
                                update.classConfidence = 0.7; });
        // Starts with tonal 0 and without tempo, key or class, so whatever a test finds there
        // later came from a correction.
        hit = addAnalysed ("/lib/hit.wav", juce::String ("Pack"), [] (LibraryStore::AnalysisUpdate& update)
                           { update.tonal = 0; });
    }

    // A missing row is recorded as a failure and replaced by a default record, so the caller's
    // comparisons can go on without touching an empty optional.
    LibraryStore::Record recordOf (int64_t id)
    {
        auto record = store.getRecord (id);
        EXPECT_TRUE (record.has_value());
        return record.value_or (LibraryStore::Record {});
    }

    int64_t loop = -1;
    int64_t hit = -1;
    // An id that no row has, since the fixture adds two samples.
    static constexpr int64_t missingId = 4242;
};
} // namespace

TEST_F (LibraryCorrections, TempoOutsideTheOpenRangeFailsAndLeavesTheRow)
{
    // Both limits are themselves excluded. NaN needs its own case because every ordered comparison
    // with it is false, so a test for "too low or too high" would let it through.
    for (const double bpm : { 0.0, 10000.0, -1.0, std::numeric_limits<double>::quiet_NaN(),
                              std::numeric_limits<double>::infinity() })
    {
        EXPECT_EQ (store.setUserBpm (loop, bpm), WriteStatus::Failed) << bpm;
        EXPECT_EQ (recordOf (loop).bpm, std::optional<double> (120.0)) << bpm;
    }

    // Values just inside the two limits. They are compared exactly, so the tempo has to be stored
    // without rounding.
    for (const double bpm : { 9999.5, 0.01 })
    {
        EXPECT_EQ (store.setUserBpm (loop, bpm), WriteStatus::Ok) << bpm;
        EXPECT_EQ (recordOf (loop).bpm, std::optional<double> (bpm));
    }

    EXPECT_EQ (store.setUserBpm (loop, std::nullopt), WriteStatus::Ok);
    EXPECT_FALSE (recordOf (loop).bpm.has_value());
    // Asks the table itself whether the cleared tempo is null and not some number such as 0.
    EXPECT_EQ (raw().scalar ("SELECT bpm IS NULL FROM samples WHERE id = " + juce::String (loop)), "1");
}

TEST_F (LibraryCorrections, KeyArgumentsOutOfRangeFailBeforeAnyWrite)
{
    // The mode is a plain int even where no key is given, so it is checked in that case too: no
    // key with mode 5 fails.
    struct Case
    {
        std::optional<int> keyPc;
        int keyMode;
    };
    // Keys run from 0 to 11 and modes from 0 to 1; the cases lie one step outside these ranges or
    // far beyond them.
    for (const auto& c : { Case { 12, 0 }, Case { -1, 0 }, Case { 0, 2 }, Case { 0, -1 }, Case { std::nullopt, 5 },
                           Case { std::numeric_limits<int>::min(), 0 } })
    {
        // In the failure message -99 stands for "no key".
        EXPECT_EQ (store.setUserKey (loop, c.keyPc, c.keyMode), WriteStatus::Failed) << c.keyPc.value_or (-99) << " " << c.keyMode;
        const auto record = recordOf (loop);
        // All three fields must keep the fixture's values, which rules out a write of just the
        // valid half of a pair.
        EXPECT_EQ (record.keyPc, std::optional<int> (9));
        EXPECT_EQ (record.keyMode, std::optional<int> (1));
        EXPECT_EQ (record.keyConfidence, std::optional<double> (0.6));
    }
}

TEST_F (LibraryCorrections, ASetKeyIsCertainAndTonalAClearKeepsTonal)
{
    // The starting point matters: setting a key below has to turn this 0 into 1.
    ASSERT_EQ (recordOf (hit).tonal, std::optional<int> (0));
    EXPECT_EQ (store.setUserKey (hit, 7, 0), WriteStatus::Ok);
    auto record = recordOf (hit);
    EXPECT_EQ (record.keyPc, std::optional<int> (7));
    EXPECT_EQ (record.keyMode, std::optional<int> (0));
    EXPECT_EQ (record.keyConfidence, std::optional<double> (1.0));
    EXPECT_EQ (record.tonal, std::optional<int> (1));

    // Clearing removes key, mode and confidence together, while tonal stays 1. A sample without a
    // key is therefore not necessarily atonal.
    EXPECT_EQ (store.setUserKey (loop, std::nullopt, 0), WriteStatus::Ok);
    record = recordOf (loop);
    EXPECT_FALSE (record.keyPc.has_value());
    EXPECT_FALSE (record.keyMode.has_value());
    EXPECT_FALSE (record.keyConfidence.has_value());
    EXPECT_EQ (record.tonal, std::optional<int> (1));
}

TEST_F (LibraryCorrections, ABlankClassClearsClassAndConfidence)
{
    // Blank text counts as clearing and does the same as passing no class at all, which is tried
    // at the end.
    EXPECT_EQ (store.setUserClass (loop, juce::String ("   ")), WriteStatus::Ok);
    auto record = recordOf (loop);
    EXPECT_FALSE (record.sampleClass.has_value());
    EXPECT_FALSE (record.classConfidence.has_value());

    // A set class is kept as given, untrimmed.
    EXPECT_EQ (store.setUserClass (loop, juce::String (" kick")), WriteStatus::Ok);
    record = recordOf (loop);
    EXPECT_EQ (record.sampleClass, std::optional<juce::String> (" kick"));
    EXPECT_EQ (record.classConfidence, std::optional<double> (1.0));

    EXPECT_EQ (store.setUserClass (loop, std::nullopt), WriteStatus::Ok);
    EXPECT_FALSE (recordOf (loop).sampleClass.has_value());
}

TEST_F (LibraryCorrections, FavouriteTwiceSucceedsBothTimes)
{
    EXPECT_EQ (store.setFavorite (hit, true), WriteStatus::Ok);
    // The second call changes no value but still finds the row, and that is what decides between
    // Ok and Failed.
    EXPECT_EQ (store.setFavorite (hit, true), WriteStatus::Ok);
    EXPECT_EQ (recordOf (hit).favorite, 1);
    EXPECT_EQ (store.setFavorite (hit, false), WriteStatus::Ok);
    EXPECT_EQ (recordOf (hit).favorite, 0);
}

TEST_F (LibraryCorrections, AMissingSampleOrAClosedStoreFails)
{
    // The arguments are valid here, so the unknown id alone causes the failure.
    EXPECT_EQ (store.setUserBpm (missingId, 100.0), WriteStatus::Failed);
    EXPECT_EQ (store.setUserKey (missingId, 0, 0), WriteStatus::Failed);
    EXPECT_EQ (store.setUserClass (missingId, juce::String ("kick")), WriteStatus::Failed);
    EXPECT_EQ (store.setFavorite (missingId, true), WriteStatus::Failed);

    // This store is never opened; each correction has to answer Failed without a database behind
    // it.
    LibraryStore closed;
    EXPECT_EQ (closed.setUserBpm (loop, 100.0), WriteStatus::Failed);
    EXPECT_EQ (closed.setUserKey (loop, 0, 0), WriteStatus::Failed);
    EXPECT_EQ (closed.setUserClass (loop, juce::String ("kick")), WriteStatus::Failed);
    EXPECT_EQ (closed.setFavorite (loop, true), WriteStatus::Failed);
}

TEST_F (LibraryCorrections, QueriesReadTheCorrectedValues)
{
    ASSERT_EQ (store.setUserBpm (hit, 90.0), WriteStatus::Ok);
    ASSERT_EQ (store.setUserKey (hit, 2, 1), WriteStatus::Ok);
    ASSERT_EQ (store.setUserClass (hit, juce::String ("snare")), WriteStatus::Ok);
    ASSERT_EQ (store.setFavorite (hit, true), WriteStatus::Ok);

    LibraryStore::Query query;
    // The filters apply together. The loop sample is tonal and has mode 1 as well, but its tempo
    // of 120, its key, its class and its missing favourite mark keep it out.
    query.bpmMin = 89.0;
    query.bpmMax = 91.0;
    query.keyPc = 2;
    query.keyMode = 1;
    query.classes = { "snare" };
    query.favoritesOnly = true;
    // Matches because setting the key turned the sample's tonal value from 0 to 1.
    query.tonalOnly = true;
    EXPECT_EQ (pathsOf (store.queryRecords (query)), (std::vector<juce::String> { "/lib/hit.wav" }));
}
