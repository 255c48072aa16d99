/*
 * Checks sound matching in two halves: which rows the store offers as candidates for a seed
 * sample, and how a candidate is scored against that seed. The fixture tests write rows through a
 * LibraryStore, narrow them with a MatchPrefilter, and turn the records into MatchFeatures. The
 * plain tests build MatchFeatures by hand and score them without a store. Two routes must agree
 * throughout: one pair at a time through similarityScore, and whole columns through
 * scoreCandidates. columnsOf bridges them by turning features into the columns the store is
 * expected to give.
 */
#include "library/SoundMatching.h"
#include "library/LibraryTestSupport.h"
#include "support/AllocationCounter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

using namespace tulo;
using namespace tulo::test;
using library::LibraryStore;
using library::MatchFeatures;
using library::MatchOptions;
using library::MatchPreset;
using WriteStatus = LibraryStore::WriteStatus;
using ClassRule = LibraryStore::MatchPrefilter::ClassRule;

namespace
{
/** A small library of every kind of row the prefilter must keep or drop, made by the store. */
class SoundMatchPrefilter : public LibraryFixture
{
protected:
    // The fixture's rows are chosen so that each filter has something to keep and something to
    // drop. With the seed alone set in the prefilter, seven remain: hat, keys, kick, perc, plain,
    // snare and vocal. Adding a row here changes the name lists and counts in several tests.
    void SetUp() override
    {
        LibraryFixture::SetUp();
        seed = add ("seed", "kick", 120.0, 0);
        // Added without an analysis, so it must stay out of the candidates, as must the failed and
        // duplicate rows below.
        addSample ("/lib/pending.wav");
        addAnalysed ("/lib/failed.wav", {}, [] (auto& update)
                     { update.analysisStatus = "failed"; });
        addAnalysed ("/lib/duplicate.wav", {}, [] (auto& update)
                     { update.analysisStatus = "duplicate"; });
        // Same class, tempo and tonal value as the seed, so only its absence can explain why it is
        // dropped.
        const auto missing = add ("missing", "kick", 120.0, 0);
        EXPECT_EQ (store.setPresent (missing, false), WriteStatus::Ok);
        add ("loop", "loop", 120.0, 0);
        // Has neither class nor tempo but is tonal, so it shows how the filters treat missing
        // values.
        add ("plain", std::nullopt, std::nullopt, 1);
        kick = add ("kick", "kick", 100.0, 0);
        add ("snare", "snare", 200.0, 0);
        add ("hat", "hat", std::nullopt, 0);
        add ("perc", "perc", 121.0, 0);
        add ("keys", "tonal", 90.0, 1);
        vocal = add ("vocal", "vocal", 125.0, 0);
    }

    // Stores one analysed row under the tag "Pack/Sub", so every row made here has the pack
    // "Pack". An empty class or tempo is passed on as missing, not as a zero or an empty text.
    int64_t add (const juce::String& name, std::optional<juce::String> sampleClass, std::optional<double> bpm, int tonal)
    {
        return addAnalysed ("/lib/" + name + ".wav", juce::String ("Pack/Sub"), [&] (LibraryStore::AnalysisUpdate& update)
                            {
                                update.sampleClass = sampleClass;
                                update.bpm = bpm;
                                update.tonal = tonal; });
    }

    // Runs the prefilter and gives the file names without their extension. They are sorted, so
    // tests using this compare which rows were kept and not the order the store gave them in.
    std::vector<juce::String> candidates (const LibraryStore::MatchPrefilter& prefilter)
    {
        std::vector<juce::String> names;
        for (const auto& record : store.queryMatchCandidates (prefilter))
            names.push_back (record.name.upToLastOccurrenceOf (".", false, false));
        std::sort (names.begin(), names.end());
        return names;
    }

    // Sets nothing but the seed, so each test starts from the default rules: no loops, no class
    // rule and no tempo window.
    LibraryStore::MatchPrefilter prefilterOfSeed() const
    {
        LibraryStore::MatchPrefilter prefilter;
        prefilter.seedId = seed;
        return prefilter;
    }

    using Names = std::vector<juce::String>;
    // The ids are known only once SetUp has added the rows; the other rows are looked up by name.
    int64_t seed = -1;
    int64_t kick = -1;
    int64_t vocal = -1;
};

// Gives a tonal sample with a key and a fixed centroid of 0.5. Two such samples always agree on
// the centroid, so a clash of keys lowers the score without bringing it to zero. Mode 0 is major
// and 1 is minor.
MatchFeatures keyed (int pitchClass, int mode, double confidence = 1.0)
{
    MatchFeatures features;
    features.keyPc = pitchClass;
    features.keyMode = mode;
    features.tonal = 1;
    features.keyConfidence = confidence;
    features.centroid = 0.5;
    return features;
}

// Sets the tempo alone, so a score between two of these is the tempo term by itself.
MatchFeatures withBpm (double bpm)
{
    MatchFeatures features;
    features.bpm = bpm;
    return features;
}

MatchOptions optionsOf (MatchPreset preset, bool strictKey = false)
{
    MatchOptions options;
    options.preset = preset;
    options.strictKey = strictKey;
    return options;
}

/** The columns a store would give for these candidates, against a seed of this pack. */
library::MatchColumns columnsOf (const std::vector<MatchFeatures>& candidates, const juce::String& seedPack)
{
    // A missing value becomes NaN, since a column of doubles has no other way to mark it. An
    // infinite value passes through unchanged.
    const auto real = [] (const std::optional<double>& value)
    { return value.value_or (std::numeric_limits<double>::quiet_NaN()); };
    library::MatchColumns columns;
    for (const auto& candidate : candidates)
    {
        // The id is the candidate's position, 0 for the first, as these candidates have no row in
        // a store.
        columns.ids.push_back (static_cast<int64_t> (columns.ids.size()));
        columns.bpm.push_back (real (candidate.bpm));
        columns.keyConfidence.push_back (real (candidate.keyConfidence));
        columns.centroid.push_back (real (candidate.centroid));
        columns.energy.push_back (real (candidate.energy));
        // A missing pitch class is written as 0, which is also C, and a missing mode as 0, which
        // is also major. Readers must therefore look at usableKey before either column.
        columns.keyPc.push_back (candidate.keyPc.value_or (0));
        columns.keyMode.push_back (candidate.keyMode.value_or (0));
        // A key is usable only when the sample is marked tonal with exactly 1 and has both pitch
        // class and mode. Any other tonal value, such as 0 or 2, rules it out.
        columns.usableKey.push_back (candidate.tonal == 1 && candidate.keyPc.has_value() && candidate.keyMode.has_value() ? 1 : 0);
        // An empty seed pack matches nothing, so two samples without a pack do not count as
        // sharing one.
        columns.samePack.push_back (seedPack.isNotEmpty() && seedPack == candidate.pack ? 1 : 0);
    }
    return columns;
}

// Pitch classes are semitones above C, so G is 7 and the numbers left out are the sharps.
constexpr int C = 0, D = 2, E = 4, F = 5, G = 7, A = 9, B = 11;
constexpr bool major = false, minor = true;
} // namespace

TEST_F (SoundMatchPrefilter, OnlyAnalysedPresentSamplesOtherThanTheSeedAreCandidates)
{
    EXPECT_EQ (candidates (prefilterOfSeed()), (Names { "hat", "keys", "kick", "perc", "plain", "snare", "vocal" }));

    auto withLoops = prefilterOfSeed();
    withLoops.includeLoops = true;
    EXPECT_EQ (candidates (withLoops), (Names { "hat", "keys", "kick", "loop", "perc", "plain", "snare", "vocal" }));

    // A store that was never opened answers with an empty list.
    LibraryStore closed;
    EXPECT_TRUE (closed.queryMatchCandidates (withLoops).empty());
}

// Drums are chosen by class, tonal rows by their tonal value: "plain" has no class yet passes as
// tonal, while "vocal" has tonal 0 and is dropped.
TEST_F (SoundMatchPrefilter, ClassRulesKeepDrumsOrTonalRows)
{
    auto prefilter = prefilterOfSeed();
    prefilter.includeLoops = true;
    prefilter.classRule = ClassRule::DrumsOnly;
    EXPECT_EQ (candidates (prefilter), (Names { "hat", "kick", "perc", "snare" }));
    prefilter.classRule = ClassRule::TonalOnly;
    EXPECT_EQ (candidates (prefilter), (Names { "keys", "plain" }));
    // A rule outside the enum filters nothing by class: all eight rows come back, the loop
    // included.
    prefilter.classRule = static_cast<ClassRule> (7);
    EXPECT_EQ (candidates (prefilter).size(), 8u);
}

// With only one bound set, the window has no effect and all seven rows stay. With 110 to 130, perc
// at 121 and vocal at 125 fit; kick at 100, snare at 200 and keys at 90 fall out; hat and plain
// stay because they have no tempo to judge.
TEST_F (SoundMatchPrefilter, ATempoWindowNeedsBothBoundsAndPassesRowsWithoutTempo)
{
    auto prefilter = prefilterOfSeed();
    prefilter.bpmMin = 110.0;
    EXPECT_EQ (candidates (prefilter).size(), 7u);
    prefilter.bpmMin.reset();
    prefilter.bpmMax = 130.0;
    EXPECT_EQ (candidates (prefilter).size(), 7u);
    prefilter.bpmMin = 110.0;
    EXPECT_EQ (candidates (prefilter), (Names { "hat", "perc", "plain", "vocal" }));
}

// A user's correction must take the place of the analysed value both in the filter and in the
// features. Kick moves from 100 to 115 and so enters the window; vocal was stored with tonal 0 and
// passes the tonal rule once it has a user key.
TEST_F (SoundMatchPrefilter, CorrectionsAreWhatMatchingReadsNext)
{
    ASSERT_EQ (store.setUserBpm (kick, 115.0), WriteStatus::Ok);
    ASSERT_EQ (store.setUserKey (vocal, A, 1), WriteStatus::Ok);

    auto prefilter = prefilterOfSeed();
    prefilter.bpmMin = 110.0;
    prefilter.bpmMax = 130.0;
    prefilter.classRule = ClassRule::TonalOnly;
    const auto records = store.queryMatchCandidates (prefilter);
    ASSERT_EQ (records.size(), 2u);
    // Vocal and plain may come in either order, so the right one is picked by id. The check that
    // follows makes sure the second record really is vocal when the first is not.
    const auto& corrected = records[0].id == vocal ? records[0] : records[1];
    ASSERT_EQ (corrected.id, vocal);
    const auto features = library::makeMatchFeatures (corrected);
    EXPECT_EQ (features.keyPc, std::optional<int> (A));
    // A key set by the user counts with full confidence.
    EXPECT_EQ (features.keyConfidence, std::optional<double> (1.0));
    EXPECT_EQ (features.tonal, std::optional<int> (1));
    EXPECT_EQ (features.pack, "Pack");

    prefilter.classRule = ClassRule::DrumsOnly;
    EXPECT_EQ (candidates (prefilter), (Names { "hat", "kick", "perc" }));
}

// queryMatchColumns must give the same rows, in the same order, as queryMatchCandidates, holding
// what makeMatchFeatures reads from each record. Row i of one is compared with row i of the other,
// so a different sort order in either query fails here.
TEST_F (SoundMatchPrefilter, TheMatchColumnsAreTheCandidatesInTheirOrderWithTheirFeatures)
{
    ASSERT_EQ (store.setUserKey (vocal, A, 1), WriteStatus::Ok);
    ASSERT_EQ (store.setUserBpm (kick, 115.0), WriteStatus::Ok);
    // The one row from another pack. Its tag starts with a slash, which the pack name must leave
    // out, and it fills the centroid, energy and key columns with known values.
    const auto other = addAnalysed ("/lib/other.wav", juce::String ("/Other Pack/Kicks"), [] (auto& update)
                                    { update.centroid = 0.25;
                                      update.energy = 0.75;
                                      update.keyPc = D;
                                      update.keyMode = 0;
                                      update.tonal = 1;
                                      update.keyConfidence = 0.9; });

    auto loops = prefilterOfSeed();
    loops.includeLoops = true;
    auto drums = loops;
    drums.classRule = ClassRule::DrumsOnly;
    auto tonal = prefilterOfSeed();
    tonal.classRule = ClassRule::TonalOnly;
    auto window = prefilterOfSeed();
    window.bpmMin = 110.0;
    window.bpmMax = 130.0;
    // NaN is not equal to itself, so two missing values need this test to count as the same.
    const auto nan = [] (double value)
    { return std::isnan (value); };
    for (const auto& prefilter : { prefilterOfSeed(), loops, drums, tonal, window })
        for (const juce::String seedPack : { "Pack", "Other Pack", "" })
        {
            SCOPED_TRACE (testing::Message() << "class rule " << static_cast<int> (prefilter.classRule) << ", loops " << prefilter.includeLoops
                                             << ", window " << prefilter.bpmMin.has_value() << ", pack '" << seedPack << "'");
            const auto records = store.queryMatchCandidates (prefilter);
            const auto columns = store.queryMatchColumns (prefilter, seedPack);
            // Stops the test on a different length, since the loop below indexes both results by
            // the same position.
            ASSERT_EQ (columns.size(), records.size());
            for (size_t i = 0; i < records.size(); ++i)
            {
                const auto features = library::makeMatchFeatures (records[i]);
                const auto expected = columnsOf ({ features }, seedPack);
                EXPECT_EQ (columns.ids[i], records[i].id);
                for (const auto& [got, want] : { std::pair { columns.bpm[i], expected.bpm[0] }, std::pair { columns.keyConfidence[i], expected.keyConfidence[0] },
                                                 std::pair { columns.centroid[i], expected.centroid[0] }, std::pair { columns.energy[i], expected.energy[0] } })
                    EXPECT_TRUE (got == want || (nan (got) && nan (want))) << records[i].name << ": " << got << " for " << want;
                EXPECT_EQ (columns.usableKey[i], expected.usableKey[0]) << records[i].name;
                // The key columns are compared only for a usable key; for other rows their content
                // carries no meaning.
                if (expected.usableKey[0] != 0)
                {
                    EXPECT_EQ (columns.keyPc[i], *features.keyPc);
                    EXPECT_EQ (columns.keyMode[i], *features.keyMode);
                }
                EXPECT_EQ (columns.samePack[i], expected.samePack[0]) << records[i].name;
            }
        }
    // The seven fixture rows belong to "Pack" and give 0. The row added last in this test comes
    // last and gives the single 1.
    EXPECT_EQ (store.queryMatchColumns (prefilterOfSeed(), "Other Pack").samePack, (std::vector<uint8_t> { 0, 0, 0, 0, 0, 0, 0, 1 }));

    // The listed rows are read whole, in the order asked, without those gone since.
    const auto records = store.getRecords ({ other, 999999, kick, seed });
    ASSERT_EQ (records.size(), 3u);
    EXPECT_EQ (records[0].id, other);
    EXPECT_EQ (records[0].tags, juce::String ("/Other Pack/Kicks"));
    EXPECT_EQ (records[1].id, kick);
    EXPECT_EQ (records[1].bpm, std::optional<double> (115.0));
    EXPECT_EQ (records[2].id, seed);

    LibraryStore closed;
    EXPECT_EQ (closed.queryMatchColumns (loops, "Pack").size(), 0u);
    EXPECT_TRUE (closed.getRecords ({ kick }).empty());
}

// Each step of a fifth adds one to the wheel number and 12 is followed by 1: C major is 8, G major
// 9, E major 12 and B major 1. A minor key shares the number of its relative major, so A minor is
// 8 like C major. Pitch classes outside 0 to 11 wrap, so -1 is B.
TEST (SoundMatchKeys, WheelNumbersFollowTheCircleOfFifths)
{
    EXPECT_EQ (library::keyWheelNumber (C, major), 8);
    EXPECT_EQ (library::keyWheelNumber (G, major), 9);
    EXPECT_EQ (library::keyWheelNumber (E, major), 12);
    EXPECT_EQ (library::keyWheelNumber (B, major), 1);
    EXPECT_EQ (library::keyWheelNumber (A, minor), 8);
    EXPECT_EQ (library::keyWheelNumber (E, minor), 9);
    EXPECT_EQ (library::keyWheelNumber (-1, major), library::keyWheelNumber (B, major));
}

// Keys fit when they have the same wheel number, or the same mode and numbers one step apart. C
// major (8) and E minor (9) are neighbours in number but differ in mode, so they do not fit. B
// major (1) and E major (12) do, as the wheel closes. The last cases use pitch classes outside the
// octave: -3 is A, and G - 24 is still G.
TEST (SoundMatchKeys, CompatibleKeysAreSameRelativeOrNeighbours)
{
    struct Case
    {
        int a;
        bool minorA;
        int b;
        bool minorB;
        bool compatible;
    };
    for (const auto& c : { Case { C, major, C, major, true }, Case { C, major, A, minor, true },
                           Case { C, major, G, major, true }, Case { C, major, F, major, true },
                           Case { C, major, D, major, false }, Case { C, major, C, minor, false },
                           Case { C, major, E, minor, false }, Case { B, major, E, major, true },
                           Case { -3, minor, C, major, true }, Case { -3, major, A, major, true },
                           Case { -3, major, D, major, true }, Case { C + 12, major, G - 24, major, true } })
    {
        EXPECT_EQ (library::isKeyCompatible (c.a, c.minorA, c.b, c.minorB), c.compatible) << c.a << c.minorA << " " << c.b << c.minorB;
        EXPECT_EQ (library::isKeyCompatible (c.b, c.minorB, c.a, c.minorA), c.compatible) << "reversed";
    }
}

// The expected scores follow from the larger tempo divided by the smaller, measured from 1 or,
// after halving, from 2. The score falls to zero at a distance of 0.06. For 103 the ratio is 1.03,
// so 1 - 0.03 / 0.06 = 0.5. For 190 it is 1.9, halved to 0.95, so 1 - 0.05 / 0.06 = 1/6. For 97
// the division is by 97, which is why its result is not exactly 0.5.
TEST (SoundMatchScore, TemposCompareAcrossHalfAndDoubleTime)
{
    struct Case
    {
        double candidate;
        double expected;
    };
    for (const auto& c : { Case { 100.0, 1.0 }, Case { 200.0, 1.0 }, Case { 50.0, 1.0 }, Case { 103.0, 0.5 },
                           Case { 97.0, 1.0 - 3.0 / 97.0 / 0.06 * 1.0 }, Case { 106.0, 0.0 }, Case { 150.0, 0.0 },
                           Case { 190.0, 1.0 / 6.0 } })
        EXPECT_NEAR (library::similarityScore (withBpm (100.0), withBpm (c.candidate), optionsOf (MatchPreset::KeyCompatible)),
                     c.expected, 1.0e-9)
            << c.candidate;
}

TEST (SoundMatchScore, ATempoOfOneBeatPerMinuteOrLessIsLeftOut)
{
    auto seed = withBpm (0.8);
    seed.centroid = 0.4;
    auto candidate = withBpm (0.9);
    candidate.centroid = 0.4;
    // The tempi differ but are both too low to use, so the equal centroids alone decide and give
    // 1.
    EXPECT_DOUBLE_EQ (library::similarityScore (seed, candidate, optionsOf (MatchPreset::SimilarSounds)), 1.0);
    // With the tempo left out nothing remains to compare, and the score is 0 even for identical
    // samples.
    EXPECT_DOUBLE_EQ (library::similarityScore (withBpm (0.8), withBpm (0.8), optionsOf (MatchPreset::SimilarSounds)), 0.0);
}

// The score is the weighted sum of the compared terms divided by their total weight, here 0.55 for
// the key and 0.1 for the centroid. C to G counts 0.8 for the key when loose, giving 0.54 / 0.65,
// about 0.83. Strict, the key counts 0 but keeps its weight, giving 0.1 / 0.65, about 0.15. The
// same key still scores 1 when strict, and D, two steps away, misses even when loose.
TEST (SoundMatchScore, StrictKeyCountsACompatibleKeyAsAMiss)
{
    const auto seed = keyed (C, 0);
    const auto fifth = keyed (G, 0);
    const auto loose = library::similarityScore (seed, fifth, optionsOf (MatchPreset::KeyCompatible));
    const auto strict = library::similarityScore (seed, fifth, optionsOf (MatchPreset::KeyCompatible, true));
    EXPECT_NEAR (loose, (0.55 * 0.8 + 0.1) / 0.65, 1.0e-12);
    EXPECT_NEAR (strict, 0.1 / 0.65, 1.0e-12);
    EXPECT_DOUBLE_EQ (library::similarityScore (seed, keyed (C, 0), optionsOf (MatchPreset::KeyCompatible, true)), 1.0);
    EXPECT_NEAR (library::similarityScore (seed, keyed (D, 0), optionsOf (MatchPreset::KeyCompatible)), 0.1 / 0.65, 1.0e-12);
}

// A key that does not count takes its weight out of the total as well, so only the equal centroids
// are left and the score is 1. That holds for the drum preset, for a confidence of exactly 0.5 on
// either the seed's side, for a missing confidence and for a sample that is not tonal.
TEST (SoundMatchScore, KeysCountOnlyWithConfidenceAboveHalfAndNotForDrums)
{
    const auto seed = keyed (C, 0);
    const auto clash = keyed (6, 1);
    EXPECT_DOUBLE_EQ (library::similarityScore (seed, clash, optionsOf (MatchPreset::MatchingDrums)), 1.0);
    EXPECT_LT (library::similarityScore (seed, clash, optionsOf (MatchPreset::SimilarSounds)), 0.5);

    EXPECT_DOUBLE_EQ (library::similarityScore (keyed (C, 0, 0.5), clash, optionsOf (MatchPreset::SimilarSounds)), 1.0);
    auto unsure = clash;
    unsure.keyConfidence.reset();
    EXPECT_DOUBLE_EQ (library::similarityScore (seed, unsure, optionsOf (MatchPreset::SimilarSounds)), 1.0);
    auto atonal = clash;
    atonal.tonal = 0;
    EXPECT_DOUBLE_EQ (library::similarityScore (seed, atonal, optionsOf (MatchPreset::SimilarSounds)), 1.0);

    // A confidence of 0.75 weighs the key term half.
    EXPECT_NEAR (library::similarityScore (seed, keyed (6, 1, 0.75), optionsOf (MatchPreset::SimilarSounds)),
                 0.15 / (0.45 * 0.5 + 0.15), 1.0e-12);
}

// The seed has only a tempo and the candidate only a centroid, so no term can be compared and the
// shared pack alone earns nothing. With centroids 0.8 and 0.3 the term is 0.5 and the pack adds
// 0.05. Pack names are compared with their case, so "pack" gets no bonus.
TEST (SoundMatchScore, TheSamePackAddsItsBonusOnlyToAComparedPair)
{
    MatchFeatures seed;
    seed.bpm = 120.0;
    seed.pack = "Pack";
    MatchFeatures candidate;
    candidate.centroid = 0.3;
    candidate.pack = "Pack";
    EXPECT_DOUBLE_EQ (library::similarityScore (seed, candidate, optionsOf (MatchPreset::MatchingDrums)), 0.0);

    seed.centroid = 0.8;
    EXPECT_NEAR (library::similarityScore (seed, candidate, optionsOf (MatchPreset::MatchingDrums)), 0.5 + 0.05, 1.0e-12);
    candidate.pack = "pack";
    EXPECT_NEAR (library::similarityScore (seed, candidate, optionsOf (MatchPreset::MatchingDrums)), 0.5, 1.0e-12);

    // A perfect match from the same pack must stay at 1, so the bonus cannot lift a score above
    // it.
    auto perfect = keyed (A, 1);
    perfect.bpm = 90.0;
    perfect.energy = 0.2;
    perfect.pack = "Pack";
    for (const auto preset : { MatchPreset::MatchingDrums, MatchPreset::KeyCompatible, MatchPreset::SimilarSounds })
        EXPECT_DOUBLE_EQ (library::similarityScore (perfect, perfect, optionsOf (preset)), 1.0);
}

// A preset value outside the enum must fall back to the SimilarSounds weights. The comparison with
// KeyCompatible shows that this pair does tell presets apart, and the bounds rule out an agreement
// at 0 or 1.
TEST (SoundMatchScore, AnUnknownPresetWeighsAsSimilarSounds)
{
    auto seed = keyed (C, 0, 0.9);
    seed.bpm = 120.0;
    seed.energy = 0.1;
    auto candidate = keyed (G, 0, 0.8);
    candidate.bpm = 123.0;
    candidate.centroid = 0.1;
    candidate.energy = 0.7;
    const auto similar = library::similarityScore (seed, candidate, optionsOf (MatchPreset::SimilarSounds));
    EXPECT_DOUBLE_EQ (library::similarityScore (seed, candidate, optionsOf (static_cast<MatchPreset> (7))), similar);
    EXPECT_DOUBLE_EQ (library::similarityScore (seed, candidate, optionsOf (static_cast<MatchPreset> (-1))), similar);
    EXPECT_NE (library::similarityScore (seed, candidate, optionsOf (MatchPreset::KeyCompatible)), similar);
    EXPECT_GT (similar, 0.0);
    EXPECT_LT (similar, 1.0);
}

// Each bad value sits opposite a good one, so the term must be dropped when just one side is not
// finite. The equal centroids are all that is left, which gives 1 and not NaN.
TEST (SoundMatchScore, NonFiniteFeaturesCountAsMissing)
{
    auto seed = keyed (C, 0);
    auto candidate = keyed (C, 0);
    candidate.energy = std::numeric_limits<double>::quiet_NaN();
    seed.energy = 0.5;
    candidate.bpm = std::numeric_limits<double>::infinity();
    seed.bpm = 100.0;
    candidate.keyConfidence = std::numeric_limits<double>::quiet_NaN();
    EXPECT_DOUBLE_EQ (library::similarityScore (seed, candidate, optionsOf (MatchPreset::SimilarSounds)), 1.0);
}

TEST (SoundMatchScore, ScoringEveryCandidateAtOnceGivesTheOnePairScoresBitForBit)
{
    // Every mix of present, missing and non-finite features, keys, tempi and packs.
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    const auto inf = std::numeric_limits<double>::infinity();
    const std::optional<double> reals[] = { std::nullopt, 0.0, 0.3, 0.7125, 1.0, 1.8, -0.4, nan, inf };
    const std::optional<double> tempi[] = { std::nullopt, 0.5, 1.0, 1.01, 60.0, 87.3, 120.0, 121.5, 174.0, 240.0, 484.0, nan, inf };
    std::vector<MatchFeatures> candidates;
    for (int i = 0; i < 2000; ++i)
    {
        MatchFeatures candidate;
        // The multipliers share no factor with the lengths of the tables, so every entry is
        // reached, and the features run through their tables at different paces to vary the mix.
        candidate.bpm = tempi[(i * 7) % std::size (tempi)];
        candidate.centroid = reals[(i * 5) % std::size (reals)];
        candidate.energy = reals[(i * 11 + 3) % std::size (reals)];
        candidate.keyConfidence = reals[(i * 13 + 1) % std::size (reals)];
        // Some candidates have no pitch class, others a negative one: i = 23 gives 7 - 12 = -5,
        // which is G again once wrapped.
        if (i % 17 != 0)
            candidate.keyPc = (i * 5) % 12 - (i % 23 == 0 ? 12 : 0);
        if (i % 19 != 0)
            candidate.keyMode = (i / 3) % 2;
        // Leaves the tonal value out for every sixth candidate and sets some to 2, which is
        // present but does not make the key usable.
        if (i % 6 != 0)
            candidate.tonal = i % 29 == 0 ? 2 : 1;
        candidate.pack = i % 4 == 0 ? "Pack" : i % 4 == 1 ? "Other"
                                                          : "";
        candidates.push_back (candidate);
    }

    // The seeds also cover the edges: a confidence below half, a NaN tempo and no features at all,
    // with an infinite centroid set below.
    std::vector<MatchFeatures> seeds { keyed (C, 0, 0.9), keyed (A, 1, 0.6), keyed (G, 0, 0.4), withBpm (120.0), withBpm (nan), MatchFeatures {} };
    seeds[0].bpm = 120.0;
    seeds[0].energy = 0.3;
    seeds[0].pack = "Pack";
    seeds[1].centroid = inf;
    seeds[1].energy = 1.0;
    seeds[1].bpm = 87.3;
    seeds[3].centroid = 0.7125;
    seeds[3].pack = "Other";

    std::vector<double> scores;
    for (const auto& seed : seeds)
    {
        // The samePack column depends on the seed, so the columns are built again for each one.
        const auto columns = columnsOf (candidates, seed.pack);
        for (const auto preset : { MatchPreset::MatchingDrums, MatchPreset::KeyCompatible, MatchPreset::SimilarSounds, static_cast<MatchPreset> (9) })
            for (const auto strict : { false, true })
            {
                const auto options = optionsOf (preset, strict);
                // The same vector is handed in each time, so a call must replace the earlier
                // scores and not add to them.
                library::scoreCandidates (seed, columns, options, scores);
                ASSERT_EQ (scores.size(), candidates.size());
                auto differing = 0;
                for (size_t i = 0; i < candidates.size(); ++i)
                {
                    const auto expected = library::similarityScore (seed, candidates[i], options);
                    // Comparing bytes is stricter than ==, as it tells 0.0 from -0.0. The count
                    // rises only for a differing score, and the first three are printed so that a
                    // broad failure stays readable.
                    if (std::memcmp (&expected, &scores[i], sizeof (double)) != 0 && differing++ < 3)
                        ADD_FAILURE() << "preset " << static_cast<int> (preset) << (strict ? " strict" : "") << ", candidate " << i << ": "
                                      << scores[i] << " for " << expected;
                }
                EXPECT_EQ (differing, 0);
            }
    }

    // The vector still holds the scores of the last run, so this also checks that empty columns
    // clear it.
    library::scoreCandidates (seeds[0], library::MatchColumns {}, optionsOf (MatchPreset::SimilarSounds), scores);
    EXPECT_TRUE (scores.empty());
}

// The pack is the text up to the next slash once leading slashes are skipped: "/Lead/x" gives
// "Lead". A tag that is missing, empty or made of slashes alone gives an empty pack.
TEST (SoundMatchFeatures, ThePackIsTheFirstFolderOfTheTag)
{
    struct Case
    {
        std::optional<juce::String> tags;
        juce::String pack;
    };
    for (const auto& c : { Case { juce::String ("Pack A/Kicks/Hard"), "Pack A" }, Case { juce::String ("Solo"), "Solo" },
                           Case { juce::String ("/Lead/x"), "Lead" }, Case { juce::String ("//"), "" },
                           Case { juce::String(), "" }, Case { std::nullopt, "" } })
    {
        LibraryStore::Record record;
        record.tags = c.tags;
        record.bpm = 128.0;
        record.keyPc = 3;
        record.centroid = 0.25;
        const auto features = library::makeMatchFeatures (record);
        EXPECT_EQ (features.pack, c.pack) << c.tags.value_or ("NULL");
        // The store's form, on the tag's bytes, finds the same pack.
        const auto bytes = c.tags.value_or (juce::String()).toStdString();
        EXPECT_EQ (juce::String (std::string (library::packOfTag (bytes))), c.pack) << c.tags.value_or ("NULL");
        EXPECT_EQ (features.bpm, record.bpm);
        EXPECT_EQ (features.keyPc, record.keyPc);
        EXPECT_EQ (features.centroid, record.centroid);
        EXPECT_FALSE (features.energy.has_value());
    }
}

// Scoring and key tests must not touch the heap, whichever preset, key or pack the pair has.
TEST (SoundMatchScoreAllocation, ScoringAndKeyTestsAllocateNothing)
{
    auto seed = keyed (C, 0, 0.9);
    seed.bpm = 120.0;
    seed.energy = 0.3;
    seed.pack = "Drum Pack";
    std::vector<MatchFeatures> candidates;
    for (int index = 0; index < 64; ++index)
    {
        // Confidence runs from 0.5 to 0.9, so both keys that count and keys on the excluded limit
        // are scored.
        auto candidate = keyed (index % 12, index % 2, 0.5 + (index % 5) * 0.1);
        candidate.bpm = 60.0 + index * 3.0;
        candidate.energy = (index % 10) * 0.1;
        // Joining the name at run time gives a text equal to the seed's pack without copying the
        // seed's string, so the pack comparison has to work on the characters.
        candidate.pack = index % 3 == 0 ? juce::String ("Drum ") + "Pack" : juce::String ("Other");
        candidates.push_back (candidate);
    }

    auto total = 0.0;
    auto compatible = 0;
    // Created after the candidates and their strings are built, so that their allocations are not
    // counted.
    AllocationCounter counter;
    for (int round = 0; round < 100; ++round)
        for (const auto& candidate : candidates)
        {
            total += library::similarityScore (seed, candidate, optionsOf (static_cast<MatchPreset> (round % 4), round % 2 == 0));
            compatible += library::isKeyCompatible (*seed.keyPc, false, *candidate.keyPc, *candidate.keyMode == 1) ? 1 : 0;
        }
    EXPECT_EQ (counter.allocations(), 0u);
    // The sums use every result, and being above zero shows that the loop did compare something.
    EXPECT_GT (total, 0.0);
    EXPECT_GT (compatible, 0);
}
