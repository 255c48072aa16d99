/*
 * Keeps a window inside a sample of known length and converts between sample positions and pixels.
 * Operations that move the window write a provisional start and end, which may lie outside the
 * sample, and then call clampToContent() to restore the struct's rule; a new operation has to end
 * the same way. The end is exclusive, so the span is simply end minus start.
 */
#include "ui/waveform/WaveformViewRange.h"

#include <cmath>

namespace tulo
{
juce::int64 WaveformViewRange::minimumSpan (juce::int64 total) noexcept
{
    return total <= 0 ? 0 : std::min (total, smallestSpan);
}

void WaveformViewRange::clampToContent() noexcept
{
    if (totalSamples <= 0)
    {
        totalSamples = viewStart = viewEnd = 0;
        return;
    }
    const auto current = span();
    const auto minimum = minimumSpan (totalSamples);
    // The width is settled before the position, so a window that runs over an edge is shifted, not
    // cut: with 1000 samples, 900..1100 becomes 800..1000. A reversed window has a negative span
    // and gets the minimum width.
    const auto width = current < minimum ? minimum : std::min (current, totalSamples);
    viewStart = viewStart < 0 ? 0 : std::min (viewStart, totalSamples - width);
    viewEnd = viewStart + width;
}

void WaveformViewRange::resetToLength (juce::int64 length) noexcept
{
    totalSamples = std::max<juce::int64> (length, 0);
    viewStart = 0;
    viewEnd = totalSamples;
    clampToContent();
}

void WaveformViewRange::showAll() noexcept
{
    viewStart = 0;
    viewEnd = totalSamples;
    clampToContent();
}

void WaveformViewRange::setViewRange (juce::int64 start, juce::int64 end) noexcept
{
    if (totalSamples <= 0)
        return;
    viewStart = start;
    viewEnd = end;
    clampToContent();
}

void WaveformViewRange::ensureVisible (juce::int64 a, juce::int64 b) noexcept
{
    if (totalSamples <= 0)
        return;
    auto lo = juce::jlimit<juce::int64> (0, totalSamples, std::min (a, b));
    auto hi = juce::jlimit<juce::int64> (0, totalSamples, std::max (a, b));
    // Tested without the margin, so a range that already touches the edge of the view does not
    // make it jump.
    if (lo >= viewStart && hi <= viewEnd)
        return;

    const auto margin = (hi - lo) / 8;
    lo -= margin;
    hi += margin;
    const auto current = span();
    // The current span is kept if the widened range fits. With 0..800 of 10000 in view, 1000..1080
    // widens to 990..1090 and the view moves to 290..1090.
    if (hi - lo > current)
    {
        viewStart = lo;
        viewEnd = hi;
    }
    else if (lo < viewStart)
    {
        viewStart = lo;
        viewEnd = lo + current;
    }
    else if (hi > viewEnd)
    {
        viewEnd = hi;
        viewStart = hi - current;
    }
    clampToContent();
}

void WaveformViewRange::centreOn (juce::int64 sample) noexcept
{
    if (totalSamples <= 0)
        return;
    const auto current = span();
    viewStart = sample - current / 2;
    viewEnd = viewStart + current;
    clampToContent();
}

void WaveformViewRange::scrollBySamples (juce::int64 delta) noexcept
{
    if (totalSamples <= 0)
        return;
    viewStart += delta;
    viewEnd += delta;
    clampToContent();
}

void WaveformViewRange::scrollByPixels (double dx, int widthPx) noexcept
{
    if (totalSamples < 1 || widthPx < 1)
        return;
    scrollBySamples (std::llround (static_cast<double> (span()) * (dx / widthPx)));
}

void WaveformViewRange::zoomTo (juce::int64 newSpan, double startValue) noexcept
{
    viewStart = std::llround (startValue);
    // The end follows from the rounded start; rounding both could change the span by a sample.
    viewEnd = viewStart + newSpan;
    clampToContent();
}

namespace
{
    juce::int64 zoomedSpan (juce::int64 span, double factor, juce::int64 total) noexcept
    {
        const auto wanted = std::llround (static_cast<double> (span) * factor);
        return juce::jlimit (WaveformViewRange::minimumSpan (total), total, static_cast<juce::int64> (wanted));
    }
} // namespace

void WaveformViewRange::zoomBy (double factor) noexcept
{
    // Written as a negated comparison so that a NaN factor is refused too.
    if (totalSamples < 1 || ! (factor > 0.0))
        return;
    const auto newSpan = zoomedSpan (span(), factor, totalSamples);
    zoomTo (newSpan, static_cast<double> (viewStart + viewEnd) * 0.5 - static_cast<double> (newSpan) * 0.5);
}

void WaveformViewRange::zoomAround (double x, int widthPx, double factor) noexcept
{
    if (totalSamples < 1 || widthPx < 1 || ! (factor > 0.0))
        return;
    const auto oldSpan = span();
    const auto newSpan = zoomedSpan (oldSpan, factor, totalSamples);
    const auto anchor = juce::jlimit (0.0, 1.0, x / widthPx);
    // The start is chosen so that the anchor keeps its share of the width. Zooming 0..1000 by 0.5
    // at a quarter of the width gives a span of 500 from 125, and sample 250 is still a quarter of
    // the way in. Clamping at the sample's ends can shift it.
    zoomTo (newSpan, anchor * static_cast<double> (oldSpan) + static_cast<double> (viewStart) - static_cast<double> (newSpan) * anchor);
}

juce::int64 WaveformViewRange::sampleAtX (double x, int widthPx) const noexcept
{
    const auto current = span();
    if (current < 1 || widthPx < 1)
        return viewStart;
    return viewStart + std::llround (x / widthPx * static_cast<double> (current));
}

double WaveformViewRange::xOfSample (juce::int64 sample, int widthPx) const noexcept
{
    const auto current = span();
    if (current <= 0 || widthPx <= 0)
        return 0.0;
    return static_cast<double> (sample - viewStart) / static_cast<double> (current) * widthPx;
}
} // namespace tulo
