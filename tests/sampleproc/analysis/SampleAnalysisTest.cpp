/*
 * Checks how a sample gets its class, from its sound and from its path. A synthesised thump goes
 * through the whole file analysis, while the classifier, the zero-crossing rate and the name
 * matchers are also called directly with small tables. A class word in the path outranks what was
 * measured, but audio that cannot be used yields no fields whatever the name says.
 */
#include "sampleproc/analysis/SampleAnalysis.h"

#include "sampleproc/analysis/AnalysisSignals.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
using namespace tulo;
using namespace tulo::sampleAnalysis;

constexpr double rate = 44100.0;

// A 0.3-second low thump: a 55 Hz sine under a smooth decay.
juce::AudioBuffer<float> lowThump()
{
    const int length = static_cast<int> (0.3 * rate);
    juce::AudioBuffer<float> buffer (1, length);
    for (int i = 0; i < length; ++i)
    {
        const double t = i / rate;
        // A raised cosine that falls from 1 at the first sample through 0.5 halfway to almost 0 at
        // the last. The sine itself starts at 0, so neither end has a step that would add high
        // frequencies.
        const double fade = 0.5 - 0.5 * std::cos (juce::MathConstants<double>::pi * (length - i) / length);
        buffer.setSample (0, i, static_cast<float> (0.9 * std::sin (juce::MathConstants<double>::twoPi * 55.0 * t) * fade));
    }
    return buffer;
}

TEST (SampleClassification, lowShortSoundIsAKickUnlessItsNameSaysOtherwise)
{
    const auto thump = lowThump();
    const auto spectral = spectralFeatures ({ thump.getReadPointer (0), thump.getReadPointer (0) + thump.getNumSamples() }, rate);
    ASSERT_TRUE (spectral.centroid.has_value());
    // The centroid is a small fraction here, not a value in Hz.
    EXPECT_LT (*spectral.centroid, 0.15);
    EXPECT_GT (spectral.lowRatio, 0.45);

    // Neither the folder nor the file name holds a class word, so the kick must come from the
    // sound.
    const auto plain = analyseFile (thump, rate, false, 0.0, 0.5, "/samples/one.wav");
    ASSERT_TRUE (plain.sampleClass.has_value());
    EXPECT_EQ (*plain.sampleClass, "kick");
    EXPECT_GT (*plain.classConfidence, 0.0);
    EXPECT_LE (*plain.classConfidence, 1.0);
    ASSERT_TRUE (plain.rms.has_value());
    // The expected RMS is about 0.39: 0.9 / √2 for the sine times √(3/8) for the fade. The bound
    // leaves ample room.
    EXPECT_GT (*plain.rms, 0.2);
    EXPECT_EQ (plain.centroid, spectral.centroid);

    // Same audio, other name: the match ignores case and brings its fixed confidence of 0.9.
    const auto named = analyseFile (thump, rate, false, 0.0, 0.5, "/samples/Snare hit.wav");
    EXPECT_EQ (named.sampleClass.value_or (""), "snare");
    EXPECT_DOUBLE_EQ (named.classConfidence.value_or (0.0), 0.9);
}

TEST (SampleClassification, rulesInOrder)
{
    // The later feature sets are copies with a few fields changed, so a value altered here also
    // reaches the ones that keep it.
    SpectralFeatures dull;
    dull.centroid = 0.3;
    dull.lowRatio = 0.1;
    dull.flatness = 0.05;

    SpectralFeatures noisyMid = dull;
    noisyMid.flatness = 0.3;
    noisyMid.centroid = 0.26;

    SpectralFeatures bright = noisyMid;
    bright.highRatio = 0.7;
    bright.centroid = 0.5;

    struct Case
    {
        const char* what;
        double duration, density;
        SpectralFeatures spectral;
        double zcr;
        bool tonal;
        double keyConfidence;
        std::optional<juce::String> keyword;
        const char* label;
        double confidence;
    };
    // The first two rows differ only in the keyword: with it the result is hat, without it loop,
    // although the sound is also tonal with confidence 0.8. The fourth row shows that length alone
    // makes no loop: 2.5 s at density 0.4 is a one-shot. An empty pair of braces means no keyword.
    const Case cases[] {
        { "keyword wins", 1.5, 3.0, dull, 0.0, true, 0.8, juce::String ("hat"), "hat", 0.9 },
        { "loop before any key test", 1.5, 3.0, dull, 0.0, true, 0.8, {}, "loop", 0.125 },
        { "tonal", 0.8, 0.0, dull, 0.0, true, 0.8, {}, "tonal", 0.6 },
        { "long one-shot", 2.5, 0.4, dull, 0.0, false, 0.0, {}, "one-shot", 0.3 },
        { "no spectrum", 0.5, 2.0, SpectralFeatures {}, 0.0, false, 0.0, {}, "perc", 0.3 },
        { "snare at its best centroid", 0.4, 2.5, noisyMid, 0.1, false, 0.0, {}, "snare", 1.0 },
        { "bright and noisy", 0.3, 3.3, bright, 0.65, false, 0.0, {}, "hat", 0.5 },
        { "dull and pure", 0.3, 3.3, dull, 0.1, false, 0.0, {}, "perc", 0.3 },
    };
    for (const auto& c : cases)
    {
        const auto [label, confidence] = classify (c.duration, c.density, c.spectral, c.zcr, c.tonal, c.keyConfidence, 0.5, c.keyword);
        EXPECT_EQ (label, c.label) << c.what;
        EXPECT_NEAR (confidence, c.confidence, 1e-9) << c.what;
    }
}

TEST (SampleClassification, unusableAudioGivesNoFields)
{
    juce::AudioBuffer<float> zeros (2, 4410);
    zeros.clear();
    auto withNan = lowThump();
    // A single bad sample is enough to rule out the whole buffer.
    withNan.setSample (0, 100, std::numeric_limits<float>::quiet_NaN());

    for (const auto* buffer : { &zeros, &withNan })
    {
        // The name says kick, but it must not supply a class when the audio is unusable.
        const auto result = analyseFile (*buffer, rate, true, 0.9, 0.5, "/samples/Kick.wav");
        // Tests whether each optional holds a value, so even a stored 0.0 would fail.
        EXPECT_FALSE (result.centroid || result.rms || result.sampleClass || result.classConfidence);
    }
    const auto thump = lowThump();
    // A rate of zero, an absurdly high rate and an empty buffer are each refused.
    EXPECT_FALSE (analyseFile (thump, 0.0, false, 0.0, 0.5, "a.wav").rms.has_value());
    EXPECT_FALSE (analyseFile (thump, 1.0e7, false, 0.0, 0.5, "a.wav").rms.has_value());
    EXPECT_FALSE (analyseFile (juce::AudioBuffer<float>(), rate, false, 0.0, 0.5, "a.wav").rms.has_value());
}

TEST (SampleClassification, zeroCrossingRateEnds)
{
    EXPECT_EQ (zeroCrossingRate ({ 0.7f }), 0.0);
    // Five samples form four neighbouring pairs and all four change sign, so the rate is 4 / 4. A
    // single sample has no pair and gives 0.
    EXPECT_EQ (zeroCrossingRate ({ 0.5f, -0.5f, 0.5f, -0.5f, 0.5f }), 1.0);
    EXPECT_EQ (zeroCrossingRate ({ 0.0f, 0.5f, 0.0f }), 0.0); // zero counts as positive
}

TEST (SampleKeywords, fileAndFolderNames)
{
    struct Case
    {
        const char* path;
        const char* expected; // "" for none
    };
    // The folder decides when the file name has no match, as with take 3 under Claps, and
    // backslashes separate folders too. In chh_sd_mix both parts name a class and the earlier one
    // wins. The pair tomtom and toms shows that some names count only as whole words.
    for (const auto& c : { Case { "/a/Kick_01.wav", "kick" }, Case { "/a/BD 909.wav", "kick" }, Case { "/a/hats_loop.wav", "hat" },
                           Case { "/a/808 Snaredrum.aif", "snare" }, Case { "/drums/Claps/take 3.wav", "perc" },
                           Case { "C:\\drums\\Claps\\take 3.wav", "perc" }, Case { "/a/tomtom.wav", "" }, Case { "/a/toms.wav", "perc" },
                           Case { "/a/chh_sd_mix.wav", "hat" }, Case { "/a/my_ride.wav", "perc" }, Case { "/a/.wav", "" }, Case { "", "" },
                           Case { "/ / /", "" } })
    {
        const auto found = keywordClass (c.path);
        EXPECT_EQ (found.value_or (""), juce::String (c.expected)) << c.path;
    }
}

TEST (SampleKeywords, candidatesAndEarliestMatch)
{
    // Only the last extension is cut, so take.2 keeps its dot. The direct parent folder follows in
    // lower case, and folders further up are left out.
    const auto candidates = nameCandidates ("/Drums/Snare Rolls/Take.2.WAV");
    ASSERT_EQ (candidates.size(), 2u);
    EXPECT_EQ (candidates[0], "take.2");
    EXPECT_EQ (candidates[1], "snare rolls");
    EXPECT_EQ (nameCandidates (".hidden").front(), ".hidden");

    // A word beats a substring only by starting earlier.
    EXPECT_EQ (matchKeyword ("hh kick", classSubstrings(), classWords()).value_or (""), "hat");
    // Here kick starts at 0 and hh at 5; in the line above, hh starts at 0 and kick at 3.
    EXPECT_EQ (matchKeyword ("kick hh", classSubstrings(), classWords()).value_or (""), "kick");
}

TEST (SampleKeywords, vocalNames)
{
    for (const char* path : { "/a/Vocal Chop.wav", "/a/vox_lead.wav", "/a/adlibs.wav", "/a/Acapella 90.wav", "/a/accapella.mp3",
                              "/Vocals/take 1.wav" })
        EXPECT_TRUE (isVocalName (path)) << path;
    // Voxel and vocalise begin like accepted names but run on, so a shared beginning is not
    // enough.
    for (const char* path : { "/a/voxel.wav", "/a/Kick.wav", "/a/vocalise.wav", "" })
        EXPECT_FALSE (isVocalName (path)) << path;
}
} // namespace
