/*
 * Renders the waveform display and its overview strip into images and checks their pixels, then
 * sends them pointer events and checks the callbacks they make. Test signals are either silent or
 * alternate at every frame, so a channel shows as a bare line or a solid band. Colours are
 * compared with a tolerance where blending or smoothing may shift them. Expected positions follow
 * from component width divided by sample length.
 */
#include "ui/waveform/WaveformDisplayComponent.h"
#include "ui/waveform/WaveformOverviewComponent.h"

#include "support/MessagePump.h"
#include "support/OnScreenDeadline.h"
#include "ui/face/FaceTestSupport.h"
#include "ui/face/TouchInput.h"
#include "ui/face/assets/MachineAssets.h"

#include <gtest/gtest.h>

namespace
{
using namespace tulo;
using namespace tulo::test;
using Buffer = juce::AudioBuffer<float>;

/** Holds the machine's typefaces, which the views' texts need. */
struct AssetsHeld
{
    AssetsHeld() { MachineAssets::acquire(); }
    ~AssetsHeld() { MachineAssets::releaseAll(); }
};

// A new AudioBuffer has undefined contents, so it is cleared before use.
Buffer silence (int channels, int frames)
{
    Buffer buffer (channels, frames);
    buffer.clear();
    for (int c = 0; c < channels; ++c)
        buffer.getWritePointer (c); // written, so no longer marked as cleared
    return buffer;
}

/** ±0.8 on the listed channels, silence on the rest. */
Buffer buzz (int channels, int frames, std::initializer_list<int> loud)
{
    auto buffer = silence (channels, frames);
    // The sign flips every frame, so any pixel column covering two or more frames spans the full
    // height from -0.8 to 0.8.
    for (const auto c : loud)
        for (int i = 0; i < frames; ++i)
            buffer.setSample (c, i, i % 2 == 0 ? 0.8f : -0.8f);
    return buffer;
}

// Compares red, green and blue separately and ignores alpha.
bool near (juce::Colour a, juce::Colour b, int tolerance = 3)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
}

int countNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance = 3)
{
    int n = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            n += near (image.getPixelAt (x, y), colour, tolerance) ? 1 : 0;
    return n;
}

/** The colour at the alpha over the display's background. */
juce::Colour over (juce::Colour colour, int alpha, juce::Colour background = juce::Colour (0xff1e1e1e))
{
    // Blending through a real Graphics context gives the same rounding as the component's own
    // drawing, which a hand-written formula might miss.
    juce::Image one (juce::Image::ARGB, 1, 1, true);
    juce::Graphics g (one);
    g.fillAll (background);
    g.setColour (colour.withAlpha (static_cast<juce::uint8> (alpha)));
    g.fillAll();
    return one.getPixelAt (0, 0);
}

const juce::Colour displayBackground { 0xff1e1e1e };
const juce::Colour waveColour { 0xff459a90 };

struct DisplayFixture
{
    DisplayFixture (int w = 400, int h = 120) { display.setSize (w, h); }

    // Declared before the display, so the typefaces are acquired before it is built and released
    // after it is destroyed.
    AssetsHeld assets;
    WaveformDisplayComponent display;
};

TEST (WaveformDisplay, AnEmptyViewSaysNoSample)
{
    DisplayFixture f;
    const auto image = snapshotOf (f.display);
    // The background has a brightness of about 0.12, so the 0.3 threshold counts only lettering.
    int lettering = 0;
    for (int y = 45; y < 75; ++y)
        for (int x = 120; x < 280; ++x)
            lettering += image.getPixelAt (x, y).getBrightness() > 0.3f ? 1 : 0;
    EXPECT_GT (lettering, 30) << "NO SAMPLE in the middle";
    EXPECT_EQ (countNear (image, { 0, 0, 100, 40 }, displayBackground, 0), 100 * 40);
    EXPECT_EQ (f.display.getComponentID(), "waveform-display");
    EXPECT_TRUE (f.display.isOpaque());
}

TEST (WaveformDisplay, AStereoSampleDrawsTwoRowsOfItsOwnChannels)
{
    DisplayFixture f (400, 200);
    const auto left = buzz (2, 2000, { 0 });
    f.display.setSample (&left, 0, 44100.0);
    auto image = snapshotOf (f.display);
    // Each row is 100 px high, so a level of 0.8 fills about 80 rows over 400 columns, or 32000
    // pixels; the limit leaves room for edges.
    EXPECT_GT (countNear (image, { 0, 10, 400, 80 }, waveColour), 20000) << "the upper row holds the loud left";
    EXPECT_EQ (countNear (image, { 0, 100, 400, 100 }, waveColour), 0) << "the lower row is the silent right";

    // Mode 3 shows the second channel alone, which is silent in this buffer.
    f.display.setSample (&left, 3, 44100.0);
    image = snapshotOf (f.display);
    EXPECT_EQ (countNear (image, { 0, 0, 400, 200 }, waveColour), 0) << "mono right: one silent row";
}

TEST (WaveformDisplay, SelectionFillsUnlessItIsTheWholeSampleAndShowsItsDuration)
{
    DisplayFixture f;
    // 52080 frames at 26040 Hz last two seconds, so a selection of the first half reads 1.0s and
    // ends at x = 200 of 400.
    const auto sample = silence (1, 52080);
    f.display.setSample (&sample, 0, 26040.0);
    const auto duration = juce::Colour (0xfff7b731);
    const juce::Rectangle<int> durationBox { 8, 120 - 27, 200, 18 };

    // 52079 is the last frame index, so this selection counts as the whole sample.
    f.display.setSelection (0, 52079, true);
    auto image = snapshotOf (f.display);
    EXPECT_TRUE (near (image.getPixelAt (200, 30), displayBackground, 0)) << "the whole sample is not filled";
    EXPECT_TRUE (near (image.getPixelAt (0, 60), juce::Colour (0xffffe04a), 40)) << "its start handle still shows";
    EXPECT_EQ (countNear (image, durationBox, duration, 40), 0) << "and no duration";

    f.display.setSelection (0, 26039, true);
    image = snapshotOf (f.display);
    EXPECT_TRUE (near (image.getPixelAt (100, 30), over (juce::Colour (0xff2796dd), 0x29))) << "the selection is filled";
    EXPECT_TRUE (near (image.getPixelAt (300, 30), displayBackground, 0));
    EXPECT_TRUE (near (image.getPixelAt (199, 60), juce::Colour (0xffb57bff), 40)) << "end handle";

    // The readout, against the same words drawn alone in its font and place.
    juce::Image expected (juce::Image::ARGB, 400, 120, true);
    {
        juce::Graphics g (expected);
        g.setColour (duration);
        g.setFont (MachineAssets::europaFont (13.5f));
        g.drawText ("Duration: 1.0s", juce::Rectangle<float> (8.0f, 93.0f, 392.0f, 18.0f), juce::Justification::bottomLeft, false);
    }
    int drawn = 0, matched = 0;
    // Only nearly opaque pixels of the reference text are compared, because smoothed glyph edges
    // blend with whatever lies behind them.
    for (int y = durationBox.getY(); y < durationBox.getBottom(); ++y)
        for (int x = durationBox.getX(); x < durationBox.getRight(); ++x)
            if (expected.getPixelAt (x, y).getAlpha() > 240)
            {
                ++drawn;
                matched += near (image.getPixelAt (x, y), duration, 40) ? 1 : 0;
            }
    // Stops the test if the reference text came out blank, since the ratio below would then mean
    // nothing.
    ASSERT_GT (drawn, 40);
    EXPECT_GT (matched, drawn * 9 / 10) << "Duration: 1.0s";
}

TEST (WaveformDisplay, ChopColoursWrapIntoThePalette)
{
    // Indices beyond the palette, negative ones included, still yield a palette colour.
    EXPECT_EQ (WaveformDisplayComponent::regionColour (9), juce::Colour (0xfffb8c00));
    EXPECT_EQ (WaveformDisplayComponent::regionColour (-1), juce::Colour (0xffec407a));
    EXPECT_EQ (WaveformDisplayComponent::regionColour (3), juce::Colour (0xff43a047));

    DisplayFixture f;
    const auto sample = silence (1, 1000);
    f.display.setSample (&sample, 0, 44100.0);
    // At 0.4 px per frame the first chop covers x 40 to 120 and the second 200 to 280, so the
    // probes at 100 and 240 fall inside them. Selecting index 7 of three chops leaves none
    // selected.
    f.display.setChops ({ { 100, 300, 9, "Kick" }, { 500, 700, -1, {} }, { 800, 820, 2, {} } }, 7);
    EXPECT_EQ (f.display.getSelectedChop(), -1);
    auto image = snapshotOf (f.display);
    EXPECT_TRUE (near (image.getPixelAt (100, 100), over (juce::Colour (0xfffb8c00), 46)));
    EXPECT_TRUE (near (image.getPixelAt (240, 100), over (juce::Colour (0xffec407a), 46)));
    // x = 40 is the chop's start and x = 80 its plain fill, so the difference in red comes from
    // the edge line.
    EXPECT_GT (image.getPixelAt (40, 100).getRed(), image.getPixelAt (80, 100).getRed() + 60) << "the chop's edge line";

    f.display.setChops ({ { 100, 300, 9, "Kick" } }, 0);
    image = snapshotOf (f.display);
    EXPECT_TRUE (near (image.getPixelAt (100, 100), over (juce::Colour (0xfffb8c00), 87))) << "the selected chop is stronger";
}

TEST (WaveformDisplay, TheLoopClearButtonReportsOnlyItself)
{
    DisplayFixture f;
    const auto sample = silence (1, 1000);
    f.display.setSample (&sample, 0, 44100.0);
    juce::StringArray heard;
    tulo::WaveformDisplayComponent::Gestures gestures;
    gestures.loopClear = [&heard]
    { heard.add ("clear"); };
    gestures.press = [&heard] (double x)
    { heard.add ("press " + juce::String (x)); };
    gestures.release = [&heard] (double)
    { heard.add ("release"); };
    f.display.setGestures (std::move (gestures));

    // Without a loop marker the button has no area and can't be hit.
    EXPECT_TRUE (f.display.loopClearButtonBounds().isEmpty());
    f.display.setLoopMarker (500, true);
    // Frame 500 of 1000 lies at x = 200, and the 22 px button is centred there: 200 - 11 = 189.
    EXPECT_EQ (f.display.loopClearButtonBounds(), juce::Rectangle<int> (189, 49, 22, 22));
    // The pointer is inside the button, so neither press nor release may be reported, only the
    // clear.
    f.display.mouseDown (pointerEvent (f.display, { 200.0f, 60.0f }, { 200.0f, 60.0f }));
    f.display.mouseUp (pointerEvent (f.display, { 200.0f, 60.0f }, { 200.0f, 60.0f }));
    EXPECT_EQ (heard, juce::StringArray ("clear"));

    heard.clear();
    f.display.mouseDown (pointerEvent (f.display, { 50.0f, 60.0f }, { 50.0f, 60.0f }));
    f.display.mouseUp (pointerEvent (f.display, { 50.0f, 60.0f }, { 50.0f, 60.0f }));
    EXPECT_EQ (heard, juce::StringArray ("press 50", "release"));

    // Frame 995 lies at x = 398, where a centred button would reach 409; it is moved left to end
    // at 400.
    f.display.setLoopMarker (995, true);
    EXPECT_EQ (f.display.loopClearButtonBounds().getX(), 400 - 22) << "kept inside the view";
}

TEST (WaveformDisplay, ATouchHeldStillBecomesAnAlternativePress)
{
    // Up to 8 px of movement still counts as holding still; 9 px gives up the alternative press.
    for (const auto& [moved, becomesAlt] : std::vector<std::pair<float, bool>> { { 0.0f, true }, { 8.0f, true }, { 9.0f, false } })
    {
        DisplayFixture f;
        // Stays alive until the end of the pass, so the press, the wait and the release all count
        // as touch.
        const ui::TouchInput::ScopedSimulation touch;
        juce::StringArray heard;
        tulo::WaveformDisplayComponent::Gestures gestures;
        gestures.press = [&heard] (double x)
        { heard.add ("press " + juce::String (x)); };
        gestures.drag = [&heard] (double)
        { heard.add ("drag"); };
        gestures.release = [&heard] (double)
        { heard.add ("release"); };
        gestures.pressCancelled = [&heard]
        { heard.add ("cancelled"); };
        gestures.altPress = [&heard] (double x)
        { heard.add ("alt " + juce::String (x)); };
        gestures.altRelease = [&heard] (double)
        { heard.add ("alt release"); };
        f.display.setGestures (std::move (gestures));

        const juce::Point<float> down { 100.0f, 60.0f };
        f.display.mouseDown (pointerEvent (f.display, down, down));
        if (moved > 0.0f)
            f.display.mouseDrag (pointerEvent (f.display, down + juce::Point<float> (moved, 0.0f), down));
        // The hold is noticed while messages are pumped. The positive case ends as soon as the
        // alternative press arrives; the negative one has to wait out a fixed time to show that
        // none comes.
        if (becomesAlt)
            EXPECT_TRUE (pumpUntil ([&heard]
                                    { return heard.contains ("alt 100"); },
                                    onScreenDeadlineMs))
                << moved;
        else
            pumpFor (700);
        f.display.mouseUp (pointerEvent (f.display, down + juce::Point<float> (moved, 0.0f), down));

        // The ordinary press is reported at once and withdrawn with a cancel if the hold succeeds;
        // the finger going up then ends the alternative press instead. That press is reported at
        // 100, where the finger went down, even after an 8 px drag.
        juce::StringArray expected ("press 100");
        if (moved > 0.0f)
            expected.add ("drag");
        if (becomesAlt)
            expected.addArray (juce::StringArray ("cancelled", "alt 100", "alt release"));
        else
            expected.add ("release");
        EXPECT_EQ (heard, expected) << "moved " << moved;
    }
}

//==============================================================================
struct OverviewFixture
{
    OverviewFixture() { overview.setSize (1000, 40); }

    // Declared before the overview, so it outlives the callback that appends to it.
    std::vector<std::pair<juce::int64, juce::int64>> requests;
    WaveformOverviewComponent overview;
};

TEST (WaveformOverview, WithoutASampleItIsBackgroundAndRequestsNothing)
{
    OverviewFixture f;
    f.overview.onRangeRequested = [&f] (juce::int64 a, juce::int64 b)
    { f.requests.emplace_back (a, b); };
    const auto image = snapshotOf (f.overview);
    // Only the top 15 rows are counted, which keeps clear of the centre line near row 19.
    EXPECT_EQ (countNear (image, { 0, 0, 1000, 15 }, juce::Colour (0xff282828), 0), 1000 * 15);
    EXPECT_FALSE (near (image.getPixelAt (500, 19), juce::Colour (0xff282828), 0)) << "the centre line";
    f.overview.mouseDown (pointerEvent (f.overview, { 300.0f, 20.0f }, { 300.0f, 20.0f }));
    f.overview.mouseDrag (pointerEvent (f.overview, { 400.0f, 20.0f }, { 300.0f, 20.0f }));
    EXPECT_TRUE (f.requests.empty());
    EXPECT_EQ (f.overview.getComponentID(), "waveform-overview");
}

TEST (WaveformOverview, AClickCentresTheWindowAndADragKeepsItsSpan)
{
    OverviewFixture f;
    const auto sample = buzz (1, 100000, { 0 });
    f.overview.setSample (&sample, 0);
    f.overview.setWindow (50000, 60000);
    // Passing the requested range back to the strip matters: the next gesture is judged against
    // the window as it then stands.
    f.overview.onRangeRequested = [&f] (juce::int64 a, juce::int64 b)
    {
        f.requests.emplace_back (a, b);
        f.overview.setWindow (a, b);
    };

    // One pixel is 100 frames, so x = 100 centres the 10000-frame window on 10000. The press at x
    // = 20 is left of that window, centres on 2000 and is clamped to 0..10000; the drag then runs
    // into the far end.
    f.overview.mouseDown (pointerEvent (f.overview, { 100.0f, 20.0f }, { 100.0f, 20.0f }));
    f.overview.mouseDown (pointerEvent (f.overview, { 20.0f, 20.0f }, { 20.0f, 20.0f }));
    f.overview.mouseDrag (pointerEvent (f.overview, { 990.0f, 20.0f }, { 20.0f, 20.0f }));
    using Requests = std::vector<std::pair<juce::int64, juce::int64>>;
    EXPECT_EQ (f.requests, (Requests { { 5000, 15000 }, { 0, 10000 }, { 90000, 100000 } })) << "centred, clamped at 0, stopped at the end";

    // A window of ten frames is a 3 px box that can still be grabbed.
    f.requests.clear();
    // Ten frames would be 0.1 px wide, so the box is drawn at its 3 px minimum.
    f.overview.setWindow (50000, 50010);
    EXPECT_FLOAT_EQ (f.overview.windowBox().getWidth(), 3.0f);
    f.overview.mouseDown (pointerEvent (f.overview, { 501.0f, 20.0f }, { 501.0f, 20.0f }));
    EXPECT_TRUE (f.requests.empty()) << "grabbing requests nothing yet";
    // x = 600 is frame 60000. The press was 100 frames past the window's start, more than its
    // ten-frame length, so the grab offset is held to 10 and the window starts at 59990.
    f.overview.mouseDrag (pointerEvent (f.overview, { 600.0f, 20.0f }, { 501.0f, 20.0f }));
    EXPECT_EQ (f.requests, (Requests { { 59990, 60000 } }));

    const auto image = snapshotOf (f.overview);
    EXPECT_TRUE (near (image.getPixelAt (601, 0), juce::Colour (0xff2796dd), 60)) << "the box outline";
}

TEST (WaveformOverview, AStereoStripShowsItsFirstChannel)
{
    OverviewFixture f;
    const auto wave = juce::Colour (0xff459a90);
    const auto rightOnly = buzz (2, 5000, { 1 });
    f.overview.setSample (&rightOnly, 0);
    // An empty window keeps the box from tinting the pixels being counted.
    f.overview.setWindow (0, 0);
    EXPECT_LE (countNear (snapshotOf (f.overview), { 0, 0, 1000, 40 }, over (wave, 0x8c, juce::Colour (0xff282828)), 6), 1000) << "one pixel row: silence";
    const auto leftOnly = buzz (2, 5000, { 0 });
    f.overview.setSample (&leftOnly, 0);
    f.overview.setWindow (0, 0);
    // Five frames fall in each column, so the loud channel fills a band far above the single row
    // that silence leaves.
    EXPECT_GT (countNear (snapshotOf (f.overview), { 0, 0, 1000, 40 }, over (wave, 0x8c, juce::Colour (0xff282828)), 6), 10000);
}
} // namespace
