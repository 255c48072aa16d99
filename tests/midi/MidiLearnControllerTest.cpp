/*
 * Drives MIDI learn from incoming messages to a stored binding. LearnFixture puts the learn
 * controller in the engine's path as its sink, so a message is either consumed for learning or
 * passed on to the bindings already in the router. A test calls beginLearn with a target address,
 * sends messages, then looks at the recorded commits and conflicts, the state and the values
 * written to the controls. Commits are written to the router by the fixture's callback, so a later
 * message or a second learn in the same test meets the new binding.
 */
#include "midi/MidiLearnController.h"
#include "midi/BindingTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace tulo;
using namespace tulo::test;

/** Learn wired in as the processor does: the engine's sink, commits stored in the router. */
struct LearnFixture : BindingFixture
{
    LearnFixture()
    {
        engine.learnSink = &learn;
        // The commit is recorded and its new entry stored. Other bindings of the same target stay
        // in the router, even when the commit has removeOthers set.
        learn.onCommit = [this] (const MidiLearnController::LearnCommit& c)
        {
            commits.push_back (c);
            router.setBinding (static_cast<MessageClass> (c.message.messageClass), c.message.channel, c.message.number,
                               c.newEntry, c.message.port);
        };
        learn.onConflict = [this] (const MidiLearnController::LearnConflict& c)
        { conflicts.push_back (c); };
        // The range 0 to 127 makes an absolute controller value arrive unchanged: 100 is written
        // as 100.0.
        knob = addControl ("knob", ControlKind::continuous, 0.0f, 127.0f, 0.0f);
    }

    static ControlAddress address (const char* key) { return ControlAddress::makeNamed ("test", key); }

    MidiLearnController learn { router, registry };
    std::vector<MidiLearnController::LearnCommit> commits;
    std::vector<MidiLearnController::LearnConflict> conflicts;
    ControlAddressId knob = 0;
};

// Small steps around a centre suggest an endless encoder, and a single message may not settle it.
// The rows cover both relative encodings, a steady climb that only looks relative at first, and
// values that decide at once.
TEST (MidiLearn, KnobValuesDecideBetweenRelativeAndAbsolute)
{
    struct Case
    {
        std::vector<int> values;
        size_t committedAfter; // messages until the commit
        BindingMode mode;
        RelativeEncoding encoding;
    };
    // 65 is one step above a centre of 64. In two's complement 1 is +1 and 127 is -1. The climb
    // from 5 to 9 takes five messages to be ruled absolute, 1 followed by 30 takes two, and 40 or
    // 0 needs one. Absolute rows keep twosComplement in the encoding field.
    const Case cases[] = {
        { { 65, 65 }, 2, BindingMode::relative, RelativeEncoding::binaryOffset },
        { { 1, 127 }, 2, BindingMode::relative, RelativeEncoding::twosComplement },
        { { 1, 1 }, 2, BindingMode::relative, RelativeEncoding::twosComplement },
        { { 5, 6, 7, 8, 9 }, 5, BindingMode::absolute7Bit, RelativeEncoding::twosComplement },
        { { 40 }, 1, BindingMode::absolute7Bit, RelativeEncoding::twosComplement },
        { { 0 }, 1, BindingMode::absolute7Bit, RelativeEncoding::twosComplement },
        { { 1, 30 }, 2, BindingMode::absolute7Bit, RelativeEncoding::twosComplement },
    };
    for (const auto& c : cases)
    {
        LearnFixture f;
        ASSERT_TRUE (f.learn.beginLearn (LearnFixture::address ("knob")));
        for (size_t i = 0; i < c.values.size(); ++i)
        {
            // Checked before each message goes in, so the commit must come with the last value and
            // not earlier.
            EXPECT_EQ (f.commits.size(), 0u) << "value " << i;
            f.cc (20, c.values[i]);
        }
        ASSERT_EQ (f.commits.size(), 1u) << c.values.size();
        const auto& commit = f.commits[0];
        EXPECT_EQ (commit.newEntry.mode, static_cast<std::uint8_t> (c.mode));
        EXPECT_EQ (commit.newEntry.encoding, static_cast<std::uint8_t> (c.encoding));
        EXPECT_EQ (commit.newEntry.handle, f.knob);
        EXPECT_EQ (commit.message.value, c.values[0]); // learnt from the first message
        EXPECT_TRUE (commit.removeOthers);
        EXPECT_EQ (f.learn.getState(), MidiLearnController::State::idle);
        // Learning consumed every message: the new binding moved nothing yet.
        EXPECT_TRUE (f.control ("knob").writes.empty());
    }
}

// A value of 2 leaves the kind of knob open. A message from a different controller closes the
// question with absolute7Bit for the first one, instead of mixing the two into one detection.
TEST (MidiLearn, AnotherControllerEndsADetectionAndPassesOn)
{
    LearnFixture f;
    f.bind (MessageClass::controlChange, 1, 21, f.knob, BindingMode::absolute7Bit);
    f.learn.beginLearn (LearnFixture::address ("knob"));
    f.cc (20, 2);
    EXPECT_TRUE (f.commits.empty());
    f.cc (21, 100);
    ASSERT_EQ (f.commits.size(), 1u);
    EXPECT_EQ (f.commits[0].message.number, 20);
    EXPECT_EQ (f.commits[0].newEntry.mode, static_cast<std::uint8_t> (BindingMode::absolute7Bit));
    // CC 21 was not learnt but reached its own binding.
    EXPECT_EQ (f.control ("knob").writes, std::vector<float> { 100.0f });
}

TEST (MidiLearn, NoteOffsPassAndKindsPickTheMode)
{
    struct Case
    {
        ControlKind kind;
        BindingMode mode;
    };
    for (const auto& c : { Case { ControlKind::momentary, BindingMode::momentary }, Case { ControlKind::trigger, BindingMode::trigger },
                           Case { ControlKind::toggle, BindingMode::toggle } })
    {
        LearnFixture f;
        f.addControl ("button", c.kind, 0.0f, 1.0f, 0.0f);
        f.learn.beginLearn (LearnFixture::address ("button"));
        // A note-off, such as the release of a key held down when learning began, must not be
        // taken as the choice. It neither commits nor ends learning.
        f.send ({ { 0x80, 36, 0 } });
        EXPECT_TRUE (f.commits.empty());
        EXPECT_EQ (f.learn.getState(), MidiLearnController::State::learning);
        // A note-on commits straight away. The control's kind alone picks the mode, so no further
        // messages are needed.
        f.send ({ { 0x90, 36, 100 } });
        ASSERT_EQ (f.commits.size(), 1u);
        EXPECT_EQ (f.commits[0].newEntry.mode, static_cast<std::uint8_t> (c.mode));
        EXPECT_EQ (f.commits[0].message.messageClass, static_cast<std::uint8_t> (MessageClass::note));
    }
}

TEST (MidiLearn, ABoundMessageConflictsUntilAccepted)
{
    LearnFixture f;
    const auto level = f.addControl ("level", ControlKind::continuous, 0.0f, 1.0f, 0.0f);
    f.bind (MessageClass::controlChange, 1, 7, level, BindingMode::absolute7Bit);
    f.learn.beginLearn (LearnFixture::address ("knob"));
    // 100 is plainly absolute, so the detection ends with this one message and the conflict is
    // reported at once.
    f.cc (7, 100);
    ASSERT_EQ (f.conflicts.size(), 1u);
    EXPECT_TRUE (f.commits.empty());
    EXPECT_EQ (f.conflicts[0].existingTarget, LearnFixture::address ("level"));
    EXPECT_EQ (f.conflicts[0].newTarget, LearnFixture::address ("knob"));
    EXPECT_EQ (f.learn.getState(), MidiLearnController::State::conflictPending);
    // Reporting a conflict changes nothing in the router: level keeps CC 7 until the answer comes.
    EXPECT_EQ (f.router.snapshot().binding (MessageClass::controlChange, 1, 7, 0).handle, level);

    // While the question is open, messages act as usual.
    f.cc (7, 127);
    EXPECT_FLOAT_EQ (f.control ("level").value, 1.0f);

    ASSERT_TRUE (f.learn.acceptConflict());
    ASSERT_EQ (f.commits.size(), 1u);
    EXPECT_EQ (f.router.snapshot().binding (MessageClass::controlChange, 1, 7, 0).handle, f.knob);
    EXPECT_EQ (f.commits[0].previousEntry.handle, level);
    // The first accept used up the pending conflict, so a second one has nothing to accept and
    // returns false.
    EXPECT_FALSE (f.learn.acceptConflict());

    // Relearning what already drives the target commits without a question.
    f.learn.beginLearn (LearnFixture::address ("knob"));
    f.cc (7, 90);
    EXPECT_EQ (f.commits.size(), 2u);
    EXPECT_EQ (f.conflicts.size(), 1u);
    // The test gives knob no binding but CC 7, which the accepted conflict stored.
    EXPECT_EQ (f.commits[1].otherBindings.size(), 1u);
}

TEST (MidiLearn, TouchNoteBindsTheCompanionAndLearningGoesOn)
{
    LearnFixture f;
    f.addControl ("jogTouch", ControlKind::momentary, 0.0f, 1.0f, 0.0f);
    ControlDescriptor jog;
    // Built by hand rather than through addControl, to set acceptsRelative and a companion target.
    // The companion "jogTouch" is registered on its own above.
    jog.address = LearnFixture::address ("jog");
    jog.kind = ControlKind::continuous;
    jog.acceptsRelative = true;
    jog.companionTarget = LearnFixture::address ("jogTouch");
    jog.setValue = [] (float) {};
    jog.getValue = []
    { return 0.0f; };
    f.registry.registerControl (jog);

    f.learn.beginLearn (jog.address);
    f.send ({ { 0x90, 60, 127 } });
    ASSERT_EQ (f.commits.size(), 1u);
    // The note goes to the companion, not to the jog being learnt. Learning stays open because the
    // jog itself still has no controller.
    EXPECT_EQ (f.commits[0].target, LearnFixture::address ("jogTouch"));
    EXPECT_EQ (f.commits[0].newEntry.mode, static_cast<std::uint8_t> (BindingMode::momentary));
    EXPECT_EQ (f.learn.getState(), MidiLearnController::State::learning);

    // One 65 is enough here, whereas the knob in the first test needed two: this target declares
    // that it accepts relative movement.
    f.cc (16, 65);
    ASSERT_EQ (f.commits.size(), 2u);
    EXPECT_EQ (f.commits[1].target, jog.address);
    EXPECT_EQ (f.commits[1].newEntry.mode, static_cast<std::uint8_t> (BindingMode::relative));
    EXPECT_EQ (f.commits[1].newEntry.encoding, static_cast<std::uint8_t> (RelativeEncoding::binaryOffset));
}

TEST (MidiLearn, UnknownTargetCancelsAndPassesTheMessage)
{
    LearnFixture f;
    // An empty address is refused at once and the state stays idle.
    EXPECT_FALSE (f.learn.beginLearn ({}));
    EXPECT_EQ (f.learn.getState(), MidiLearnController::State::idle);
    f.bind (MessageClass::controlChange, 1, 30, f.knob, BindingMode::absolute7Bit);
    // An address that is not registered is accepted at this point. It is found missing when the
    // first message arrives, which ends learning and lets that message through to its own binding.
    ASSERT_TRUE (f.learn.beginLearn (LearnFixture::address ("missing")));
    f.cc (30, 40);
    EXPECT_EQ (f.learn.getState(), MidiLearnController::State::idle);
    EXPECT_TRUE (f.commits.empty());
    EXPECT_EQ (f.control ("knob").writes, std::vector<float> { 40.0f });
}
} // namespace
