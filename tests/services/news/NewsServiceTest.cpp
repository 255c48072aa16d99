/*
 * Checks the news feed from its text to the service that shows it: which feeds and items the
 * parser keeps, how addresses and text are judged, what a refresh shows and saves, and how read
 * markers are stored. Most service tests run the refresh on the calling thread with a scripted
 * fetcher and an in-memory store, so they can count requests and saves. The store itself is tested
 * on real files. Two further tests use threads: one holds a fetch open while the service is
 * stopped, the other reads lists while they are being replaced.
 */
#include "services/news/NewsService.h"

#include "services/json/TextRules.h"
#include "services/news/NewsTestSupport.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <thread>

using vyr::news::JuceNewsStore;
using vyr::news::NewsItem;
using vyr::news::NewsService;
using vyr::news::parseNewsFeed;

namespace
{
// Removes its folder on destruction, so a test that an ASSERT ends early leaves nothing behind.
struct ScratchFolder
{
    juce::File folder = tulo::test::createUniqueTemporaryFolder ("news-store");
    ~ScratchFolder() { folder.deleteRecursively(); }
};

// The date can be set because the order of a feed depends on it; other fields are fixed or made
// from the id.
NewsItem item (const juce::String& id, const juce::String& date = "2026-12-01")
{
    return { id, date, "Title " + id, "Summary", "Body", {} };
}

/** A feed of one item built from `fields`, with a valid English block unless `fields` has one. */
std::string feedWith (nlohmann::json fields, nlohmann::json root = nlohmann::json::object())
{
    // This entry passes every item rule as it stands, so a case that changes one field tests that
    // field's rule alone.
    nlohmann::json entry { { "id", "a" }, { "publishedAt", "2024-05-01" }, { "text", { { "en", { { "title", "T" }, { "summary", "S" }, { "body", "B" } } } } } };
    for (auto& [key, value] : fields.items())
    {
        // A null stands for removing the key, which lets a case test a missing field; it also
        // means that a case cannot put a null value into the feed. A null `fields`, as {} gives,
        // has no members and changes nothing.
        if (value.is_null())
            entry.erase (key);
        else
            entry[key] = value;
    }
    nlohmann::json doc { { "schemaVersion", 1 }, { "items", nlohmann::json::array ({ entry }) } };
    for (auto& [key, value] : root.items())
    {
        // The same convention for the root: { "items", nullptr } yields a document without
        // "items", while other values replace or add a key.
        if (value.is_null())
            doc.erase (key);
        else
            doc[key] = value;
    }
    return doc.dump();
}

// Builds the whole "text" object, so passing it as a field replaces the default English block
// instead of merging with it.
nlohmann::json english (const std::string& title, const std::string& summary, const std::string& body)
{
    return { { "en", { { "title", title }, { "summary", summary }, { "body", body } } } };
}

// Counts the items kept. A feed refused as a whole gives 99, which no case expects, so it cannot
// be mistaken for a valid feed whose only item was dropped.
std::size_t itemsOf (const std::string& feed)
{
    const auto list = parseNewsFeed (feed, "tulo", {});
    return list ? list->size() : std::size_t (99);
}

// Keeps the order of the items, so that a comparison checks the sorting as well as the contents.
std::vector<juce::String> idsOf (const std::vector<NewsItem>& items)
{
    std::vector<juce::String> ids;
    for (const auto& i : items)
        ids.push_back (i.id);
    return ids;
}
} // namespace

// A broken root gives no feed at all, which differs from a feed with an empty list. The version is
// compared as a number, so 1.0 passes and the text "1" does not, and an unknown root key refuses
// the whole feed.
TEST (NewsFeed, RootRulesDecideWhetherThereIsAFeedAtAll)
{
    struct Case
    {
        const char* what;
        std::string text;
        bool isFeed;
    };
    const Case cases[] {
        { "version 1", feedWith ({}), true },
        { "version 1.0", feedWith ({}, { { "schemaVersion", 1.0 } }), true },
        { "version 2", feedWith ({}, { { "schemaVersion", 2 } }), false },
        { "version as text", feedWith ({}, { { "schemaVersion", "1" } }), false },
        { "no items", feedWith ({}, { { "items", nullptr } }), false },
        { "items not a list", feedWith ({}, { { "items", "none" } }), false },
        { "an extra root key", feedWith ({}, { { "extra", true } }), false },
        { "empty list", R"({"schemaVersion":1,"items":[]})", true },
        { "not JSON", "{\"schemaVersion\":1,", false },
        { "a lone number", "1", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (parseNewsFeed (c.text, "tulo", {}).has_value(), c.isFeed) << c.what;
}

// Each feed here has a valid root and one item, so the expected count is 1 when the item is kept
// and 0 when it is dropped.
TEST (NewsFeed, ItemRulesPassOverBadItemsOneByOne)
{
    struct Case
    {
        const char* what;
        nlohmann::json fields;
        std::size_t kept;
    };
    // One character over the title limit; the case of 120 drops its first character to land
    // exactly on it.
    const std::string longTitle (121, 'x');
    // Dates must exist in the calendar: 1900 is divisible by 100 but not by 400 and has no 29
    // February, while 2000 has one. In a body, < is refused before a letter, !, / or ?, where
    // markup could begin, and allowed before a space, a digit or the end. A faulty French block
    // drops the item even when the English one is good.
    const Case cases[] {
        { "a plain item", {}, 1 },
        { "29 February of a leap year", { { "publishedAt", "2024-02-29" } }, 1 },
        { "29 February otherwise", { { "publishedAt", "2023-02-29" } }, 0 },
        { "29 February 1900", { { "publishedAt", "1900-02-29" } }, 0 },
        { "29 February 2000", { { "publishedAt", "2000-02-29" } }, 1 },
        { "month 13", { { "publishedAt", "2024-13-01" } }, 0 },
        { "a short month", { { "publishedAt", "2024-1-01" } }, 0 },
        { "year 99", { { "publishedAt", "0099-01-01" } }, 0 },
        { "31 April", { { "publishedAt", "2024-04-31" } }, 0 },
        { "id with a leading dash", { { "id", "-a" } }, 0 },
        { "id with a capital", { { "id", "aB" } }, 0 },
        { "id of 64 bytes", { { "id", std::string (64, 'a') } }, 0 },
        { "an unknown key", { { "author", "me" } }, 0 },
        { "https link", { { "link", "https://example.test/news" } }, 1 },
        { "http link", { { "link", "http://example.test/news" } }, 0 },
        { "upper-case scheme", { { "link", "HTTPS://example.test/news" } }, 0 },
        { "link with a space", { { "link", "https://example.test/a b" } }, 0 },
        { "for this product", { { "products", { "tulo", "other" } } }, 1 },
        { "for another product only", { { "products", { "other" } } }, 0 },
        { "empty products", { { "products", nlohmann::json::array() } }, 0 },
        { "a product twice", { { "products", { "tulo", "tulo" } } }, 0 },
        { "body <a", { { "text", english ("T", "S", "see <a href") } }, 0 },
        { "body <!", { { "text", english ("T", "S", "<!-- x") } }, 0 },
        { "body </", { { "text", english ("T", "S", "x </b>") } }, 0 },
        { "body <?", { { "text", english ("T", "S", "<?php") } }, 0 },
        { "body < space", { { "text", english ("T", "S", "1 < 2") } }, 1 },
        { "body <digit", { { "text", english ("T", "S", "x <3") } }, 1 },
        { "body ending in <", { { "text", english ("T", "S", "less <") } }, 1 },
        { "body of spaces", { { "text", english ("T", "S", "  \n ") } }, 0 },
        { "body with line breaks", { { "text", english ("T", "S", "one\ntwo") } }, 1 },
        { "title with a trailing space", { { "text", english ("T ", "S", "B") } }, 0 },
        { "title with a line break", { { "text", english ("T\nU", "S", "B") } }, 0 },
        { "title of 121", { { "text", english (longTitle, "S", "B") } }, 0 },
        { "title of 120", { { "text", english (longTitle.substr (1), "S", "B") } }, 1 },
        { "accented English title", { { "text", english ("Caf\xc3\xa9", "S", "B") } }, 0 },
        { "accented French title",
          { { "text", { { "en", { { "title", "Cafe" }, { "summary", "S" }, { "body", "B" } } }, { "fr", { { "title", "Caf\xc3\xa9" }, { "summary", "S" }, { "body", "B" } } } } } },
          1 },
        { "French block missing a body", { { "text", { { "en", { { "title", "T" }, { "summary", "S" }, { "body", "B" } } }, { "fr", { { "title", "T" }, { "summary", "S" } } } } } }, 0 },
        { "no English block", { { "text", { { "fr", { { "title", "T" }, { "summary", "S" }, { "body", "B" } } } } } }, 0 },
        { "another language", { { "text", { { "en", { { "title", "T" }, { "summary", "S" }, { "body", "B" } } }, { "de", nlohmann::json::object() } } } }, 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (itemsOf (feedWith (c.fields)), c.kept) << c.what;
}

TEST (NewsFeed, InvalidItemsAreLoggedByIndexAndTheRestSortedNewestFirst)
{
    // Positions count from 0: "Upper" is at 2 and the item with a numeric id at 5. The second "a"
    // carries the latest date, so it would come first if it replaced the earlier one.
    const auto feed = R"({"schemaVersion":1,"items":[
        {"id":"b","publishedAt":"2024-05-01","text":{"en":{"title":"B","summary":"S","body":"x"}}},
        {"id":"a","publishedAt":"2024-05-01","text":{"en":{"title":"A","summary":"S","body":"x"}}},
        {"id":"Upper","publishedAt":"2024-05-01","text":{"en":{"title":"U","summary":"S","body":"x"}}},
        {"id":"c","publishedAt":"2024-06-01","text":{"en":{"title":"C","summary":"S","body":"x"}}},
        {"id":"a","publishedAt":"2025-01-01","text":{"en":{"title":"Second a","summary":"S","body":"x"}}},
        {"id":7,"publishedAt":"2024-05-01","text":{}}
    ]})";

    juce::StringArray lines;
    // The parser reports each invalid item through this callback, so the test can compare the
    // exact lines.
    const auto list = parseNewsFeed (feed, "tulo", [&lines] (const juce::String& line)
                                     { lines.add (line); });
    ASSERT_TRUE (list.has_value());
    // The newest date comes first. Items a and b share a date and b precedes a in the feed, so the
    // tie is settled by id.
    EXPECT_EQ (idsOf (*list), (std::vector<juce::String> { "c", "a", "b" }));
    EXPECT_EQ ((*list)[1].title, "A"); // the first "a" wins
    // The repeated "a" is dropped without a line of its own. An id that is not a string is shown
    // as a question mark.
    EXPECT_EQ (lines, juce::StringArray ({ "vyr::news: skipped invalid feed item #2 (Upper)", "vyr::news: skipped invalid feed item #5 (?)" }));
}

TEST (NewsFeed, FeedAddressesAndTextRules)
{
    // Slashes at the end of the base are trimmed before the path is added, so none is doubled. A
    // base of slashes only, or one without a scheme, gives an empty address.
    EXPECT_EQ (vyr::news::makeNewsFeedUrl ("https://maker.example//"), "https://maker.example/feeds/news.json");
    EXPECT_EQ (vyr::news::makeNewsFeedUrl ("https://maker.example/api"), "https://maker.example/api/feeds/news.json");
    EXPECT_EQ (vyr::news::makeNewsFeedUrl (""), "");
    EXPECT_EQ (vyr::news::makeNewsFeedUrl ("///"), "");
    EXPECT_EQ (vyr::news::makeNewsFeedUrl ("maker.example"), "");

    // The first byte begins a two-byte sequence that never ends, and the next one is a
    // continuation byte with nothing before it.
    EXPECT_FALSE (vyr::decodeUtf8 ("\xc3").has_value());
    EXPECT_FALSE (vyr::decodeUtf8 ("\x80").has_value());
    // Seven bytes decode to three code points of one, two and four bytes.
    EXPECT_EQ (vyr::decodeUtf8 ("a\xc3\xa9\xf0\x9f\x8e\xb5")->size(), 3u);
    // The length limit counts UTF-16 units, not characters: this single symbol lies beyond U+FFFF
    // and needs a surrogate pair, so it fits a limit of 2 but not 1.
    EXPECT_TRUE (vyr::isSingleLineText ("\xf0\x9f\x8e\xb5", 2)); // two UTF-16 units
    EXPECT_FALSE (vyr::isSingleLineText ("\xf0\x9f\x8e\xb5", 1));
    EXPECT_FALSE (vyr::isSingleLineText ("\xc2\xa0x", 10)); // a no-break space leads
    EXPECT_FALSE (vyr::isSingleLineText ("", 10));
}

TEST (NewsService, WithNoCacheAndNoNetworkItFinishesEmptyAndNotFetched)
{
    tulo::test::NewsRig rig;
    rig.service.runRefresh();
    // Finished means that the refresh has ended, not that it succeeded; the next check tells the
    // two apart.
    EXPECT_TRUE (rig.service.finished());
    EXPECT_FALSE (rig.service.fetchedFromNetwork());
    EXPECT_TRUE (rig.service.items().empty());
    EXPECT_EQ (rig.fetcher.asked, (std::vector<std::string> { "https://news.example/feeds/news.json" }));
    // Only a feed that was fetched and parsed is saved, so a failed fetch cannot overwrite the
    // cache.
    EXPECT_EQ (rig.store.feedSaves, 0);
}

TEST (NewsService, ShowsTheCacheThenTheFetchedFeedAndKeepsTheLastGoodOneOnDisk)
{
    juce::StringArray lines;
    tulo::test::ScriptedNewsFetcher fetcher;
    tulo::test::MemoryNewsStore store;
    NewsService service (fetcher, store, "https://news.example", "tulo", [&lines] (const juce::String& line)
                         { lines.add (line); });

    // The cache holds one item and the answer two, so the list shown afterwards tells which of
    // them won.
    store.feed = tulo::test::newsFeedText ({ item ("old") });
    fetcher.answer = tulo::test::newsFeedText ({ item ("new", "2026-12-02"), item ("old") });
    service.runRefresh();
    EXPECT_EQ (idsOf (service.items()), (std::vector<juce::String> { "new", "old" }));
    EXPECT_TRUE (service.fetchedFromNetwork());
    // The store receives the text exactly as fetched, not a rewritten form of the parsed items.
    EXPECT_EQ (store.feed, fetcher.answer);
    EXPECT_TRUE (lines.isEmpty());

    // A malformed feed is logged and neither saved nor shown.
    const auto good = store.feed;
    // This is well-formed JSON that fails only on its version, so the service must judge the feed
    // and not just its syntax.
    fetcher.answer = R"({"schemaVersion":2,"items":[]})";
    service.runRefresh();
    EXPECT_EQ (store.feed, good);
    EXPECT_EQ (idsOf (service.items()), (std::vector<juce::String> { "new", "old" }));
    EXPECT_EQ (lines, juce::StringArray ({ "vyr::news: ignored a malformed feed" }));

    // An unreadable cache is logged and shows nothing until a fetch succeeds.
    tulo::test::ScriptedNewsFetcher offline;
    tulo::test::MemoryNewsStore damaged;
    // An object that is never closed is not valid JSON, so the cache cannot be parsed.
    damaged.feed = "{";
    lines.clear();
    NewsService second (offline, damaged, "https://news.example", "tulo", [&lines] (const juce::String& line)
                        { lines.add (line); });
    second.runRefresh();
    EXPECT_TRUE (second.items().empty());
    EXPECT_EQ (lines, juce::StringArray ({ "vyr::news: ignored an unreadable cache" }));
}

TEST (NewsService, AnEmptyBaseFetchesNothing)
{
    tulo::test::ScriptedNewsFetcher fetcher;
    tulo::test::MemoryNewsStore store;
    store.feed = tulo::test::newsFeedText ({ item ("a") });
    NewsService service (fetcher, store, "", "tulo");
    service.runRefresh();
    // An empty base gives an empty feed address, and the fetcher is then not asked at all. The
    // cached item is still shown and the refresh still counts as finished.
    EXPECT_TRUE (fetcher.asked.empty());
    EXPECT_EQ (service.items().size(), 1u);
    EXPECT_TRUE (service.finished());
}

TEST (NewsService, ReadMarkersComeFromTheStoreAndMarkAllReadSavesTheSortedCurrentIds)
{
    tulo::test::NewsRig rig;
    // Only "a" matches an item of the feed, so b and c remain unread. The other entry has
    // capitals, which an id may not contain.
    rig.store.readIds = { "a", "Not-An-Id" };
    rig.deliver ({ item ("c"), item ("a"), item ("b") }, true);
    EXPECT_TRUE (rig.service.hasUnread());

    // Kept as a starting point so that the checks below count only the changes made by marking,
    // not those made by the delivery.
    const auto before = rig.service.generation();
    rig.service.markAllRead();
    EXPECT_FALSE (rig.service.hasUnread());
    // Marking replaces the saved list with the ids of the current items, which also removes the
    // entry that matched none.
    EXPECT_EQ (rig.store.readIds, (std::vector<juce::String> { "a", "b", "c" }));
    EXPECT_EQ (rig.service.generation(), before + 1);

    rig.service.markAllRead(); // unchanged: no save, no new generation
    EXPECT_EQ (rig.store.readIdSaves, 1);
    EXPECT_EQ (rig.service.generation(), before + 1);
}

TEST (NewsService, MarkAllReadOnNoItemsDoesNothing)
{
    tulo::test::NewsRig rig;
    rig.service.markAllRead();
    EXPECT_EQ (rig.store.readIdSaves, 0);
    EXPECT_EQ (rig.service.generation(), 0u);
}

TEST (NewsStore, KeepsFeedAndMarkersInItsFolderAndAnUnwritableOneIsIgnored)
{
    ScratchFolder scratch;
    const auto storeFolder = scratch.folder.getChildFile ("news");
    {
        // The inner scope destroys this store before the next one is opened, so what the second
        // one returns must have come from disk.
        JuceNewsStore store (storeFolder, "tulo");
        store.saveFeed ("{}");
        store.saveReadIds ({ "b", "Bad", "a" });
    }
    JuceNewsStore reopened (storeFolder, "tulo");
    EXPECT_EQ (reopened.loadFeed(), std::optional<std::string> ("{}"));
    // The id with a capital is gone, but b still precedes a: the store keeps the order it is
    // given, and the sorting seen elsewhere is done by the service.
    EXPECT_EQ (reopened.loadReadIds(), (std::vector<juce::String> { "b", "a" }));
    EXPECT_EQ (vyr::news::newsReadMarkerFile (storeFolder, "tulo").loadFileAsString(), "b\na\n");

    // A file in place of the parent folder makes every write fail. The two saves must pass
    // quietly, and the loads then find nothing.
    const auto blocker = scratch.folder.getChildFile ("blocker");
    ASSERT_TRUE (blocker.replaceWithText ("a file where a folder should be"));
    JuceNewsStore blocked (blocker.getChildFile ("news"), "tulo");
    blocked.saveFeed ("{}");
    blocked.saveReadIds ({ "a" });
    EXPECT_FALSE (blocked.loadFeed().has_value());
    EXPECT_TRUE (blocked.loadReadIds().empty());
}

namespace
{
/** Holds each fetch until released or until its caller gives up. */
struct GatedFetcher final : vyr::news::INewsFetcher
{
    // Guards both flags. The answer is set before the refresh starts and is only read after that.
    std::mutex lock;
    // Shared by the fetch and the test thread, which wait for different flags; each wait tests its
    // own flag again after waking.
    std::condition_variable changed;
    bool entered = false, released = false;
    std::string answer;

    // Announces its arrival and then blocks. The wait gives up the lock, which release() needs in
    // order to set the flag. Nothing clears that flag, so later fetches pass straight through.
    std::optional<std::string> fetch (std::string_view) override
    {
        std::unique_lock<std::mutex> guard (lock);
        entered = true;
        changed.notify_all();
        changed.wait (guard, [this]
                      { return released; });
        return answer;
    }

    // Returns at once if the fetch has already begun, because the flag is tested before waiting;
    // an early notification is therefore not lost.
    void waitUntilEntered()
    {
        std::unique_lock<std::mutex> guard (lock);
        changed.wait (guard, [this]
                      { return entered; });
    }

    void release()
    {
        // The flag changes under the lock, so the change cannot slip between the fetch's test of
        // the flag and its sleep.
        const std::lock_guard<std::mutex> guard (lock);
        released = true;
        changed.notify_all();
    }
};
} // namespace

TEST (NewsServiceConcurrency, AStopDuringTheFetchPublishesAndSavesNothing)
{
    // The fetcher and the store are declared before the service and so outlive it, which matters
    // because its refresh uses them from another thread.
    GatedFetcher fetcher;
    fetcher.answer = tulo::test::newsFeedText ({ item ("a") });
    tulo::test::MemoryNewsStore store;
    NewsService service (fetcher, store, "https://news.example", "tulo");

    service.startRefresh();
    service.startRefresh(); // once per service
    // Without this wait the stop could come before the fetch begins, and the test would no longer
    // cover a stop in the middle of one.
    fetcher.waitUntilEntered();

    // The owner asks for the stop while the fetch is under way; the fetch then completes.
    service.requestStop();
    // The release must follow the stop request; the other way round, the refresh could publish its
    // item before it learns of the stop.
    fetcher.release();
    service.stop();

    // The fetch did return a valid feed with one item, so an empty list shows that its result was
    // discarded.
    EXPECT_TRUE (service.items().empty());
    EXPECT_EQ (store.feedSaves, 0);
    EXPECT_FALSE (service.fetchedFromNetwork());
}

TEST (NewsServiceConcurrency, ReadersSeeWholeListsWhileTheRefreshPublishes)
{
    tulo::test::MemoryNewsStore store;
    tulo::test::ScriptedNewsFetcher fetcher;
    NewsService service (fetcher, store, "https://news.example", "tulo");
    const std::vector<NewsItem> large { item ("a"), item ("b"), item ("c"), item ("d") };

    std::atomic<bool> done { false };
    std::thread publisher ([&]
                           {
                               // The last index is odd, so the final list has one item, as the
                               // check after the loop expects.
                               for (int i = 0; i < 2000; ++i)
                                   service.setItems (i % 2 == 0 ? large : std::vector<NewsItem> { item ("a") });
                               done = true; });

    int torn = 0;
    juce::uint64 lastGeneration = 0;
    while (! done.load())
    {
        const auto items = service.items();
        // A list is whole when it is the empty start, the single item or all four with "d" last.
        if (! (items.empty() || items.size() == 1 || (items.size() == 4 && items[3].id == "d")))
            ++torn;
        // Marking reads the current items and changes the read state, so it meets the other
        // thread's replacements half-way. The unread result is not used; the call is there to
        // overlap with them.
        service.markAllRead();
        service.hasUnread();
        const auto generation = service.generation();
        // The generation may stand still or rise between two reads but must not fall; a fall is
        // counted with the torn lists.
        if (generation < lastGeneration)
            ++torn;
        lastGeneration = generation;
    }
    // Joining first makes sure that the last list is in place before its size is checked.
    publisher.join();

    EXPECT_EQ (torn, 0);
    EXPECT_EQ (service.items().size(), 1u);
    // Marking in the loop may have covered an earlier list, so the last one is marked again before
    // the service is expected to have nothing unread.
    service.markAllRead();
    EXPECT_FALSE (service.hasUnread());
}
