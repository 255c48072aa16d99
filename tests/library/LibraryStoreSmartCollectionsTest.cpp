/*
 * Checks that smart collections are created, listed, renamed and deleted as rows holding a name
 * and a JSON text. Results are read back through the store's own list, and over the raw connection
 * where a test has to know that nothing was inserted or that other tables kept their rows. The
 * last test uses a store that was never opened, so it does without the fixture.
 */
#include "library/LibraryTestSupport.h"

using namespace tulo;
using namespace tulo::test;
using library::LibraryStore;
using WriteStatus = LibraryStore::WriteStatus;

namespace
{
using LibrarySmartCollections = LibraryFixture;

std::vector<juce::String> namesOf (const std::vector<LibraryStore::SmartCollectionRow>& rows)
{
    std::vector<juce::String> names;
    for (const auto& row : rows)
        names.push_back (row.name);
    return names;
}

// Stands in wherever the text just has to be non-blank; these tests do not look at its content.
const juce::String someJson = "{\"v\":1,\"kind\":\"filter\"}";
} // namespace

TEST_F (LibrarySmartCollections, NameIsTrimmedAndJsonKeptByteForByte)
{
    // The outer spaces, the tab and the final newline would be lost if the JSON were trimmed like
    // the name or parsed and written again.
    const juce::String json = "  {\"v\": 1,\t\"kind\": \"match\"}\n";
    const auto id = store.createSmartCollection ("  Kicks  ", json);
    ASSERT_GT (id, 0);

    const auto rows = store.listSmartCollections();
    ASSERT_EQ (rows.size(), 1u);
    EXPECT_EQ (rows[0].id, id);
    EXPECT_EQ (rows[0].name, "Kicks");
    EXPECT_EQ (rows[0].queryJson, json);
    EXPECT_NEAR (static_cast<double> (rows[0].createdAt), static_cast<double> (juce::Time::currentTimeMillis()), 60000.0);
}

TEST_F (LibrarySmartCollections, BlankNameOrJsonInsertsNothing)
{
    EXPECT_EQ (store.createSmartCollection ("   ", someJson), -1);
    EXPECT_EQ (store.createSmartCollection ("Kicks", "  \n "), -1);
    EXPECT_EQ (store.createSmartCollection ("Kicks", {}), -1);
    EXPECT_EQ (raw().number ("SELECT COUNT(*) FROM smart_collections"), 0);
}

TEST_F (LibrarySmartCollections, ListedByNameIgnoringCaseThenOlderFirst)
{
    // Alpha and alpha tie when case is ignored, as do the two betas, so the one made first leads.
    // The first beta is made before both alphas, so creation order alone would give another list.
    const auto beta = store.createSmartCollection ("beta", someJson);
    const auto upper = store.createSmartCollection ("Alpha", someJson);
    const auto lower = store.createSmartCollection ("alpha", someJson);
    const auto secondBeta = store.createSmartCollection ("beta", someJson);

    const auto rows = store.listSmartCollections();
    EXPECT_EQ (namesOf (rows), (std::vector<juce::String> { "Alpha", "alpha", "beta", "beta" }));
    ASSERT_EQ (rows.size(), 4u);
    EXPECT_EQ (rows[0].id, upper);
    EXPECT_EQ (rows[1].id, lower);
    EXPECT_EQ (rows[2].id, beta);
    EXPECT_EQ (rows[3].id, secondBeta);
}

TEST_F (LibrarySmartCollections, RenameAndDeleteTouchOnlyTheirRow)
{
    const auto kicks = store.createSmartCollection ("Kicks", someJson);
    const auto snares = store.createSmartCollection ("Snares", someJson);
    // An ordinary collection with one member, there to show at the end that deleting a smart
    // collection leaves samples and memberships alone.
    const auto sample = addSample ("/lib/a.wav");
    const auto collection = store.createCollection ("Kit");
    ASSERT_EQ (store.addToCollection (collection, sample), WriteStatus::Ok);

    EXPECT_EQ (store.renameSmartCollection (kicks, "  "), WriteStatus::Failed);
    EXPECT_EQ (store.renameSmartCollection (snares + 100, "Other"), WriteStatus::Failed);
    EXPECT_EQ (namesOf (store.listSmartCollections()), (std::vector<juce::String> { "Kicks", "Snares" }));

    EXPECT_EQ (store.renameSmartCollection (kicks, " Zaps "), WriteStatus::Ok);
    // The new name is trimmed and moves the row behind Snares, as the list is sorted afresh.
    EXPECT_EQ (namesOf (store.listSmartCollections()), (std::vector<juce::String> { "Snares", "Zaps" }));

    EXPECT_EQ (store.deleteSmartCollection (snares + 100), WriteStatus::Failed);
    EXPECT_EQ (store.deleteSmartCollection (snares), WriteStatus::Ok);
    EXPECT_EQ (store.deleteSmartCollection (snares), WriteStatus::Failed);
    EXPECT_EQ (namesOf (store.listSmartCollections()), (std::vector<juce::String> { "Zaps" }));
    EXPECT_EQ (raw().number ("SELECT COUNT(*) FROM samples"), 1);
    EXPECT_EQ (raw().number ("SELECT COUNT(*) FROM collection_members"), 1);
}

TEST (LibrarySmartCollectionsClosed, EveryOperationGivesItsEmptyResult)
{
    LibraryStore closed;
    EXPECT_TRUE (closed.listSmartCollections().empty());
    EXPECT_EQ (closed.createSmartCollection ("Kicks", someJson), -1);
    EXPECT_EQ (closed.renameSmartCollection (1, "Kicks"), WriteStatus::Failed);
    EXPECT_EQ (closed.deleteSmartCollection (1), WriteStatus::Failed);
}
