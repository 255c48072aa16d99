#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace tulo
{
/** Finds the hits of a sample: places where its short-time energy jumps far above what came
    just before. The clean stretch copies each hit's rise unstretched, since a phase vocoder
    with long frames would smear it and echo it ahead of time. Steady tones and noise have no
    hits. Any thread; allocates. */
class AttackDetector
{
public:
    struct Attack
    {
        int onset = 0; // first sample of the rise
        int peak = 0; // where the rise ends
    };

    /** The hits in time order, at least a rise apart; none for a silent or non-finite source. */
    static std::vector<Attack> find (const juce::AudioBuffer<float>& source, double sampleRate);

    static constexpr double blockSeconds = 0.001;
    static constexpr double backgroundSeconds = 0.02; // what a hit must stand out from
    static constexpr double maxRiseSeconds = 0.03;
    static constexpr float jumpRatio = 8.0f; // energy over the recent maximum: 9 dB
    static constexpr float quietestHit = 1.0e-4f; // energy below the loudest block: −40 dB
};
} // namespace tulo
