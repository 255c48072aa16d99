/*
 * Turns the view-model's state into the flat list of rows that the library browser shows. A
 * rebuild clears the rows and takes one of three paths: an active match, an active filter, or the
 * whole tree, in which an open node's row is followed directly by its contents one level deeper.
 * Which nodes are open is looked up by the string from rowKey and not kept in the rows alone, so
 * it outlives each clear. The functions at the end change the expansion, filter or sort state and
 * then rebuild and notify, in that order.
 */
#include "ui/library/LibraryBrowserViewModel.h"

#include "library/SavedSearch.h"
#include "sampleproc/analysis/SampleAnalysis.h"

#include <algorithm>

namespace tulo::library
{
namespace
{
    // What the store is asked for under Vocals, and the class that also admits a record.
    const std::vector<juce::String>& vocalStoreKeywords()
    {
        // Both spellings of acapella are needed, since neither contains the other as a substring.
        static const std::vector<juce::String> keywords { "vocal", "vox", "acapella", "accapella", "adlib" };
        return keywords;
    }

    // Shared by the store query and namesVocal, so a record the query admits for its class is not
    // dropped again for its name.
    const juce::String vocalClass { "vocal" };

    /** The store's keyword search takes any substring; only names that the analysis's own vocal
        rule accepts stay (the word "vox", not "voxel"). */
    bool namesVocal (const LibraryStore::Record& record)
    {
        // The class settles it whatever the file is called; the name is tested only for records of
        // another class or none.
        if (record.sampleClass.has_value() && *record.sampleClass == vocalClass)
            return true;
        for (const auto& text : sampleAnalysis::nameCandidates (record.path))
            if (sampleAnalysis::matchKeyword (text, sampleAnalysis::vocalSubstrings(), sampleAnalysis::vocalWords()))
                return true;
        return false;
    }

    // Lets leaves leave out their children. The two bools are easy to swap: tonalOnly comes first,
    // then vocalRule.
    LibraryBrowserViewModel::BuiltInSmartCollection node (const char* id, const char* label, std::vector<juce::String> classes,
                                                          bool tonalOnly, bool vocalRule,
                                                          std::vector<LibraryBrowserViewModel::BuiltInSmartCollection> children = {})
    {
        return { id, label, std::move (classes), tonalOnly, vocalRule, std::move (children) };
    }
} // namespace

const std::vector<LibraryBrowserViewModel::BuiltInSmartCollection>& LibraryBrowserViewModel::builtInSmartCollections()
{
    // Nodes with no classes and neither flag set, such as "Drums", only group their children:
    // appendSmartGroupRows runs no query for them. Each id becomes the row's path before its
    // expansion key is taken, so it should stay unique and stable.
    static const std::vector<BuiltInSmartCollection> tree {
        node ("sc", "Smart Collections", {}, false, false,
              { node ("sc/drums", "Drums", {}, false, false,
                      { node ("sc/drums/kick", "Kicks", { "kick" }, false, false),
                        node ("sc/drums/hat", "Hihats", { "hat" }, false, false),
                        node ("sc/drums/snare", "Snares", { "snare" }, false, false),
                        node ("sc/drums/perc", "Percs", { "perc" }, false, false) }),
                node ("sc/melodic", "Melodic", {}, true, false),
                node ("sc/loops", "Loops", { "loop" }, false, false),
                node ("sc/vocals", "Vocals", {}, false, true) })
    };
    return tree;
}

void LibraryBrowserViewModel::rebuildRows()
{
    rows.clear();
    // A match wins over a filter, and either one replaces the whole tree and starts at depth 0.
    if (matchActive)
    {
        appendMatchRows (matchSeed, matchOptions, 0);
        return;
    }
    if (hasActiveFilter())
    {
        appendQueryRows (makeQuery(), 0);
        return;
    }

    // The result tells whether the node is open, so a closed one costs no query. From here on no
    // filter is active, which is why the tree's queries start from sortedQuery and add only their
    // own restriction.
    if (appendTreeRow (favorites, "Favorites", -1, 0))
    {
        auto query = sortedQuery();
        query.favoritesOnly = true;
        appendQueryRows (query, 1);
    }
    if (appendTreeRow (allSamples, "All Samples", -1, 0))
        appendQueryRows (sortedQuery(), 1);

    appendSmartGroupRows (builtInSmartCollections(), 0);
    // The result is ignored: the collections and saved searches below are listed whatever state
    // this header row has.
    appendTreeRow (collectionsHeader, "Collections", -1, 0);

    for (const auto& entry : collections)
    {
        if (appendTreeRow (collection, entry.name, entry.id, entry.memberCount))
        {
            auto query = sortedQuery();
            query.collectionId = entry.id;
            appendQueryRows (query, 1);
        }
    }

    for (const auto& entry : smartCollections)
    {
        // Saved searches share the collection kind, so isSavedSearch is what tells the two apart,
        // here and when LibraryContextMenus picks a menu.
        Row row;
        row.kind = collection;
        row.label = entry.name;
        row.expandable = true;
        row.id = entry.id;
        row.isSavedSearch = true;
        // The key is worked out from the row itself, so the fields that identify it must be filled
        // in first.
        row.expanded = isExpanded (rowKey (row));
        // Kept in a local because the row is moved into the list before the state is needed again.
        const bool open = row.expanded;
        rows.push_back (std::move (row));
        if (open)
            appendSavedSearchRows (entry);
    }

    appendFolderRows (folderTree, 0);
}

void LibraryBrowserViewModel::rebuildAndNotify()
{
    // Rebuilding comes first so that listeners find the new rows when they are told.
    rebuildRows();
    notifyListeners();
}

// Walks the tree depth first: a node's row, then its sub-groups, then its own samples. The
// descendants of a closed node are not visited at all.
void LibraryBrowserViewModel::appendSmartGroupRows (const std::vector<BuiltInSmartCollection>& nodes, int depth)
{
    for (const auto& entry : nodes)
    {
        Row row;
        row.kind = smartGroup;
        row.label = entry.label;
        row.path = entry.id;
        row.depth = depth;
        row.expandable = true;
        row.expanded = isExpanded (rowKey (row));
        const bool open = row.expanded;
        rows.push_back (std::move (row));
        if (! open)
            continue;

        appendSmartGroupRows (entry.children, depth + 1);
        if (entry.vocalRule)
        {
            appendVocalRows (depth + 1);
        }
        else if (entry.tonalOnly || ! entry.classes.empty())
        {
            // Either restriction is enough. "Melodic" has no classes and asks for tonal samples
            // only, while "Kicks" asks for the class "kick" with tonalOnly off.
            auto query = sortedQuery();
            query.classes = entry.classes;
            query.tonalOnly = entry.tonalOnly;
            appendQueryRows (query, depth + 1);
        }
    }
}

// Works in two stages: the store fetches broadly by keyword or class, then namesVocal drops the
// chance hits. The rows are built here, not through appendQueryRows, because that test needs each
// record in hand.
void LibraryBrowserViewModel::appendVocalRows (int depth)
{
    // Without a store the open group simply has nothing beneath it.
    if (store == nullptr)
        return;
    auto query = sortedQuery();
    query.keywords = vocalStoreKeywords();
    query.keywordClass = vocalClass;
    for (auto& record : store->queryRecords (query))
    {
        if (! namesVocal (record))
            continue;
        Row row;
        row.kind = sample;
        row.depth = depth;
        // The record is moved out of the result, so the name test has to come before this.
        row.record = std::move (record);
        rows.push_back (std::move (row));
    }
}

void LibraryBrowserViewModel::appendFolderRows (const std::vector<FolderNode>& nodes, int depth)
{
    for (const auto& entry : nodes)
    {
        Row row;
        row.kind = folder;
        row.label = entry.name;
        // Roots of the same folder name say where each one lies.
        const auto sameName = std::count_if (nodes.begin(), nodes.end(), [&entry] (const FolderNode& other)
                                             { return other.name == entry.name; });
        // The count includes the entry itself, so more than one means a namesake. Roots /a/Drums
        // and /b/Drums become "Drums (/a)" and "Drums (/b)"; for /Drums the parent comes out empty
        // and is shown as "/".
        if (depth == 0 && sameName > 1 && entry.folderPath.isNotEmpty())
        {
            const auto parent = entry.folderPath.upToLastOccurrenceOf ("/", false, false);
            row.label << " (" << (parent.isEmpty() ? juce::String ("/") : parent) << ")";
        }
        row.path = entry.path;
        row.folderPath = entry.folderPath;
        row.depth = depth;
        row.expandable = true;
        row.expanded = isExpanded (rowKey (row));
        const bool open = row.expanded;
        rows.push_back (std::move (row));
        if (! open)
            continue;

        // Sub-folders first, then the samples filed directly in this folder.
        appendFolderRows (entry.children, depth + 1);
        auto query = sortedQuery();
        // Limits the query to this very folder; samples in sub-folders appear under their own
        // rows. The path on disk narrows it further when the entry has one.
        query.folderExact = entry.path;
        if (entry.folderPath.isNotEmpty())
            query.folderPath = entry.folderPath;
        appendQueryRows (query, depth + 1);
    }
}

void LibraryBrowserViewModel::appendSavedSearchRows (const LibraryStore::SmartCollectionRow& entry)
{
    const auto saved = readSavedSearch (entry.queryJson);
    // A query that can't be read gets a message row, so the opened search does not look like one
    // without results.
    if (! saved.has_value())
    {
        appendMessageRow ("(invalid saved query)");
        return;
    }

    if (saved->kind == SavedSearch::Kind::Match)
    {
        if (store == nullptr)
            return;
        const auto seed = store->getRecord (saved->seedId);
        // The same id may now name another file: the saved hash tells.
        if (! seed.has_value() || (saved->seedHash.has_value() && seed->hash.has_value() && *saved->seedHash != *seed->hash))
        {
            appendMessageRow ("(seed no longer in library)");
            return;
        }
        // The cast relies on the preset's enumerators having the same numbers as the modes in
        // MatchOptions.
        MatchOptions options;
        options.mode = static_cast<int> (saved->preset);
        options.strictKey = saved->strictKey;
        options.includeLoops = saved->includeLoops;
        appendMatchRows (*seed, options, 1);
        return;
    }

    // A filter search follows the view's sort, not the one it was saved with.
    auto query = sortedQuery();
    query.search = saved->search;
    query.bpmMin = saved->bpmMin;
    query.bpmMax = saved->bpmMax;
    query.keyPc = saved->keyPc;
    query.keyMode = saved->keyMode;
    query.durMin = saved->durMin;
    query.durMax = saved->durMax;
    query.favoritesOnly = saved->favoritesOnly;
    appendQueryRows (query, 1);
}

void LibraryBrowserViewModel::toggleExpanded (const Row& row)
{
    // The key is taken before anything changes, because the rebuild clears the rows and the
    // argument may refer to one of them. An empty key marks a row that can't be opened.
    const auto key = rowKey (row);
    if (key.isEmpty())
        return;
    setExpanded (key, ! isExpanded (key));
    rebuildAndNotify();
}

void LibraryBrowserViewModel::setSearchText (const juce::String& text)
{
    if (text == searchText)
        return;
    searchText = text;
    rebuildAndNotify();
}

void LibraryBrowserViewModel::setBpmRange (std::optional<double> lower, std::optional<double> upper)
{
    // Two unset bounds compare equal, so clearing a range that is already clear does not rebuild.
    if (lower == bpmMin && upper == bpmMax)
        return;
    bpmMin = lower;
    bpmMax = upper;
    rebuildAndNotify();
}

void LibraryBrowserViewModel::setDurationRange (std::optional<double> lower, std::optional<double> upper)
{
    if (lower == durMin && upper == durMax)
        return;
    durMin = lower;
    durMax = upper;
    rebuildAndNotify();
}

void LibraryBrowserViewModel::setKeyFilter (std::optional<int> pitchClass, std::optional<int> mode)
{
    if (pitchClass == keyPc && mode == keyMode)
        return;
    keyPc = pitchClass;
    keyMode = mode;
    rebuildAndNotify();
}

// Repeated calls for one field go through three states: ascending, descending, then back to the
// default order. Field 2 gives 2 ascending, 2 descending, then field 0 with sortExplicit off; a
// different field starts again at ascending.
void LibraryBrowserViewModel::cycleSort (int field)
{
    if (! sortExplicit || field != sortField)
    {
        sortField = field;
        sortDescending = false;
        sortExplicit = true;
    }
    else if (! sortDescending)
    {
        sortDescending = true;
    }
    else
    {
        // Field 0 is also a column of its own, so sortExplicit is what separates the default order
        // from a chosen sort by it.
        sortField = 0;
        sortDescending = false;
        sortExplicit = false;
    }
    rebuildAndNotify();
}
} // namespace tulo::library
