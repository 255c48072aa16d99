/*
 * Checks how a sampling capture takes in audio: waiting for a threshold, pre-roll, auto-stop,
 * input holes, monitoring, committing to a pad and the analog input model. Most tests push vectors
 * through CaptureFixture::feed, which makes one process call per vector, and compare the recorded
 * samples with what went in. A capture must be prepared and then reset before it will start, and
 * the fixture's constructor does both. With the model switched off, recordings can be compared
 * exactly; tests that switch it on use tolerances or bounds. Block and sample counts follow from
 * the rate of 26040 and blocks of 512.
 */
#include "engine/sampling/SamplingCapture.h"
#include "engine/cache/SampleCache.h"
#include "support/SignalAnalysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace tulo::test
{
namespace
{
    constexpr double rate = 26040.0;
    constexpr int block = 512;

    /** A mono capture at the engine rate with the analog model off, so that what is recorded
        is exactly what came in. */
    struct CaptureFixture
    {
        explicit CaptureFixture (bool stageOn = false)
        {
            capture.prepare (rate, 1);
            // Only the first switch varies between tests; false bypasses the model and makes exact
            // comparisons possible.
            capture.setInputStage ({ stageOn, true, true, true, true, false });
            // Reset is what makes the capture active. Without it start() would refuse and nothing
            // would be recorded.
            capture.reset();
        }

        void feed (const std::vector<float>& samples)
        {
            const float* channels[] = { samples.data() };
            monitor.setSize (1, (int) samples.size(), false, false, true);
            // setSize may reuse the old memory without clearing it, so what the previous call left
            // in the monitor has to be wiped before the output is examined.
            monitor.clear();
            capture.process (channels, 1, (int) samples.size(), monitor);
        }

        std::vector<float> recorded()
        {
            // The copy must stay alive while its samples are read into the vector, hence the named
            // local.
            const auto copy = capture.copyRecording();
            return { copy->getReadPointer (0), copy->getReadPointer (0) + copy->getNumSamples() };
        }

        SamplingCapture capture;
        juce::AudioBuffer<float> monitor;
    };

    std::vector<float> constant (int n, float value)
    {
        return std::vector<float> ((size_t) n, value);
    }
} // namespace

TEST (SamplingCapture, QuietBlocksFillThePrerollAndTheFirstLoudOneOpensWithTheLast30MsOldestFirst)
{
    CaptureFixture f;
    f.capture.setThreshold (0.1f);
    f.capture.setWaitForThreshold (true);

    // Three quiet blocks with an RMS of about 0.05, every sample different.
    std::vector<float> quiet;
    for (int b = 0; b < 3; ++b)
    {
        std::vector<float> samples;
        // The values rise from 0.04 towards 0.06 over all three blocks, giving block levels near
        // 0.043, 0.050 and 0.057. As no two samples are meant to be equal, a pre-roll that is
        // shifted or out of order would not compare equal.
        for (int i = 0; i < block; ++i)
            samples.push_back (0.04f + 0.02f * (float) (b * block + i) / (3.0f * block));
        f.feed (samples);
        EXPECT_NEAR (f.capture.getLevel(), 0.05f, 0.01f);
        quiet.insert (quiet.end(), samples.begin(), samples.end());
    }
    EXPECT_EQ (f.capture.getState(), CaptureBuffer::idle) << "below the threshold nothing records";
    EXPECT_EQ (f.capture.getRecordedSamples(), 0);
    EXPECT_TRUE (f.capture.isWaitingForThreshold());

    const auto loud = constant (block, 0.5f);
    f.feed (loud);
    EXPECT_TRUE (f.capture.isRecording());
    EXPECT_FALSE (f.capture.isWaitingForThreshold());

    // 0.03 × 26040 is 781.2, rounded up to 782. That reaches across the whole third quiet block
    // and the last 270 samples of the second, so the pre-roll must span blocks.
    const auto preroll = (int) std::ceil (0.03 * rate); // 782 samples
    std::vector<float> expected (quiet.end() - preroll, quiet.end());
    expected.insert (expected.end(), loud.begin(), loud.end());
    EXPECT_EQ (f.recorded(), expected);
}

TEST (SamplingCapture, AThresholdStartWithLessThan30MsBeforeItOpensWithWhatThereWas)
{
    CaptureFixture f;
    f.capture.setThreshold (0.1f);
    f.capture.setWaitForThreshold (true);
    f.feed (constant (100, 0.01f));
    f.feed (constant (block, 0.3f));
    const auto take = f.recorded();
    // The pre-roll is as long as what was heard, 100 samples here, and is not padded with silence
    // up to 782.
    ASSERT_EQ (take.size(), 100u + block);
    EXPECT_EQ (take.front(), 0.01f);
    EXPECT_EQ (take.back(), 0.3f);
}

TEST (SamplingCapture, AutoStopAfterTwoSecondsKeepsTheWholeBlockThatReached52080Samples)
{
    CaptureFixture f;
    f.capture.setAutoStopSeconds (2.0f);
    ASSERT_TRUE (f.capture.start());

    int blocks = 0;
    // The limit of 200 ends the loop even if auto-stop does not trigger.
    while (f.capture.isRecording() && blocks < 200)
    {
        f.feed (constant (block, 0.25f));
        ++blocks;
    }
    // 52,080 samples are reached inside the 102nd block of 512.
    EXPECT_EQ (blocks, 102);
    // 52080 / 512 is about 101.7, so the limit falls inside block 102. That block is kept whole,
    // giving 52224 samples instead of a cut at 52080.
    EXPECT_EQ (f.capture.getRecordedSamples(), 102 * block);
    EXPECT_TRUE (f.capture.hasCompletedCapture());

    f.feed (constant (block, 0.25f));
    EXPECT_EQ (f.capture.getRecordedSamples(), 102 * block) << "a stopped take takes nothing more";

    f.capture.reset();
    // Reset also returns auto-stop to 0, so a test that wants it must set it after the fixture has
    // been built.
    EXPECT_EQ (f.capture.getAutoStopSeconds(), 0.0f);
}

TEST (SamplingCapture, LostInputIsSilenceInTheTakeAndNeverJoinsThePrerollAcrossTheHole)
{
    // Recording: the hole keeps the take's timing and is counted.
    {
        CaptureFixture f;
        ASSERT_TRUE (f.capture.start());
        f.feed (constant (block, 0.5f));
        // The gap is reported between two blocks, so the 300 zeros must lie between their samples:
        // the take is 512 + 300 + 512 = 1324 long, and the second block begins at index 812.
        f.capture.recordInputGap (300);
        f.feed (constant (block, 0.25f));

        const auto take = f.recorded();
        ASSERT_EQ (take.size(), (size_t) (2 * block + 300));
        EXPECT_EQ (take[block - 1], 0.5f);
        EXPECT_TRUE (std::all_of (take.begin() + block, take.begin() + block + 300, [] (float x)
                                  { return x == 0.0f; }));
        EXPECT_EQ (take[block + 300], 0.25f);
        EXPECT_EQ (f.capture.getTakeGaps(), 1);
        EXPECT_EQ (f.capture.getTakeGapSamples(), 300);

        // The next take starts with no holes.
        f.capture.stop();
        f.capture.clear();
        ASSERT_TRUE (f.capture.start());
        EXPECT_EQ (f.capture.getTakeGaps(), 0);
    }

    // Waiting for the threshold: what came before the hole is not pre-roll of what follows.
    {
        CaptureFixture f;
        f.capture.setThreshold (0.1f);
        f.capture.setWaitForThreshold (true);
        // These 1024 samples would more than fill the 782-sample pre-roll if the hole did not
        // discard them.
        f.feed (constant (block * 2, 0.05f));
        f.capture.recordInputGap (block);
        EXPECT_EQ (f.capture.getTakeGaps(), 0) << "no take, no hole in it";
        f.feed (constant (block, 0.5f));
        // The take is exactly the loud block: neither the audio before the hole nor silence for
        // the hole is put in front of it.
        EXPECT_EQ (f.recorded(), constant (block, 0.5f));
    }
}

TEST (SamplingCapture, BlocksLongerThanTheScratchAreCutAndTheMonitorHearsTheInput)
{
    CaptureFixture f;
    f.capture.setInputGain (2.0f);
    f.capture.setMonitorGain (0.5f);
    ASSERT_TRUE (f.capture.start());
    // All 10000 samples go in with one call. The take is cut to the scratch size, and the monitor
    // carries signal up to index 8191 and stays silent from 8192.
    f.feed (constant (10000, 0.2f));
    EXPECT_EQ (f.capture.getRecordedSamples(), SamplingCapture::minScratchSamples);
    EXPECT_FLOAT_EQ (f.monitor.getSample (0, 0), 0.2f) << "the two gains multiply";
    EXPECT_FLOAT_EQ (f.monitor.getSample (0, 8191), 0.2f);
    EXPECT_EQ (f.monitor.getSample (0, 8192), 0.0f);
    // The level matches the input at 0.2; with the input gain of 2 alone it would read 0.4.
    EXPECT_NEAR (f.capture.getLevel(), 0.2f, 1.0e-6f);
}

TEST (SamplingCapture, NothingIsTakenWhileInactiveOrBeforeTheFirstReset)
{
    SamplingCapture capture;
    capture.prepare (rate, 2);
    EXPECT_FALSE (capture.isActive());
    EXPECT_FALSE (capture.start());
    juce::AudioBuffer<float> in (2, block), out (2, block);
    in.clear();
    // One non-zero sample is enough to reveal input leaking to the output while the capture is
    // inactive.
    in.setSample (0, 0, 0.5f);
    out.clear();
    capture.process (in, out);
    EXPECT_TRUE (isSilent (out));

    capture.reset();
    EXPECT_TRUE (capture.start());
    capture.process (in, out);
    EXPECT_EQ (capture.getRecordedSamples(), block);
    capture.deactivate();
    EXPECT_FALSE (capture.isActive());
    EXPECT_EQ (capture.getState(), CaptureBuffer::idle);
    EXPECT_EQ (capture.getRecordedSamples(), 0) << "an unkept take is discarded";

    // After deactivation a new rate is accepted. Once reset has made the capture active again, the
    // same call leaves the rate alone.
    capture.prepareForBlockSize (48000.0, 256);
    EXPECT_EQ (capture.getSampleRate(), 48000.0);
    capture.reset();
    capture.prepareForBlockSize (rate, 256);
    EXPECT_EQ (capture.getSampleRate(), 48000.0) << "an active capture keeps its rate";
}

TEST (SamplingCapture, CommitHandsTheTakeToItsPadAndAnEmptyOneReportsNothing)
{
    CaptureFixture f;
    SampleCache cache;
    std::vector<std::pair<int, bool>> committed;
    f.capture.onCommitted = [&] (int pad, bool ok)
    { committed.emplace_back (pad, ok); };
    f.capture.setTargetPad (3);

    EXPECT_FALSE (f.capture.commit (cache));
    EXPECT_TRUE (committed.empty()) << "an empty commit calls nobody";
    EXPECT_FALSE (cache.contains ("pad:3"));

    ASSERT_TRUE (f.capture.start());
    // The last argument is the phase reached after b blocks, so the 20 blocks join into one
    // continuous sine with no jump at the seams.
    for (int b = 0; b < 20; ++b)
        f.feed (makeSine (440.0, rate, block, 0.5f, b * block * 2.0 * juce::MathConstants<double>::pi * 440.0 / rate));
    ASSERT_TRUE (f.capture.stop());
    EXPECT_TRUE (f.capture.commit (cache));
    ASSERT_EQ (committed.size(), 1u);
    EXPECT_EQ (committed[0], std::make_pair (3, true));

    const auto* stored = cache.find ("pad:3");
    ASSERT_NE (stored, nullptr);
    // A sine of amplitude 0.5 has an RMS of about 0.354, which leaves room for what the import
    // does to the take.
    EXPECT_GT (rms (*stored, 0), 0.25f) << "the take is heard on its pad";
    EXPECT_EQ (f.capture.getState(), CaptureBuffer::kept);
    EXPECT_TRUE (f.capture.start()) << "a new take may start after a kept one";

    // Committing goes through the cache's shared import processing, so a skip flag left set would
    // change later imports.
    const auto skip = cache.getImportProcessing().withProcessor ([] (SampleImportProcessor& p)
                                                                 { return p.getSkipAnalogStage(); });
    EXPECT_FALSE (skip) << "the import chain's offline analog stage is back as it was";
}

TEST (SamplingCapture, SettersClampAndRefuseNonFiniteValues)
{
    SamplingCapture capture;
    capture.setThreshold (100.0f);
    EXPECT_EQ (capture.getThreshold(), 16.0f);
    capture.setThreshold (0.0f);
    EXPECT_EQ (capture.getThreshold(), 0.001f);
    // NaN cannot be clamped to either end, so the setter ignores it and the gain keeps its initial
    // 1.
    capture.setInputGain (std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ (capture.getInputGain(), 1.0f);
    capture.setInputGain (20.0f);
    EXPECT_EQ (capture.getInputGain(), 10.0f);
    capture.setMonitorGain (-1.0f);
    EXPECT_EQ (capture.getMonitorGain(), 0.0f);
    capture.setAutoStopSeconds (90.0f);
    EXPECT_EQ (capture.getAutoStopSeconds(), 60.0f);
    capture.setTargetPad (40);
    EXPECT_EQ (capture.getTargetPad(), 31);
}

TEST (SamplingCapture, TheLiveAnalogModelLeavesFullScaleCleanAndOnlyTheGainsDriveItIntoTheRails)
{
    // Full scale passes the model almost untouched.
    CaptureFixture clean (true);
    ASSERT_TRUE (clean.capture.start());
    const auto sine = makeSine (500.0, rate, 4096, 1.0f);
    clean.feed (sine);
    const auto take = clean.recorded();
    double error = 0.0;
    // Comparing index by index also means that a delay of even a few samples in the model would
    // exceed the limit.
    for (size_t i = 0; i < take.size(); ++i)
        error = std::max (error, (double) std::abs (take[i] - sine[i]));
    EXPECT_LT (error, 0.05);

    // Gains of 10 and 2 drive it into the soft knee and the rails.
    CaptureFixture driven (true);
    // The gains multiply to 20 for a full-scale sine. The input gain alone could not lift the peak
    // above 10, so passing 10 shows that both act ahead of the model, while 11.5 bounds its
    // output.
    driven.capture.setInputGain (10.0f);
    driven.capture.setMonitorGain (2.0f);
    ASSERT_TRUE (driven.capture.start());
    driven.feed (sine);
    const auto hot = driven.recorded();
    const auto top = *std::max_element (hot.begin(), hot.end());
    EXPECT_GT (top, 10.0f);
    EXPECT_LE (top, 11.5f);

    // A NaN from the device is heard as silence and does not latch in the model.
    CaptureFixture robust (true);
    ASSERT_TRUE (robust.capture.start());
    auto spoiled = makeSine (500.0, rate, block, 0.5f);
    spoiled[10] = std::numeric_limits<float>::quiet_NaN();
    robust.feed (spoiled);
    // The second, clean block shows whether the NaN stayed behind in the model's state, where it
    // would spoil every later sample.
    robust.feed (makeSine (500.0, rate, block, 0.5f));
    for (const auto x : robust.recorded())
        ASSERT_TRUE (std::isfinite (x));
}

TEST (SamplingCapture, PhaseInversionLatchesBelowMinus8Point5AndReleasesAboveMinus7Point5)
{
    AnalogInputParameters parameters;
    parameters.phaseInversionEnabled = true;
    // Slew and noise would change the output from sample to sample; without them the exact value
    // depends on the latch.
    parameters.slewEnabled = false;
    parameters.noiseEnabled = false;
    AnalogInputStage::ChannelState state;
    EXPECT_EQ (analogInputSample (state, -9.0f, 1.0f, 1.0f, parameters), 11.5f);
    // The order of the three calls matters because they share one state: -9 sets the latch, -8
    // lies between the two limits and keeps it, and -7 releases it.
    EXPECT_EQ (analogInputSample (state, -8.0f, 1.0f, 1.0f, parameters), 11.5f) << "still latched";
    EXPECT_LT (analogInputSample (state, -7.0f, 1.0f, 1.0f, parameters), 0.0f) << "released";
}
} // namespace tulo::test
