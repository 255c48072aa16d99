/*
 * Drives the assign controller from selecting a control to the text the user is shown. In plain
 * assign mode a selected control waits for a MIDI message, which becomes its binding; with a macro
 * waiting, the selected control goes to the macro mapper instead. After a successful mapping the
 * controller stays in a closing phase, which ends from a timed check and restores the earlier
 * mode. Tests of that phase therefore have to pump the message loop, and they use a replaceable
 * pointer test to decide when it may end.
 */
#include "edit/MidiAssignController.h"

#include "edit/MidiAssignFixture.h"
#include "support/MessagePump.h"
#include "support/OnScreenDeadline.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using namespace tulo;
using namespace tulo::test;

TEST (MidiAssign, ATappedControlLearnsAndTheResultNamesMessageAndPort)
{
    AssignFixture f;
    f.assign.setAssignMode (true);
    ASSERT_TRUE (f.assign.selectTarget (f.cutoff()));
    EXPECT_TRUE (f.assign.isLearningTarget (f.cutoff()));
    f.session.learnMessage (1, MessageClass::controlChange, 21);
    EXPECT_EQ (f.heard.lastText(), "Cutoff Knob <- CC 21 (Slot 1)");
    EXPECT_TRUE (f.heard.results.back().second);

    // The provider knows port 1 alone. For other ports its empty answer falls back to the built-in
    // label, so port 3 reads "Slot 3", while port 0 reads "Host".
    f.assign.setPortLabelProvider ([] (int port)
                                   { return port == 1 ? juce::String ("My Keys") : juce::String(); });
    ASSERT_TRUE (f.assign.selectTarget (f.cutoff()));
    f.session.learnMessage (1, MessageClass::controlChange, 22);
    EXPECT_EQ (f.heard.lastText(), "Cutoff Knob <- CC 22 (My Keys)");
    EXPECT_EQ (f.assign.portLabel (0), "Host");
    EXPECT_EQ (f.assign.portLabel (3), "Slot 3");
}

TEST (MidiAssign, AConflictMovesTheBindingAndSaysWhereFrom)
{
    AssignFixture f;
    f.session.addControl ("level", "Pad 1 Level");
    ControlDescriptor master;
    master.address = ControlAddress::makeNamed ("master", "stripFader");
    master.name = "Master Volume";
    master.kind = ControlKind::continuous;
    master.getValue = []
    { return 0.0f; };
    master.setValue = [] (float) {};
    f.session.registry.registerControl (master);
    // CC 21 on port 1 belongs to Master Volume before the learn, so learning the same message for
    // Pad 1 Level has to take it away. The value callbacks above are stubs, as this test looks at
    // bindings and not at values.
    f.session.bindCc (1, 1, 21, f.session.registry.idForAddress (master.address));

    f.assign.setAssignMode (true);
    ASSERT_TRUE (f.assign.selectTarget (ControlAddress::makeNamed ("test", "level")));
    f.session.learnMessage (1, MessageClass::controlChange, 21);
    EXPECT_EQ (f.heard.lastText(), "Pad 1 Level <- CC 21 (Slot 1), moved from Master Volume");
    EXPECT_EQ (f.assign.describeBindings (master.address), "unbound");
    EXPECT_FALSE (f.assign.hasBindings (master.address));

    // The moved-from label is used once.
    ASSERT_TRUE (f.assign.selectTarget (f.cutoff()));
    // CC 40 is free, so a "moved from" in this text could come only from the learn before.
    f.session.learnMessage (1, MessageClass::controlChange, 40);
    EXPECT_EQ (f.heard.lastText(), "Cutoff Knob <- CC 40 (Slot 1)");
}

TEST (MidiAssign, BindingSummariesAndMessageNames)
{
    AssignFixture f;
    const auto handle = f.session.registry.idForAddress (f.cutoff());
    EXPECT_EQ (f.assign.describeBindings (f.cutoff()), "unbound");
    f.session.bindCc (1, 1, 21, handle);
    // The note is bound after the CC yet leads the summary. "36 +1" is the note number followed by
    // the count of further bindings.
    f.session.router.setBinding (MessageClass::note, 1, 36, { handle, 4, 0, 0, 1 }, 1);
    EXPECT_EQ (f.assign.describeBindings (f.cutoff()), "36 +1") << "notes come first";

    // Program, pressure and pitch bend ignore the number 36 that each message carries. The cast 7
    // lies outside the named classes and must give "?" rather than fail.
    const std::vector<std::pair<MessageClass, juce::String>> names {
        { MessageClass::note, "36" },
        { MessageClass::controlChange, "CC 36" },
        { MessageClass::programChange, "Program" },
        { MessageClass::channelPressure, "Pressure" },
        { MessageClass::pitchBend, "Pitch Bend" },
        { static_cast<MessageClass> (7), "?" },
    };
    for (const auto& [cls, name] : names)
    {
        LearnMessage m;
        m.messageClass = static_cast<std::uint8_t> (cls);
        m.number = 36;
        EXPECT_EQ (MidiAssignController::messageClassName (m), name);
    }

    ASSERT_TRUE (f.assign.clearBindingsOf (f.cutoff()));
    EXPECT_EQ (f.assign.describeBindings (f.cutoff()), "unbound");
    // Clearing a control with two bindings records two undo steps, one for each.
    EXPECT_EQ (f.session.undoNames(), juce::StringArray ("Clear MIDI Binding", "Clear MIDI Binding"));
}

TEST (MidiAssign, AMacroMapsTheTappedControlAndTheModeReturnsAfterTheClose)
{
    AssignFixture f;
    f.mapMacrosThroughFake();
    f.assign.setPointerHeldTest ([]
                                 { return false; });
    // Slot 65 is refused without side effects. A macro slot of 0 means that no macro is waiting.
    f.assign.beginMacroAssign (65);
    EXPECT_EQ (f.assign.getMacroSlot(), 0);
    EXPECT_FALSE (f.assign.isAssignMode());

    f.assign.beginMacroAssign (3);
    EXPECT_TRUE (f.assign.isAssignMode());
    EXPECT_EQ (f.assign.getMacroSlot(), 3);
    // The fake slots accept just "swing" from "app", so "bank" is turned down. The macro keeps
    // waiting and the user can tap another control.
    EXPECT_FALSE (f.assign.selectTarget (ControlAddress::makeNamed ("app", "bank"))) << "no macro target: nothing shown";
    EXPECT_TRUE (f.heard.results.empty());
    EXPECT_EQ (f.assign.getMacroSlot(), 3);

    // Makes the fake report that macro 5 already holds the target, which is where "(was Macro 5)"
    // comes from.
    f.slots.holding = 5;
    ASSERT_TRUE (f.assign.selectTarget (f.cutoff()));
    EXPECT_EQ (f.mapped, (std::vector<std::pair<int, juce::String>> { { 3, "test/cutoff" } }));
    EXPECT_EQ (f.heard.lastText(), "Macro 3 <- Cutoff Knob (was Macro 5)");
    EXPECT_TRUE (f.assign.isClosing());
    // The slot is released as soon as the mapping succeeds, while the closing phase is still
    // running.
    EXPECT_EQ (f.assign.getMacroSlot(), 0);
    // The tap returns true although nothing is done with it; the unchanged size of the mapped list
    // shows that the mapper was not called again.
    EXPECT_TRUE (f.assign.selectTarget (f.cutoff())) << "taps while closing are ignored";
    EXPECT_EQ (f.mapped.size(), 1u);

    ASSERT_TRUE (pumpUntil ([&]
                            { return ! f.assign.isClosing(); },
                            3000));
    EXPECT_FALSE (f.assign.isAssignMode()) << "back to the mode before the macro";
}

TEST (MidiAssign, AMacroWithoutMapperOrWithAFailingOneSaysMapFailed)
{
    AssignFixture f;
    // No mapper is set yet, so selecting reports a failure to the listener while the call itself
    // still returns true.
    f.assign.beginMacroAssign (3);
    ASSERT_TRUE (f.assign.selectTarget (f.cutoff()));
    EXPECT_EQ (f.heard.lastText(), "Macro 3: map failed");
    EXPECT_FALSE (f.heard.results.back().second);

    f.mapMacrosThroughFake (false);
    // A failure leaves the macro waiting, so the second attempt needs no new beginMacroAssign.
    ASSERT_TRUE (f.assign.selectTarget (f.cutoff()));
    EXPECT_EQ (f.heard.results.size(), 2u);
    EXPECT_EQ (f.heard.lastText(), "Macro 3: map failed");
    EXPECT_EQ (f.assign.getMacroSlot(), 3);

    EXPECT_FALSE (f.assign.clearBindingsOf (f.cutoff())) << "refused while a macro waits";
    // Ends the wait without mapping and returns to the mode before the macro, which was off.
    f.assign.flushPending();
    EXPECT_EQ (f.assign.getMacroSlot(), 0);
    EXPECT_FALSE (f.assign.isAssignMode());
}

TEST (MidiAssign, AHeldPointerKeepsTheBannerUntilReleased)
{
    // The controller asks whether the pointer is held once a check: counted here, the checks
    // say when it closes whatever a loaded machine does to its timer.
    AssignFixture f;
    f.mapMacrosThroughFake();
    auto held = true;
    auto checks = 0;
    // Captured by reference, so the test can release the pointer later and watch the count while
    // the controller keeps the same callback.
    f.assign.setPointerHeldTest ([&held, &checks]
                                 {
                                     ++checks;
                                     return held; });
    f.assign.setAssignMode (true);
    f.assign.beginMacroAssign (2);
    ASSERT_TRUE (f.assign.selectTarget (f.cutoff()));

    ASSERT_TRUE (pumpUntil ([&checks]
                            { return checks >= 2; },
                            onScreenDeadlineMs));
    EXPECT_TRUE (f.assign.isClosing()) << "held through two checks: the banner stays";
    held = false;
    // No messages are pumped between the release and this copy, so a timed check cannot slip in
    // between and the count below can be exact.
    const auto checksWhileHeld = checks;
    ASSERT_TRUE (pumpUntil ([&]
                            { return ! f.assign.isClosing(); },
                            onScreenDeadlineMs));
    EXPECT_EQ (checks, checksWhileHeld + 1) << "closes at the first check after release";
    EXPECT_TRUE (f.assign.isAssignMode()) << "assign mode was on before the macro";
}

TEST (MidiAssign, AHeldPointerKeepsTheBannerAtMostFiveSeconds)
{
    AssignFixture f;
    f.mapMacrosThroughFake();
    std::vector<double> checkedAt;
    f.assign.setPointerHeldTest ([&checkedAt]
                                 {
                                     checkedAt.push_back (juce::Time::getMillisecondCounterHiRes());
                                     return true; });
    f.assign.beginMacroAssign (2);
    // The controller starts its limit somewhere between these two readings. The lower bound is
    // measured from the earlier one and the upper bound from the later. With readings of 100 and
    // 103 ms, a check that leaves the banner up must fall before 103 plus the limit, however slow
    // the machine was.
    const auto mapped = juce::Time::getMillisecondCounterHiRes();
    ASSERT_TRUE (f.assign.selectTarget (f.cutoff()));
    const auto mappedBy = juce::Time::getMillisecondCounterHiRes();
    ASSERT_TRUE (pumpUntil ([&]
                            { return ! f.assign.isClosing(); },
                            static_cast<int> (MidiAssignController::holdLimitMs) + onScreenDeadlineMs));
    const auto shown = juce::Time::getMillisecondCounterHiRes() - mapped;
    EXPECT_GE (shown, MidiAssignController::holdLimitMs);
    // Each check but the last found the limit still ahead: the first one past it closed it.
    ASSERT_FALSE (checkedAt.empty());
    // The last entry is the check that closed the banner and may lie past the limit. The assertion
    // before it matters because pop_back on an empty vector is undefined.
    checkedAt.pop_back();
    for (const auto at : checkedAt)
        EXPECT_LT (at, mappedBy + MidiAssignController::holdLimitMs) << "a check past the limit left the banner up";
}

TEST (MidiAssign, ACloseAfterTheControllerIsGoneDoesNothing)
{
    // Held by pointer so that the fixture can be destroyed in mid-test, while the close is still
    // due. Pumping afterwards gives a leftover callback the chance to run; if it touched the dead
    // controller, the test could crash before its last line.
    auto f = std::make_unique<AssignFixture>();
    f->mapMacrosThroughFake();
    f->assign.setPointerHeldTest ([]
                                  { return false; });
    f->assign.beginMacroAssign (4);
    ASSERT_TRUE (f->assign.selectTarget (f->cutoff()));
    f.reset();
    pumpFor (600);
    SUCCEED();
}
} // namespace
