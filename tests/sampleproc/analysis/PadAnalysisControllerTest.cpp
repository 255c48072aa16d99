/*
 * Runs the controller through its life cycle: audio goes into the cache, its key onto a pad, and a
 * request starts a job whose tempo and key end up on that pad. A request marks the pad as pending
 * at once, but results arrive only while messages are pumped, so the tests settle a pad before
 * reading it. Change callbacks are counted to tell one finished job from none or two. The cases
 * cover refused requests, a sample swapped during a job, remembered results, manual values and a
 * controller destroyed at work.
 */
#include "sampleproc/analysis/PadAnalysisController.h"

#include "engine/cache/SampleCache.h"
#include "sampleproc/analysis/AnalysisSignals.h"
#include "state/Identifiers.h"
#include "state/PadManager.h"
#include "state/PadParameters.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

namespace
{
using namespace tulo;

constexpr double rate = 44100.0;

// Counts deliveries, not sends: juce::ChangeBroadcaster folds several sendChangeMessage calls into
// one callback if they come before the message loop runs.
struct CountingListener : juce::ChangeListener
{
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++calls; }
    int calls = 0;
};

// A real pad manager and sample cache, wired as the owning panel wires them.
struct PadAnalysis : ::testing::Test
{
    PadAnalysis()
    {
        controller.setPadManager (&pads);
        controller.setSampleCache (&cache);
        controller.addChangeListener (&listener);
    }

    // Members are destroyed in reverse order, so the listener goes before the controller and must
    // be unregistered first.
    ~PadAnalysis() override { controller.removeChangeListener (&listener); }

    PadParameters& pad (int index) { return *pads.getPadParametersByIndex (index); }

    // A key already in the cache keeps its first audio, and the new buffer is ignored. If the
    // store fails, ASSERT_TRUE leaves this function before the pad gets the key, but the calling
    // test runs on.
    void give (int index, const juce::String& key, const juce::AudioBuffer<float>& audio)
    {
        if (! cache.contains (key))
        {
            ASSERT_TRUE (cache.store (key, std::make_unique<juce::AudioBuffer<float>> (audio), rate).ok);
        }
        pad (index).assignSampleId (key);
    }

    // The condition also holds when no job was ever started, so success here does not prove that
    // one ran. The pad's values or the listener's count show that.
    bool settle (int index)
    {
        return test::pumpUntil ([&]
                                { return ! controller.isAnalysisPending (index); },
                                10000);
    }

    // The order matters: the pads are built on the root, and the controller, declared after the
    // pads and cache it points to, is destroyed before them.
    juce::ValueTree root { ids::projectState };
    PadManager pads { root };
    SampleCache cache;
    PadAnalysisController controller;
    CountingListener listener;
};

// Clicks every half second under a steady C major chord: 120 BPM in C.
juce::AudioBuffer<float> loopInC()
{
    // The chord is turned down before the clicks are mixed in, so the clicks stand out. Both
    // signals are made 4 seconds long because addFrom needs room for every click sample. A click
    // each 0.5 s gives 60 / 0.5 = 120 BPM.
    auto audio = test::sines ({ 261.63, 329.63, 392.0 }, 4.0);
    audio.applyGain (0.3f);
    const auto clicks = test::clickTrain (0.5, 4.0);
    audio.addFrom (0, 0, clicks, 0, 0, clicks.getNumSamples());
    return audio;
}

TEST_F (PadAnalysis, fillsInTempoAndKeyOfAPadsSample)
{
    give (3, "loop.wav", loopInC());
    controller.requestAnalysis (3);
    EXPECT_TRUE (controller.isAnalysisPending (3));
    ASSERT_TRUE (settle (3));

    EXPECT_NEAR (pad (3).getPadBpm(), 120.0, 0.5);
    EXPECT_EQ (pad (3).getPadKey(), "C");
    // One job gives one callback, although it wrote two values.
    EXPECT_EQ (listener.calls, 1);

    // Settled now: another request starts nothing.
    controller.requestAnalysis (3);
    EXPECT_FALSE (controller.isAnalysisPending (3));
}

TEST_F (PadAnalysis, refusedRequestsStartNothing)
{
    give (0, "loop.wav", loopInC());
    // With both values manual there is nothing left to fill in, so the request is refused even
    // though the sample is cached.
    pad (0).setPadBpmManual (true);
    pad (0).setPadKeyManual (true);
    controller.requestAnalysis (0);
    EXPECT_FALSE (controller.isAnalysisPending (0));

    controller.requestAnalysis (-1);
    controller.requestAnalysis (32);
    EXPECT_FALSE (controller.isAnalysisPending (-1));
    EXPECT_FALSE (controller.isAnalysisPending (32));

    // No sample, or a sample the cache does not hold.
    controller.requestAnalysis (1);
    pad (2).assignSampleId ("missing.wav");
    controller.requestAnalysis (2);
    EXPECT_FALSE (controller.isAnalysisPending (1));
    EXPECT_FALSE (controller.isAnalysisPending (2));

    // A controller without a pad manager or cache must turn the request down.
    PadAnalysisController unwired;
    unwired.requestAnalysis (0);
    EXPECT_FALSE (unwired.isAnalysisPending (0));

    // Gives a stray callback time to arrive before the count is read.
    test::pumpFor (50);
    EXPECT_EQ (listener.calls, 0);
}

TEST_F (PadAnalysis, twoQuickRequestsStartOneJob)
{
    give (5, "loop.wav", loopInC());
    controller.requestAnalysis (5);
    controller.requestAnalysis (5);
    ASSERT_TRUE (settle (5));
    // The pad is settled by now; the extra pumping would let a second job's callback through.
    test::pumpFor (200);
    EXPECT_EQ (listener.calls, 1);
}

TEST_F (PadAnalysis, sampleChangedMidJobGetsNothingWritten)
{
    give (7, "loop.wav", loopInC());
    controller.requestAnalysis (7);
    // No messages are pumped between the request and this swap, so the job finishes for a key the
    // pad no longer has.
    pad (7).assignSampleId ("other.wav");
    ASSERT_TRUE (cache.store ("other.wav", std::make_unique<juce::AudioBuffer<float>> (test::clickTrain (0.5, 4.0)), rate).ok);
    ASSERT_TRUE (settle (7));

    EXPECT_EQ (pad (7).getPadBpm(), 0.0);
    EXPECT_TRUE (pad (7).getPadKey().isEmpty());
    // The callback marks the end of a job, so it comes even when the result is dropped.
    EXPECT_EQ (listener.calls, 1);

    // The next request analyses the new sample.
    controller.requestAnalysis (7);
    EXPECT_TRUE (controller.isAnalysisPending (7));
    ASSERT_TRUE (settle (7));
    EXPECT_NEAR (pad (7).getPadBpm(), 120.0, 0.5);
}

TEST_F (PadAnalysis, partialResultIsRememberedUntilCleared)
{
    // Too short for a tempo, long enough for a key.
    give (9, "chord.wav", test::sines ({ 220.0, 261.63, 329.63 }, 1.2));
    // The notes are A, C and E, hence the expected A minor.
    controller.requestAnalysis (9);
    ASSERT_TRUE (settle (9));
    EXPECT_EQ (pad (9).getPadKey(), "Am");
    EXPECT_EQ (pad (9).getPadBpm(), 0.0);

    // The tempo is still 0, yet no job starts: the partial result counts as the answer for this
    // sample.
    controller.requestAnalysis (9);
    EXPECT_FALSE (controller.isAnalysisPending (9));

    // The user puts the key back to automatic.
    pad (9).setPadKey ({});
    controller.clearResult (9);
    controller.requestAnalysis (9);
    EXPECT_TRUE (controller.isAnalysisPending (9));
    ASSERT_TRUE (settle (9));
    EXPECT_EQ (pad (9).getPadKey(), "Am");
    EXPECT_EQ (listener.calls, 2);
}

TEST_F (PadAnalysis, manualKeyStaysWhileTheTempoIsWritten)
{
    give (12, "loop.wav", loopInC());
    // F#m differs from the loop's own C, so an overwritten key would show.
    pad (12).setPadKey ("F#m");
    pad (12).setPadKeyManual (true);
    controller.requestAnalysis (12);
    ASSERT_TRUE (settle (12));
    EXPECT_NEAR (pad (12).getPadBpm(), 120.0, 0.5);
    EXPECT_EQ (pad (12).getPadKey(), "F#m");
}

// Tears the controller down while its pool thread is still analysing.
using PadAnalysisConcurrency = PadAnalysis;

// The alias gives this test a suite name of its own, so a filter can pick it out.
TEST_F (PadAnalysisConcurrency, destroyedDuringAJobAppliesNothingAfterwards)
{
    give (4, "long.wav", test::clickTrain (0.5, 10.0));
    {
        PadAnalysisController doomed;
        CountingListener doomedListener;
        doomed.setPadManager (&pads);
        doomed.setSampleCache (&cache);
        doomed.addChangeListener (&doomedListener);
        doomed.requestAnalysis (4);
        EXPECT_TRUE (doomed.isAnalysisPending (4));
        // The listener was declared after the controller and dies first, so it has to be removed
        // here.
        doomed.removeChangeListener (&doomedListener);
    }
    // Pumps after the controller is gone, so that a result still queued for the pad would show in
    // its tempo.
    test::pumpFor (300);
    EXPECT_EQ (pad (4).getPadBpm(), 0.0);
}
} // namespace
