/*
 * Checks the work the processor leaves to its housekeeping tick: freeing retired banks, preparing
 * again after a change of engine rate, and taking over the host's tempo. The tests call
 * runHousekeeping by hand, mostly after rendering a block, so no timer has to run. The last test
 * covers the run/stop button, which acts at once and needs no tick.
 */
#include "engine/HighResolutionClock.h"
#include "processor/ProcessorTestSupport.h"
#include "processor/SettingsStore.h"
#include "state/Identifiers.h"

#include <gtest/gtest.h>

namespace
{
using namespace tulo::test;
namespace ids = tulo::ids;

// The audio is thrown away. The block matters because a host's play head may only be asked during
// processBlock, so a new tempo has to be rendered before a tick can use it.
void render (PluginProcessor& p, int samples = 256)
{
    juce::AudioBuffer<float> buffer (2, samples);
    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);
}

// Fields that are not set stay empty, as with a host that reports only tempo and play state.
void hostAt (FakePlayHead& head, double bpm)
{
    juce::AudioPlayHead::PositionInfo info;
    info.setBpm (bpm);
    info.setIsPlaying (true);
    head.position = info;
}

TEST (ProcessorTimer, RetiredObjectsAreFreedOnlyOnceTheirGraceHasPassed)
{
    ProcessorFixture f;
    f.p().prepareToPlay (48000.0, 256);
    render (f.p());
    f.p().getPadManager().rebuildBanks ({ 0 });
    ASSERT_EQ (f.engine().numRetiredBanks(), 1);
    render (f.p()); // every render that could hold the old bank has finished

    const auto start = tulo::util::highResolutionTicks();
    auto now = start + 3000;
    // The clock reads now by reference, so assigning to now moves time on without waiting. With
    // ticks in milliseconds, the two checks place the end of the grace between 3 and 4.5 seconds.
    f.p().setHousekeepingClock ([&now]
                                { return now; });
    f.p().runHousekeeping();
    EXPECT_EQ (f.engine().numRetiredBanks(), 1) << "3 s is inside the grace";
    now = start + 4500;
    f.p().runHousekeeping();
    EXPECT_EQ (f.engine().numRetiredBanks(), 0);
}

TEST (ProcessorTimer, ANewEngineRatePreparesAgainAtTheHostsRateAndBlock)
{
    ProcessorFixture f;
    f.p().prepareToPlay (48000.0, 512);
    // Changing the rate only raises a request. The tick carries it out, and leaves it standing
    // while rendering is suspended.
    f.p().getSettingsStore().set (ids::sp1200SampleRate, 32000);
    ASSERT_TRUE (f.p().isReprepareRequested());

    f.p().suspendRendering();
    f.p().runHousekeeping();
    EXPECT_TRUE (f.p().isReprepareRequested()) << "waits while rendering is suspended";
    f.p().resumeRendering();

    f.p().runHousekeeping();
    EXPECT_FALSE (f.p().isReprepareRequested());
    EXPECT_DOUBLE_EQ (f.p().getEngineRate(), 32000.0);
    // The new engine rate leaves the host's rate and block size as they were given to
    // prepareToPlay.
    EXPECT_DOUBLE_EQ (f.p().getHostRate(), 48000.0);
    EXPECT_EQ (f.p().getPreparedBlockSize(), 512);
    EXPECT_FALSE (f.p().reprepareIfRequested()) << "served once";
}

TEST (ProcessorTimer, TheProjectFollowsTheHostsTempoWhileTheMachinePlays)
{
    ProcessorFixture f;
    f.p().prepareToPlay (48000.0, 256);
    FakePlayHead head;
    f.p().setPlayHead (&head);
    f.engine().getInternalTransport().playing.store (true);

    f.p().setProjectBpm (120.0);
    hostAt (head, 120.0);
    render (f.p());
    f.p().runHousekeeping();
    EXPECT_DOUBLE_EQ (f.p().getProjectBpm(), 120.0);

    hostAt (head, 500.0);
    render (f.p());
    f.p().runHousekeeping();
    // The host's 500 BPM is limited to 400 on its way into the project.
    EXPECT_DOUBLE_EQ (f.p().getProjectBpm(), 400.0);

    // Only the machine stops here. The host still reports that it is playing, so it is the
    // machine's own state that decides.
    f.engine().getInternalTransport().playing.store (false);
    hostAt (head, 100.0);
    render (f.p());
    f.p().runHousekeeping();
    EXPECT_DOUBLE_EQ (f.p().getProjectBpm(), 400.0) << "a stopped machine keeps its own tempo";
    // The head is a local that is destroyed before the fixture, so the processor must let go of it
    // first.
    f.p().setPlayHead (nullptr);
}

TEST (ProcessorTimer, TheStandaloneProgramFollowsNoHostTempo)
{
    TemporaryHome home;
    // Set just around the construction and put back straight after, so later processors are not
    // standalone.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
    auto p = std::make_unique<PluginProcessor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);

    p->prepareToPlay (48000.0, 256);
    FakePlayHead head;
    p->setPlayHead (&head);
    p->getAudioEngine().getInternalTransport().playing.store (true);
    p->setProjectBpm (120.0);
    hostAt (head, 500.0);
    render (*p);
    p->runHousekeeping();
    EXPECT_DOUBLE_EQ (p->getProjectBpm(), 120.0);
    p->setPlayHead (nullptr);
}

TEST (ProcessorTimer, RunStopStartsFromTheTopAndStops)
{
    ProcessorFixture f;
    auto& transport = f.engine().getInternalTransport();
    // A position other than 0, so that the rewind can be seen. Starting goes from 7.5 to 0, and
    // stopping goes from 3 to 0.
    transport.positionQuarterNotes.store (7.5);

    f.p().toggleRunStop();
    EXPECT_TRUE (transport.playing.load());
    EXPECT_EQ (transport.positionQuarterNotes.load(), 0.0);

    transport.positionQuarterNotes.store (3.0);
    f.p().toggleRunStop();
    EXPECT_FALSE (transport.playing.load());
    EXPECT_EQ (transport.positionQuarterNotes.load(), 0.0);

    bool asked = false;
    // The assignment inside the lambda both notes the call and answers true.
    f.p().setStopAllModifierQuery (&f, [&asked]
                                   { return asked = true; });
    transport.playing.store (true);
    f.p().toggleRunStop();
    EXPECT_TRUE (asked);
    EXPECT_FALSE (transport.playing.load()) << "the face's answer stops everything";
    // An empty query under the same owner replaces the lambda, which refers to a local of this
    // test.
    f.p().setStopAllModifierQuery (&f, {});
}
} // namespace
