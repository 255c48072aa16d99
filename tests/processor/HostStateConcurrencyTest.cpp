/*
 * Saves and restores a processor's state while its message thread is blocked, while rendering is
 * suspended, and while an audio thread renders. A save that cannot reach the message thread
 * returns the cached chunk, and a restore that cannot be applied is queued while captures already
 * give the new state. The tests decide which case occurs by either sleeping or pumping messages on
 * their own thread, so the order of sleeping, pumping and joining matters.
 */
#include "midi/MessageThreadHandoff.h"
#include "processor/HostStateDocument.h"
#include "processor/ProcessorTestSupport.h"
#include "state/Identifiers.h"
#include "support/MessagePump.h"
#include "support/SignalAnalysis.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

namespace
{
using namespace tulo::test;
namespace ids = tulo::ids;
using Handoff = tulo::util::MessageThreadHandoff;

// Reads the live tree, not a saved chunk, so it shows whether a restore has been applied yet.
juce::String projectName (PluginProcessor& p)
{
    return p.getProjectState().getChildWithName (ids::metadata)[ids::name].toString();
}

/** The test's own thread is the message thread; sleeping on it is a blocked message thread. */
struct HostStateConcurrency : ::testing::Test
{
    /** Earlier withdrawals would make the hand-off refuse at once: one that runs clears them. */
    void SetUp() override
    {
        for (int attempt = 0; attempt < 3 && Handoff::consecutiveWithdrawals() > 0; ++attempt)
        {
            // The hand-off is called from a second thread while this one pumps, since a message
            // thread that only waited could not serve it.
            auto done = std::async (std::launch::async, []
                                    { return Handoff::run ([] {}); });
            // A wait of zero just polls, so pumping goes on between the checks.
            pumpUntil ([&done]
                       { return done.wait_for (std::chrono::milliseconds (0)) == std::future_status::ready; },
                       5000);
            pumpFor (10);
        }
    }
};

TEST_F (HostStateConcurrency, ABlockedMessageThreadGetsTheCachedChunkAfterAboutTwoSeconds)
{
    ProcessorFixture f;
    f.p().getProjectState().getChildWithName (ids::metadata).setProperty (ids::name, "Cached", nullptr);
    // This capture, made on the message thread, is the one the blocked save must fall back to.
    const auto cached = capture (f.p());

    auto host = std::async (std::launch::async, [&f]
                            {
                                const auto start = juce::Time::getMillisecondCounterHiRes();
                                auto bytes = capture (f.p());
                                return std::make_pair (bytes, juce::Time::getMillisecondCounterHiRes() - start); });
    // Sleeps longer than the save is willing to wait, so the save gives up before this thread is
    // free again.
    std::this_thread::sleep_for (std::chrono::milliseconds (2500));
    const auto [bytes, elapsed] = host.get();
    EXPECT_EQ (bytes, cached);
    // Below 1900 ms the save would not have waited for the message thread; from 3000 ms on it
    // would have held the host too long.
    EXPECT_GE (elapsed, 1900.0);
    EXPECT_LT (elapsed, 3000.0);
    // Delivers messages still pending while the processor exists.
    pumpFor (20);
}

TEST_F (HostStateConcurrency, ARestoreTheMessageThreadCannotTakeWaitsForIt)
{
    // A second processor makes the chunk, so the state to restore differs from the one in f.
    ProcessorFixture source;
    source.p().getProjectState().getChildWithName (ids::metadata).setProperty (ids::name, "Queued", nullptr);
    const auto chunk = capture (source.p());

    ProcessorFixture f;
    f.p().getProjectState().getChildWithName (ids::metadata).setProperty (ids::name, "Before", nullptr);
    auto host = std::async (std::launch::async, [&f, &chunk]
                            { f.p().setStateInformation (chunk.getData(), (int) chunk.getSize()); });
    std::this_thread::sleep_for (std::chrono::milliseconds (2500));
    host.get();

    // Nothing touched the tree off the message thread; captures meanwhile give the new state.
    EXPECT_TRUE (f.p().isRestoreQueued());
    EXPECT_EQ (projectName (f.p()), "Before");
    // The pointer is dereferenced next, so a null has to end the test here.
    ASSERT_NE (f.p().getHostStateDocument().getCachedChunk(), nullptr);
    EXPECT_EQ (*f.p().getHostStateDocument().getCachedChunk(), chunk);

    EXPECT_TRUE (pumpUntil ([&f]
                            { return projectName (f.p()) == "Queued"; }));
    EXPECT_FALSE (f.p().isRestoreQueued());
    EXPECT_EQ (capture (f.p()), chunk);
}

TEST_F (HostStateConcurrency, ARestoreWhileRenderingIsSuspendedWaitsForTheResume)
{
    ProcessorFixture source;
    source.p().getProjectState().getChildWithName (ids::metadata).setProperty (ids::name, "Later", nullptr);
    const auto chunk = capture (source.p());

    ProcessorFixture f;
    // The message thread is free this time; the suspension alone holds the restore back, even
    // while messages are pumped.
    f.p().suspendRendering();
    f.p().setStateInformation (chunk.getData(), (int) chunk.getSize());
    pumpFor (50);
    EXPECT_NE (projectName (f.p()), "Later");
    EXPECT_EQ (capture (f.p()), chunk);

    f.p().resumeRendering();
    // Run by hand, so the test does not depend on when a timer would do it.
    f.p().runHousekeeping();
    EXPECT_EQ (projectName (f.p()), "Later");
}

TEST_F (HostStateConcurrency, HostThreadsSaveAndRestoreWhileTheAudioThreadRenders)
{
    ProcessorFixture f;
    f.loadFlatSample (0);
    f.p().prepareToPlay (48000.0, 256);
    const auto chunk = capture (f.p());

    std::atomic<bool> stop { false };
    // Starts true and is only ever cleared, so one bad block anywhere in the run fails the test.
    std::atomic<bool> finite { true };
    std::thread audio ([&]
                       {
                           juce::AudioBuffer<float> buffer (2, 256);
                           for (int block = 0; ! stop.load(); ++block)
                           {
                               juce::MidiBuffer midi;
                               // A new note every eighth block keeps voices starting while the
                               // state is replaced under them.
                               if (block % 8 == 0)
                                   midi.addEvent (juce::MidiMessage::noteOn (1, 36, 1.0f), 17);
                               f.p().processBlock (buffer, midi);
                               if (! allFinite (buffer))
                                   finite = false;
                           } });

    std::atomic<int> hostRounds { 0 };
    auto host = [&]
    {
        for (int round = 0; round < 10; ++round)
        {
            const auto saved = capture (f.p());
            // A capture may come back empty, and an empty block is not handed to the restore.
            if (saved.getSize() > 0)
                f.p().setStateInformation (saved.getData(), (int) saved.getSize());
            f.p().setStateInformation (chunk.getData(), (int) chunk.getSize());
        }
        ++hostRounds;
    };
    std::thread hostA (host), hostB (host);
    // This thread has to pump before it joins: the host threads need it for their work, and
    // joining first would block it. The counter goes up once per finished thread, so 2 means that
    // both joins will return.
    EXPECT_TRUE (pumpUntil ([&hostRounds]
                            { return hostRounds.load() == 2; },
                            60000));
    hostA.join();
    hostB.join();
    // The audio thread is still rendering while the remaining messages are delivered; it is
    // stopped after that.
    pumpFor (20);
    stop = true;
    audio.join();

    EXPECT_TRUE (finite.load());
    EXPECT_FALSE (f.p().isRestoreQueued());
    EXPECT_GT (capture (f.p()).getSize(), 4u);
}
} // namespace
