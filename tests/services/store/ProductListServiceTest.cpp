/*
 * Checks the product list in stages: the rules for one record, the parsing of a whole list, then a
 * service refresh over a store and a fetcher held in memory. A test plants the cached text and the
 * network answer in CatalogueRig, builds a service with make(), calls runRefresh() and reads the
 * products, source and outcome once it returns. A usable network list wins over the cache, and the
 * cache wins over the fallback. Cache, answer and fallback are all JSON text of one shape, built
 * by listOf() from validRecord().
 */
#include "services/store/ProductListService.h"

#include "ResourceTable.h"

#include <gtest/gtest.h>

using vyr::store_list::parseProductList;
using vyr::store_list::ProductKind;
using vyr::store_list::ProductListService;
using vyr::store_list::ProductListSource;

namespace
{
// Passes the record rules without optional members such as price, kind or mobile, so a test can
// change one member and put the result down to that change. The accent mixes upper and lower case
// hex digits, which keeps both accepted.
nlohmann::json validRecord (const std::string& id = "kit")
{
    return { { "productId", id },
             { "name", "Kit" },
             { "sku", "kit-1" },
             { "currency", "USD" },
             { "theming", { { "surface", "wood" }, { "accentColor", "#A0b0C0" }, { "ledPriceDisplay", true } } } };
}

// An empty vector gives a products member holding an empty array. That is a well-formed list with
// no records, which the service reports differently from text that has no products member.
std::string listOf (std::vector<nlohmann::json> records)
{
    return nlohmann::json { { "products", records }, { "source", "test" } }.dump();
}

// Holds the cache as text, with nullopt for no cache. A test plants a cache by setting `list`
// directly, which leaves `saves` at 0, so the counter shows only what the service wrote.
struct MemoryListStore final : vyr::store_list::IProductListStore
{
    std::optional<std::string> list;
    int saves = 0;
    // Makes loading and saving fail alike, so one flag covers a store that can be neither read nor
    // written.
    bool throws = false;

    std::optional<std::string> loadList() override
    {
        if (throws)
            throw std::runtime_error ("unreadable");
        return list;
    }
    void saveList (std::string_view text) override
    {
        // The throw comes before both assignments, so a failed save changes neither the text nor
        // the count.
        if (throws)
            throw std::runtime_error ("unwritable");
        list = std::string (text);
        ++saves;
    }
};

// With nullopt in `answer` the service counts as unreachable, while an empty or malformed text is
// an answer that arrived but is not used. The address is noted before the answer is returned, so a
// fetch that yields nothing is still recorded.
struct ScriptedListFetcher final : vyr::store_list::IProductListFetcher
{
    std::optional<std::string> answer;
    std::vector<std::string> asked;
    std::optional<std::string> fetch (std::string_view url) override
    {
        asked.emplace_back (url);
        return answer;
    }
};

// The log callback holds `this`, so the rig must stay where it is and outlive the services made
// from it. Tests declare the rig before the service, which makes the service go first at the end
// of the scope.
struct CatalogueRig
{
    ScriptedListFetcher fetcher;
    MemoryListStore store;
    juce::StringArray lines;
    // The id "bundled" differs from the "cached" and "fresh" ids the tests use, so the published
    // ids alone tell which list was taken.
    std::string fallback = listOf ({ validRecord ("bundled") });

    std::unique_ptr<ProductListService> make (bool fetchEnabled = true, std::string base = "https://fn.example/")
    {
        return std::make_unique<ProductListService> (fetcher, store, std::move (base), fallback, fetchEnabled, [this] (const juce::String& line)
                                                     { lines.add (line); });
    }
};

// Keeps the order of the records, so comparing the result also checks the order of the list.
std::vector<juce::String> idsOf (const std::vector<vyr::store_list::ProductRecord>& records)
{
    std::vector<juce::String> ids;
    for (const auto& r : records)
        ids.push_back (r.productId);
    return ids;
}
} // namespace

TEST (ProductCatalogue, RecordRulesDecideEachRecord)
{
    struct Case
    {
        const char* what;
        nlohmann::json change; // members to set; null removes
        bool valid;
    };
    // Several rows sit right beside a limit. "#A0B0C" has six characters where seven are needed,
    // while "AA0B0C0" has seven and fails on its first. 1 << 63 is 9223372036854775808, one more
    // than a signed 64-bit price can hold. Unknown members are accepted in the record and in
    // theming but refused in mobile.
    const Case cases[] {
        { "a plain record", {}, true },
        { "no theming", { { "theming", nullptr } }, false },
        { "a six-byte accent", { { "theming", { { "surface", "wood" }, { "accentColor", "#A0B0C" }, { "ledPriceDisplay", true } } } }, false },
        { "an accent without #", { { "theming", { { "surface", "wood" }, { "accentColor", "AA0B0C0" }, { "ledPriceDisplay", true } } } }, false },
        { "an unknown surface", { { "theming", { { "surface", "glass" }, { "accentColor", "#A0B0C0" }, { "ledPriceDisplay", true } } } }, false },
        { "theming with an extra member", { { "theming", { { "surface", "wood" }, { "accentColor", "#A0B0C0" }, { "ledPriceDisplay", true }, { "glow", 1 } } } }, true },
        { "price 0", { { "price", 0 } }, true },
        { "price -1", { { "price", -1 } }, false },
        { "price 24.99", { { "price", 24.99 } }, false },
        { "price past 64 bits", { { "price", std::uint64_t (1) << 63 } }, false },
        { "another currency", { { "currency", "JPY" } }, false },
        { "an id with a space", { { "productId", "a b" } }, false },
        { "an unknown kind", { { "kind", "bundle" } }, false },
        { "a sample pack", { { "kind", "sample-pack" } }, true },
        { "icon //host", { { "iconUrl", "//cdn.example/a.png" } }, false },
        { "icon path", { { "iconUrl", "/icons/a.png" } }, true },
        { "icon https", { { "iconUrl", "https://cdn.example/a.png" } }, true },
        { "icon ftp", { { "iconUrl", "ftp://cdn.example/a.png" } }, false },
        { "store link http", { { "desktopStoreUrl", "http://maker.example/kit" } }, true },
        { "store link #", { { "desktopStoreUrl", "https://#x" } }, false },
        { "empty description", { { "description", "" } }, false },
        { "features", { { "features", { "one", "two" } } }, true },
        { "empty features", { { "features", nlohmann::json::array() } }, true },
        { "an empty feature", { { "features", { "one", "" } } }, false },
        { "mobile", { { "mobile", { { "displayPrice", "$1" }, { "storeUrl", "https://apps.example/kit" } } } }, true },
        { "mobile with another key", { { "mobile", { { "price", "$1" } } } }, false },
        { "an unknown availability", { { "availability", "maybe" } }, false },
        { "a key this format does not name", { { "rating", 5 } }, true },
    };
    for (const auto& c : cases)
    {
        // Built anew for each row, so a member removed or replaced by one case cannot affect the
        // next.
        auto value = validRecord();
        // The empty change of the first row is a null JSON value, for which items() yields
        // nothing, so that record is parsed as it stands.
        for (auto& [key, member] : c.change.items())
        {
            // Setting a member replaces it whole, nested objects included. A theming row therefore
            // repeats the theming members it does not mean to change.
            if (member.is_null())
                value.erase (key);
            else
                value[key] = member;
        }
        EXPECT_EQ (vyr::store_list::parseProductRecord (value).has_value(), c.valid) << c.what;
    }
}

TEST (ProductCatalogue, ARecordIsFilledFromItsMembers)
{
    auto value = validRecord();
    value["price"] = 1205;
    value["kind"] = "app";
    value["comingSoon"] = true;
    value["mobile"] = { { "platformLabel", "Phones" } };
    const auto record = vyr::store_list::parseProductRecord (value);
    // Must stop the test here on failure, because the lines below read through the optional.
    ASSERT_TRUE (record.has_value());
    EXPECT_EQ (record->price, std::optional<juce::int64> (1205));
    EXPECT_EQ (record->kind, ProductKind::app);
    EXPECT_TRUE (record->comingSoon);
    EXPECT_EQ (record->mobile.platformLabel, "Phones");
    EXPECT_TRUE (record->description.isEmpty());

    // Absent members do not make a record invalid. A missing kind reads as plugin, while a missing
    // price stays empty, so it can be told apart from price 0, which is a valid price.
    const auto plain = vyr::store_list::parseProductRecord (validRecord());
    EXPECT_EQ (plain->kind, ProductKind::plugin);
    EXPECT_FALSE (plain->price.has_value());
}

TEST (ProductCatalogue, ListsDropInvalidAndDuplicateRecordsWithALogLine)
{
    auto broken = validRecord ("b");
    broken.erase ("theming");
    juce::StringArray lines;
    // The input positions are a = 0, broken b = 1, c = 2 and the second a = 3. Positions count
    // from zero, so the broken record is logged as #1 although it comes second. The first a is
    // kept and the later one dropped, which leaves a, c in their original order.
    const auto list = parseProductList (listOf ({ validRecord ("a"), broken, validRecord ("c"), validRecord ("a") }), [&lines] (const juce::String& line)
                                        { lines.add (line); });
    ASSERT_TRUE (list.has_value());
    EXPECT_EQ (idsOf (*list), (std::vector<juce::String> { "a", "c" }));
    EXPECT_EQ (lines, juce::StringArray ({ "vyr::store_list: dropped invalid record #1", "vyr::store_list: dropped duplicate productId a" }));

    // A missing result means the text is not a list at all: the top level must be an object and
    // products must be an array. An empty array is a list with no records, so the caller can tell
    // "nothing there" from "not readable".
    EXPECT_FALSE (parseProductList ("[]", {}).has_value());
    EXPECT_FALSE (parseProductList (R"({"products":{}})", {}).has_value());
    EXPECT_TRUE (parseProductList (R"({"products":[]})", {})->empty());
}

TEST (ProductCatalogue, TheBundledListIsAValidCatalogue)
{
    const auto resource = tulo::resources::find ("product-list.json");
    ASSERT_TRUE (resource);
    juce::StringArray lines;
    // The resource is passed with its explicit size, so the parser does not depend on a
    // terminating zero.
    const auto list = parseProductList (std::string_view (static_cast<const char*> (resource.data), resource.size), [&lines] (const juce::String& line)
                                        { lines.add (line); });
    ASSERT_TRUE (list.has_value());
    EXPECT_FALSE (list->empty());
    // A dropped record would leave a log line, so this holds only while every bundled record is
    // valid and no productId occurs twice. Tightening a record rule can fail here; the joined
    // lines then name the records.
    EXPECT_TRUE (lines.isEmpty()) << lines.joinIntoString ("\n");
}

TEST (ProductListService, PublishesTheCacheThenTheServicesList)
{
    CatalogueRig rig;
    rig.store.list = listOf ({ validRecord ("cached") });
    rig.fetcher.answer = listOf ({ validRecord ("fresh"), validRecord ("other") });
    auto service = rig.make();
    // The outcome is pending from construction until a refresh settles it.
    EXPECT_EQ (service->fetchOutcome(), vyr::store_list::ProductListFetch::pending);

    service->runRefresh();
    EXPECT_EQ (service->fetchOutcome(), vyr::store_list::ProductListFetch::fetched);
    // The default base ends in a slash, and the address still has just one slash before
    // listCatalog.
    EXPECT_EQ (rig.fetcher.asked, (std::vector<std::string> { "https://fn.example/listCatalog" }));
    EXPECT_EQ (idsOf (service->getProducts()), (std::vector<juce::String> { "fresh", "other" }));
    EXPECT_EQ (service->getSource(), ProductListSource::network);
    EXPECT_TRUE (service->fetchedFromNetwork());
    EXPECT_TRUE (service->finished());
    // The cache receives the answer text exactly as it arrived, not a version rebuilt from the
    // parsed records.
    EXPECT_EQ (rig.store.list, rig.fetcher.answer);
    // cache published, network published plus one, finished
    EXPECT_EQ (service->generation(), 4u);
}

TEST (ProductListService, FallsBackAndNeverReplacesARealListWithNothing)
{
    struct Case
    {
        const char* what;
        std::optional<std::string> cache, answer;
        ProductListSource source;
        std::vector<juce::String> ids;
        juce::StringArray lines;
        vyr::store_list::ProductListFetch fetch; // what an empty store would say about it
    };
    using Fetch = vyr::store_list::ProductListFetch;
    // The first three rows differ only in the cache and all read as unreachable, because the
    // outcome describes the network request and not the list shown. The last two keep the cached
    // list although an answer came: a list without records reads as empty, and "{}" without
    // products as refused.
    const Case cases[] {
        { "no cache, no network", std::nullopt, std::nullopt, ProductListSource::fallback, { "bundled" }, {}, Fetch::unreachable },
        { "an empty cache", listOf ({}), std::nullopt, ProductListSource::fallback, { "bundled" }, { "vyr::store_list: ignored an empty cache" }, Fetch::unreachable },
        { "an unreadable cache", "{", std::nullopt, ProductListSource::fallback, { "bundled" }, { "vyr::store_list: ignored an unreadable cache" }, Fetch::unreachable },
        { "an empty answer", listOf ({ validRecord ("cached") }), listOf ({}), ProductListSource::cache, { "cached" }, { "vyr::store_list: ignored an empty list" }, Fetch::empty },
        { "a malformed answer", listOf ({ validRecord ("cached") }), "{}", ProductListSource::cache, { "cached" }, { "vyr::store_list: ignored a malformed list" }, Fetch::refused },
    };
    for (const auto& c : cases)
    {
        // A fresh rig for each row starts the log lines and the save count from nothing.
        CatalogueRig rig;
        rig.store.list = c.cache;
        rig.fetcher.answer = c.answer;
        auto service = rig.make();
        service->runRefresh();
        EXPECT_EQ (service->getSource(), c.source) << c.what;
        EXPECT_EQ (idsOf (service->getProducts()), c.ids) << c.what;
        EXPECT_EQ (rig.lines, c.lines) << c.what;
        EXPECT_FALSE (service->fetchedFromNetwork()) << c.what;
        EXPECT_TRUE (service->finished()) << c.what;
        // An empty or malformed answer must not overwrite the stored list, or the next start would
        // lose its usable cache.
        EXPECT_EQ (rig.store.saves, 0) << c.what;
        EXPECT_EQ (service->fetchOutcome(), c.fetch) << c.what;
    }
}

// Both a cache and an answer are planted here, so publishing "bundled" shows that neither was
// used.
TEST (ProductListService, FetchingOffReadsNoCacheAndAsksNothing)
{
    CatalogueRig rig;
    rig.store.list = listOf ({ validRecord ("cached") });
    rig.fetcher.answer = listOf ({ validRecord ("fresh") });
    auto service = rig.make (false);
    EXPECT_EQ (service->makeListCatalogUrl(), "");
    service->runRefresh();
    EXPECT_TRUE (rig.fetcher.asked.empty());
    EXPECT_EQ (service->getSource(), ProductListSource::fallback);
    EXPECT_EQ (idsOf (service->getProducts()), (std::vector<juce::String> { "bundled" }));
    EXPECT_EQ (service->fetchOutcome(), vyr::store_list::ProductListFetch::notAsked);

    // Without an address nothing is asked either, and the store says so.
    auto unaddressed = rig.make (true, "");
    unaddressed->runRefresh();
    EXPECT_EQ (unaddressed->fetchOutcome(), vyr::store_list::ProductListFetch::notAsked);

    EXPECT_EQ (rig.make (true, "")->makeListCatalogUrl(), "");
    // A base without a trailing slash gives the same address as one with it.
    EXPECT_EQ (rig.make (true, "https://fn.example")->makeListCatalogUrl(), "https://fn.example/listCatalog");
}

TEST (ProductListService, AStoreThatThrowsCountsAsNoCacheAndTheListIsStillShown)
{
    CatalogueRig rig;
    // Loading fails before the fetch and saving fails after it. Neither may end the refresh, or
    // the fresh list would not be published.
    rig.store.throws = true;
    rig.fetcher.answer = listOf ({ validRecord ("fresh") });
    auto service = rig.make();
    service->runRefresh();
    EXPECT_EQ (idsOf (service->getProducts()), (std::vector<juce::String> { "fresh" }));
    EXPECT_TRUE (service->fetchedFromNetwork());
}

// The exception from fetch() must not leave runRefresh(). The refresh still finishes with the
// fallback, and the outcome matches that of a fetch that returned nothing.
TEST (ProductListService, ARefreshEndedByAnExceptionReadsAsUnreachable)
{
    struct ThrowingFetcher final : vyr::store_list::IProductListFetcher
    {
        std::optional<std::string> fetch (std::string_view) override { throw std::runtime_error ("no socket"); }
    } fetcher;
    MemoryListStore store;
    ProductListService service (fetcher, store, "https://fn.example", listOf ({ validRecord ("bundled") }), true);
    service.runRefresh();
    EXPECT_TRUE (service.finished());
    EXPECT_EQ (idsOf (service.getProducts()), (std::vector<juce::String> { "bundled" }));
    EXPECT_EQ (service.fetchOutcome(), vyr::store_list::ProductListFetch::unreachable);
}

TEST (ProductListService, AStopBeforeTheRefreshPublishesNothing)
{
    CatalogueRig rig;
    rig.fetcher.answer = listOf ({ validRecord ("fresh") });
    auto service = rig.make();
    // The stop comes before the refresh, so even the fallback is not published and finished()
    // stays false. A caller that waits for finished() must allow for a stopped service.
    service->requestStop();
    service->runRefresh();
    EXPECT_TRUE (service->getProducts().empty());
    EXPECT_FALSE (service->finished());
    EXPECT_TRUE (rig.fetcher.asked.empty());
}
