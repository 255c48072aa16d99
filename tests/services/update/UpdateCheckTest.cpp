/*
 * Follows an update check from version texts and the platforms feed up to the background worker
 * and the share that owns it. Feeds are put together as JSON text and handed out by a fake
 * fetcher, so parsing, comparison and selection run without a network. The worker tests pass in
 * their own claim flag and result slot: the claim lets one worker of several do the check, and the
 * slot carries its result to readers. The last test uses the process-wide claim instead and
 * therefore has to reset it first.
 */
#include "services/update/UpdateCheck.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace
{
using namespace vyr::update;

// Answers each request with the same body and records that it was asked, so a test can prove that
// no request was made.
struct FakeFetcher final : IUpdateFetcher
{
    explicit FakeFetcher (std::optional<std::string> answer) : body (std::move (answer)) {}

    std::optional<std::string> fetch (std::string_view url) override
    {
        ++calls;
        lastUrl = url;
        return body;
    }

    std::optional<std::string> body;
    // Atomic because a worker thread counts while the test reads. lastUrl has no such protection,
    // so read it only where the fetch ran on the test's own thread.
    std::atomic<int> calls { 0 };
    std::string lastUrl;
};

// The windows entry offers 9.0.0, so picking the wrong platform would show up as a wrong version.
// extraRoot goes in front of "platforms" and must bring its own trailing comma, as in "extra":1,
// for the text to stay valid JSON.
std::string feedWith (const std::string& entry, const std::string& extraRoot = {})
{
    return R"({"sku":"tulo",)" + extraRoot + R"("platforms":{"windows":{"version":"9.0.0","url":"https://x.example/w"},"linux_deb":)" + entry + "}}";
}

std::string entry (const std::string& version, const std::string& url = "https://x.example/tulo.deb")
{
    return R"({"version":")" + version + R"(","url":")" + url + R"("})";
}

TEST (UpdateVersion, ParsesBySemanticVersioning)
{
    // Numbers may not start with a zero, which also holds for a purely numeric pre-release part:
    // "01" fails, but "0a" counts as text and passes. A number of 18 digits is accepted and one of
    // 19 refused. An empty part after "-", "+" or a dot voids the version.
    const std::pair<const char*, bool> cases[] = {
        { "1.2.3", true },
        { "1.2.3+build.7", true },
        { "1.2.3+", false },
        { "1.2.3-", false },
        { "01.2.3", false },
        { "1.2", false },
        { "1.2.3.4", false },
        { "1.2.3-01", false },
        { "1.2.3-0a", true },
        { "1.2.3-x-y", true },
        { "1234567890123456789.0.0", false },
        { "123456789012345678.0.0", true },
        { "", false },
        { "1.2.3-a..b", false },
        { "1.2.3+a_b", false },
        { "0.0.0", true },
    };
    for (const auto& [text, valid] : cases)
        EXPECT_EQ (parseVersion (text).valid, valid) << text;
    // Build metadata is accepted but must not end up as a pre-release, or this final version would
    // rank below 1.2.3.
    EXPECT_TRUE (parseVersion ("1.2.3+build.7").preRelease.empty());
}

TEST (UpdateVersion, OrdersPreReleasesBeforeTheRelease)
{
    // Numeric parts compare as numbers, so beta.2 comes before beta.11, and rank below text, so
    // alpha.1 comes before alpha.beta. With equal beginnings the shorter one is lower.
    const char* ordered[] = { "1.0.0-alpha", "1.0.0-alpha.1", "1.0.0-alpha.beta", "1.0.0-beta", "1.0.0-beta.2", "1.0.0-beta.11", "1.0.0-rc.1", "1.0.0", "1.0.1", "1.1.0", "2.0.0" };
    // Compares all 121 pairs in both directions, which also checks that each version equals itself
    // and that swapping the sides flips the sign.
    for (std::size_t i = 0; i < std::size (ordered); ++i)
        for (std::size_t j = 0; j < std::size (ordered); ++j)
            EXPECT_EQ (compareVersions (parseVersion (ordered[i]), parseVersion (ordered[j])), i < j ? -1 : (i > j ? 1 : 0)) << ordered[i] << " vs " << ordered[j];
}

TEST (UpdateFeed, OffersOnlyANewerFinalReleaseOfThisPlatform)
{
    // 3.1.0-beta.1 is newer than 3.0.0 but not final, so it is not offered. 10.0.0 would lose to
    // 3.0.0 if compared as text.
    const std::pair<std::string, bool> cases[] = {
        { "3.0.1", true },
        { "3.0.0", false },
        { "3.1.0-beta.1", false },
        { "2.9.9", false },
        { "10.0.0", true },
    };
    for (const auto& [version, offered] : cases)
    {
        const auto feed = parsePlatformsFeed (feedWith (entry (version)), "tulo");
        ASSERT_TRUE (feed.valid) << version;
        const auto offer = selectUpdate ("3.0.0", feed, "tulo");
        EXPECT_EQ (offer.available, offered) << version;
        // Without an offer, version and url stay empty, so no stale link can be shown.
        EXPECT_EQ (offer.version, offered ? version : "");
        EXPECT_EQ (offer.url, offered ? "https://x.example/tulo.deb" : "");
    }
}

TEST (UpdateFeed, AnyBrokenRuleVoidsTheWholeFeed)
{
    // Each body still carries a linux_deb entry with 3.0.1, and most of the faults sit elsewhere,
    // often in the ios entry. A parser that merely skipped the faulty part would offer an update
    // and fail here. The over-long body is valid JSON followed by 16384 spaces, so its length is
    // all that is wrong with it.
    const std::pair<const char*, std::string> cases[] = {
        { "a third root key", feedWith (entry ("3.0.1"), R"("extra":1,)") },
        { "an entry with an extra key", R"({"sku":"tulo","platforms":{"ios":{"version":"1.0.0","url":"https://x.example/","x":1},"linux_deb":)" + entry ("3.0.1") + "}}" },
        { "a plain http link", R"({"sku":"tulo","platforms":{"ios":)" + entry ("1.0.0", "http://x.example/") + R"(,"linux_deb":)" + entry ("3.0.1") + "}}" },
        { "an upper-case scheme", R"({"sku":"tulo","platforms":{"ios":)" + entry ("1.0.0", "HTTPS://x.example/") + R"(,"linux_deb":)" + entry ("3.0.1") + "}}" },
        { "a numeric version", R"({"sku":"tulo","platforms":{"ios":{"version":1,"url":"https://x.example/"},"linux_deb":)" + entry ("3.0.1") + "}}" },
        { "an unknown platform", R"({"sku":"tulo","platforms":{"beos":)" + entry ("1.0.0") + R"(,"linux_deb":)" + entry ("3.0.1") + "}}" },
        { "another sku", R"({"sku":"other","platforms":{"linux_deb":)" + entry ("3.0.1") + "}}" },
        { "no sku", R"({"platforms":{"linux_deb":)" + entry ("3.0.1") + "}}" },
        { "a duplicate key", R"({"sku":"tulo","sku":"tulo","platforms":{"linux_deb":)" + entry ("3.0.1") + "}}" },
        { "an over-long body", feedWith (entry ("3.0.1")) + std::string (16384, ' ') },
    };
    for (const auto& [name, body] : cases)
    {
        EXPECT_FALSE (parsePlatformsFeed (body, "tulo").valid) << name;
        // The same body then goes through the whole check, to show that a void feed also ends
        // without an offer.
        FakeFetcher fetcher (body);
        EXPECT_FALSE (checkForUpdate (fetcher, "https://service.example", "tulo", "3.0.0").available) << name;
    }

    // A feed that does not list this platform is valid and simply offers nothing, unlike the
    // broken ones above.
    for (const auto* body : { R"({"sku":"tulo","platforms":{}})", R"({"sku":"tulo","platforms":{"windows":{"version":"9.0.0","url":"https://x.example/"}}})" })
    {
        const auto feed = parsePlatformsFeed (body, "tulo");
        EXPECT_TRUE (feed.valid) << body;
        EXPECT_FALSE (selectUpdate ("3.0.0", feed, "tulo").available) << body;
    }
}

TEST (UpdateFeed, FeedAddressesAndTheirBases)
{
    // All trailing slashes are dropped before the path is added, while a path in the base, such as
    // /api, is kept.
    EXPECT_EQ (makeFeedUrl ("https://service.example//", "tulo"), "https://service.example/feeds/tulo/platforms.json");
    EXPECT_EQ (makeFeedUrl ("https://service.example/api", "tulo"), "https://service.example/api/feeds/tulo/platforms.json");
    // A product id that is too long or has an upper-case letter gives an empty address.
    EXPECT_EQ (makeFeedUrl ("https://service.example", std::string (65, 'a')), "");
    EXPECT_EQ (makeFeedUrl ("https://service.example", "Tulo"), "");

    FakeFetcher fetcher (feedWith (entry ("3.0.1")));
    EXPECT_TRUE (checkForUpdate (fetcher, "https://service.example/", "tulo", "3.0.0").available);
    EXPECT_EQ (fetcher.lastUrl, "https://service.example/feeds/tulo/platforms.json");
    for (const auto* base : { "", "service.example", "https://user@service.example" })
        EXPECT_FALSE (checkForUpdate (fetcher, base, "tulo", "3.0.0").available) << base;
    // The count is still the 1 from the good base above: the three bad bases are turned down
    // before the fetcher is asked.
    EXPECT_EQ (fetcher.calls.load(), 1);
}

TEST (UpdateCheckWorker, AWorkerStoppedInItsWaitPublishesNothingAndReleasesTheClaim)
{
    // Claim and slot are declared before the worker, which uses them by reference, so that they
    // outlive it.
    std::atomic<bool> claim { false };
    PublishedUpdateCheck slot;
    auto fetcher = std::make_unique<FakeFetcher> (feedWith (entry ("3.0.1")));
    // The reference is taken before the pointer is moved away. The fetcher itself stays where it
    // is, but it dies with the worker, so calls may be read only inside the block below.
    auto& calls = fetcher->calls;
    {
        UpdateCheckWorker worker (std::move (fetcher), "https://service.example", claim, slot);
        worker.startThread();
        // Gives the thread time to get into its wait, which is much longer than these 100 ms.
        std::this_thread::sleep_for (std::chrono::milliseconds (100));
        const auto start = std::chrono::steady_clock::now();
        // The 12 seconds are an upper limit. The worker must react to the stop signal during its
        // wait, so the call has to return within one second.
        worker.stopThread (12000);
        EXPECT_LT (std::chrono::steady_clock::now() - start, std::chrono::milliseconds (1000));
        EXPECT_EQ (calls.load(), 0);
    }
    // A stopped worker gives its claim back, so that a later one can still do the check.
    EXPECT_FALSE (claim.load());
    EXPECT_FALSE (slot.read().updateAvailable);
    EXPECT_TRUE (slot.read().version.empty());
}

TEST (UpdateCheckWorker, TwoInstancesInOneProcessRunOneCheckAndShareItsResult)
{
    std::atomic<bool> claim { false };
    PublishedUpdateCheck slot;
    auto first = std::make_unique<FakeFetcher> (feedWith (entry ("3.0.1")));
    auto second = std::make_unique<FakeFetcher> (feedWith (entry ("3.0.1")));
    auto &firstCalls = first->calls, &secondCalls = second->calls;
    UpdateCheckWorker a (std::move (first), "https://service.example", claim, slot);
    UpdateCheckWorker b (std::move (second), "https://service.example", claim, slot);
    a.startThread();
    b.startThread();
    // Waits at most 600 times 10 ms, about six seconds, and ends earlier once both threads are
    // done.
    for (int i = 0; i < 600 && (a.isThreadRunning() || b.isThreadRunning()); ++i)
        std::this_thread::sleep_for (std::chrono::milliseconds (10));

    // Either worker may win the claim, so the sum is checked and not which of them asked.
    EXPECT_EQ (firstCalls.load() + secondCalls.load(), 1);
    // After a finished check the claim stays taken, which keeps further workers in the process
    // from asking again.
    EXPECT_TRUE (claim.load());
    EXPECT_TRUE (slot.read().updateAvailable);
    EXPECT_EQ (slot.read().version, "3.0.1");
    EXPECT_EQ (slot.link(), "https://x.example/tulo.deb");
}

TEST (UpdateCheckWorker, AnEmptyFeedBaseChecksNothing)
{
    std::atomic<bool> claim { false };
    PublishedUpdateCheck slot;
    UpdateCheckWorker worker (std::make_unique<FakeFetcher> (feedWith (entry ("3.0.1"))), "", claim, slot);
    // Called directly on the test's thread, with no worker thread started. The fetcher holds a
    // feed with a newer version, so the empty base is what prevents an offer.
    runUpdateCheck (worker);
    EXPECT_FALSE (claim.load());
    EXPECT_FALSE (slot.read().updateAvailable);
}
} // namespace

namespace
{
TEST (UpdateCheckShare, TheLastShareStopsTheWorkerAndAnEmptyBaseStartsNone)
{
    using vyr::update::UpdateCheckShare;
    ASSERT_FALSE (UpdateCheckShare::workerExists()) << "another test left a worker running";
    // The claim is the process's: a processor of an earlier test that lived past the worker's
    // first wait (a loaded machine) has run its check and holds it. This test asks only whether
    // its own worker claims it.
    vyr::update::updateCheckClaimed.store (false);

    // Both shares exist before either starts anything, so the worker's lifetime can be tested
    // against the number of shares left.
    auto first = std::make_unique<UpdateCheckShare>();
    auto second = std::make_unique<UpdateCheckShare>();
    first->startOnce ("");
    EXPECT_FALSE (UpdateCheckShare::workerExists());

    // The worker is stopped in its first wait, before it asks this address anything.
    second->startOnce ("http://127.0.0.1:9");
    EXPECT_TRUE (UpdateCheckShare::workerExists());
    // This share started the worker, yet the worker lives on while the other share exists: its end
    // depends on the last share, not on the one that started it.
    second.reset();
    EXPECT_TRUE (UpdateCheckShare::workerExists());

    const auto start = std::chrono::steady_clock::now();
    // Dropping the last share stops the worker in its wait, so this returns quickly and leaves the
    // claim free.
    first.reset();
    EXPECT_LT (std::chrono::steady_clock::now() - start, std::chrono::milliseconds (1000));
    EXPECT_FALSE (UpdateCheckShare::workerExists());
    EXPECT_FALSE (vyr::update::updateCheckClaimed.load());
}
} // namespace
