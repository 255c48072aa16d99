/*
 * Polls a level source on a timer, turns the reading into decibels with a smoothed fall, and
 * paints it as two identical columns of segments. tick() moves level and clip, and copies them to
 * paintedLevel and paintedClip when the change is large enough to show. paint() reads just those
 * copies, so the picture matches what the repaint test compares against.
 */
#include "ui/mixer/MixerMeterComponent.h"

#include <cmath>

namespace tulo
{
namespace
{
    const juce::Colour red (0xffe8342b);
    const juce::Colour amber (0xffe8c22b);
    const juce::Colour green (0xff3fd44b);

    constexpr float bottomDb = -60.0f;

    float toDb (float value) noexcept
    {
        // The range is negated so that NaN fails it too. Zero, negatives and values from a million
        // up also read as silence; 0.5 gives about -6 dB.
        if (! (value > 0.0f && value < 1.0e6f))
            return MixerMeterComponent::silenceDb;
        return juce::jmax (MixerMeterComponent::silenceDb, 20.0f * std::log10 (value));
    }

    // Segment 0 is the top one at 0 dB and the last lies at -60: with 13 segments the steps are 5
    // dB.
    float thresholdOf (int segment, int count) noexcept
    {
        return count <= 1 ? 0.0f : bottomDb * static_cast<float> (segment) / static_cast<float> (count - 1);
    }
} // namespace

MixerMeterComponent::MixerMeterComponent()
    : clock ([]
             { return juce::Time::getMillisecondCounterHiRes(); })
{
    lastTick = clock();
    setInterceptsMouseClicks (false, false);
    isOnScreen = [this]
    { return isShowing(); };
    startTimer (tickMs);
}

MixerMeterComponent::~MixerMeterComponent()
{
    stopTimer();
}

void MixerMeterComponent::setClock (std::function<double()> newClock)
{
    clock = std::move (newClock);
    lastTick = clock();
}

void MixerMeterComponent::dropOneReading()
{
    if (levelSource)
        levelSource();
}

void MixerMeterComponent::setLevelSource (std::function<MeterTap::Reading()> source)
{
    levelSource = std::move (source);
    dropOneReading();
    resetDisplay();
}

void MixerMeterComponent::setChannelMode (int mode)
{
    if (mode == channelMode)
        return;
    channelMode = mode;
    dropOneReading();
    level = silenceDb;
}

void MixerMeterComponent::setGeometry (const MeterGeometry& newGeometry)
{
    geometry = newGeometry;
    repaint();
}

void MixerMeterComponent::resetDisplay()
{
    level = paintedLevel = silenceDb;
    clip = paintedClip = false;
    clipHold = 0.0f;
    repaint();
}

void MixerMeterComponent::clearClip()
{
    clipHold = 0.0f;
    if (onClipCleared)
        onClipCleared();
    // paintedClip goes false too, so a clip reported by a later tick starts a full hold again.
    clip = paintedClip = false;
    repaint();
}

void MixerMeterComponent::tick()
{
    const auto now = clock();
    const auto dt = now - lastTick;
    lastTick = now;

    if (! isOnScreen || ! isOnScreen())
    {
        active = false;
        return;
    }
    if (! levelSource)
        return;
    // Back on screen, the first reading is dropped because it can hold peaks gathered while
    // hidden. The second, taken in the same tick, is the one shown.
    if (! active)
    {
        levelSource();
        level = silenceDb;
        active = true;
    }

    const auto reading = levelSource();
    const auto value = channelMode == 1 ? reading.left : channelMode == 2 ? reading.right
                                                                          : reading.peak;
    const auto db = toDb (value);

    // A long gap (hidden window, debugger) must not drop the level to the floor in one tick.
    const auto releaseStep = (dt > 0.0 && dt < 1.0e6) ? juce::jlimit (1.0, 200.0, dt) : 1.0;
    // The distance to the reading shrinks exponentially: a 33 ms step leaves about 0.9 of it, so a
    // fall from 0 towards -120 dB reaches about -12.5.
    if (db < level)
        level = db + (level - db) * static_cast<float> (std::exp (-releaseStep / releaseMs));
    else
        level = db;

    clip = reading.clipped;
    if (clip)
    {
        // The hold starts on the first clipped tick and runs down while the source keeps reporting
        // a clip; at 33 ms a tick it is used up on the 76th.
        if (! paintedClip)
            clipHold = clipHoldMs;
        clipHold -= static_cast<float> (dt);
        if (clipHold <= 0.0f)
        {
            clipHold = 0.0f;
            clearClip();
            return;
        }
    }

    if (std::abs (level - paintedLevel) >= repaintStepDb || clip != paintedClip)
    {
        paintedLevel = level;
        paintedClip = clip;
        repaint();
    }
}

void MixerMeterComponent::paint (juce::Graphics& g)
{
    const auto n = geometry.segments;
    if (getWidth() <= 0 || getHeight() <= 0 || n <= 0)
        return;
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());

    int lit = 0;
    if (paintedLevel > bottomDb)
    {
        if (n == 1)
            lit = paintedLevel >= 0.0f ? 1 : 0;
        else
            for (int i = 0; i < n; ++i)
                if (paintedLevel >= thresholdOf (i, n))
                    ++lit;
    }

    const auto fillSegment = [&] (int j, juce::Colour colour)
    {
        const auto y = (geometry.firstTop + static_cast<float> (j) * geometry.pitch) * h;
        const auto height = geometry.segmentHeight * h;
        g.setColour (colour);
        g.fillRect (juce::Rectangle<float>::leftTopRightBottom (geometry.leftFrom * w, y, geometry.leftTo * w, y + height));
        g.fillRect (juce::Rectangle<float>::leftTopRightBottom (geometry.rightFrom * w, y, geometry.rightTo * w, y + height));
    };

    // Thresholds fall with the index, so the lit segments are the last ones. With 13 segments,
    // -12.5 dB lights the ten from index 3 to the bottom; index 0 is red, 1 and 2 are amber and
    // the rest green.
    for (int j = n - lit; j < n; ++j)
    {
        const auto t = thresholdOf (j, n);
        fillSegment (j, t >= -3.0f ? red : t >= -12.0f ? amber
                                                       : green);
    }
    // A clip lights the top segment whatever the level.
    if (paintedClip)
        fillSegment (0, red);
}
} // namespace tulo
