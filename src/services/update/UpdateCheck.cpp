/*
 * Turns the service's platforms feed into an update offer and publishes the outcome. A background
 * worker waits, takes a claim, then has the feed fetched, parsed strictly and compared with the
 * running version. A refused feed, a failed fetch and an up-to-date version all end in the same
 * empty offer, so callers cannot tell them apart. The claim stays set once an outcome is published
 * and is released when a running check is stopped or throws. Shares count the users of one common
 * worker, and one lock guards both the count and the worker.
 */
#include "UpdateCheck.h"

#include "services/json/StrictJson.h"

#include <algorithm>
#include <mutex>

namespace vyr::update
{
std::atomic<bool> updateCheckClaimed { false };

namespace
{
    bool isDigit (char c) { return c >= '0' && c <= '9'; }
    bool isIdentifierByte (char c) { return isDigit (c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-'; }
    bool allDigits (std::string_view s) { return std::all_of (s.begin(), s.end(), isDigit); }

    // Empty pieces are kept, so callers can refuse stray separators: "1..2" gives "1", "" and "2",
    // and an empty text gives one empty piece. The pieces are views and must not outlive the text
    // behind them.
    std::vector<std::string_view> split (std::string_view text, char separator)
    {
        std::vector<std::string_view> pieces;
        for (std::size_t start = 0;;)
        {
            const auto at = text.find (separator, start);
            pieces.push_back (text.substr (start, at == std::string_view::npos ? std::string_view::npos : at - start));
            if (at == std::string_view::npos)
                return pieces;
            start = at + 1;
        }
    }

    // "0" passes and "01" does not. The empty check is needed because `allDigits` holds for an
    // empty text.
    bool isNumericWithoutLeadingZero (std::string_view s) { return ! s.empty() && allDigits (s) && (s.size() == 1 || s.front() != '0'); }

    // The sku becomes a segment of the feed address, so slashes, dots and upper-case letters are
    // refused.
    bool isSku (std::string_view sku)
    {
        return ! sku.empty() && sku.size() <= 64 && std::all_of (sku.begin(), sku.end(), [] (char c)
                                                                 { return (c >= 'a' && c <= 'z') || isDigit (c) || c == '-' || c == '_'; });
    }

    // The scheme is compared case-sensitively, and a text shorter than eight characters simply
    // fails.
    bool isHttpsLink (std::string_view url) { return url.substr (0, 8) == "https://" && isWellFormedUrl (url); }
} // namespace

// An early return leaves `valid` false, but `preRelease` may already hold some identifiers, so
// callers must test `valid` first. For example, "1.2.3-rc.1+b7" drops "b7", keeps "rc" and "1" as
// identifiers and yields 1, 2 and 3.
Version parseVersion (std::string_view text)
{
    Version version;
    if (text.empty())
        return version;

    // Build metadata must be cut first because it may hold a dash itself: in "1.0.0+a-b" the dash
    // search below would otherwise find a pre-release.
    if (const auto plus = text.find ('+'); plus != std::string_view::npos)
    {
        for (const auto piece : split (text.substr (plus + 1), '.'))
            if (piece.empty() || ! std::all_of (piece.begin(), piece.end(), isIdentifierByte))
                return version;
        text = text.substr (0, plus);
    }

    std::string_view preRelease;
    bool hasPreRelease = false;
    if (const auto dash = text.find ('-'); dash != std::string_view::npos)
    {
        preRelease = text.substr (dash + 1);
        if (preRelease.empty())
            return version;
        hasPreRelease = true;
        text = text.substr (0, dash);
    }

    const auto core = split (text, '.');
    if (core.size() != 3)
        return version;
    std::int64_t numbers[3] {};
    for (std::size_t i = 0; i < 3; ++i)
    {
        // Eighteen digits always fit a signed 64-bit integer, so the conversion below cannot go
        // out of range.
        if (! isNumericWithoutLeadingZero (core[i]) || core[i].size() > 18)
            return version;
        numbers[i] = std::stoll (std::string (core[i]));
    }

    if (hasPreRelease)
        for (const auto identifier : split (preRelease, '.'))
        {
            if (identifier.empty() || ! std::all_of (identifier.begin(), identifier.end(), isIdentifierByte))
                return version;
            if (allDigits (identifier) && ! isNumericWithoutLeadingZero (identifier))
                return version;
            version.preRelease.emplace_back (identifier);
        }

    version.major = numbers[0];
    version.minor = numbers[1];
    version.patch = numbers[2];
    version.valid = true;
    return version;
}

int compareVersions (const Version& a, const Version& b)
{
    const auto sign = [] (auto x, auto y)
    { return x < y ? -1 : (x > y ? 1 : 0); };
    for (const auto& [x, y] : { std::pair { a.major, b.major }, std::pair { a.minor, b.minor }, std::pair { a.patch, b.patch } })
        if (x != y)
            return sign (x, y);

    // A final release outranks its pre-releases: for "1.0.0" against "1.0.0-rc" the flags are true
    // and false, which gives 1. Two final releases give 0.
    if (a.preRelease.empty() || b.preRelease.empty())
        return sign (a.preRelease.empty(), b.preRelease.empty());

    for (std::size_t i = 0; i < std::min (a.preRelease.size(), b.preRelease.size()); ++i)
    {
        const auto& x = a.preRelease[i];
        const auto& y = b.preRelease[i];
        const bool xNumeric = allDigits (x), yNumeric = allDigits (y);
        // A numeric identifier ranks below one with letters, so "1.0.0-1" comes before "1.0.0-a".
        if (xNumeric != yNumeric)
            return xNumeric ? -1 : 1;
        // Parsed numbers have no leading zeros, so more digits mean a larger value: "10" beats
        // "9", where a text comparison would say the opposite. Numbers of equal length can then be
        // compared as text, without any overflow.
        if (xNumeric && x.size() != y.size())
            return sign (x.size(), y.size());
        if (const auto order = x.compare (y); order != 0)
            return order < 0 ? -1 : 1;
    }
    // With all shared identifiers equal, the longer list wins: "rc.1" beats "rc".
    return sign (a.preRelease.size(), b.preRelease.size());
}

std::string makeFeedUrl (std::string_view base, std::string_view sku)
{
    if (! isSku (sku))
        return {};
    while (! base.empty() && base.back() == '/')
        base.remove_suffix (1);
    return std::string (base) + "/feeds/" + std::string (sku) + "/platforms.json";
}

PlatformsFeed parsePlatformsFeed (std::string_view body, std::string_view expectedSku)
{
    PlatformsFeed feed;
    const auto root = json::parseHardened (body, 16384, 8);
    if (! root.is_object() || ! json::hasOnlyKeys (root, { "sku", "platforms" }) || ! root.contains ("sku") || ! root.contains ("platforms"))
        return {};

    const auto& sku = root["sku"];
    if (! sku.is_string() || sku.get_ref<const std::string&>().empty() || sku.get_ref<const std::string&>() != expectedSku)
        return {};

    const auto& platforms = root["platforms"];
    if (! platforms.is_object())
        return {};
    // One unknown platform key refuses the whole feed, so a key must be in `platformKeys` before a
    // feed may carry it.
    for (const auto& member : platforms.items())
        if (std::find_if (platformKeys.begin(), platformKeys.end(), [&] (const char* key)
                          { return member.key() == key; })
            == platformKeys.end())
            return {};

    // The slot indexes both `platformKeys` and `feed.platforms`, so the two arrays must keep the
    // same length, and `ownPlatformSlot` must follow any reordering. An absent platform leaves its
    // slot empty and is no error.
    for (std::size_t slot = 0; slot < platformKeys.size(); ++slot)
    {
        const auto found = platforms.find (platformKeys[slot]);
        if (found == platforms.end())
            continue;
        const auto& entry = *found;
        if (! entry.is_object() || ! json::hasOnlyKeys (entry, { "version", "url" }) || ! entry.contains ("version") || ! entry.contains ("url"))
            return {};
        const auto& version = entry["version"];
        const auto& url = entry["url"];
        if (! version.is_string() || ! parseVersion (version.get_ref<const std::string&>()).valid)
            return {};
        if (! url.is_string() || ! isHttpsLink (url.get_ref<const std::string&>()))
            return {};
        feed.platforms[slot] = PlatformRelease { version.get<std::string>(), url.get<std::string>() };
    }

    feed.sku = sku.get<std::string>();
    feed.valid = true;
    return feed;
}

UpdateOffer selectUpdate (std::string_view running, const PlatformsFeed& feed, std::string_view expectedSku)
{
    // An empty `expectedSku` skips the product match.
    if (! feed.valid || (! expectedSku.empty() && feed.sku != expectedSku))
        return {};
    const auto& entry = feed.platforms[ownPlatformSlot];
    if (! entry)
        return {};

    const auto current = parseVersion (running);
    const auto offered = parseVersion (entry->version);
    // Only the offered version must be final: a running "3.0.0-rc" can still be offered "3.0.0".
    if (! current.valid || ! offered.valid || ! offered.preRelease.empty())
        return {};
    // The link is tested again because a feed passed in here need not have come from
    // `parsePlatformsFeed`.
    if (compareVersions (offered, current) != 1 || ! isHttpsLink (entry->url))
        return {};
    return { true, entry->version, entry->url };
}

UpdateOffer checkForUpdate (IUpdateFetcher& fetcher, std::string_view base, std::string_view sku, std::string_view running)
{
    // Checked before the fetch, since `makeFeedUrl` answers a bad sku with an empty address.
    if (base.empty() || ! isSku (sku) || ! isWellFormedUrl (std::string (base) + "/x"))
        return {};
    const auto body = fetcher.fetch (makeFeedUrl (base, sku));
    if (! body)
        return {};
    const auto feed = parsePlatformsFeed (*body, sku);
    if (! feed.valid)
        return {};
    return selectUpdate (running, feed, sku);
}

UpdateCheckWorker::UpdateCheckWorker (std::unique_ptr<IUpdateFetcher> updateFetcher, std::string base, std::atomic<bool>& checkClaim, PublishedUpdateCheck& publishedSlot)
    : juce::Thread ("vyr-update-check"), fetcher (std::move (updateFetcher)), feedBase (std::move (base)), claim (checkClaim), slot (publishedSlot)
{
}

// The thread uses the members, so it must end before they are destroyed. The 12000 ms allowed here
// exceed the 8000 ms deadline of `JuceUpdateFetcher`.
UpdateCheckWorker::~UpdateCheckWorker() { stopThread (12000); }

void UpdateCheckWorker::run()
{
    // The wait returns on a timeout and on a wake alike, so the exit flag decides whether to go
    // on.
    wait (2000);
    if (threadShouldExit())
        return;
    runUpdateCheck (*this);
}

void runUpdateCheck (UpdateCheckWorker& worker)
{
    if (worker.feedBase.empty() || worker.threadShouldExit() || worker.fetcher == nullptr)
        return;
    // The exchange tests and sets in one step, so of two workers sharing a claim only one goes on.
    // The returns above come first and leave the claim untouched.
    if (worker.claim.exchange (true, std::memory_order_acq_rel))
        return;

    try
    {
        const auto offer = checkForUpdate (*worker.fetcher, worker.feedBase, productSku, runningVersion);
        // A stop during the fetch discards the offer and frees the claim, so that a later worker
        // can check again.
        if (worker.threadShouldExit())
        {
            worker.claim.store (false, std::memory_order_release);
            return;
        }
        // The claim is kept from here on, even when the offer is empty, so a failed fetch is not
        // retried by a later worker.
        worker.slot.publish (offer.available, offer.version, offer.url);
    }
    catch (...)
    {
        worker.claim.store (false, std::memory_order_release);
        throw;
    }
}
namespace
{
    // `lock` guards both other members. `worker` stays null until `startOnce` and is kept after
    // its thread has finished.
    struct SharedWorker
    {
        std::mutex lock;
        int shares = 0;
        std::unique_ptr<UpdateCheckWorker> worker;
    };

    SharedWorker& sharedWorker()
    {
        static SharedWorker shared;
        return shared;
    }
} // namespace

UpdateCheckShare::UpdateCheckShare()
{
    auto& shared = sharedWorker();
    const std::lock_guard<std::mutex> held (shared.lock);
    ++shared.shares;
}

// Only the share that brings the count to 0 takes the worker out. A share created afterwards finds
// none and may start a new one, which the claim then stops if the first has published.
UpdateCheckShare::~UpdateCheckShare()
{
    std::unique_ptr<UpdateCheckWorker> stopping;
    {
        auto& shared = sharedWorker();
        const std::lock_guard<std::mutex> held (shared.lock);
        if (--shared.shares == 0)
            stopping = std::move (shared.worker);
    }
    // Joined outside the lock: the fetch's own deadline bounds the wait.
    stopping.reset();
}

void UpdateCheckShare::startOnce (const std::string& feedBase)
{
    if (feedBase.empty())
        return;
    auto& shared = sharedWorker();
    const std::lock_guard<std::mutex> held (shared.lock);
    // A finished worker still counts, so opening further editors does not start another thread.
    if (shared.worker != nullptr)
        return;
    shared.worker = std::make_unique<UpdateCheckWorker> (std::make_unique<JuceUpdateFetcher>(), feedBase);
    shared.worker->startThread();
}

bool UpdateCheckShare::workerExists()
{
    auto& shared = sharedWorker();
    const std::lock_guard<std::mutex> held (shared.lock);
    return shared.worker != nullptr;
}
} // namespace vyr::update
