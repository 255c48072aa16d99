#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <unordered_map>
#include <utility>

namespace tulo
{
/** A map from 64-bit ids to values that drops the least recently used entry past its
    capacity. Every operation is constant time on average: one hash lookup and a few list
    link changes. */
template <typename Value>
class LruCache
{
public:
    explicit LruCache (size_t maximum) : capacity (maximum) {}

    /** Inserts or replaces; either way the entry counts as used. */
    void put (int64_t id, Value value)
    {
        if (auto found = entries.find (id); found != entries.end())
        {
            found->second.value = std::move (value);
            use (found->second);
            return;
        }
        order.push_front (id);
        entries.emplace (id, Entry { std::move (value), order.begin() });
        while (entries.size() > capacity && ! order.empty())
        {
            entries.erase (order.back());
            order.pop_back();
        }
    }

    /** Null when absent; a hit counts as a use. */
    Value* find (int64_t id)
    {
        auto found = entries.find (id);
        if (found == entries.end())
            return nullptr;
        use (found->second);
        return &found->second.value;
    }

    /** Membership without counting as a use. */
    bool has (int64_t id) const { return entries.count (id) > 0; }

    void erase (int64_t id)
    {
        if (auto found = entries.find (id); found != entries.end())
        {
            order.erase (found->second.position);
            entries.erase (found);
        }
    }

    void clear()
    {
        entries.clear();
        order.clear();
    }

    size_t size() const noexcept { return entries.size(); }

private:
    struct Entry
    {
        Value value;
        typename std::list<int64_t>::iterator position;
    };

    void use (Entry& entry)
    {
        order.splice (order.begin(), order, entry.position);
        entry.position = order.begin();
    }

    size_t capacity;
    // Most recently used first.
    std::list<int64_t> order;
    std::unordered_map<int64_t, Entry> entries;
};
} // namespace tulo
