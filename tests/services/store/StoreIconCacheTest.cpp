/*
 * Checks how store icons are addressed, downloaded, size-checked, decoded and kept. The cache
 * tests pass in a fetcher function, mostly from FakeFetcher, whose calls run away from the test's
 * thread; the tests then pump messages until a download has begun or an icon is available. Image
 * builders supply small valid icons and files that declare huge sizes. The last two tests run
 * downloadStoreIcon() against a loopback server, the second of them also through a cache that is
 * destroyed during a download.
 */
#include "services/store/StoreIconCache.h"

#include "support/AllocationCounter.h"
#include "support/LoopbackHttpServer.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <atomic>
#include <mutex>

namespace
{
using tulo::StoreIconCache;
using tulo::test::LoopbackHttpServer;

// Fills the picture with one opaque colour, so the encoded file is small and valid in whichever
// format is passed.
juce::MemoryBlock encode (juce::ImageFileFormat&& format, int width, int height)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    image.clear (image.getBounds(), juce::Colours::orange);
    juce::MemoryOutputStream out;
    format.writeImageToStream (image, out);
    return out.getMemoryBlock();
}

juce::MemoryBlock pngIcon (int side = 8) { return encode (juce::PNGImageFormat(), side, side); }

// Writes the highest byte first, as PNG stores its numbers. For 60000, which is 0xEA60, the shifts
// 24, 16, 8 and 0 give 00 00 EA 60.
void putBigEndian32 (juce::uint8* at, juce::uint32 value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<juce::uint8> (value >> (24 - 8 * i));
}

/** A small PNG whose header, checksum included, declares the given size. */
juce::MemoryBlock pngDeclaring (juce::uint32 width, juce::uint32 height)
{
    // The pixel data stays that of the 8 x 8 icon; only the header claims another size.
    auto block = pngIcon();
    auto* bytes = static_cast<juce::uint8*> (block.getData());
    putBigEndian32 (bytes + 16, width);
    putBigEndian32 (bytes + 20, height);
    // A PNG header chunk has its type at byte 12, width at 16, height at 20 and checksum at 29.
    // The checksum covers the 4 type bytes and 13 data bytes, 17 in all, so it must be computed
    // after both sizes are written. With a stale checksum the file could be refused for damage and
    // the size limit would go untested.
    putBigEndian32 (bytes + 29, static_cast<juce::uint32> (crc32 (0, bytes + 12, 17)));
    return block;
}

/** A one-pixel-screen GIF whose first frame declares 65535 x 65535. */
juce::MemoryBlock gifBomb()
{
    // A check that looked only at the one-pixel screen would accept this file, so the size of the
    // frame itself has to be read, past the extension that precedes it.
    const juce::uint8 bytes[] = { 'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0,
                                  0x21, 0xf9, 4, 0, 0, 0, 0, 0, // a graphic control extension first
                                  0x2c, 0, 0, 0, 0, 0xff, 0xff, 0xff, 0xff, 0, 2, 2, 0x44, 0x01, 0, 0x3b };
    return { bytes, sizeof (bytes) };
}

/** A JPEG whose frame header declares 50000 x 40000. */
juce::MemoryBlock jpegBomb()
{
    auto block = encode (juce::JPEGImageFormat(), 8, 8);
    auto* bytes = static_cast<juce::uint8*> (block.getData());
    // Looks for the baseline frame header, marker FF C0, starting after the two bytes that open a
    // JPEG. The bound keeps the furthest write, at i + 8, inside the block.
    for (size_t i = 2; i + 9 < block.getSize(); ++i)
        if (bytes[i] == 0xff && bytes[i + 1] == 0xc0)
        {
            // The height comes before the width, each with its high byte first: 40000 is 9C 40 and
            // 50000 is C3 50.
            bytes[i + 5] = 40000 >> 8, bytes[i + 6] = 40000 & 0xff;
            bytes[i + 7] = 50000 >> 8, bytes[i + 8] = 50000 & 0xff;
            break;
        }
    return block;
}

/** A fetcher that records what it was asked and answers from a table, optionally holding each
    answer until released. */
struct FakeFetcher
{
    std::mutex lock;
    juce::StringArray asked;
    std::map<juce::String, std::optional<juce::MemoryBlock>> answers;
    // A manual-reset event: once signalled it lets every fetch through until reset() is called.
    // The constructor signals it, so only a test that resets it holds its downloads.
    juce::WaitableEvent release { true };

    FakeFetcher() { release.signal(); }

    StoreIconCache::Fetcher make()
    {
        return [this] (const juce::String& url) -> std::optional<juce::MemoryBlock>
        {
            {
                // The lock is given up before the wait. Otherwise askedSoFar() would block the
                // test's thread for as long as a download is held.
                const std::lock_guard<std::mutex> held (lock);
                asked.add (url);
            }
            // The wait ends after five seconds even without a signal, so a failed test cannot hang
            // the download thread.
            release.wait (5000);
            const std::lock_guard<std::mutex> held (lock);
            const auto found = answers.find (url);
            // An address without an entry counts as a failed download, just like an entry that
            // holds nullopt.
            return found != answers.end() ? found->second : std::nullopt;
        };
    }

    juce::StringArray askedSoFar()
    {
        const std::lock_guard<std::mutex> held (lock);
        return asked;
    }
};
} // namespace

TEST (StoreIconCache, EachHttpsAddressIsFetchedOnceAndOthersNever)
{
    FakeFetcher fetcher;
    fetcher.answers["https://cdn.example/a.png"] = pngIcon();
    fetcher.answers["HTTPS://cdn.example/B.png"] = pngIcon();
    fetcher.answers["https://site.example/en/img/x.png"] = pngIcon();
    // Must come before the first get(), or the first download could finish before the repeated
    // request is made.
    fetcher.release.reset();

    // The two trailing slashes of the base must not show up in the resolved address that is asked
    // for below.
    StoreIconCache cache (fetcher.make(), "https://site.example//");
    int changes = 0;
    cache.onIconsChanged = [&changes]
    { ++changes; };

    EXPECT_FALSE (cache.get ("https://cdn.example/a.png").isValid());
    ASSERT_TRUE (tulo::test::pumpUntil ([&fetcher]
                                        { return fetcher.askedSoFar().size() == 1; }));
    // Asked again while the first download is held: nothing more is queued.
    EXPECT_FALSE (cache.get ("https://cdn.example/a.png").isValid());
    EXPECT_FALSE (cache.get ("HTTPS://cdn.example/B.png").isValid());
    EXPECT_FALSE (cache.get ("http://cdn.example/plain.png").isValid());
    EXPECT_FALSE (cache.iconFor ("kit", "/img/x.png").isValid());
    EXPECT_FALSE (cache.iconFor ("kit", "//cdn.example/x.png").isValid());
    EXPECT_FALSE (cache.iconFor ("kit", {}).isValid());
    fetcher.release.signal();

    ASSERT_TRUE (tulo::test::pumpUntil ([&cache]
                                        { return cache.get ("https://site.example/en/img/x.png").isValid(); }));
    EXPECT_TRUE (cache.get ("https://cdn.example/a.png").isValid());
    EXPECT_TRUE (cache.get ("HTTPS://cdn.example/B.png").isValid());
    EXPECT_TRUE (cache.iconFor ("kit", "/img/x.png").isValid());
    EXPECT_GE (changes, 1);
    // The list holds each accepted address once, in request order and spelled as given, with HTTPS
    // still in capitals. The plain http address, the one starting with // and the empty one never
    // reached the fetcher.
    EXPECT_EQ (fetcher.askedSoFar(), juce::StringArray ({ "https://cdn.example/a.png", "HTTPS://cdn.example/B.png", "https://site.example/en/img/x.png" }));
}

TEST (StoreIconCache, SiteRelativePathsResolveBelowTheSiteBase)
{
    // A path with a single leading slash gets the base, stripped of trailing slashes, and /en in
    // front. An address starting with //, a full address, or a path with no base to go on comes
    // back unchanged.
    const std::tuple<const char*, const char*, const char*> cases[] = {
        { "https://site.example", "/img/x.png", "https://site.example/en/img/x.png" },
        { "https://site.example///", "/img/x.png", "https://site.example/en/img/x.png" },
        { "https://site.example", "//cdn.example/x.png", "//cdn.example/x.png" },
        { "", "/img/x.png", "/img/x.png" },
        { "https://site.example", "https://cdn.example/x.png", "https://cdn.example/x.png" },
    };
    for (const auto& [base, url, expected] : cases)
        EXPECT_EQ (StoreIconCache::resolveSiteRelativeUrl (base, url), juce::String (expected)) << base << " " << url;
}

TEST (StoreIconCache, FailedDownloadsKeepThePlaceholderForGood)
{
    FakeFetcher fetcher;
    fetcher.answers["https://cdn.example/empty.png"] = juce::MemoryBlock();
    // One byte over the limit, so the size alone is enough to refuse it.
    fetcher.answers["https://cdn.example/huge.png"] = juce::MemoryBlock (StoreIconCache::maxIconBytes + 1, true);
    fetcher.answers["https://cdn.example/text.png"] = juce::MemoryBlock ("not an image", 12);
    fetcher.answers["https://cdn.example/bomb.png"] = pngDeclaring (60000, 60000);
    StoreIconCache cache (fetcher.make(), {});
    int changes = 0;
    cache.onIconsChanged = [&changes]
    { ++changes; };

    // The first address has no entry in the table, so it stands for a download that returned
    // nothing; the others return bytes that cannot become an icon.
    const juce::StringArray urls { "https://cdn.example/none.png", "https://cdn.example/empty.png", "https://cdn.example/huge.png",
                                   "https://cdn.example/text.png", "https://cdn.example/bomb.png" };
    for (const auto& url : urls)
        cache.get (url);
    ASSERT_TRUE (tulo::test::pumpUntil ([&fetcher, &urls]
                                        { return fetcher.askedSoFar().size() == urls.size(); }));
    // The fifth address is recorded when its download begins, not when its result has been
    // handled. The extra time lets a wrong change callback arrive before the count is checked.
    tulo::test::pumpFor (100);
    for (const auto& url : urls)
        EXPECT_FALSE (cache.get (url).isValid()) << url;
    EXPECT_EQ (changes, 0);
    // Asking again for a failed address queues no second download, so the count stays at five.
    EXPECT_EQ (fetcher.askedSoFar().size(), urls.size());
}

TEST (StoreIconCache, DeclaredSizesAboveTheLimitAreRefusedBeforeDecoding)
{
    EXPECT_TRUE (StoreIconCache::decodeIcon (pngIcon (64)).isValid());
    EXPECT_TRUE (StoreIconCache::decodeIcon (encode (juce::JPEGImageFormat(), 16, 16)).isValid());

    // The 1025 x 1 image has few pixels, so it is refused for the length of one side and not for
    // its area. A side of 0 is refused as well.
    const std::pair<const char*, juce::MemoryBlock> bombs[] = {
        { "png 60000 x 60000", pngDeclaring (60000, 60000) },
        { "png 1025 x 1", pngDeclaring (1025, 1) },
        { "png 0 x 8", pngDeclaring (0, 8) },
        { "gif frame 65535 x 65535", gifBomb() },
        { "jpeg 50000 x 40000", jpegBomb() },
    };
    for (const auto& [name, body] : bombs)
    {
        tulo::test::AllocationCounter counter;
        EXPECT_FALSE (StoreIconCache::decodeIcon (body).isValid()) << name;
        // Decoding 60000 x 60000 pixels at 4 bytes each would take 14.4 GB. A peak below 1 MiB
        // shows that the declared size was turned down before a pixel buffer was allocated. The
        // counter is new for each file, so every peak is measured alone.
        EXPECT_LT (counter.peakBytes(), 1 << 20) << name;
    }
}

TEST (StoreIconCache, IconForAllocatesNothingOnceACardWasAsked)
{
    StoreIconCache cache ([] (const juce::String&) -> std::optional<juce::MemoryBlock>
                          { return std::nullopt; },
                          "https://site.example");
    // The strings are built before counting starts, so their own allocations stay out of the
    // result.
    const juce::String id ("kit"), relative ("/img/kit.png"), absolute ("https://cdn.example/kit.png");
    // The first call for each address may allocate. The loop then alternates both addresses under
    // one id, so what is remembered for one has to survive a request for the other.
    cache.iconFor (id, relative);
    cache.iconFor (id, absolute);
    tulo::test::AllocationCounter counter;
    for (int i = 0; i < 100; ++i)
    {
        cache.iconFor (id, relative);
        cache.iconFor (id, absolute);
    }
    EXPECT_EQ (counter.allocations(), 0u);
}

TEST (StoreIconDownload, TakesOnlyAWholeAnswerOfTheRightSize)
{
    LoopbackHttpServer server;
    const auto icon = pngIcon();
    server.serve ("/icon.png", { 200, icon, 0 });
    server.serve ("/moved.png", LoopbackHttpServer::text ("", 301), { server.urlFor ("/icon.png"), 0 });
    server.serve ("/empty.png", LoopbackHttpServer::text (""));
    // The body is left empty and the third value sets how many bytes are served: one more than the
    // limit here, exactly the limit for the next path, which must still be accepted.
    server.serve ("/huge.png", { 200, {}, static_cast<juce::int64> (StoreIconCache::maxIconBytes) + 1 });
    server.serve ("/limit.png", { 200, {}, static_cast<juce::int64> (StoreIconCache::maxIconBytes) });
    server.serve ("/missing.png", LoopbackHttpServer::text ("gone", 404));

    const auto got = tulo::downloadStoreIcon (server.urlFor ("/icon.png"));
    ASSERT_TRUE (got.has_value());
    EXPECT_EQ (*got, icon);
    // A refused download becomes an empty block here, so it shows up as size 0 instead of reading
    // an empty optional.
    EXPECT_EQ (tulo::downloadStoreIcon (server.urlFor ("/limit.png")).value_or (juce::MemoryBlock()).getSize(), StoreIconCache::maxIconBytes);
    // The redirect leads to an icon that downloads well by itself, so its refusal shows that
    // redirects are not followed.
    for (const auto* path : { "/moved.png", "/empty.png", "/huge.png", "/missing.png" })
        EXPECT_FALSE (tulo::downloadStoreIcon (server.urlFor (path)).has_value()) << path;
}

TEST (StoreIconDownload, ATricklingServerIsCutAtTheDeadlineAndTheCacheGoesInTime)
{
    LoopbackHttpServer server;
    server.serve ("/slow.png", { 200, pngIcon(), 0 }, { {}, 60 });
    const auto slowUrl = server.urlFor ("/slow.png");

    const auto start = juce::Time::getMillisecondCounterHiRes();
    EXPECT_FALSE (tulo::downloadStoreIcon (slowUrl).has_value());
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 3500.0);

    // The cache fetches only https addresses; this one stands for the slow server.
    std::atomic<bool> started { false };
    int changes = 0;
    // `started` is atomic because the fetcher sets it on another thread while the test reads it.
    // It and `changes` are declared before the cache, so they outlive it even if the test returns
    // early.
    auto cache = std::make_unique<StoreIconCache> ([&started, slowUrl] (const juce::String&)
                                                   {
                                                       started = true;
                                                       return tulo::downloadStoreIcon (slowUrl); },
                                                   juce::String());
    cache->onIconsChanged = [&changes]
    { ++changes; };
    cache->get ("https://cdn.example/slow.png");
    ASSERT_TRUE (tulo::test::pumpUntil ([&started]
                                        { return started.load(); }));
    // Gives the slow download time to be under way, so the cache is destroyed in the middle of it.
    juce::Thread::sleep (200);

    const auto destroyedAt = juce::Time::getMillisecondCounterHiRes();
    cache.reset();
    // Destruction may have to wait for the running download, so it is given slightly more time
    // than the 3500 ms allowed for a download above.
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - destroyedAt, 4000.0);
    // A change notice still queued from the destroyed cache would run during this pumping and
    // raise the count.
    tulo::test::pumpFor (100);
    EXPECT_EQ (changes, 0);
}
