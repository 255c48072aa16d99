/*
 * Drives the news client by handing it fetch results directly, so no network is involved, and
 * checks its items, read state and revision number. Read markers go through a real file store in a
 * scratch folder, and a second client on the same folder shows that they last. The revision is the
 * client's change counter: a successful delivery or a marking that changes something raises it,
 * and a marking that changes nothing does not. The last test delivers from one thread while
 * another reads and marks.
 */
#include "services/news/NewsFeedClient.h"

#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using vyr::news::JuceNewsStore;
using vyr::news::NewsFeedClient;
using vyr::news::NewsItem;

namespace
{
// Owns a unique folder for one test. The destructor removes it even when a failed ASSERT leaves
// the test early, and declaring it before the client keeps the folder until the client is gone.
struct ScratchFolder
{
    juce::File folder = tulo::test::createUniqueTemporaryFolder ("news-store");
    ~ScratchFolder() { folder.deleteRecursively(); }
};

// Everything but the id and the title made from it is fixed, so tests tell items apart by id
// alone.
NewsItem item (const juce::String& id)
{
    return { id, "2026-12-01", "Title " + id, "Summary", "Body", {} };
}
} // namespace

TEST (NewsFeedClient, NothingIsUnreadUntilItemsAreLoaded)
{
    NewsFeedClient client;
    EXPECT_FALSE (client.hasUnread());
    EXPECT_FALSE (client.fetchFinished());
    EXPECT_EQ (client.revision(), 0u);

    client.deliverFetch ({ item ("a") }, true);
    EXPECT_TRUE (client.hasUnread());
    EXPECT_TRUE (client.fetchFinished());
    EXPECT_TRUE (client.fetchSucceeded());
    EXPECT_EQ (client.revision(), 1u);
}

TEST (NewsFeedClient, MarkAllReadSavesTheSortedCurrentIdsOnlyWhenTheyChange)
{
    ScratchFolder scratch;
    const auto storeFolder = scratch.folder.getChildFile ("news");
    const auto markers = vyr::news::newsReadMarkerFile (storeFolder, "tulo");
    NewsFeedClient client (std::make_unique<JuceNewsStore> (storeFolder, "tulo"));

    // With no items there is nothing to mark, so neither a revision nor a file results.
    client.markAllRead();
    EXPECT_EQ (client.revision(), 0u);
    EXPECT_FALSE (markers.exists());

    client.deliverFetch ({ item ("c"), item ("a"), item ("b") }, true);
    client.markAllRead();
    EXPECT_FALSE (client.hasUnread());
    // The delivery made revision 1 and the marking made 2.
    EXPECT_EQ (client.revision(), 2u);
    // The ids are sorted, one to a line, although the feed came in the order c, a, b.
    EXPECT_EQ (markers.loadFileAsString().toStdString(), "a\nb\nc\n");

    client.markAllRead();
    EXPECT_EQ (client.revision(), 2u);

    // An item leaving the feed drops its id.
    client.deliverFetch ({ item ("a"), item ("b") }, true);
    client.markAllRead();
    EXPECT_EQ (markers.loadFileAsString().toStdString(), "a\nb\n");

    NewsFeedClient reopened (std::make_unique<JuceNewsStore> (storeFolder, "tulo"));
    // The order differs from the saved one, which must not matter: an item is read if its id is
    // among the markers.
    reopened.deliverFetch ({ item ("b"), item ("a") }, true);
    EXPECT_FALSE (reopened.hasUnread());
}

TEST (NewsFeedClient, AStoreThatCannotWriteIsIgnored)
{
    ScratchFolder scratch;
    // A plain file stands where the store's parent folder would be, so the store's folder cannot
    // be created.
    const auto blocker = scratch.folder.getChildFile ("blocker");
    ASSERT_TRUE (blocker.replaceWithText ("a file where a folder should be"));
    NewsFeedClient client (std::make_unique<JuceNewsStore> (blocker.getChildFile ("news"), "tulo"));

    client.deliverFetch ({ item ("a") }, true);
    client.markAllRead();
    // The items count as read in memory although nothing reached the disk.
    EXPECT_FALSE (client.hasUnread());
}

TEST (NewsFeedClient, AFailedFetchKeepsTheItemsItHad)
{
    NewsFeedClient client;
    client.deliverFetch ({ item ("a") }, true);
    client.deliverFetch ({}, false);
    EXPECT_EQ (client.items().size(), 1u);
    // The earlier success still counts after the failed fetch, just as its items do.
    EXPECT_TRUE (client.fetchSucceeded());
}

TEST (NewsFeedClientConcurrency, ReadersSeeWholeFeedsWhileTheFetchThreadDelivers)
{
    NewsFeedClient client;
    const std::vector<NewsItem> small { item ("a") };
    const std::vector<NewsItem> large { item ("a"), item ("b"), item ("c"), item ("d") };

    std::atomic<bool> done { false };
    std::thread fetcher ([&]
                         {
                             // The last index, 1999, is odd, so the small list is delivered last;
                             // the final size check relies on this.
                             for (int i = 0; i < 2000; ++i)
                                 client.deliverFetch (i % 2 == 0 ? large : small, true);
                             done = true; });

    int torn = 0;
    juce::uint64 lastRevision = 0;
    while (! done.load())
    {
        const auto items = client.items();
        // Only the empty start, the one-item list and the complete four-item list are whole;
        // anything else is a mix of two deliveries.
        if (! (items.empty() || items.size() == 1 || (items.size() == 4 && items[3].id == "d")))
            ++torn;
        // Marking changes the state from this thread too, so it competes with the deliveries. The
        // unread query is made only to run alongside them.
        client.markAllRead();
        client.hasUnread();
        const auto revision = client.revision();
        if (revision < lastRevision)
            ++torn;
        lastRevision = revision;
    }
    // The final checks need the last delivery finished, and destroying a thread that is still
    // joinable would end the program.
    fetcher.join();

    EXPECT_EQ (torn, 0);
    EXPECT_EQ (client.items().size(), 1u);
    client.markAllRead();
    EXPECT_FALSE (client.hasUnread());
}
