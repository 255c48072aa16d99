/*
 * Checks how the drum grid turns a pad's sample into the small waveform inside a hit. The window
 * arithmetic is tested alone with plain numbers. The other tests put square waves into the sample
 * cache and follow one path: a paint that finds no thumbnail queues the sample's key, the grid's
 * timer or a direct call builds queued thumbnails, and the next paint can draw them. Hence most
 * tests look at the state before the build and again after it, and the order of reset, paint,
 * build and paint matters.
 */
#include "ui/sequencer/DrumGridEditorTestSupport.h"

#include "engine/cache/SampleCache.h"
#include "state/PadManager.h"
#include "state/PadParameters.h"
#include "ui/sequencer/DrumGridDrawing.h"
#include "ui/sequencer/DrumGridHitWaveforms.h"

using namespace tulo;
using namespace tulo::test;

namespace
{
struct DrumGridWaveforms : DrumGridFixture
{
    SampleCache& cache() { return engine().getSampleCache(); }

    /** A square wave of ±0.9 over frames [loudFrom, loudTo) and silence elsewhere. */
    void storeSample (const juce::String& key, int frames, int loudFrom, int loudTo, double sourceRate = rate)
    {
        // A new JUCE buffer holds undefined samples, so it is cleared before the loud range is
        // written; otherwise the frames outside that range would not be silent.
        auto buffer = std::make_unique<juce::AudioBuffer<float>> (1, frames);
        buffer->clear();
        // The sign flips on every frame, so any two neighbouring loud frames hold both the highest
        // and the lowest peak.
        for (int i = loudFrom; i < loudTo; ++i)
            buffer->setSample (0, i, (i % 2 == 0) ? 0.9f : -0.9f);
        // The cache takes over the buffer. Storing again under the same key replaces the audio,
        // which the swap test relies on.
        cache().store (key, std::move (buffer), sourceRate);
    }

    /** The columns of the hit, on a line above its centre, that its waveform covers: the hit
        painted before its thumbnail exists against the hit painted after the timer built it. */
    int waveformColumns (const SequencerEvent& hit)
    {
        // Dropping the thumbnails first makes the first snapshot a bare hit even when an earlier
        // call has built them. That same paint queues the key which the timer callback then
        // builds.
        grid().getHitWaveforms().reset();
        const auto bare = snapshotOf (grid());
        grid().timerCallback();
        const auto drawn = snapshotOf (grid());
        const auto r = grid().hitRect (hit, grid().rowForHit (hit));
        // Silence stays near the centre line, so only loud frames can change a pixel this far
        // above it; in a hit 20 pixels high the line lies 6 pixels up.
        const auto y = juce::roundToInt (r.getCentreY() - 0.3f * r.getHeight());
        int covered = 0;
        // Rounding the left edge up and the right edge down keeps partly covered edge columns out:
        // a hit from 10.4 to 50.7 is read from column 11 to 49.
        for (int x = static_cast<int> (std::ceil (r.getX())); x < static_cast<int> (r.getRight()); ++x)
            covered += bare.getPixelAt (x, y) != drawn.getPixelAt (x, y) ? 1 : 0;
        return covered;
    }
};

TEST (DrumGridWaveformWindow, TheStartAndEndPointsChooseTheFramesAndAGateItsShareOfColumns)
{
    // A quarter and three quarters of 10,000 frames give 2,500 and 7,500. The gate length of 0.0
    // sets no limit, so those frames spread over all 200 columns.
    const auto plain = DrumGridHitWaveforms::windowFor (10000, 0.25f, 0.75f, 0.0, 100.0f, 200.0f, 0.0f, 1000.0f);
    ASSERT_TRUE (plain.has_value());
    EXPECT_EQ (plain->first, 2500);
    EXPECT_EQ (plain->last, 7500);
    EXPECT_EQ (plain->columns, 200);

    // 480 ticks at 1920 ticks a second on a 26,040 Hz source play 6,510 frames.
    const auto gated = DrumGridHitWaveforms::windowFor (4000, 0.0f, 1.0f, 480.0 / 1920.0 * 26040.0, 0.0f, 651.0f, 0.0f, 1000.0f);
    ASSERT_TRUE (gated.has_value());
    // The sample ends before its gate does: all 4,000 frames are shown, in 4,000 / 6,510 of the
    // 651 columns, which is 400.
    EXPECT_EQ (gated->last - gated->first, 4000);
    EXPECT_EQ (gated->columns, 400);

    // Half hidden left of the lane: only the visible columns, from the lane's edge.
    const auto hidden = DrumGridHitWaveforms::windowFor (10000, 0.0f, 1.0f, 0.0, 50.0f, 100.0f, 100.0f, 1000.0f);
    ASSERT_TRUE (hidden.has_value());
    // The hit runs from 50 to 150 and the lane starts at 100. Half the columns are skipped, and
    // the first frame moves on by the same half, to 5,000.
    EXPECT_EQ (hidden->skip, 50);
    EXPECT_EQ (hidden->columns, 50);
    EXPECT_EQ (hidden->first, 5000);
    EXPECT_EQ (hidden->last, 10000);

    // No window comes back when the start lies after the end, nor when the hit ends at 100 and the
    // lane begins only at 200.
    EXPECT_FALSE (DrumGridHitWaveforms::windowFor (10000, 0.8f, 0.2f, 0.0, 0.0f, 100.0f, 0.0f, 1000.0f).has_value());
    EXPECT_FALSE (DrumGridHitWaveforms::windowFor (10000, 0.0f, 1.0f, 0.0, 0.0f, 100.0f, 200.0f, 1000.0f).has_value());
}

TEST_F (DrumGridWaveforms, AHitDrawsTheFramesBetweenItsPadsStartAndEnd)
{
    storeSample ("test:middle", 10000, 2500, 7500);
    pad (3).assignSampleId ("test:middle");
    auto hit = addHit (3, 0);
    hit.velocity = 1.0f;
    // The hit is a local copy; its velocity reaches the segment only when it is written back by
    // id.
    segment().updateEventById (hit.eventId, hit);
    grid().setDivisionIndex (0); // wide hits
    const auto hitWidth = static_cast<int> (grid().hitRect (hit, 3).getWidth());

    const auto whole = waveformColumns (hit);
    EXPECT_NEAR (whole, hitWidth / 2, 3) << "only the middle half of the sample sounds";
    pad (3).setStartPoint (0.25f);
    pad (3).setEndPoint (0.75f);
    // With the silent quarters trimmed away, the loud frames stretch over nearly the whole hit
    // instead of half of it.
    EXPECT_GE (waveformColumns (hit), hitWidth - 3);
}

TEST_F (DrumGridWaveforms, AGatedHitShowsTheShareOfItsGateThatTheSampleFills)
{
    // 120 BPM at 960 per quarter note is 1,920 ticks a second.
    p().setProjectBpm (120.0);
    // The gate of 480 ticks lasts a quarter of a second, or 6,510 frames at this source rate, so
    // 4,000 frames fill about 61 percent of the hit.
    storeSample ("test:short", 4000, 0, 4000, 26040.0);
    pad (4).assignSampleId ("test:short");
    pad (4).setTriggerMode (1);
    auto hit = addHit (4, 0, 0.0f, 480);
    hit.velocity = 1.0f;
    segment().updateEventById (hit.eventId, hit);
    const auto hitWidth = grid().hitRect (hit, 4).getWidth();
    // On a narrow hit the tolerance of three columns would prove little; at 40 pixels the expected
    // cover is already about 25.
    ASSERT_GT (hitWidth, 40.0f);
    // The gate marks sit at the ends of the line the count reads: leave them out.
    EXPECT_NEAR (waveformColumns (hit), hitWidth * 4000.0f / 6510.0f, 3.0f);
}

TEST_F (DrumGridWaveforms, AHitFourPixelsHighDrawsNoWaveform)
{
    storeSample ("test:full", 2000, 0, 2000);
    pad (5).assignSampleId ("test:full");
    auto& waves = grid().getHitWaveforms();
    waves.setSources (&p().getPadManager(), &cache());
    waves.requestThumbnail ("test:full");
    // Building the peaks beforehand means that an empty drawing can only come from the height of
    // the hit.
    waves.buildPendingThumbnails();
    SequencerEvent hit;
    hit.eventPad = 5;
    // Paints the same hit on a transparent image and counts the pixels that are no longer
    // transparent, so the two calls differ in height alone.
    const auto draw = [&] (float rectHeight)
    {
        juce::Image image (juce::Image::ARGB, 200, 40, true);
        juce::Graphics g (image);
        waves.beginPaint();
        waves.drawHitWaveform (g, hit, { 10.0f, 10.0f, 100.0f, rectHeight }, { 0, 0, 200, 40 }, juce::Colours::white, 1.0f, 1920.0, false, {});
        int drawn = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 200; ++x)
                drawn += image.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
        return drawn;
    };
    EXPECT_GT (draw (12.0f), 100);
    EXPECT_EQ (draw (4.0f), 0);
}

TEST_F (DrumGridWaveforms, TheCacheKeepsThirtyTwoThumbnailsAndTheQueueSixtyFourKeys)
{
    DrumGridHitWaveforms waves;
    waves.setSources (&p().getPadManager(), &cache());
    for (int i = 0; i < 33; ++i)
        storeSample ("test:k" + juce::String (i), 64, 0, 64);

    for (int i = 0; i < 5; ++i)
        waves.requestThumbnail ("test:k" + juce::String (i));
    waves.requestThumbnail ("test:k0");
    EXPECT_EQ (waves.getPendingKeys().size(), 5u) << "a queued key is not queued twice";
    // One call builds two of the five queued keys and returns that number, so repeating it until
    // it returns 0 empties the queue.
    EXPECT_EQ (waves.buildPendingThumbnails(), 2);
    EXPECT_EQ (waves.getPendingKeys().size(), 3u);
    while (waves.buildPendingThumbnails() > 0)
    {
    }
    for (int i = 5; i < 33; ++i)
    {
        waves.requestThumbnail ("test:k" + juce::String (i));
        // Draining the queue after each request keeps it far below its own limit and makes k0 the
        // oldest thumbnail when the 33rd is built.
        while (waves.buildPendingThumbnails() > 0)
        {
        }
    }
    const auto keys = [&]
    {
        juce::StringArray held;
        for (const auto& t : waves.getThumbnails())
            held.add (t->sampleKey);
        return held;
    }();
    EXPECT_EQ (keys.size(), 32);
    EXPECT_FALSE (keys.contains ("test:k0")) << "the least recently used went";
    EXPECT_TRUE (keys.contains ("test:k1"));
    EXPECT_TRUE (keys.contains ("test:k32"));

    // Requests alone need no sources. The 65th key, q64, is turned away instead of pushing out an
    // older one, so q63 stays last.
    DrumGridHitWaveforms queue;
    for (int i = 0; i < 65; ++i)
        queue.requestThumbnail ("test:q" + juce::String (i));
    EXPECT_EQ (queue.getPendingKeys().size(), 64u);
    EXPECT_EQ (queue.getPendingKeys().back(), "test:q63");
}

TEST_F (DrumGridWaveforms, AudioReplacedUnderItsKeyBuildsANewThumbnail)
{
    storeSample ("test:swap", 1000, 0, 1000);
    pad (6).assignSampleId ("test:swap");
    DrumGridHitWaveforms waves;
    waves.setSources (&p().getPadManager(), &cache());
    waves.beginPaint();
    // Asking for the pad's sample is what queues the missing thumbnail, as the next line shows.
    EXPECT_EQ (waves.padSampleInfoFor (6).peaks, nullptr);
    EXPECT_EQ (waves.getPendingKeys().size(), 1u);
    waves.buildPendingThumbnails();
    waves.beginPaint();
    EXPECT_NE (waves.padSampleInfoFor (6).peaks, nullptr);
    EXPECT_EQ (waves.padSampleInfoFor (6).frames, 1000);

    // The new audio has the key, length and rate of the old, so none of these can tell that the
    // thumbnail is out of date.
    storeSample ("test:swap", 1000, 0, 500);
    waves.beginPaint();
    EXPECT_EQ (waves.padSampleInfoFor (6).peaks, nullptr) << "the old thumbnail is never used again";
    EXPECT_EQ (waves.buildPendingThumbnails(), 1);
    waves.beginPaint();
    EXPECT_NE (waves.padSampleInfoFor (6).peaks, nullptr);
    // The rebuilt thumbnail takes the place of the old one under its key instead of joining it.
    EXPECT_EQ (waves.getThumbnails().size(), 1u);

    // A new input-stage generation makes every stored entry stale: its thumbnail too.
    cache().incrementGeneration();
    waves.beginPaint();
    EXPECT_EQ (waves.padSampleInfoFor (6).peaks, nullptr);
    // Nothing is stored again after the new generation: the rebuild works from the entry the cache
    // still holds.
    EXPECT_EQ (waves.buildPendingThumbnails(), 1);
    waves.beginPaint();
    EXPECT_NE (waves.padSampleInfoFor (6).peaks, nullptr);
}

TEST_F (DrumGridWaveforms, PaintingBuildsNoPeaksAndTheTimerBuildsThem)
{
    for (int pad = 0; pad < 3; ++pad)
        addHit (pad, 960 * pad);
    auto& waves = grid().getHitWaveforms();
    // Only the change in this count matters, so the test does not depend on what was built before
    // it.
    const auto built = waves.getBuildCount();
    snapshotOf (grid());
    snapshotOf (grid());
    EXPECT_EQ (waves.getBuildCount(), built);
    EXPECT_FALSE (waves.getPendingKeys().empty());
    grid().timerCallback();
    EXPECT_GT (waves.getBuildCount(), built);
    // Closing the grid drops the finished thumbnails and the waiting keys alike.
    grid().close();
    EXPECT_TRUE (waves.getThumbnails().empty());
    EXPECT_TRUE (waves.getPendingKeys().empty());
}
} // namespace
