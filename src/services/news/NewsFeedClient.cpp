#include "NewsFeedClient.h"

namespace vyr::news
{
JuceNewsStore::JuceNewsStore (juce::File readMarkerFile) : file (std::move (readMarkerFile)) {}

bool JuceNewsStore::saveReadIds (const std::vector<juce::String>& ids)
{
    juce::StringArray lines;
    for (const auto& id : ids)
        lines.add (id);

    return file.getParentDirectory().createDirectory() && file.replaceWithText (lines.joinIntoString ("\n"), false, false, "\n");
}

std::vector<juce::String> JuceNewsStore::loadReadIds() const
{
    juce::StringArray lines;
    lines.addLines (file.loadFileAsString());
    lines.removeEmptyStrings();
    return { lines.begin(), lines.end() };
}

NewsFeedClient::NewsFeedClient (std::unique_ptr<JuceNewsStore> newsStore) : store (std::move (newsStore))
{
    if (store != nullptr)
        for (const auto& id : store->loadReadIds())
            readIds.insert (id);
}

void NewsFeedClient::deliverFetch (std::vector<NewsItem> fetchedItems, bool succeeded)
{
    {
        const std::lock_guard<std::mutex> lock (itemLock);
        if (succeeded)
            currentItems = std::move (fetchedItems);
        loaded = true;
    }

    if (succeeded)
        succeededOnce.store (true, std::memory_order_release);
    finished.store (true, std::memory_order_release);
    revisionCount.fetch_add (1, std::memory_order_acq_rel);
}

std::vector<NewsItem> NewsFeedClient::items() const
{
    const std::lock_guard<std::mutex> lock (itemLock);
    return currentItems;
}

void NewsFeedClient::markAllRead()
{
    std::vector<juce::String> sortedIds;
    {
        const std::lock_guard<std::mutex> lock (itemLock);
        if (currentItems.empty())
            return;

        std::set<juce::String> current;
        for (const auto& item : currentItems)
            current.insert (item.id);

        if (current == readIds)
            return;

        // Ids of items that left the feed are dropped with the rest of the old set.
        readIds = std::move (current);
        sortedIds.assign (readIds.begin(), readIds.end());
    }

    revisionCount.fetch_add (1, std::memory_order_acq_rel);

    const std::lock_guard<std::mutex> lock (storeLock);
    if (store != nullptr)
        store->saveReadIds (sortedIds); // a marker file that cannot be written only costs a repeat
}

bool NewsFeedClient::hasUnread() const
{
    const std::lock_guard<std::mutex> lock (itemLock);
    if (! loaded)
        return false;

    for (const auto& item : currentItems)
        if (readIds.count (item.id) == 0)
            return true;

    return false;
}
} // namespace vyr::news
