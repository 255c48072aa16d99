/*
 * Checks and publishes a shop's product list, taken first from the disk cache or a bundled text
 * and then from the network. Each text goes through parseProductList, which keeps the records that
 * pass parseProductRecord and drops the others one by one. refresh drives the sequence: publish
 * the local list, fetch, save the raw text, publish again. Results reach other threads through
 * setProducts, which swaps list and source under productsMutex and then raises the generation that
 * readers poll. Stop requests are looked at between the slow steps, so a stopped refresh leaves
 * whatever was published last.
 */
#include "ProductListService.h"

#include "services/json/StrictJson.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <set>

namespace vyr::store_list
{
// The id goes into the file name as it stands, so "main" gives "products-main.json". Callers must
// have checked it first, as JuceProductListStore does through its usable flag.
juce::File productsCacheFile (const juce::File& folder, std::string_view storeId)
{
    return folder.getChildFile ("products-" + juce::String (std::string (storeId)) + ".json");
}

// The check reads the members folder and storeId, not the moved-from parameters. It relies on
// usable being declared after both, since members are initialised in declaration order.
JuceProductListStore::JuceProductListStore (juce::File storeFolder, std::string id)
    : folder (std::move (storeFolder)), storeId (std::move (id)), usable (isServiceStoreUsable (folder, storeId))
{
}

std::optional<std::string> JuceProductListStore::loadList()
{
    if (! usable)
        return std::nullopt;
    return loadServiceFile (productsCacheFile (folder, storeId), productListByteCap);
}

void JuceProductListStore::saveList (std::string_view text)
{
    // The cap is the one that loadList and parseProductList apply, so a text that could not be
    // read back never replaces a good file.
    if (usable && ! text.empty() && text.size() <= productListByteCap)
        replaceServiceFile (productsCacheFile (folder, storeId), text);
}

bool isCatalogId (std::string_view text)
{
    if (text.empty() || text.size() > 768)
        return false;
    // Spelled-out ranges keep the test to ASCII whatever the locale, which std::isalnum would not.
    return std::all_of (text.begin(), text.end(), [] (char c)
                        { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_'; });
}

bool isLinkUrl (std::string_view text)
{
    std::size_t schemeLength = 0;
    // rfind with position 0 tests the prefix alone, without searching the rest of the text. The
    // match is case-sensitive, so a scheme in capitals is refused.
    if (text.rfind ("https://", 0) == 0)
        schemeLength = 8;
    else if (text.rfind ("http://", 0) == 0)
        schemeLength = 7;
    else
        return false;

    // A bare scheme has no host and ends here; this also makes the index below valid.
    if (text.size() <= schemeLength)
        return false;
    const auto first = text[schemeLength];
    if (first == '#' || first == '/' || first == '?')
        return false;
    return std::all_of (text.begin(), text.end(), [] (char c)
                        { return static_cast<unsigned char> (c) >= 0x21 && static_cast<unsigned char> (c) <= 0x7e; });
}

bool isNonEmptyString (const nlohmann::json& value)
{
    return value.is_string() && ! value.get_ref<const std::string&>().empty();
}

bool isIntegerAtLeast (const nlohmann::json& value, juce::int64 bound)
{
    // The library also reports unsigned values as integers, so they must be handled first. One
    // above the signed maximum, such as 9223372036854775808, is refused before the cast could turn
    // it negative. A float such as 5.0 fails both tests and is refused.
    if (value.is_number_unsigned())
        return value.get<std::uint64_t>() <= static_cast<std::uint64_t> (std::numeric_limits<juce::int64>::max())
               && static_cast<juce::int64> (value.get<std::uint64_t>()) >= bound;
    if (value.is_number_integer())
        return value.get<std::int64_t>() >= bound;
    return false;
}

bool isStringOneOf (const nlohmann::json& value, std::initializer_list<std::string_view> texts)
{
    if (! value.is_string())
        return false;
    const auto& text = value.get_ref<const std::string&>();
    return std::find (texts.begin(), texts.end(), std::string_view (text)) != texts.end();
}

bool isArrayOfNonEmptyStrings (const nlohmann::json& value)
{
    // An empty array passes, because all_of holds for an empty range.
    return value.is_array() && std::all_of (value.begin(), value.end(), [] (const nlohmann::json& v)
                                            { return isNonEmptyString (v); });
}

juce::String stringOrEmpty (const nlohmann::json& object, const char* key)
{
    // On a value that is not an object, find returns end, so the result is empty rather than an
    // exception.
    const auto found = object.find (key);
    if (found == object.end() || ! found->is_string())
        return {};
    const auto& text = found->get_ref<const std::string&>();
    return juce::String::fromUTF8 (text.data(), static_cast<int> (text.size()));
}

namespace
{
    bool isHexDigit (char c)
    {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    }

    // Checks the theming block without keeping any of it: ProductRecord has no field for it, yet a
    // record with a bad block is dropped. The three members are required, while unknown keys are
    // let through, unlike in parseMobile.
    bool parseTheming (const nlohmann::json& value)
    {
        if (! value.is_object())
            return false;
        const auto surface = value.find ("surface");
        if (surface == value.end() || ! isStringOneOf (*surface, { "brushed-metal", "wood", "anodized-aluminum", "carbon-fiber" }))
            return false;
        const auto accent = value.find ("accentColor");
        if (accent == value.end() || ! accent->is_string())
            return false;
        const auto& colour = accent->get_ref<const std::string&>();
        // The length test comes first so that colour[0] exists. "#1a2B3c" passes; "#fff" fails on
        // its length of 4.
        if (colour.size() != 7 || colour[0] != '#' || ! std::all_of (colour.begin() + 1, colour.end(), isHexDigit))
            return false;
        const auto led = value.find ("ledPriceDisplay");
        return led != value.end() && led->is_boolean();
    }

    // Each key may be absent, so an empty object passes, but a key outside the four fails the
    // block and with it the whole product record.
    bool parseMobile (const nlohmann::json& value)
    {
        if (! value.is_object() || ! json::hasOnlyKeys (value, { "displayPrice", "storeUrl", "playStoreUrl", "platformLabel" }))
            return false;
        for (const auto* key : { "displayPrice", "platformLabel" })
            if (const auto found = value.find (key); found != value.end() && ! isNonEmptyString (*found))
                return false;
        for (const auto* key : { "storeUrl", "playStoreUrl" })
            if (const auto found = value.find (key);
                found != value.end() && ! (found->is_string() && isLinkUrl (found->get_ref<const std::string&>())))
                return false;
        return true;
    }

    bool isIconUrl (const nlohmann::json& value)
    {
        if (! isNonEmptyString (value))
            return false;
        const auto& text = value.get_ref<const std::string&>();
        // Two leading slashes name another host rather than a path on the site, so this form must
        // be refused before the single-slash case below accepts it.
        if (text.rfind ("//", 0) == 0)
            return false;
        // A path on the site may hold spaces and UTF-8 bytes; just control characters are refused.
        // The cast matters where char is signed, since bytes from 0x80 up would otherwise compare
        // as negative and fail.
        if (text.front() == '/')
            return std::all_of (text.begin(), text.end(), [] (char c)
                                { return static_cast<unsigned char> (c) >= 0x20 && static_cast<unsigned char> (c) != 0x7f; });
        return isLinkUrl (text);
    }

    bool isCatalogIdValue (const nlohmann::json& value)
    {
        return value.is_string() && isCatalogId (value.get_ref<const std::string&>());
    }

    bool isLinkValue (const nlohmann::json& value)
    {
        return value.is_string() && isLinkUrl (value.get_ref<const std::string&>());
    }

    using Rule = bool (*) (const nlohmann::json&);

    // One row of the record table: a key and the check its value must pass. The rules are plain
    // function pointers, so a lambda used here cannot capture anything.
    struct MemberRule
    {
        const char* key;
        Rule rule;
    };
} // namespace

// Works in two passes: the tables below check the members first, then the record is filled. The
// reads in the second pass therefore need no type checks of their own, and a new typed read needs
// a matching table row.
std::optional<ProductRecord> parseProductRecord (const nlohmann::json& value)
{
    if (! value.is_object())
        return std::nullopt;

    static const MemberRule required[] {
        { "productId", isCatalogIdValue },
        { "name", [] (const nlohmann::json& v)
          { return isNonEmptyString (v); } },
        { "sku", isCatalogIdValue },
        { "currency", [] (const nlohmann::json& v)
          { return isStringOneOf (v, { "USD", "EUR", "GBP" }); } },
        { "theming", parseTheming },
    };
    static const MemberRule optional[] {
        { "price", [] (const nlohmann::json& v)
          { return isIntegerAtLeast (v, 0); } },
        { "comingSoon", [] (const nlohmann::json& v)
          { return v.is_boolean(); } },
        { "desktopStoreUrl", isLinkValue },
        { "mobile", parseMobile },
        { "description", [] (const nlohmann::json& v)
          { return isNonEmptyString (v); } },
        { "desktopPlatformLabel", [] (const nlohmann::json& v)
          { return isNonEmptyString (v); } },
        { "features", [] (const nlohmann::json& v)
          { return isArrayOfNonEmptyStrings (v); } },
        { "iconUrl", isIconUrl },
        { "availability", [] (const nlohmann::json& v)
          { return isStringOneOf (v, { "available", "coming-soon", "prototype", "batch-opening-soon", "sold-out" }); } },
        { "kind", [] (const nlohmann::json& v)
          { return isStringOneOf (v, { "plugin", "app", "sample-pack" }); } },
    };

    for (const auto& member : required)
    {
        const auto found = value.find (member.key);
        if (found == value.end() || ! member.rule (*found))
            return std::nullopt;
    }
    // Optional means the key may be missing, not that its value may be wrong. A "price" of null is
    // present, fails its rule and drops the whole record.
    for (const auto& member : optional)
        if (const auto found = value.find (member.key); found != value.end() && ! member.rule (*found))
            return std::nullopt;

    ProductRecord record;
    record.productId = stringOrEmpty (value, "productId");
    record.name = stringOrEmpty (value, "name");
    record.sku = stringOrEmpty (value, "sku");
    record.availability = stringOrEmpty (value, "availability");
    record.currency = stringOrEmpty (value, "currency");
    record.description = stringOrEmpty (value, "description");
    record.iconUrl = stringOrEmpty (value, "iconUrl");
    record.desktopPlatformLabel = stringOrEmpty (value, "desktopPlatformLabel");
    record.desktopStoreUrl = stringOrEmpty (value, "desktopStoreUrl");

    // An absent price stays nullopt, which is distinct from a price of 0. The table has already
    // limited the value to 0 up to the signed 64-bit maximum, so the cast keeps it intact.
    if (const auto price = value.find ("price"); price != value.end())
        record.price = price->is_number_unsigned() ? static_cast<juce::int64> (price->get<std::uint64_t>()) : price->get<std::int64_t>();
    if (const auto soon = value.find ("comingSoon"); soon != value.end())
        record.comingSoon = soon->get<bool>();

    // An absent kind gives an empty string and falls through to plugin, the same as an explicit
    // "plugin".
    const auto kind = stringOrEmpty (value, "kind");
    record.kind = kind == "app" ? ProductKind::app : kind == "sample-pack" ? ProductKind::samplePack
                                                                           : ProductKind::plugin;

    if (const auto mobile = value.find ("mobile"); mobile != value.end())
    {
        record.mobile.displayPrice = stringOrEmpty (*mobile, "displayPrice");
        record.mobile.storeUrl = stringOrEmpty (*mobile, "storeUrl");
        record.mobile.playStoreUrl = stringOrEmpty (*mobile, "playStoreUrl");
        record.mobile.platformLabel = stringOrEmpty (*mobile, "platformLabel");
    }
    return record;
}

// Tells two cases apart that refresh treats differently: nullopt for a text that is no product
// list, and an empty vector for a list from which no record survived. An "empty" result may
// therefore come from records that were all invalid.
std::optional<std::vector<ProductRecord>> parseProductList (std::string_view text, const LogSink& log)
{
    const auto root = json::parseHardened (text, productListByteCap, 12);
    if (root.is_discarded() || ! root.is_object())
        return std::nullopt;
    const auto list = root.find ("products");
    if (list == root.end() || ! list->is_array())
        return std::nullopt;

    std::vector<ProductRecord> records;
    std::set<juce::String> taken;
    std::size_t index = 0;
    for (const auto& value : *list)
    {
        // Counted from 0 over the whole array, dropped records included, so the logged number is
        // the element's index in the document.
        const auto position = index++;
        auto record = parseProductRecord (value);
        if (! record)
        {
            if (log)
                log ("vyr::store_list: dropped invalid record #" + juce::String (static_cast<juce::uint64> (position)));
            continue;
        }
        // An id is taken only once its record has passed. With an invalid "a" at 0 and valid ones
        // at 1 and 2, record 1 is kept and record 2 is logged as the duplicate.
        if (! taken.insert (record->productId).second)
        {
            if (log)
                log ("vyr::store_list: dropped duplicate productId " + record->productId);
            continue;
        }
        records.push_back (std::move (*record));
    }
    return records;
}

//==============================================================================
ProductListService::ProductListService (IProductListFetcher& listFetcher,
                                        IProductListStore& listStore,
                                        std::string base,
                                        std::string fallback,
                                        bool enabled,
                                        LogSink sink)
    : fetcher (listFetcher),
      store (listStore),
      functionsBase (std::move (base)),
      fallbackListJson (std::move (fallback)),
      fetchEnabled (enabled),
      logSink (std::move (sink))
{
}

std::string ProductListService::makeListCatalogUrl() const
{
    if (! fetchEnabled)
        return {};
    // A view into the const member, shortened without copying. A base ending in "//" loses both
    // slashes, and one made of slashes alone becomes empty and gives no address.
    std::string_view base (functionsBase);
    while (! base.empty() && base.back() == '/')
        base.remove_suffix (1);
    if (base.empty())
        return {};
    return std::string (base) + "/listCatalog";
}

// Local data is published before the network is touched, so readers have something to show while
// the fetch runs. Exceptions from the fetcher are not caught here; they end the refresh with the
// outcome still pending.
void ProductListService::refresh()
{
    std::optional<std::vector<ProductRecord>> candidate;
    auto candidateSource = ProductListSource::none;

    // With fetching off the cache is passed over as well, and the bundled list is the one
    // published.
    if (fetchEnabled)
    {
        std::optional<std::string> cached;
        try
        {
            cached = store.loadList();
        }
        catch (...)
        {
            cached.reset();
        }

        if (cached)
        {
            if (auto list = parseProductList (*cached, logSink))
            {
                // An empty cache leaves candidate unset, so the fallback below gets its turn. The
                // fallback has no such test and is published even when empty.
                if (list->empty())
                    log ("vyr::store_list: ignored an empty cache");
                else
                {
                    candidate = std::move (list);
                    candidateSource = ProductListSource::cache;
                }
            }
            else
            {
                log ("vyr::store_list: ignored an unreadable cache");
            }
        }
    }

    if (! candidate)
    {
        if (auto list = parseProductList (fallbackListJson, logSink))
        {
            candidate = std::move (list);
            candidateSource = ProductListSource::fallback;
        }
        else
        {
            log ("vyr::store_list: the bundled list did not parse");
        }
    }

    if (stopping())
        return;
    if (candidate)
        setProducts (std::move (*candidate), candidateSource);

    const auto ended = [this] (ProductListFetch how)
    { outcome.store (how, std::memory_order_release); };

    const auto url = makeListCatalogUrl();
    if (url.empty())
        return ended (ProductListFetch::notAsked);
    if (stopping())
        return;

    const auto text = fetcher.fetch (url);
    // The fetch may have taken long, so a stop is looked for again before its answer is used.
    if (stopping())
        return;
    if (! text)
        return ended (ProductListFetch::unreachable);

    auto list = parseProductList (*text, logSink);
    // A malformed or empty answer returns before the save, so the published list and the cached
    // file both stay as they were.
    if (! list)
    {
        log ("vyr::store_list: ignored a malformed list");
        return ended (ProductListFetch::refused);
    }
    if (list->empty())
    {
        log ("vyr::store_list: ignored an empty list");
        return ended (ProductListFetch::empty);
    }

    if (stopping())
        return;
    try
    {
        // Saves the text as received, not the parsed records, so the next start runs it through
        // the same checks again.
        store.saveList (*text);
    }
    catch (...)
    {
        // The list is still shown; only the next start misses it.
    }
    if (stopping())
        return;

    // Must come before setProducts: a reader that sees the new generation would otherwise still
    // find the outcome pending.
    ended (ProductListFetch::fetched);
    setProducts (std::move (*list), ProductListSource::network);
    fetchedFlag.store (true, std::memory_order_release);
    // setProducts has already raised the generation once, before fetchedFlag was set. This second
    // raise makes a reader that polled in between look again and see the flag.
    raiseGeneration();
}

void ProductListService::setProducts (std::vector<ProductRecord> newProducts, ProductListSource newSource)
{
    {
        const std::lock_guard<std::mutex> guard (productsMutex);
        products = std::move (newProducts);
        source = newSource;
    }
    // Raised after the lock is released and the list is in place, so a reader that notices the
    // change can copy the new list at once.
    raiseGeneration();
}

ProductListFetch ProductListService::fetchOutcome() const noexcept
{
    const auto how = outcome.load (std::memory_order_acquire);
    return how == ProductListFetch::pending && finished() ? ProductListFetch::unreachable : how;
}

std::vector<ProductRecord> ProductListService::getProducts() const
{
    const std::lock_guard<std::mutex> guard (productsMutex);
    return products;
}

ProductListSource ProductListService::getSource() const
{
    const std::lock_guard<std::mutex> guard (productsMutex);
    return source;
}

void ProductListService::log (const juce::String& line) const
{
    if (logSink)
        logSink (line);
}
} // namespace vyr::store_list
