/*
 * Keeps feed text and read marks in files named after a store id, and the current items with their
 * read state in memory. NewsFeedClient loads the marks once at construction, takes items from
 * deliverFetch and writes the marks back through markAllRead. itemLock guards the items, readIds
 * and loaded, while storeLock covers the saving of marks; the two are never held together. Views
 * notice a change by polling revision().
 */
#include "NewsFeedClient.h"

#include "services/transport/ServiceTransport.h"

#include <algorithm>

namespace vyr::news
{
juce::File newsCacheFile (const juce::File& folder, std::string_view storeId)
{
    return folder.getChildFile ("news-" + juce::String (std::string (storeId)) + ".json");
}

juce::File newsReadMarkerFile (const juce::File& folder, std::string_view storeId)
{
    return folder.getChildFile ("news-" + juce::String (std::string (storeId)) + ".read");
}

bool isReadMarkerId (std::string_view line)
{
    if (line.empty() || line.size() > 63 || line.front() == '-')
        return false;
    return std::all_of (line.begin(), line.end(), [] (char c)
                        { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'; });
}

// usable is computed from the members, not from the moved-from parameters, so folder and storeId
// must stay declared before it.
JuceNewsStore::JuceNewsStore (juce::File storeFolder, std::string id)
    : folder (std::move (storeFolder)), storeId (std::move (id)), usable (isServiceStoreUsable (folder, storeId))
{
}

std::optional<std::string> JuceNewsStore::loadFeed()
{
    if (! usable)
        return std::nullopt;
    return loadServiceFile (newsCacheFile (folder, storeId), newsFeedByteCap);
}

void JuceNewsStore::saveFeed (std::string_view text)
{
    if (usable && text.size() <= newsFeedByteCap)
        replaceServiceFile (newsCacheFile (folder, storeId), text);
}

std::vector<juce::String> JuceNewsStore::loadReadIds()
{
    std::vector<juce::String> ids;
    if (! usable)
        return ids;
    const auto content = loadServiceFile (newsReadMarkerFile (folder, storeId), readMarkerByteCap);
    if (! content)
        return ids;

    const std::string_view text (*content);
    // With the lines "a" and "b" in three bytes, the first pass sets start to 2 and the second to
    // 4, which is past the size and ends the loop. Lines that are not ids are dropped.
    for (std::size_t start = 0; start <= text.size() && ids.size() < maxReadIds;)
    {
        const auto end = std::min (text.find ('\n', start), text.size());
        const auto line = text.substr (start, end - start);
        if (isReadMarkerId (line))
            ids.push_back (juce::String (std::string (line)));
        start = end + 1;
    }
    return ids;
}

void JuceNewsStore::saveReadIds (const std::vector<juce::String>& ids)
{
    if (! usable)
        return;
    std::string text;
    std::size_t taken = 0;
    for (const auto& id : ids)
    {
        const auto line = id.toStdString();
        // At 63 bytes and a line feed each, 1024 ids fill 65536 bytes, which is readMarkerByteCap.
        if (taken < maxReadIds && isReadMarkerId (line))
        {
            text += line + "\n";
            ++taken;
        }
    }
    replaceServiceFile (newsReadMarkerFile (folder, storeId), text);
}

NewsFeedClient::NewsFeedClient (std::unique_ptr<INewsStore> newsStore) : store (std::move (newsStore))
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
        // Set on failure too, where the earlier items stay in place.
        loaded = true;
    }

    if (succeeded)
        succeededOnce.store (true, std::memory_order_release);
    finished.store (true, std::memory_order_release);
    // Raised last, so a reader that sees the new revision also sees the items and flags stored
    // before it.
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

        // Equal sets need neither a new revision nor a file write.
        if (current == readIds)
            return;

        // Ids of items that left the feed are dropped with the rest of the old set.
        readIds = std::move (current);
        // Copied so that the file write below runs without itemLock.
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
