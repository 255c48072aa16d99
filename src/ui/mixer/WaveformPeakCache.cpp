/*
 * Reduces an audio buffer to min/max pyramids, one per lane, and answers drawing requests from the
 * level that suits the zoom. build() clears the cache, scans the frames once per lane for level 0
 * and applies halve() until one pair is left. readPeaks() reads only that pyramid, so later
 * changes to the buffer show up only after another build(). A pair at level k covers 8 << k source
 * frames.
 */
#include "ui/mixer/WaveformPeakCache.h"

#include <cmath>
#include <limits>

namespace
{
/** The source channels of each lane: one channel, or two averaged sample by sample. */
struct LaneSource
{
    int first = 0;
    int second = -1;
};

// A single-channel buffer gives one lane whatever the mode, so channel 1 is named only when it
// exists. An unlisted mode reads the left channel, as mode 2 does.
std::vector<LaneSource> laneSources (int channels, int audioMode)
{
    if (channels <= 0)
        return {};
    if (channels == 1)
        return { { 0, -1 } };
    switch (audioMode)
    {
        case 0: return { { 0, -1 }, { 1, -1 } };
        case 1: return { { 0, 1 } };
        case 3: return { { 1, -1 } };
        default: return { { 0, -1 } };
    }
}

// An odd count pairs the last entry with itself: 5 pairs give 3, the last a copy of below[4].
WaveformPeakCache::Level halve (const WaveformPeakCache::Level& below)
{
    const auto n = below.size();
    WaveformPeakCache::Level above ((n + 1) / 2);
    for (size_t j = 0; j < above.size(); ++j)
    {
        const auto& a = below[2 * j];
        const auto& b = below[std::min (2 * j + 1, n - 1)];
        above[j] = { std::min (a.first, b.first), std::max (a.second, b.second) };
    }
    return above;
}
} // namespace

void WaveformPeakCache::clear()
{
    lanes.clear();
    numSamples = 0;
}

int WaveformPeakCache::getNumLevels (int lane) const noexcept
{
    return lane >= 0 && lane < getNumLanes() ? static_cast<int> (lanes[(size_t) lane].size()) : 0;
}

void WaveformPeakCache::build (const juce::AudioBuffer<float>& buffer, int audioMode)
{
    clear();
    const auto channels = buffer.getNumChannels();
    const juce::int64 frames = buffer.getNumSamples();
    if (channels <= 0 || frames <= 0)
        return;
    const auto sources = laneSources (channels, audioMode);
    if (sources.empty())
        return;

    numSamples = frames;
    // Rounds up so that a short tail keeps its own pair: 20 frames give 3 pairs, the last over
    // frames 16 to 19.
    const auto pairs = static_cast<size_t> ((frames + framesPerPeak - 1) / framesPerPeak);
    for (const auto& source : sources)
    {
        const auto* a = buffer.getReadPointer (source.first);
        const auto* b = source.second >= 0 ? buffer.getReadPointer (source.second) : nullptr;
        Level first (pairs);
        for (size_t i = 0; i < pairs; ++i)
        {
            const auto begin = static_cast<juce::int64> (i) * framesPerPeak;
            const auto end = std::min (begin + framesPerPeak, frames);
            auto low = std::numeric_limits<float>::max();
            auto high = std::numeric_limits<float>::lowest();
            for (auto s = begin; s < end; ++s)
            {
                const auto v = b != nullptr ? (a[s] + b[s]) * 0.5f : a[s];
                low = std::min (low, v);
                high = std::max (high, v);
            }
            first[i] = { low, high };
        }

        Lane lane;
        lane.push_back (std::move (first));
        while (lane.back().size() > 1)
            lane.push_back (halve (lane.back()));
        lanes.push_back (std::move (lane));
    }
}

void WaveformPeakCache::readPeaks (int lane, juce::int64 start, juce::int64 end, int width, std::vector<Peak>& out) const
{
    // Filled before the checks, so each early return leaves zeros of the requested length.
    out.assign (static_cast<size_t> (std::max (width, 0)), Peak { 0.0f, 0.0f });
    if (width <= 0 || lane < 0 || lane >= getNumLanes() || numSamples <= 0)
        return;

    const auto s0 = juce::jlimit<juce::int64> (0, numSamples, start);
    const auto e0 = juce::jlimit<juce::int64> (0, numSamples, end);
    if (e0 <= s0)
        return;
    const auto span = e0 - s0;

    // The level is chosen on lane 0 so every row of one view reads the same resolution.
    const auto levels0 = static_cast<int> (lanes.front().size());
    const auto perColumn = static_cast<double> (span) / width;
    int level = 0;
    // Rounding down keeps a bucket no wider than a column: at 100 frames per column log2 (12.5) is
    // about 3.64, giving level 3 with 64-frame buckets.
    if (levels0 > 1 && perColumn > framesPerPeak)
        level = juce::jlimit (0, levels0 - 1, static_cast<int> (std::floor (std::log2 (perColumn / framesPerPeak))));
    level = std::min (level, static_cast<int> (lanes[(size_t) lane].size()) - 1);

    const auto& pairs = lanes[(size_t) lane][(size_t) level];
    const auto bucket = static_cast<juce::int64> (framesPerPeak) << level;
    const auto n = static_cast<juce::int64> (pairs.size());
    for (int x = 0; x < width; ++x)
    {
        // Multiplying before dividing makes one column's end the next one's start: 10 frames over
        // 3 columns split at 0, 3, 6 and 10.
        const auto a0 = s0 + static_cast<juce::int64> (x) * span / width;
        const auto a1 = s0 + static_cast<juce::int64> (x + 1) * span / width;
        // Edges round outward to whole buckets, so a column may include a neighbour's peak but
        // does not lose its own: frames 100 to 200 in 64-frame buckets read pairs 1 to 3.
        const auto first = a0 / bucket;
        const auto last = (a1 + bucket - 1) / bucket;
        const auto i0 = juce::jlimit<juce::int64> (0, n - 1, first);
        // With more columns than frames a0 can equal a1. At 16 in 8-frame buckets first and last
        // are both 2, and i0 + 1 still gives one pair to read.
        const auto i1 = last > n ? n : std::max (last, i0 + 1);
        Peak peak { std::numeric_limits<float>::max(), std::numeric_limits<float>::lowest() };
        for (auto i = i0; i < i1; ++i)
        {
            peak.first = std::min (peak.first, pairs[(size_t) i].first);
            peak.second = std::max (peak.second, pairs[(size_t) i].second);
        }
        out[(size_t) x] = peak;
    }
}
