#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <optional>
#include <vector>

namespace tulo
{
/** Tempo and key of a sample. */
struct MusicAnalysisResult
{
    std::optional<double> bpm; ///< to 0.1 BPM; absent when no tempo was found
    juce::String keyName; ///< such as "C#m"; empty without a key
    bool hasKey = false;
    int keyPitchClass = -1; ///< 0 = C .. 11 = B
    bool keyMinor = false;
    double keyConfidence = 0.0;
};

/** Tuning of the tempo and key estimation; the pad analysis and the library import pass these
    defaults. */
struct MusicAnalysisOptions
{
    int noveltyHop = 512;
    int noveltyFrame = 1024;
    float noveltyMinPeakRatio = 0.5f;
    double minBpm = 60.0;
    double maxBpm = 200.0;
    float autocorrPeakMin = 0.3f;
    float octaveMinStrength = 0.7f;
    double octaveToleranceBpm = 3.0;
    double preferredMinBpm = 70.0;
    double preferredMaxBpm = 140.0;
    float intervalPeakAboveMedian = 0.3f;
    double maxAnalysisSeconds = 10.0;
    double minTempoSeconds = 1.5;
    int keyFftOrder = 13;
    int keyHop = 4096;
    double keyMinHz = 55.0;
    double keyMaxHz = 2000.0;
    float keyMinCorrelation = 0.5f;
    float minChromaEnergy = 1e-6f;
    int harmonics = 6;
    float harmonicDecay = 0.6f;
    float peakThreshold = 0.1f;
    double minHarmonicHz = 55.0;
    bool estimateTuning = true;
    double weightReferenceHz = 130.0;
    float weightExponent = 1.0f;
    float minChromaPeakiness = 2.0f;
};

namespace musicAnalysis
{
    /** Tempo, then key, of the first `maxAnalysisSeconds` of the buffer. Any thread; pure. */
    MusicAnalysisResult analyse (const juce::AudioBuffer<float>& buffer, double sampleRate, const MusicAnalysisOptions& options = {});
} // namespace musicAnalysis

namespace tempoDetection
{
    /** The rectified rise of a loudness curve per frame, scaled to a peak of 1; empty when the
    audio is too short or has no clear rises. */
    std::vector<float> onsetStrength (const std::vector<float>& mono, double sampleRate, const MusicAnalysisOptions& options);

    /** Normalised autocorrelation of a curve for lags 0 .. count - 1. */
    std::vector<float> autocorrelation (const std::vector<float>& curve, int count);

    /** Sets `result.bpm`, or leaves it absent. */
    void estimateBpm (const std::vector<float>& mono, double sampleRate, const MusicAnalysisOptions& options, MusicAnalysisResult& result);

    /** The tempo the spacing of the curve's peaks points at; 0 when there is none. */
    double scoreGrid (const std::vector<float>& novelty, double frameRate, const MusicAnalysisOptions& options);
} // namespace tempoDetection

namespace keyDetection
{
    /** The 12-bin pitch-class profile (sums to 1) and the tuning offset in semitones, or nothing. */
    struct Chroma
    {
        std::array<double, 12> bins {};
        double tuning = 0.0;
    };

    std::optional<Chroma> chromaProfile (const std::vector<float>& mono, double sampleRate, const MusicAnalysisOptions& options);

    /** Sets the key fields of the result, or leaves them. */
    void estimateKey (const std::vector<float>& mono, double sampleRate, const MusicAnalysisOptions& options, MusicAnalysisResult& result);
} // namespace keyDetection

namespace musicalKey
{
    /** "C", "Cm", "C#", "C#m" .. "B", "Bm"; built once and shared. */
    const juce::StringArray& keyNames();

    /** The name of the pitch class (wrapped into 0..11), with "m" when minor. */
    juce::String pitchClassName (int pitchClass, bool minor);

    /** The key text moved by a number of semitones; text that names no key comes back as it is. */
    juce::String formatForDisplay (const juce::String& keyText, int semitones);
} // namespace musicalKey
} // namespace tulo
