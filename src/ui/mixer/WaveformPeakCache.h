#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <utility>
#include <vector>

/** A pyramid of min/max pairs over a sample, so a waveform draws at any zoom without reading
    every sample on each repaint. Level 0 holds one pair per 8 frames; each level above halves
    the one below until a single pair is left. One lane per drawn row, chosen by the pad's
    audio mode (0 stereo, 1 mono sum, 2 mono left, 3 mono right). Plain value, message thread. */
class WaveformPeakCache
{
public:
    using Peak = std::pair<float, float>;
    using Level = std::vector<Peak>;
    using Lane = std::vector<Level>;

    static constexpr int framesPerPeak = 8;

    void clear();

    /** Rebuilds from the buffer; an empty buffer leaves the cache empty. */
    void build (const juce::AudioBuffer<float>& buffer, int audioMode);

    /** Exactly max(width, 0) (min, max) pairs, one per pixel column of [start, end); all zero
        for a lane that does not exist, an empty range or an empty cache. */
    void readPeaks (int lane, juce::int64 start, juce::int64 end, int width, std::vector<Peak>& out) const;

    juce::int64 getNumSamples() const noexcept { return numSamples; }
    int getNumLanes() const noexcept { return static_cast<int> (lanes.size()); }
    int getNumLevels (int lane) const noexcept;
    const Level& getLevel (int lane, int level) const { return lanes[(size_t) lane][(size_t) level]; }

private:
    std::vector<Lane> lanes;
    juce::int64 numSamples = 0;
};
