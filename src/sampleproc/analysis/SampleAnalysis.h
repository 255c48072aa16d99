#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <optional>
#include <utility>
#include <vector>

namespace tulo
{
/** What the library stores of one sample's sound; every field absent for unusable audio. */
struct SampleAnalysis
{
    std::optional<double> centroid; ///< spectral centroid as a fraction of Nyquist
    std::optional<double> rms; ///< of the mono mix, 0..1
    std::optional<juce::String> sampleClass;
    std::optional<double> classConfidence;
};

/** The shape of a sample's long-term spectrum. */
struct SpectralFeatures
{
    std::optional<double> centroid; ///< absent when the spectrum carries no energy
    double lowRatio = 0.0;
    double highRatio = 0.0;
    double flatness = 0.0;
};

/** Tuning of the classification; the library fills in these defaults on every call. */
struct ClassifyOptions
{
    int fftOrder = 11;
    double loopMinDuration = 1.0;
    double loopMinOnsetDensity = 2.0;
    double kickMaxCentroid = 0.15;
    double lowBandHz = 200.0;
    double highBandHz = 6000.0;
    double shortMaxDuration = 2.0;
    double kickMinLowRatio = 0.45;
    double hatMinHighRatio = 0.4;
    double hatMinCentroid = 0.42;
    double hatMinZeroCrossingRate = 0.3;
    double noisyMinFlatness = 0.12;
    double snareMinCentroid = 0.1;
    double keywordConfidence = 0.9;
    double fallbackConfidence = 0.3;
    double epsilon = 1e-6;
    double loopDensitySpan = 6.0;
    double loopDurationSpan = 4.0;
};

namespace sampleAnalysis
{
    /** A keyword and the class it names. */
    struct KeywordRow
    {
        const char* keyword;
        const char* sampleClass;
    };

    /** The keyword tables, in match order. */
    const std::vector<KeywordRow>& classSubstrings();
    const std::vector<KeywordRow>& classWords();
    const std::vector<KeywordRow>& vocalSubstrings();
    const std::vector<KeywordRow>& vocalWords();

    /** Loudness, spectrum and class of one decoded sample; `tonal` and `keyConfidence` are the
    key result of the music analysis. Any thread; pure. */
    SampleAnalysis analyseFile (const juce::AudioBuffer<float>& buffer, double sampleRate, bool tonal, double keyConfidence,
                                double tonalThreshold, const juce::String& path, const ClassifyOptions& options = {});

    SpectralFeatures spectralFeatures (const std::vector<float>& mono, double sampleRate, const ClassifyOptions& options = {});

    /** Neighbouring pairs whose signs differ, over the pairs; zero counts as positive. */
    double zeroCrossingRate (const std::vector<float>& mono);

    /** The first rule that fits names the class; returns the label and its confidence. */
    std::pair<juce::String, double> classify (double duration, double onsetDensity, const SpectralFeatures& spectral,
                                              double zeroCrossingRate, bool tonal, double keyConfidence, double tonalThreshold,
                                              const std::optional<juce::String>& keywordClass, const ClassifyOptions& options = {});

    /** The class a file or its folder names, if any. */
    std::optional<juce::String> keywordClass (const juce::String& path);

    /** Whether a path names a vocal sample. */
    bool isVocalName (const juce::String& path);

    /** The lower-case file name without extension, then the parent folder's name. */
    std::vector<juce::String> nameCandidates (const juce::String& path);

    /** The class of the earliest keyword in the name; a word beats a substring only by starting
    earlier. */
    std::optional<juce::String> matchKeyword (const juce::String& name, const std::vector<KeywordRow>& substrings,
                                              const std::vector<KeywordRow>& words);
} // namespace sampleAnalysis
} // namespace tulo
