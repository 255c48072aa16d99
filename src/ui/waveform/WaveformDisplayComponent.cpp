/*
 * Draws a sample's waveform with its marks over a visible range of frames, and turns mouse and
 * touch input into the callbacks in gestures. The setters store frame positions and ask for a
 * repaint; paint then maps them to pixels through frameToX, so zooming and scrolling just change
 * the visible range. Loading or clearing a sample resets the marks, so they have to be set after
 * it. Mouse and touch share one gesture state that decides which drag and release callbacks follow
 * a press; touch adds a finger list and a long-press timer to it.
 */
#include "ui/waveform/WaveformDisplayComponent.h"

#include "ui/face/TouchInput.h"
#include "ui/face/assets/MachineAssets.h"

#include <array>
#include <cmath>
#include <utility>

namespace tulo
{
namespace
{
    const juce::Colour background { 0xff1e1e1e };
    const juce::Colour accent { 0xff2796dd };
    const juce::Colour textGrey { 0xffcccccc };
    const juce::Colour waveColour { 0xff459a90 };
    const juce::Colour startHandleColour { 0xffffe04a };
    const juce::Colour endHandleColour { 0xffb57bff };
    const juce::Colour playheadColour { 0xff7fffd4 };
    const juce::Colour loopColour { 0xffff6d1f };
    const juce::Colour positionColour { 0xffffb300 };
    const juce::Colour durationColour { 0xfff7b731 };

    // Eight entries, matching the modulus in regionColour.
    constexpr std::array<juce::uint32, 8> regionPalette { 0xffe53935, 0xfffb8c00, 0xfffdd835, 0xff43a047, 0xff00acc1, 0xff3949ab, 0xff8e24aa, 0xffec407a };

    /** Each channel moved towards white: 255 − (255 − c) × keep, truncated. */
    juce::Colour lightened (juce::Colour c, float keep)
    {
        // A keep of 1 leaves the channel as it is and 0 gives white; 100 with a keep of 0.625
        // becomes 255 - 155 * 0.625 = 158.
        const auto channel = [keep] (juce::uint8 v)
        { return static_cast<juce::uint8> (255.0f - (255.0f - static_cast<float> (v)) * keep); };
        return juce::Colour (channel (c.getRed()), channel (c.getGreen()), channel (c.getBlue()), c.getAlpha());
    }

    juce::Colour withAlphaByte (juce::Colour c, int alpha) { return c.withAlpha (static_cast<juce::uint8> (alpha)); }

    void verticalLine (juce::Graphics& g, float x, float thickness, float height)
    {
        // Centred on x and filled in the colour the caller has set: x 100 with thickness 2 covers
        // 99 to 101.
        g.fillRect (x - thickness * 0.5f, 0.0f, thickness, height);
    }

    /** A 12 × 13 lettered tag 8 px below the top, right of the line or left of it. */
    void drawTag (juce::Graphics& g, float lineX, bool rightOfLine, juce::Colour colour, const char* letter)
    {
        // The tag leaves 1 px beside the line. The start tag goes right and the end tag left, so
        // both point into the selection.
        const juce::Rectangle<float> tag { rightOfLine ? lineX + 1.0f : lineX - 13.0f, 8.0f, 12.0f, 13.0f };
        g.setColour (colour);
        g.fillRect (tag);
        // Without the typeface the tag stays a plain coloured block.
        if (MachineAssets::loaded())
        {
            g.setColour (background);
            g.setFont (MachineAssets::europaBoldFont (11.0f));
            g.drawText (letter, tag, juce::Justification::centred, false);
        }
    }
} // namespace

WaveformDisplayComponent::WaveformDisplayComponent()
{
    setComponentID ("waveform-display");
    // Lets JUCE skip what lies behind, which obliges paint to fill the whole area.
    setOpaque (true);
}

// Ends a waiting long press before the members its callback reads are destroyed.
WaveformDisplayComponent::~WaveformDisplayComponent() { stopTimer(); }

juce::Colour WaveformDisplayComponent::regionColour (int colourIndex) noexcept
{
    // In C++ the remainder of a negative number is negative, so 8 is added before the second
    // modulus: -1 gives slot 7 and 9 gives slot 1.
    const auto slot = ((colourIndex % 8) + 8) % 8;
    return juce::Colour (regionPalette[(size_t) slot]);
}

// Frame positions mean nothing in another sample, so all marks go at once. It does not repaint;
// its callers do that.
void WaveformDisplayComponent::resetOverlays()
{
    selectionStart = selectionEnd = 0;
    selectionShown = false;
    positionLine = playhead = loopMarker = -1;
    positionShown = playheadShown = loopShown = false;
    chops.clear();
    markers.clear();
    selectedChop = -1;
}

void WaveformDisplayComponent::setSample (const juce::AudioBuffer<float>* buffer, int mode, double rate)
{
    if (buffer != nullptr)
        peaks.build (*buffer, mode);
    else
        peaks.clear();
    channelMode = mode;
    // A zero, negative or NaN rate falls back to 44100, which keeps the division in paintDuration
    // valid.
    sampleRate = rate > 0.0 ? rate : 44100.0;
    visibleStart = 0;
    visibleEnd = peaks.getNumSamples();
    resetOverlays();
    repaint();
}

void WaveformDisplayComponent::clear()
{
    peaks.clear();
    visibleStart = visibleEnd = 0;
    resetOverlays();
    repaint();
}

void WaveformDisplayComponent::setVisibleRange (juce::int64 start, juce::int64 end)
{
    // Stored unchecked, so the caller keeps the range within the sample. The end is exclusive: the
    // last visible frame is end - 1.
    visibleStart = start;
    visibleEnd = end;
    repaint();
}

void WaveformDisplayComponent::setSelection (juce::int64 start, juce::int64 end, bool shown)
{
    // Both ends belong to the selection; paintDuration and selectionIsWholeSample count on an
    // inclusive end.
    selectionStart = start;
    selectionEnd = end;
    selectionShown = shown;
    repaint();
}

void WaveformDisplayComponent::setPositionLine (juce::int64 frame, bool shown)
{
    // Repeating the same state costs no repaint, which matters for a line that is updated often.
    if (frame == positionLine && shown == positionShown)
        return;
    positionLine = frame;
    positionShown = shown;
    repaint();
}

void WaveformDisplayComponent::setPlayhead (juce::int64 frame, bool shown)
{
    if (frame == playhead && shown == playheadShown)
        return;
    playhead = frame;
    playheadShown = shown;
    repaint();
}

void WaveformDisplayComponent::setLoopMarker (juce::int64 frame, bool shown)
{
    if (frame == loopMarker && shown == loopShown)
        return;
    loopMarker = frame;
    loopShown = shown;
    repaint();
}

void WaveformDisplayComponent::setChops (std::vector<Chop> newChops, int selectedIndex)
{
    chops = std::move (newChops);
    // An index outside the new list means no selection: 3 with three chops becomes -1.
    selectedChop = selectedIndex >= 0 && selectedIndex < static_cast<int> (chops.size()) ? selectedIndex : -1;
    repaint();
}

void WaveformDisplayComponent::setMarkers (std::vector<juce::int64> frames)
{
    markers = std::move (frames);
    repaint();
}

float WaveformDisplayComponent::frameToX (juce::int64 frame) const noexcept
{
    const auto span = visibleEnd - visibleStart;
    // An empty range or a component with no width gives 0 instead of a division by zero.
    if (span < 1 || getWidth() <= 0)
        return 0.0f;
    // With 1000 to 3000 visible across 500 px, frame 1500 lands at 125. The result is not clamped,
    // so frame 500 gives -125 and callers clamp or test the range first. Dividing in double keeps
    // precision that float would lose on large frame numbers.
    return static_cast<float> (static_cast<double> (frame - visibleStart) / static_cast<double> (span) * getWidth());
}

bool WaveformDisplayComponent::loopMarkerDrawn() const noexcept
{
    // Painting and the clear button both ask this, so the button cannot be hit while its marker is
    // out of view.
    return loopShown && hasFrames() && loopMarker >= visibleStart && loopMarker < visibleEnd;
}

bool WaveformDisplayComponent::selectionIsWholeSample() const noexcept
{
    // The end is inclusive: for 1000 frames, 0 to 999 is the whole sample.
    return selectionStart <= 0 && selectionEnd >= peaks.getNumSamples() - 1;
}

juce::Rectangle<int> WaveformDisplayComponent::loopClearButtonBounds() const
{
    if (! loopMarkerDrawn())
        return {};
    const auto width = getWidth();
    // Centres the 22 px button on the line but keeps it inside: at width 400 a marker at x 395
    // would give 384 and is held at 378. Narrow components use 0, so the upper limit cannot fall
    // below the lower one.
    const auto left = width < 23 ? 0 : juce::jlimit (0, width - 22, juce::roundToInt (frameToX (loopMarker) - 11.0f));
    return { left, getHeight() / 2 - 11, 22, 22 };
}

//==============================================================================
void WaveformDisplayComponent::mouseDown (const juce::MouseEvent& event)
{
    if (ui::TouchInput::isTouch (event))
    {
        touchDown (event);
        return;
    }
    // The clear button lies over the waveform, so it is tested before a press can begin. No
    // gesture is started, and the drag and release that follow call nothing.
    if (gestures.loopClear && event.mods.isLeftButtonDown() && loopClearButtonBounds().contains (event.getPosition()))
    {
        gestures.loopClear();
        return;
    }
    if (! event.mods.isLeftButtonDown())
        return;
    // While alt presses are disabled, an Alt click counts as an ordinary press.
    if (event.mods.isAltDown() && altPressEnabled)
    {
        gesture = Gesture::altPress;
        if (gestures.altPress)
            gestures.altPress (event.position.x);
    }
    else
    {
        gesture = Gesture::press;
        if (gestures.press)
            gestures.press (event.position.x);
    }
}

void WaveformDisplayComponent::mouseDrag (const juce::MouseEvent& event)
{
    if (ui::TouchInput::isTouch (event))
    {
        touchMove (event);
        return;
    }
    // The kind of drag was fixed at mouse down, so pressing or letting go of Alt midway does not
    // switch it.
    if (gesture == Gesture::altPress)
    {
        if (gestures.altDrag)
            gestures.altDrag (event.position.x);
    }
    else if (gesture == Gesture::press && gestures.drag)
        gestures.drag (event.position.x);
}

void WaveformDisplayComponent::mouseUp (const juce::MouseEvent& event)
{
    if (ui::TouchInput::isTouch (event))
    {
        touchUp (event);
        return;
    }
    // The gesture is cleared before the callback runs, so a handler already finds none active.
    const auto ended = std::exchange (gesture, Gesture::none);
    if (ended == Gesture::altPress && gestures.altRelease)
        gestures.altRelease (event.position.x);
    else if (ended == Gesture::press && gestures.release)
        gestures.release (event.position.x);
}

void WaveformDisplayComponent::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    if (gestures.wheel)
        gestures.wheel (event, wheel);
}

void WaveformDisplayComponent::mouseMagnify (const juce::MouseEvent& event, float scaleFactor)
{
    if (gestures.zoom)
        gestures.zoom (event.position.x, scaleFactor);
}

//==============================================================================
void WaveformDisplayComponent::recordTouch (const juce::MouseEvent& event)
{
    // JUCE gives each finger its own source index. A known finger has its position updated and a
    // new one is appended, which keeps one entry per finger.
    const auto source = event.source.getIndex();
    for (auto& touch : touches)
        if (touch.source == source)
        {
            touch.x = event.position.x;
            touch.y = event.position.y;
            return;
        }
    touches.push_back ({ source, event.position.x, event.position.y });
}

void WaveformDisplayComponent::updatePinchDistance() noexcept
{
    // Any other number of fingers gives 0, which touchMove treats as no usable distance to zoom
    // from.
    pinchDistance = touches.size() == 2 ? std::hypot (touches[0].x - touches[1].x, touches[0].y - touches[1].y) : 0.0f;
}

void WaveformDisplayComponent::touchDown (const juce::MouseEvent& event)
{
    // Just the first finger can hit the clear button; a later one there joins the pinch. The
    // gesture is not set, so moves and the release of this finger call nothing.
    if (touches.empty() && gestures.loopClear && loopClearButtonBounds().contains (event.getPosition()))
    {
        gestures.loopClear();
        return;
    }
    recordTouch (event);
    updatePinchDistance();
    if (touches.size() == 1)
    {
        // The press is reported at once rather than after the long-press wait. If the finger then
        // stays still, timerCallback withdraws it and begins an alt press in its place.
        gesture = Gesture::press;
        pressX = event.position.x;
        pressY = event.position.y;
        if (gestures.press)
            gestures.press (event.position.x);
        if (altPressEnabled)
            startTimer (longPressMs);
        return;
    }

    // A second finger turns whatever was going on into a pinch. The handler of the interrupted
    // gesture gets a cancel instead of a release, so it can tell the two apart. A third finger
    // finds the pinch already set and calls nothing.
    stopTimer();
    const auto cancelled = std::exchange (gesture, Gesture::pinch);
    if (cancelled == Gesture::press && gestures.pressCancelled)
        gestures.pressCancelled();
    if (cancelled == Gesture::altPress && gestures.altCancelled)
        gestures.altCancelled();
}

void WaveformDisplayComponent::touchMove (const juce::MouseEvent& event)
{
    recordTouch (event);
    if (touches.size() == 2 && gestures.zoom)
    {
        stopTimer();
        const auto distance = std::hypot (touches[0].x - touches[1].x, touches[0].y - touches[1].y);
        // Each factor is relative to the previous move: distances of 100, 110 and 121 give 1.1
        // twice. Distances of 1 px or less are skipped, as they would give extreme factors or
        // divide by zero. The zoom centres on the midpoint of the fingers.
        if (pinchDistance > 1.0f && distance > 1.0f)
            gestures.zoom ((touches[0].x + touches[1].x) * 0.5f, distance / pinchDistance);
        pinchDistance = distance;
        return;
    }
    // A finger left over from a pinch gets past this test, but the gesture is still pinch, so it
    // drags nothing until all fingers are lifted.
    if (touches.size() != 1)
        return;
    if (gesture == Gesture::altPress)
    {
        if (gestures.altDrag)
            gestures.altDrag (event.position.x);
    }
    else if (gesture == Gesture::press)
    {
        // Measured from where the finger went down, so a slow creep also ends the long press. The
        // drag itself is reported even for movement within the slop.
        if (std::hypot (event.position.x - pressX, event.position.y - pressY) > longPressSlop)
            stopTimer();
        if (gestures.drag)
            gestures.drag (event.position.x);
    }
}

void WaveformDisplayComponent::touchUp (const juce::MouseEvent& event)
{
    stopTimer();
    // Has to be read before the erase below, which changes the count.
    const auto wasSingle = touches.size() == 1;
    const auto source = event.source.getIndex();
    touches.erase (std::remove_if (touches.begin(), touches.end(), [source] (const Touch& t)
                                   { return t.source == source; }),
                   touches.end());
    updatePinchDistance();
    // Lifting one finger of a pinch ends nothing yet. When the last one goes, the gesture is still
    // pinch, so neither release is called.
    if (wasSingle)
    {
        const auto ended = std::exchange (gesture, Gesture::none);
        if (ended == Gesture::altPress && gestures.altRelease)
            gestures.altRelease (event.position.x);
        else if (ended == Gesture::press && gestures.release)
            gestures.release (event.position.x);
    }
    if (touches.empty())
        gesture = Gesture::none;
}

void WaveformDisplayComponent::timerCallback()
{
    // JUCE timers repeat, and a long press has to fire once.
    stopTimer();
    if (touches.size() != 1 || gesture != Gesture::press)
        return;
    // The press is cancelled before the alt press starts, so a handler never has both open. From
    // here touchMove and touchUp take the alt branch. The position is where the finger went down,
    // not where it has drifted within the slop.
    gesture = Gesture::altPress;
    if (gestures.pressCancelled)
        gestures.pressCancelled();
    if (gestures.altPress)
        gestures.altPress (pressX);
}

//==============================================================================
void WaveformDisplayComponent::paint (juce::Graphics& g)
{
    // The layers go from back to front: grid lines, chops and selection lie under the playhead,
    // loop marker and position line, so the moving lines stay visible.
    g.fillAll (background);
    paintRows (g);

    const auto width = static_cast<float> (getWidth());
    const auto height = static_cast<float> (getHeight());
    if (! markers.empty() && hasFrames() && visibleEnd > visibleStart)
    {
        g.setColour (withAlphaByte (textGrey, 0x24));
        for (const auto frame : markers)
            if (frame >= visibleStart && frame < visibleEnd)
                g.fillRect (frameToX (frame), 0.0f, 1.0f, height);
    }

    paintChops (g);
    paintSelection (g);

    // The visible end is included here, unlike for the markers, so a playhead that has reached the
    // end of the range still shows at the right edge.
    if (playheadShown && hasFrames() && playhead >= visibleStart && playhead <= visibleEnd)
    {
        const auto x = juce::jlimit (0.0f, width, frameToX (playhead));
        g.setColour (playheadColour);
        verticalLine (g, x, 1.5f, height);
        juce::Path triangle;
        triangle.addTriangle (x - 4.0f, 0.0f, x + 4.0f, 0.0f, x, 5.0f);
        g.fillPath (triangle);
    }

    paintLoopMarker (g);

    if (positionShown && hasFrames() && positionLine >= visibleStart && positionLine <= visibleEnd)
    {
        g.setColour (positionColour);
        verticalLine (g, juce::jlimit (0.0f, width, frameToX (positionLine)), 2.0f, height);
    }

    paintDuration (g);
}

void WaveformDisplayComponent::paintRows (juce::Graphics& g)
{
    // At least one row, so that an empty display still draws its centre line and the "NO SAMPLE"
    // text. With two lanes and a height of 200, the rows are 100 high with centres at 50 and 150.
    const auto rows = std::max (1, peaks.getNumLanes());
    const auto width = static_cast<float> (getWidth());
    const auto rowHeight = static_cast<float> (getHeight()) / static_cast<float> (rows);
    for (int i = 0; i < rows; ++i)
    {
        const auto top = rowHeight * static_cast<float> (i);
        const auto mid = top + rowHeight * 0.5f;
        g.setColour (withAlphaByte (textGrey, 0x2e));
        // Rounding down puts the 1 px line on whole pixels, which keeps it sharp.
        g.fillRect (0.0f, std::floor (mid), width, 1.0f);

        if (! hasFrames() || i >= peaks.getNumLanes())
        {
            if (MachineAssets::loaded())
            {
                g.setColour (withAlphaByte (textGrey, 0x80));
                g.setFont (MachineAssets::europaFont (juce::jlimit (10.0f, 16.0f, rowHeight * 0.18f)));
                g.drawText ("NO SAMPLE", juce::Rectangle<float> (0.0f, top, width, rowHeight), juce::Justification::centred, false);
            }
            continue;
        }

        const auto columns = juce::roundToInt (width);
        // Asks for one pair per pixel column, so the path stays as long as the component is wide,
        // whatever the zoom.
        peaks.readPeaks (i, visibleStart, visibleEnd, columns, scratch);
        if (columns <= 0)
            continue;
        // Full scale reaches 45% of the row height either way; a 100 px row keeps 5 px free at top
        // and bottom.
        const auto amplitude = rowHeight * 0.5f * 0.9f;
        // The outline runs left to right along the second values and comes back along the first
        // ones, closing into one filled shape. Values are subtracted because y grows downwards.
        juce::Path wave;
        wave.startNewSubPath (0.0f, mid - amplitude * scratch[0].second);
        for (int x = 1; x < columns; ++x)
            wave.lineTo (static_cast<float> (x), mid - amplitude * scratch[(size_t) x].second);
        for (int x = columns - 1; x >= 0; --x)
            wave.lineTo (static_cast<float> (x), mid - amplitude * scratch[(size_t) x].first);
        wave.closeSubPath();
        g.setColour (waveColour);
        g.fillPath (wave);
    }
}

void WaveformDisplayComponent::paintChops (juce::Graphics& g)
{
    const auto width = static_cast<float> (getWidth());
    const auto height = static_cast<float> (getHeight());
    for (size_t i = 0; i < chops.size(); ++i)
    {
        const auto& chop = chops[i];
        // A chop may have its ends in either order, so they are sorted before the view test and
        // the fill.
        const auto low = std::min (chop.start, chop.end);
        const auto high = std::max (chop.start, chop.end);
        if (high < visibleStart || low >= visibleEnd)
            continue;

        const auto colour = regionColour (chop.colourIndex);
        const auto selected = static_cast<int> (i) == selectedChop;
        // Clamped, so a chop that is partly out of view fills up to the border of the component.
        const auto left = juce::jlimit (0.0f, width, frameToX (low));
        const auto right = juce::jlimit (0.0f, width, frameToX (high));
        const juce::Rectangle<float> extent { left, 0.0f, right - left, height };
        g.setColour (withAlphaByte (colour, selected ? 87 : 46));
        g.fillRect (extent);

        const auto edgeColour = selected ? lightened (colour, 0.71428573f) : colour;
        g.setColour (edgeColour);
        // Each edge is tested by itself: with 1000 to 2000 visible, a chop from 500 to 1500 fills
        // from x 0 but gets an edge line just at 1500.
        for (const auto edge : { chop.start, chop.end })
            if (edge >= visibleStart && edge < visibleEnd)
                verticalLine (g, frameToX (edge), 1.5f, height);
        if (selected)
            g.drawRect (extent, 1.5f);

        // Narrower chops have no room for a label. It starts at y 23, below the lettered tags,
        // which end at 21.
        if (extent.getWidth() > 18.0f && MachineAssets::loaded())
        {
            const auto label = chop.label.isNotEmpty() ? chop.label : "Chop " + juce::String (static_cast<int> (i) + 1);
            g.setColour (lightened (colour, 0.625f));
            g.setFont (MachineAssets::europaFont (13.5f));
            g.drawText (label, juce::Rectangle<float> (left + 5.0f, 23.0f, extent.getWidth() - 7.0f, 14.0f), juce::Justification::centredLeft, true);
        }
    }
}

void WaveformDisplayComponent::paintSelection (juce::Graphics& g)
{
    if (! selectionShown || ! hasFrames())
        return;
    const auto width = static_cast<float> (getWidth());
    const auto height = static_cast<float> (getHeight());
    // Tinting the whole sample would tell nothing, so just the two handles are drawn then.
    if (! selectionIsWholeSample())
    {
        const auto left = juce::jlimit (0.0f, width, frameToX (selectionStart));
        const auto right = juce::jlimit (0.0f, width, frameToX (selectionEnd));
        g.setColour (withAlphaByte (accent, 0x29));
        g.fillRect (juce::Rectangle<float>::leftTopRightBottom (std::min (left, right), 0.0f, std::max (left, right), height));
    }
    if (selectionStart >= visibleStart && selectionStart < visibleEnd)
    {
        const auto x = frameToX (selectionStart);
        g.setColour (startHandleColour);
        verticalLine (g, x, 2.0f, height);
        drawTag (g, x, true, startHandleColour, "S");
    }
    if (selectionEnd >= visibleStart && selectionEnd < visibleEnd)
    {
        const auto x = frameToX (selectionEnd);
        g.setColour (endHandleColour);
        verticalLine (g, x, 2.0f, height);
        drawTag (g, x, false, endHandleColour, "E");
    }
}

void WaveformDisplayComponent::paintLoopMarker (juce::Graphics& g)
{
    if (! loopMarkerDrawn())
        return;
    const auto x = frameToX (loopMarker);
    g.setColour (loopColour);
    verticalLine (g, x, 2.0f, static_cast<float> (getHeight()));
    drawTag (g, x, true, loopColour, "L");

    // Drawn after the line, so the button covers it at mid-height. These are the bounds the
    // pointer is tested against.
    const auto box = loopClearButtonBounds().toFloat();
    g.setColour (juce::Colour (0xff333333));
    g.fillRoundedRectangle (box, 4.0f);
    g.setColour (withAlphaByte (accent, 0xcc));
    g.drawRoundedRectangle (box, 4.0f, 1.0f);
    const auto thickness = std::max (2.0f, 0.09f * box.getWidth());
    const auto at = [&box] (float fx, float fy)
    { return juce::Point<float> (box.getX() + box.getWidth() * fx, box.getY() + box.getHeight() * fy); };
    g.setColour (juce::Colours::white);
    g.drawLine ({ at (0.32f, 0.32f), at (0.68f, 0.68f) }, thickness);
    g.drawLine ({ at (0.32f, 0.68f), at (0.68f, 0.32f) }, thickness);
}

void WaveformDisplayComponent::paintDuration (juce::Graphics& g)
{
    if (! selectionShown || ! hasFrames() || selectionIsWholeSample() || ! (sampleRate > 0.0))
        return;
    const auto width = static_cast<float> (getWidth());
    const auto left = juce::jlimit (0.0f, width, frameToX (selectionStart));
    const auto right = juce::jlimit (0.0f, width, frameToX (selectionEnd));
    // A selection wholly out of view clamps both ends to the same border, and no text is drawn.
    if (! (left < right) || ! MachineAssets::loaded())
        return;
    // The inclusive end needs the + 1: frames 0 to 22049 at 44100 are 22050 frames, shown as
    // "0.5s". The length is that of the full selection, even when part of it is out of view.
    const auto seconds = static_cast<double> (selectionEnd - selectionStart + 1) / sampleRate;
    g.setColour (durationColour);
    g.setFont (MachineAssets::europaFont (13.5f));
    const juce::Rectangle<float> box { left + 8.0f, static_cast<float> (getHeight()) - 27.0f, width - left - 8.0f, 18.0f };
    g.drawText ("Duration: " + juce::String (seconds, 1) + "s", box, juce::Justification::bottomLeft, false);
}
} // namespace tulo
