#pragma once

#include "ui/mixer/WaveformPeakCache.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tulo
{
/** A thin strip with the whole sample and a box over the part the editor's canvas shows.
    Clicks and drags ask the owner for a new window through `onRangeRequested`; the strip
    draws only what the owner sets. Message thread. */
class WaveformOverviewComponent : public juce::Component
{
public:
    WaveformOverviewComponent();
    ~WaveformOverviewComponent() override;

    std::function<void (juce::int64 start, juce::int64 end)> onRangeRequested;

    /** Null empties the strip; the window becomes the whole sample. */
    void setSample (const juce::AudioBuffer<float>* buffer, int channelMode);
    void clear();
    void setWindow (juce::int64 start, juce::int64 end);

    juce::int64 xToFrame (int x) const noexcept;
    double frameToX (juce::int64 frame) const noexcept;
    /** Keeps the window's span and asks for it to start at the frame (clamped to the sample). */
    void requestWindowStart (juce::int64 start);

    /** The window box, at least 3 px wide so a tiny window stays visible and grabbable. */
    juce::Rectangle<float> windowBox() const noexcept;

    juce::int64 getTotalFrames() const noexcept { return totalFrames; }
    juce::int64 getWindowStart() const noexcept { return windowStart; }
    juce::int64 getWindowEnd() const noexcept { return windowEnd; }

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;

private:
    bool hasFrames() const noexcept { return peaks.getNumSamples() > 0 && totalFrames > 0; }

    WaveformPeakCache peaks;
    juce::int64 totalFrames = 0;
    juce::int64 windowStart = 0;
    juce::int64 windowEnd = 0;
    juce::int64 grabOffset = 0;
    std::vector<WaveformPeakCache::Peak> scratch;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveformOverviewComponent)
};
} // namespace tulo
