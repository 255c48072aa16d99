/*
 * Checks what the machine view offers its surroundings beyond the panel: LCD colour, MIDI
 * assignment, clock settings, hosted-instrument queries, host tempo and the drop handlers of a pad
 * grid. The calls go in through the view or its face services, and the effect is read from the
 * processor's stores and controllers. Two tests depend on lifetimes: a play head is detached
 * before it goes out of scope, and a grid outlives the view whose services it uses.
 */
#include "ui/machine/MachineViewTestSupport.h"

#include "edit/MidiAssignController.h"
#include "midi/MidiLearnController.h"
#include "ui/face/PadComponent.h"
#include "ui/face/PadGridComponent.h"
#include "ui/machine/MachineFaceServices.h"
#include "ui/mixer/AssignTargets.h"

using namespace tulo;
using namespace tulo::test;

namespace
{
using MachineViewServices = MachineViewFixture;
} // namespace

TEST_F (MachineViewServices, TheLcdTextColourFallsBackToNearBlack)
{
    p().getSettingsStore().set (ids::lcdTextColor, juce::String());
    EXPECT_EQ (view->getFaceServices().lcdTextColour(), juce::Colour (0xff020202));
    p().getSettingsStore().set (ids::lcdTextColor, "ff3366cc");
    EXPECT_EQ (view->getFaceServices().lcdTextColour(), juce::Colour (0xff3366cc));
}

TEST_F (MachineViewServices, AssigningPadMidiCancelsAPendingLearnAndArmsThePad)
{
    auto& assign = p().getMidiAssign();
    auto& learn = p().getMidiLearn();
    ASSERT_FALSE (assign.isAssignMode());
    const auto first = assignTargets::padAssignTarget (&assign, 2, 2);
    const auto wanted = assignTargets::padAssignTarget (&assign, 1, 9);
    ASSERT_TRUE (learn.beginLearn (first)) << "a learn is pending on another pad";

    // One call does three things: it switches assign mode on, drops the learn pending on the other
    // target and starts one for pad 9.
    view->assignPadMidi (9);
    EXPECT_TRUE (assign.isAssignMode());
    EXPECT_EQ (learn.getState(), MidiLearnController::State::learning);
    EXPECT_EQ (learn.getTarget(), wanted);
    EXPECT_TRUE (assign.isLearningTarget (wanted));
    EXPECT_FALSE (assign.isLearningTarget (first));

    view->toggleMidiAssign();
    EXPECT_FALSE (assign.isAssignMode());
    EXPECT_EQ (learn.getState(), MidiLearnController::State::idle) << "leaving assign mode ends the learn";
}

TEST_F (MachineViewServices, ClockSettingsAndInstrumentQueriesReadTheMachine)
{
    view->setClockSyncSource ("external");
    EXPECT_EQ (view->clockSyncSource(), "external");
    EXPECT_EQ (p().getSettingsStore().get (ids::midiClockSyncSource).toString(), "external");
    view->setClockSendEnabled (true);
    EXPECT_TRUE (view->clockSendEnabled());
    view->setClockSendEnabled (false);
    EXPECT_FALSE (view->clockSendEnabled());

    // -1 and 32 lie just outside the pads 0 to 31, while 0 is a real pad without an instrument.
    // The same quiet answer is expected in each case, so callers need no range check of their own.
    for (const auto padIndex : { -1, 0, 32 })
    {
        EXPECT_FALSE (view->isPadInstrumentReady (padIndex)) << padIndex;
        EXPECT_TRUE (view->padInstrumentStatus (padIndex).isEmpty()) << padIndex;
    }
    EXPECT_FALSE (view->onHostedInstrumentDropped (3, "no such plug-in"));
    EXPECT_EQ (view->getFaceServices().sp1200ModeProvider(), engine().getSp1200Mode());
}

TEST_F (MachineViewServices, TheTempoIsExternalWhileTheHostDrivesIt)
{
    render (0.05, false);
    EXPECT_FALSE (view->isTempoExternal());

    FakePlayHead host;
    juce::AudioPlayHead::PositionInfo position;
    position.setBpm (133.0);
    position.setIsPlaying (true);
    position.setPpqPosition (0.0);
    host.position = position;
    p().setPlayHead (&host);
    // The host's position is picked up while a block is rendered, so the tempo turns external only
    // after this call.
    render (0.05, false);
    EXPECT_TRUE (view->isTempoExternal());
    EXPECT_NEAR (view->currentEngineTempo(), 133.0, 1.0e-6);
    // The processor holds a bare pointer to the play head, which must be taken back before `host`
    // is destroyed at the end of the test.
    p().setPlayHead (nullptr);
}

TEST_F (MachineViewServices, ThePadGridsDropsReachTheMachineAndFailSafelyWithoutIt)
{
    // The grid belongs to the test and not to the view, so `pad` and its callbacks are still there
    // after the view is reset.
    PadGridComponent grid (&p().getPadManager(), &p().getSampleLoader(), nullptr);
    view->getFaceServices().installPadGridServices (grid);
    auto* pad = grid.getPad (3);
    ASSERT_NE (pad, nullptr);
    ASSERT_TRUE (pad->onHostedInstrumentDropped != nullptr);
    ASSERT_TRUE (pad->onLibrarySamplesDropped != nullptr);
    EXPECT_FALSE (pad->onHostedInstrumentDropped (3, "no such plug-in"));
    EXPECT_FALSE (pad->onLibrarySamplesDropped (3, {}));

    view.reset();
    EXPECT_FALSE (pad->onHostedInstrumentDropped (3, "no such plug-in")) << "the view is gone: nothing happens";
    // The list has an entry this time, so the refusal comes from the missing view and not from
    // there being nothing to drop.
    EXPECT_FALSE (pad->onLibrarySamplesDropped (3, { 1 }));
}
