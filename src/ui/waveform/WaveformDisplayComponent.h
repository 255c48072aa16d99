#pragma once

#include "ui/mixer/WaveformPeakCache.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace tulo
{
/** A passive view of a sample: its peaks over a visible range, with the play range as a
    selection with handles and a duration, chops, marker lines, a loop marker with a clear
    button, a playhead and a position line. Every overlay is set by the owner and every
    gesture only reported, so the waveform editor and the turntable deck both draw with it.

    Touch: a press held still (within 8 px) for 500 ms becomes an alternative press; a second
    finger cancels the press and turns the two fingers into a pinch. Message thread. */
class WaveformDisplayComponent : public juce::Component, private juce::Timer
{
public:
    struct Chop
    {
        juce::int64 start = 0;
        juce::int64 end = 0;
        int colourIndex = 0;
        juce::String label;
    };

    static constexpr int longPressMs = 500;
    static constexpr float longPressSlop = 8.0f;

    WaveformDisplayComponent();
    ~WaveformDisplayComponent() override;

    /** What the view reports to its owner; every entry may stay empty. */
    struct Gestures
    {
        std::function<void (double x)> press, drag, release;
        std::function<void()> pressCancelled;
        std::function<void (double x)> altPress, altDrag, altRelease;
        std::function<void()> altCancelled;
        std::function<void()> loopClear;
        std::function<void (const juce::MouseEvent&, const juce::MouseWheelDetails&)> wheel;
        std::function<void (float x, float factor)> zoom;
    };

    /** Set once by the owner that builds the view. */
    void setGestures (Gestures handlers) { gestures = std::move (handlers); }

    /** Null empties the view. Resets every overlay; the visible range becomes the sample. */
    void setSample (const juce::AudioBuffer<float>* buffer, int channelMode, double sampleRate);
    void clear();
    void setVisibleRange (juce::int64 start, juce::int64 end);
    void setSelection (juce::int64 start, juce::int64 end, bool shown);
    void setPositionLine (juce::int64 frame, bool shown);
    void setPlayhead (juce::int64 frame, bool shown);
    void setLoopMarker (juce::int64 frame, bool shown);
    /** An index outside the list selects none. */
    void setChops (std::vector<Chop> chops, int selectedIndex);
    void setMarkers (std::vector<juce::int64> frames);
    void setAltPressEnabled (bool enabled) noexcept { altPressEnabled = enabled; }

    /** The loop marker's 22 × 22 clear button; empty while the marker is not drawn. */
    juce::Rectangle<int> loopClearButtonBounds() const;

    /** x of a frame in the visible range; the left edge when the range or width is empty. */
    float frameToX (juce::int64 frame) const noexcept;

    /** The palette entry of a chop colour index, taken modulo 8 into 0..7. */
    static juce::Colour regionColour (int colourIndex) noexcept;

    juce::int64 getVisibleStart() const noexcept { return visibleStart; }
    juce::int64 getVisibleEnd() const noexcept { return visibleEnd; }
    double getSampleRate() const noexcept { return sampleRate; }
    int getSelectedChop() const noexcept { return selectedChop; }

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    void mouseMagnify (const juce::MouseEvent& event, float scaleFactor) override;
    void paint (juce::Graphics& g) override;
    void resized() override {}

private:
    /** One gesture at a time: a press, the alternative press it may turn into, or a pinch,
        which lasts until the last finger lifts. */
    enum class Gesture
    {
        none,
        press,
        altPress,
        pinch
    };

    struct Touch
    {
        int source = 0;
        float x = 0.0f;
        float y = 0.0f;
    };

    void timerCallback() override;
    void resetOverlays();
    bool hasFrames() const noexcept { return peaks.getNumSamples() > 0; }
    bool loopMarkerDrawn() const noexcept;
    bool selectionIsWholeSample() const noexcept;

    void touchDown (const juce::MouseEvent& event);
    void touchMove (const juce::MouseEvent& event);
    void touchUp (const juce::MouseEvent& event);
    void recordTouch (const juce::MouseEvent& event);
    void updatePinchDistance() noexcept;

    void paintRows (juce::Graphics& g);
    void paintChops (juce::Graphics& g);
    void paintSelection (juce::Graphics& g);
    void paintLoopMarker (juce::Graphics& g);
    void paintDuration (juce::Graphics& g);

    Gestures gestures;
    WaveformPeakCache peaks;
    int channelMode = 0;
    double sampleRate = 44100.0;
    juce::int64 selectionStart = 0;
    juce::int64 selectionEnd = 0;
    bool selectionShown = false;
    juce::int64 positionLine = -1;
    bool positionShown = false;
    juce::int64 playhead = -1;
    bool playheadShown = false;
    juce::int64 loopMarker = -1;
    bool loopShown = false;
    Gesture gesture = Gesture::none;
    bool altPressEnabled = true;
    float pressX = 0.0f;
    float pressY = 0.0f;
    std::vector<Chop> chops;
    int selectedChop = -1;
    std::vector<juce::int64> markers;
    juce::int64 visibleStart = 0;
    juce::int64 visibleEnd = 0;
    std::vector<Touch> touches;
    float pinchDistance = 0.0f;
    std::vector<WaveformPeakCache::Peak> scratch;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveformDisplayComponent)
};
} // namespace tulo
