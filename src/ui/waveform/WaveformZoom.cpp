/*
 * Changes the visible range and remembers for each pad where it was left. Zooming and scrolling
 * alter only the range; publish() hands it to both views and stores it under the pad, and
 * showSample() reads it back. A range must therefore be published before another pad's sample
 * replaces it.
 */
#include "WaveformZoom.h"

#include "state/MachineCounts.h"
#include "ui/waveform/WaveformDisplayComponent.h"
#include "ui/waveform/WaveformOverviewComponent.h"

#include <algorithm>
#include <cmath>

namespace tulo
{
void WaveformZoom::showSample (int pad, juce::int64 length) noexcept
{
    // Comes first because setViewRange() needs the new length, and the whole sample stays in view
    // if no saved view fits.
    range.resetToLength (length);
    if (! validPad (pad))
        return;
    const auto& saved = savedViews[static_cast<size_t> (pad)];
    if (length > 0 && saved.valid && saved.length == length)
        range.setViewRange (saved.start, saved.end);
}

bool WaveformZoom::zoomAt (double x, int width, double factor) noexcept
{
    if (range.totalSamples < 1 || width < 1 || factor <= 0.0)
        return false;
    range.zoomAround (x, width, std::clamp (factor, 0.2, 5.0));
    return true;
}

bool WaveformZoom::zoomInStep() noexcept
{
    if (range.totalSamples <= 0)
        return false;
    // The inverse of the 1.25 in zoomOutStep(): a span of 1000 goes to 800 and back, limits and
    // rounding aside.
    range.zoomBy (0.8);
    return true;
}

bool WaveformZoom::zoomOutStep() noexcept
{
    if (range.totalSamples <= 0)
        return false;
    range.zoomBy (1.25);
    return true;
}

bool WaveformZoom::zoomToFit() noexcept
{
    if (range.totalSamples <= 0)
        return false;
    range.showAll();
    return true;
}

bool WaveformZoom::scrollBy (juce::int64 delta) noexcept
{
    range.scrollBySamples (delta);
    return true;
}

bool WaveformZoom::arrowStep (bool right) noexcept
{
    if (range.totalSamples <= 0)
        return false;
    const auto step = std::max<juce::int64> (1, range.span() / 8);
    return scrollBy (right ? step : -step);
}

bool WaveformZoom::wheel (double x, int width, const juce::MouseWheelDetails& details) noexcept
{
    const auto sign = details.isReversed ? -1.0 : 1.0;
    const auto dy = details.deltaY * sign;
    const auto dx = details.deltaX * sign;
    // Vertical movement wins if both are present. The exponential keeps the factor positive and
    // lets equal opposite turns cancel out within the clamp.
    if (dy != 0.0)
        return zoomAt (x, width, std::exp (-dy));
    if (dx != 0.0 && range.totalSamples >= 1 && width >= 1)
        return scrollBy (static_cast<juce::int64> (std::llround (-dx * 0.25 * static_cast<double> (range.span()))));
    return false;
}

void WaveformZoom::publish (int pad)
{
    views.display.setVisibleRange (range.viewStart, range.viewEnd);
    views.overview.setWindow (range.viewStart, range.viewEnd);
    // An empty range is not stored, so the pad's last view survives while no sample shows.
    if (validPad (pad) && range.totalSamples > 0)
        savedViews[static_cast<size_t> (pad)] = { true, range.totalSamples, range.viewStart, range.viewEnd };
}
} // namespace tulo
