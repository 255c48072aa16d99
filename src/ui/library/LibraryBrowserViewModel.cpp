/*
 * Turns the store's contents into the lists, folder tree, queries and display texts of the library
 * panel. Each reload replaces a list whole, and refreshFolders then prunes the opened rows against
 * the folders, collections and saved searches now held, so it has to run after the other two lists
 * are read. Open state is a set of string keys made by rowKey, kept apart from the rows, so it
 * outlives a rebuild of the row list. Nothing in these methods calls notifyListeners; the caller
 * decides when the listeners hear of a change.
 */
#include "ui/library/LibraryBrowserViewModel.h"

#include "sampleproc/analysis/MusicAnalysis.h"

#include <algorithm>
#include <cmath>

namespace tulo::library
{
LibraryBrowserViewModel::LibraryBrowserViewModel (LibraryStore* libraryStore) : store (libraryStore) {}

void LibraryBrowserViewModel::addListener (Listener* listener)
{
    // Null and repeated listeners are dropped, so a listener is called once per round and one
    // removal is enough.
    if (listener != nullptr && std::find (listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back (listener);
}

void LibraryBrowserViewModel::removeListener (Listener* listener)
{
    listeners.erase (std::remove (listeners.begin(), listeners.end(), listener), listeners.end());
}

void LibraryBrowserViewModel::notifyListeners()
{
    // A copy: a listener may add or remove listeners from inside its callback.
    const auto copy = listeners;
    // A listener removed by an earlier callback is still in the copy and is called this round, so
    // it has to outlive the round. One that is added waits for the next.
    for (auto* listener : copy)
        if (listener != nullptr)
            listener->libraryViewChanged();
}

void LibraryBrowserViewModel::reloadAll()
{
    // Folders go last because refreshFolders checks the opened keys against the two lists read
    // here; against older lists it would keep keys of deleted entries.
    reloadCollections();
    reloadSmartCollections();
    refreshFolders();
}

void LibraryBrowserViewModel::reloadCollections()
{
    collections = store != nullptr ? store->listCollections() : std::vector<LibraryStore::CollectionInfo> {};
}

void LibraryBrowserViewModel::reloadSmartCollections()
{
    smartCollections = store != nullptr ? store->listSmartCollections() : std::vector<LibraryStore::SmartCollectionRow> {};
}

namespace
{
    /** What opens a folder row: its folder on disk, or its tag when it lies in no root. */
    juce::String folderOpenKey (const juce::String& tag, const juce::String& folderPath)
    {
        // The disk path wins because tags can repeat: roots at /a/Drums and /b/Drums get two keys,
        // where the tag alone would give "f:Drums" for both and open them together.
        return "f:" + (folderPath.isNotEmpty() ? folderPath : tag);
    }

    // Gathers the keys of the whole tree, depth first, through the same function rowKey uses, so
    // the pruning compares like with like.
    void collectKeys (const std::vector<LibraryBrowserViewModel::FolderNode>& nodes, std::set<juce::String>& keys)
    {
        for (const auto& node : nodes)
        {
            keys.insert (folderOpenKey (node.path, node.folderPath));
            collectKeys (node.children, keys);
        }
    }

    void sortLevel (std::vector<LibraryBrowserViewModel::FolderNode>& nodes)
    {
        std::sort (nodes.begin(), nodes.end(), [] (const auto& a, const auto& b)
                   {
            // "Kits" and "kits" tie here and are told apart by the exact comparison. Same-named
            // roots tie twice and fall to the disk path, which fixes their order although
            // std::sort is not stable.
            const auto folded = a.name.compareIgnoreCase (b.name);
            if (folded != 0)
                return folded < 0;
            const auto exact = a.name.compare (b.name);
            return exact != 0 ? exact < 0 : a.folderPath.compare (b.folderPath) < 0; });
        for (auto& node : nodes)
            sortLevel (node.children);
    }

    /** The remainder of a key after its prefix, as a 64-bit id; empty when it is not one. */
    std::optional<int64_t> idAfter (const juce::String& key, int prefixLength)
    {
        const auto text = key.substring (prefixLength);
        // "c:12" with a prefix length of 2 gives 12, and a leading minus is accepted. "c:" and
        // "c:1x" give nothing, which refreshFolders treats as an entry that is gone.
        if (text.isEmpty() || ! text.trimCharactersAtStart ("-").containsOnly ("0123456789"))
            return std::nullopt;
        return text.getLargeIntValue();
    }
} // namespace

void LibraryBrowserViewModel::refreshFolders()
{
    folderTree = buildFolderTree (store != nullptr ? store->listFolderTags() : std::vector<LibraryStore::FolderTagRow> {});

    std::set<juce::String> folderKeys;
    collectKeys (folderTree, folderKeys);
    std::set<int64_t> collectionIds;
    for (const auto& entry : collections)
        collectionIds.insert (entry.id);
    std::set<int64_t> savedSearchIds;
    for (const auto& entry : smartCollections)
        savedSearchIds.insert (entry.id);

    // Keys with other prefixes, such as "fav", "all", "mg:" and "b:", name no stored entry and are
    // kept. The key is a reference into the set, so it must not be read after the erase.
    for (auto it = expandedKeys.begin(); it != expandedKeys.end();)
    {
        const auto& key = *it;
        bool gone = false;
        if (key.startsWith ("f:"))
            gone = folderKeys.count (key) == 0;
        else if (key.startsWith ("c:"))
        {
            const auto id = idAfter (key, 2);
            gone = ! id.has_value() || collectionIds.count (*id) == 0;
        }
        else if (key.startsWith ("s:"))
        {
            const auto id = idAfter (key, 2);
            gone = ! id.has_value() || savedSearchIds.count (*id) == 0;
        }
        it = gone ? expandedKeys.erase (it) : std::next (it);
    }
}

// Walks each tag from the top and adds the nodes that are missing. Tag "Drums/Kicks" with root
// path "/a/Drums" gives a node Drums at "/a/Drums" and under it Kicks, with path "Drums/Kicks" and
// disk folder "/a/Drums/Kicks".
std::vector<LibraryBrowserViewModel::FolderNode> LibraryBrowserViewModel::buildFolderTree (const std::vector<LibraryStore::FolderTagRow>& folderTags)
{
    std::vector<FolderNode> top;
    for (const auto& entry : folderTags)
    {
        auto* level = &top;
        juce::String running;
        auto onDisk = entry.rootPath;
        for (const auto& component : juce::StringArray::fromTokens (entry.tag, "/", ""))
        {
            if (component.isEmpty())
                continue;
            // The top level is the root itself; below it the folders follow the tag.
            const auto isTop = running.isEmpty();
            running = isTop ? component : running + "/" + component;
            if (! isTop && onDisk.isNotEmpty())
                onDisk += "/" + component;
            // Name and disk folder must both agree. Folders outside a root have an empty disk
            // folder and so merge by name alone.
            auto found = std::find_if (level->begin(), level->end(), [&] (const FolderNode& node)
                                       { return node.name == component && node.folderPath == onDisk; });
            if (found == level->end())
            {
                // The insertion may move the nodes of this level, so the iterator is taken again
                // before its children are entered.
                level->push_back ({ component, running, {}, onDisk });
                found = std::prev (level->end());
            }
            level = &found->children;
        }
    }
    sortLevel (top);
    return top;
}

LibraryStore::Query LibraryBrowserViewModel::makeQuery() const
{
    auto query = sortedQuery();
    query.search = searchText;
    query.bpmMin = bpmMin;
    query.bpmMax = bpmMax;
    query.keyPc = keyPc;
    query.keyMode = keyMode;
    query.durMin = durMin;
    query.durMax = durMax;
    query.favoritesOnly = favoritesOnly;
    return query;
}

LibraryStore::Query LibraryBrowserViewModel::sortedQuery() const
{
    LibraryStore::Query query;
    // The view writes sortField directly, so it is held to 0 to 4 before the cast: 9 becomes 4.
    query.sortField = static_cast<LibraryStore::Query::SortField> (std::clamp (sortField, 0, 4));
    query.sortDesc = sortDescending;
    return query;
}

// A search made only of blanks counts as no filter.
bool LibraryBrowserViewModel::hasActiveFilter() const
{
    // The key mode alone does not count: the view sets pitch class and mode together.
    return searchText.trim().isNotEmpty() || bpmMin.has_value() || bpmMax.has_value() || keyPc.has_value()
           || durMin.has_value() || durMax.has_value() || favoritesOnly;
}

juce::String LibraryBrowserViewModel::rowKey (const Row& row)
{
    // Tested before the kind so that ids cannot clash: saved search 3 is "s:3", collection 3 is
    // "c:3".
    if (row.isSavedSearch)
        return "s:" + juce::String (row.id);
    switch (row.kind)
    {
        case favorites: return "fav";
        case allSamples: return "all";
        case collection: return "c:" + juce::String (row.id);
        case folder: return folderOpenKey (row.path, row.folderPath);
        case matchGroup: return "mg:" + row.path;
        case smartGroup: return "b:" + row.path;
        case collectionsHeader:
        case sample: break;
    }
    // Headers and samples have no key. isExpanded reads an empty key as closed and setExpanded
    // ignores it.
    return {};
}

bool LibraryBrowserViewModel::isExpanded (const juce::String& key) const
{
    return key.isNotEmpty() && expandedKeys.count (key) > 0;
}

void LibraryBrowserViewModel::setExpanded (const juce::String& key, bool open)
{
    if (key.isEmpty())
        return;
    if (open)
        expandedKeys.insert (key);
    else
        expandedKeys.erase (key);
}

bool LibraryBrowserViewModel::appendTreeRow (RowKind kind, const juce::String& label, int64_t id, int count)
{
    Row row;
    row.kind = kind;
    row.label = label;
    row.expandable = kind != collectionsHeader;
    row.id = id;
    row.count = count;
    // The key is built from the kind and id, so both must be set before this.
    row.expanded = isExpanded (rowKey (row));
    rows.push_back (std::move (row));
    // Read from the stored row because the local one has been moved from. The result tells the
    // caller whether the row is open.
    return rows.back().expanded;
}

void LibraryBrowserViewModel::appendQueryRows (const LibraryStore::Query& query, int depth)
{
    if (store == nullptr)
        return;
    // The ids in the listing's order now, each record as its row is first shown.
    rows.setStore (store);
    rows.appendSamples (store->querySampleIds (query), depth);
}

void LibraryBrowserViewModel::appendMessageRow (const juce::String& message)
{
    Row row;
    row.kind = sample;
    row.label = message;
    row.depth = 1;
    // The row shares its kind with real samples, so code that works on records has to test this
    // flag, as patchSampleRows does.
    row.isMessage = true;
    rows.push_back (std::move (row));
}

LibraryBrowserViewModel::SampleDisplay LibraryBrowserViewModel::displayInfo (const LibraryStore::Record& record)
{
    SampleDisplay display;
    display.name = record.name;
    // nearbyint rounds halves to even in the default rounding mode.
    display.bpmText = record.bpm.has_value() ? juce::String (static_cast<juce::int64> (std::nearbyint (*record.bpm))) : juce::String ("-");

    // A key is shown only for a record marked tonal; with the mark missing or 0 the text is "-"
    // even when a pitch class is stored.
    const bool tonal = record.tonal.has_value() && *record.tonal != 0;
    display.keyText = record.keyPc.has_value() && tonal ? musicalKey::pitchClassName (*record.keyPc, record.keyMode.value_or (0) == 1) : juce::String ("-");

    if (record.durationSeconds.has_value() && std::isfinite (*record.durationSeconds))
    {
        // Rounded before it is split, so 59.7 seconds becomes 60 and reads "1:00" rather than
        // "0:60". Negative lengths count as 0.
        const auto seconds = static_cast<juce::int64> (std::nearbyint (std::max (0.0, *record.durationSeconds)));
        display.lengthText = juce::String (seconds / 60) + ":" + juce::String (seconds % 60).paddedLeft ('0', 2);
    }
    else
    {
        display.lengthText = "-";
    }

    display.pending = record.analysisStatus != "done";
    display.classText = record.sampleClass.value_or (juce::String());
    // A class without a confidence value is not marked as low.
    display.lowConfidence = record.classConfidence.has_value() && *record.classConfidence < 0.35;
    return display;
}

std::optional<double> LibraryBrowserViewModel::parseBpmText (const juce::String& text)
{
    auto cleaned = text.trim().toLowerCase();
    if (cleaned.endsWith ("bpm"))
        cleaned = cleaned.dropLastCharacters (3).trim();
    if (cleaned.isEmpty() || ! cleaned.containsOnly ("0123456789.,"))
        return std::nullopt;
    // "128,5 BPM" becomes 128.5. "1,250.5" ends up with two points and is refused by the next
    // test, as a comma is never taken as a thousands separator.
    cleaned = cleaned.replaceCharacter (',', '.');
    if (cleaned.indexOfChar ('.') != cleaned.lastIndexOfChar ('.'))
        return std::nullopt;
    const auto value = cleaned.getDoubleValue();
    if (value < 20.0 || value > 999.0)
        return std::nullopt;
    return value;
}

const std::vector<std::pair<juce::String, juce::String>>& LibraryBrowserViewModel::classLabels()
{
    // Built on the first call and kept for the whole run, so the returned reference stays valid.
    static const std::vector<std::pair<juce::String, juce::String>> labels {
        { "kick", "Kick" }, { "snare", "Snare" }, { "hat", "Hihat" }, { "perc", "Perc" }, { "loop", "Loop" }, { "vocal", "Vocal" }, { "tonal", "Tonal" }, { "one-shot", "One-shot" }
    };
    return labels;
}
} // namespace tulo::library
