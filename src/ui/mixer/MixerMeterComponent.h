#pragma once

#include "engine/meter/MeterTap.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tulo
{
/** Where a meter's segments lie, as fractions of the meter's own width and height. */
struct MeterGeometry
{
    int segments = 0;
    float leftFrom = 0.0f, leftTo = 0.0f;
    float rightFrom = 0.0f, rightTo = 0.0f;
    float firstTop = 0.0f;
    float segmentHeight = 0.0f;
    float pitch = 0.0f;
};

/** The LED meter of a mixer strip: two columns of segments over the strip picture, polling
    its level source every 33 ms with an instant attack and a 300 ms release, and holding the
    clip display for 2.5 s of clipping. It takes no clicks: they fall through to the strip.
    Message thread. */
class MixerMeterComponent : public juce::Component, private juce::Timer
{
public:
    static constexpr int tickMs = 33;
    static constexpr float silenceDb = -120.0f;
    static constexpr float releaseMs = 300.0f;
    static constexpr float clipHoldMs = 2500.0f;
    static constexpr float repaintStepDb = 0.25f;

    MixerMeterComponent();
    ~MixerMeterComponent() override;

    /** Replaces the source; a new source is read once and the reading dropped, so the peaks
        its tap gathered before do not show. */
    void setLevelSource (std::function<MeterTap::Reading()> source);
    bool hasLevelSource() const noexcept { return static_cast<bool> (levelSource); }
    /** 0 sum, 1 left, 2 right; a change drops one reading and restarts from silence. */
    void setChannelMode (int mode);
    int getChannelMode() const noexcept { return channelMode; }
    void setGeometry (const MeterGeometry& newGeometry);
    const MeterGeometry& getGeometry() const noexcept { return geometry; }
    void resetDisplay();
    void clearClip();

    bool isClipped() const noexcept { return clip; }
    float getLevelDb() const noexcept { return level; }

    /** Replaces the millisecond clock (the high-resolution counter by default), so a check can
        step time; the next tick measures from the clock's value now. */
    void setClock (std::function<double()> newClock);
    /** One poll, as the timer runs it. */
    void tick();

    void paint (juce::Graphics& g) override;

    std::function<void()> onClipCleared;
    std::function<bool()> isOnScreen;

private:
    void timerCallback() override { tick(); }
    void dropOneReading();

    std::function<MeterTap::Reading()> levelSource;
    std::function<double()> clock;
    float level = silenceDb;
    bool clip = false;
    int channelMode = 0;
    MeterGeometry geometry;
    float clipHold = 0.0f;
    float paintedLevel = silenceDb;
    bool paintedClip = false;
    bool active = false;
    double lastTick = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MixerMeterComponent)
};
} // namespace tulo
