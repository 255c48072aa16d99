#include "ProductListService.h"

#include "services/transport/ServiceTransport.h"

namespace vyr::store_list
{
juce::File productsCacheFile (const juce::File& folder, std::string_view storeId)
{
    return folder.getChildFile ("products-" + juce::String (std::string (storeId)) + ".json");
}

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
    if (usable && ! text.empty() && text.size() <= productListByteCap)
        replaceServiceFile (productsCacheFile (folder, storeId), text);
}

void ProductListService::setProducts (std::vector<Product> products)
{
    {
        const std::lock_guard<std::mutex> guard (lock);
        list = std::move (products);
    }
    changeValue.fetch_add (1, std::memory_order_acq_rel);
}

std::vector<Product> ProductListService::getProducts() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return list;
}
} // namespace vyr::store_list
