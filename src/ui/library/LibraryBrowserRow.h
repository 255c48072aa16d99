#pragma once

#include "library/LibraryStore.h"

#include <juce_core/juce_core.h>

#include <cstdint>

namespace tulo::library
{
/** One line of the library panel's flat list: a tree row, a message, or a sample with its
    record. */
struct LibraryBrowserRow
{
    enum Kind : int
    {
        favorites = 0,
        allSamples = 1,
        collectionsHeader = 2,
        collection = 3,
        folder = 4,
        matchGroup = 5,
        smartGroup = 6,
        sample = 7
    };

    Kind kind = sample;
    juce::String label;
    int depth = 0;
    bool expandable = false;
    bool expanded = false;
    int64_t id = -1;
    juce::String path;
    int count = 0;
    LibraryStore::Record record;
    bool isSavedSearch = false;
    bool isMessage = false;
    /** A folder row's folder on disk; empty for a tag that lies in no library root. */
    juce::String folderPath;
};
} // namespace tulo::library
