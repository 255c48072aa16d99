#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <mutex>
#include <vector>

namespace vyr::store_list
{
/** One catalogue entry as the store panel shows it. */
struct Product
{
    juce::String id, name, description, link, iconPath;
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
