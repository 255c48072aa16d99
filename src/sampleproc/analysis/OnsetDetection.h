#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace tulo
{
/** Tuning of the hit finder; both callers (automatic chopping, classification) pass these
    defaults. */
struct OnsetOptions
{
    int fftOrder = 10;
    int hop = 256;
    float sparseMinGapMs = 65.0f;
    float localMeanMs = 100.0f;
    float sparseThresholdFactor = 1.5f;
    float sparseMinFlux = 0.05f;
    float minPeakFraction = 0.08f;
    float minDipFraction = 0.3f;
    float preRiseFactor = 1.1f;
    float preWindowMs = 40.0f;
    float envelopeMs = 10.0f;
    float endFraction = 0.03f;
    float sparseCrestFactor = 3.5f;
    float denseMinGapMs = 120.0f;
    float denseThresholdFactor = 2.2f;
    float denseMinFlux = 0.12f;
};

namespace onsetDetection
{
    /** A hit as sample indices: from the quiet point before its attack to where it has decayed
    or the next hit starts; start < end <= length. */
    using Range = std::pair<std::int64_t, std::int64_t>;

    /** The hits of a sample in ascending order of start; empty for an empty or silent buffer or
    a rate of 0 or less. Any thread; a pure function. */
    std::vector<Range> detect (const juce::AudioBuffer<float>& buffer, double sampleRate, const OnsetOptions& options = {});
} // namespace onsetDetection
} // namespace tulo
