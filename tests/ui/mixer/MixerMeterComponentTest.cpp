/*
 * Drives the mixer meter tick by tick on a clock the tests own, so its ballistics can be checked
 * without waiting. The fixture supplies the clock, the reading and the on-screen answer, and
 * counts the readings taken and the repaints asked for. A test sets a reading, ticks, and then
 * looks at the level in decibels, the repaint count or the painted segments. Levels rise at once
 * and fall exponentially towards -120 dB, while a clip lights the top segment for a fixed time.
 */
#include "ui/mixer/MixerMeterComponent.h"

#include "ui/face/FaceTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tulo::test
{
namespace
{
    // After the segment count the values are fractions of the meter's size: the column edges
    // across the width, the segment rows down the height.
    const MeterGeometry padGeometry { 21, 0.225807f, 0.435483f, 0.596773f, 0.806454f, 0.065163f, 0.027568f, 0.042357f };
    const MeterGeometry masterGeometry { 27, 0.249998f, 0.430555f, 0.597221f, 0.777778f, 0.080000f, 0.020951f, 0.031941f };

    constexpr juce::uint32 red = 0xffe8342b, amber = 0xffe8c22b, green = 0xff3fd44b;

    float gainOf (float db) { return std::pow (10.0f, db / 20.0f); }

    /** A meter on a stepped clock, fed from a reading the test sets, its repaints recorded. */
    struct SteppedMeter
    {
        // The counter is reset and the recorder installed last, so that readings and repaints
        // caused by the setup do not show up in the tests' counts.
        explicit SteppedMeter (const MeterGeometry& geometry = padGeometry)
        {
            meter.setSize (62, 300);
            meter.setVisible (true);
            meter.setClock ([this]
                            { return now; });
            meter.isOnScreen = []
            { return true; };
            meter.setGeometry (geometry);
            meter.setLevelSource ([this]
                                  {
                                      ++reads;
                                      return reading; });
            reads = 0;
            repaints = &RepaintRecorder::installIn (meter);
        }

        // Time moves before the tick, so the meter sees the full interval since its previous tick.
        // The default of 33 ms is about 30 ticks a second.
        void tick (double ms = 33.0)
        {
            now += ms;
            meter.tick();
        }
        void feed (float db, bool clipped = false) { reading = { gainOf (db), gainOf (db), gainOf (db), clipped }; }
        size_t repaintCount() const { return repaints->areas.size(); }

        /** The colour at the middle of segment j of the left and the right column (they must agree). */
        juce::uint32 segmentColour (int j)
        {
            const auto image = snapshotOf (meter);
            const auto& g = meter.getGeometry();
            const auto y = juce::roundToInt ((g.firstTop + static_cast<float> (j) * g.pitch + g.segmentHeight * 0.5f) * 300.0f);
            const auto left = image.getPixelAt (juce::roundToInt ((g.leftFrom + g.leftTo) * 31.0f), y).getARGB();
            const auto right = image.getPixelAt (juce::roundToInt ((g.rightFrom + g.rightTo) * 31.0f), y).getARGB();
            EXPECT_EQ (left, right) << "segment " << j;
            return image.getPixelAt (juce::roundToInt ((g.leftFrom + g.leftTo) * 31.0f), y).getAlpha() == 0 ? 0u : left;
        }

        int litSegments()
        {
            int lit = 0;
            for (int j = 0; j < meter.getGeometry().segments; ++j)
                lit += segmentColour (j) != 0 ? 1 : 0;
            return lit;
        }

        // The clock, reading and counter come before the meter, so they outlive it and its
        // callbacks into them stay valid.
        double now = 1000.0;
        MeterTap::Reading reading;
        int reads = 0;
        MixerMeterComponent meter;
        RepaintRecorder* repaints = nullptr;
    };
} // namespace

TEST (MixerMeterComponent, AConstantInputIsReachedAtOnceAndThenNothingRepaints)
{
    SteppedMeter f;
    bool self = true, children = true;
    f.meter.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self || children) << "clicks fall through to the strip";
    f.feed (-6.0f);
    f.tick();
    EXPECT_NEAR (f.meter.getLevelDb(), -6.0f, 1e-3f);
    EXPECT_EQ (f.repaintCount(), 1u);
    for (int i = 0; i < 10; ++i)
        f.tick();
    EXPECT_EQ (f.repaintCount(), 1u) << "a level that holds still costs no repaints";
    // The first tick takes two readings, one dropped and one shown, and the ten after it take one
    // each.
    EXPECT_EQ (f.reads, 12) << "the first active tick drops one reading";
}

TEST (MixerMeterComponent, SilenceAfterFullScaleFallsWithA300MsReleaseAndALongGapIsClamped)
{
    SteppedMeter f;
    f.feed (0.0f);
    f.tick();
    f.reading = {};
    for (int i = 0; i < 10; ++i)
    {
        f.tick (30.0);
        // The fall is exponential in decibels towards -120 with a time constant of 300 ms. After
        // ten ticks of 30 ms the level is -120 + 120 / e, about -75.9 dB.
        const auto expected = -120.0f + 120.0f * std::exp (-30.0f * static_cast<float> (i + 1) / 300.0f);
        EXPECT_NEAR (f.meter.getLevelDb(), expected, 0.01f) << "tick " << i;
    }
    EXPECT_NEAR (f.meter.getLevelDb(), -75.9f, 0.1f) << "300 ms after the input stopped";

    SteppedMeter gap;
    gap.feed (0.0f);
    gap.tick();
    gap.reading = {};
    gap.tick (5000.0);
    // Though 5000 ms passed, the release counts 200 of them: -120 + 120 * exp (-2 / 3) is about
    // -58.4 dB.
    EXPECT_NEAR (gap.meter.getLevelDb(), -120.0f + 120.0f * std::exp (-200.0f / 300.0f), 0.01f) << "at most 200 ms of release per tick";
}

// Unlike the release, the clip hold is not limited to 200 ms per tick: 2000 + 600 ms exceed the
// 2500 ms hold. The reading stays clipped throughout, so continued clipping does not restart the
// hold.
TEST (MixerMeterComponent, TheClipHoldCountsRealTimeAcrossAGapThenClearsAndTellsTheOwner)
{
    SteppedMeter f;
    int cleared = 0;
    f.meter.onClipCleared = [&]
    { ++cleared; };
    f.feed (-40.0f, true);
    f.tick();
    EXPECT_TRUE (f.meter.isClipped());
    EXPECT_EQ (f.segmentColour (0), red) << "the top segment shows the clip whatever the level";
    f.tick (2000.0);
    EXPECT_EQ (cleared, 0);
    f.tick (600.0);
    EXPECT_EQ (cleared, 1) << "2.5 s of clipping have passed, the 2 s gap counted whole";
    EXPECT_FALSE (f.meter.isClipped());
    EXPECT_EQ (f.segmentColour (0), 0u) << "the top segment follows the level again";
}

TEST (MixerMeterComponent, TwoAndAHalfSecondsOfClipReadingsHoldTheTopSegment)
{
    SteppedMeter f;
    int cleared = 0;
    f.meter.onClipCleared = [&]
    { ++cleared; };
    f.feed (-30.0f, true);
    double elapsed = 0.0;
    // The limit of 5000 ms ends the loop if the clip never clears. A hold started by the first
    // tick needs 76 more ticks (2508 ms), which ends the loop at 2541 ms, within the bounds below.
    while (cleared == 0 && elapsed < 5000.0)
    {
        f.tick();
        elapsed += 33.0;
        if (cleared == 0)
        {
            ASSERT_EQ (f.segmentColour (0), red) << elapsed;
        }
    }
    EXPECT_EQ (cleared, 1);
    EXPECT_GE (elapsed, 2500.0);
    EXPECT_LT (elapsed, 2500.0 + 2 * 33.0);
}

TEST (MixerMeterComponent, SegmentsLightFromTheBottomBetweenMinus60AndZeroDb)
{
    // Sixty decibels over 21 segments make about 2.86 dB each, and a segment begun counts as lit.
    // At -30 dB that is 10.5, so 11 light up; at -59.9 dB it is 0.035, so 1 does. The first case
    // is the largest float below -60 dB and lights none.
    const struct
    {
        float gain;
        int lit;
    } cases[] = {
        { std::nextafter (gainOf (-60.0f), 0.0f), 0 },
        { gainOf (-59.9f), 1 },
        { 1.0f, 21 },
        { gainOf (-30.0f), 11 },
    };
    for (const auto& c : cases)
    {
        SteppedMeter f;
        f.reading = { c.gain, c.gain, c.gain, false };
        f.tick();
        EXPECT_EQ (f.litSegments(), c.lit) << c.gain;
        if (c.lit == 1)
        {
            EXPECT_NE (f.segmentColour (20), 0u) << "the bottom one";
        }
    }
}

TEST (MixerMeterComponent, RedAndAmberSitAtTheTopOfBothSegmentCounts)
{
    const struct
    {
        const MeterGeometry& geometry;
        // Segment 0 is the top one. Both counts have two red segments, followed by four amber ones
        // of 27 or three of 21.
        int lastRed, lastAmber;
    } cases[] = { { masterGeometry, 1, 5 }, { padGeometry, 1, 4 } };
    for (const auto& c : cases)
    {
        SteppedMeter f (c.geometry);
        f.feed (0.0f);
        f.tick();
        for (int j = 0; j < c.geometry.segments; ++j)
            EXPECT_EQ (f.segmentColour (j), j <= c.lastRed ? red : j <= c.lastAmber ? amber
                                                                                    : green)
                << c.geometry.segments << " segment " << j;
    }
}

TEST (MixerMeterComponent, AModeSwitchDropsOneReadingAndRestartsFromSilence)
{
    SteppedMeter f;
    // The three levels differ, and the sum's is the smallest, so the decibel value shows which one
    // was read.
    f.reading = { 0.5f, 0.25f, 0.1f, false };
    f.tick();
    EXPECT_NEAR (f.meter.getLevelDb(), 20.0f * std::log10 (0.1f), 1e-3f) << "mode 0 reads the sum";
    const auto readsBefore = f.reads;
    f.meter.setChannelMode (2);
    EXPECT_EQ (f.reads, readsBefore + 1);
    EXPECT_EQ (f.meter.getLevelDb(), -120.0f);
    f.meter.setChannelMode (2);
    EXPECT_EQ (f.reads, readsBefore + 1) << "no change, no read";
    f.tick();
    EXPECT_NEAR (f.meter.getLevelDb(), 20.0f * std::log10 (0.25f), 1e-3f) << "mode 2 reads the right level";
    f.meter.setChannelMode (1);
    f.tick();
    EXPECT_NEAR (f.meter.getLevelDb(), 20.0f * std::log10 (0.5f), 1e-3f);
}

TEST (MixerMeterComponent, AMeterNotOnScreenNeitherReadsNorRepaintsAndDropsAReadingWhenItReturns)
{
    SteppedMeter f;
    f.meter.isOnScreen = [&f]
    { return f.meter.isShowing(); };
    f.feed (0.0f);
    for (int i = 0; i < 5; ++i)
        f.tick();
    EXPECT_EQ (f.reads, 0) << "a meter on no window is not showing";
    EXPECT_EQ (f.repaintCount(), 0u);

    f.meter.isOnScreen = []
    { return true; };
    f.tick();
    // Returning to the screen works like a first tick: one stale reading is thrown away before one
    // is shown.
    EXPECT_EQ (f.reads, 2) << "back on screen: one reading dropped, one shown";
}

TEST (MixerMeterComponent, MovesUnderAQuarterDecibelDoNotRepaint)
{
    SteppedMeter f;
    f.feed (-6.0f);
    f.tick();
    f.feed (-5.8f);
    f.tick();
    EXPECT_EQ (f.repaintCount(), 1u);
    // This is only 0.1 dB above the previous tick. The distance is measured from the last painted
    // level, -6 dB, so slow drifts still get painted.
    f.feed (-5.7f);
    f.tick();
    EXPECT_EQ (f.repaintCount(), 2u) << "0.3 dB from what was painted";
}

TEST (MixerMeterComponent, BadReadingsCountAsSilence)
{
    // NaN fails every ordinary comparison, so range checks alone can let it through. The finite
    // but absurd 1e6 must also read as silence instead of a very loud level.
    for (const auto value : { -1.0f, 0.0f, std::numeric_limits<float>::quiet_NaN(), 1.0e6f, std::numeric_limits<float>::infinity() })
    {
        SteppedMeter f;
        f.reading = { value, value, value, false };
        f.tick();
        EXPECT_EQ (f.meter.getLevelDb(), -120.0f) << value;
    }
}
} // namespace tulo::test
