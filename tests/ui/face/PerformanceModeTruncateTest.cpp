#include "PerformanceModeTestSupport.h"

#include "state/BankMultiMode.h"

#include <gtest/gtest.h>

#include <optional>

namespace tulo
{
namespace
{
    using Mode = PerformanceModeManager::Mode;

    /** Truncate mode over pad 0 holding a sample of `frames` frames. */
    struct TruncateFixture : test::PerformanceFixture
    {
        explicit TruncateFixture (int frames = 1000, double period = 0.0)
        {
            key = loadSample (0, frames, period);
            manager.setCheckpointCapture ([this] (const juce::String& label) -> std::optional<int>
                                          {
                checkpoints.add (label);
                return checkpointAnswer; });
            manager.setMode (Mode::truncate);
            manager.loadFaderValues();
        }

        int startIndex (int len = 1000) { return juce::roundToInt (live (0).startPoint.get() * static_cast<float> (len)); }
        int endIndex (int len = 1000) { return juce::roundToInt (live (0).endPoint.get() * static_cast<float> (len)); }
        int loopIndex (int len = 1000) { return juce::roundToInt (live (0).loopPoint.get() * static_cast<float> (len)); }
        void snapNow() { manager.getSnapTimer().timerCallback(); }

        juce::String key;
        juce::StringArray checkpoints;
        std::optional<int> checkpointAnswer = 1;
    };

    int soundingLength (const juce::AudioBuffer<float>& buffer)
    {
        int first = -1;
        int last = -1;
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (std::abs (buffer.getSample (0, i)) > 0.01f)
            {
                if (first < 0)
                    first = i;
                last = i;
            }
        return first < 0 ? 0 : last - first + 1;
    }
} // namespace

TEST (PerformanceModeTruncate, CoarseAndFineFadersPlaceThePointsWithTheirGaps)
{
    TruncateFixture f;
    f.manager.setFaderValue (0, 64);
    EXPECT_EQ (f.startIndex(), 504);
    EXPECT_EQ (f.live (0).coarseStartFader.get(), 64);
    EXPECT_TRUE (f.manager.getSnapTimer().isTimerRunning());

    f.manager.setFaderValue (2, 0);
    EXPECT_EQ (f.endIndex(), 512) << "a coarse end stays round(len / 127) frames after the start";
    f.manager.setFaderValue (3, 0);
    EXPECT_EQ (f.endIndex(), 505) << "a fine end keeps one frame";
    f.manager.setFaderValue (0, 127);
    EXPECT_EQ (f.startIndex(), 497) << "the start stays a coarse step before the end";

    f.manager.setFaderValue (6, 99);
    EXPECT_EQ (f.manager.faderValue (6), 99);
    f.manager.loadFaderValues();
    EXPECT_EQ (f.manager.faderValue (6), 0) << "faders 6 and 7 have no role";
    EXPECT_EQ (f.manager.faderValue (0), 127);
}

TEST (PerformanceModeTruncate, TheAllowanceLimitsTheRegion)
{
    TruncateFixture f (100000);
    f.manager.setRegionAllowance ([] (int)
                                  { return 26040; });
    f.manager.setFaderValue (2, 127);
    EXPECT_EQ (f.endIndex (100000), 26040);
    f.manager.setFaderValue (2, 127);
    f.manager.setFaderValue (0, 0);
    EXPECT_EQ (f.startIndex (100000), 0);
    f.pad (0).setEndPoint (0.9f);
    f.manager.setFaderValue (1, 0);
    EXPECT_EQ (f.startIndex (100000), 90000 - 26040) << "the start keeps within the allowance before the end";
}

TEST (PerformanceModeTruncate, TheMovedPointSnapsToAZeroCrossingUnlessLoopIsZeroOrSnapIsOff)
{
    // A sine of 100 frames crosses zero going down at 50, 150, ...; going up at 100, 200, ...
    TruncateFixture f (1000, 100.0);
    f.manager.setFaderValue (0, 13); // round(13 x 1000 / 127) = 102
    ASSERT_EQ (f.startIndex(), 102);
    f.snapNow();
    EXPECT_EQ (f.startIndex(), 100);
    EXPECT_FALSE (f.manager.getSnapTimer().isTimerRunning());

    f.manager.setFaderValue (4, 0);
    f.manager.setFaderValue (5, 0);
    EXPECT_EQ (f.loopIndex(), 0);
    f.snapNow();
    EXPECT_EQ (f.loopIndex(), 0) << "a loop at 0 is never snapped";

    f.pads().setZeroCrossingSnapEnabled (false);
    f.manager.setFaderValue (0, 16); // 126
    f.snapNow();
    EXPECT_EQ (f.startIndex(), 126);
}

TEST (PerformanceModeTruncate, TheSnapRadiusIsCountedAtTheRateOfTheHeldFrames)
{
    // 5.8 ms is 278 frames at 48 kHz but 6 frames at 1 kHz: a crossing 18 frames away is
    // reached only in the first.
    for (const auto& [rate, expected] : { std::pair { 48000.0, 100 }, std::pair { 1000.0, 118 } })
    {
        TruncateFixture f;
        f.loadSample (0, 1000, 100.0, rate);
        f.manager.setFaderValue (0, 15);
        ASSERT_EQ (f.startIndex(), 118);
        f.snapNow();
        EXPECT_EQ (f.startIndex(), expected) << rate;
    }
}

TEST (PerformanceModeTruncate, AGestureIsOneUndoStepUnlessThePadChanged)
{
    TruncateFixture f;
    f.manager.beginFaderGesture (0);
    f.manager.setFaderValue (0, 30);
    f.manager.setFaderValue (0, 64);
    f.manager.endFaderGesture (0);
    EXPECT_EQ (f.countSteps(), 1);
    EXPECT_EQ (f.lastStep(), "Truncate");
    EXPECT_FALSE (f.manager.getSnapTimer().isTimerRunning()) << "the release snaps at once";

    f.manager.setMode (Mode::none);
    ASSERT_TRUE (f.history().undo());
    EXPECT_EQ (f.startIndex(), 0);
    EXPECT_EQ (f.live (0).coarseStartFader.get(), 0);
    EXPECT_EQ (f.manager.getMode(), Mode::truncate) << "the undo shows the truncate faders";

    f.loadSample (1, 1000);
    f.manager.beginFaderGesture (0);
    f.manager.setFaderValue (0, 64);
    f.pads().selectPad (1);
    f.manager.endFaderGesture (0);
    EXPECT_EQ (f.countSteps(), 0);
    EXPECT_EQ (f.startIndex(), 504) << "the live change stays";
}

TEST (PerformanceModeTruncate, ApplyCutsTheRegionUnderADerivedKeyAndResetsThePoints)
{
    TruncateFixture f;
    f.pad (0).setStartPoint (0.0f);
    f.pad (0).setEndPoint (1.0f);
    EXPECT_EQ (f.manager.applyTruncate(), PerformanceModeManager::TruncateOutcome::nothingToCut);
    f.pad (0).setEndPoint (0.999f);
    EXPECT_EQ (f.manager.applyTruncate(), PerformanceModeManager::TruncateOutcome::nothingToCut) << "the whole sample";
    EXPECT_TRUE (f.checkpoints.isEmpty());

    f.pad (0).setPadName ("Kick");
    f.pad (0).setStartPoint (0.12f);
    f.pad (0).setEndPoint (0.48f);
    f.pad (0).setLoopPoint (0.3f);
    f.manager.setFaderValue (0, 64);
    f.pad (0).setStartPoint (0.12f);
    ASSERT_EQ (f.manager.applyTruncate(), PerformanceModeManager::TruncateOutcome::cut);
    EXPECT_EQ (f.checkpoints, juce::StringArray ({ "Truncate A1" }));
    EXPECT_EQ (f.pad (0).getSampleId(), f.key + "#trunc:120-480");
    EXPECT_EQ (f.pad (0).getPadName(), "Kick");
    const auto* cut = f.engine().getSampleCache().find (f.pad (0).getSampleId());
    ASSERT_NE (cut, nullptr);
    EXPECT_EQ (cut->getNumSamples(), 361);
    EXPECT_FLOAT_EQ (f.live (0).startPoint.get(), 0.0f);
    EXPECT_FLOAT_EQ (f.live (0).endPoint.get(), 1.0f);
    EXPECT_FLOAT_EQ (f.live (0).loopPoint.get(), 0.0f);
    EXPECT_EQ (f.live (0).coarseStartFader.get(), 0);
    EXPECT_EQ (f.manager.faderValue (0), 0);
    EXPECT_FALSE (f.manager.getSnapTimer().isTimerRunning());
    EXPECT_EQ (f.countSteps(), 0) << "the checkpoint is the way back";

    f.manager.setRegionAllowance ([] (int)
                                  { return 100; });
    f.pad (0).setStartPoint (0.5f);
    f.pad (0).setEndPoint (0.9f);
    ASSERT_EQ (f.manager.applyTruncate(), PerformanceModeManager::TruncateOutcome::cut);
    const auto frames = f.engine().getSampleCache().find (f.pad (0).getSampleId())->getNumSamples();
    EXPECT_NEAR (f.live (0).endPoint.get(), 100.0f / static_cast<float> (frames), 1.0e-6f) << "the end keeps within the allowance";
}

TEST (PerformanceModeTruncate, ACutKeepsTheNameThePadReadOffItsFile)
{
    TruncateFixture f;
    auto& cache = f.engine().getSampleCache();
    cache.store ("/samples/Crash.wav", std::make_unique<juce::AudioBuffer<float>> (*cache.find (f.key)), 48000.0);
    f.pad (0).assignSampleId ("/samples/Crash.wav");
    f.manager.loadFaderValues();
    f.pad (0).setStartPoint (0.2f);
    f.pad (0).setEndPoint (0.6f);
    ASSERT_EQ (f.manager.applyTruncate(), PerformanceModeManager::TruncateOutcome::cut);
    EXPECT_TRUE (f.pad (0).getSampleId().startsWith ("/samples/Crash.wav#trunc:"));
    EXPECT_EQ (f.pad (0).getPadName(), "Crash") << "the derived key names no file; a saved project renames it";
}

TEST (PerformanceModeTruncate, NothingIsCutInASpreadBankOrWithoutACheckpoint)
{
    TruncateFixture f;
    f.pad (0).setStartPoint (0.2f);
    f.pad (0).setEndPoint (0.6f);
    f.checkpointAnswer.reset();
    EXPECT_EQ (f.manager.applyTruncate(), PerformanceModeManager::TruncateOutcome::busy);
    EXPECT_EQ (f.pad (0).getSampleId(), f.key);

    f.checkpointAnswer = 2;
    f.manager.setMode (Mode::none);
    ASSERT_EQ (f.manager.enableMultiChop().status, 0);
    EXPECT_EQ (f.manager.applyTruncate(), PerformanceModeManager::TruncateOutcome::multiBank);
    EXPECT_EQ (f.pad (0).getSampleId(), f.key);
    EXPECT_EQ (f.checkpoints.size(), 1);
}

TEST (PerformanceModeTruncate, ASpreadBanksVoiceIsTruncatedAndItsFadersFollowItsPoints)
{
    TruncateFixture f;
    f.manager.setMode (Mode::none);
    ASSERT_EQ (f.manager.enableMultiChop().status, 0);
    f.pads().selectPad (2);
    f.manager.setMode (Mode::truncate);
    f.manager.loadFaderValues();
    const auto& voice = f.pads().getBankMultiMode (0)->getInstance (2)->getLiveSnapshot();
    EXPECT_EQ (f.manager.faderValue (0), 31) << "slice 2 starts at frame 250";
    EXPECT_EQ (voice.coarseStartFader.get(), 31);

    f.manager.beginFaderGesture (2);
    f.manager.setFaderValue (2, 127);
    f.manager.endFaderGesture (2);
    EXPECT_GT (voice.endPoint.get(), 0.99f);
    EXPECT_FLOAT_EQ (f.live (2).endPoint.get(), 1.0f) << "the pad under the voice is not touched";
    EXPECT_EQ (f.lastStep(), "Truncate");
    EXPECT_EQ (f.history().getCurrentPad(), 0) << "recorded for the source pad";
}

TEST (PerformanceModeTruncate, OnlyTheCutRegionIsHeard)
{
    constexpr double rate = 48000.0;
    test::PerformanceFixture f;
    const auto storeRate = static_cast<double> (f.engine().getSp1200SampleRate());
    const auto frames = static_cast<int> (storeRate);
    // Loud outside the middle half, quiet inside it.
    juce::AudioBuffer<float> sample (1, frames);
    for (int i = 0; i < frames; ++i)
        sample.setSample (0, i, i >= frames / 4 && i < frames * 3 / 4 ? 0.3f : 0.9f);
    f.engine().getSampleCache().store ("test:perf:regions", std::make_unique<juce::AudioBuffer<float>> (sample), storeRate);
    f.pad (0).assignSampleId ("test:perf:regions");
    f.manager.setCheckpointCapture ([] (const juce::String&) -> std::optional<int>
                                    { return 1; });
    f.p().prepareToPlay (rate, 512);

    const auto whole = test::renderStereo (f.p(), rate, 512, 1.5, true);
    f.pad (0).setStartPoint (0.26f);
    f.pad (0).setEndPoint (0.74f);
    f.manager.setMode (Mode::truncate);
    ASSERT_EQ (f.manager.applyTruncate(), PerformanceModeManager::TruncateOutcome::cut);
    const auto cut = test::renderStereo (f.p(), rate, 512, 1.5, true);
    f.p().releaseResources();

    ASSERT_GT (soundingLength (whole), 0);
    EXPECT_NEAR (soundingLength (cut) / static_cast<double> (soundingLength (whole)), 0.48, 0.03);
    EXPECT_NEAR (cut.getMagnitude (0, 0, cut.getNumSamples()) / whole.getMagnitude (0, 0, whole.getNumSamples()), 0.3 / 0.9, 0.05);
}
} // namespace tulo
