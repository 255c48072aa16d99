#pragma once

#include <juce_core/juce_core.h>

namespace tulo
{
/** The waveform editor's visible window over the shown sample and its pixel mapping. Every
    operation leaves either all three fields 0, or 0 <= viewStart < viewEnd <= totalSamples
    with at least min(totalSamples, 16) samples shown. Plain value, message thread. */
struct WaveformViewRange
{
    juce::int64 totalSamples = 0;
    juce::int64 viewStart = 0;
    juce::int64 viewEnd = 0;

    static constexpr juce::int64 smallestSpan = 16;

    static juce::int64 minimumSpan (juce::int64 total) noexcept;

    juce::int64 span() const noexcept { return viewEnd - viewStart; }

    void clampToContent() noexcept;
    void resetToLength (juce::int64 length) noexcept;
    void showAll() noexcept;
    void setViewRange (juce::int64 start, juce::int64 end) noexcept;
    /** Brings [a, b] into view with a margin of an eighth of its length, zooming out only
        when it does not fit the current span. */
    void ensureVisible (juce::int64 a, juce::int64 b) noexcept;
    void centreOn (juce::int64 sample) noexcept;
    void scrollBySamples (juce::int64 delta) noexcept;
    void scrollByPixels (double dx, int widthPx) noexcept;
    /** Zooms about the centre: below 1 zooms in, above 1 out. */
    void zoomBy (double factor) noexcept;
    /** Zooms keeping the sample under pixel x where it is. */
    void zoomAround (double x, int widthPx, double factor) noexcept;

    /** Not clamped: an x beyond the view gives a sample beyond it. */
    juce::int64 sampleAtX (double x, int widthPx) const noexcept;
    double xOfSample (juce::int64 sample, int widthPx) const noexcept;

    bool contains (juce::int64 sample) const noexcept { return sample >= viewStart && sample < viewEnd; }

    bool operator== (const WaveformViewRange&) const = default;

private:
    void zoomTo (juce::int64 newSpan, double startValue) noexcept;
};
} // namespace tulo
