/*
 * Exercises the mixer desk inside a whole machine view with mouse events, keys, menu results, host
 * MIDI and direct calls to its binder, then checks the project, the undo history, the read-outs
 * and the level of a struck pad. An edit runs as begin, updates that are heard at once, and an end
 * that makes one undo step back to the starting value; closing the desk ends what is still open.
 * Strip components are reused for different channels as the desk scrolls or refreshes, so tests
 * look a strip up again by channel afterwards.
 */
#include "ui/machine/MachineViewTestSupport.h"

#include "midi/BindingEngine.h"
#include "midi/ControlRegistry.h"
#include "midi/MidiRouter.h"
#include "state/MasterStripModel.h"
#include "state/PadGroupModel.h"
#include "state/PadParameterRules.h"
#include "state/SequencerModel.h"
#include "support/MessagePump.h"
#include "ui/face/EditorLauncherComponent.h"
#include "ui/face/FaceTestSupport.h"
#include "ui/machine/MachineViewSwitcher.h"
#include "ui/machine/MixerDeskBinder.h"
#include "ui/mixer/AssignTargets.h"
#include "ui/mixer/BankNoticeCounter.h"
#include "ui/mixer/FaderLaw.h"
#include "ui/mixer/MixerDeskComponent.h"
#include "ui/mixer/MixerViewModel.h"
#include "ui/mixer/StripReadout.h"

#include <cmath>
#include <cstdlib>
#include <limits>

using namespace tulo;
using namespace tulo::test;

namespace
{
/** The machine view at 1600 x 900 with the desk opened as the Views menu opens it. */
struct MachineViewMixerDesk : MachineViewFixture
{
    MachineViewMixerDesk()
    {
        // Size and samples come before opening, so the desk opens with its room and channels
        // already there. Pads 1 to 3 join pad 0, which gives four pad strips beside the master.
        view->setSize (1600, 900);
        for (const auto index : { 1, 2, 3 })
            pad (index).assignSampleId ("test:tone");
        view->openView (MachineView::ViewId::mixer);
    }

    MixerDeskComponent& desk() { return *view->getMixerDesk(); }
    MixerViewModel& model() { return *view->getMixerModel(); }
    MeterBank& meters() { return engine().getMeterBank(); }

    // Looks the strip up afresh by channel, since one component may show another channel after a
    // refresh. The channel must have a strip now, because the pointer is dereferenced either way.
    MixerStripComponent& stripOf (const MixerStripRef& ref)
    {
        auto* strip = desk().findStrip (ref);
        EXPECT_NE (strip, nullptr);
        return *strip;
    }

    /** One knob or fader drag on a strip as the mouse makes it: start, one move, end. */
    static void drag (juce::Slider& control, double value)
    {
        // The scope object reports the drag's start here and its end when it leaves scope, so the
        // edit is closed by the time this returns.
        const juce::Slider::ScopedDragNotification gesture (control);
        control.setValue (value, juce::sendNotificationSync);
    }

    static void click (MixerStripComponent& strip, MixerStripComponent::Region region)
    {
        const auto at = strip.regionBounds (region).getCentre();
        strip.mouseDown (pointerEvent (strip, at, at));
        strip.mouseUp (pointerEvent (strip, at, at));
    }

    // Reads the model instead of the control, which shows that a value got past the slider.
    float padStripValue (int index, StripField field)
    {
        return model().stripValues ({ MixerStripRef::pad, index }).get (field);
    }

    /** The read-outs the strip shows now. */
    static juce::StringArray readouts (const MixerStripComponent& strip)
    {
        juce::StringArray texts;
        for (const auto& caption : strip.captions())
            if (caption.readout)
                texts.add (caption.text);
        return texts;
    }

    /** Host MIDI through the processor, and the binding engine's tick that applies it. */
    void sendController (int number, int value)
    {
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::controllerEvent (1, number, value), 0);
        juce::AudioBuffer<float> buffer (2, block);
        p().processBlock (buffer, midi);
        // Calling the tick by hand applies the controller now instead of when the timer next
        // fires.
        p().getBindingEngine().timerCallback();
    }
};

MixerStripRef padRef (int index) { return { MixerStripRef::pad, index }; }
MixerStripRef groupRef (int index) { return { MixerStripRef::group, index }; }
// The master has one strip, so its index carries no meaning; -1 makes that plain.
const MixerStripRef masterRef { MixerStripRef::master, -1 };
} // namespace

//==============================================================================
TEST_F (MachineViewMixerDesk, TheViewsMenuOpensTheDeskFittedFocusedAndEscapeClosesItWithItsEditsCommitted)
{
    EXPECT_TRUE (desk().isVisible());
    EXPECT_EQ (desk().getBounds(), view->getLocalBounds());
    EXPECT_EQ (view->makeStatusSnapshot().activeView, 6);
    EXPECT_FALSE (view->getContentContainer().isVisible());
    EXPECT_EQ (desk().getStripList().size(), 5u) << "the master and pads A1..A4";
    // Nine strips would fit at this width, but there are four pads to show beside the master.
    EXPECT_EQ (desk().getLayout().stripsThatFit, 9);
    EXPECT_EQ (desk().getVisibleStripCount(), 4);

    // A drag still held when the desk closes becomes its step.
    auto& fader = stripOf (padRef (1)).getFader();
    // The start callback is fired without its end, which leaves the edit open as a held mouse
    // would.
    fader.onDragStart();
    fader.setValue (0.2, juce::sendNotificationSync);
    EXPECT_EQ (undoSteps(), 0);
    EXPECT_TRUE (desk().keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (desk().isVisible());
    EXPECT_EQ (undoSteps(), 1);
    EXPECT_EQ (undoLabel(), "Pad Fader");
    EXPECT_TRUE (view->getContentContainer().isVisible());

    // The face's Views menu reaches it again, and another view closes it.
    view->getViewSwitcher().handleViewsMenuResult (static_cast<int> (EditorLauncherComponent::Editor::mixer) + 1);
    EXPECT_TRUE (desk().isVisible());
    view->openView (MachineView::ViewId::waveformEditor);
    EXPECT_FALSE (desk().isVisible());
}

TEST_F (MachineViewMixerDesk, ScrollingFollowsTheChannelInTheFirstColumnAndResetsOnABankSwitch)
{
    for (int index = 4; index < 16; ++index)
        pad (index).assignSampleId ("test:tone");
    // There are 16 channels now, more than the nine slots, so the desk can scroll.
    desk().refreshStrips();
    ASSERT_TRUE (desk().getLayout().scrollNeeded);
    desk().setScrollOffset (5);
    EXPECT_EQ (desk().getPoolStrip (0)->getTarget().index, 5);

    // Strips before it come and go: pad 5 stays in the first column.
    pad (2).assignSampleId ({});
    // Without pad 2, pad 5 moves from place 5 to place 4 in the list. An offset left at 5 would
    // bring pad 6 to the first column, so the refresh has to correct it.
    desk().refreshStrips();
    EXPECT_EQ (desk().getPoolStrip (0)->getTarget().index, 5);
    pad (2).assignSampleId ("test:tone");
    desk().refreshStrips();
    EXPECT_EQ (desk().getPoolStrip (0)->getTarget().index, 5);

    // A drag on a strip's face under 24 px does not scroll; one of two strips' widths does.
    auto& strip = *desk().getPoolStrip (3);
    const juce::Point<float> face { strip.getWidth() * 0.5f, strip.getHeight() * 0.03f };
    ASSERT_EQ (strip.hitTestControl (face.toInt()), MixerStripComponent::none);
    desk().mouseDown (pointerEvent (strip, face, face));
    desk().mouseDrag (pointerEvent (strip, face + juce::Point<float> (20.0f, 0.0f), face));
    EXPECT_EQ (desk().getScrollOffset(), 5);
    // Dragging right goes back through the channels: 2.2 strip widths count as two whole columns,
    // from 5 to 3.
    desk().mouseDrag (pointerEvent (strip, face + juce::Point<float> (2.2f * strip.getWidth(), 0.0f), face));
    EXPECT_EQ (desk().getScrollOffset(), 3);
    desk().mouseUp (pointerEvent (strip, face, face));

    // A drag that starts on a control never scrolls.
    const auto mute = strip.regionBounds (MixerStripComponent::mute).getCentre();
    desk().mouseDown (pointerEvent (strip, mute, mute));
    desk().mouseDrag (pointerEvent (strip, mute + juce::Point<float> (400.0f, 0.0f), mute));
    EXPECT_EQ (desk().getScrollOffset(), 3);
    desk().mouseUp (pointerEvent (strip, mute, mute));

    // Leaving for bank B and coming back is enough to drop the offset, even though the same pads
    // are listed again.
    model().setBankView (1);
    model().setBankView (MixerViewModel::allPadsView);
    EXPECT_EQ (desk().getScrollOffset(), 0);
}

TEST_F (MachineViewMixerDesk, AModelChangeMidDragRepointsNothingAndARegroupedPadKeepsItsColumn)
{
    auto& fader = stripOf (padRef (2)).getFader();
    // The component is remembered, not the channel, to tell whether it is pointed at another pad.
    auto* column = &stripOf (padRef (2));
    fader.mouseDown (pointerEvent (fader));
    pad (0).assignSampleId ({}); // the model changes: pad 2 would move a column left
    EXPECT_EQ (column->getTarget().index, 2);
    fader.mouseUp (pointerEvent (fader));
    // The refresh held back during the drag runs from the message loop. With pad 0 gone, pad 2 is
    // then second in the list, not third.
    pumpFor (50);
    EXPECT_NE (&stripOf (padRef (2)), column) << "refreshed once the drag ended";

    for (int index = 4; index < 16; ++index)
        pad (index).assignSampleId ("test:tone");
    desk().refreshStrips();
    desk().setScrollOffset (4);
    auto* before = &stripOf (padRef (6));
    // Group menu results are 1000 plus the group, so 1009 puts pad 6 in group 9.
    desk().handleGroupMenuResult (6, 1000 + 9);
    EXPECT_EQ (pad (6).getLiveSnapshot().mixGroup.get(), 9);
    EXPECT_EQ (&stripOf (padRef (6)), before);
}

TEST_F (MachineViewMixerDesk, BankChangesQueuedWhileTheDeskShowsBankBSettleOnTheLast)
{
    auto& pads = p().getPadManager();
    desk().handleBankMenuResult (2); // the bank menu's "Bank B"
    pumpFor (30);
    ASSERT_EQ (model().getBankView(), 1);
    ASSERT_EQ (pads.getActiveBank(), 1);

    // The machine's bank keys pressed three times before the message loop runs.
    BankNoticeCounter counter (pads, model());
    // The counter is attached after the first switch, so it counts these three alone. Desk and
    // machine follow each other's bank, and a late notice answered by a switch would show up as a
    // fourth.
    for (const auto bank : { 2, 3, 0 })
        pads.setActiveBank (bank);
    pumpFor (150);

    EXPECT_EQ (counter.notices, 3) << "each switch is told once, and nothing switches again";
    EXPECT_EQ (pads.getActiveBank(), 0);
    EXPECT_EQ (model().getBankView(), 0);
    EXPECT_EQ (desk().getHeader().getBankLabel(), juce::String ("A"));
    EXPECT_EQ (desk().getStripList().size(), 5u) << "the master and pads A1..A4";
}

TEST_F (MachineViewMixerDesk, AControllerAtTheTopSetsAGainTheFaderShowsAndADragGoesOnFromTheCap)
{
    // A gain of +12 dB is a factor of about 3.98, which takes the pad from 0.2 to about 0.8.
    pad (0).setVolume (0.2f); // +12 dB of the tone stays clear of full scale
    const auto unity = struckLevel();
    ASSERT_GT (unity, 1.0e-3f);
    const auto target = ControlAddress::makeNamed ("pad.0", "stripFader");
    // A handle of 0 would mean that no control is registered under that address, and the binding
    // would have nothing to move.
    const auto handle = p().getControlRegistry().idForAddress (target);
    ASSERT_NE (handle, 0u);
    ASSERT_TRUE (p().getMidiRouter().setBinding (MessageClass::controlChange, 1, 7, { handle, static_cast<std::uint8_t> (BindingMode::absolute7Bit), 0, 0, 1 }, 0));

    sendController (7, 127);
    EXPECT_FLOAT_EQ (padStripValue (0, StripField::fader), maxStripFaderGain);
    auto& strip = stripOf (padRef (0));
    auto& fader = strip.getFader();
    // The slider holds a cap position, 1.0 at the top, and not a gain; the fader law turns one
    // into the other.
    EXPECT_DOUBLE_EQ (fader.getValue(), 1.0);
    EXPECT_FLOAT_EQ (faderPositionToGain (static_cast<float> (fader.getValue()), padFaderLaw), maxStripFaderGain)
        << "the cap stands where the scale reads that gain";

    // Pointed at, the fader reads what is heard.
    fader.mouseEnter (pointerEvent (fader));
    ASSERT_EQ (readouts (strip), juce::StringArray ("+12.0 dB"));
    const auto heardDb = 20.0f * std::log10 (struckLevel() / unity);
    EXPECT_NEAR (heardDb, readouts (strip)[0].getFloatValue(), 0.2f);

    // Taken a little above its middle, the cap stays; dragged 30 px, it follows the mouse.
    const auto cap = fader.capBounds();
    // Gripping off centre shows that the cap keeps its distance from the mouse; snapping to the
    // pointer would change the value on the press.
    const auto grip = cap.getCentre().translated (0.0f, -cap.getHeight() * 0.3f);
    fader.mouseDown (pointerEvent (fader, grip, grip));
    EXPECT_DOUBLE_EQ (fader.getValue(), 1.0) << "no jump on the press";
    fader.mouseDrag (pointerEvent (fader, grip.translated (0.0f, 1.0f), grip));
    EXPECT_NEAR (20.0f * std::log10 (padStripValue (0, StripField::fader)), 12.0f, 0.5f) << "nor on the first pixel of the drag";
    // The cap's centre can move over the height less half a cap at either end. With 300 px of
    // travel, 30 px down would mean 1.0 - 0.1 = 0.9.
    const auto travel = static_cast<double> (fader.getHeight()) - 2.0 * fader.getCapHalfHeight();
    fader.mouseDrag (pointerEvent (fader, grip.translated (0.0f, 30.0f), grip));
    EXPECT_NEAR (fader.getValue(), 1.0 - 30.0 / travel, 1.0e-3);
    const auto held = faderPositionToGain (static_cast<float> (fader.getValue()), padFaderLaw);
    EXPECT_NEAR (padStripValue (0, StripField::fader), held, 1.0e-5f) << "heard as it moves";
    EXPECT_EQ (readouts (strip), juce::StringArray (stripReadout::faderGainText (held)));
    fader.mouseUp (pointerEvent (fader, grip.translated (0.0f, 30.0f), grip));
    fader.mouseExit (pointerEvent (fader));
    EXPECT_TRUE (readouts (strip).isEmpty());
    EXPECT_EQ (undoLabel(), "Pad Fader");
    history().undo();
    EXPECT_FLOAT_EQ (padStripValue (0, StripField::fader), maxStripFaderGain) << "undone to where the controller left it";
}

TEST_F (MachineViewMixerDesk, AKnobDraggedWithTheMouseChangesTheProjectTheSoundAndItsReadOut)
{
    const auto open = struckLevel();
    ASSERT_GT (open, 0.01f);
    auto& strip = stripOf (padRef (0));
    auto& gain = *strip.findKnob (StripField::gain);
    ASSERT_DOUBLE_EQ (gain.getValue(), 1.0);

    // Half the knob's 150 px of travel down: half the volume, shown while it is held.
    const auto centre = gain.getLocalBounds().toFloat().getCentre();
    gain.mouseDown (pointerEvent (gain, centre, centre));
    gain.mouseDrag (pointerEvent (gain, centre.translated (0.0f, 75.0f), centre));
    EXPECT_EQ (readouts (strip), juce::StringArray ("50%"));
    gain.mouseUp (pointerEvent (gain, centre.translated (0.0f, 75.0f), centre));
    EXPECT_TRUE (readouts (strip).isEmpty()) << "released and not pointed at: the caption is back";

    // On a pad strip the gain knob is the pad's own volume, hence the step's name Mix and not one
    // of the strip names.
    EXPECT_NEAR (pad (0).getLiveSnapshot().volume.get(), 0.5f, 0.01f);
    EXPECT_EQ (undoSteps(), 1);
    EXPECT_EQ (undoLabel(), "Mix");
    EXPECT_NEAR (struckLevel(), open * 0.5f, open * 0.05f);
    history().undo();
    EXPECT_FLOAT_EQ (pad (0).getLiveSnapshot().volume.get(), 1.0f);
    EXPECT_NEAR (struckLevel(), open, open * 0.05f);
    EXPECT_DOUBLE_EQ (gain.getValue(), 1.0) << "the knob shows the undone value";
}

TEST_F (MachineViewMixerDesk, UpAndDownNudgeTheLastTouchedControlAsOneStep)
{
    const auto up = juce::KeyPress (juce::KeyPress::upKey);
    EXPECT_FALSE (desk().keyPressed (up)) << "nothing touched yet";

    auto& knob = *stripOf (padRef (3)).findKnob (StripField::eqHi);
    {
        // The scope does nothing but start and end a drag. That marks the knob as last touched for
        // the keys, and with no change there is nothing to undo.
        const juce::Slider::ScopedDragNotification touch (knob);
    }
    EXPECT_EQ (undoSteps(), 0) << "a touch that moves nothing leaves no step";
    EXPECT_TRUE (desk().keyPressed (up));
    EXPECT_NEAR (padStripValue (3, StripField::eqHi), 0.24f, 1.0e-4f);
    EXPECT_EQ (undoSteps(), 1);
    EXPECT_EQ (undoLabel(), "Pad EQ Hi");
    // Shift makes the nudge a tenth: 0.24 plus 0.024 is 0.264. One undo takes back this press
    // alone.
    EXPECT_TRUE (desk().keyPressed (juce::KeyPress (juce::KeyPress::upKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_NEAR (padStripValue (3, StripField::eqHi), 0.264f, 1.0e-4f);
    history().undo();
    EXPECT_NEAR (padStripValue (3, StripField::eqHi), 0.24f, 1.0e-4f);
}

TEST_F (MachineViewMixerDesk, StripEditsBecomeOneStepFromWhereTheyBegan)
{
    const auto values = [this] (int group)
    { return p().getPadGroupModel().getGroupStripValues (group).get (StripField::eqHi); };

    // Begin 0.5, updates, end 0.7 on a group's EQ Hi: one step; undo returns 0.5.
    view->getMixerDeskBinder().beginStripEdit (groupRef (4), StripField::eqHi, 0.5f);
    view->getMixerDeskBinder().updateStripEdit (groupRef (4), StripField::eqHi, 0.6f);
    EXPECT_FLOAT_EQ (values (4), 0.6f) << "heard at once";
    view->getMixerDeskBinder().updateStripEdit (groupRef (4), StripField::eqHi, 0.7f);
    view->getMixerDeskBinder().endStripEdit (groupRef (4), StripField::eqHi, 0.7f);
    EXPECT_EQ (undoSteps(), 1);
    EXPECT_EQ (undoLabel(), "Group EQ Hi");
    history().undo();
    EXPECT_FLOAT_EQ (values (4), 0.5f);

    // Ended where it began, within a float's rounding: no step.
    view->getMixerDeskBinder().beginStripEdit (groupRef (4), StripField::eqHi, 0.5f);
    // Near 0.5 a float's steps are about 6.0e-8 wide, so adding 1.0e-9 gives 0.5 again.
    view->getMixerDeskBinder().endStripEdit (groupRef (4), StripField::eqHi, 0.5f + 1.0e-9f);
    // An update or end never begun changes nothing.
    view->getMixerDeskBinder().updateStripEdit (groupRef (5), StripField::eqHi, 3.0f);
    view->getMixerDeskBinder().endStripEdit (groupRef (5), StripField::eqHi, 3.0f);
    EXPECT_FLOAT_EQ (values (5), 0.0f);
    // Actions not yet closed into a step are counted with the steps, so a stray pending change is
    // caught too.
    EXPECT_EQ (history().getUndoManager().getNumActionsInCurrentTransaction() + undoSteps(), 0);

    // Begun twice, then ended: from the second start.
    view->getMixerDeskBinder().beginStripEdit (padRef (1), StripField::comp, 0.2f);
    // The second begin replaces the first, so undo is to give 0.4 and not 0.2.
    view->getMixerDeskBinder().beginStripEdit (padRef (1), StripField::comp, 0.4f);
    view->getMixerDeskBinder().endStripEdit (padRef (1), StripField::comp, 0.9f);
    EXPECT_EQ (undoLabel(), "Pad Comp");
    history().undo();
    EXPECT_FLOAT_EQ (padStripValue (1, StripField::comp), 0.4f);

    // Two open when the desk closes: two steps, the later begun first.
    view->getMixerDeskBinder().beginStripEdit (padRef (1), StripField::eqLow, 0.0f);
    view->getMixerDeskBinder().beginStripEdit (masterRef, StripField::gain, 0.0f);
    view->getMixerDeskBinder().updateStripEdit (padRef (1), StripField::eqLow, 2.0f);
    view->getMixerDeskBinder().updateStripEdit (masterRef, StripField::gain, -3.0f);
    const auto before = undoSteps();
    // Closing has to end both edits. The master's, begun last, is recorded first, which leaves the
    // pad's on top of the history.
    desk().close();
    EXPECT_EQ (undoSteps(), before + 2);
    EXPECT_EQ (undoLabel(), "Pad EQ Low");
    history().undo();
    EXPECT_EQ (undoLabel(), "Master Gain") << "the master's trim is a step too";

    // A pad's gain is its volume, held to 0..1: a "Mix" step.
    pad (2).setVolume (0.8f);
    view->getMixerDeskBinder().beginStripEdit (padRef (2), StripField::gain, 0.8f);
    // 1.3 is past the top of a pad's volume and lands as 1.0; the step still remembers 0.8.
    view->getMixerDeskBinder().updateStripEdit (padRef (2), StripField::gain, 1.3f);
    view->getMixerDeskBinder().endStripEdit (padRef (2), StripField::gain, 1.3f);
    EXPECT_EQ (undoLabel(), "Mix");
    EXPECT_FLOAT_EQ (pad (2).getLiveSnapshot().volume.get(), 1.0f);
    history().undo();
    EXPECT_FLOAT_EQ (pad (2).getLiveSnapshot().volume.get(), 0.8f);
}

TEST_F (MachineViewMixerDesk, MeterTapsReadOnceRestartAndRefuseNonsense)
{
    // Tap 31 belongs to the last pad, so pad 32 is just out of range; groups count from 1, so
    // group 0 is refused as well. Both must read as silence.
    meters()[meterTaps::padPostFader (31)].peakLeft = 0.5f;
    EXPECT_EQ (view->getMixerDeskBinder().readMixerMeter (padRef (32), false).left, 0.0f);
    EXPECT_EQ (view->getMixerDeskBinder().readMixerMeter (groupRef (0), true).left, 0.0f);
    // peek looks at a tap without emptying it, unlike the binder's read.
    EXPECT_EQ (meters()[meterTaps::padPostFader (31)].peek().left, 0.5f) << "no tap touched";

    meters()[meterTaps::masterPreFader].peakRight = 0.25f;
    meters()[meterTaps::masterPreFader].clipped = true;
    // The flag picks the tap: true reads before the fader, false after it.
    const auto first = view->getMixerDeskBinder().readMixerMeter ({ MixerStripRef::master, 17 }, true);
    EXPECT_EQ (first.right, 0.25f) << "any master index reads the master tap";
    const auto second = view->getMixerDeskBinder().readMixerMeter (masterRef, true);
    // The first read took the peak with it, so the second finds 0; the clip mark stays until it is
    // cleared.
    EXPECT_EQ (second.right, 0.0f);
    EXPECT_TRUE (first.clipped && second.clipped);
    view->getMixerDeskBinder().clearMixerMeterClip (masterRef, true);
    EXPECT_FALSE (view->getMixerDeskBinder().readMixerMeter (masterRef, true).clipped);

    meters()[meterTaps::groupPostFader (3)].peakLeft = 2.0e6f;
    meters()[meterTaps::groupPostFader (3)].peakMid = std::numeric_limits<float>::quiet_NaN();
    // An absurdly large peak and a value that is not a number are both read as 0, so neither
    // reaches a meter.
    const auto wild = view->getMixerDeskBinder().readMixerMeter (groupRef (3), false);
    EXPECT_EQ (wild.left, 0.0f);
    EXPECT_EQ (wild.peak, 0.0f);
}

TEST_F (MachineViewMixerDesk, DeskSlotsResolveToTheShownChannelsOnly)
{
    // Pads 0 to 13 give 14 channels. At offset 3 the nine slots hold pads 3 to 11, so slot 8 is
    // pad 3 + 8 = 11.
    for (int index = 4; index < 14; ++index)
        pad (index).assignSampleId ("test:tone");
    desk().refreshStrips();
    desk().setScrollOffset (3);
    // Both outputs start with values the first lookup must not return, which proves that it writes
    // them.
    auto tier = assignTargets::DeskTier::group;
    int index = -1;
    ASSERT_TRUE (view->getMixerDeskBinder().resolveDeskSlot (0, tier, index));
    EXPECT_EQ (tier, assignTargets::DeskTier::pad);
    EXPECT_EQ (index, 3);
    EXPECT_TRUE (view->getMixerDeskBinder().resolveDeskSlot (8, tier, index));
    EXPECT_EQ (index, 11);
    EXPECT_FALSE (view->getMixerDeskBinder().resolveDeskSlot (9, tier, index)) << "past the slots shown";
    EXPECT_FALSE (view->getMixerDeskBinder().resolveDeskSlot (-1, tier, index));

    // Fewer channels than slots: a slot past the last strip shows none.
    for (int i = 5; i < 14; ++i)
        pad (i).assignSampleId ({});
    desk().refreshStrips();
    // Five pads remain, so the old offset of 3 falls away and slots 0 to 4 hold them all.
    EXPECT_TRUE (view->getMixerDeskBinder().resolveDeskSlot (4, tier, index));
    EXPECT_FALSE (view->getMixerDeskBinder().resolveDeskSlot (5, tier, index));

    // The groups view: slot 0 is a group.
    pad (1).setMixGroup (5);
    pad (2).setMixGroup (5);
    model().setBankView (MixerViewModel::groupsView);
    ASSERT_TRUE (view->getMixerDeskBinder().resolveDeskSlot (0, tier, index));
    EXPECT_EQ (tier, assignTargets::DeskTier::group);
    EXPECT_EQ (index, 5);
}

TEST_F (MachineViewMixerDesk, TheEmptyTextSaysWhyNoChannelShows)
{
    model().setBankView (1);
    EXPECT_EQ (desk().emptyText(), "No channels in bank B");
    model().setBankView (MixerViewModel::groupsView);
    // Each pad is alone in its group, so there are loaded pads yet no group strip.
    for (int index = 0; index < 4; ++index)
        pad (index).setMixGroup (index + 1);
    EXPECT_EQ (desk().emptyText(), "No group channels");
    for (int index = 0; index < 4; ++index)
        pad (index).assignSampleId ({});
    EXPECT_EQ (desk().emptyText(), "Load a sample onto a pad to see its channel");
    // With nothing loaded there is no mix to keep, so saving reports that instead of storing one.
    view->getMixerDeskBinder().saveMixerMix();
    EXPECT_EQ (toastText(), "Nothing to save");
    EXPECT_FALSE (view->getMixerDeskBinder().mixerAbState().canSave);

    // A group in use whose pads all lie in bank A, seen from bank B.
    pad (0).assignSampleId ("test:tone");
    pad (1).assignSampleId ("test:tone");
    pad (0).setMixGroup (6);
    pad (1).setMixGroup (6);
    model().setBankView (1);
    EXPECT_EQ (desk().emptyText(), "No channels in bank B");
    // Saving depends on channels in the whole project, not on the bank in view.
    EXPECT_TRUE (view->getMixerDeskBinder().mixerAbState().canSave);
}

TEST_F (MachineViewMixerDesk, AStoredDarkThemeShowsBeforeTheDeskFirstShows)
{
    p().getSettingsStore().set (ids::mixerDarkMode, true);
    reopenView();
    EXPECT_FALSE (view->getMixerDesk()->isVisible());
    EXPECT_TRUE (view->getMixerDesk()->isDarkMode());
    EXPECT_TRUE (view->getMixerDesk()->getMasterStrip().isDarkMode());
    view->getMixerDesk()->getHeader().onThemeClicked();
    EXPECT_FALSE (static_cast<bool> (p().getSettingsStore().get (ids::mixerDarkMode)));
}

//==============================================================================
TEST_F (MachineViewMixerDesk, StripControlsChangeWhatIsHeard)
{
    const auto open = struckLevel();
    ASSERT_GT (open, 0.01f);

    // A fader drag on A1's strip lowers it; the step undone restores it.
    drag (stripOf (padRef (0)).getFader(), 0.35);
    EXPECT_EQ (undoLabel(), "Pad Fader");
    const auto lowered = struckLevel();
    EXPECT_LT (lowered, open * 0.7f);
    history().undo();
    EXPECT_NEAR (struckLevel(), open, open * 0.05f);

    // Its mute silences it, one step.
    click (stripOf (padRef (0)), MixerStripComponent::mute);
    EXPECT_EQ (undoLabel(), "Mute Pad");
    EXPECT_LT (struckLevel(), 1.0e-4f);
    history().undo();

    // The master's trim drag is heard, and undone restores the level.
    auto& trim = *desk().getMasterStrip().findKnob (StripField::gain);
    // A fifth of the way up the trim's own range, whatever its limits are.
    drag (trim, trim.getMinimum() + (trim.getMaximum() - trim.getMinimum()) * 0.2);
    EXPECT_EQ (undoLabel(), "Master Gain");
    EXPECT_LT (struckLevel(), open * 0.5f);
    history().undo();
    EXPECT_NEAR (struckLevel(), open, open * 0.05f);
}

TEST_F (MachineViewMixerDesk, AGroupSoloBindingAtZeroUnsolosTheWholeGroupInOneStep)
{
    for (const auto index : { 1, 2, 3 })
        pad (index).setMixGroup (7);
    p().getSequencerModel().setPadSoloed (2, true);
    // The button is looked up by its registered identity, so the value goes in through the control
    // registry and not through the mouse.
    const auto* control = p().getControlRegistry().findByStableIdentity (
        assignTargets::stripButtonTarget (assignTargets::DeskTier::group, 7, assignTargets::DeskButton::solo));
    ASSERT_NE (control, nullptr);
    EXPECT_EQ (control->getValue(), 1.0f) << "one pad soloed: the group is";
    const auto before = undoSteps();
    // Pad 2 alone was soloed, but writing 0 addresses the group: all three must be off afterwards,
    // with one step to undo.
    control->setValue (0.0f);
    EXPECT_EQ (undoSteps(), before + 1);
    EXPECT_EQ (undoLabel(), "Unsolo Pad");
    for (const auto index : { 1, 2, 3 })
        EXPECT_FALSE (p().getSequencerModel().isPadSoloed (index));
}

/** Machine views made and destroyed on one processor, each registering its desk's controls:
    none of them stays registered once its view is gone. */
void checkNoDeskControlOutlivesItsView (MachineViewMixerDesk& f, int rounds)
{
    // The desk registers a button under two names, by channel and by slot; both have to go with
    // the view.
    const auto mute = assignTargets::stripButtonTarget (assignTargets::DeskTier::pad, 0, assignTargets::DeskButton::mute);
    const auto slot = assignTargets::deskButtonTarget (0, assignTargets::DeskButton::mute);
    for (int round = 0; round < rounds; ++round)
    {
        f.reopenView();
        // A failure here leaves this helper only; the test that called it goes on.
        ASSERT_NE (f.p().getControlRegistry().findByStableIdentity (mute), nullptr);
    }
    f.view.reset();
    EXPECT_EQ (f.p().getControlRegistry().findByStableIdentity (mute), nullptr);
    EXPECT_EQ (f.p().getControlRegistry().findByStableIdentity (slot), nullptr);
    f.reopenView();
}

// Ten views here, so that the sanitizer build runs it too; a hundred in the slow suite.
TEST_F (MachineViewMixerDesk, NoDeskControlOutlivesItsMachineView)
{
    checkNoDeskControlOutlivesItsView (*this, 10);
}

using MachineViewMixerDeskSlow = MachineViewMixerDesk;

// The alias gives the same fixture a second suite name, so this long run can be chosen or left out
// by a filter.
TEST_F (MachineViewMixerDeskSlow, NoDeskControlOutlivesAHundredMachineViews)
{
    checkNoDeskControlOutlivesItsView (*this, 100);
}

/** Tests that show a menu: they need a display, and skip without one. */
struct MachineViewMixerDeskDisplay : MachineViewMixerDesk
{
    // Skipping in SetUp keeps the test body from running, though the fixture and its view have
    // already been built.
    void SetUp() override
    {
        if (std::getenv ("DISPLAY") == nullptr)
            GTEST_SKIP() << "shows a menu: needs a display (runs under Xvfb)";
    }
};

TEST_F (MachineViewMixerDeskDisplay, InSp1200ModeTheGroupMenuOffersGroupsOneToEight)
{
    EXPECT_EQ (MixerDeskComponent::buildGroupMenu (&model(), 1, 32).getNumItems(), 32);
    engine().setSp1200Mode (1);
    desk().openGroupMenu (1, { 10, 10, 20, 20 });
    // True means that there was a menu to dismiss, so this also proves that it opened.
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
    // The result is sent past the menu: 1009 has to be refused on arrival, even though the menu
    // could not have offered it.
    desk().handleGroupMenuResult (1, 1000 + 9);
    EXPECT_EQ (undoSteps(), 0) << "group 9 is not offered";
    desk().handleGroupMenuResult (1, 1000 + 8);
    EXPECT_EQ (undoLabel(), "Pad Group");
    EXPECT_EQ (pad (1).getLiveSnapshot().mixGroup.get(), 8);
}

TEST_F (MachineViewMixerDesk, TheScrollBarAndTheEmptyTextAreDrawnWhereTheySay)
{
    for (int index = 4; index < 16; ++index)
        pad (index).assignSampleId ("test:tone");
    desk().refreshStrips();
    // 16 channels less nine slots makes 7 the last offset, which puts the thumb against the end of
    // its track.
    desk().setScrollOffset (7);
    const auto thumb = desk().scrollThumbBounds();
    ASSERT_FALSE (thumb.isEmpty());
    const auto shot = snapshotOf (desk());
    const auto centre = thumb.getCentre().toInt();
    // The colour at the thumb's middle ties what is painted to the bounds the desk reports.
    EXPECT_EQ (shot.getPixelAt (centre.x, centre.y).getARGB(), 0xff2796ddu);
    EXPECT_NEAR (thumb.getRight(), desk().scrollTrackBounds().getRight(), 0.5f) << "scrolled to the end";

    // No channel in bank C: only the text lies in the strips area, on its middle line.
    model().setBankView (2);
    EXPECT_EQ (desk().emptyText(), "No channels in bank C");
    EXPECT_FALSE (desk().getPoolStrip (0)->isVisible());
    const auto empty = snapshotOf (desk());
    const auto area = desk().getLayout().stripsArea.toNearestInt();
    // Counts pixels brighter than 0.4 along one row; some must be light where the text runs.
    int light = 0;
    for (int x = area.getX(); x < area.getRight(); ++x)
        light += empty.getPixelAt (x, area.getCentreY()).getBrightness() > 0.4f ? 1 : 0;
    EXPECT_GT (light, 0);
    // A row a fifth of the way down has to stay dark, which rules out a strip left over from bank
    // A.
    int lightAbove = 0;
    for (int x = area.getX(); x < area.getRight(); ++x)
        lightAbove += empty.getPixelAt (x, area.getY() + area.getHeight() / 5).getBrightness() > 0.4f ? 1 : 0;
    EXPECT_EQ (lightAbove, 0);
}
