#pragma once

#include "services/transport/RefreshThread.h"
#include "services/transport/ServiceTransport.h"

#include <juce_core/juce_core.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace vyr::news
{
/** One news item as the feed delivers it; `link` may be empty. */
struct NewsItem
{
    juce::String id, publishedAt, title, summary, body, link;
};

/** The last good feed and the ids of the items the user has seen. */
class INewsStore
{
public:
    virtual ~INewsStore() = default;
    virtual std::optional<std::string> loadFeed() = 0;
    virtual void saveFeed (std::string_view text) = 0;
    virtual std::vector<juce::String> loadReadIds() = 0;
    virtual void saveReadIds (const std::vector<juce::String>& ids) = 0;
};

inline constexpr std::size_t newsFeedByteCap = 524288;
inline constexpr std::size_t readMarkerByteCap = 65536;
inline constexpr std::size_t maxReadIds = 1024;

juce::File newsCacheFile (const juce::File& folder, std::string_view storeId);
juce::File newsReadMarkerFile (const juce::File& folder, std::string_view storeId);

/** Whether a read-marker line is an id: 1 to 63 bytes of a-z and 0-9, "-" after the first. */
bool isReadMarkerId (std::string_view line);

/** Keeps the feed in "news-<id>.json" and the read markers, one id a line, in
    "news-<id>.read", both in the folder. An unusable store id reads and writes nothing. */
class JuceNewsStore final : public INewsStore
{
public:
    JuceNewsStore (juce::File folder, std::string storeId);

    std::optional<std::string> loadFeed() override;
    void saveFeed (std::string_view text) override;
    std::vector<juce::String> loadReadIds() override;
    void saveReadIds (const std::vector<juce::String>& ids) override;

private:
    juce::File folder;
    std::string storeId;
    bool usable;
};

/** Where a feed base's news lives: base + "/feeds/news.json", trailing slashes of the base
    dropped; empty when the base is empty or not a well-formed address. Pure. */
std::string makeNewsFeedUrl (std::string_view base);

/** Whether a text block ("title", "summary", "body") is valid; `asciiOnly` for the English one. */
bool isValidNewsText (const nlohmann::json& block, bool asciiOnly);

/** Whether a feed item passes every rule of the feed's item table. */
bool isValidNewsItem (const nlohmann::json& item);

/** The item as shown: id, date, the English texts and the link (or empty). `item` is valid. */
NewsItem parseNewsItem (const nlohmann::json& item);

using LogSink = std::function<void (const juce::String&)>;

/** The feed's items for the product, newest first (equal dates by id), the first of two equal
    ids kept; invalid items are logged and passed over. Nothing for a malformed feed. Pure but
    for the log. */
std::optional<std::vector<NewsItem>> parseNewsFeed (std::string_view text, std::string_view productId, const LogSink& log);

/** The maker's news: the cached feed at once, then the service's, both strictly checked.

    The owner starts one refresh thread (`startRefresh`, at most once) and stops it before it
    goes (`stop`, also run by the destructor). Readers poll `generation` and copy `items`; the
    item lock and the store lock are never held together. Any thread unless noted. */
class NewsService
{
public:
    NewsService (INewsFetcher& fetcher, INewsStore& store, std::string feedBase, std::string productId, LogSink log = {});

    /** Starts the refresh thread unless it was started before. Raises std::system_error when
        no thread can be made. */
    void startRefresh() { refresher.start(); }

    /** Asks the refresh to end without waiting; nothing is fetched, saved or published after. */
    void requestStop() noexcept { refresher.requestStop(); }

    /** Asks the refresh to end and joins it. */
    void stop() { refresher.stop(); }

    /** The refresh thread's body: the refresh with every exception swallowed, then `finished`
        and one more generation unless a stop was asked. Tests run it on their own thread. */
    void runRefresh() { refresher.run(); }

    /** Reads the markers and the cache, publishes the cached items, fetches, checks, saves and
        publishes the feed's. */
    void refresh();

    /** Publishes the items (taken over) and raises the generation. */
    void setItems (std::vector<NewsItem> newItems);

    /** A copy of the published items, sorted. */
    std::vector<NewsItem> items() const;

    /** Makes the read set exactly the current ids, and saves it, when it differs; no items,
        no change. Message thread. */
    void markAllRead();

    /** Whether some published item is not yet read. */
    bool hasUnread() const;

    juce::uint64 generation() const noexcept { return refresher.generation(); }
    bool finished() const noexcept { return refresher.finished(); }
    bool fetchedFromNetwork() const noexcept { return fetchedFlag.load (std::memory_order_acquire); }
    bool started() const noexcept { return refresher.started(); }

private:
    void log (const juce::String& line) const;
    void raiseGeneration() noexcept { refresher.raiseGeneration(); }
    bool stopping() const noexcept { return refresher.stopping(); }

    INewsFetcher& fetcher;
    INewsStore& store;
    const std::string feedBase;
    const std::string productId;
    const LogSink logSink;

    mutable std::mutex itemsMutex;
    std::vector<NewsItem> currentItems;
    std::set<juce::String> readIds;

    std::mutex storeMutex;

    std::atomic<bool> fetchedFlag { false };
    // Last, so that its thread is joined before anything it uses goes.
    RefreshThread refresher { [this]
                              { refresh(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NewsService)
};
} // namespace vyr::news
