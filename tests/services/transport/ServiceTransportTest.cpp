/*
 * Runs the real update, news and product list fetchers against a loopback HTTP server, and the
 * news and product list stores against temporary folders. The first tests fix what a fetch returns
 * for redirects, errors, empty, oversized and very slow answers; the slow ones run whole refreshes
 * and time them against their deadlines. The later ones fix which addresses may be asked and what
 * the cache and read marker files accept, keep or delete. Servers and folders are made per test,
 * so no state passes from one to the next.
 */
#include "services/transport/ServiceTransport.h"
#include "services/news/NewsService.h"
#include "services/store/ProductListService.h"
#include "services/update/UpdateCheck.h"

#include "support/LoopbackHttpServer.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace
{
using tulo::test::LoopbackHttpServer;

// Puts the three fetchers behind one function signature, so that a single loop can hold them all
// to the same rules.
struct Fetchers
{
    vyr::update::JuceUpdateFetcher update;
    vyr::news::JuceNewsFetcher news;
    vyr::store_list::JuceProductListFetcher products;

    // The functions capture this, so the Fetchers object must stay alive and in place for as long
    // as the returned list is used.
    std::vector<std::pair<const char*, std::function<std::optional<std::string> (std::string_view)>>> all()
    {
        return { { "update", [this] (std::string_view u)
                   { return update.fetch (u); } },
                 { "news", [this] (std::string_view u)
                   { return news.fetch (u); } },
                 { "products", [this] (std::string_view u)
                   { return products.fetch (u); } } };
    }
};

TEST (ServiceTransport, RedirectsAndErrorsGiveNothingAndAnEmptyAnswerGivesEmptyText)
{
    LoopbackHttpServer server;
    // Both redirects point at /feed, which answers with a body. A fetcher that followed them would
    // return that text, so an empty optional shows that the redirect was not followed.
    server.serve ("/moved", LoopbackHttpServer::text ("", 301), { server.urlFor ("/feed"), 0 });
    server.serve ("/found", LoopbackHttpServer::text ("", 302), { server.urlFor ("/feed"), 0 });
    server.serve ("/empty", LoopbackHttpServer::text (""));
    server.serve ("/broken", LoopbackHttpServer::text ("{}", 500));
    server.serve ("/feed", LoopbackHttpServer::text ("{\"a\":1}"));

    Fetchers fetchers;
    for (auto& [name, fetch] : fetchers.all())
    {
        EXPECT_FALSE (fetch (server.urlFor ("/moved").toStdString()).has_value()) << name;
        EXPECT_FALSE (fetch (server.urlFor ("/found").toStdString()).has_value()) << name;
        EXPECT_FALSE (fetch (server.urlFor ("/broken").toStdString()).has_value()) << name;
        EXPECT_FALSE (fetch (server.urlFor ("/missing").toStdString()).has_value()) << name;
        // An empty 200 answer is a value holding "", distinct from the empty optional that stands
        // for a failure.
        EXPECT_EQ (fetch (server.urlFor ("/empty").toStdString()), std::optional<std::string> ("")) << name;
        EXPECT_EQ (fetch (server.urlFor ("/feed").toStdString()), std::optional<std::string> ("{\"a\":1}")) << name;
        // Nothing listens on this port, so the connection itself fails, unlike /missing, where a
        // server does answer.
        const auto deadPort = juce::String (LoopbackHttpServer::closedPort());
        EXPECT_FALSE (fetch (("http://127.0.0.1:" + deadPort + "/feed").toStdString()).has_value()) << name;
    }
}

TEST (ServiceTransport, LongBodiesArriveCutAtTheirCaps)
{
    LoopbackHttpServer server;
    LoopbackHttpServer::Response big;
    big.zeroBytes = 600000;
    server.serve ("/big", big);

    Fetchers fetchers;
    const auto news = fetchers.news.fetch (server.urlFor ("/big").toStdString());
    ASSERT_TRUE (news.has_value());
    // The body comes back longer than the cap, by at most 4096 bytes. The excess lets a caller
    // tell a body that was too long from one that just fits, which a cut at exactly the cap would
    // hide.
    EXPECT_GT (news->size(), vyr::news::newsFeedByteCap);
    EXPECT_LE (news->size(), vyr::news::newsFeedByteCap + 4096);

    const auto products = fetchers.products.fetch (server.urlFor ("/big").toStdString());
    ASSERT_TRUE (products.has_value());
    EXPECT_GT (products->size(), vyr::store_list::productListByteCap);
    EXPECT_LE (products->size(), vyr::store_list::productListByteCap + 4096);

    const auto update = fetchers.update.fetch (server.urlFor ("/big").toStdString());
    ASSERT_TRUE (update.has_value());
    // The update fetcher cuts at an exact length instead: 65536 of the 600000 bytes.
    EXPECT_EQ (update->size(), 65536u);
}

/** How long a call took, in milliseconds. */
template <typename Call>
juce::int64 millisecondsOf (Call&& call)
{
    // steady_clock never jumps when the system time is set, which matters for the narrow windows
    // checked below. The result is cut to whole milliseconds.
    const auto start = std::chrono::steady_clock::now();
    call();
    return std::chrono::duration_cast<std::chrono::milliseconds> (std::chrono::steady_clock::now() - start).count();
}

/** A server that sends its headers at once and then one byte of the body a second. */
struct TricklingServer
{
    // The default body of 60 bytes takes about a minute to arrive, far longer than the refresh
    // deadlines.
    explicit TricklingServer (const juce::String& path, const juce::String& body = juce::String::repeatedString ("x", 60))
    {
        server.serve (path, LoopbackHttpServer::text (body), { {}, 1000 });
    }
    // Gives the address without a path, because the services append their own to it. The path
    // given to the constructor must match that one.
    std::string base() const { return server.urlFor ({}).toStdString(); }

    LoopbackHttpServer server;
};

// The news and catalogue refreshes ask the service as they do for the editor, at the same time;
// each fetch ends within its 1.5 s however slowly the bytes come, and nothing is kept.
TEST (ServiceTransport, NewsAndCatalogueRefreshesGiveUpOnATricklingServerWithinTheirDeadline)
{
    // Each service gets its own server, so the slow answer to one cannot hold up the other.
    TricklingServer newsServer ("/feeds/news.json"), listServer ("/listCatalog");
    const auto folder = tulo::test::createUniqueTemporaryFolder ("service-trickle");

    vyr::news::JuceNewsFetcher newsFetcher;
    vyr::news::JuceNewsStore newsStore (folder, "tulo");
    vyr::news::NewsService news (newsFetcher, newsStore, newsServer.base(), "tulo");
    vyr::store_list::JuceProductListFetcher listFetcher;
    vyr::store_list::JuceProductListStore listStore (folder, "tulo");
    vyr::store_list::ProductListService catalogue (listFetcher, listStore, listServer.base(), R"({"products":[]})", true);

    // Written on the news thread and read on the test's thread after the join.
    std::atomic<juce::int64> newsMs { 0 };
    std::thread newsThread ([&]
                            { newsMs = millisecondsOf ([&]
                                                       { news.runRefresh(); }); });
    // Runs on the test's own thread while the news refresh is under way, so the two deadlines
    // overlap.
    const auto catalogueMs = millisecondsOf ([&]
                                             { catalogue.runRefresh(); });
    newsThread.join();

    // The lower bound matters as much as the upper: a refresh that failed at once would also keep
    // nothing, but would not show that the deadline ended it. A byte arrives each second, so a
    // timeout restarted by each byte would run far past 1600 ms.
    EXPECT_GE (newsMs.load(), 1400);
    EXPECT_LE (newsMs.load(), 1600);
    EXPECT_GE (catalogueMs, 1400);
    EXPECT_LE (catalogueMs, 1600);
    EXPECT_FALSE (news.fetchedFromNetwork());
    EXPECT_FALSE (catalogue.fetchedFromNetwork());
    // The server did answer with headers, yet an unfinished body counts as unreachable, not as
    // refused or empty.
    EXPECT_EQ (catalogue.fetchOutcome(), vyr::store_list::ProductListFetch::unreachable);
    EXPECT_FALSE (vyr::news::newsCacheFile (folder, "tulo").exists());
    EXPECT_FALSE (vyr::store_list::productsCacheFile (folder, "tulo").exists());
    folder.deleteRecursively();
}

// A whole feed that offers 3.0.1, a byte a second: the check gives up at its 8 s and offers
// nothing, rather than waiting for the last byte.
TEST (ServiceTransportSlow, TheUpdateCheckGivesUpOnATricklingServerWithinItsEightSeconds)
{
    // The body is about a hundred bytes long and would need over a minute and a half. It is a
    // valid feed with a version above 3.0.0, so the missing offer can come from the time limit
    // alone.
    TricklingServer server ("/feeds/tulo/platforms.json",
                            R"({"sku":"tulo","platforms":{"linux_deb":{"version":"3.0.1","url":"https://maker.example/tulo/3.0.1"}}})");
    vyr::update::JuceUpdateFetcher fetcher;
    vyr::update::UpdateOffer offer;
    const auto ms = millisecondsOf ([&]
                                    { offer = vyr::update::checkForUpdate (fetcher, server.base(), "tulo", "3.0.0"); });
    EXPECT_FALSE (offer.available);
    EXPECT_GE (ms, 7900);
    EXPECT_LE (ms, 8100);
}

TEST (ServiceTransport, OnlyEncryptedAddressesOrLoopbackAreAsked)
{
    const std::pair<const char*, bool> cases[] = {
        { "https://service.example/feed.json", true },
        { "http://service.example/feed.json", false },
        { "HTTPS://service.example/feed.json", false },
        { "http://127.0.0.1:8080/feed", true },
        { "http://localhost/feed", true },
        { "http://[::1]:9/feed", true },
        { "http://127.0.0.2/feed", false },
        { "http://localhost.example/feed", false },
        { "https://user@service.example/", false },
        { "ftp://service.example/", false },
    };
    for (const auto& [url, allowed] : cases)
        EXPECT_EQ (vyr::isServiceAddressAllowed (url), allowed) << url;

    vyr::news::JuceNewsFetcher fetcher;
    EXPECT_FALSE (fetcher.fetch ("http://service.example/feed.json").has_value());
}

struct StoreFixture : ::testing::Test
{
    // The inner folder is not created here, so a test can tell whether a store made it.
    juce::File folder = tulo::test::createUniqueTemporaryFolder ("service-store").getChildFile ("Quorin Systems");
    // Deletes the unique parent, which takes the inner folder with it if there is one.
    ~StoreFixture() override { folder.getParentDirectory().deleteRecursively(); }
};

TEST_F (StoreFixture, ReadMarkersFollowTheLineRules)
{
    vyr::news::JuceNewsStore store (folder, "tulo");
    const auto markers = vyr::news::newsReadMarkerFile (folder, "tulo");
    EXPECT_EQ (markers.getFileName(), "news-tulo.read");

    ASSERT_TRUE (folder.createDirectory());
    // The nullptr keeps the line endings as written. Lines are split at "\n", so the "\r" stays on
    // each id and makes it invalid: nothing is loaded.
    ASSERT_TRUE (markers.replaceWithText ("a1\r\nb2\r\n", false, false, nullptr));
    EXPECT_TRUE (store.loadReadIds().empty());

    juce::String many;
    for (int i = 0; i < 2000; ++i)
        many << "id-" << i << "\n";
    // Of 2000 valid ids the first 1024 are kept, id-0 to id-1023; the rest of the file is ignored.
    ASSERT_TRUE (markers.replaceWithText (many, false, false, nullptr));
    const auto ids = store.loadReadIds();
    ASSERT_EQ (ids.size(), 1024u);
    EXPECT_EQ (ids.front(), "id-0");
    EXPECT_EQ (ids.back(), "id-1023");

    // A leading hyphen, an upper-case letter and an empty line each cost just their own line. The
    // last id counts although no newline follows it.
    ASSERT_TRUE (markers.replaceWithText ("ok\n-lead\nUpper\n\nlast", false, false, nullptr));
    EXPECT_EQ (store.loadReadIds(), (std::vector<juce::String> { "ok", "last" }));

    // Saving filters by the same id rules, so "Bad" never reaches the file. An empty list removes
    // the file instead of leaving an empty one.
    store.saveReadIds ({ "b", "Bad", "c" });
    EXPECT_EQ (markers.loadFileAsString(), "b\nc\n");
    store.saveReadIds ({});
    EXPECT_FALSE (markers.exists());
}

TEST_F (StoreFixture, FeedAndListCachesKeepTheLastGoodTextWithinTheirCaps)
{
    vyr::news::JuceNewsStore news (folder, "tulo");
    vyr::store_list::JuceProductListStore products (folder, "tulo");
    EXPECT_FALSE (news.loadFeed().has_value());
    EXPECT_FALSE (products.loadList().has_value());

    news.saveFeed ("{\"n\":1}");
    products.saveList ("[1]");
    EXPECT_EQ (news.loadFeed(), std::optional<std::string> ("{\"n\":1}"));
    EXPECT_EQ (products.loadList(), std::optional<std::string> ("[1]"));
    EXPECT_TRUE (folder.getChildFile ("news-tulo.json").existsAsFile());
    EXPECT_TRUE (folder.getChildFile ("products-tulo.json").existsAsFile());

    // An empty or over-long list is not written, and the earlier "[1]" survives both attempts.
    products.saveList ("");
    EXPECT_EQ (products.loadList(), std::optional<std::string> ("[1]"));
    products.saveList (std::string (vyr::store_list::productListByteCap + 1, ' '));
    EXPECT_EQ (products.loadList(), std::optional<std::string> ("[1]"));

    // The oversized text is put on disk past the store, which shows that loading checks the cap by
    // itself.
    ASSERT_TRUE (vyr::news::newsCacheFile (folder, "tulo").replaceWithText (juce::String::repeatedString (" ", (int) vyr::news::newsFeedByteCap + 1)));
    EXPECT_FALSE (news.loadFeed().has_value());
    // Unlike the product list, an empty news feed deletes the cache file.
    news.saveFeed ("");
    EXPECT_FALSE (vyr::news::newsCacheFile (folder, "tulo").exists());
}

TEST_F (StoreFixture, AnUnusableStoreIdReadsAndWritesNothing)
{
    for (const auto* id : { "", "Tulo", "a/b", "x" })
    {
        const bool usable = vyr::isServiceStoreUsable (folder, id);
        EXPECT_EQ (usable, std::string_view (id) == "x") << id;
        // A usable id would write files and create the folder, and the check at the end of the
        // loop body would then fail for a good reason.
        if (usable)
            continue;
        vyr::news::JuceNewsStore news (folder, id);
        vyr::store_list::JuceProductListStore products (folder, id);
        news.saveFeed ("{}");
        news.saveReadIds ({ "a" });
        products.saveList ("[]");
        EXPECT_FALSE (folder.exists()) << id;
    }
    EXPECT_FALSE (vyr::isServiceStoreUsable (juce::File(), "tulo"));
    EXPECT_FALSE (vyr::isServiceStoreUsable (folder, std::string (65, 'a')));
}

TEST (ServiceCacheFolder, SitsInTheApplicationDataFolderOfTemporaryHome)
{
    // HOME points to a temporary folder while this object lives, so the user's real data folder is
    // not touched.
    tulo::test::ScopedFolderVariable home ("HOME", "service-home");
    const auto folder = vyr::serviceCacheFolder();
    EXPECT_EQ (folder.getFileName(), "Quorin Systems");
    EXPECT_TRUE (folder.isAChildOf (home.getFolder())) << folder.getFullPathName();
    // Asking for the path does not create the folder.
    EXPECT_FALSE (folder.exists());
}
} // namespace
