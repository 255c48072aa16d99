#include "library/SoundMatching.h"
#include "library/LibraryTestSupport.h"
#include "support/AllocationCounter.h"

#include <algorithm>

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
    void SetUp() override
    {
        LibraryFixture::SetUp();
        seed = add ("seed", "kick", 120.0, 0);
        addSample ("/lib/pending.wav");
        addAnalysed ("/lib/failed.wav", {}, [] (auto& update)
                     { update.analysisStatus = "failed"; });
        addAnalysed ("/lib/duplicate.wav", {}, [] (auto& update)
                     { update.analysisStatus = "duplicate"; });
        const auto missing = add ("missing", "kick", 120.0, 0);
        EXPECT_EQ (store.setPresent (missing, false), WriteStatus::Ok);
        add ("loop", "loop", 120.0, 0);
        add ("plain", std::nullopt, std::nullopt, 1);
        kick = add ("kick", "kick", 100.0, 0);
        add ("snare", "snare", 200.0, 0);
        add ("hat", "hat", std::nullopt, 0);
        add ("perc", "perc", 121.0, 0);
        add ("keys", "tonal", 90.0, 1);
        vocal = add ("vocal", "vocal", 125.0, 0);
    }

    int64_t add (const juce::String& name, std::optional<juce::String> sampleClass, std::optional<double> bpm, int tonal)
    {
        return addAnalysed ("/lib/" + name + ".wav", juce::String ("Pack/Sub"), [&] (LibraryStore::AnalysisUpdate& update)
                            {
                                update.sampleClass = sampleClass;
                                update.bpm = bpm;
                                update.tonal = tonal; });
    }

    std::vector<juce::String> candidates (const LibraryStore::MatchPrefilter& prefilter)
    {
        std::vector<juce::String> names;
        for (const auto& record : store.queryMatchCandidates (prefilter))
            names.push_back (record.name.upToLastOccurrenceOf (".", false, false));
        std::sort (names.begin(), names.end());
        return names;
    }

    LibraryStore::MatchPrefilter prefilterOfSeed() const
    {
        LibraryStore::MatchPrefilter prefilter;
        prefilter.seedId = seed;
        return prefilter;
    }

    using Names = std::vector<juce::String>;
    int64_t seed = -1;
    int64_t kick = -1;
    int64_t vocal = -1;
};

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

constexpr int C = 0, D = 2, E = 4, F = 5, G = 7, A = 9, B = 11;
constexpr bool major = false, minor = true;
} // namespace

TEST_F (SoundMatchPrefilter, OnlyAnalysedPresentSamplesOtherThanTheSeedAreCandidates)
{
    EXPECT_EQ (candidates (prefilterOfSeed()), (Names { "hat", "keys", "kick", "perc", "plain", "snare", "vocal" }));

    auto withLoops = prefilterOfSeed();
    withLoops.includeLoops = true;
    EXPECT_EQ (candidates (withLoops), (Names { "hat", "keys", "kick", "loop", "perc", "plain", "snare", "vocal" }));

    LibraryStore closed;
    EXPECT_TRUE (closed.queryMatchCandidates (withLoops).empty());
}

TEST_F (SoundMatchPrefilter, ClassRulesKeepDrumsOrTonalRows)
{
    auto prefilter = prefilterOfSeed();
    prefilter.includeLoops = true;
    prefilter.classRule = ClassRule::DrumsOnly;
    EXPECT_EQ (candidates (prefilter), (Names { "hat", "kick", "perc", "snare" }));
    prefilter.classRule = ClassRule::TonalOnly;
    EXPECT_EQ (candidates (prefilter), (Names { "keys", "plain" }));
    prefilter.classRule = static_cast<ClassRule> (7);
    EXPECT_EQ (candidates (prefilter).size(), 8u);
}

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
    const auto& corrected = records[0].id == vocal ? records[0] : records[1];
    ASSERT_EQ (corrected.id, vocal);
    const auto features = library::makeMatchFeatures (corrected);
    EXPECT_EQ (features.keyPc, std::optional<int> (A));
    EXPECT_EQ (features.keyConfidence, std::optional<double> (1.0));
    EXPECT_EQ (features.tonal, std::optional<int> (1));
    EXPECT_EQ (features.pack, "Pack");

    prefilter.classRule = ClassRule::DrumsOnly;
    EXPECT_EQ (candidates (prefilter), (Names { "hat", "kick", "perc" }));
}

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
    EXPECT_DOUBLE_EQ (library::similarityScore (seed, candidate, optionsOf (MatchPreset::SimilarSounds)), 1.0);
    EXPECT_DOUBLE_EQ (library::similarityScore (withBpm (0.8), withBpm (0.8), optionsOf (MatchPreset::SimilarSounds)), 0.0);
}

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

    auto perfect = keyed (A, 1);
    perfect.bpm = 90.0;
    perfect.energy = 0.2;
    perfect.pack = "Pack";
    for (const auto preset : { MatchPreset::MatchingDrums, MatchPreset::KeyCompatible, MatchPreset::SimilarSounds })
        EXPECT_DOUBLE_EQ (library::similarityScore (perfect, perfect, optionsOf (preset)), 1.0);
}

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
        EXPECT_EQ (features.bpm, record.bpm);
        EXPECT_EQ (features.keyPc, record.keyPc);
        EXPECT_EQ (features.centroid, record.centroid);
        EXPECT_FALSE (features.energy.has_value());
    }
}

TEST (SoundMatchScoreAllocation, ScoringAndKeyTestsAllocateNothing)
{
    auto seed = keyed (C, 0, 0.9);
    seed.bpm = 120.0;
    seed.energy = 0.3;
    seed.pack = "Drum Pack";
    std::vector<MatchFeatures> candidates;
    for (int index = 0; index < 64; ++index)
    {
        auto candidate = keyed (index % 12, index % 2, 0.5 + (index % 5) * 0.1);
        candidate.bpm = 60.0 + index * 3.0;
        candidate.energy = (index % 10) * 0.1;
        candidate.pack = index % 3 == 0 ? juce::String ("Drum ") + "Pack" : juce::String ("Other");
        candidates.push_back (candidate);
    }

    auto total = 0.0;
    auto compatible = 0;
    AllocationCounter counter;
    for (int round = 0; round < 100; ++round)
        for (const auto& candidate : candidates)
        {
            total += library::similarityScore (seed, candidate, optionsOf (static_cast<MatchPreset> (round % 4), round % 2 == 0));
            compatible += library::isKeyCompatible (*seed.keyPc, false, *candidate.keyPc, *candidate.keyMode == 1) ? 1 : 0;
        }
    EXPECT_EQ (counter.allocations(), 0u);
    EXPECT_GT (total, 0.0);
    EXPECT_GT (compatible, 0);
}
