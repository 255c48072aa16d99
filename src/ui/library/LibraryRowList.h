#pragma once

#include "library/LibraryStore.h"
#include "ui/library/LibraryBrowserRow.h"

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace tulo::library
{
/** The library panel's flat list of rows. A listing's sample rows hold their id, kind and
    depth from the start; the rest of each record is read from the store a page at a time
    when a row of that page is first asked for, so a list of 20,000 samples reads only the
    rows it shows. Every other access returns the same rows a full read would have given.

    Message thread only, like the view model that owns it. */
class LibraryRowList
{
public:
    using Row = LibraryBrowserRow;
    using iterator = std::vector<Row>::iterator;
    using const_iterator = std::vector<Row>::const_iterator;

    /** Rows whose records are read together. */
    static constexpr size_t pageRows = 64;

    LibraryRowList() = default;
    LibraryRowList& operator= (std::initializer_list<Row> given);

    /** The store the records of id-only rows are read from; null leaves them as they are. */
    void setStore (const LibraryStore* source) noexcept { store = source; }

    size_t size() const noexcept { return rows.size(); }
    bool empty() const noexcept { return rows.empty(); }
    void clear();
    void reserve (size_t count);
    void push_back (Row row);
    /** One sample row per id at `depth`, in the given order; their records are read when a
        row of their page is first asked for. */
    void appendSamples (const std::vector<int64_t>& ids, int depth);

    /** The whole row: its record is read first when it is still to come. */
    Row& operator[] (size_t index);
    const Row& operator[] (size_t index) const;
    Row& front() { return (*this)[0]; }
    Row& back() { return (*this)[rows.size() - 1]; }
    const Row& front() const { return (*this)[0]; }
    const Row& back() const { return (*this)[rows.size() - 1]; }
    /** Walking the whole list reads every record still to come. */
    iterator begin();
    iterator end();
    const_iterator begin() const;
    const_iterator end() const;

    /** The row as it stands without reading its record: its kind, depth, message flag and
        `record.id` are always right, the record's other fields only once it was read. */
    const Row& peek (size_t index) const { return rows[index]; }
    /** Whether the row's record was read (or never had to be). */
    bool isRead (size_t index) const noexcept { return unread.empty() || unread[index] == 0; }

private:
    void readPageOf (size_t index) const;
    void readAll() const;

    const LibraryStore* store = nullptr;
    // Filled in as pages are read: the view model's accessors are const for the panel.
    mutable std::vector<Row> rows;
    // One flag per row, 1 while its record is still to be read; empty when none is.
    mutable std::vector<uint8_t> unread;
    mutable size_t unreadCount = 0;
};
} // namespace tulo::library
