/*
 * Turns feed JSON into a sorted list of items for one product and keeps that list with its read
 * marks. refresh() first takes what the store holds, then fetches, and saves a download only after
 * it has parsed as a feed. Both texts go through parseNewsFeed, where an item must pass
 * isValidNewsItem before parseNewsItem reads it. storeMutex covers calls to the store and
 * itemsMutex covers currentItems and readIds; no method here holds both at once. setItems and
 * markAllRead call raiseGeneration after they release itemsMutex.
 */
#include "NewsService.h"

#include "services/json/StrictJson.h"
#include "services/json/TextRules.h"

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

// The alphabet leaves out the line feed, so an accepted id fills exactly one line of the marker
// file. isValidNewsItem applies the same test, so the id of a listed item can always be written as
// a marker.
bool isReadMarkerId (std::string_view line)
{
    if (line.empty() || line.size() > 63 || line.front() == '-')
        return false;
    return std::all_of (line.begin(), line.end(), [] (char c)
                        { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'; });
}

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
    for (std::size_t start = 0; start <= text.size() && ids.size() < maxReadIds;)
    {
        // A last line without a line feed makes find() give npos, which min() turns into the end
        // of the text.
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
        if (taken < maxReadIds && isReadMarkerId (line))
        {
            text += line + "\n";
            ++taken;
        }
    }
    replaceServiceFile (newsReadMarkerFile (folder, storeId), text);
}

namespace
{
    bool isProductName (std::string_view text)
    {
        if (text.empty() || text.front() == '-')
            return false;
        return std::all_of (text.begin(), text.end(), [] (char c)
                            { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'; });
    }

    bool isLeapYear (int year)
    {
        // 2024 passes by the first test, 2000 by the second, and 1900 fails both.
        return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    }

    // Accepts YYYY-MM-DD for a day that exists in the calendar, from year 0100 on. Shape and
    // digits are checked first because number() subtracts '0' without testing.
    bool isFeedDate (std::string_view text)
    {
        if (text.size() != 10 || text[4] != '-' || text[7] != '-')
            return false;
        for (std::size_t i = 0; i < text.size(); ++i)
            if (i != 4 && i != 7 && (text[i] < '0' || text[i] > '9'))
                return false;

        const auto number = [text] (std::size_t from, std::size_t count)
        {
            int value = 0;
            for (std::size_t i = from; i < from + count; ++i)
                value = value * 10 + (text[i] - '0');
            return value;
        };

        const auto year = number (0, 4), month = number (5, 2), day = number (8, 2);
        if (year < 100 || month < 1 || month > 12 || day < 1)
            return false;

        static constexpr int lengths[] { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
        // The month is known to be 1 to 12 here, so the index is in range. "2023-02-29" gets
        // length 28 and fails; "2024-02-29" gets 29 and passes.
        const auto monthLength = month == 2 && isLeapYear (year) ? 29 : lengths[month - 1];
        return day <= monthLength;
    }

    // UTF-8 outside ASCII fails, since its bytes all lie above 0x7e. Empty text passes.
    bool isPrintableAscii (std::string_view text, bool allowLineFeed)
    {
        return std::all_of (text.begin(), text.end(), [allowLineFeed] (char c)
                            {
                                const auto b = static_cast<unsigned char> (c);
                                return (b >= 0x20 && b <= 0x7e) || (allowLineFeed && b == 0x0a); });
    }

    // The body may span several lines. It needs at least one visible character and at most 20000
    // UTF-16 units.
    bool isFeedBody (std::string_view text)
    {
        const auto points = vyr::decodeUtf8 (text);
        if (! points || points->empty())
            return false;

        std::size_t units = 0;
        bool anyVisible = false;
        for (const auto c : *points)
        {
            units += c > 0xffff ? 2 : 1;
            anyVisible = anyVisible || ! vyr::isUnicodeSpace (c);
        }
        if (units > 20000 || ! anyVisible)
            return false;

        // Markup is refused outright: a "<" that could open a tag, a comment or an instruction.
        for (std::size_t i = 0; i + 1 < text.size(); ++i)
        {
            if (text[i] != '<')
                continue;
            // A "<" before a space or a digit passes, as in "a < b". Searching bytes is enough, as
            // no byte of a multi-byte UTF-8 sequence equals "<".
            const auto next = text[i + 1];
            if ((next >= 'a' && next <= 'z') || (next >= 'A' && next <= 'Z') || next == '!' || next == '/' || next == '?')
                return false;
        }
        return true;
    }

    bool isStringMember (const nlohmann::json& object, const char* key)
    {
        const auto found = object.find (key);
        return found != object.end() && found->is_string();
    }

    // Call only after isStringMember has said yes: at() throws on a missing key and get_ref on
    // another type. The reference is into the object and must not outlive it.
    const std::string& stringMember (const nlohmann::json& object, const char* key)
    {
        return object.at (key).get_ref<const std::string&>();
    }

    juce::String utf8 (const std::string& text)
    {
        return juce::String::fromUTF8 (text.data(), static_cast<int> (text.size()));
    }

    // The prefix test is case-sensitive, so an upper-case scheme fails here although
    // isWellFormedUrl accepts it.
    bool isValidLink (const std::string& link)
    {
        return link.size() >= 8 && link.rfind ("https://", 0) == 0 && isPrintableAscii (link, false) && vyr::isWellFormedUrl (link);
    }

    // Runs on items that failed validation, so it assumes nothing about the value. An id with a
    // line feed or another control byte becomes "?", which keeps the log entry on one line.
    juce::String loggedId (const nlohmann::json& item)
    {
        if (item.is_object() && isStringMember (item, "id"))
        {
            const auto& id = stringMember (item, "id");
            if (isPrintableAscii (id, false))
                return juce::String (id.substr (0, 64));
        }
        return "?";
    }
} // namespace

std::string makeNewsFeedUrl (std::string_view base)
{
    // Trailing slashes go so that the joined path starts with a single one; a base of slashes
    // alone gives an empty result.
    while (! base.empty() && base.back() == '/')
        base.remove_suffix (1);
    if (base.empty())
        return {};

    std::string url (base);
    if (! vyr::isWellFormedUrl (url + "/x"))
        return {};
    return url + "/feeds/news.json";
}

bool isValidNewsText (const nlohmann::json& block, bool asciiOnly)
{
    if (! block.is_object() || ! json::hasOnlyKeys (block, { "title", "summary", "body" }))
        return false;
    if (! isStringMember (block, "title") || ! isStringMember (block, "summary") || ! isStringMember (block, "body"))
        return false;

    const auto& title = stringMember (block, "title");
    const auto& summary = stringMember (block, "summary");
    const auto& body = stringMember (block, "body");

    // Line feeds pass here for all three, but isSingleLineText below still refuses them in title
    // and summary, so only the body may hold them.
    if (asciiOnly && ! (isPrintableAscii (title, true) && isPrintableAscii (summary, true) && isPrintableAscii (body, true)))
        return false;

    return vyr::isSingleLineText (title, 120) && vyr::isSingleLineText (summary, 400) && isFeedBody (body);
}

// An unknown key or one bad member fails the whole item. products and link may be absent, but must
// be valid when present.
bool isValidNewsItem (const nlohmann::json& item)
{
    if (! item.is_object() || ! json::hasOnlyKeys (item, { "id", "publishedAt", "products", "link", "text" }))
        return false;
    if (! isStringMember (item, "id") || ! isReadMarkerId (stringMember (item, "id")))
        return false;
    if (! isStringMember (item, "publishedAt") || ! isFeedDate (stringMember (item, "publishedAt")))
        return false;

    if (const auto products = item.find ("products"); products != item.end())
    {
        if (! products->is_array() || products->empty())
            return false;
        std::set<std::string> seen;
        // The order of the tests matters: is_string guards get_ref, which throws on another type,
        // and insert reports false for a name already seen, so a repeated product fails the item.
        for (const auto& product : *products)
            if (! product.is_string() || ! isProductName (product.get_ref<const std::string&>())
                || ! seen.insert (product.get<std::string>()).second)
                return false;
    }

    if (const auto link = item.find ("link"); link != item.end())
        if (! link->is_string() || ! isValidLink (link->get_ref<const std::string&>()))
            return false;

    const auto text = item.find ("text");
    if (text == item.end() || ! text->is_object() || ! json::hasOnlyKeys (*text, { "en", "fr" }))
        return false;
    const auto english = text->find ("en");
    if (english == text->end() || ! isValidNewsText (*english, true))
        return false;
    // A bad French block fails the item even though parseNewsItem reads only the English one.
    if (const auto french = text->find ("fr"); french != text->end() && ! isValidNewsText (*french, false))
        return false;

    return true;
}

// Needs an item that passed isValidNewsItem, as at() throws on a missing member. link stays empty
// when the item has none.
NewsItem parseNewsItem (const nlohmann::json& item)
{
    const auto& english = item.at ("text").at ("en");
    NewsItem parsed;
    parsed.id = utf8 (stringMember (item, "id"));
    parsed.publishedAt = utf8 (stringMember (item, "publishedAt"));
    parsed.title = utf8 (stringMember (english, "title"));
    parsed.summary = utf8 (stringMember (english, "summary"));
    parsed.body = utf8 (stringMember (english, "body"));
    if (isStringMember (item, "link"))
        parsed.link = utf8 (stringMember (item, "link"));
    return parsed;
}

// Gives nothing when the root is wrong, while a bad item costs only itself. An array without
// usable items is still a successful parse and gives an empty list.
std::optional<std::vector<NewsItem>> parseNewsFeed (std::string_view text, std::string_view productId, const LogSink& log)
{
    // A valid feed nests at most five containers, root, items, item, text and language block,
    // which fits the limit of 8.
    const auto root = json::parseHardened (text, newsFeedByteCap, 8);
    if (root.is_discarded() || ! root.is_object() || ! json::hasOnlyKeys (root, { "schemaVersion", "items" }))
        return std::nullopt;

    const auto version = root.find ("schemaVersion");
    // 1 and 1.0 both pass; the string "1" does not.
    if (version == root.end() || ! version->is_number() || version->get<double>() != 1.0)
        return std::nullopt;
    const auto items = root.find ("items");
    if (items == root.end() || ! items->is_array())
        return std::nullopt;

    std::vector<NewsItem> list;
    std::set<juce::String> taken;
    std::size_t index = 0;
    for (const auto& item : *items)
    {
        // Taken before any skip, so the logged number is the zero-based place in the feed's array.
        const auto position = index++;
        if (! isValidNewsItem (item))
        {
            if (log)
                log ("vyr::news: skipped invalid feed item #" + juce::String (static_cast<juce::uint64> (position)) + " ("
                     + loggedId (item) + ")");
            continue;
        }

        if (const auto products = item.find ("products"); products != item.end())
            if (std::none_of (products->begin(), products->end(), [productId] (const nlohmann::json& p)
                              { return p.get_ref<const std::string&>() == productId; }))
                continue;

        auto parsed = parseNewsItem (item);
        // The first item with an id wins. Items skipped above have not claimed theirs, so a later
        // valid one may still use it.
        if (taken.insert (parsed.id).second)
            list.push_back (std::move (parsed));
    }

    // Dates compare as bytes: the format makes byte order the calendar's.
    std::sort (list.begin(), list.end(), [] (const NewsItem& a, const NewsItem& b)
               {
                   // Newest date first, then ids in ascending order. Ids are unique in the list,
                   // so no two items compare equal and it does not matter that std::sort is
                   // unstable.
                   const auto dateOrder = a.publishedAt.compare (b.publishedAt);
                   if (dateOrder != 0)
                       return dateOrder > 0;
                   return a.id.compare (b.id) < 0; });
    return list;
}

//==============================================================================
NewsService::NewsService (INewsFetcher& newsFetcher, INewsStore& newsStore, std::string base, std::string product, LogSink sink)
    : fetcher (newsFetcher), store (newsStore), feedBase (std::move (base)), productId (std::move (product)), logSink (std::move (sink))
{
}

// Asks stopping() between steps so that a stop request ends the run early. A failed fetch or a
// malformed download leaves the items from the cache in place.
void NewsService::refresh()
{
    std::vector<juce::String> markers;
    std::optional<std::string> cached;
    {
        const std::lock_guard<std::mutex> lock (storeMutex);
        markers = store.loadReadIds();
        cached = store.loadFeed();
    }

    if (stopping())
        return;

    {
        const std::lock_guard<std::mutex> lock (itemsMutex);
        // Added to the set instead of replacing it, so marks made by markAllRead while the store
        // was being read are kept. The ids are tested here because another INewsStore may not
        // filter them.
        for (const auto& marker : markers)
            if (isReadMarkerId (marker.toStdString()))
                readIds.insert (marker);
    }

    if (cached)
    {
        if (auto list = parseNewsFeed (*cached, productId, logSink))
            setItems (std::move (*list));
        else
            log ("vyr::news: ignored an unreadable cache");
    }
    else
    {
        raiseGeneration();
    }

    const auto url = makeNewsFeedUrl (feedBase);
    if (url.empty() || stopping())
        return;

    const auto text = fetcher.fetch (url);
    if (! text || stopping())
        return;

    auto list = parseNewsFeed (*text, productId, logSink);
    if (! list)
    {
        log ("vyr::news: ignored a malformed feed");
        return;
    }

    if (stopping())
        return;
    {
        // Only text that parsed gets here, so a malformed download never replaces the cached feed.
        const std::lock_guard<std::mutex> lock (storeMutex);
        store.saveFeed (*text);
    }
    if (stopping())
        return;

    // Set before setItems raises the generation, and only for a fetched feed; loading the cache
    // does not set it.
    fetchedFlag.store (true, std::memory_order_release);
    setItems (std::move (*list));
}

// The list is swapped whole under the lock, so items() copies either the old one or the new one,
// never a mixture.
void NewsService::setItems (std::vector<NewsItem> newItems)
{
    {
        const std::lock_guard<std::mutex> lock (itemsMutex);
        currentItems = std::move (newItems);
    }
    raiseGeneration();
}

std::vector<NewsItem> NewsService::items() const
{
    const std::lock_guard<std::mutex> lock (itemsMutex);
    return currentItems;
}

void NewsService::markAllRead()
{
    std::vector<juce::String> sortedIds;
    {
        const std::lock_guard<std::mutex> lock (itemsMutex);
        if (currentItems.empty())
            return;

        std::set<juce::String> current;
        for (const auto& item : currentItems)
            current.insert (item.id);

        if (current == readIds)
            return;

        // Ids of items that left the feed are dropped with the rest of the old set.
        readIds = std::move (current);
        // A copy, so the store is called without itemsMutex held and items() does not wait for the
        // file write.
        sortedIds.assign (readIds.begin(), readIds.end());
    }

    raiseGeneration();

    const std::lock_guard<std::mutex> lock (storeMutex);
    store.saveReadIds (sortedIds); // a marker file that cannot be written only costs a repeat
}

// An empty list has nothing unread, so this is false before the first items arrive.
bool NewsService::hasUnread() const
{
    const std::lock_guard<std::mutex> lock (itemsMutex);
    return std::any_of (currentItems.begin(), currentItems.end(), [this] (const NewsItem& item)
                        { return readIds.count (item.id) == 0; });
}

// The sink may be empty; the line is then dropped.
void NewsService::log (const juce::String& line) const
{
    if (logSink)
        logSink (line);
}
} // namespace vyr::news
