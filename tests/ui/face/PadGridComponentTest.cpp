/*
 * Drives the pad grid with fake trigger and activity sources and checks what it sends, selects,
 * lights, repaints and lays out. A press goes from a mouse event, slot call or key call past the
 * optional interceptors to the trigger, and the pad is remembered per slot until the release.
 * Lighting runs the other way: a test changes the fake's counters, and timerCallback, called by
 * hand, picks the change up. The grid is never on a desktop here, so its own timer stays off and
 * each tick is the test's doing.
 */
#include "ui/face/PadGridComponent.h"

#include "engine/interfaces/IPadActivitySource.h"
#include "engine/interfaces/IPadTrigger.h"
#include "state/Identifiers.h"
#include "state/PadManager.h"
#include "support/AllocationCounter.h"
#include "support/MessagePump.h"
#include "ui/face/FaceTestSupport.h"
#include "ui/face/PadMenuTestSupport.h"
#include "ui/face/PhysicalKeys.h"
#include "ui/face/assets/AssetsTestSupport.h"

#include <gtest/gtest.h>

#include <array>

namespace tulo::test
{
namespace
{
    /** Logs the triggers and releases the grid sends. */
    struct FakeTrigger : IPadTrigger
    {
        void triggerPad (int pad, float) override { calls.add ("trigger " + juce::String (pad)); }
        void releasePad (int pad) override { calls.add ("release " + juce::String (pad)); }
        // This and the overrides below only satisfy the interface; a call to one leaves no entry
        // in the log.
        void triggerPadDirect (int, float, float) override {}
        void releasePadDirect (int) override {}
        void pressPad (int, float) override {}
        void liftPad (int) override {}
        void startRepeat (int, float, int) override {}
        void stopRepeat (int) override {}
        void stopAllRepeats() override {}
        void setRepeatRate (double) override {}
        juce::StringArray calls;
    };

    // Public counters that a test changes to play the engine's part. The grid reacts to a rise in
    // starts or live since the last tick, but to the present value of holds.
    struct FakeActivity : IPadActivitySource
    {
        int padStartCount (int pad) const override { return starts[static_cast<size_t> (pad)]; }
        int padHitCount (int pad) const override { return live[static_cast<size_t> (pad)]; }
        int padHoldLevel (int pad) const override { return holds[static_cast<size_t> (pad)]; }
        std::array<int, 32> starts {}, live {}, holds {};
    };

    // Member order matters: the grid is given pointers to pads and trigger, so it is declared last
    // and destroyed first. The assets come before it so that they are loaded when it is built.
    struct GridFixture
    {
        GridFixture() { grid.setSize (640, 110); }

        ScopedMachineAssets assets;
        juce::ValueTree project { ids::projectState };
        PadManager pads { project };
        FakeTrigger trigger;
        PadGridComponent grid { &pads, nullptr, &trigger };
    };
} // namespace

TEST (PadGrid, APressPlaysTheActiveBanksPadAndItsReleaseFollowsIt)
{
    GridFixture f;
    f.grid.getPad (0)->mouseDown (pointerEvent (*f.grid.getPad (0)));
    // Bank B comes while the pad is held: the release still reaches A1.
    f.pads.setActiveBank (1);
    // The component for slot 0 now stands for pad 8, yet the release must go to the pad remembered
    // at the press; otherwise pad 0 would never get its release.
    f.grid.bankSwitched (1);
    EXPECT_EQ (f.grid.getPad (0)->getComponentID(), "pad_0_1");
    f.grid.getPad (0)->mouseUp (pointerEvent (*f.grid.getPad (0)));
    EXPECT_EQ (f.trigger.calls, juce::StringArray ("trigger 0", "release 0"));

    // Bank B starts at pad 8, so slot 2 is pad 10.
    f.grid.pressSlot (2, 1.0f);
    f.grid.releaseSlot (2);
    EXPECT_EQ (f.trigger.calls, juce::StringArray ("trigger 0", "release 0", "trigger 10", "release 10"));
    EXPECT_EQ (f.grid.getHeldPad (2), -1);
}

// An interceptor that returns true swallows the trigger, but releasePad is sent all the same. The
// callbacks write to the trigger's own log, so the expected lists also fix the order: the
// interceptor's release comes before the pad's.
TEST (PadGrid, InterceptedPressesStillRelease)
{
    struct Case
    {
        const char* name;
        std::function<void (PadGridComponent&, juce::StringArray&)> install;
        juce::StringArray expected;
    };
    const Case cases[] = {
        { "erase", [] (PadGridComponent& g, juce::StringArray& log)
          {
              g.onErasePadPress = [&log] (int s)
              { log.add ("erase " + juce::String (s)); return true; };
              g.onErasePadRelease = [&log] (int s)
              { log.add ("erase up " + juce::String (s)); };
          },
          { "erase 3", "erase up 3", "release 3" } },
        { "modifier", [] (PadGridComponent& g, juce::StringArray& log)
          {
              g.onModifierPadPress = [&log] (int s)
              { log.add ("modifier " + juce::String (s)); return true; };
          },
          { "modifier 3", "release 3" } },
        { "repeat", [] (PadGridComponent& g, juce::StringArray& log)
          {
              g.onRepeatPadPress = [&log] (int s)
              { log.add ("repeat " + juce::String (s)); return true; };
              g.onRepeatPadRelease = [&log] (int s)
              { log.add ("repeat up " + juce::String (s)); };
          },
          { "repeat 3", "repeat up 3", "release 3" } },
        { "none taking it", [] (PadGridComponent& g, juce::StringArray&)
          {
              g.onErasePadPress = [] (int)
              { return false; };
          },
          { "trigger 3", "release 3" } },
    };
    for (const auto& c : cases)
    {
        GridFixture f;
        c.install (f.grid, f.trigger.calls);
        f.grid.pressSlot (3, 1.0f);
        f.grid.releaseSlot (3);
        EXPECT_EQ (f.trigger.calls, c.expected) << c.name;
        // Erase and modifier presses leave the selection at pad 0, while a repeat press still
        // selects its pad. The names go through juce::String because two plain char pointers would
        // be compared by address.
        EXPECT_EQ (f.pads.getSelectedPad(), c.name == juce::String ("erase") || c.name == juce::String ("modifier") ? 0 : 3) << c.name;
    }
}

TEST (PadGrid, PadKeysPressTheirSlotAndShowItPressed)
{
    GridFixture f;
    f.grid.pressSlotFromKey (4, 1.0f);
    EXPECT_TRUE (f.grid.getPad (4)->isPressed());
    f.grid.releaseSlotFromKey (4);
    EXPECT_FALSE (f.grid.getPad (4)->isPressed());
    // Slots run from 0 to 7, so 8 and -1 must be dropped; the log shows no entry for them.
    f.grid.pressSlotFromKey (8, 1.0f);
    f.grid.pressSlotFromKey (-1, 1.0f);
    EXPECT_EQ (f.trigger.calls, juce::StringArray ("trigger 4", "release 4"));
    EXPECT_EQ (PadGridComponent::padKeyCode (0), padKeyCode (0));
}

// Ticks are made by hand but the real clock is used, since the light time is measured in
// milliseconds. A hit in both counters selects and lights the pad; a start alone only lights it.
TEST (PadGrid, AMidiHitSelectsItsPadAndLightsItAtLeastNinetyMilliseconds)
{
    GridFixture f;
    FakeActivity activity;
    f.grid.setActivitySource (&activity);
    std::vector<int> heard;
    f.grid.onSelectedPadChanged = [&] (int pad)
    { heard.push_back (pad); };

    ++activity.starts[5];
    ++activity.live[5];
    const auto hitAt = juce::Time::getMillisecondCounter();
    f.grid.timerCallback();
    EXPECT_EQ (f.pads.getSelectedPad(), 5);
    EXPECT_EQ (heard, std::vector<int> { 5 });
    EXPECT_TRUE (f.grid.getPad (5)->isLit());

    // The sound was over before the next tick; the light stays its minimum time.
    juce::Thread::sleep (40);
    f.grid.timerCallback();
    // On a busy machine the sleep may overrun the ninety milliseconds, and then the light may
    // rightly be out, so the check is skipped.
    if (juce::Time::getMillisecondCounter() - hitAt < 89)
    {
        EXPECT_TRUE (f.grid.getPad (5)->isLit());
    }
    // 40 + 70 = 110 ms in total, past the minimum.
    juce::Thread::sleep (70);
    f.grid.timerCallback();
    EXPECT_FALSE (f.grid.getPad (5)->isLit());

    // A sequencer hit lights without selecting; a held pad stays lit.
    ++activity.starts[6];
    activity.holds[7] = 1;
    f.grid.timerCallback();
    EXPECT_TRUE (f.grid.getPad (6)->isLit());
    EXPECT_TRUE (f.grid.getPad (7)->isLit());
    EXPECT_EQ (f.pads.getSelectedPad(), 5);
    EXPECT_EQ (heard.size(), 1u);
}

// A source alone isn't enough: a component off the desktop isn't showing, so the timer stays off.
// PadGridDisplay covers the case where it runs.
TEST (PadGrid, TheActivityTimerRunsOnlyWhileShowingWithASource)
{
    GridFixture f;
    FakeActivity activity;
    juce::Component window;
    window.setSize (700, 200);
    window.addAndMakeVisible (f.grid);
    f.grid.setActivitySource (&activity);
    EXPECT_FALSE (f.grid.isActivityTimerRunning()); // not on the desktop
    f.grid.setActivitySource (nullptr);
    EXPECT_FALSE (f.grid.isActivityTimerRunning());
    window.removeChildComponent (&f.grid);
}

// Mute states are read on a tick, so a change shows only after timerCallback. The context menu
// exists only while pad actions are set.
TEST (PadGrid, MutedPadsDimWithThePadActions)
{
    GridFixture f;
    f.grid.timerCallback();
    EXPECT_FALSE (f.grid.getPad (0)->isMuted()); // no pad actions, no mute states
    FakePadActions actions;
    actions.muted = true;
    f.grid.setPadContextActions (&actions);
    ASSERT_NE (f.grid.getContextMenu(), nullptr);
    f.grid.timerCallback();
    EXPECT_TRUE (f.grid.getPad (0)->isMuted());
    f.grid.setPadContextActions (nullptr);
    EXPECT_EQ (f.grid.getContextMenu(), nullptr);
}

// The pad is created before the services are set and still has to use them, so the grid's
// callbacks must be looked up at call time, not copied on construction.
TEST (PadGrid, ServicesSetAfterThePadsExistReachThePadsAndTheMenu)
{
    GridFixture f;
    FakePadActions actions;
    f.grid.setPadContextActions (&actions);
    auto* pad = f.grid.getPad (2);
    ASSERT_NE (pad, nullptr);
    auto& menu = *f.grid.getContextMenu();
    // Calling an empty std::function would throw, so an unset service has to be answered with
    // false before it is called.
    EXPECT_FALSE (pad->onHostedEffectDropped (2, "fx")) << "an empty service refuses the drop";
    EXPECT_EQ (menu.channelCount(), 32);

    juce::StringArray calls;
    f.grid.onHostedEffectDropped = [&calls] (int index, const juce::String& id)
    {
        calls.add ("effect " + juce::String (index) + " " + id);
        return true;
    };
    f.grid.onHostedInstrumentDropped = [&calls] (int index, const juce::String& id)
    {
        calls.add ("instrument " + juce::String (index) + " " + id);
        return false;
    };
    f.grid.onLibrarySamplesDropped = [&calls] (int index, const std::vector<juce::int64>& ids)
    {
        calls.add ("library " + juce::String (index) + " " + juce::String (static_cast<int> (ids.size())));
        return true;
    };
    f.grid.onPadDroppedOnPad = [&calls] (int from, int to)
    { calls.add ("pad " + juce::String (from) + " " + juce::String (to)); };
    f.grid.sp1200ModeProvider = []
    { return 2; };
    f.grid.isPadReachedByMidi = [] (int index)
    { return index == 2; };

    EXPECT_TRUE (pad->onHostedEffectDropped (2, "fx"));
    // The false result shows that the service's own answer is passed back, not a fixed true.
    EXPECT_FALSE (pad->onHostedInstrumentDropped (2, "synth"));
    EXPECT_TRUE (pad->onLibrarySamplesDropped (2, { 7, 8 }));
    pad->onPadDropped (5, 2);
    EXPECT_EQ (calls.joinIntoString (", "), "effect 2 fx, instrument 2 synth, library 2 2, pad 5 2");
    EXPECT_EQ (menu.channelCount(), 8) << "the menu asks the grid's mode service";
    f.pads.getPadParametersByIndex (2)->assignSampleId ("kick.wav");
    EXPECT_TRUE (menu.offersMidiVelocity (2));
    EXPECT_FALSE (menu.offersMidiVelocity (3));
}

// Ticks repeat for as long as the grid is showing, so one without news must cost neither a repaint
// nor an allocation.
TEST (PadGridAllocation, AQuietTickRepaintsNothingAndAllocatesNothing)
{
    GridFixture f;
    FakeActivity activity;
    juce::Component face;
    face.setSize (700, 200);
    // JUCE drops repaints of invisible components, so the face has to be visible for the recorder
    // to see any.
    face.setVisible (true);
    face.addAndMakeVisible (f.grid);
    f.grid.setActivitySource (&activity);
    ++activity.starts[1];
    f.grid.timerCallback(); // lit, then let the minimum time pass
    juce::Thread::sleep (100);
    f.grid.timerCallback();
    // Installed after the light has gone out, so that the repaints of the set-up aren't recorded.
    auto& recorder = RepaintRecorder::installIn (face);
    {
        AllocationCounter counter;
        for (int i = 0; i < 200; ++i)
            f.grid.timerCallback();
        EXPECT_EQ (counter.allocations(), 0u);
    }
    EXPECT_TRUE (recorder.areas.empty());

    ++activity.starts[1];
    f.grid.timerCallback();
    ASSERT_EQ (recorder.areas.size(), 1u);
    const auto& pad = *f.grid.getPad (1);
    const auto m = PadComponent::glowMargin (pad.getWidth(), pad.getHeight());
    // One hit repaints just its pad, enlarged by the glow margin and shifted from grid to face
    // coordinates.
    EXPECT_EQ (recorder.areas[0], pad.getBounds().expanded (m) + f.grid.getPosition());
    face.removeChildComponent (&f.grid);
}

TEST (PadGrid, LaysEightPadsAcrossOrTwoRowsOfFour)
{
    GridFixture f;
    f.grid.setSize (672, 110);
    // (672 - 32) / 8 = 80 px cells, 71 px pads centred in them.
    EXPECT_EQ (f.grid.getPad (0)->getBounds(), juce::Rectangle<int> (4, 14, 71, 71));
    EXPECT_EQ (f.grid.getPad (7)->getBounds(), juce::Rectangle<int> (564, 14, 71, 71));

    PadGridLayout four;
    four.columns = 4;
    four.padSize = 60.0f;
    four.top = 10.0f;
    four.rowGap = 8.0f;
    four.labelFontHeight = 0.0f;
    f.grid.setSize (320, 200);
    f.grid.setLayout (four);
    EXPECT_EQ (f.grid.getPad (0)->getBounds(), juce::Rectangle<int> (10, 10, 60, 60));
    // Cells are 320 / 4 = 80 wide, so a 60 px pad is inset by 10. Pad 5 is row 1, column 1: x = 80
    // + 10 = 90 and y = 10 + 60 + 8 = 78.
    EXPECT_EQ (f.grid.getPad (5)->getBounds(), juce::Rectangle<int> (90, 78, 60, 60));
}
} // namespace tulo::test
