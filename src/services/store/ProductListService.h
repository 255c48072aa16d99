#pragma once

#include "services/transport/RefreshThread.h"
#include "services/transport/ServiceTransport.h"

#include <juce_core/juce_core.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vyr::store_list
{
enum class ProductKind : juce::int32
{
    plugin = 0,
    app = 1,
    samplePack = 2
};

struct MobileListing
{
    juce::String displayPrice, storeUrl, playStoreUrl, platformLabel;
};

/** One catalogue record; a string whose key was absent is empty. */
struct ProductRecord
{
    juce::String productId, name, sku;
    ProductKind kind = ProductKind::plugin;
    bool comingSoon = false;
    juce::String availability, currency;
    std::optional<juce::int64> price; // minor units of the currency
    juce::String description, iconUrl, desktopPlatformLabel, desktopStoreUrl;
    MobileListing mobile;
};

/** Where the published list came from. */
enum class ProductListSource : juce::int32
{
    none = 0,
    fallback = 1,
    cache = 2,
    network = 3
};

/** How the refresh's own fetch of the list ended, so that an empty store can say why. */
enum class ProductListFetch : juce::int32
{
    pending = 0, // the refresh has not come to the service's answer yet
    notAsked = 1, // fetching is off or no address is set
    unreachable = 2, // no answer: offline, timed out, or an HTTP error
    refused = 3, // the answer was not a product list
    empty = 4, // the answer was a list without products
    fetched = 5 // the answer was published
};

/** The last good product list. */
class IProductListStore
{
public:
    virtual ~IProductListStore() = default;
    virtual std::optional<std::string> loadList() = 0;
    virtual void saveList (std::string_view text) = 0;
};

inline constexpr std::size_t productListByteCap = 262144;

juce::File productsCacheFile (const juce::File& folder, std::string_view storeId);

/** Keeps the list in "products-<id>.json" in the folder; an empty text is never saved, so a
    blank answer cannot erase the last good list. An unusable store id reads and writes nothing. */
class JuceProductListStore final : public IProductListStore
{
public:
    JuceProductListStore (juce::File folder, std::string storeId);

    std::optional<std::string> loadList() override;
    void saveList (std::string_view text) override;

private:
    juce::File folder;
    std::string storeId;
    bool usable;
};

/** 1 to 768 bytes of A-Z, a-z, 0-9, "-" and "_". */
bool isCatalogId (std::string_view text);
/** "https://" or "http://", then a byte other than "#", "/" or "?", every byte from 0x21 to 0x7E. */
bool isLinkUrl (std::string_view text);
bool isNonEmptyString (const nlohmann::json& value);
bool isIntegerAtLeast (const nlohmann::json& value, juce::int64 bound);
bool isStringOneOf (const nlohmann::json& value, std::initializer_list<std::string_view> texts);
bool isArrayOfNonEmptyStrings (const nlohmann::json& value);
/** The member's text when it is a string, otherwise empty. */
juce::String stringOrEmpty (const nlohmann::json& object, const char* key);

/** The record when it passes every rule of the record table; keys the table does not name are
    skipped, so a catalogue that gains a field keeps its products. */
std::optional<ProductRecord> parseProductRecord (const nlohmann::json& value);

using LogSink = std::function<void (const juce::String&)>;

/** The valid records in document order, the first of two equal ids kept, the rest logged.
    Nothing when the text is not a product list. */
std::optional<std::vector<ProductRecord>> parseProductList (std::string_view text, const LogSink& log);

/** The maker's catalogue: the cached or the program's own list at once, then the service's.

    The owner starts one refresh thread (`startRefresh`, at most once) and stops it before it
    goes (`stop`, also run by the destructor). Readers poll `generation` and copy the list. Any
    thread unless noted. */
class ProductListService
{
public:
    ProductListService (IProductListFetcher& fetcher,
                        IProductListStore& store,
                        std::string functionsBase,
                        std::string fallbackListJson,
                        bool fetchEnabled,
                        LogSink log = {});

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

    /** The cache or the fallback list first, then the service's list when valid and not empty. */
    void refresh();

    /** base + "/listCatalog", trailing slashes dropped; empty when fetching is off or the base
        is empty. */
    std::string makeListCatalogUrl() const;

    /** Publishes the list (taken over) with its source and raises the generation. */
    void setProducts (std::vector<ProductRecord> products, ProductListSource source);

    std::vector<ProductRecord> getProducts() const;
    ProductListSource getSource() const;

    juce::uint64 generation() const noexcept { return refresher.generation(); }
    bool finished() const noexcept { return refresher.finished(); }
    bool fetchedFromNetwork() const noexcept { return fetchedFlag.load (std::memory_order_acquire); }
    bool started() const noexcept { return refresher.started(); }

    /** How the fetch ended; set before the generation that follows it is raised. A refresh
        that ended by an exception got no list: it reads as unreachable once finished. */
    ProductListFetch fetchOutcome() const noexcept;

private:
    void log (const juce::String& line) const;
    void raiseGeneration() noexcept { refresher.raiseGeneration(); }
    bool stopping() const noexcept { return refresher.stopping(); }

    IProductListFetcher& fetcher;
    IProductListStore& store;
    const std::string functionsBase;
    const std::string fallbackListJson;
    const bool fetchEnabled;
    const LogSink logSink;

    mutable std::mutex productsMutex;
    std::vector<ProductRecord> products;
    ProductListSource source = ProductListSource::none;

    std::atomic<bool> fetchedFlag { false };
    std::atomic<ProductListFetch> outcome { ProductListFetch::pending };
    // Last, so that its thread is joined before anything it uses goes.
    RefreshThread refresher { [this]
                              { refresh(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProductListService)
};
} // namespace vyr::store_list
