/*
 * Turns listing and match requests into SQL, reads the rows back and stores analysis results. A
 * request becomes statement text plus binders, one for each placeholder in text order. The reading
 * code prepares that text on the reader connection, runs the binders and steps through the rows.
 * Search texts and filter values reach SQLite through binders, while column lists and sort terms
 * are fixed text. A closed store or a failed prepare gives an empty result. The one write, of
 * analysis results, goes through the writer connection.
 */
#include "library/LibraryStatement.h"
#include "library/LibraryStore.h"

#include <sqlite3.h>

#include <array>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_map>

namespace tulo::library
{
namespace
{
    using Binder = LibraryStore::Binder;

    // The binder keeps its own copy of the text, so it can run after buildQuery has returned and
    // its local patterns are gone.
    Binder textBinder (juce::String text)
    {
        return [text = std::move (text)] (sqlite3_stmt* statement, int index)
        { bindText (statement, index, text); };
    }

    Binder int64Binder (int64_t value)
    {
        return [value] (sqlite3_stmt* statement, int index)
        { sqlite3_bind_int64 (statement, index, value); };
    }

    Binder doubleBinder (double value)
    {
        return [value] (sqlite3_stmt* statement, int index)
        { sqlite3_bind_double (statement, index, value); };
    }

    // Gives a LIKE pattern that finds the text anywhere in a value: "kick" becomes "%kick%". The
    // text itself goes through escapeLike, and the LIKE terms that take the pattern name the
    // backslash as their ESCAPE character.
    juce::String containsPattern (const juce::String& trimmed)
    {
        return "%" + escapeLike (trimmed) + "%";
    }

    // SQLite sorts NULL as the smallest value, so the leading IS NULL term, 0 for a value and 1
    // for NULL, keeps rows without a value last in both directions: bpm ascending gives 90, 120,
    // NULL and descending gives 120, 90, NULL.
    juce::String sortTerm (LibraryStore::Query::SortField field, bool descending)
    {
        const juce::String direction = descending ? "DESC" : "ASC";
        using SortField = LibraryStore::Query::SortField;
        switch (field)
        {
            case SortField::CreatedAt: return "created_at " + direction;
            case SortField::Bpm: return "(bpm IS NULL) ASC, bpm " + direction;
            case SortField::Key: return "(key_pc IS NULL) ASC, key_pc " + direction + ", key_mode " + direction;
            case SortField::Duration: return "(duration_seconds IS NULL) ASC, duration_seconds " + direction;
            // Name shares the return below, which also serves as the fallback.
            case SortField::Name: break;
        }
        return "name COLLATE NOCASE " + direction;
    }

    /** The statement text of a query and one binder per "?" in it, in text order. */
    struct BuiltQuery
    {
        juce::String sql;
        std::vector<Binder> binders;

        void add (const char* piece) { sql << piece; }
        // The piece must hold exactly one "?". With none or two, the binders after it would fill
        // the wrong placeholders.
        void add (const char* piece, Binder binder)
        {
            sql << piece;
            binders.push_back (std::move (binder));
        }
    };

    /** `columns` is what each row gives: the record's columns or its id alone. */
    BuiltQuery buildQuery (const LibraryStore::Query& query, const char* columns)
    {
        // The WHERE clause opens with a condition that is there for each query, so the filters
        // below can simply begin with AND.
        BuiltQuery built;
        built.sql << "SELECT " << columns << " FROM samples WHERE analysis_status <> ?";
        built.binders.push_back (textBinder ("duplicate"));

        const auto search = query.search.trim();
        if (search.isNotEmpty())
        {
            // The brackets keep the OR together. Without them, the AND filters added later would
            // apply to the tags half alone.
            const auto pattern = containsPattern (search);
            built.add (" AND (name LIKE ? ESCAPE '\\'", textBinder (pattern));
            built.add (" OR tags LIKE ? ESCAPE '\\')", textBinder (pattern));
        }

        // Blank keywords are dropped here, since their pattern "%%" would match any name.
        std::vector<juce::String> keywordPatterns;
        for (const auto& keyword : query.keywords)
            if (keyword.trim().isNotEmpty())
                keywordPatterns.push_back (containsPattern (keyword.trim()));
        if (! keywordPatterns.empty())
        {
            // One hit is enough: a keyword in the name or the tags, or the class below. The path
            // is searched only for a row without tags, so folder names do not add hits to tagged
            // rows.
            built.add (" AND (");
            for (size_t index = 0; index < keywordPatterns.size(); ++index)
            {
                if (index > 0)
                    built.add (" OR ");
                built.add ("name LIKE ? ESCAPE '\\'", textBinder (keywordPatterns[index]));
                built.add (" OR tags LIKE ? ESCAPE '\\'", textBinder (keywordPatterns[index]));
                built.add (" OR (tags IS NULL AND path LIKE ? ESCAPE '\\')", textBinder (keywordPatterns[index]));
            }
            // The class widens the keyword match and has no effect when no keyword is left.
            // Keyword "boom" with class "kick" gives the rows that mention boom and also the rows
            // of class kick.
            const auto keywordClass = query.keywordClass.trim();
            if (keywordClass.isNotEmpty())
                built.add (" OR class = ?", textBinder (keywordClass));
            built.add (")");
        }

        // The bounds are inclusive and may come alone. A comparison with NULL is not true, so
        // setting a bound also drops the rows that have no value in that column. The key and
        // duration filters below behave the same way.
        if (query.bpmMin.has_value())
            built.add (" AND bpm >= ?", doubleBinder (*query.bpmMin));
        if (query.bpmMax.has_value())
            built.add (" AND bpm <= ?", doubleBinder (*query.bpmMax));
        if (query.keyPc.has_value())
            built.add (" AND key_pc = ?", int64Binder (*query.keyPc));
        if (query.keyMode.has_value())
            built.add (" AND key_mode = ?", int64Binder (*query.keyMode));
        if (query.durMin.has_value())
            built.add (" AND duration_seconds >= ?", doubleBinder (*query.durMin));
        if (query.durMax.has_value())
            built.add (" AND duration_seconds <= ?", doubleBinder (*query.durMax));
        if (query.favoritesOnly)
            built.add (" AND favorite = 1");
        if (query.collectionId.has_value())
            built.add (" AND id IN (SELECT sample_id FROM collection_members WHERE collection_id = ?)", int64Binder (*query.collectionId));

        if (query.folderPrefix.has_value() && query.folderPrefix->isNotEmpty())
        {
            // The sub-folder test compares the leading characters exactly, like the equality: a
            // LIKE would fold ASCII case and take in another folder's rows.
            const auto& tag = *query.folderPrefix;
            // Every such tag lies in the byte range from the tag up to the tag and the character
            // after '/': the bounds let the tags index find them.
            built.add (" AND tags >= ?", textBinder (tag));
            built.add (" AND tags < ?", textBinder (tag + "0"));
            // For the tag "Drums" the range runs from "Drums" to below "Drums0". It holds
            // "Drums/Kicks" but also "Drums Vol 2", as a space sorts before '/'. The first 6
            // characters of the latter are "Drums " and not "Drums/", so this test drops it.
            built.add (" AND (tags = ?", textBinder (tag));
            built.add (" OR substr(tags, 1, ?)", int64Binder (tag.length() + 1));
            built.add (" = ?)", textBinder (tag + "/"));
        }
        // Takes rows with this very tag and leaves out its sub-folders.
        if (query.folderExact.has_value() && query.folderExact->isNotEmpty())
            built.add (" AND tags = ?", textBinder (*query.folderExact));
        if (query.folderPath.has_value() && query.folderPath->isNotEmpty())
        {
            // Closing slashes are trimmed so that exactly one can be added: "/Kits" and "/Kits/"
            // both give the range from "/Kits/" to below "/Kits0" and compare 6 characters. A lone
            // "/" trims to empty text and gives the range from "/" to below "0", so any path that
            // starts with a slash passes.
            const auto folder = query.folderPath->trimCharactersAtEnd ("/");
            built.add (" AND path >= ?", textBinder (folder + "/"));
            built.add (" AND path < ?", textBinder (folder + "0"));
            built.add (" AND substr(path, 1, ?)", int64Binder (folder.length() + 1));
            built.add (" = ?", textBinder (folder + "/"));
        }

        // Tells whether the IN list is still unopened. The classes "kick", " " and "snare" give "
        // AND class IN (?,?)", and a list of blanks adds nothing, not even the closing bracket.
        bool firstClass = true;
        for (const auto& sampleClass : query.classes)
        {
            const auto trimmed = sampleClass.trim();
            if (trimmed.isEmpty())
                continue;
            built.add (firstClass ? " AND class IN (?" : ",?", textBinder (trimmed));
            firstClass = false;
        }
        if (! firstClass)
            built.add (")");

        if (query.tonalOnly)
            built.add (" AND tonal = 1");

        // Listings by name, by date or by tempo match an index of version 4 or 6 term for
        // term, so a page reads only its own rows; the other orders bind the status, which
        // keeps the planner off those indexes (walking one and sorting each run of it costs
        // more than a sort).
        using SortField = LibraryStore::Query::SortField;
        // In both forms the first term is 0 for the status 'done' and 1 for another status, so
        // analysed rows come first whatever the sort direction.
        const auto indexed = query.sortField == SortField::Name || query.sortField == SortField::CreatedAt || query.sortField == SortField::Bpm;
        if (indexed)
            built.add (" ORDER BY (analysis_status <> 'done') ASC, ");
        else
            built.add (" ORDER BY (analysis_status <> ?) ASC, ", textBinder ("done"));
        built.sql << sortTerm (query.sortField, query.sortDesc);
        // A name order already ties on the name.
        built.sql << (query.sortField == SortField::Name ? ", id ASC" : ", name COLLATE NOCASE ASC, id ASC");

        // A limit of zero or less gives all matching rows. The id ends each sort order, so ties
        // cannot change which rows fall within the limit.
        if (query.limit > 0)
            built.add (" LIMIT ?", int64Binder (query.limit));
        return built;
    }

    /** The candidates of a match, first in the table's order: `source` names the columns and
        how they are read. */
    BuiltQuery buildMatchQuery (const LibraryStore::MatchPrefilter& prefilter, const char* source)
    {
        // The source must end with its FROM clause, as the WHERE follows directly. Both match
        // readers share these filters and this order, so for one prefilter and an unchanged table,
        // row n is the same sample in both.
        BuiltQuery built;
        built.add (source);
        built.add (" WHERE analysis_status = 'done' AND present = 1 AND id <> ?", int64Binder (prefilter.seedId));
        // NULL <> 'loop' is NULL in SQL and would drop the row, so samples without a class need
        // their own test to stay in.
        if (! prefilter.includeLoops)
            built.add (" AND (class IS NULL OR class <> 'loop')");

        using ClassRule = LibraryStore::MatchPrefilter::ClassRule;
        // Both rules need a stored value: a NULL class fails the first and a NULL tonal the
        // second. Any other rule adds no filter.
        if (prefilter.classRule == ClassRule::DrumsOnly)
            built.add (" AND class IN ('kick','snare','hat','perc')");
        else if (prefilter.classRule == ClassRule::TonalOnly)
            built.add (" AND tonal = 1");

        // The tempo window needs both bounds; one alone is ignored. Rows without a tempo stay in:
        // a window from 118 to 122 keeps 118, 120 and NULL but drops 125.
        if (prefilter.bpmMin.has_value() && prefilter.bpmMax.has_value())
        {
            built.add (" AND ((bpm BETWEEN ?", doubleBinder (*prefilter.bpmMin));
            built.add (" AND ?) OR bpm IS NULL)", doubleBinder (*prefilter.bpmMax));
        }
        // When more than 5000 rows match, those with the highest ids are left out.
        built.add (" ORDER BY id LIMIT 5000");
        return built;
    }

    // Without statistics the planner answers the tempo window by walking the bpm index and
    // looking up each row, three times slower than reading the table in order for 5,000 rows.
    const juce::String recordsSource = juce::String ("SELECT ") + LibraryStore::recordColumns + " FROM samples NOT INDEXED";
    // The match index holds these and the filtered columns: the rows themselves are never read.
    constexpr const char* columnsSource = "SELECT id, bpm, key_pc, key_mode, tonal, key_confidence, centroid, energy, tags FROM samples INDEXED BY idx_samples_match";

    // SQLite reads NULL as 0.0, which could pass for a measured value. NaN keeps the two apart in
    // a plain list of doubles.
    double columnReal (sqlite3_stmt* statement, int column) noexcept
    {
        return sqlite3_column_type (statement, column) == SQLITE_NULL ? std::numeric_limits<double>::quiet_NaN()
                                                                      : sqlite3_column_double (statement, column);
    }

    /** The texts that repeat down a listing (format, status, class, folder tag), each made
        once per read and column: the rows then share one string each instead of copying it
        anew. A column's last text is tried first, as neighbouring rows mostly agree. */
    class RepeatedTexts
    {
    public:
        juce::String text (sqlite3_stmt* statement, int column)
        {
            // The text is fetched before its length, so that sqlite3_column_bytes counts the UTF-8
            // form. The pointer holds only until the next step, which is why a new text is copied
            // into the map.
            const auto* bytes = reinterpret_cast<const char*> (sqlite3_column_text (statement, column));
            if (bytes == nullptr)
                return {};
            const std::string_view seen (bytes, static_cast<size_t> (sqlite3_column_bytes (statement, column)));
            // The modulo keeps the index within the array. Columns 0 to 23 each get a slot of
            // their own, so texts of different columns do not mix.
            auto& texts = columns[static_cast<size_t> (column) % columns.size()];
            if (texts.last != nullptr && texts.last->first == seen)
                return texts.last->second;
            // The key is a member so that its buffer can be reused from row to row; try_emplace
            // copies it only when the text is new.
            key.assign (seen);
            auto [entry, added] = texts.known.try_emplace (key);
            if (added)
                entry->second = juce::String::fromUTF8 (seen.data(), static_cast<int> (seen.size()));
            texts.last = &*entry;
            // Copies of a juce::String share one counted buffer, so this return makes no new text
            // and the caller's string outlives the map.
            return entry->second;
        }

        // Keeps NULL apart from empty text; text() gives an empty string for both.
        std::optional<juce::String> optionalText (sqlite3_stmt* statement, int column)
        {
            if (sqlite3_column_type (statement, column) == SQLITE_NULL)
                return std::nullopt;
            return text (statement, column);
        }

    private:
        struct Column
        {
            std::unordered_map<std::string, juce::String> known;
            // Entries of an unordered map stay where they are while others are added.
            const std::pair<const std::string, juce::String>* last = nullptr;
        };

        std::string key;
        std::array<Column, 24> columns;
    };

    /** Each text column as a fresh string. */
    struct FreshTexts
    {
        // Offers the same calls as RepeatedTexts, so recordOf can take either, but holds no state,
        // which suits the reading of a single row.
        static juce::String text (sqlite3_stmt* statement, int column) { return columnText (statement, column); }
        static std::optional<juce::String> optionalText (sqlite3_stmt* statement, int column) { return columnOptionalText (statement, column); }
    };

    // The numbers are positions in recordColumns, so a change to that list must be made here as
    // well. The path is unique to its row and would only fill the maps of a RepeatedTexts, so path
    // and name are read directly. Optional fields keep NULL apart from zero, while favorite and
    // present are plain numbers in which NULL reads as 0.
    template <typename Texts>
    LibraryStore::Record recordOf (sqlite3_stmt* statement, Texts& texts)
    {
        LibraryStore::Record record;
        record.id = sqlite3_column_int64 (statement, 0);
        record.path = columnText (statement, 1);
        record.name = columnText (statement, 2);
        record.format = texts.text (statement, 3);
        record.fileSize = sqlite3_column_int64 (statement, 4);
        record.mtime = sqlite3_column_int64 (statement, 5);
        record.createdAt = sqlite3_column_int64 (statement, 6);
        record.hash = columnOptionalInt64 (statement, 7);
        record.analysisStatus = texts.text (statement, 8);
        record.durationSeconds = columnOptionalDouble (statement, 9);
        record.sampleRate = columnOptionalInt (statement, 10);
        record.numChannels = columnOptionalInt (statement, 11);
        record.bpm = columnOptionalDouble (statement, 12);
        record.keyPc = columnOptionalInt (statement, 13);
        record.keyMode = columnOptionalInt (statement, 14);
        record.tonal = columnOptionalInt (statement, 15);
        record.keyConfidence = columnOptionalDouble (statement, 16);
        record.centroid = columnOptionalDouble (statement, 17);
        record.energy = columnOptionalDouble (statement, 18);
        record.sampleClass = texts.optionalText (statement, 19);
        record.favorite = sqlite3_column_int (statement, 20);
        record.tags = texts.optionalText (statement, 21);
        record.present = sqlite3_column_int (statement, 22);
        record.classConfidence = columnOptionalDouble (statement, 23);
        return record;
    }

    /** Prepares the statement on the connection, binds it and reads every row; the rows read
        so far when a step fails. */
    std::vector<LibraryStore::Record> readRecords (sqlite3* db, const BuiltQuery& built)
    {
        std::vector<LibraryStore::Record> records;
        StatementHandle statement (db, built.sql.toRawUTF8());
        if (! statement)
            return records;
        // SQLite counts parameters from 1, so binder 0 fills parameter 1.
        for (size_t index = 0; index < built.binders.size(); ++index)
            built.binders[index](statement.get(), static_cast<int> (index) + 1);

        // Lives for this read only, so the next read starts with empty maps.
        RepeatedTexts texts;
        while (sqlite3_step (statement.get()) == SQLITE_ROW)
            records.push_back (recordOf (statement.get(), texts));
        return records;
    }
} // namespace

// The statement must have just stepped to a row and must select recordColumns in their own order.
LibraryStore::Record LibraryStore::recordFromRow (sqlite3_stmt* statement)
{
    FreshTexts texts;
    return recordOf (statement, texts);
}

std::vector<LibraryStore::Record> LibraryStore::queryRecords (const Query& query) const
{
    if (! isOpen())
        return {};
    return readRecords (readerDb, buildQuery (query, recordColumns));
}

// Uses the same filters, order and limit as queryRecords, so on an unchanged table the ids come in
// the order of its records, without a Record being built for each row.
std::vector<int64_t> LibraryStore::querySampleIds (const Query& query) const
{
    std::vector<int64_t> ids;
    if (! isOpen())
        return ids;
    const auto built = buildQuery (query, "id");
    StatementHandle statement (readerDb, built.sql.toRawUTF8());
    if (! statement)
        return ids;
    for (size_t index = 0; index < built.binders.size(); ++index)
        built.binders[index](statement.get(), static_cast<int> (index) + 1);
    while (sqlite3_step (statement.get()) == SQLITE_ROW)
        ids.push_back (sqlite3_column_int64 (statement.get(), 0));
    return ids;
}

// The full-record form of a match read; queryMatchColumns gives the same candidates as bare
// columns.
std::vector<LibraryStore::Record> LibraryStore::queryMatchCandidates (const MatchPrefilter& prefilter) const
{
    if (! isOpen())
        return {};
    return readRecords (readerDb, buildMatchQuery (prefilter, recordsSource.toRawUTF8()));
}

// Gives the candidates as parallel lists. Each row adds one entry to each list filled here, so
// index n means the same sample throughout; a push that is skipped for some rows would shift the
// entries after it.
MatchColumns LibraryStore::queryMatchColumns (const MatchPrefilter& prefilter, const juce::String& seedPack) const
{
    MatchColumns columns;
    if (! isOpen())
        return columns;
    const auto built = buildMatchQuery (prefilter, columnsSource);
    // INDEXED BY makes the prepare fail when the named index is missing or cannot serve the query,
    // and the result is then empty.
    StatementHandle statement (readerDb, built.sql.toRawUTF8());
    if (! statement)
        return columns;
    auto* s = statement.get();
    for (size_t index = 0; index < built.binders.size(); ++index)
        built.binders[index](s, static_cast<int> (index) + 1);

    // A view of the seed's bytes, without the closing zero, so the comparison below needs no
    // string for each row.
    const std::string_view seed (seedPack.toRawUTF8(), seedPack.getNumBytesAsUTF8());
    while (sqlite3_step (s) == SQLITE_ROW)
    {
        columns.ids.push_back (sqlite3_column_int64 (s, 0));
        columns.bpm.push_back (columnReal (s, 1));
        // A NULL key_pc or key_mode goes into its list as 0, which is also a real value, so
        // usableKey has to be checked before either is used. It is 1 only when both are stored and
        // tonal is 1: key_pc 0 with key_mode 1 and tonal NULL gives 0.
        const auto hasKey = sqlite3_column_type (s, 2) != SQLITE_NULL && sqlite3_column_type (s, 3) != SQLITE_NULL;
        columns.keyPc.push_back (sqlite3_column_int (s, 2));
        columns.keyMode.push_back (sqlite3_column_int (s, 3));
        columns.usableKey.push_back (hasKey && sqlite3_column_type (s, 4) != SQLITE_NULL && sqlite3_column_int (s, 4) == 1 ? 1 : 0);
        columns.keyConfidence.push_back (columnReal (s, 5));
        columns.centroid.push_back (columnReal (s, 6));
        columns.energy.push_back (columnReal (s, 7));
        // The tag's bytes belong to the statement and hold only until the next step, so the pack
        // is compared at once. An empty seed matches nothing; without that test it would equal the
        // empty pack of a row with no tag.
        const auto* tag = reinterpret_cast<const char*> (sqlite3_column_text (s, 8));
        const auto pack = tag == nullptr ? std::string_view() : packOfTag (std::string_view (tag, static_cast<size_t> (sqlite3_column_bytes (s, 8))));
        columns.samePack.push_back (! seed.empty() && pack == seed ? 1 : 0);
    }
    return columns;
}

// Gives the records in the order of the ids. An id without a row is skipped and a repeated id
// gives its record again: 5, 99, 3 with no row 99 gives records 5 and 3, so callers must pair them
// by id and not by position.
std::vector<LibraryStore::Record> LibraryStore::getRecords (const std::vector<int64_t>& ids) const
{
    std::vector<Record> records;
    if (! isOpen())
        return records;
    const auto sql = juce::String ("SELECT ") + recordColumns + " FROM samples WHERE id = ?";
    StatementHandle statement (readerDb, sql.toRawUTF8());
    if (! statement)
        return records;
    records.reserve (ids.size());
    for (const auto id : ids)
    {
        // The reset ends the previous read, so the one prepared statement can take the next id.
        sqlite3_reset (statement.get());
        sqlite3_bind_int64 (statement.get(), 1, id);
        if (sqlite3_step (statement.get()) == SQLITE_ROW)
            records.push_back (recordFromRow (statement.get()));
    }
    return records;
}

// An empty result stands for an unknown id as well as for a closed store or a failed read.
std::optional<LibraryStore::Record> LibraryStore::getRecord (int64_t id) const
{
    if (! isOpen())
        return std::nullopt;
    const auto sql = juce::String ("SELECT ") + recordColumns + " FROM samples WHERE id = ?";
    StatementHandle statement (readerDb, sql.toRawUTF8());
    if (! statement)
        return std::nullopt;
    sqlite3_bind_int64 (statement.get(), 1, id);
    if (sqlite3_step (statement.get()) != SQLITE_ROW)
        return std::nullopt;
    return recordFromRow (statement.get());
}

// Gives the id alone and reads on the reader connection, where findByHash uses the writer. It does
// not see changes that the writer has yet to commit, unless the two connections share a cache with
// uncommitted reads on.
std::optional<int64_t> LibraryStore::findIdByHash (uint64_t hash) const
{
    if (! isOpen())
        return std::nullopt;
    StatementHandle statement (readerDb, "SELECT id FROM samples WHERE hash = ?");
    if (! statement)
        return std::nullopt;
    // The unsigned hash is stored by its bit pattern.
    sqlite3_bind_int64 (statement.get(), 1, static_cast<sqlite3_int64> (hash));
    if (sqlite3_step (statement.get()) != SQLITE_ROW)
        return std::nullopt;
    return sqlite3_column_int64 (statement.get(), 0);
}

// Replaces all fourteen analysis columns at once, so a field left empty in the update clears what
// was stored. Among them are bpm, key and class, which the setUser calls write too: the later
// write wins. Path, tags, favorite and present are not touched.
LibraryStore::WriteStatus LibraryStore::updateAnalysis (int64_t id, const AnalysisUpdate& update)
{
    if (! isOpen())
        return WriteStatus::Failed;
    StatementHandle statement (writerDb, "UPDATE samples SET hash = ?, analysis_status = ?, duration_seconds = ?, sample_rate = ?, num_channels = ?, bpm = ?, key_pc = ?, key_mode = ?, tonal = ?, key_confidence = ?, centroid = ?, energy = ?, class = ?, class_confidence = ? WHERE id = ?");
    if (! statement)
        return WriteStatus::Failed;

    auto* s = statement.get();
    bindOptionalInt64 (s, 1, update.hash);
    bindText (s, 2, update.analysisStatus);
    bindOptionalDouble (s, 3, update.durationSeconds);
    bindOptionalInt (s, 4, update.sampleRate);
    bindOptionalInt (s, 5, update.numChannels);
    bindOptionalDouble (s, 6, update.bpm);
    bindOptionalInt (s, 7, update.keyPc);
    bindOptionalInt (s, 8, update.keyMode);
    bindOptionalInt (s, 9, update.tonal);
    bindOptionalDouble (s, 10, update.keyConfidence);
    bindOptionalDouble (s, 11, update.centroid);
    bindOptionalDouble (s, 12, update.energy);
    bindOptionalText (s, 13, update.sampleClass);
    bindOptionalDouble (s, 14, update.classConfidence);
    sqlite3_bind_int64 (s, 15, id);
    // A Conflict is passed on as it is, where setPresent and setFavorite turn it into Failed, so
    // the caller can tell a broken constraint from other errors.
    return statusOf (sqlite3_step (s), writerDb);
}
} // namespace tulo::library
