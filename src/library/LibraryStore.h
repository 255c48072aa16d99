#pragma once

#include "library/MatchColumns.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace tulo::library
{
/** The index of the user's samples in one SQLite file ("library.db"), with its schema,
    migration and every read and write of it.

    Two connections share the file in WAL mode: the writer belongs to the library import
    thread, the read-only reader to the message thread, so a search never waits for an import.
    The store takes no lock: each connection must be used by its one thread only.

    Operations never throw or log: reads give an empty list, an empty optional or -1, writes a
    `WriteStatus`. Every value reaches SQL as a bound parameter. */
class LibraryStore
{
public:
    enum class WriteStatus
    {
        Ok = 0,
        Conflict = 1,
        Busy = 2,
        Failed = 3
    };

    /** One samples row (the waveform blob is read on its own). */
    struct Record
    {
        int64_t id = -1;
        juce::String path;
        juce::String name;
        juce::String format;
        int64_t fileSize = 0;
        int64_t mtime = 0;
        int64_t createdAt = 0;
        std::optional<int64_t> hash;
        juce::String analysisStatus;
        std::optional<double> durationSeconds;
        std::optional<int> sampleRate;
        std::optional<int> numChannels;
        std::optional<double> bpm;
        std::optional<int> keyPc;
        std::optional<int> keyMode;
        std::optional<int> tonal;
        std::optional<double> keyConfidence;
        std::optional<double> centroid;
        std::optional<double> energy;
        std::optional<juce::String> sampleClass;
        std::optional<double> classConfidence;
        int favorite = 0;
        std::optional<juce::String> tags;
        int present = 1;
    };

    /** A filter and order of `queryRecords`; a default query lists every sample that is not
        a duplicate. */
    struct Query
    {
        enum class SortField
        {
            Name = 0,
            CreatedAt = 1,
            Bpm = 2,
            Key = 3,
            Duration = 4
        };

        juce::String search;
        std::optional<double> bpmMin;
        std::optional<double> bpmMax;
        std::optional<int> keyPc;
        std::optional<int> keyMode;
        std::optional<double> durMin;
        std::optional<double> durMax;
        bool favoritesOnly = false;
        std::optional<int64_t> collectionId;
        std::optional<juce::String> folderPrefix;
        std::optional<juce::String> folderExact;
        /** Only files in this folder on disk or below it: two roots of the same folder name
            share their tags, not their paths. */
        std::optional<juce::String> folderPath;
        std::vector<juce::String> classes;
        bool tonalOnly = false;
        std::vector<juce::String> keywords;
        juce::String keywordClass;
        SortField sortField = SortField::Name;
        bool sortDesc = false;
        int limit = 0;
    };

    /** The analysis results of one sample; an empty field writes NULL. */
    struct AnalysisUpdate
    {
        std::optional<int64_t> hash;
        juce::String analysisStatus;
        std::optional<double> durationSeconds;
        std::optional<int> sampleRate;
        std::optional<int> numChannels;
        std::optional<double> bpm;
        std::optional<int> keyPc;
        std::optional<int> keyMode;
        std::optional<int> tonal;
        std::optional<double> keyConfidence;
        std::optional<double> centroid;
        std::optional<double> energy;
        std::optional<juce::String> sampleClass;
        std::optional<double> classConfidence;
    };

    /** Binds one value captured while a query was built, at the given parameter index. */
    using Binder = std::function<void (sqlite3_stmt*, int)>;

    struct RootRow
    {
        int64_t id = 0;
        juce::String path;
        int64_t addedAt = 0;
    };

    /** A folder tag and the library root whose folder holds its samples; the root's path
        is empty for samples that lie in no root of the tag's top-level name. Two roots of the
        same folder name give rows of the same tag told apart by their paths. */
    struct FolderTagRow
    {
        juce::String rootPath;
        juce::String tag;

        bool operator== (const FolderTagRow&) const = default;
    };

    struct PresenceRow
    {
        int64_t id = 0;
        juce::String path;
        int present = 0;
    };

    struct SamplePath
    {
        int64_t id = 0;
        juce::String path;
    };

    /** One file to register as pending; `format` is empty when the file has no extension. */
    struct FileRecord
    {
        juce::String path;
        juce::String name;
        juce::String format;
        int64_t fileSize = 0;
        int64_t mtime = 0;
        std::optional<juce::String> tags;
    };

    struct CollectionInfo
    {
        int64_t id = 0;
        juce::String name;
        int64_t createdAt = 0;
        int memberCount = 0;
    };

    struct PendingAnalysis
    {
        int64_t id = 0;
        juce::String path;
        int64_t createdAt = 0;
    };

    /** One saved search as listed; its JSON is kept as given and never parsed here. */
    struct SmartCollectionRow
    {
        int64_t id = 0;
        juce::String name;
        juce::String queryJson;
        int64_t createdAt = 0;
    };

    /** The cheap cuts of a sound match, done in SQL before any candidate is scored. */
    struct MatchPrefilter
    {
        enum class ClassRule
        {
            None = 0,
            DrumsOnly = 1,
            TonalOnly = 2
        };

        int64_t seedId = -1;
        /** The tempo window applies only when both bounds are set; rows without a tempo pass. */
        std::optional<double> bpmMin;
        std::optional<double> bpmMax;
        bool includeLoops = false;
        ClassRule classRule = ClassRule::None;
    };

    /** The select list of every statement that yields records; its indexes are fixed. */
    static const char* const recordColumns;

    /** The schema version this store writes. */
    static constexpr int schemaVersion = 6;

    LibraryStore() = default;
    ~LibraryStore();

    /** Opens both connections, creating or upgrading the schema; called once. A failure
        leaves the store closed and the file as its last successful statement left it. A file
        that fails SQLite's quick check is moved aside under a dated name and a fresh library
        made in its place, holding the roots the damaged one still names. */
    void open (const juce::File& file);
    /** The damaged file that `open` kept aside, once; empty after that or when none was. */
    juce::File takeDamagedFileNotice();
    bool isOpen() const noexcept { return openFlag; }
    /** The file given to `open`, kept when opening failed. */
    const juce::File& getFile() const noexcept { return dbFile; }

    /** The schema version of a connection; -1 when it cannot be read. */
    static int readUserVersion (sqlite3* db);

    // Records and queries. Reads: message thread; `updateAnalysis`: import thread.
    std::vector<Record> queryRecords (const Query& query) const;
    /** The ids of the records `queryRecords` lists, in the same order, without the records:
        a listing's covering indexes answer it without reading the rows. */
    std::vector<int64_t> querySampleIds (const Query& query) const;
    std::optional<Record> getRecord (int64_t id) const;
    std::optional<int64_t> findIdByHash (uint64_t hash) const;
    WriteStatus updateAnalysis (int64_t id, const AnalysisUpdate& update);
    /** The record of a statement positioned on a row of `recordColumns`. */
    static Record recordFromRow (sqlite3_stmt* statement);

    // Roots and file bookkeeping: import thread.
    std::vector<RootRow> listRoots();
    int64_t addRoot (const juce::String& folderPath);
    WriteStatus removeRoot (int64_t rootId);
    WriteStatus removeRootByPath (const juce::String& folderPath);
    /** Removes the root with this path and the samples below it, with their memberships, in
        one transaction; a trailing separator is ignored. A folder inside a root takes only its
        own samples. The count of samples, or -1. Every removal of a folder the user chose
        goes here: a folder's name alone would take same-named roots elsewhere with it. */
    int removeRootFolder (const juce::String& folderPath);
    std::optional<SamplePath> findByHash (uint64_t hash);
    std::vector<PresenceRow> listPresence();
    WriteStatus setPresent (int64_t sampleId, bool present);
    /** The new row's id, 0 when the path is in the library already, -1 on failure. */
    int64_t insertPending (const FileRecord& file);
    /** Moves the source row's file onto the target row (same content) and deletes the source. */
    WriteStatus relinkSample (int64_t sourceId, int64_t targetId);

    // Analysis queue and waveform blobs: import thread, but `getWaveform` on the message thread.
    std::optional<SamplePath> pathNeedingWaveform (int64_t sampleId);
    /** At most 64 analysed, present samples without a waveform, oldest first. */
    std::vector<SamplePath> listNeedingWaveform (const std::vector<int64_t>& excludedIds);
    std::optional<std::vector<uint8_t>> getWaveform (int64_t sampleId) const;
    WriteStatus setWaveform (int64_t sampleId, const std::vector<uint8_t>& bytes);
    WriteStatus markAnalysisDone (int64_t sampleId);
    WriteStatus markAnalysisPending (int64_t sampleId);

    // Collections, tags and removal. Reads on the message thread, the rest on the import thread.
    /** Every folder tag of the samples that are not duplicates, each with the root that holds
        it, in no particular order. */
    std::vector<FolderTagRow> listFolderTags() const;
    std::vector<CollectionInfo> listCollections() const;
    int64_t createCollection (const juce::String& name);
    WriteStatus renameCollection (int64_t collectionId, const juce::String& name);
    WriteStatus deleteCollection (int64_t collectionId);
    WriteStatus addToCollection (int64_t collectionId, int64_t sampleId);
    WriteStatus removeFromCollection (int64_t collectionId, int64_t sampleId);
    WriteStatus removeSample (int64_t sampleId);
    /** Removes the samples of a folder tag and of its sub-folders; the count, or -1. */
    int removeFolder (const juce::String& folderTag);
    int deleteSamples (const std::vector<int64_t>& sampleIds);
    std::optional<int64_t> findIdByPath (const juce::String& path) const;
    std::vector<PendingAnalysis> listPendingAnalyses();
    /** One id per record in input order, or an empty list when anything failed. */
    std::vector<int64_t> insertPendingBatch (const std::vector<FileRecord>& files);

    // Saved searches. Listing on the message thread, the rest on the import thread.
    std::vector<SmartCollectionRow> listSmartCollections() const;
    /** The new row's id, or -1 when the name or the JSON is blank. */
    int64_t createSmartCollection (const juce::String& name, const juce::String& queryJson);
    WriteStatus renameSmartCollection (int64_t smartCollectionId, const juce::String& name);
    WriteStatus deleteSmartCollection (int64_t smartCollectionId);

    // User corrections: import thread. A value out of range fails before any statement runs.
    /** An empty tempo clears it; a set one lies strictly between 0 and 10000. */
    WriteStatus setUserBpm (int64_t sampleId, std::optional<double> bpm);
    /** An empty pitch class clears the key but keeps `tonal`; a set key is certain and tonal. */
    WriteStatus setUserKey (int64_t sampleId, std::optional<int> keyPc, int keyMode);
    /** A blank class clears it; a set class is fully confident. */
    WriteStatus setUserClass (int64_t sampleId, const std::optional<juce::String>& sampleClass);
    WriteStatus setFavorite (int64_t sampleId, bool favorite);

    /** At most 5000 analysed, present samples other than the seed that pass the prefilter, in
        the database's order. Message thread. */
    std::vector<Record> queryMatchCandidates (const MatchPrefilter& prefilter) const;

    /** The scored features of the same candidates as `queryMatchCandidates`, in the same order,
        read from the match index without touching the table's rows; `seedPack` (a pack as
        `packOfTag` gives it) marks the candidates of the seed's pack. Message thread. */
    MatchColumns queryMatchColumns (const MatchPrefilter& prefilter, const juce::String& seedPack) const;

    /** The records of these ids, in their order; an id no longer in the library is left out.
        Message thread. */
    std::vector<Record> getRecords (const std::vector<int64_t>& ids) const;

    // Import thread: `findIdByPath` read on the writer connection, which that thread owns.
    std::optional<int64_t> findIdByPathForImport (const juce::String& path);

    /** The file of the sample with this content hash, when it has one. Any thread but the
        audio thread: it reads on a connection of its own, under its own mutex. */
    std::optional<juce::String> resolveContentPath (uint64_t hash) const;

private:
    /** Prepares, binds, steps once and finalizes a single-row update: busy or locked, done with
        a changed row, or failed. */
    static WriteStatus executeUpdate (sqlite3* db, const char* sql, const std::function<void (sqlite3_stmt*)>& bind);

    enum class OpenOutcome
    {
        opened,
        failed,
        damaged
    };
    OpenOutcome openConnections (const juce::File& file);
    static OpenOutcome quickCheck (sqlite3* db, const juce::File& file);
    static std::vector<juce::String> readRootsOf (const juce::File& file);
    static juce::File moveAside (const juce::File& file);

    bool migrateStep (int version);
    static bool tableExists (sqlite3* db, const char* table);
    void closeConnections();
    WriteStatus setAnalysisStatus (int64_t sampleId, const char* status);
    /** Maps one step's result to a write outcome: constraint, busy or locked, or done with a
        changed row; everything else fails. */
    static WriteStatus statusOf (int stepResult, sqlite3* db);

    sqlite3* writerDb = nullptr;
    sqlite3* readerDb = nullptr;
    // Read-only; shared by whichever threads resolve content paths, one at a time.
    sqlite3* resolverDb = nullptr;
    mutable std::mutex resolverMutex;
    juce::File dbFile;
    juce::File damagedFileKept;
    bool openFlag = false;

    JUCE_DECLARE_NON_COPYABLE (LibraryStore)
};

/** A store opened on "library.db" beside the machine settings file. */
std::unique_ptr<LibraryStore> openDefaultLibraryStore();
} // namespace tulo::library
