#pragma once

#include "library/ILibraryWriter.h"
#include "library/LibraryStore.h"
#include "library/MatchOptions.h"
#include "ui/library/LibraryBrowserRow.h"
#include "ui/library/LibraryRowList.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace tulo::library
{
/** The state of the sample library panel without its widgets: search, filters, sort, sound
    match, the lists read from the store, the opened rows and the one flat list the panel
    paints. The view reads and sets the members directly.

    Message thread only. Reads of the store run here; every write is a job handed to `writer`,
    which runs it on the library's writing thread. */
class LibraryBrowserViewModel
{
public:
    /** One folder of the tree: `path` is its folder tag, `folderPath` the folder on disk when
        it lies in a library root (empty otherwise), which tells same-named roots apart. */
    struct FolderNode
    {
        juce::String name;
        juce::String path;
        std::vector<FolderNode> children;
        juce::String folderPath;
    };

    using Row = LibraryBrowserRow;
    using RowKind = Row::Kind;
    using enum LibraryBrowserRow::Kind;

    struct SampleDisplay
    {
        juce::String name;
        juce::String bpmText;
        juce::String keyText;
        juce::String lengthText;
        bool pending = false;
        juce::String classText;
        bool lowConfidence = false;
    };

    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void libraryViewChanged() = 0;
    };

    /** Mode 0 matching drums, 1 key-compatible, 2 (and anything else) similar sounds. */
    struct MatchOptions
    {
        int mode = 2;
        bool strictKey = false;
        bool includeLoops = false;
    };

    struct BuiltInSmartCollection
    {
        juce::String id;
        juce::String label;
        std::vector<juce::String> classes;
        bool tonalOnly = false;
        bool vocalRule = false;
        std::vector<BuiltInSmartCollection> children;
    };

    using Done = std::function<void()>;

    /** The store may be null (the plug-in): the lists stay empty and nothing opens. */
    explicit LibraryBrowserViewModel (LibraryStore* libraryStore);

    LibraryStore* store = nullptr;
    juce::String searchText;
    std::optional<double> bpmMin;
    std::optional<double> bpmMax;
    std::optional<int> keyPc;
    std::optional<int> keyMode;
    std::optional<double> durMin;
    std::optional<double> durMax;
    bool favoritesOnly = false;
    int sortField = 0;
    bool sortDescending = false;
    bool sortExplicit = false;
    bool filtersVisible = false;
    ILibraryWriter* writer = nullptr;
    std::vector<LibraryStore::CollectionInfo> collections;
    std::vector<FolderNode> folderTree;
    std::set<juce::String> expandedKeys;
    LibraryStore::Record matchSeed;
    bool matchActive = false;
    MatchOptions matchOptions;
    std::vector<LibraryStore::SmartCollectionRow> smartCollections;
    /** The flat list the panel paints; a listing's records are read as their rows are shown. */
    LibraryRowList rows;
    std::vector<Listener*> listeners;

    // Listeners and lists.
    void addListener (Listener* listener);
    void removeListener (Listener* listener);
    void notifyListeners();
    /** Collections, saved searches, then folders; the caller rebuilds the rows. */
    void reloadAll();
    void reloadCollections();
    void reloadSmartCollections();
    /** Reloads the folder tree and forgets opened folders, collections and saved searches
        that are gone. */
    void refreshFolders();
    /** One top-level node per root and name: two roots of the same folder name stay apart. */
    static std::vector<FolderNode> buildFolderTree (const std::vector<LibraryStore::FolderTagRow>& folderTags);

    // Queries and rows.
    LibraryStore::Query makeQuery() const;
    bool hasActiveFilter() const;
    static juce::String rowKey (const Row& row);
    bool isExpanded (const juce::String& key) const;
    void setExpanded (const juce::String& key, bool open);
    Row& rowAt (int index) { return rows[static_cast<size_t> (index)]; }
    bool appendTreeRow (RowKind kind, const juce::String& label, int64_t id, int count);
    void appendQueryRows (const LibraryStore::Query& query, int depth);
    void appendMessageRow (const juce::String& message);

    // Display.
    static SampleDisplay displayInfo (const LibraryStore::Record& record);
    /** A typed tempo: blanks, "," for "." and a trailing "bpm" allowed; 20 to 999. */
    static std::optional<double> parseBpmText (const juce::String& text);
    /** The classes the user may assign: key and menu label. */
    static const std::vector<std::pair<juce::String, juce::String>>& classLabels();

    // The row list.
    /** Flattens the match, the search results or the tree into `rows`; does not notify. */
    void rebuildRows();
    void rebuildAndNotify();
    void toggleExpanded (const Row& row);
    void setSearchText (const juce::String& text);
    void setBpmRange (std::optional<double> lower, std::optional<double> upper);
    void setDurationRange (std::optional<double> lower, std::optional<double> upper);
    void setKeyFilter (std::optional<int> pitchClass, std::optional<int> mode);
    /** Ascending, then descending, then back to name order. */
    void cycleSort (int field);
    static const std::vector<BuiltInSmartCollection>& builtInSmartCollections();
    void appendSmartGroupRows (const std::vector<BuiltInSmartCollection>& nodes, int depth);
    void appendVocalRows (int depth);
    void appendFolderRows (const std::vector<FolderNode>& nodes, int depth);
    void appendSavedSearchRows (const LibraryStore::SmartCollectionRow& entry);

    // Sound matching.
    /** Clears the search and filters and shows the samples that sound like the seed. */
    void startMatch (const LibraryStore::Record& seed, int mode);
    void clearMatch();
    void setStrictKey (bool flag);
    void setIncludeLoops (bool flag);
    static LibraryStore::MatchPrefilter makeMatchPrefilter (const LibraryStore::Record& seed, const MatchOptions& options);
    void appendMatchRows (const LibraryStore::Record& seed, const MatchOptions& options, int depth);
    /** The rows of candidates already ranked best first: flat, or for mode 0 in the drum
        groups, a class outside them counting as perc. */
    void appendRankedMatchRows (std::vector<LibraryStore::Record> ranked, const MatchOptions& options, int depth);
    /** The scoring preset of a mode; any mode but 0 and 1 scores as similar sounds. */
    static MatchPreset presetForMode (int mode);

    static constexpr int maxMatchRows = 200;

    // Organising writes: each patches the shown rows where it says so, then queues its job.
    void toggleFavorite (int64_t sampleId, bool currentFavorite, Done onDone);
    void setUserClass (int64_t sampleId, const juce::String& classKey, Done onDone);
    void setUserBpm (int64_t sampleId, double bpm, Done onDone);
    void setUserKey (int64_t sampleId, std::optional<int> pitchClass, int mode, Done onDone);
    void addSampleToCollection (int64_t collectionId, int64_t sampleId, Done onDone);
    void removeSampleFromCollection (int64_t collectionId, int64_t sampleId, Done onDone);
    void createCollectionAction (const juce::String& name, Done onDone);
    void createCollectionAndAdd (const juce::String& name, int64_t sampleId, Done onDone);
    void renameCollectionAction (int64_t collectionId, const juce::String& newName, Done onDone);
    void deleteCollectionAction (int64_t collectionId, Done onDone);
    void deleteSampleAction (int64_t sampleId, Done onDone);
    /** Removes the folder on disk at `folderPath` (its samples and, for a library root, the
        root) by that path alone; without a path, the samples of the folder tag. */
    void deleteFolderAction (const juce::String& folderKey, Done onDone, const juce::String& folderPath);
    /** Saves the shown match or the current filter search under the name. */
    void saveSmartCollection (const juce::String& name, Done onDone);
    void renameSmartCollectionAction (int64_t smartCollectionId, const juce::String& newName, Done onDone);
    void deleteSmartCollectionAction (int64_t smartCollectionId, Done onDone);

private:
    void patchSampleRows (int64_t sampleId, const std::function<void (LibraryStore::Record&)>& patch);
    void submit (std::function<void (LibraryStore&)> job, Done onDone);
    LibraryStore::Query sortedQuery() const;

    JUCE_DECLARE_NON_COPYABLE (LibraryBrowserViewModel)
};
} // namespace tulo::library
