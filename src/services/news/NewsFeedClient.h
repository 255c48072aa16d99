#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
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

/** The news items, the read set and the store behind them.

    This form holds items in memory and fetches nothing: a finished fetch is delivered to it.
    Items are read and replaced under the item lock; the counters are atomics that views poll.
    Any thread unless noted. */
class NewsFeedClient
{
public:
    explicit NewsFeedClient (std::unique_ptr<INewsStore> store = nullptr);

    /** The end of a fetch attempt: with `succeeded` the items replace the current ones. The
        fetch thread calls it once per attempt. */
    void deliverFetch (std::vector<NewsItem> fetchedItems, bool succeeded);

    /** A copy of the current items in feed order. */
    std::vector<NewsItem> items() const;

    /** Makes the read set exactly the current ids, and saves it, when it differs; no items,
        no change. */
    void markAllRead();

    /** False until items have been loaded; then whether some item is not yet read. */
    bool hasUnread() const;

    /** Counts finished fetches and changes of the read marks. */
    juce::uint64 revision() const noexcept { return revisionCount.load (std::memory_order_acquire); }
    bool fetchFinished() const noexcept { return finished.load (std::memory_order_acquire); }
    bool fetchSucceeded() const noexcept { return succeededOnce.load (std::memory_order_acquire); }

private:
    std::unique_ptr<INewsStore> store;

    mutable std::mutex itemLock;
    std::vector<NewsItem> currentItems;
    std::set<juce::String> readIds;
    bool loaded = false;

    std::mutex storeLock;

    std::atomic<juce::uint64> revisionCount { 0 };
    std::atomic<bool> finished { false };
    std::atomic<bool> succeededOnce { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NewsFeedClient)
};
} // namespace vyr::news
