/*
 * Runs the tempo and key analysis on click trains and sine chords whose answers are known, and
 * checks the key naming helpers on their own. Tempo and key are found independently, so a signal
 * may yield one without the other. Missing results have fixed forms: no tempo value, an empty key
 * name, pitch class -1 and confidence 0.
 */
#include "sampleproc/analysis/MusicAnalysis.h"

#include "sampleproc/analysis/AnalysisSignals.h"

#include <gtest/gtest.h>

namespace
{
using namespace tulo;
using test::clickTrain;
using test::sines;

// Must equal the default rate of the signal generators, since the calls below leave that out. At
// 48000 here, clicks 22050 samples apart would stand for about 130.6 BPM instead of 120.
constexpr double rate = 44100.0;

TEST (TempoEstimation, clicksEveryHalfSecondAre120Bpm)
{
    const auto result = musicAnalysis::analyse (clickTrain (0.5, 8.0), rate);
    ASSERT_TRUE (result.bpm.has_value());
    EXPECT_NEAR (*result.bpm, 120.0, 0.5);
}

TEST (TempoEstimation, clicksEveryQuarterSecondAreReportedNear120)
{
    // Four clicks a second are 240 BPM, above the reported range, so half that tempo is expected.
    const auto result = musicAnalysis::analyse (clickTrain (0.25, 8.0), rate);
    ASSERT_TRUE (result.bpm.has_value());
    EXPECT_NEAR (*result.bpm, 120.0, 2.0);
}

TEST (TempoEstimation, noPeriodIsEverReportedOutside60To200)
{
    // Periods below 0.3 s are faster than 200 BPM and those above 1 s slower than 60, so both ends
    // of the range are tested. Finding no tempo is allowed; a tempo that is reported must be in
    // range and rounded to one decimal.
    for (const double period : { 0.12, 0.15, 0.2, 0.27, 0.3, 0.37, 0.45, 0.6, 0.75, 0.8, 0.95, 1.1, 1.3, 1.7 })
    {
        const auto result = musicAnalysis::analyse (clickTrain (period, 9.0), rate);
        if (result.bpm)
        {
            EXPECT_GE (*result.bpm, 60.0) << "period " << period;
            EXPECT_LE (*result.bpm, 200.0) << "period " << period;
            EXPECT_DOUBLE_EQ (*result.bpm, std::round (*result.bpm * 10.0) / 10.0);
        }
    }
}

TEST (TempoEstimation, audioShorterThanOneAndAHalfSecondsHasNoTempo)
{
    EXPECT_FALSE (musicAnalysis::analyse (clickTrain (0.25, 1.4), rate).bpm.has_value());
    // Its key may still be found: a key frame is far shorter.
    const auto chord = musicAnalysis::analyse (sines ({ 261.63, 329.63, 392.0 }, 1.4), rate);
    EXPECT_FALSE (chord.bpm.has_value());
    EXPECT_EQ (chord.keyName, "C");
}

TEST (TempoEstimation, onlyTheFirstTenSecondsAreAnalysed)
{
    auto first = clickTrain (0.5, 10.0);
    // 0.4 s between clicks is 150 BPM, against 120 in the first ten seconds.
    const auto second = clickTrain (0.4, 10.0);
    juce::AudioBuffer<float> joined (1, first.getNumSamples() + second.getNumSamples());
    joined.copyFrom (0, 0, first, 0, 0, first.getNumSamples());
    joined.copyFrom (0, first.getNumSamples(), second, 0, 0, second.getNumSamples());

    const auto whole = musicAnalysis::analyse (joined, rate);
    const auto head = musicAnalysis::analyse (first, rate);
    ASSERT_TRUE (whole.bpm.has_value());
    // Compared exactly, not within a tolerance: the added tail must have no influence whatever.
    EXPECT_EQ (whole.bpm, head.bpm);
    EXPECT_NEAR (*whole.bpm, 120.0, 0.5);
    EXPECT_EQ (whole.keyName, head.keyName);
    // The tail alone reads as another tempo, so the cap is what made the difference.
    const auto tail = musicAnalysis::analyse (second, rate);
    ASSERT_TRUE (tail.bpm.has_value());
    EXPECT_GT (std::abs (*tail.bpm - 120.0), 5.0);
}

TEST (KeyEstimation, pureA440FoldsItsSubharmonicsIntoTheChroma)
{
    const auto mono = sines ({ 440.0 }, 2.0);
    std::vector<float> samples (mono.getReadPointer (0), mono.getReadPointer (0) + mono.getNumSamples());
    const auto chroma = keyDetection::chromaProfile (samples, rate, {});
    ASSERT_TRUE (chroma.has_value());
    // Bin 0 is C, so A is bin 9. A third of 440 Hz is about 146.7 Hz, a D (bin 2), and a fifth is
    // 88 Hz, close to F (bin 5). Halves and quarters are again A and add to bin 9.
    EXPECT_NEAR (chroma->bins[9], 0.76, 0.01);
    EXPECT_NEAR (chroma->bins[2], 0.18, 0.01);
    EXPECT_NEAR (chroma->bins[5], 0.05, 0.01);
    EXPECT_NEAR (chroma->tuning, 0.0, 0.02); // within two cents
    double total = 0.0;
    for (auto v : chroma->bins)
        total += v;
    EXPECT_NEAR (total, 1.0, 1e-9);
}

TEST (KeyEstimation, triadsGiveTheirKeys)
{
    const auto major = musicAnalysis::analyse (sines ({ 261.63, 329.63, 392.0 }, 3.0), rate);
    EXPECT_TRUE (major.hasKey);
    EXPECT_EQ (major.keyName, "C");
    EXPECT_EQ (major.keyPitchClass, 0);
    EXPECT_FALSE (major.keyMinor);
    EXPECT_NEAR (major.keyConfidence, 0.76, 0.05);

    // A, C and E share two notes with the C major chord above, so the analysis has to tell the
    // relative keys apart.
    const auto minor = musicAnalysis::analyse (sines ({ 220.0, 261.63, 329.63 }, 3.0), rate);
    EXPECT_EQ (minor.keyName, "Am");
    EXPECT_EQ (minor.keyPitchClass, 9);
    EXPECT_TRUE (minor.keyMinor);
}

TEST (MusicAnalysis, unusableInputGivesNothing)
{
    const auto expectEmpty = [] (const MusicAnalysisResult& result)
    {
        EXPECT_FALSE (result.bpm.has_value());
        EXPECT_FALSE (result.hasKey);
        EXPECT_TRUE (result.keyName.isEmpty());
        // Zero can't stand for "no key" because it is the pitch class of C.
        EXPECT_EQ (result.keyPitchClass, -1);
        EXPECT_EQ (result.keyConfidence, 0.0);
    };
    // 4,000 samples: shorter than the tempo minimum and than one key frame.
    auto chordSnippet = sines ({ 261.63, 329.63, 392.0 }, 4000.0 / rate);
    // The generator truncates seconds * rate to an integer, so the length is confirmed before the
    // test relies on it.
    ASSERT_EQ (chordSnippet.getNumSamples(), 4000);
    expectEmpty (musicAnalysis::analyse (chordSnippet, rate));

    juce::AudioBuffer<float> quiet (1, 44100 * 3);
    quiet.clear();
    expectEmpty (musicAnalysis::analyse (quiet, rate));
    expectEmpty (musicAnalysis::analyse (juce::AudioBuffer<float>(), rate));
    // The same clicks give 120 BPM at the proper rate, so here only the zero or infinite rate can
    // empty the result.
    expectEmpty (musicAnalysis::analyse (clickTrain (0.5, 8.0), 0.0));
    expectEmpty (musicAnalysis::analyse (clickTrain (0.5, 8.0), std::numeric_limits<double>::infinity()));
}

TEST (MusicalKey, namesAndDisplayShifts)
{
    const auto& names = musicalKey::keyNames();
    ASSERT_EQ (names.size(), 24);
    // Major and minor alternate by pitch class: the index is 2 * pitch class, plus 1 for minor.
    // C#m is 2 * 1 + 1 = 3 and Bm 2 * 11 + 1 = 23.
    EXPECT_EQ (names[0], "C");
    EXPECT_EQ (names[3], "C#m");
    EXPECT_EQ (names[23], "Bm");

    // Pitch classes wrap in both directions: -1 becomes 11 (B), 14 becomes 2 (D).
    EXPECT_EQ (musicalKey::pitchClassName (-1, true), "Bm");
    EXPECT_EQ (musicalKey::pitchClassName (14, false), "D");

    struct Case
    {
        const char* text;
        int shift;
        const char* expected;
    };
    // The shift wraps within the octave and keeps the mode: Am + 3 is 9 + 3 = 12, so 0, Cm; G#m -
    // 20 is 8 - 20 = -12, also 0. Text that is not a known key, such as Hm, comes back unchanged.
    for (const auto& c : { Case { "Am", 3, "Cm" }, Case { "C", -1, "B" }, Case { "F#", 6, "C" }, Case { "Hm", 2, "Hm" },
                           Case { "", 5, "" }, Case { "G#m", -20, "Cm" } })
        EXPECT_EQ (musicalKey::formatForDisplay (c.text, c.shift), c.expected) << c.text << " " << c.shift;
}
} // namespace
