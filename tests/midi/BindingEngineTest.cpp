/*
 * Drives the binding engine from end to end: raw MIDI bytes go through the router into the
 * engine's timer callback, and the tests then look at the value written to a held control and at
 * the log of applied values. BindingFixture joins the parts, and its `send` does both halves, so a
 * test binds first, sends next and checks last. Time stands still unless a test moves `nowMs`,
 * which is how the 14-bit pairing and soft takeover cases get past their time limits.
 */
#include "midi/BindingTestSupport.h"
#include "midi/MidiLearnSink.h"

#include <gtest/gtest.h>

namespace
{
using namespace tulo;
using namespace tulo::test;

using Bytes = std::vector<std::uint8_t>;

TEST (BindingEngine, AbsoluteValuesFromControllersAndPitchBend)
{
    struct Case
    {
        MessageClass cls;
        int number;
        std::uint8_t flags;
        Bytes message;
        float expected;
    };
    // Seven-bit values are divided by 127 and pitch bend by 16383. Bend bytes come low half first,
    // so 0x00, 0x40 is 64 * 128 = 8192. With the invert flag, 64 becomes 127 - 64 = 63.
    const Case cases[] = {
        { MessageClass::controlChange, 7, 0, { 0xB0, 7, 64 }, 64.0f / 127.0f },
        { MessageClass::controlChange, 7, BindingEntry::invert, { 0xB0, 7, 64 }, 63.0f / 127.0f },
        { MessageClass::controlChange, 7, 0, { 0xB0, 7, 127 }, 1.0f },
        { MessageClass::pitchBend, 0, 0, { 0xE0, 0x7F, 0x7F }, 1.0f },
        { MessageClass::pitchBend, 0, 0, { 0xE0, 0x00, 0x40 }, 8192.0f / 16383.0f },
        { MessageClass::channelPressure, 0, 0, { 0xD0, 127 }, 1.0f },
    };
    for (const auto& c : cases)
    {
        // A new fixture for each row keeps bindings and values of the row before out of this one,
        // so `applied` must hold exactly one entry.
        BindingFixture f;
        const auto id = f.addControl ("level", ControlKind::continuous, 0.0f, 1.0f, 0.5f);
        f.bind (c.cls, 1, c.number, id, BindingMode::absolute7Bit, c.flags);
        f.send ({ c.message });
        EXPECT_FLOAT_EQ (f.control ("level").value, c.expected) << (int) c.message[0] << " " << (int) c.message[1];
        ASSERT_EQ (f.applied.size(), 1u);
        EXPECT_EQ (f.applied[0].first, id);
    }
}

TEST (BindingEngine, NoteOffDoesNotMoveAnAbsoluteBinding)
{
    BindingFixture f;
    const auto id = f.addControl ("level", ControlKind::continuous, 0.0f, 1.0f, 0.5f);
    f.bind (MessageClass::note, 1, 36, id, BindingMode::absolute7Bit);
    // MIDI treats a note-on with velocity 0 as a note-off, so both messages are releases. The
    // release velocity of 100 must not be taken for a value either.
    f.send ({ { 0x80, 36, 100 }, { 0x90, 36, 0 } });
    EXPECT_TRUE (f.control ("level").writes.empty());
    f.send ({ { 0x90, 36, 127 } });
    EXPECT_FLOAT_EQ (f.control ("level").value, 1.0f);
}

struct FourteenBit : ::testing::Test
{
    // Binds two controllers to one control as the halves of a 14-bit value. MIDI places the low
    // half of controller n at n + 32, hence 1 and 33.
    FourteenBit()
    {
        id = f.addControl ("level", ControlKind::continuous, 0.0f, 1.0f, 0.0f);
        f.bind (MessageClass::controlChange, 1, 1, id, BindingMode::absolute14Bit);
        f.bind (MessageClass::controlChange, 1, 33, id, BindingMode::absolute14Bit, BindingEntry::isLsbHalf);
    }
    float value() { return f.control ("level").value; }

    BindingFixture f;
    ControlAddressId id = 0;
};

TEST_F (FourteenBit, HighByteMovesAtOnceAndALowByteInTimeRefines)
{
    // The high byte is applied at once as a plain 7-bit value, so the control does not wait for a
    // low byte that may not come.
    f.cc (1, 64);
    EXPECT_FLOAT_EQ (value(), 64.0f / 127.0f);
    f.nowMs += 200.0;
    // Still in time after 200 ms, the low byte completes the pair: 64 * 128 + 0 = 8192 of 16383,
    // about 0.50003, where the high byte alone gave 64 / 127, about 0.50394.
    f.cc (33, 0);
    EXPECT_FLOAT_EQ (value(), 8192.0f / 16383.0f);
    // The pair is used up: a second low byte has nothing to pair with.
    f.cc (33, 100);
    EXPECT_FLOAT_EQ (value(), 8192.0f / 16383.0f);
}

TEST_F (FourteenBit, LateOrUnpairedLowBytesDoNothing)
{
    f.cc (33, 5);
    EXPECT_FLOAT_EQ (value(), 0.0f);

    f.cc (1, 64);
    // 260 ms is too long for the pair, so the low byte is dropped and the coarse 64 / 127 stands.
    f.nowMs += 260.0;
    f.cc (33, 0);
    EXPECT_FLOAT_EQ (value(), 64.0f / 127.0f);
}

TEST_F (FourteenBit, LowByteOfASevenBitPartnerDoesNothing)
{
    // Takes the place of the 14-bit entry from the constructor, while controller 33 stays marked
    // as a low half whose partner now has seven bits.
    f.bind (MessageClass::controlChange, 1, 1, id, BindingMode::absolute7Bit);
    // A high byte sent while the pair was 14-bit leaves a pending half behind.
    f.bind (MessageClass::controlChange, 1, 2, id, BindingMode::absolute14Bit);
    f.bind (MessageClass::controlChange, 1, 34, id, BindingMode::absolute14Bit, BindingEntry::isLsbHalf);
    f.cc (2, 64);
    // The clock has not moved since the high byte, so it is the partner's changed mode, not the
    // time limit, that must keep controller 34 from writing.
    f.bind (MessageClass::controlChange, 1, 2, id, BindingMode::absolute7Bit);
    const auto before = value();
    f.cc (34, 0);
    EXPECT_FLOAT_EQ (value(), before);
    f.cc (1, 64);
    f.cc (33, 0);
    EXPECT_FLOAT_EQ (value(), 64.0f / 127.0f);
}

TEST (BindingEngine, RelativeEncodingsStepAndClamp)
{
    struct Case
    {
        RelativeEncoding encoding;
        int message;
        float start;
        float expected;
    };
    // Rows sit around the rest point of each encoding. Two's complement reads 127 as -1,
    // sign-magnitude takes bit 6 as the sign so 65 is -1, and binary offset subtracts 64 so 63 is
    // -1. The row starting at 127 checks the clamp at the top of the range.
    const Case cases[] = {
        { RelativeEncoding::twosComplement, 1, 10, 11 },
        { RelativeEncoding::twosComplement, 127, 10, 9 },
        { RelativeEncoding::twosComplement, 64, 10, 10 },
        { RelativeEncoding::twosComplement, 0, 10, 10 },
        { RelativeEncoding::twosComplement, 1, 127, 127 },
        { RelativeEncoding::signMagnitude, 65, 10, 9 },
        { RelativeEncoding::signMagnitude, 1, 10, 11 },
        { RelativeEncoding::signMagnitude, 64, 10, 10 },
        { RelativeEncoding::signMagnitude, 0, 10, 10 },
        { RelativeEncoding::binaryOffset, 65, 10, 11 },
        { RelativeEncoding::binaryOffset, 63, 10, 9 },
        { RelativeEncoding::binaryOffset, 64, 10, 10 },
    };
    for (const auto& c : cases)
    {
        BindingFixture f;
        const auto id = f.addControl ("knob", ControlKind::continuous, 0.0f, 127.0f, c.start);
        f.bind (MessageClass::controlChange, 1, 20, id, BindingMode::relative, 0, static_cast<std::uint8_t> (c.encoding));
        f.cc (20, c.message);
        EXPECT_FLOAT_EQ (f.control ("knob").value, c.expected) << (int) c.encoding << " " << c.message;
        // A relative move writes the control but is not reported through `onValueApplied`, unlike
        // the absolute moves tested above.
        EXPECT_TRUE (f.applied.empty());
    }

    // A stepped control moves one step per tick of the encoder; inverted, the other way.
    BindingFixture f;
    // 33 steps from -16 to 16 lie 32 / 32 = 1 apart, so three ticks with the invert flag move the
    // control from 0 to -3.
    const auto id = f.addControl ("pitch", ControlKind::continuous, -16.0f, 16.0f, 0.0f, 33);
    f.bind (MessageClass::controlChange, 1, 20, id, BindingMode::relative, BindingEntry::invert, 0);
    f.cc (20, 3);
    EXPECT_FLOAT_EQ (f.control ("pitch").value, -3.0f);

    // An unknown encoding does nothing.
    f.bind (MessageClass::controlChange, 1, 21, id, BindingMode::relative, 0, 7);
    f.cc (21, 3);
    EXPECT_FLOAT_EQ (f.control ("pitch").value, -3.0f);
}

TEST (BindingEngine, TogglesOnPressesOnly)
{
    BindingFixture f;
    const auto id = f.addControl ("run", ControlKind::toggle, 0.0f, 1.0f, 0.0f);
    f.bind (MessageClass::note, 1, 40, id, BindingMode::toggle);
    f.bind (MessageClass::controlChange, 1, 80, id, BindingMode::toggle);

    f.send ({ { 0x90, 40, 100 } });
    EXPECT_FLOAT_EQ (f.control ("run").value, 1.0f);
    f.send ({ { 0x80, 40, 0 } });
    EXPECT_FLOAT_EQ (f.control ("run").value, 1.0f);
    f.cc (80, 0);
    EXPECT_FLOAT_EQ (f.control ("run").value, 1.0f);
    // A value as low as 5 is a press, so the toggle flips back. There is no threshold at half
    // range; zero is the release.
    f.cc (80, 5);
    EXPECT_FLOAT_EQ (f.control ("run").value, 0.0f);
    ASSERT_EQ (f.applied.size(), 2u);
    EXPECT_FLOAT_EQ (f.applied[1].second, 0.0f);
}

TEST (BindingEngine, MomentaryPressesAtVelocityAndReleasesToMinimum)
{
    BindingFixture f;
    const auto id = f.addControl ("pad", ControlKind::momentary, 0.2f, 1.0f, 0.2f, 0, true);
    f.bind (MessageClass::note, 1, 36, id, BindingMode::momentary);
    f.send ({ { 0x90, 36, 64 } });
    // Velocity is spread over the control's own range, starting at its minimum: 0.2 + 0.8 * 64 /
    // 127 is about 0.603. The velocity of the release that follows has no effect.
    EXPECT_FLOAT_EQ (f.control ("pad").value, 0.2f + 0.8f * 64.0f / 127.0f);
    f.send ({ { 0x80, 36, 64 } });
    EXPECT_FLOAT_EQ (f.control ("pad").value, 0.2f);
}

TEST (BindingEngine, TriggerFiresOnEveryProgramButZero)
{
    for (const auto reset : { false, true })
    {
        BindingFixture f;
        const auto id = f.addControl ("fire", ControlKind::trigger, 0.0f, 1.0f, 0.5f, 0, false, reset);
        f.bind (MessageClass::programChange, 1, 0, id, BindingMode::trigger);
        // The binding was made under number 0, yet program 5 reaches it: the program number acts
        // as the value, not as part of the lookup. It writes the full 1.0, not a scaled 5.
        f.send ({ { 0xC0, 5 } });
        EXPECT_EQ (f.control ("fire").writes, std::vector<float> { 1.0f });
        f.send ({ { 0xC0, 0 } });
        // Program 0 counts as a release. It writes the minimum when the control asks for a reset
        // on release, and otherwise adds nothing to the log.
        EXPECT_EQ (f.control ("fire").writes, reset ? (std::vector<float> { 1.0f, 0.0f }) : std::vector<float> { 1.0f });
    }
}

TEST (BindingEngine, SoftTakeoverWaitsForTheFaderToCrossTheControl)
{
    BindingFixture f;
    const auto id = f.addControl ("fader", ControlKind::continuous, 0.0f, 127.0f, 50.0f);
    f.bind (MessageClass::controlChange, 1, 7, id, BindingMode::absolute7Bit, BindingEntry::softTakeover);
    auto& fader = f.control ("fader");

    // 20 and 30 both lie below the control's 50, so the fader has not reached it yet.
    f.cc (7, 20);
    f.cc (7, 30);
    EXPECT_FLOAT_EQ (fader.value, 50.0f);
    // Going from 30 to 60 passes 50, which picks the control up. From here on it follows the fader
    // directly.
    f.cc (7, 60);
    EXPECT_FLOAT_EQ (fader.value, 60.0f);
    f.cc (7, 70);
    EXPECT_FLOAT_EQ (fader.value, 70.0f);

    // Once the slot rests, the pick-up is forgotten; the screen moved the control meanwhile.
    f.nowMs += 300.0;
    f.engine.timerCallback();
    // Set on the field itself, so the engine is not told. 65 is then above 10 and has to wait, and
    // the move down to 5 passes 10 and picks the control up again.
    fader.value = 10.0f;
    f.cc (7, 65);
    EXPECT_FLOAT_EQ (fader.value, 10.0f);
    f.cc (7, 5);
    EXPECT_FLOAT_EQ (fader.value, 5.0f);
}

// Keeps a copy of what the engine offers for learning and returns true, which claims the message
// so that its binding does not run.
struct ConsumeAll : MidiLearnSink
{
    bool handleLearnMessage (const LearnMessage& m) override
    {
        seen.push_back (m);
        return true;
    }
    std::vector<LearnMessage> seen;
};

TEST (BindingEngine, LearnConsumedMessagesMoveNothing)
{
    BindingFixture f;
    ConsumeAll sink;
    f.engine.learnSink = &sink;
    const auto id = f.addControl ("level", ControlKind::continuous, 0.0f, 1.0f, 0.5f);
    f.bind (MessageClass::controlChange, 3, 7, id, BindingMode::absolute7Bit);
    // The low four bits of the status byte are the channel counted from 0, so these messages are
    // all on channel 3, where the binding is.
    f.send ({ { 0xB2, 7, 100 }, { 0x92, 36, 90 }, { 0xE2, 1, 2 }, { 0xA2, 36, 5 } });
    EXPECT_TRUE (f.control ("level").writes.empty());
    ASSERT_EQ (sink.seen.size(), 3u); // poly pressure never reaches learn
    EXPECT_EQ (sink.seen[0].channel, 3);
    EXPECT_EQ (sink.seen[0].value, 100);
    EXPECT_TRUE (sink.seen[1].isNoteOn);
    // A note reaches the sink with -1 as its value, not with its velocity of 90.
    EXPECT_EQ (sink.seen[1].value, -1);
    EXPECT_EQ (sink.seen[2].messageClass, static_cast<std::uint8_t> (MessageClass::pitchBend));
    // The count takes in messages that were consumed and also the poly pressure that the sink did
    // not see.
    EXPECT_EQ (f.engine.getHandledCount(), 4u);
}

TEST (BindingEngine, EveryTickReportsEvenWithoutMessages)
{
    BindingFixture f;
    int ticks = 0;
    f.engine.onMessagesHandled = [&]
    { ++ticks; };
    f.engine.timerCallback();
    f.cc (1, 1);
    // One tick comes from the bare timer call and one from inside `cc`. Controller 1 has no
    // binding here, which makes no difference to the report.
    EXPECT_EQ (ticks, 2);
}
} // namespace
