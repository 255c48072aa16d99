/*
 * Drives file sampling through complete block renders and checks the take left in the engine's own
 * capture. The fixture begins a run into pad 3, writes a generated buffer to a WAV file and pumps
 * messages until the engine answers for it. A test then arms, directly or by threshold, renders
 * blocks so that the file feeds the capture, stops, and copies the recording out. The file has to
 * be installed before the take starts, since it is what fills the capture. Levels, pitch, step
 * size and length of the copy show whether the feed dropped, repeated or shifted samples.
 */
#include "BlockRenderSupport.h"
#include "sampleproc/MediaFixtures.h"
#include "support/AllocationCounter.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

using namespace tulo;
using namespace tulo::test;

namespace
{
/** A run armed into pad 3 with the engine's own capture, fed by whole block renders. */
struct FeedFixture : BlockRenderFixture
{
    FeedFixture() { engine.beginFileSamplingRun (3); }

    /** Writes the buffer as a file at the engine rate and waits for it to become the source. */
    juce::String install (const juce::AudioBuffer<float>& buffer, double speed = 1.0)
    {
        // The counter gives every install its own file name, so a second one in the same test does
        // not write over the first.
        const auto file = media.file ("source" + juce::String (++files) + ".wav");
        writeAudioFile (file, buffer, engineTestRate);
        bool done = false;
        // Stays in place if no answer comes in ten seconds, so a timeout reads as a failure and
        // not as the empty string that means success.
        juce::String message = "no answer";
        engine.startFileSamplingFromFileAsync (
            file, [&] (bool ok, juce::String text)
            {
                                                   done = true;
                                                   message = ok ? juce::String() : text; },
            speed);
        pumpUntil ([&]
                   { return done; },
                   10000);
        return message;
    }

    /** Whole block renders, the feed included; returns the machine's output. */
    juce::AudioBuffer<float> feed (int numSamples) { return renderBlocks (numSamples); }

    // A copy owned by the caller, and null is possible, so check it before reading from it.
    std::unique_ptr<juce::AudioBuffer<float>> take() { return engine.getSamplingCapture().copyRecording(); }

    MediaFolder media;
    int files = 0;
};

juce::AudioBuffer<float> silenceThenSine (int silent, int sounding, float amplitude)
{
    juce::AudioBuffer<float> buffer (1, silent + sounding);
    // A new juce::AudioBuffer holds undefined samples; without the clear the silent part could be
    // noise and set off the threshold.
    buffer.clear();
    const auto sine = makeSine (400.0, engineTestRate, sounding, amplitude);
    buffer.copyFrom (0, silent, sine.data(), sounding);
    return buffer;
}
} // namespace

TEST (AudioEngineFileSamplingFeed, TheTakeHasTheSourceLengthLevelAndPitchAtItsSpeed)
{
    struct Case
    {
        double speed;
        int samples;
        double pitch;
    };
    // One second of source is 26040 samples: at speed 2 it lasts 26040 / 2 = 13020 and its 400 Hz
    // tone is heard at 800 Hz.
    for (const auto& c : { Case { 1.0, 26040, 400.0 }, Case { 2.0, 13020, 800.0 } })
    {
        SCOPED_TRACE (c.speed);
        FeedFixture f;
        ASSERT_EQ (f.install (makeSineBuffer (2, static_cast<int> (engineTestRate), engineTestRate, 400.0, 0.5f), c.speed), "");
        ASSERT_EQ (f.engine.armSampling(), 0);

        const auto heard = f.feed (c.samples);
        EXPECT_EQ (f.engine.stopSampling(), 1);
        const auto recorded = f.take();
        ASSERT_NE (recorded, nullptr);
        ASSERT_EQ (recorded->getNumSamples(), c.samples);
        EXPECT_EQ (f.engine.getSamplingCapture().getSampleRate(), engineTestRate);

        for (int ch = 0; ch < 2; ++ch)
        {
            // A sine of peak 0.5 has an RMS of 0.5 / √2 = 0.354, about -9 dB, and the speed must
            // not change that.
            EXPECT_NEAR (toDecibels (rms (*recorded, ch)), toDecibels (0.5f / std::sqrt (2.0f)), 1.0);
            // The source file carries the tone on its left and its octave on its right.
            EXPECT_NEAR (dominantFrequency (recorded->getReadPointer (ch), c.samples, engineTestRate), c.pitch * (ch + 1), 3.0);
            // The steepest tone here is the right channel at speed 2: 1600 Hz at peak 0.5 moves at
            // most about 0.192 between samples, just under the limit.
            EXPECT_LT (maxStep (recorded->getReadPointer (ch), c.samples), 0.2f) << "no gap or jump between blocks";
        }
        // The file is monitored like a live input.
        EXPECT_NEAR (dominantFrequency (heard.getReadPointer (0), c.samples, engineTestRate), c.pitch, 3.0);
        // Measures the second half only, leaving out any delay or fade at the start of the
        // monitoring.
        EXPECT_GT (rms (heard, 0, c.samples / 2), 0.1f);
    }
}

TEST (AudioEngineFileSamplingFeed, TheFileLoopsAndATakeCanOutlastIt)
{
    FeedFixture f;
    // 100 samples: shorter than a block, so it wraps within each one.
    ASSERT_EQ (f.install (makeSineBuffer (1, 100, engineTestRate, 260.4, 0.5f)), "");
    f.engine.armSampling();
    f.feed (f.blockSize);
    // The position is kept inside the source and not counted on: a block of 128, for example, goes
    // once round the 100 samples and stops at 28.
    EXPECT_EQ (f.engine.fileSamplingReadPosition().load(), 28);

    f.feed (26040 - f.blockSize);
    f.engine.stopSampling();
    const auto recorded = f.take();
    ASSERT_EQ (recorded->getNumSamples(), 26040);
    // 100 samples are exactly one period of 260.4 Hz: the loop continues the tone.
    EXPECT_NEAR (dominantFrequency (recorded->getReadPointer (0), 26040, engineTestRate), 260.4, 3.0);
    // The tone itself moves at most 0.5 × 2π / 100 = 0.031 per sample, so a bad join at the loop
    // point would stand out.
    EXPECT_LT (maxStep (recorded->getReadPointer (0), 26040), 0.1f);
}

TEST (AudioEngineFileSamplingFeed, AThresholdStartsTheTakeWithThePreRoll)
{
    FeedFixture f;
    constexpr int silent = 61 * EngineFixture::blockSize; // the tone begins on a block boundary
    constexpr int sounding = 13020;
    constexpr int preroll = 782; // ceil (0.03 × 26,040)
    ASSERT_EQ (f.install (silenceThenSine (silent, sounding, 0.5f)), "");
    f.engine.setSamplingThreshold (0.1f);
    // No armSampling() here: the render starts the take by itself once the level is reached, and
    // that start uses up the arming, as the checks below show.
    f.engine.setSamplingThresholdArmed (true);

    f.feed (silent);
    EXPECT_FALSE (f.engine.isSamplingRecording()) << "silence does not reach the threshold";
    EXPECT_LT (f.engine.samplingLevel(), 0.01f);

    // Both feeds together play the source exactly once, so the silence does not come round again
    // inside the take.
    f.feed (sounding);
    EXPECT_TRUE (f.engine.isSamplingRecording());
    EXPECT_FALSE (f.engine.samplingThresholdArmed());
    f.engine.stopSampling();

    const auto recorded = f.take();
    // The block that crosses the threshold is kept from its first sample, giving 782 + 13020 =
    // 13802.
    ASSERT_EQ (recorded->getNumSamples(), preroll + sounding);
    EXPECT_LT (peak (*recorded, 0, 0, preroll), 0.01f) << "the pre-roll is the quiet before the tone";
    // A 400 Hz sine of peak 0.5 climbs up to 0.048 per sample, so it passes 0.05 within a few
    // samples of its start; the margin of 8 covers that.
    EXPECT_NEAR (firstAbove (recorded->getReadPointer (0), recorded->getNumSamples(), 0.05f), preroll, 8);
    EXPECT_NEAR (toDecibels (rms (*recorded, 0, preroll)), toDecibels (0.5f / std::sqrt (2.0f)), 1.0);
}

TEST (AudioEngineFileSamplingFeed, EndingTheRunCancelsTheDecodeOrStopsTheFeed)
{
    {
        FeedFixture f;
        const auto file = f.media.file ("late.wav");
        writeAudioFile (file, makeSineBuffer (2, 26040, engineTestRate, 400.0, 0.5f), engineTestRate);
        juce::String message;
        bool done = false;
        f.engine.startFileSamplingFromFileAsync (file, [&] (bool, juce::String text)
                                                 {
                                                     done = true;
                                                     message = text; });
        // Called before any message is pumped, so the start has not reported yet. Its callback is
        // still owed and arrives with the cancelled text.
        f.engine.endFileSampling();
        ASSERT_TRUE (pumpUntil ([&]
                                { return done; },
                                10000));
        EXPECT_EQ (message, "Cancelled");
        EXPECT_FALSE (f.engine.fileSourceLoaded());
    }
    {
        FeedFixture f;
        ASSERT_EQ (f.install (makeSineBuffer (2, 26040, engineTestRate, 400.0, 0.5f)), "");
        f.engine.armSampling();
        f.feed (2048);
        f.engine.endFileSampling();
        EXPECT_FALSE (f.engine.isFileSamplingActive());
        EXPECT_FALSE (f.engine.getSamplingCapture().isActive());
        EXPECT_FALSE (f.engine.hasTake()) << "an unkept take is discarded";

        // Rendered and thrown away: the monitor may still hold file audio from before the end,
        // which would spoil the silence check that follows.
        f.feed (1024); // what was pending in the monitor
        EXPECT_TRUE (isSilent (f.feed (4096))) << "the file is no longer heard";
        EXPECT_EQ (f.engine.armSampling(), 0) << "nothing to record from";
    }
}

TEST (AudioEngineFileSamplingFeed, TheFeedAllocatesNothing)
{
    FeedFixture f;
    // A source of 1000 samples loops many times during the counted blocks, so the wrap is covered
    // as well as the plain read.
    ASSERT_EQ (f.install (makeSineBuffer (2, 1000, engineTestRate, 400.0, 0.5f)), "");
    f.engine.setSamplingThreshold (0.1f);
    f.engine.setSamplingThresholdArmed (true);
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> block (2, EngineFixture::blockSize);
    f.engine.renderBlock (block, midi); // first-use work of the render itself

    // Counting starts after the buffers exist and one block has run, and the loop holds no
    // assertions, so what is counted comes from renderBlock().
    AllocationCounter counter;
    for (int i = 0; i < 400; ++i)
        f.engine.renderBlock (block, midi);
    EXPECT_EQ (counter.allocations(), 0u);
    EXPECT_EQ (counter.deallocations(), 0u);
    EXPECT_TRUE (f.engine.isSamplingRecording()) << "the threshold start ran inside the counted blocks";
}
