/*
 * Checks how matching against a seed sample picks its candidates and lays them out as rows. The
 * first test looks at the prefilter alone, built from a seed record and options without a store.
 * The fixture tests add samples, reload, then call startMatch and read the model's rows. Mode 2
 * lists the results flat, while mode 0 puts them in drum groups that open by an "mg:" key. The
 * last test follows what a match does to the search, filters and sort set before it.
 */
#include "ui/library/LibraryBrowserTestSupport.h"

namespace
{
using namespace tulo::test;
using tulo::library::LibraryBrowserViewModel;
using ClassRule = tulo::library::LibraryStore::MatchPrefilter::ClassRule;
using Strings = std::vector<juce::String>;

TEST (LibraryBrowserMatchPrefilter, SeedTempoSetsTheWindowAndModeTheClassRule)
{
    // One seed tempo and mode with the prefilter they must give. Empty bounds mean that tempo
    // rules out no candidate.
    struct Case
    {
        std::optional<double> bpm;
        int mode;
        std::optional<double> lower, upper;
        ClassRule rule;
    };
    // The window runs from 0.47 to 2.12 times the seed tempo: 120 gives 56.4 and 254.4, 100 gives
    // 47 and 212. A tempo of 1.0 sets no window, just like a seed without one. Mode 7 gets no
    // class rule, as mode 2 does.
    const std::vector<Case> cases {
        { 120.0, 0, 56.4, 254.4, ClassRule::DrumsOnly },
        { 1.0, 1, std::nullopt, std::nullopt, ClassRule::TonalOnly },
        { std::nullopt, 2, std::nullopt, std::nullopt, ClassRule::None },
        { 100.0, 7, 47.0, 212.0, ClassRule::None },
    };
    for (const auto& entry : cases)
    {
        tulo::library::LibraryStore::Record seed;
        seed.id = 9;
        seed.bpm = entry.bpm;
        LibraryBrowserViewModel::MatchOptions options;
        options.mode = entry.mode;
        options.includeLoops = true;
        const auto prefilter = LibraryBrowserViewModel::makeMatchPrefilter (seed, options);
        EXPECT_EQ (prefilter.seedId, 9);
        EXPECT_TRUE (prefilter.includeLoops);
        EXPECT_EQ (prefilter.classRule, entry.rule) << entry.mode;
        // A fatal check, because the bounds are dereferenced next and reading an empty optional is
        // undefined.
        ASSERT_EQ (prefilter.bpmMin.has_value(), entry.lower.has_value()) << entry.mode;
        if (entry.lower.has_value())
        {
            // The bounds are products of doubles, so they are compared with a tolerance and not
            // for equality.
            EXPECT_NEAR (*prefilter.bpmMin, *entry.lower, 1e-9);
            EXPECT_NEAR (*prefilter.bpmMax, *entry.upper, 1e-9);
        }
        EXPECT_EQ (prefilter.bpmMax.has_value(), entry.upper.has_value());
    }
}

class LibraryBrowserMatch : public LibraryBrowserFixture
{
protected:
    // Sorted by name, so a test can compare which samples were chosen without depending on their
    // rank. Group rows are left out.
    Strings namesOfSamples() const
    {
        Strings names;
        for (const auto& row : model->rows)
            if (row.kind == ViewModel::sample)
                names.push_back (row.record.name);
        std::sort (names.begin(), names.end());
        return names;
    }
};

TEST_F (LibraryBrowserMatch, SeedTempoBoundsTheCandidatesAndTheSeedIsNeverOne)
{
    // At 120 the window is 56.4 to 254.4, so the samples below sit just inside and just outside
    // each end.
    const auto seedId = add ("seed.wav", std::nullopt, [] (Update& u)
                             { u.bpm = 120.0; });
    // The init capture copies bpm, since a C++17 lambda cannot capture a structured binding by its
    // name.
    for (const auto& [name, bpm] : std::vector<std::pair<const char*, double>> { { "at 56.wav", 56.0 }, { "at 56.5.wav", 56.5 }, { "at 254.wav", 254.0 }, { "at 255.wav", 255.0 } })
        add (name, std::nullopt, [bpm = bpm] (Update& u)
             { u.bpm = bpm; });
    // A sample without a tempo stays a candidate even when the seed sets a window.
    add ("no tempo.wav", std::nullopt);
    // Has the seed's own tempo, so only its pending status can keep it out of the result.
    add (
        "pending.wav", std::nullopt, [] (Update& u)
        { u.bpm = 120.0; },
        "pending");
    reload();

    model->startMatch (*store->getRecord (seedId), 2);
    EXPECT_EQ (namesOfSamples(), (Strings { "at 254.wav", "at 56.5.wav", "no tempo.wav" }));

    // A changed copy with the same id: at 1.0 there is no window, so 56 and 255 come back, while
    // the seed itself and the pending sample still stay out.
    auto slowSeed = *store->getRecord (seedId);
    slowSeed.bpm = 1.0;
    model->startMatch (slowSeed, 2);
    EXPECT_EQ (namesOfSamples(), (Strings { "at 254.wav", "at 255.wav", "at 56.5.wav", "at 56.wav", "no tempo.wav" }));
    for (const auto& row : model->rows)
        EXPECT_EQ (row.depth, 0);
}

TEST_F (LibraryBrowserMatch, ManyCandidatesGiveTheBestTwoHundredFlatOrInDrumGroups)
{
    // With index % 5 each class gets 70 of the 350 samples. Their tempos run from 100 to 139, all
    // inside the seed's window of 51.7 to 233.2, so tempo drops none of them.
    const char* classes[] = { "kick", "hat", "snare", "perc", "clap" };
    for (int index = 0; index < 350; ++index)
        add ("many/hit " + juce::String (index) + ".wav", std::nullopt, [&] (Update& u)
             {
            u.bpm = 100.0 + index % 40;
            u.sampleClass = juce::String (classes[index % 5]);
            u.centroid = (index % 17) / 17.0;
            u.energy = (index % 11) / 11.0; });
    const auto seedId = add ("seed.wav", std::nullopt, [] (Update& u)
                             { u.bpm = 110.0; u.sampleClass = juce::String ("kick"); u.centroid = 0.3; u.energy = 0.5; });
    reload();
    const auto seed = *store->getRecord (seedId);

    // All 350 are candidates in this mode, so the 200 rows come from the limit on results.
    model->startMatch (seed, 2);
    EXPECT_EQ (model->rows.size(), 200u);

    // The drum rule takes out the 70 claps, which leaves 280 and still more than the limit. The
    // groups start closed, so there are only header rows and their counts must add up to 200.
    model->startMatch (seed, 0);
    int total = 0;
    for (const auto& row : model->rows)
    {
        EXPECT_EQ (row.kind, ViewModel::matchGroup);
        total += row.count;
    }
    EXPECT_EQ (total, 200);

    // An opened group lists as many samples as it counts, one level in.
    open ("mg:hat");
    const auto hats = std::find_if (model->rows.begin(), model->rows.end(), [] (const auto& row)
                                    { return row.path == "hat"; });
    ASSERT_NE (hats, model->rows.end());
    // rowAt takes an index, so the iterator becomes one. The members follow their header directly,
    // at offsets 1 to count.
    const auto index = static_cast<int> (hats - model->rows.begin());
    for (int offset = 1; offset <= hats->count; ++offset)
    {
        const auto& member = model->rowAt (index + offset);
        EXPECT_EQ (member.depth, 1);
        EXPECT_EQ (member.record.sampleClass.value_or (""), "hat");
    }
    // The row after the last member must be the next group's header, which shows that the count is
    // not too small.
    EXPECT_EQ (model->rowAt (index + hats->count + 1).kind, ViewModel::matchGroup);
}

TEST_F (LibraryBrowserMatch, DrumGroupsComeInTheirOrderAndOtherClassesArePercs)
{
    // The store's drum rule keeps a clap or an unclassified sample out of a mode 0 match, so
    // the grouping gets the candidates directly.
    std::vector<Record> ranked;
    for (const auto* cls : { "kick", "hat", "clap", "", "snare" })
    {
        // Ids run from 1 to 5 in ranking order, with the snare last.
        Record record;
        record.id = static_cast<int64_t> (ranked.size()) + 1;
        record.name = juce::String ("hit ") + cls;
        // For the empty string the class stays unset, so that record is truly unclassified and its
        // name is just "hit ".
        if (*cls != 0)
            record.sampleClass = juce::String (cls);
        ranked.push_back (record);
    }
    LibraryBrowserViewModel::MatchOptions drums;
    drums.mode = 0;
    // Opened before the rows are appended, because that call decides which member rows to add.
    model->setExpanded ("mg:perc", true);
    // The last argument is the depth of the groups, so their members land at 2. Snares come before
    // Percs although the snare ranks last, and members keep their ranking order: the clap before
    // the unclassified one.
    model->appendRankedMatchRows (ranked, drums, 1);
    EXPECT_EQ (shown(), (Strings { "1:Kicks", "1:Hihats", "1:Snares", "1:Percs", "2:hit clap", "2:hit " }));
    Strings counts;
    for (const auto& row : model->rows)
        if (row.kind == ViewModel::matchGroup)
            counts.push_back (row.path + " " + juce::String (row.count));
    EXPECT_EQ (counts, (Strings { "kick 1", "hat 1", "snare 1", "perc 2" }));

    // From the store: only drum classes are candidates, and a group without members has no row.
    add ("kick.wav", std::nullopt, [] (Update& u)
         { u.sampleClass = juce::String ("kick"); });
    add ("clap.wav", std::nullopt, [] (Update& u)
         { u.sampleClass = juce::String ("clap"); });
    add ("snare.wav", std::nullopt, [] (Update& u)
         { u.sampleClass = juce::String ("snare"); });
    // The seed is a kick too, but it is not its own candidate. It has no tempo, so only the class
    // decides here.
    const auto seedId = add ("seed.wav", std::nullopt, [] (Update& u)
                             { u.sampleClass = juce::String ("kick"); });
    reload();
    model->startMatch (*store->getRecord (seedId), 0);
    EXPECT_EQ (shown(), (Strings { "0:Kicks", "0:Snares" }));
}

TEST_F (LibraryBrowserMatch, StartMatchClearsSearchAndFiltersAndClearMatchShowsTheTree)
{
    const auto seedId = add ("seed.wav", std::nullopt, [] (Update& u)
                             { u.bpm = 100.0; });
    add ("other.wav", std::nullopt, [] (Update& u)
         { u.bpm = 100.0; });
    reload();
    model->setSearchText ("oth");
    model->setBpmRange (90.0, 110.0);
    model->setKeyFilter (2, 0);
    // Assigned directly, unlike the filters around it, which go through setters.
    model->favoritesOnly = true;
    model->cycleSort (2);
    model->setStrictKey (true);

    // Search and filters are emptied, but the sort field and the strict key option set before the
    // match carry over into it.
    model->startMatch (*store->getRecord (seedId), 1);
    EXPECT_TRUE (model->searchText.isEmpty());
    EXPECT_FALSE (model->bpmMin.has_value() || model->bpmMax.has_value() || model->keyPc.has_value() || model->keyMode.has_value());
    EXPECT_FALSE (model->favoritesOnly);
    EXPECT_EQ (model->sortField, 2);
    EXPECT_TRUE (model->matchOptions.strictKey);
    EXPECT_EQ (model->matchOptions.mode, 1);

    model->clearMatch();
    EXPECT_FALSE (model->matchActive);
    // Leaving the match does not bring the earlier search and filters back.
    EXPECT_FALSE (model->hasActiveFilter());
    EXPECT_EQ (shown().front(), "0:Favorites");
}
} // namespace
