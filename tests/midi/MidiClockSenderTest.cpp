/*
 * Plays a simulated transport through the clock sender and compares the clock, Start, Continue,
 * Stop and song position messages it emits with sample times worked out from tempo and rate.
 * ClockRun feeds the sender block after block: the port captures a block's messages, these are
 * moved to absolute time, and the position then advances by the block's length. A test makes a
 * jump by writing the position between two blocks. The last test swaps the recording port for the
 * plugin port and follows the clocks on into host samples.
 */
#include "midi/MidiClockSender.h"
#include "midi/MidiOutputTestSupport.h"
#include "midi/PluginBufferMidiOutputPort.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace tulo::test;
using tulo::TransportState;

/** A clock message at its sample from the start of the run. */
struct Timed
{
    long long time = 0;
    int status = 0;
    int data1 = 0;
    int data2 = 0;
};

/** Runs a sender over a steadily playing transport in blocks of one size, recording every
    message with its absolute sample. */
struct ClockRun
{
    // The port is built from the pads and the sender from the port, so these three must stay
    // declared in this order.
    PadsFixture pads;
    RecordingOutputPort port { pads.pads };
    tulo::MidiClockSender sender { port };
    double rate = 26040.0;
    double bpm = 120.0;
    double position = 0.0;
    bool playing = true;
    long long start = 0;
    std::vector<Timed> messages;

    ClockRun() { sender.setEnabled (true); }

    void block (int n)
    {
        // The last block's messages must go first, or they would be recorded again with this
        // block's start added.
        port.sent.clear();
        sender.emitForBlock ({ playing, position, bpm, 4, 4 }, n, rate);
        // A negative offset marks a message sent directly, with no place in the block, and is kept
        // as time -1. Offset 40 in the second block of 128 becomes 168.
        for (const auto& m : port.sent)
            messages.push_back ({ m.offset < 0 ? -1 : start + m.offset, m.status, m.data1, m.data2 });
        // The position is in quarter notes: 128 samples at 120 bpm and 26040 Hz add about 0.0098.
        // A stopped transport holds its position while the sample count below runs on.
        if (playing)
            position += n * bpm / 60.0 / rate;
        start += n;
    }

    std::vector<long long> pulses() const
    {
        std::vector<long long> times;
        for (const auto& m : messages)
            if (m.status == 0xf8)
                times.push_back (m.time);
        return times;
    }
    int count (int status) const
    {
        return (int) std::count_if (messages.begin(), messages.end(), [status] (const Timed& m)
                                    { return m.status == status; });
    }
};

TEST (MidiClockSender, FromZeroItSendsStartAndTheFirstClockAtTheBlocksFirstSample)
{
    for (const auto n : { 64, 128, 500 })
    {
        SCOPED_TRACE (n);
        ClockRun run;
        run.block (n);
        ASSERT_GE (run.messages.size(), 2u);
        EXPECT_EQ (run.messages[0].status, 0xfa);
        EXPECT_EQ (run.messages[0].time, 0);
        EXPECT_EQ (run.messages[1].status, 0xf8);
        EXPECT_EQ (run.messages[1].time, 0);
    }
}

TEST (MidiClockSender, PulsesFallOnTheirSampleInEveryBlockSizeWithoutDrift)
{
    for (const auto n : { 64, 128, 500 })
    {
        SCOPED_TRACE (n);
        ClockRun run;
        const auto spacing = 60.0 / 120.0 / 24.0 * 26040.0; // 542.5 samples
        // Index 10000 is checked below, so 10001 pulses are needed.
        while (run.pulses().size() <= 10000)
            run.block (n);
        const auto pulses = run.pulses();
        // Each pulse is measured from the start of the run, not from the pulse before, so a small
        // error repeated at every pulse adds up and fails: 0.001 sample each makes 10 samples by
        // the last.
        for (size_t i = 0; i <= 10000; ++i)
            ASSERT_NEAR ((double) pulses[i], (double) i * spacing, 1.0) << "pulse " << i;
        EXPECT_EQ (run.count (0xfa), 1);
        EXPECT_EQ (run.count (0xfc), 0);
    }
}

TEST (MidiClockSender, At44100HzConsecutivePulsesAre918Or919SamplesApart)
{
    ClockRun run;
    run.rate = 44100.0;
    while (run.pulses().size() < 2000)
        run.block (128);
    const auto pulses = run.pulses();
    for (size_t i = 1; i < pulses.size(); ++i)
    {
        // The exact spacing is 44100 * 0.5 / 24 = 918.75 samples, so whole-sample gaps have to mix
        // 918 and 919.
        const auto gap = pulses[i] - pulses[i - 1];
        ASSERT_TRUE (gap == 918 || gap == 919) << "gap " << gap << " before pulse " << i;
    }
    EXPECT_NEAR ((double) pulses.back(), (pulses.size() - 1) * 918.75, 1.0);
}

TEST (MidiClockSender, StartingPastZeroStatesTheNextSixteenthAndItsFirstClockFallsThere)
{
    // position, the sixteenth stated, the first pulse sent
    for (const auto& [position, sixteenth, pulse] : { std::tuple { 1.3, 6, 36 }, std::tuple { 7.9, 32, 192 },
                                                      std::tuple { 31.25, 125, 750 }, std::tuple { 0.01, 1, 6 } })
    {
        SCOPED_TRACE (position);
        ClockRun run;
        run.position = position;
        while (run.pulses().empty())
            run.block (500);
        ASSERT_GE (run.messages.size(), 3u);
        EXPECT_EQ (run.messages[0].status, 0xf2);
        // Song position counts sixteenths of six clocks each, split into two seven-bit halves, low
        // half first. Position 1.3 is 5.2 sixteenths, so the next one is 6, which is clock 36.
        EXPECT_EQ (run.messages[0].data1, sixteenth & 0x7f);
        EXPECT_EQ (run.messages[0].data2, sixteenth >> 7);
        EXPECT_EQ (run.messages[1].status, 0xfb);
        EXPECT_EQ (run.messages[2].status, 0xf8);
        // From 1.3 to clock 36 is 1.5 - 1.3 = 0.2 quarters, or 2604 samples. 31.25 already lies on
        // sixteenth 125, so its clock is due at sample 0.
        const auto expected = (pulse / 24.0 - position) / (120.0 / 60.0 / 26040.0);
        EXPECT_NEAR ((double) run.messages[2].time, expected, 0.5);
    }
}

TEST (MidiClockSender, ALoopBackToZeroSendsStartAgainWithoutStop)
{
    ClockRun run;
    for (int i = 0; i < 100; ++i)
        run.block (128);
    // The index of the first message after the jump. Only the position goes back; the sample count
    // runs on to 12800.
    const auto before = run.messages.size();
    run.position = 0.0;
    run.block (128);
    EXPECT_EQ (run.messages[before].status, 0xfa);
    EXPECT_EQ (run.messages[before].time, 100 * 128);
    EXPECT_EQ (run.count (0xfc), 0);
    EXPECT_EQ (run.count (0xfa), 2);
}

TEST (MidiClockSender, SwitchingSendingOffWhilePlayingSendsOneStop)
{
    ClockRun run;
    for (int i = 0; i < 10; ++i)
        run.block (128);
    // block() empties the port before it calls the sender, so the one Stop counted below has to
    // come out of emitForBlock, not out of this call.
    run.sender.setEnabled (false);
    for (int i = 0; i < 10; ++i)
        run.block (128);
    EXPECT_EQ (run.count (0xfc), 1);
    EXPECT_FALSE (run.sender.isRunning());
}

TEST (MidiClockSender, StopIfRunningSendsStopDirectlyOnce)
{
    ClockRun run;
    run.block (128);
    run.port.sent.clear();
    run.sender.stopIfRunning();
    run.sender.stopIfRunning();
    EXPECT_EQ (run.port.sent, (std::vector<SentMessage> { { -1, 0xfc, 0, 0 } }));
}

TEST (MidiClockSender, ThroughThePluginPortEachClockLandsAtTheDelayPlusItsScaledPosition)
{
    PadsFixture pads;
    tulo::PluginBufferMidiOutputPort port { pads.pads };
    port.prepare (26040.0, 512);
    tulo::MidiClockSender sender { port };
    sender.setEnabled (true);

    const auto ratio = 48000.0 / 26040.0;
    const auto delay = 21;
    const auto q = 120.0 / 60.0 / 26040.0;
    auto position = 0.0;
    long long engineStart = 0, hostStart = 0;
    std::vector<long long> hostTimes;
    juce::MidiBuffer out;
    out.ensureSize (4096);
    for (int block = 0; block < 200; ++block)
    {
        const auto n = 128;
        // Taking the difference of two rounded totals keeps the host in step: a block is 235.94
        // host samples, so most get 236 and the tenth gets 235. A fixed 236 would be 11 samples
        // ahead after 200 blocks.
        const auto hostSamples = (int) std::lround ((engineStart + n) * ratio) - (int) std::lround (engineStart * ratio);
        port.beginBlock (n);
        sender.emitForBlock ({ true, position, 120.0, 4, 4 }, n, 26040.0);
        // Without this, events of earlier blocks would be collected again under a later hostStart.
        out.clear();
        port.fillHostBuffer (out, { true, ratio, 0, hostSamples, delay });
        for (const auto event : out)
            if (event.data[0] == 0xf8)
                hostTimes.push_back (hostStart + event.samplePosition);
        position += n * q;
        engineStart += n;
        hostStart += hostSamples;
    }

    ASSERT_GT (hostTimes.size(), 20u);
    // 542.5 engine samples are 1000 host samples, so pulse i is due at 21 + 1000 * i.
    for (size_t i = 0; i < hostTimes.size(); ++i)
        EXPECT_NEAR ((double) hostTimes[i], delay + ratio * (double) i * 542.5, 2.0) << "pulse " << i;
}
} // namespace
