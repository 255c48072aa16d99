/*
 * Sorts rows by key hash at construction so that a lookup can binary-search integers; both sides
 * must hash through hashKey, or the search would land in the wrong place.
 */
#include "engine/cache/SampleTable.h"

#include <algorithm>

namespace tulo
{
std::uint64_t SampleTable::hashKey (std::string_view key) noexcept
{
    std::uint64_t hash = 14695981039346656037ull;
    for (const auto byte : key)
    {
        hash ^= static_cast<unsigned char> (byte);
        hash *= 1099511628211ull;
    }
    return hash;
}

SampleTable::SampleTable (std::vector<Row> newRows)
    : rows (std::move (newRows))
{
    for (auto& row : rows)
        row.hash = hashKey (row.key);

    std::sort (rows.begin(), rows.end(), [] (const Row& a, const Row& b)
               { return a.hash != b.hash ? a.hash < b.hash : a.key < b.key; });
}

CachedSample SampleTable::find (std::string_view key) const noexcept
{
    const auto hash = hashKey (key);
    auto it = std::lower_bound (rows.begin(), rows.end(), hash, [] (const Row& row, std::uint64_t value)
                                { return row.hash < value; });

    // Different keys can share a hash, and the sort leaves such rows side by side, so the walk
    // compares full bytes until the hash changes.
    for (; it != rows.end() && it->hash == hash; ++it)
        if (std::string_view (it->key) == key)
            return { it->buffer, it->rate };

    return {};
}
} // namespace tulo
