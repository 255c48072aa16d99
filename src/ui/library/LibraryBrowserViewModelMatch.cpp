/*
 * Finds the samples that go with a seed and lays them out as rows. The setters store the seed and
 * options first and then rebuild, so the rebuilt list reflects the new state. appendMatchRows
 * narrows the candidates with a prefilter, scores and ranks them, cuts the list and reads whole
 * records for what remains. appendRankedMatchRows then lists these flat or, in mode 0, under drum
 * groups that open and close through the shared expanded keys.
 */
#include "ui/library/LibraryBrowserViewModel.h"

#include "library/SoundMatching.h"

#include <algorithm>
#include <array>
#include <numeric>

namespace tulo::library
{
namespace
{
    // classKey is compared with a record's class and also becomes the group row's path, so it is
    // part of the key that remembers whether the group is open. The label is only shown.
    struct DrumGroup
    {
        const char* classKey;
        const char* label;
    };

    // Mode 0's groups in the order they are listed; a class outside them goes to the last.
    constexpr std::array<DrumGroup, 4> drumGroups { { { "kick", "Kicks" }, { "hat", "Hihats" }, { "snare", "Snares" }, { "perc", "Percs" } } };

    // The tempo window takes in half and double time, with a little slack either way.
    constexpr double halfTimeFactor = 0.5 * 0.94;
    constexpr double doubleTimeFactor = 2.0 * 1.06;

    // The panel's options hold a mode number and the scorer's a preset. The two types share a
    // name, hence the qualified spelling.
    tulo::library::MatchOptions scoringOptions (const LibraryBrowserViewModel::MatchOptions& options)
    {
        tulo::library::MatchOptions scoring;
        scoring.preset = LibraryBrowserViewModel::presetForMode (options.mode);
        scoring.strictKey = options.strictKey;
        scoring.includeLoops = options.includeLoops;
        return scoring;
    }

    size_t drumGroupOf (const LibraryStore::Record& record)
    {
        if (record.sampleClass.has_value())
            for (size_t index = 0; index < drumGroups.size(); ++index)
                if (*record.sampleClass == drumGroups[index].classKey)
                    return index;
        // Records without a class land here too, so each one belongs to exactly one group.
        return drumGroups.size() - 1;
    }
} // namespace

MatchPreset LibraryBrowserViewModel::presetForMode (int mode)
{
    return mode == 0 ? MatchPreset::MatchingDrums : mode == 1 ? MatchPreset::KeyCompatible
                                                              : MatchPreset::SimilarSounds;
}

void LibraryBrowserViewModel::startMatch (const LibraryStore::Record& seed, int mode)
{
    searchText.clear();
    bpmMin.reset();
    bpmMax.reset();
    keyPc.reset();
    keyMode.reset();
    durMin.reset();
    durMax.reset();
    favoritesOnly = false;
    // Copied before the rebuild because the caller may pass a record that lives in the rows about
    // to be replaced. Strict key and loop settings carry over from the previous match.
    matchSeed = seed;
    matchActive = true;
    matchOptions.mode = mode;
    rebuildAndNotify();
}

void LibraryBrowserViewModel::clearMatch()
{
    if (! matchActive)
        return;
    matchSeed = {};
    matchActive = false;
    rebuildAndNotify();
}

void LibraryBrowserViewModel::setStrictKey (bool flag)
{
    if (flag == matchOptions.strictKey)
        return;
    matchOptions.strictKey = flag;
    // With no match shown the flag is only kept, and it applies when the next one starts.
    if (matchActive)
        rebuildAndNotify();
}

void LibraryBrowserViewModel::setIncludeLoops (bool flag)
{
    if (flag == matchOptions.includeLoops)
        return;
    matchOptions.includeLoops = flag;
    if (matchActive)
        rebuildAndNotify();
}

LibraryStore::MatchPrefilter LibraryBrowserViewModel::makeMatchPrefilter (const LibraryStore::Record& seed, const MatchOptions& options)
{
    using ClassRule = LibraryStore::MatchPrefilter::ClassRule;
    LibraryStore::MatchPrefilter prefilter;
    prefilter.seedId = seed.id;
    prefilter.includeLoops = options.includeLoops;
    prefilter.classRule = options.mode == 0 ? ClassRule::DrumsOnly : options.mode == 1 ? ClassRule::TonalOnly
                                                                                       : ClassRule::None;
    if (seed.bpm.has_value() && *seed.bpm > 1.0)
    {
        // A seed at 120 BPM gives a window of 56.4 to 254.4. A seed with no tempo, or one of 1 or
        // less, sets no window.
        prefilter.bpmMin = *seed.bpm * halfTimeFactor;
        prefilter.bpmMax = *seed.bpm * doubleTimeFactor;
    }
    return prefilter;
}

void LibraryBrowserViewModel::appendMatchRows (const LibraryStore::Record& seed, const MatchOptions& options, int depth)
{
    if (store == nullptr)
        return;

    // Scores from the match index's columns; only the rows that are listed are read whole.
    const auto seedFeatures = makeMatchFeatures (seed);
    const auto candidates = store->queryMatchColumns (makeMatchPrefilter (seed, options), seedFeatures.pack);
    std::vector<double> scores;
    scoreCandidates (seedFeatures, candidates, scoringOptions (options), scores);

    // Positions are sorted rather than the scores themselves, so scores[i] and candidates.ids[i]
    // keep referring to the same sample.
    std::vector<size_t> ranked (candidates.size());
    std::iota (ranked.begin(), ranked.end(), size_t { 0 });
    // Equal scores keep the store's order.
    std::stable_sort (ranked.begin(), ranked.end(), [&scores] (size_t a, size_t b)
                      { return scores[a] > scores[b]; });
    // Cut after ranking and before the records are read: of 500 candidates the best 200 are
    // fetched.
    if (ranked.size() > static_cast<size_t> (maxMatchRows))
        ranked.resize (static_cast<size_t> (maxMatchRows));

    std::vector<int64_t> ids;
    ids.reserve (ranked.size());
    for (const auto index : ranked)
        ids.push_back (candidates.ids[index]);
    // The ids go in best first, and the listing relies on the records coming back in that order.
    auto best = store->getRecords (ids);
    appendRankedMatchRows (std::move (best), options, depth);
}

void LibraryBrowserViewModel::appendRankedMatchRows (std::vector<LibraryStore::Record> ranked, const MatchOptions& options, int depth)
{
    auto appendSample = [this] (LibraryStore::Record& record, int rowDepth)
    {
        Row row;
        row.kind = sample;
        row.depth = rowDepth;
        // Moves the record out, so each entry of the ranked list may be appended only once.
        row.record = std::move (record);
        rows.push_back (std::move (row));
    };

    if (options.mode != 0)
    {
        for (auto& record : ranked)
            appendSample (record, depth);
        return;
    }

    // Holds positions in the ranked list, filled in rank order, so each group stays best first
    // without another sort.
    std::array<std::vector<size_t>, drumGroups.size()> members;
    for (size_t index = 0; index < ranked.size(); ++index)
        members[drumGroupOf (ranked[index])].push_back (index);

    for (size_t group = 0; group < drumGroups.size(); ++group)
    {
        // Empty groups get no row: five kicks and two unclassed samples give "Kicks" with 5 and
        // "Percs" with 2. A closed group still shows its count.
        if (members[group].empty())
            continue;
        Row row;
        row.kind = matchGroup;
        row.label = drumGroups[group].label;
        row.path = drumGroups[group].classKey;
        row.count = static_cast<int> (members[group].size());
        row.depth = depth;
        row.expandable = true;
        // rowKey builds "mg:kick" from the kind and path, so both must be set by now.
        row.expanded = isExpanded (rowKey (row));
        // Saved because the row is moved into the list before the samples are added.
        const bool open = row.expanded;
        rows.push_back (std::move (row));
        if (open)
            for (const auto index : members[group])
                appendSample (ranked[index], depth + 1);
    }
}
} // namespace tulo::library
