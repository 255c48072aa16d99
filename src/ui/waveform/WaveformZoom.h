#pragma once

#include "state/MachineCounts.h"
#include "ui/waveform/WaveformViewRange.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace tulo
{
class WaveformDisplayComponent;
class WaveformOverviewComponent;

/** The waveform editor's zoom and scroll over the shown sample: zoom about a pixel, step in
    and out, fit, scroll, the wheel, and each pad's last view so a return to the pad shows it
    again. Every change reaches the canvas and the overview strip. Message thread. */
class WaveformZoom
{
public:
    /** What is remembered of a pad's view; a pad whose sample changed length opens whole. */
    struct SavedView
    {
        bool valid = false;
        juce::int64 length = 0;
        juce::int64 start = 0;
        juce::int64 end = 0;
    };

    /** The views that show the range; they outlive the zoom. */
    struct Views
    {
        WaveformDisplayComponent& display;
        WaveformOverviewComponent& overview;
    };

    explicit WaveformZoom (Views shownIn) noexcept : views (shownIn) {}

    const WaveformViewRange& getRange() const noexcept { return range; }
    WaveformViewRange& getRange() noexcept { return range; }
    const SavedView& getSavedView (int pad) const { return savedViews[static_cast<size_t> (pad)]; }

    /** Shows the pad's sample of `length` whole, or the pad's last view of it. */
    void showSample (int pad, juce::int64 length) noexcept;

    // Each returns whether the range may have changed; the caller then publishes it.
    /** Zooms about pixel x of a canvas `width` wide; factor clamped to 0.2..5, below 1 in. */
    bool zoomAt (double x, int width, double factor) noexcept;
    bool zoomInStep() noexcept;
    bool zoomOutStep() noexcept;
    bool zoomToFit() noexcept;
    bool scrollBy (juce::int64 delta) noexcept;
    /** An eighth of the view left or right, at least one sample. */
    bool arrowStep (bool right) noexcept;
    /** A vertical wheel zooms about the pointer, a horizontal one scrolls a quarter view. */
    bool wheel (double x, int width, const juce::MouseWheelDetails& details) noexcept;

    /** Pushes the range to the canvas and overview and remembers it for the pad. */
    void publish (int pad);

private:
    Views views;
    WaveformViewRange range;
    std::array<SavedView, numPads> savedViews {};
};
} // namespace tulo
