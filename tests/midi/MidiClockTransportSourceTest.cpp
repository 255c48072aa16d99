#include "midi/MidiClockTransportSource.h"
#include "midi/MidiClockSender.h"
#include "midi/MidiOutputTestSupport.h"
#include "midi/MidiRouter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace tulo::test;
using Follower = tulo::MidiClockTransportSource;

constexpr double rate = 48000.0;

/** Drives a follower as the engine does: each block the clock messages at their offsets,
    then `advance`. */
struct FollowerRun
{
    Follower follower;

    FollowerRun()
    {
        follower.setEnabled (true);
        follower.advance (0, rate);
    }

    /** One block of `n` samples with a clock pulse at `offset` (none when negative). */
    void block (int n, int offset = 0)
    {
        if (offset >= 0)
            follower.handleClockMessage (0xf8, 0, 0, offset);
        follower.advance (n, rate);
    }
    void start() { follower.handleClockMessage (0xfa, 0, 0, 0); }
    double tempo() const { return follower.snapshot().bpm; }
    bool playing() const { return follower.snapshot().playing; }
    double position() const { return follower.snapshot().positionQuarterNotes; }
};

TEST (MidiClockTransportSource, PulsesEveryThousandSamplesGive120AtTheSecondAndPlayAtTheFifth)
{
    FollowerRun run;
    run.start();
    EXPECT_EQ (run.tempo(), 90.0);

    run.block (1000);
    EXPECT_EQ (run.tempo(), 90.0);
    run.block (1000);
    EXPECT_DOUBLE_EQ (run.tempo(), 120.0);
    run.block (1000);
    run.block (1000);
    EXPECT_FALSE (run.playing());
    run.follower.handleClockMessage (0xf8, 0, 0, 0);
    EXPECT_TRUE (run.playing());
    // The fifth clock after Start stands for 4/24 of a quarter.
    EXPECT_NEAR (run.position(), 4.0 / 24.0, 1.0e-9);
    run.follower.advance (1000, rate);
    EXPECT_NEAR (run.position(), 5.0 / 24.0, 1.0e-9);

    // A later Start plays at once, from its first clock at 0.
    run.follower.handleClockMessage (0xfc, 0, 0, 0);
    EXPECT_FALSE (run.playing());
    run.start();
    EXPECT_TRUE (run.playing());
    run.block (1000);
    EXPECT_NEAR (run.position(), 1.0 / 24.0, 1.0e-9);
    EXPECT_NEAR (run.follower.getPulsePosition(), 1.0 / 24.0, 1.0e-9);
}

TEST (MidiClockTransportSource, TempoIsLimitedTo30And400)
{
    for (const auto& [interval, expected] : { std::pair { 240, 400.0 }, std::pair { 6000, 30.0 }, std::pair { 2000, 60.0 } })
    {
        SCOPED_TRACE (interval);
        FollowerRun run;
        run.block (interval);
        run.block (interval);
        EXPECT_DOUBLE_EQ (run.tempo(), expected);
    }
}

TEST (MidiClockTransportSource, APositionAheadOfThePulsesSlowsAndOneFarOffJumps)
{
    for (const auto& [late, correction, jumps] : { std::tuple { 2400, -0.02, false }, std::tuple { 14400, 0.0, true } })
    {
        SCOPED_TRACE (late);
        FollowerRun run;
        run.start();
        for (int i = 0; i < 10; ++i)
            run.block (1000);
        ASSERT_TRUE (run.playing());
        const auto repositions = run.follower.getRepositions();

        // The next pulse comes `late` samples late: the position ran 0.1 (or 0.6) quarter ahead.
        run.block (late, -1);
        const auto expectedPulse = 10.0 / 24.0;
        run.block (1000);
        EXPECT_DOUBLE_EQ (run.follower.getCorrection(), correction);
        EXPECT_EQ (run.follower.getRepositions(), repositions + (jumps ? 1 : 0));
        if (jumps)
        {
            EXPECT_NEAR (run.position(), expectedPulse + 1000.0 * run.tempo() / 60.0 / rate, 1.0e-9);
        }
    }
}

TEST (MidiClockTransportSource, SongPositionSetsQuartersAndSwitchingToInternalResets)
{
    FollowerRun run;
    run.follower.handleClockMessage (0xf2, 32, 0, 0);
    EXPECT_DOUBLE_EQ (run.position(), 8.0);
    run.start();
    for (int i = 0; i < 8; ++i)
        run.block (1000);
    ASSERT_TRUE (run.playing());

    run.follower.setEnabled (false);
    run.follower.advance (64, rate);
    EXPECT_DOUBLE_EQ (run.tempo(), 90.0);
    EXPECT_DOUBLE_EQ (run.position(), 0.0);
    EXPECT_FALSE (run.playing());
    EXPECT_FALSE (run.follower.isLocked());
}

TEST (MidiClockTransportSource, MovesAskedOfItAreIgnored)
{
    FollowerRun run;
    run.follower.handleClockMessage (0xf2, 4, 0, 0);
    EXPECT_DOUBLE_EQ (run.follower.shiftPosition (3.0), 1.0);
    EXPECT_DOUBLE_EQ (run.position(), 1.0);
}

/** The program's own clock sender feeding its follower the way the standalone is wired: the
    sender's messages at their offsets, through a router, to the follower, block by block. */
struct ClockLink
{
    PadsFixture pads;
    RecordingOutputPort port { pads.pads };
    tulo::MidiClockSender sender { port };
    tulo::MidiRouter router;
    Follower follower;
    juce::MidiBuffer host;
    int n;
    double bpm;
    double position = 0.0;
    int clocksSent = 0;

    ClockLink (int blockSize, double tempo) : n (blockSize), bpm (tempo)
    {
        sender.setEnabled (true);
        router.prepare (rate, 512);
        follower.setEnabled (true);
        router.setClockSink (&follower);
    }
    ~ClockLink() { router.setClockSink (nullptr); }

    double quartersPerBlock() const { return n * bpm / 60.0 / rate; }

    /** One engine block at the transport's position; the position then moves on a block. */
    void block (bool playing = true)
    {
        port.sent.clear();
        sender.emitForBlock ({ playing, position, bpm, 4, 4 }, n, rate);
        host.clear();
        for (const auto& m : port.sent)
        {
            const juce::uint8 bytes[] = { (juce::uint8) m.status, (juce::uint8) m.data1, (juce::uint8) m.data2 };
            host.addEvent (bytes, juce::MidiMessage::getMessageLengthFromFirstByte (bytes[0]), m.offset);
            clocksSent += m.status == 0xf8 ? 1 : 0;
        }
        router.setClock ({ position, bpm, rate, 960 });
        router.process (host, n);
        follower.advance (n, rate);
        if (playing)
            position += quartersPerBlock();
    }
};

TEST (MidiClockTransportSource, FollowsTheSendersClockWithinAQuarterOf1Over96AfterEveryStart)
{
    for (const auto n : { 64, 512 })
    {
        SCOPED_TRACE (n);
        ClockLink link { n, 123.0 };
        auto checked = 0;
        for (int round = 0; round < 3; ++round)
        {
            // A Start from 0 (a first one, then later ones after a Stop).
            link.position = 0.0;
            for (int block = 0; block < (int) (3.0 * rate / n); ++block)
            {
                link.block();
                if (link.follower.snapshot().playing)
                {
                    ASSERT_NEAR (link.follower.snapshot().positionQuarterNotes, link.position, 1.0 / 96.0)
                        << "round " << round << " block " << block;
                    ++checked;
                }
            }
            link.block (false);
            ASSERT_EQ (link.port.sent.size(), 1u);
        }
        EXPECT_GT (checked, 0);
        EXPECT_NEAR (link.follower.snapshot().bpm, link.bpm, 0.5);
    }
}

/** A locate while running, to a sixteenth or between them: the sender states where its clock
    resumes and the follower takes its position from that clock, so it neither lags nor runs
    ahead. Checked at every block from the 24th clock after the locate on. */
TEST (MidiClockTransportSource, ALocateWhileRunningConvergesWithinOneClockAfter24Clocks)
{
    for (const auto& [n, bpm] : { std::pair { 64, 123.0 }, std::pair { 512, 97.5 }, std::pair { 333, 174.0 } })
    {
        for (const auto target : { 0.0, 1.3, 7.9, 31.25, 2.0 })
        {
            SCOPED_TRACE (testing::Message() << "block " << n << " bpm " << bpm << " locate to " << target);
            ClockLink link { n, bpm };
            link.position = 3.0;
            while (link.position < 6.0)
                link.block();
            ASSERT_TRUE (link.follower.snapshot().playing);

            link.position = target;
            const auto clocksBefore = link.clocksSent;
            auto checked = 0;
            while (link.position < target + 4.0)
            {
                link.block();
                if (link.clocksSent - clocksBefore < 24)
                    continue;
                const auto state = link.follower.snapshot();
                ASSERT_TRUE (state.playing) << "at " << link.position;
                ASSERT_NEAR (state.positionQuarterNotes, link.position, 1.0 / 24.0) << "at " << link.position;
                ASSERT_NEAR (state.bpm, bpm, 0.1) << "at " << link.position;
                ++checked;
            }
            EXPECT_GT (checked, 0);
        }
    }
}
} // namespace
