/*
 * Draws the peaks of a whole sample and turns presses and drags into requests for another window.
 * Data comes in through setSample and setWindow; the mouse handlers go through requestWindowStart
 * to onRangeRequested and never move the box themselves. The box therefore follows the pointer
 * only when the owner answers with setWindow. All positions pass through xToFrame and frameToX,
 * which share totalFrames as their scale.
 */
#include "ui/waveform/WaveformOverviewComponent.h"

#include <cmath>

namespace tulo
{
namespace
{
    const juce::Colour background { 0xff282828 };
    const juce::Colour accent { 0xff2796dd };
    const juce::Colour textGrey { 0xffcccccc };
    const juce::Colour waveColour { 0xff459a90 };
} // namespace

WaveformOverviewComponent::WaveformOverviewComponent()
{
    setComponentID ("waveform-overview");
    // An opaque component must cover all its pixels, which the fillAll at the start of paint does.
    setOpaque (true);
}

WaveformOverviewComponent::~WaveformOverviewComponent() = default;

void WaveformOverviewComponent::setSample (const juce::AudioBuffer<float>* buffer, int channelMode)
{
    if (buffer != nullptr)
        peaks.build (*buffer, channelMode);
    else
        peaks.clear();
    totalFrames = peaks.getNumSamples();
    windowStart = 0;
    windowEnd = totalFrames;
    repaint();
}

void WaveformOverviewComponent::clear()
{
    peaks.clear();
    totalFrames = windowStart = windowEnd = 0;
    repaint();
}

void WaveformOverviewComponent::setWindow (juce::int64 start, juce::int64 end)
{
    windowStart = start;
    windowEnd = end;
    repaint();
}

juce::int64 WaveformOverviewComponent::xToFrame (int x) const noexcept
{
    if (totalFrames <= 0 || getWidth() <= 0)
        return 0;
    // Rounds to the nearest frame: at 200 px for 1000 frames, x = 50 gives 250. A drag outside the
    // strip is clamped, and the right limit is totalFrames itself, one past the last frame.
    const auto frame = std::llround (static_cast<double> (x) / getWidth() * static_cast<double> (totalFrames));
    return juce::jlimit<juce::int64> (0, totalFrames, frame);
}

double WaveformOverviewComponent::frameToX (juce::int64 frame) const noexcept
{
    if (totalFrames <= 0 || getWidth() <= 0)
        return 0.0;
    return static_cast<double> (frame) / static_cast<double> (totalFrames) * getWidth();
}

void WaveformOverviewComponent::requestWindowStart (juce::int64 start)
{
    if (! onRangeRequested)
        return;
    const auto span = windowEnd - windowStart;
    // With 1000 frames and a window of 200 to 500, a start of 900 becomes 700, so the request is
    // 700 to 1000. The inner max keeps the upper limit from going below 0 when the span exceeds
    // the sample.
    const auto clamped = juce::jlimit<juce::int64> (0, std::max<juce::int64> (totalFrames - span, 0), start);
    onRangeRequested (clamped, clamped + span);
}

juce::Rectangle<float> WaveformOverviewComponent::windowBox() const noexcept
{
    if (totalFrames <= 0)
        return {};
    const auto x = static_cast<float> (frameToX (windowStart));
    const auto width = std::max (3.0f, static_cast<float> (frameToX (windowEnd)) - x);
    return { x, 0.0f, width, static_cast<float> (getHeight()) };
}

void WaveformOverviewComponent::mouseDown (const juce::MouseEvent& event)
{
    if (! hasFrames())
        return;
    const auto span = windowEnd - windowStart;
    const auto box = windowBox();
    const auto x = event.position.x;
    if (x >= box.getX() && x < box.getRight())
    {
        // A press inside the box only notes where it was grabbed, so the box does not jump. The
        // clamp matters when the box is drawn wider than its real span.
        grabOffset = juce::jlimit<juce::int64> (0, span, xToFrame (event.x) - windowStart);
        return;
    }
    // A press outside centres the window: frame 600 with a span of 300 asks for 450, and the
    // following drag keeps the pointer at the middle.
    grabOffset = span / 2;
    requestWindowStart (xToFrame (event.x) - span / 2);
}

void WaveformOverviewComponent::mouseDrag (const juce::MouseEvent& event)
{
    if (hasFrames())
        requestWindowStart (xToFrame (event.x) - grabOffset);
}

void WaveformOverviewComponent::paint (juce::Graphics& g)
{
    g.fillAll (background);
    const auto width = static_cast<float> (getWidth());
    const auto height = static_cast<float> (getHeight());
    g.setColour (textGrey.withAlpha (static_cast<juce::uint8> (0x1f)));
    g.fillRect (0.0f, height / 2.0f - 0.5f, width, 1.0f);
    if (! hasFrames())
        return;

    const auto columns = juce::roundToInt (width);
    peaks.readPeaks (0, 0, totalFrames, columns, scratch);
    const auto mid = height * 0.5f;
    const auto amplitude = height * 0.5f * 0.85f;
    g.setColour (waveColour.withAlpha (static_cast<juce::uint8> (0x8c)));
    for (int j = 0; j < columns; ++j)
    {
        const auto top = mid - amplitude * scratch[(size_t) j].second;
        const auto bottom = mid - amplitude * scratch[(size_t) j].first;
        g.fillRect (static_cast<float> (j), top, 1.0f, std::max (1.0f, bottom - top));
    }

    const auto box = windowBox();
    if (box.getWidth() > 0.0f && box.getHeight() > 0.0f)
    {
        g.setColour (accent.withAlpha (static_cast<juce::uint8> (0x38)));
        g.fillRect (box);
        g.setColour (accent);
        g.drawRect (box, 1.0f);
    }
}
} // namespace tulo
