/*
 * Keeps the rows beside a parallel list of unread flags and a count of the flags set. Appended
 * samples start unread, indexing one reads its whole page from the store, and walking the list
 * reads all that is left. Each change must keep both lists the same length and the count in step.
 */
#include "ui/library/LibraryRowList.h"

#include <algorithm>
#include <unordered_map>

namespace tulo::library
{
LibraryRowList& LibraryRowList::operator= (std::initializer_list<Row> given)
{
    rows.assign (given);
    unread.assign (rows.size(), 0);
    unreadCount = 0;
    return *this;
}

void LibraryRowList::clear()
{
    rows.clear();
    unread.clear();
    unreadCount = 0;
}

void LibraryRowList::reserve (size_t count)
{
    rows.reserve (count);
    unread.reserve (count);
}

void LibraryRowList::push_back (Row row)
{
    rows.push_back (std::move (row));
    // A row pushed whole counts as read, so the store is never asked for its record.
    unread.push_back (0);
}

void LibraryRowList::appendSamples (const std::vector<int64_t>& ids, int depth)
{
    reserve (rows.size() + ids.size());
    for (const auto id : ids)
    {
        Row row;
        row.kind = Row::sample;
        row.depth = depth;
        row.record.id = id;
        rows.push_back (std::move (row));
        unread.push_back (1);
    }
    unreadCount += ids.size();
}

LibraryRowList::Row& LibraryRowList::operator[] (size_t index)
{
    if (unread[index] != 0)
        readPageOf (index);
    return rows[index];
}

const LibraryRowList::Row& LibraryRowList::operator[] (size_t index) const
{
    if (unread[index] != 0)
        readPageOf (index);
    return rows[index];
}

LibraryRowList::iterator LibraryRowList::begin()
{
    // Reading fills records in place and resizes neither list, so iterators already handed out
    // stay valid.
    readAll();
    return rows.begin();
}

LibraryRowList::iterator LibraryRowList::end()
{
    readAll();
    return rows.end();
}

LibraryRowList::const_iterator LibraryRowList::begin() const
{
    readAll();
    return rows.cbegin();
}

LibraryRowList::const_iterator LibraryRowList::end() const
{
    readAll();
    return rows.cend();
}

void LibraryRowList::readAll() const
{
    for (size_t index = 0; unreadCount > 0 && index < rows.size(); index += pageRows)
        readPageOf (index);
}

void LibraryRowList::readPageOf (size_t index) const
{
    // Pages start at multiples of 64: in a list of 150 rows, index 130 reads rows 128 to 149.
    const auto first = index - index % pageRows;
    const auto last = std::min (first + pageRows, rows.size());
    std::vector<int64_t> ids;
    std::unordered_map<int64_t, std::vector<size_t>> slots;
    for (auto at = first; at < last; ++at)
    {
        if (unread[at] == 0)
            continue;
        // Cleared before the store is asked, so a record that is not found is not looked up again
        // on every access. The same holds with no store set, so the store has to be set before the
        // first read.
        unread[at] = 0;
        --unreadCount;
        const auto id = rows[at].record.id;
        // An id listed twice in a page is asked for once, and its record is copied to each of its
        // rows.
        auto& places = slots[id];
        if (places.empty())
            ids.push_back (id);
        places.push_back (at);
    }
    if (ids.empty() || store == nullptr)
        return;

    // A sample removed since the listing keeps its id alone until the next rebuild.
    for (auto& record : store->getRecords (ids))
    {
        const auto found = slots.find (record.id);
        if (found == slots.end())
            continue;
        for (const auto at : found->second)
            rows[at].record = record;
    }
}
} // namespace tulo::library
