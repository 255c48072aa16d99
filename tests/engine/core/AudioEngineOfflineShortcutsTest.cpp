/*
 * Compares offline exports with the engine's shortcuts on and off, and checks what the shortcuts
 * skip. SongFixture builds one song that works pads, filters, a group, strips and the master, so
 * that a shortcut which altered any of these paths would change the output. The first test
 * requires both exports to match bit for bit. The second alternates real-time and offline
 * rendering on one engine, clearing the meter bank between stages so that a reading can be traced
 * to the render that caused it.
 */
#include "BlockRenderSupport.h"

#include "engine/sequencer/SequencerScheduler.h"
#include "state/SegmentModel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace
{
using namespace tulo::test;

/** A small song: six pads in a looping bar, filters on some voices, EQ and compressor on some
    pad strips, two pads sharing a group whose strip works too, a master strip and fader. */
struct SongFixture : BlockRenderFixture
{
    SongFixture()
    {
        // Each pad gets its own pitch, 110 to 660 Hz, so the pads remain distinct in the mix.
        for (int p = 0; p < 6; ++p)
            load (p, toneBuffer (110.0 * (p + 1), 0.4, 0.4f));

        pad (1).setSsm2044Bypass (false);
        pad (1).setFilterCutoff (0.4f);
        pad (3).setChebyshevBypass (false);
        pad (3).setChebyshevPreset (2);
        pad (3).setMultiFilterBypass (false);
        pad (3).setMultiFilterCutoff (900.0f);
        // Pads 4 and 5 both feed group 2, so the group strip set up below processes a sum and not
        // a single pad.
        pad (4).setMixGroup (2);
        pad (5).setMixGroup (2);

        // The rows start zeroed and only the fields a test song needs are set. Pads use their own
        // index, while the group and master rows are found through helpers.
        tulo::StripParamSnapshot::Rows rows {};
        rows[2].set (tulo::StripField::eqHi, 6.0f);
        rows[2].set (tulo::StripField::comp, 0.7f);
        rows[3].set (tulo::StripField::eqLoMid, -4.0f);
        rows[3].set (tulo::StripField::fader, 0.5f);
        rows[(size_t) tulo::StripParamSnapshot::groupRow (2)].set (tulo::StripField::eqLow, 5.0f);
        rows[(size_t) tulo::StripParamSnapshot::groupRow (2)].set (tulo::StripField::comp, 0.5f);
        rows[(size_t) tulo::StripParamSnapshot::masterRow].set (tulo::StripField::eqHiMid, 3.0f);
        engine.getStripSnapshot().publish (rows, true);
        engine.setMasterFaderGain (0.8f);

        auto& segment = sequencer.getSegment (0);
        auto segmentNode = segment.getTree();
        segmentNode.setProperty (tulo::ids::lengthBars, 1, nullptr);
        // Twelve steps of 320 ticks make 3840, which is four quarters of 960 ticks. Each pad is
        // hit twice, 1920 ticks apart: pad 2 at 640 and again at 2560. Velocity climbs from 0.6 to
        // 0.93, so no two hits are equally loud.
        for (int step = 0; step < 12; ++step)
        {
            tulo::SequencerEvent event;
            event.eventPad = step % 6;
            event.tick = step * 320;
            event.velocity = 0.6f + 0.03f * (float) step;
            event.eventId = sequencer.nextEventId++;
            segment.addEvent (event);
        }
        // Compiled once all twelve events are in the segment and before the transport starts.
        engine.getScheduler().compileSegment (segment, 960, false);
        play (120.0);
    }

    /** Renders as an export does: the offline flag set and blocks of the engine's own MIDI. */
    juce::AudioBuffer<float> renderOffline (double seconds)
    {
        engine.setOfflineRendering (true);
        const auto total = static_cast<int> (engineTestRate * seconds);
        juce::AudioBuffer<float> out (2, total);
        juce::AudioBuffer<float> block (2, blockSize);
        for (int done = 0; done < total; done += blockSize)
        {
            const auto n = juce::jmin (blockSize, total - done);
            // The view refers to the block's memory and allocates nothing; it shortens the last
            // block to what remains. Four seconds are 104160 samples, so with blocks of 128 the
            // final one has 96.
            juce::AudioBuffer<float> view (block.getArrayOfWritePointers(), 2, n);
            engine.renderScratchBlock (view);
            for (int c = 0; c < 2; ++c)
                out.copyFrom (c, done, view, c, 0, n);
        }
        // The flag is cleared again so that a later renderBlocks() on the same song counts as real
        // time. The transport is not rewound, so the next render carries on from here in the loop.
        engine.setOfflineRendering (false);
        return out;
    }

    // Stops at the first tap that shows a level, a peak or a clip; false means the whole bank is
    // at rest.
    bool anyMeterRaised()
    {
        for (auto& tap : engine.getMeterBank())
        {
            const auto reading = tap.peek();
            if (reading.left > 0.0f || reading.right > 0.0f || reading.peak > 0.0f || reading.clipped)
                return true;
        }
        return false;
    }
};

juce::AudioBuffer<float> renderSong (bool shortcuts)
{
    // Each call builds a new song, so both exports start from the same voice, filter and transport
    // state. Rendering twice from one song would compare different stretches of it. Four seconds
    // at 120 BPM play the bar twice.
    auto song = std::make_unique<SongFixture>();
    song->engine.setOfflineShortcutsEnabled (shortcuts);
    return song->renderOffline (4.0);
}
} // namespace

TEST (AudioEngineOfflineShortcuts, AnExportIsBitIdenticalWithAndWithoutThem)
{
    const auto fast = renderSong (true);
    const auto full = renderSong (false);

    ASSERT_EQ (fast.getNumSamples(), full.getNumSamples());
    // Two silent renders would also be identical, so both channels must first be shown to carry
    // sound.
    EXPECT_GT (fast.getMagnitude (0, 0, fast.getNumSamples()), 0.05f);
    EXPECT_GT (fast.getMagnitude (1, 0, fast.getNumSamples()), 0.05f);
    // Comparing bytes is stricter than comparing floats: 0.0 and -0.0 are equal as numbers but
    // differ here.
    for (int c = 0; c < 2; ++c)
        EXPECT_EQ (std::memcmp (fast.getReadPointer (c), full.getReadPointer (c), sizeof (float) * (size_t) fast.getNumSamples()), 0)
            << "channel " << c;
}

TEST (AudioEngineOfflineShortcuts, MetersFollowTheRealTimeRenderAndRestDuringAnExport)
{
    SongFixture song;
    // One second is half the bar and covers steps 0 to 5, so each pad sounds once, including those
    // behind the group tap.
    song.renderBlocks (static_cast<int> (engineTestRate));
    EXPECT_TRUE (song.anyMeterRaised()) << "the real-time render meters";
    EXPECT_GT (song.engine.getMeterBank()[(size_t) tulo::meterTaps::masterPostFader].peek().peak, 0.01f);
    EXPECT_GT (song.engine.getMeterBank()[(size_t) tulo::meterTaps::padPreFader (2)].peek().peak, 0.01f);
    EXPECT_GT (song.engine.getMeterBank()[(size_t) tulo::meterTaps::groupPostFader (2)].peek().peak, 0.01f);

    tulo::resetMeterBank (song.engine.getMeterBank());
    // The setting has not been touched yet, so this export runs with the engine's default, and the
    // silent meters show that the shortcuts are on by default.
    song.renderOffline (1.0);
    EXPECT_FALSE (song.anyMeterRaised()) << "an export leaves the meters at silence";

    // Without the shortcuts an export meters as the real-time render does.
    song.engine.setOfflineShortcutsEnabled (false);
    song.renderOffline (1.0);
    EXPECT_TRUE (song.anyMeterRaised());

    // And once the export is over the real-time render meters again.
    tulo::resetMeterBank (song.engine.getMeterBank());
    // The shortcuts are turned back on first, which shows that they affect offline rendering and
    // leave the real-time meters alone.
    song.engine.setOfflineShortcutsEnabled (true);
    song.renderBlocks (static_cast<int> (engineTestRate));
    EXPECT_GT (song.engine.getMeterBank()[(size_t) tulo::meterTaps::masterPreFader].peek().peak, 0.01f);
}
