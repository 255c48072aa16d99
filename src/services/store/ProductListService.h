#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vyr::store_list
{
/** One catalogue entry as the store panel shows it. */
struct Product
{
    juce::String id, name, description, link, iconPath;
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

/** The product catalogue: a list read under the service's lock and a change value that
    differs after every update. Any thread. */
class ProductListService
{
public:
    ProductListService() = default;

    void setProducts (std::vector<Product> products);
    std::vector<Product> getProducts() const;
    juce::uint64 getChangeValue() const noexcept { return changeValue.load (std::memory_order_acquire); }

private:
    mutable std::mutex lock;
    std::vector<Product> list;
    std::atomic<juce::uint64> changeValue { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProductListService)
};
} // namespace vyr::store_list
