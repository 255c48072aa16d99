/*
 * Paints the two song views into images and judges the pixels: ink against its background, lit
 * lamps, block colours and the legibility of names. The machine view supplies the skin and the
 * layout, so positions are taken from the components' own geometry and colours are tested as
 * ranges wherever shading varies. Steps go into the song before a view opens, so its first layout
 * already includes them. The pixel counts are lower bounds that leave room for differences in text
 * rendering.
 */
#include "ui/machine/MachineViewTestSupport.h"

#include "state/SequencerModel.h"
#include "state/SongModel.h"
#include "ui/face/FacePixelTestSupport.h"
#include "ui/face/FaceTestSupport.h"
#include "ui/face/assets/MachineAssets.h"
#include "ui/sequencer/SongTimelineComponent.h"
#include "ui/sequencer/SongTimelineViewModel.h"
#include "ui/sequencer/SongTrackerComponent.h"

#include <gtest/gtest.h>

using namespace tulo;
using namespace tulo::test;

namespace
{
/** Both song views as the machine view builds them, painted with the machine's skin. */
struct SongViewsPaint : MachineViewFixture
{
    SongViewsPaint()
    {
        SequencerEvent hit;
        hit.eventId = seq().nextEventId++;
        seq().getSegment (3).addEvent (hit);
        // Gives the segment a definite length of one bar instead of relying on the default.
        seq().getSegment (3).setLengthBars (1);
    }

    SongTimelineComponent& timeline() { return *view->getSongTimeline(); }
    SongTrackerComponent& tracker() { return *view->getSongTracker(); }
    SequencerModel& seq() { return p().getSequencerModel(); }
    SongModel& songs() { return p().getSongModel(); }

    // Appends to the active song. Segment -1 is accepted too and stands for a step without a
    // segment.
    void addStep (int segment)
    {
        auto& song = songs().getOrCreateSong (readActiveSong (songs()));
        SongStep step;
        step.segmentRef = segment;
        step.stepId = songs().nextStepId++;
        song.insertStep (song.stepCount(), step);
    }

    // The plain mean of the three channels, from 0 for black to 1 for white. It isn't weighted for
    // how the eye sees them.
    static float brightness (juce::Colour c) { return (c.getFloatRed() + c.getFloatGreen() + c.getFloatBlue()) / 3.0f; }

    /** How many pixels of the area are at least `by` darker than the area's median. */
    static int darkerThanMedian (const juce::Image& image, juce::Rectangle<int> area, float by)
    {
        // The median stands in for the background, which holds while ink covers less than half of
        // the area. With a median of 0.8 and a margin of 0.3, pixels below 0.5 count as ink.
        std::vector<float> values;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                values.push_back (brightness (image.getPixelAt (x, y)));
        // An empty area has no median, and indexing the empty vector below would be invalid.
        if (values.empty())
            return 0;
        auto sorted = values;
        // Only the middle element has to be in place, so a full sort isn't needed. With an even
        // count this is the upper of the two middle values.
        std::nth_element (sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t> (sorted.size() / 2), sorted.end());
        const auto median = sorted[sorted.size() / 2];
        return static_cast<int> (std::count_if (values.begin(), values.end(), [median, by] (float v)
                                                { return v < median - by; }));
    }

    // Counts the pixels that pass the test. An empty area gives 0, so a lower bound fails on a
    // rectangle that was never laid out.
    static int countWhere (const juce::Image& image, juce::Rectangle<int> area, const std::function<bool (juce::Colour)>& test)
    {
        int n = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                n += test (image.getPixelAt (x, y)) ? 1 : 0;
        return n;
    }
};

TEST_F (SongViewsPaint, TitlesAndTheViewSwitchStandOutOfTheSkinsHeader)
{
    // The colours expected below come from the skin, so without it the later checks would mean
    // nothing.
    ASSERT_TRUE (MachineAssets::loaded()) << "the processor loads the skin";
    view->openSongTimeline();
    timeline().setBounds (0, 0, 1200, 700);
    auto image = snapshotOf (timeline());
    const auto layout = timeline().getSwitchLayout();

    // The header is the skin's light strip and the dark ink reads on it.
    EXPECT_GT (brightness (image.getPixelAt (400, 4)), 0.5f);
    EXPECT_GT (darkerThanMedian (image, { 16, 6, 220, 34 }, 0.3f), 150) << "the title";
    // Cuts the caption down to its text: 16 pixels starting 13 above the centre line. The lamp row
    // below starts 2 under that line.
    EXPECT_GT (darkerThanMedian (image, layout.timelineLabel.withY (layout.graphic.getCentreY() - 13).withHeight (16), 0.3f), 20);
    EXPECT_GT (darkerThanMedian (image, layout.graphic, 0.2f), 40) << "the switch image";
    const auto redLed = [] (juce::Colour c)
    { return c.getRed() > 180 && c.getGreen() < 120 && c.getBlue() < 120; };
    const auto ledRow = [&layout] (juce::Rectangle<int> label)
    { return juce::Rectangle<int> (label.getX(), layout.graphic.getCentreY() + 2, label.getWidth(), 14); };
    EXPECT_GT (countWhere (image, ledRow (layout.timelineLabel), redLed), 10) << "Timeline lit";
    // Exactly zero, because a single red pixel here would mean that the other view's lamp is lit
    // too.
    EXPECT_EQ (countWhere (image, ledRow (layout.trackerLabel), redLed), 0);

    view->openSongTracker();
    tracker().setBounds (0, 0, 1200, 700);
    image = snapshotOf (tracker());
    EXPECT_GT (darkerThanMedian (image, { 16, 6, 90, 34 }, 0.3f), 150) << "the title";
    const auto graphic = tracker().getSwitchGraphic();
    EXPECT_GT (darkerThanMedian (image, graphic, 0.2f), 40);
    EXPECT_GT (countWhere (image, { graphic.getRight() + 12, graphic.getCentreY() + 2, 50, 14 }, redLed), 10) << "Tracker lit";
    // The play button is dark on the light header, its icon white.
    const auto play = tracker().getPlayButton();
    // Three pixels in from the left edge meets the button's body and not its icon.
    EXPECT_LT (brightness (image.getPixelAt (play.getX() + 3, play.getCentreY())), 0.45f);
    // Taking a third of the width off each side leaves the middle, where the icon is.
    EXPECT_GT (countWhere (image, play.reduced (play.getWidth() / 3), [] (juce::Colour c)
                           { return brightness (c) > 0.9f; }),
               10);
}

TEST_F (SongViewsPaint, TheWholeToolbarFitsTheNarrowestEditor)
{
    addStep (3);
    // No bounds are set on the timeline in this test, because the width that the machine view
    // gives it is the thing under test.
    view->setSize (1600, 600);
    view->openSongTimeline();
    auto& t = timeline();
    t.getViewModel()->selectStep (songs().getOrCreateSong (readActiveSong (songs())).getStep (0).stepId);
    ASSERT_LT (t.getWidth(), 948 + 32) << "the editor is laid out at its minimum size";
    // The last stepper has to end 16 pixels or more before the right edge, and the next check
    // keeps it from overlapping its neighbour.
    EXPECT_LE (t.mixStepper.right.getRight(), t.getWidth() - 16);
    EXPECT_GE (t.mixStepper.left.getX(), t.transposeStepper.right.getRight());
    EXPECT_GE (t.mixStepper.value.getWidth(), 60);

    const auto image = snapshotOf (t);
    const auto fill = juce::Colour (0xff459a90);
    // The box is filled with one flat colour, so an exact match works. The count must exceed four
    // full rows of the box: at 60 pixels wide, more than 240.
    EXPECT_GT (countWhere (image, t.mixStepper.value.reduced (2), [fill] (juce::Colour c)
                           { return c == fill; }),
               t.mixStepper.value.getWidth() * 4)
        << "the Mix value box is drawn";
}

TEST_F (SongViewsPaint, BlocksWearTheSkinsCapInTheirSegmentsColour)
{
    addStep (3);
    // A step without a segment has no palette colour, and its block is drawn grey.
    addStep (-1);
    view->openSongTimeline();
    auto& t = timeline();
    t.setBounds (0, 0, 1200, 700);
    const auto image = snapshotOf (t);
    const auto g = t.blockGeometry (t.getViewModel()->buildBlocks());
    const auto top = t.getBlockArea().getY();
    // A patch of 20 by 30 pixels, 600 in all, set 12 in from the block's corner. Requiring more
    // than 400 matches leaves a third for shading and strokes.
    const juce::Rectangle<int> green (juce::roundToInt (g.left[0]) + 12, top + 12, 20, 30);
    const juce::Rectangle<int> grey (juce::roundToInt (g.left[1]) + 12, top + 12, 20, 30);

    // Segment 3 is green in the palette; the cap's shading varies across the body.
    EXPECT_GT (countWhere (image, green, [] (juce::Colour c)
                           { return c.getGreen() > c.getRed() + 20 && c.getGreen() > c.getBlue() + 20; }),
               400);
    // Grey means that neighbouring channels differ by less than 12, whatever the brightness.
    EXPECT_GT (countWhere (image, grey, [] (juce::Colour c)
                           { return std::abs (c.getRed() - c.getGreen()) < 12 && std::abs (c.getGreen() - c.getBlue()) < 12; }),
               400);
    // Walks down one column of the block every four pixels. A flat fill would give one shade, so
    // more than three shows that the cap's shading is painted. The column is 8 right of the
    // centre, off the middle of the name.
    std::set<juce::uint32> shades;
    for (int y = top + 2; y < t.getBlockArea().getBottom() - 2; y += 4)
        shades.insert (image.getPixelAt (juce::roundToInt (g.left[0] + g.advance[0] / 2.0f) + 8, y).getARGB());
    EXPECT_GT (shades.size(), 3u);
}

TEST_F (SongViewsPaint, BlockNamesAreDarkOnLightBlocksAndLightOnDarkOnes)
{
    // One step for each of the eight segment colours, from red and yellow to indigo.
    for (int segment = 0; segment < 8; ++segment)
        addStep (segment);
    view->openSongTimeline();
    auto& t = timeline();
    t.setBounds (0, 0, 1600, 700);
    const auto image = snapshotOf (t);
    const auto blocks = t.getViewModel()->buildBlocks();
    const auto g = t.blockGeometry (blocks);
    const auto area = t.getBlockArea();
    // Segments without a hit still get a block. The loop below would pass without checking
    // anything if the list were empty.
    ASSERT_EQ (blocks.size(), 8u);
    for (size_t i = 0; i < blocks.size(); ++i)
    {
        // Adds the segment to a failure message, as the same check runs for eight colours.
        SCOPED_TRACE ("segment " + juce::String (blocks[i].segment));
        // The name runs up the middle of the block, clear of its play button and its dot.
        const auto centre = juce::roundToInt (g.left[i] + (g.advance[i] - 2.0f) / 2.0f);
        // A box 16 wide and 56 high around the block's centre. The 2 taken off the advance is the
        // gap to the next block, so the centre is that of the painted part: an advance of 102
        // gives 50, not 51.
        const juce::Rectangle<int> name (centre - 8, area.getCentreY() - 28, 16, 56);
        // One threshold for every colour: a fixed ink would fall below it on either the light
        // blocks or the dark ones.
        EXPECT_GE (inkContrast (image, name), 3.0f) << "the name's strokes against the block";
    }
}
} // namespace
