#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

namespace vyr::news
{
/** One news item as the feed delivers it; `link` may be empty. */
struct NewsItem
{
    juce::String id, publishedAt, title, summary, body, link;
};

/** Keeps which items the user has seen, one id per line in a file. */
class JuceNewsStore
{
public:
    explicit JuceNewsStore (juce::File readMarkerFile);

    /** Replaces the read markers; false when the file cannot be written. */
    bool saveReadIds (const std::vector<juce::String>& ids);
    std::vector<juce::String> loadReadIds() const;

private:
    juce::File file;
};

/** The news items, the read set and the store behind them.

    This form holds items in memory and fetches nothing: a finished fetch is delivered to it.
    Items are read and replaced under the item lock; the counters are atomics that views poll.
    Any thread unless noted. */
class NewsFeedClient
{
public:
    explicit NewsFeedClient (std::unique_ptr<JuceNewsStore> store = nullptr);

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
    std::unique_ptr<JuceNewsStore> store;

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
