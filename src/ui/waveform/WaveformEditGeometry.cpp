/*
 * Turns pointer positions and drags into sample ranges, and finds what lies under the pointer. The
 * functions follow one gesture: a hit test picks an edge, a handle or a region, a range function
 * applies the drag, and a snap function can then move the result to zero crossings. A range names
 * its first and last sample, so limits are length - 1 and an end normally lies at least one sample
 * after its start. No state is kept between calls; the caller passes the view, the range and the
 * length each time.
 */
#include "ui/waveform/WaveformEditGeometry.h"

#include "sampleproc/SampleEdit.h"

#include <cmath>
#include <limits>

namespace tulo::waveformEdit
{
namespace
{
    using int64 = juce::int64;

    // The lower bound is applied last, so it wins when hi falls below lo: clampTo (5, 10, 3) gives
    // 10, where std::clamp would be undefined.
    int64 clampTo (int64 v, int64 lo, int64 hi) noexcept { return std::max (lo, std::min (v, hi)); }

    /** One position on its nearest zero crossing, kept inside 0..last. */
    int64 snapPosition (const juce::AudioBuffer<float>& buffer, int64 position, int radius, int64 last)
    {
        // Clamped to the int range before the cast, so a huge position cannot wrap to a negative
        // index.
        const auto narrowed = static_cast<int> (clampTo (position, 0, std::numeric_limits<int>::max()));
        const auto q = static_cast<int64> (sampleEdit::nearestZeroCrossing (buffer, narrowed, radius));
        return q < 0 ? 0 : std::min (q, last);
    }
} // namespace

int64 clampBetween (int64 v, int64 lo, int64 hi) noexcept
{
    return v < lo ? lo : std::min (v, std::max (hi, lo));
}

// Edges are tried before spans, so a border can be grabbed from inside its region as well. The
// span pass runs backwards to let the later of two overlapping regions win.
RegionHit hitTestRegions (double x, const WaveformViewRange& view, int widthPx, const std::vector<SampleRange>& regions) noexcept
{
    if (regions.empty() || widthPx <= 0 || view.totalSamples <= 0)
        return {};

    RegionHit best;
    auto bestDistance = grabPixels + 1.0;
    const auto consider = [&] (int64 edge, int index, int kind)
    {
        // An edge scrolled out of view cannot be grabbed, though its region can still be hit by
        // the span pass, which has no such test.
        if (! view.contains (edge))
            return;
        const auto distance = std::abs (view.xOfSample (edge, widthPx) - x);
        // Strictly less: where two regions meet on one pixel, the end of the earlier one is
        // considered first and stays.
        if (distance <= grabPixels && distance < bestDistance)
        {
            bestDistance = distance;
            best = { index, kind };
        }
    };
    for (size_t i = 0; i < regions.size(); ++i)
    {
        consider (regions[i].start, static_cast<int> (i), RegionHit::startEdge);
        consider (regions[i].end, static_cast<int> (i), RegionHit::endEdge);
    }
    if (best.kind != RegionHit::none)
        return best;

    for (auto i = static_cast<int> (regions.size()) - 1; i >= 0; --i)
    {
        const auto a = view.xOfSample (regions[(size_t) i].start, widthPx);
        const auto b = view.xOfSample (regions[(size_t) i].end, widthPx);
        if (x >= std::min (a, b) && x <= std::max (a, b))
            return { i, RegionHit::inside };
    }
    return {};
}

SampleRange regionFromPoints (int64 a, int64 b, int64 length) noexcept
{
    if (length <= 0)
        return {};
    const auto last = std::max<int64> (length - 1, 0);
    a = clampTo (a, 0, last);
    b = clampTo (b, 0, last);
    auto start = std::min (a, b);
    auto end = std::max (a, b);
    if (end < start + 1)
    {
        // Two points on the last sample leave no room to the right: with length 100 and both at
        // 99, end stays 99 and start steps back to 98. A length of 1 gives 0..0.
        end = std::min (start + 1, length - 1);
        if (end < start + 1)
            start = std::max<int64> (end - 1, 0);
    }
    return { start, end };
}

// Clamps the start and derives the end from it, so the length survives at the limits: 10..30 moved
// by 100 in 100 samples stops at 79..99.
SampleRange moveRegion (int64 start, int64 end, int64 delta, int64 length) noexcept
{
    if (length <= 0)
        return {};
    const auto span = std::max<int64> (end - start, 1);
    auto moved = start + delta;
    moved = moved < 0 ? 0 : std::min (moved, std::max<int64> (length - span - 1, 0));
    return { moved, moved + span };
}

SampleRange dragRegionEdge (int edge, int64 pos, SampleRange region, int64 length) noexcept
{
    if (length <= 0)
        return {};
    if (edge == RegionHit::startEdge)
        return { clampTo (pos, 0, std::max<int64> (region.end - 1, 0)), region.end };
    if (edge == RegionHit::endEdge)
        return { region.start, clampTo (pos, region.start + 1, std::max (length - 1, region.start + 1)) };
    return region;
}

int zeroCrossingRadius (double sampleRate) noexcept
{
    // The negated comparison sends NaN to the fallback too.
    if (! (sampleRate > 0.0))
        return 256;
    // 44100 Hz gives 255.78, rounded to 256; 48000 Hz gives 278. Very low rates still search one
    // sample.
    return std::max (1, static_cast<int> (std::llround (sampleRate * 5.8 / 1000.0)));
}

SampleRange snapRegionToZeroCrossings (const juce::AudioBuffer<float>& buffer, double sampleRate, int mode, SampleRange region, int64 length)
{
    if (length < 1 || buffer.getNumSamples() <= 0 || buffer.getNumChannels() <= 0)
        return region;
    const auto radius = zeroCrossingRadius (sampleRate);
    const auto last = std::max<int64> (length - 1, 0);

    if (mode == RegionHit::inside)
    {
        // Only the start looks for a crossing. The end follows at the old distance, so it may
        // itself lie off a crossing.
        const auto span = std::max<int64> (region.end - region.start, 1);
        const auto start = clampTo (snapPosition (buffer, region.start, radius, last), 0, std::max<int64> (length - 1 - span, 0));
        return { start, start + span };
    }

    auto [start, end] = region;
    if (mode == 0 || mode == RegionHit::startEdge)
        start = snapPosition (buffer, start, radius, last);
    if (mode == 0 || mode == RegionHit::endEdge)
        end = snapPosition (buffer, end, radius, last);
    // Both edges can snap to one crossing or pass each other. A start drag then gives way at the
    // start, leaving the end alone; other modes push the end on first and move the start only at
    // the end of the sample.
    if (end < start + 1)
    {
        if (mode == RegionHit::startEdge)
            start = std::max<int64> (end - 1, 0);
        else
        {
            end = std::min (start + 1, last);
            if (end < start + 1)
                start = std::max<int64> (end - 1, 0);
        }
    }
    return { start, end };
}

// The results share their numbers with the first three drag kinds, so a miss equals
// dragNewSelection.
int hitTestSelectionHandles (double x, const WaveformViewRange& view, int width, int64 startSample, int64 endSample) noexcept
{
    if (width <= 0 || view.totalSamples <= 0)
        return noHandle;
    auto result = static_cast<int> (noHandle);
    auto best = grabPixels + 1.0;
    if (view.contains (startSample))
    {
        const auto distance = std::abs (view.xOfSample (startSample, width) - x);
        if (distance <= grabPixels)
        {
            result = startHandle;
            best = distance;
        }
    }
    if (view.contains (endSample))
    {
        const auto distance = std::abs (view.xOfSample (endSample, width) - x);
        if (distance <= grabPixels && distance < best)
            result = endHandle;
    }
    return result;
}

SampleRange resolveHandleDrag (int kind, int64 position, int64 anchor, int64 start, int64 end, int64 length) noexcept
{
    if (length <= 0)
        return {};
    const auto last = length - 1;
    switch (kind)
    {
        case dragStart:
            return { clampTo (position, 0, std::max<int64> (end - 1, 0)), end };
        case dragEnd:
            return { start, clampTo (position, start + 1, std::max (start + 1, last)) };
        case dragNewSelection:
            return regionFromPoints (anchor, position, length);
        case dragMoveSelection:
        {
            // The offset counts from the anchor, so start and end must date from the same moment
            // as it. With 20..40, anchor 30 and position 35, the result is 25..45.
            const auto lo = clampTo (std::min (start, end), 0, std::max<int64> (last, 0));
            const auto hi = clampTo (std::max (start, end), lo, std::max (lo, last));
            const auto span = hi - lo;
            const auto moved = clampTo (lo + position - anchor, 0, std::max<int64> (last - span, 0));
            return { moved, moved + span };
        }
        default:
            return { start, end };
    }
}

// A move (mode 4) matches neither snap test, so a valid moved range keeps its position and length.
SampleRange snapSelectionToZeroCrossings (const juce::AudioBuffer<float>& sample, double sampleRate, int mode, SampleRange range, int64 length)
{
    if (length <= 0 || sample.getNumSamples() <= 0 || sample.getNumChannels() <= 0)
        return range;
    const auto radius = zeroCrossingRadius (sampleRate);
    const auto last = length - 1;
    auto [start, end] = range;
    if (mode == dragStart || mode == dragNewSelection)
        start = snapPosition (sample, start, radius, last);
    if (mode == dragEnd || mode == dragNewSelection)
        end = snapPosition (sample, end, radius, last);
    if (end < start + 1)
    {
        if (mode == dragStart)
            start = std::max<int64> (end - 1, 0);
        else
            end = std::min (start + 1, last);
    }
    return { start, end };
}
} // namespace tulo::waveformEdit
