/*
 * Checks the face's home screen inside a machine view built on a real processor, from the tempo
 * display and MIDI assigning to song following and step editing. HomeInView owns the view; the
 * tests reach the screen through top() and master() and read the LCD back as text with lcdLine().
 * The playback tests fill segments, set the tempo, compile and prepare, and then start the
 * transport and render. After rendering, the follow timer is stepped by hand before the display is
 * checked.
 */
#include "ui/machine/MachineView.h"

#include "edit/MidiAssignController.h"
#include "edit/Recorder.h"
#include "engine/sequencer/SequencerScheduler.h"
#include "processor/ProcessorTestSupport.h"
#include "state/Identifiers.h"
#include "state/SegmentModel.h"
#include "state/SequencerModel.h"
#include "state/SongModel.h"
#include "ui/face/FaceTestSupport.h"
#include "ui/face/FaceplateComponent.h"
#include "ui/face/MasterControlComponent.h"

#include <gtest/gtest.h>

using namespace tulo;

namespace
{
/** The face's home screen and song editing as the machine view builds and wires them. */
struct HomeInView : test::ProcessorFixture
{
    HomeInView()
    {
        view = std::make_unique<MachineView> (p());
        view->setSize (1280, 800);
    }
    // The view was built on the processor in the base fixture, so it has to go while that
    // processor is still alive.
    ~HomeInView() { view.reset(); }

    FaceTopComponent& top() { return view->getFaceplate()->getTop(); }
    MasterControlComponent& master() { return top().getMasterControl(); }

    // Builds the text of one LCD row cell by cell, with rows counted from 0. Trailing blanks are
    // cut so that a test can match the end of a line whatever the row's padding.
    juce::String lcdLine (int line)
    {
        juce::String text;
        for (int column = 0; column < ::LCDDisplayComponent::columnCount; ++column)
            text += juce::String::charToString (master().getLcd().cell (column, line));
        return text.trimEnd();
    }

    /** A segment of `bars` bars with a hit on each beat of pad 0. */
    void fillSegment (int segment, int bars)
    {
        auto& sequencer = p().getSequencerModel();
        auto& model = sequencer.getSegment (segment);
        model.setLengthBars (bars);
        // Four beats to the bar, one sequencer resolution apart: 2 bars give 8 hits, at ticks 0 to
        // 7 times the resolution.
        for (int beat = 0; beat < bars * 4; ++beat)
        {
            SequencerEvent hit;
            hit.eventPad = 0;
            hit.tick = beat * sequencer.getPpqResolution();
            hit.eventId = sequencer.nextEventId++;
            model.addEvent (hit);
        }
    }

    void render (double seconds) { test::renderStereo (p(), 48000.0, 512, seconds, false); }

    std::unique_ptr<MachineView> view;
};

// Tells whether pressing the button arms learning for the given positional button slot. The answer
// is read between press and release. The controller is then cancelled and taken out of assign
// mode, so that one button's learning cannot be mistaken for the next one's.
bool armsLearning (MidiAssignController& assign, ButtonComponent& button, int slot)
{
    assign.setAssignMode (true);
    button.mouseDown (test::pointerEvent (button));
    const auto learning = assign.isLearningTarget (ControlAddress::makePositional (SurfaceFamily::button, slot));
    button.mouseUp (test::pointerEvent (button));
    assign.cancel();
    assign.setAssignMode (false);
    return learning;
}
} // namespace

// The changes are made on the project's metadata node and not on the face, so the screen has to
// pick them up from that node.
TEST (MachineViewHomeScreen, TheShownTempoFollowsTheProjectsBpmAnUndoToo)
{
    HomeInView f;
    auto metadata = f.p().getProjectState().getChildWithName (ids::metadata);
    ASSERT_TRUE (metadata.isValid());
    juce::UndoManager undo;
    metadata.setProperty (ids::bpm, 133.0, &undo);
    EXPECT_TRUE (f.lcdLine (0).endsWith (" = 133.00")) << f.lcdLine (0);
    ASSERT_TRUE (undo.undo());
    EXPECT_TRUE (f.lcdLine (0).endsWith (" = 90.00")) << f.lcdLine (0);
    EXPECT_DOUBLE_EQ (f.top().getScreenModeManager().getTempo(), 90.0);

    // Another property of the node changes nothing.
    f.top().getScreenModeManager().setTempo (100.0);
    // At 100 the screen differs from the project's 90, so a refresh set off by the name would show
    // as a fall back to 90.
    metadata.setProperty (ids::name, "Other", nullptr);
    EXPECT_DOUBLE_EQ (f.top().getScreenModeManager().getTempo(), 100.0);
}

// Slots run on from a base for each group: the song/segment key is 20, programming key 2 is 23,
// nav key 1 is 6 and digit 3 is 12. Reordering the keys would change the slots they learn on.
TEST (MachineViewHomeScreen, TheFaceKeysLearnOnTheirButtonSlotsOfTheProcessorsController)
{
    HomeInView f;
    auto& assign = f.p().getMidiAssign();
    auto& programming = f.top().getProgramming();
    EXPECT_TRUE (armsLearning (assign, programming.getSongSegmentButton(), 20));
    for (int key = 0; key < ProgrammingComponent::numButtons; ++key)
        EXPECT_TRUE (armsLearning (assign, *programming.getKeyButton (key), 21 + key)) << key;
    for (int key = 0; key < MasterControlComponent::numNavButtons; ++key)
        EXPECT_TRUE (armsLearning (assign, f.master().getNavButton (key), 5 + key)) << key;
    for (int digit = 0; digit < MasterControlComponent::numDigits; ++digit)
        EXPECT_TRUE (armsLearning (assign, f.master().getNumpadButton (digit), 9 + digit)) << digit;
    EXPECT_EQ (f.master().getMidiAssignController(), &assign);
    EXPECT_FALSE (f.master().getKnob (0).getAssignLabel().isEmpty());
    EXPECT_FALSE (f.top().getMainMenus().getSampleGainKnob().getAssignLabel().isEmpty());
}

TEST (MachineViewHomeScreen, AssignChangesAfterTheFaceIsBuiltReachItsControls)
{
    // The face's controls register while it builds and hear the controller once at the end;
    // what happens afterwards reaches each of them at once.
    HomeInView f;
    auto& assign = f.p().getMidiAssign();
    auto& knob = f.master().getKnob (0);
    auto& gain = f.top().getMainMenus().getSampleGainKnob();
    ASSERT_EQ (knob.getAssignState(), MidiAssignHotspot::unbound);
    assign.setAssignMode (true);
    knob.mouseDoubleClick (test::pointerEvent (knob));
    EXPECT_EQ (knob.getAssignState(), MidiAssignHotspot::learning);
    EXPECT_EQ (gain.getAssignState(), MidiAssignHotspot::unbound);
    assign.cancel();
    EXPECT_EQ (knob.getAssignState(), MidiAssignHotspot::unbound);
    gain.mouseDoubleClick (test::pointerEvent (gain));
    EXPECT_EQ (gain.getAssignState(), MidiAssignHotspot::learning);
    // Leaving assign mode ends the learning by itself, without the cancel() used for the knob
    // above.
    assign.setAssignMode (false);
    EXPECT_EQ (gain.getAssignState(), MidiAssignHotspot::unbound);
}

TEST (MachineViewHomeScreen, APlayingSegmentFillsTheBarAsTheEngineMoves)
{
    HomeInView f;
    f.fillSegment (1, 2);
    f.p().setProjectBpm (120.0);
    f.p().recompilePlayback();
    f.p().prepareToPlay (48000.0, 512);
    f.engine().getInternalTransport().playing = true;

    f.render (1.0); // half of the first of two bars
    f.top().getSongFollowTimer().timerCallback();
    auto& lcd = f.master().getLcd();
    ASSERT_TRUE (lcd.hasPixelStrip());
    const auto playedPixels = [&lcd]
    {
        int played = 0;
        for (const auto pixel : lcd.pixelStrip())
            played += pixel == 2 ? 1 : 0;
        return played;
    };
    const auto early = playedPixels();
    EXPECT_GT (early, 25);
    EXPECT_LT (early, 55);

    f.render (1.5);
    f.top().getSongFollowTimer().timerCallback();
    // At 120 BPM a bar lasts 2 s, so 2.5 s in all is a quarter into the second bar. With 40 pixels
    // counted early, more than 100 are wanted now.
    EXPECT_GT (playedPixels(), 80 + early / 2) << "into the second bar";

    f.engine().getInternalTransport().playing = false;
    // The engine runs 0.1 s more with the transport off before the timer looks at it again.
    f.render (0.1);
    f.top().getSongFollowTimer().timerCallback();
    EXPECT_FALSE (lcd.hasPixelStrip()) << "a stopped transport leaves line 3 blank";
}

TEST (MachineViewHomeScreen, TheStepCursorFollowsTheSongThatPlays)
{
    HomeInView f;
    f.fillSegment (1, 1);
    f.fillSegment (2, 1);
    auto& songs = f.p().getSongModel();
    auto& song = songs.getOrCreateSong (readActiveSong (songs));
    for (const auto segment : { 1, 2 })
    {
        SongStep step;
        step.segmentRef = segment;
        step.stepId = songs.nextStepId++;
        // Inserting at the current count appends, so segment 1 becomes step 0 and segment 2
        // becomes step 1.
        song.insertStep (song.stepCount(), step);
    }
    f.top().getProgramming().toggleSongSegmentMode();
    ASSERT_TRUE (f.master().toggleSongStepEdit());
    auto& editing = f.top().getSongEditViewModel();
    f.p().setProjectBpm (120.0);
    f.p().recompilePlayback();
    f.p().prepareToPlay (48000.0, 512);
    f.engine().getInternalTransport().playing = true;

    f.render (2.5); // one bar of 2 s, then into the second step
    ASSERT_EQ (f.engine().getScheduler().getCurrentSongStep(), 1);
    f.top().getSongFollowTimer().timerCallback();
    // The scheduler counts steps from 0 and the edit view model from 1, so engine step 1 is shown
    // as step 02.
    EXPECT_EQ (editing.getCurrentStep(), 2);
    EXPECT_TRUE (f.lcdLine (2).startsWith ("Step 02:")) << f.lcdLine (2);
    f.engine().getInternalTransport().playing = false;
}

// In song mode a click on the button toggles step editing and must leave the recorder alone. The
// bottom half's timer callback is called by hand before each look at the lamp, so the lamp has
// caught up with the change.
TEST (MachineViewHomeScreen, RecEditInSongModeEditsTheStepsAndItsLampFollows)
{
    HomeInView f;
    auto& bottom = f.view->getFaceplate()->getBottom();
    auto& recEdit = bottom.getRecEditButton();
    f.top().getProgramming().toggleSongSegmentMode();

    recEdit.mouseDown (test::pointerEvent (recEdit));
    recEdit.mouseUp (test::pointerEvent (recEdit));
    EXPECT_TRUE (f.top().getSongEditViewModel().isEditing());
    EXPECT_FALSE (f.p().getRecorder().isRecording()) << "the song's steps, not a recording";
    bottom.timerCallback();
    EXPECT_TRUE (bottom.getRecEditLamp().isLit());
    EXPECT_TRUE (f.lcdLine (0).startsWith ("Song 01"));
    EXPECT_TRUE (f.lcdLine (2).startsWith ("Step 01:"));

    recEdit.mouseDown (test::pointerEvent (recEdit));
    recEdit.mouseUp (test::pointerEvent (recEdit));
    EXPECT_FALSE (f.top().getSongEditViewModel().isEditing());
    bottom.timerCallback();
    EXPECT_FALSE (bottom.getRecEditLamp().isLit());
}
