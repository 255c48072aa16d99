/*
 * Checks the harness's timing from end to end. One test plays a note through the rate converter
 * and finds where the sound begins; the other drives the metronome from a scripted host, measures
 * the gaps between clicks, and then reads back the length of the WAV file written from that
 * output.
 */
#include "support/OfflineHarness.h"
#include "engine/core/EngineTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace tulo::test;
} // namespace

TEST (OfflineHarness, MidiHitsLandAtTheirDeviceTimeThroughTheConverter)
{
    EngineFixture f;
    f.engine.setOutputStageEnabled (false);
    // A constant level has no quiet start of its own, so the first sample above the threshold
    // marks the hit.
    juce::AudioBuffer<float> dc (2, 8000);
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill (dc.getWritePointer (c), 0.5f, 8000);
    f.load (0, dc);

    OfflineHarness harness (f.engine, { 26040.0, 48000.0, 128, 2 });
    harness.prepare();
    harness.useMidiRouter();
    ASSERT_TRUE (harness.isConverting());
    EXPECT_LE (harness.engineBlockSize(), 128 * 26040 / 48000 + 17);
    harness.addMidi (juce::MidiMessage::noteOn (1, 36, 1.0f), 4800);

    const auto out = harness.render (12000);
    const auto onset = firstAbove (out.getReadPointer (0), out.getNumSamples(), 0.05f);
    // The 1.5 ms declick and the converter's rise take the level past the threshold a little later.
    EXPECT_GE (onset, 4800 + harness.latencySamples());
    EXPECT_LE (onset, 4800 + harness.latencySamples() + 30);
    EXPECT_TRUE (allFinite (out));
}

TEST (OfflineHarness, AScriptedHostTransportDrivesTheClick)
{
    EngineFixture f;
    f.engine.setOutputStageEnabled (false);
    f.engine.setMetronomeMode (2);
    f.engine.setMetronomeSound ("sine");

    OfflineHarness harness (f.engine, { 26040.0, 26040.0, 256, 2 });
    harness.prepare();
    harness.setHostScript ([] (juce::int64 sample)
                           {
                               juce::AudioPlayHead::PositionInfo info;
                               info.setIsPlaying (true);
                               info.setBpm (120.0);
                               // 120 beats a minute is two a second, so sample 13020 is beat 1.
                               info.setPpqPosition (sample / 26040.0 * 2.0);
                               return info; });
    const auto out = harness.render (26040 * 2);

    // A click counts only after 1000 quiet samples (about 38 ms), so the sine's zero crossings do
    // not split one. Starting `quiet` at 1000 lets a click at sample 0 count.
    int clicks = 0, quiet = 1000, last = -1;
    for (int i = 0; i < out.getNumSamples(); ++i)
    {
        if (std::abs (out.getSample (0, i)) > 1.0e-3f)
        {
            if (quiet >= 1000)
            {
                if (last >= 0)
                {
                    EXPECT_NEAR (i - last, 13020, 3);
                }
                last = i;
                ++clicks;
            }
            quiet = 0;
        }
        else
        {
            ++quiet;
        }
    }
    // Beats fall at 0, 13020, 26040 and 39060; the next, at 52080, is just past the end.
    EXPECT_EQ (clicks, 4);

    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("tulo-harness-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()));
    folder.createDirectory();
    const auto file = folder.getChildFile ("out.wav");
    ASSERT_TRUE (OfflineHarness::writeWav (file, out, 26040.0));
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->lengthInSamples, out.getNumSamples());
    // Closes the file before its folder is deleted.
    reader.reset();
    folder.deleteRecursively();
}
