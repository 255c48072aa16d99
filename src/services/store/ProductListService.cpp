#include "ProductListService.h"

namespace vyr::store_list
{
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
