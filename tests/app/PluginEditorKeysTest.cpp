#include "PluginEditorKeysFixture.h"
#include "PluginEditorKeysTestSupport.h"
#include "PluginEditorTestSupport.h"
#include "ui/mixer/MixerDeskComponent.h"

#include "edit/Recorder.h"
#include "state/PadManager.h"
#include "state/PadParameters.h"
#include "state/SequencerModel.h"
#include "support/MessagePump.h"
#include "ui/face/FaceplateComponent.h"
#include "ui/face/FakeKeyboard.h"
#include "ui/face/KeyboardHook.h"
#include "ui/face/PerformanceModeManager.h"
#include "ui/face/ShortcutHintBadge.h"
#include "ui/sequencer/DrumGridEditorComponent.h"
#include "ui/turntable/TurntableComponent.h"
#include "ui/waveform/WaveformEditorComponent.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
using tulo::test::EditorFixture;
using tulo::test::FakeKeyboard;
using tulo::test::FakeKeyboardScope;
using tulo::test::KeysFixture;
using tulo::test::PressCount;
using tulo::test::RecordingPads;
using tulo::test::WrapperKindScope;

const auto ctrl = juce::ModifierKeys::ctrlModifier;
const auto shift = juce::ModifierKeys::shiftModifier;

//==============================================================================
TEST (PluginEditorKeys, HoldingAPadKeyPlaysItsPadOnceAndItsReleaseLetsGo)
{
    KeysFixture f;
    EXPECT_TRUE (f.down (PhysicalKey::z));
    EXPECT_TRUE (f.repeat());
    EXPECT_TRUE (f.repeat());
    EXPECT_EQ (f.pads.events, (std::vector<std::string> { "press 0" }));
    EXPECT_EQ (f.face().getBottom().getPadGrid().getHeldPad (0), 0);
    EXPECT_TRUE (f.face().getBottom().getPadGrid().getPad (0)->isPressed());

    EXPECT_TRUE (f.down (PhysicalKey::x));
    EXPECT_EQ (f.pads.events, (std::vector<std::string> { "press 0", "press 1" }));

    f.up (PhysicalKey::z);
    f.up (PhysicalKey::x);
    EXPECT_EQ (f.pads.events, (std::vector<std::string> { "press 0", "press 1", "release 0", "release 1" }));
    EXPECT_EQ (f.face().getBottom().getPadGrid().getHeldPad (0), -1);
    EXPECT_FALSE (f.face().getBottom().getPadGrid().getPad (0)->isPressed());

    // The key is free again.
    f.down (PhysicalKey::comma);
    EXPECT_EQ (f.pads.events.back(), "press 7");
}

TEST (PluginEditorKeys, WhileReturnIsHeldAPadKeyIsConsumedButPlaysNothing)
{
    KeysFixture f;
    PressCount enter (f.master().getNavButton (tulo::MasterControlComponent::enter));
    // Return's key-state event comes first, so the hook's Enter is what presses the button.
    f.hook (PhysicalKey::enter, true);
    EXPECT_TRUE (f.down (PhysicalKey::enter, juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_TRUE (f.repeat (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_EQ (enter.presses, 1);
    EXPECT_TRUE (f.down (PhysicalKey::z));
    EXPECT_TRUE (f.pads.events.empty());

    f.up (PhysicalKey::enter);
    f.hook (PhysicalKey::enter, false);
    EXPECT_EQ (enter.releases, 1);
    EXPECT_FALSE (f.master().getNavButton (tulo::MasterControlComponent::enter).isPressed());
}

TEST (PluginEditorKeys, AReturnPressWithoutItsKeyStatePressesEnter)
{
    KeysFixture f;
    PressCount enter (f.master().getNavButton (tulo::MasterControlComponent::enter));
    EXPECT_TRUE (f.ed().keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_TRUE (f.ed().keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_EQ (enter.presses, 1);
    f.ed().keyStateChanged (false);
    EXPECT_EQ (enter.releases, 1);
}

TEST (PluginEditorKeys, TheFaceButtonsFollowTheirKeysOncePerHold)
{
    KeysFixture f;
    auto& top = f.face().getTop();
    auto& bottom = f.face().getBottom();
    struct Case
    {
        PhysicalKey key;
        juce::KeyPress press;
        tulo::ButtonComponent& button;
    };
    const Case cases[] = {
        { PhysicalKey::q, juce::KeyPress ('q'), top.getMainMenus().getSectionButton (0) },
        { PhysicalKey::r, juce::KeyPress ('r'), top.getMainMenus().getSectionButton (3) },
        { PhysicalKey::a, juce::KeyPress ('a'), top.getProgramming().getButton (0) },
        { PhysicalKey::k, juce::KeyPress ('k'), top.getProgramming().getButton (7) },
        { PhysicalKey::space, juce::KeyPress (juce::KeyPress::spaceKey), bottom.getRunStopButton() },
        { PhysicalKey::left, juce::KeyPress (juce::KeyPress::leftKey), f.master().getNavButton (1) },
        { PhysicalKey::right, juce::KeyPress (juce::KeyPress::rightKey), f.master().getNavButton (2) },
        { PhysicalKey::equals, juce::KeyPress ('='), f.master().getNavButton (0) },
        { PhysicalKey::digit0, juce::KeyPress ('0'), f.master().getNumpadButton (0) },
        { PhysicalKey::digit7, juce::KeyPress ('7'), f.master().getNumpadButton (7) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (keyNumber (c.key));
        PressCount count (c.button);
        EXPECT_TRUE (f.down (c.key, c.press));
        EXPECT_TRUE (f.repeat (c.press));
        EXPECT_TRUE (c.button.isPressed());
        EXPECT_EQ (count.presses, 1);
        f.up (c.key);
        EXPECT_FALSE (c.button.isPressed());
        EXPECT_EQ (count.releases, 1);
    }
}

TEST (PluginEditorKeys, KeysHeldWithCtrlOrAltPressNoFaceKeyOfTheirLetter)
{
    WrapperKindScope kind (juce::AudioProcessor::wrapperType_Standalone);
    KeysFixture f;
    auto& top = f.face().getTop();
    auto& bottom = f.face().getBottom();
    struct Case
    {
        PhysicalKey key;
        int code;
        tulo::ButtonComponent& button;
    };
    const Case cases[] = {
        { PhysicalKey::q, 'q', top.getMainMenus().getSectionButton (0) },
        { PhysicalKey::w, 'w', top.getMainMenus().getSectionButton (1) },
        { PhysicalKey::a, 'a', top.getProgramming().getButton (0) },
        { PhysicalKey::h, 'h', top.getProgramming().getButton (5) },
        { PhysicalKey::space, juce::KeyPress::spaceKey, bottom.getRunStopButton() },
        { PhysicalKey::digit3, '3', f.master().getNumpadButton (3) },
    };
    for (const int modifier : { static_cast<int> (ctrl), static_cast<int> (juce::ModifierKeys::altModifier), ctrl | shift })
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (keyNumber (c.key)) + " with modifiers " + juce::String (modifier));
            PressCount count (c.button);
            f.down (c.key, juce::KeyPress (c.code, modifier, 0));
            f.up (c.key);
            EXPECT_EQ (count.presses, 0);
        }
        for (const auto pad : { PhysicalKey::z, PhysicalKey::comma })
        {
            f.down (pad, juce::KeyPress (padKeyCode (keyNumber (pad)), modifier, 0));
            f.up (pad);
        }
    }
    EXPECT_TRUE (f.pads.events.empty());

    // Ctrl+Q goes on to the window, which quits the way its menu does.
    EXPECT_FALSE (f.down (PhysicalKey::q, juce::KeyPress ('q', ctrl, 0)));
    f.up (PhysicalKey::q);
}

TEST (PluginEditorKeys, APadKeyTappedAndReleasedBeforeItsPressIsHandledStillPlays)
{
    KeysFixture f;
    for (int slot = 0; slot < numPadKeys; ++slot)
    {
        // Both events were queued before the editor saw either: the key is already up.
        const auto code = padKeyCode (slot);
        ASSERT_NE (code, 0);
        EXPECT_TRUE (f.ed().keyPressed (juce::KeyPress (code)));
        f.ed().keyStateChanged (false);
    }
    std::vector<std::string> expected;
    for (int slot = 0; slot < numPadKeys; ++slot)
    {
        expected.push_back ("press " + std::to_string (slot));
        expected.push_back ("release " + std::to_string (slot));
    }
    EXPECT_EQ (f.pads.events, expected);
}

TEST (PluginEditorKeys, AMenuOrProgrammingKeyTappedAndReleasedBeforeItsPressIsHandledStillPresses)
{
    KeysFixture f;
    auto& top = f.face().getTop();
    struct Case
    {
        PhysicalKey key;
        tulo::ButtonComponent& button;
    };
    const Case cases[] = {
        { PhysicalKey::q, top.getMainMenus().getSectionButton (0) },
        { PhysicalKey::w, top.getMainMenus().getSectionButton (1) },
        { PhysicalKey::a, top.getProgramming().getButton (0) },
        { PhysicalKey::k, top.getProgramming().getButton (7) },
    };
    // Counted for the whole test: each count hooks its button's actions.
    std::vector<std::unique_ptr<PressCount>> counts;
    for (const auto& c : cases)
        counts.push_back (std::make_unique<PressCount> (c.button));
    for (size_t i = 0; i < std::size (cases); ++i)
    {
        const auto& c = cases[i];
        auto& count = *counts[i];
        SCOPED_TRACE (keyNumber (c.key));
        const auto code = padKeyCode (keyNumber (c.key));
        ASSERT_NE (code, 0);
        // Both events were queued before the editor saw either: the key is already up.
        EXPECT_TRUE (f.ed().keyPressed (juce::KeyPress (code)));
        f.ed().keyStateChanged (false);
        EXPECT_EQ (count.presses, 1);
        EXPECT_EQ (count.releases, 1);
        EXPECT_FALSE (c.button.isPressed());
    }
}

TEST (PluginEditorKeys, ReleasingAProgrammingKeyTellsTheSectionWhichOne)
{
    KeysFixture f;
    std::vector<int> released;
    f.face().getTop().getProgramming().onKeyReleased = [&] (int index)
    { released.push_back (index); };
    f.down (PhysicalKey::d);
    f.up (PhysicalKey::d);
    EXPECT_EQ (released, (std::vector<int> { 2 }));
}

TEST (PluginEditorKeys, TheWaveformEditorKeepsThePadKeysAndUndoButSwallowsTheFaceKeys)
{
    KeysFixture f;
    f.master().toggleMute (3);
    ASSERT_TRUE (f.p().getSequencerModel().isPadMuted (3));
    ASSERT_TRUE (f.view().openView (9, 4, nullptr));

    EXPECT_TRUE (f.down (PhysicalKey::z));
    EXPECT_EQ (f.pads.events, (std::vector<std::string> { "press 0" }));
    f.up (PhysicalKey::z);

    PressCount runStop (f.face().getBottom().getRunStopButton());
    PressCount left (f.master().getNavButton (1));
    PressCount digit (f.master().getNumpadButton (4));
    EXPECT_TRUE (f.down (PhysicalKey::space, juce::KeyPress (juce::KeyPress::spaceKey)));
    EXPECT_TRUE (f.down (PhysicalKey::left, juce::KeyPress (juce::KeyPress::leftKey)));
    EXPECT_TRUE (f.down (PhysicalKey::digit4, juce::KeyPress ('4')));
    EXPECT_EQ (runStop.presses + left.presses + digit.presses, 0);
    f.keyboard = {};

    EXPECT_TRUE (f.ed().keyPressed (juce::KeyPress ('z', ctrl, 0)));
    EXPECT_FALSE (f.p().getSequencerModel().isPadMuted (3));
    EXPECT_TRUE (f.ed().keyPressed (juce::KeyPress ('z', ctrl | shift, 0)));
    EXPECT_TRUE (f.p().getSequencerModel().isPadMuted (3));
    EXPECT_TRUE (f.ed().keyPressed (juce::KeyPress ('Z', ctrl, 0)));
    EXPECT_TRUE (f.ed().keyPressed (juce::KeyPress ('y', ctrl, 0)));
    EXPECT_TRUE (f.p().getSequencerModel().isPadMuted (3));
}

TEST (PluginEditorKeys, UndoFromTheWaveformEditorNamesTheStep)
{
    KeysFixture f;
    f.master().toggleMute (5);
    auto& toast = f.view().getToast();
    f.view().getWaveformEditor()->performUndo();
    EXPECT_TRUE (toast.isVisible());
    f.view().getWaveformEditor()->performRedo();
    EXPECT_TRUE (f.p().getSequencerModel().isPadMuted (5));
    // Nothing left to redo: nothing happens.
    f.view().getWaveformEditor()->performRedo();
    EXPECT_TRUE (f.p().getSequencerModel().isPadMuted (5));
}

TEST (PluginEditorKeys, SpaceTurnsTheOpenTurntableInsteadOfRunStop)
{
    KeysFixture f;
    ASSERT_TRUE (f.view().openView (7, 4, nullptr));
    PressCount runStop (f.face().getBottom().getRunStopButton());
    auto& deck = *f.view().getTurntable();

    EXPECT_TRUE (f.down (PhysicalKey::space, juce::KeyPress (juce::KeyPress::spaceKey)));
    EXPECT_TRUE (f.repeat (juce::KeyPress (juce::KeyPress::spaceKey)));
    EXPECT_TRUE (deck.getViewModel()->isRunning());
    f.up (PhysicalKey::space);
    f.down (PhysicalKey::space, juce::KeyPress (juce::KeyPress::spaceKey));
    EXPECT_FALSE (deck.getViewModel()->isRunning());
    EXPECT_EQ (runStop.presses, 0);
}

TEST (PluginEditorKeys, EscapeMutesTheSelectedPadAsOneUndoStep)
{
    KeysFixture f;
    f.p().getPadManager().selectPad (9);
    EXPECT_TRUE (f.ed().keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_TRUE (f.p().getSequencerModel().isPadMuted (9));
    const auto& steps = f.p().getEditHistory().getUndoManager();
    EXPECT_EQ (steps.getUndoDescription(), "Mute Pad");

    EXPECT_TRUE (f.ed().keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (f.p().getSequencerModel().isPadMuted (9));
    EXPECT_EQ (steps.getUndoDescription(), "Unmute Pad");

    ASSERT_TRUE (f.p().getEditHistory().undo());
    EXPECT_TRUE (f.p().getSequencerModel().isPadMuted (9));
    ASSERT_TRUE (f.p().getEditHistory().undo());
    EXPECT_FALSE (f.p().getSequencerModel().isPadMuted (9));
    EXPECT_FALSE (steps.canUndo());
}

TEST (PluginEditorKeys, EscapeClosesTheStoreOrEndsHelpBeforeItMutes)
{
    KeysFixture f;
    f.p().getPadManager().selectPad (0);

    f.ed().showStorePanel (nullptr);
    ASSERT_TRUE (f.ed().getStorePanel().isVisible());
    EXPECT_TRUE (f.ed().keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (f.ed().getStorePanel().isVisible());
    EXPECT_FALSE (f.p().getSequencerModel().isPadMuted (0));

    auto& help = *f.view().getHelpModeViewModel();
    help.setEnabled (true);
    EXPECT_TRUE (f.ed().keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (help.isEnabled());
    EXPECT_FALSE (f.p().getSequencerModel().isPadMuted (0));

    // A question on the LCD is open too: Escape answers it no, as its 7 does.
    auto answeredNo = false;
    f.master().showConfirmPage ("Title", "Detail", {}, [&answeredNo]
                                { answeredNo = true; });
    EXPECT_TRUE (f.ed().keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_TRUE (answeredNo);
    EXPECT_FALSE (f.master().isConfirmPageOpen());
    EXPECT_FALSE (f.p().getSequencerModel().isPadMuted (0));
}

TEST (PluginEditorKeys, CtrlGOpensTheDrumGridInBothBuildsAndCtrlPOnlyInTheStandalone)
{
    for (const auto standalone : { false, true })
    {
        SCOPED_TRACE (standalone);
        WrapperKindScope kind (standalone ? juce::AudioProcessor::wrapperType_Standalone : juce::AudioProcessor::wrapperType_VST3);
        KeysFixture f;
        ASSERT_EQ (f.p().isStandaloneWrapper(), standalone);

        // The piano roll is the grid in its other mode, opened in the standalone only.
        EXPECT_EQ (f.ed().keyPressed (juce::KeyPress ('P', ctrl, 0)), standalone);
        EXPECT_EQ (f.view().getDrumGridEditor()->isVisible(), standalone);
        if (standalone)
        {
            EXPECT_EQ (f.view().getDrumGridEditor()->getMode(), 1);
        }
        f.view().showOnly (nullptr);

        EXPECT_TRUE (f.ed().keyPressed (juce::KeyPress ('G', ctrl, 0)));
        EXPECT_TRUE (f.view().getDrumGridEditor()->isVisible());
        EXPECT_EQ (f.view().getDrumGridEditor()->getMode(), 0);
    }
}

TEST (PluginEditorKeys, ArrowsNudgeTheSelectedPadsFaderOnlyInFaderModesAndInItsBank)
{
    struct Case
    {
        const char* name;
        int mode;
        int selectedPad;
        double start;
        int key;
        double expected;
        int gestures;
    };
    const Case cases[] = {
        { "mode 0 does nothing", 0, 2, 64.0, juce::KeyPress::upKey, 64.0, 0 },
        { "mode 1 moves up", 1, 2, 64.0, juce::KeyPress::upKey, 65.0, 1 },
        { "mode 3 moves down", 3, 2, 64.0, juce::KeyPress::downKey, 63.0, 1 },
        { "pad outside the bank", 1, 10, 64.0, juce::KeyPress::upKey, 64.0, 0 },
        { "at the maximum", 1, 2, 127.0, juce::KeyPress::upKey, 127.0, 0 },
        { "at the minimum", 2, 2, 0.0, juce::KeyPress::downKey, 0.0, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        KeysFixture f;
        f.view().getPerformanceModeManager()->setMode (c.mode);
        f.p().getPadManager().selectPad (c.selectedPad);
        auto& fader = f.face().getTop().getPerformance().getFader (c.selectedPad % 8);
        fader.setValue (c.start, juce::dontSendNotification);
        std::vector<std::string> seen;
        fader.onGestureStart = [&]
        { seen.push_back ("start"); };
        fader.onValueChange = [&]
        { seen.push_back ("value"); };
        fader.onGestureEnd = [&]
        { seen.push_back ("end"); };

        EXPECT_TRUE (f.ed().keyPressed (juce::KeyPress (c.key)));
        EXPECT_DOUBLE_EQ (fader.getValue(), c.expected);
        const auto expected = c.gestures == 0 ? std::vector<std::string>() : std::vector<std::string> ({ "start", "value", "end" });
        EXPECT_EQ (seen, expected);
    }
}

TEST (PluginEditorKeys, CapsLockPressesSongSegmentOncePerTapAndPutsTheLockBack)
{
    // One tap held across the hook's reads, or two taps read in one batch (a busy message thread).
    for (const int tapsInOneBatch : { 1, 2 })
        for (const bool lockedBefore : { false, true })
        {
            SCOPED_TRACE (juce::String (tapsInOneBatch) + " taps, locked before " + juce::String ((int) lockedBefore));
            KeysFixture f;
            auto& button = f.face().getTop().getProgramming().getSongSegmentButton();
            PressCount count (button);
            f.keyboard.capsLocked = lockedBefore;
            keyboardHookProc();

            f.keyboard.press (PhysicalKey::capsLock);
            if (tapsInOneBatch == 1)
            {
                keyboardHookProc();
                tulo::test::pumpFor (20);
                EXPECT_EQ (count.presses, 0) << "a tap acts when it comes up";
            }
            f.keyboard.release (PhysicalKey::capsLock);
            for (int more = 1; more < tapsInOneBatch; ++more)
            {
                f.keyboard.press (PhysicalKey::capsLock);
                f.keyboard.release (PhysicalKey::capsLock);
            }
            EXPECT_EQ (f.keyboard.capsLocked, lockedBefore != (tapsInOneBatch % 2 == 1)) << "the server toggles it at each tap";
            keyboardHookProc();
            EXPECT_TRUE (tulo::test::pumpUntil ([&]
                                                { return count.presses == tapsInOneBatch && ! button.isPressed(); }));
            tulo::test::pumpFor (150);
            EXPECT_EQ (count.presses, tapsInOneBatch);
            EXPECT_EQ (count.releases, tapsInOneBatch);
            EXPECT_EQ (f.keyboard.capsLocked, lockedBefore);
        }
}

TEST (PluginEditorKeys, ACapsLockReleaseDueAfterTheEditorClosedTouchesNothing)
{
    KeysFixture f;
    f.hook (PhysicalKey::capsLock, true);
    f.editor = nullptr;
    tulo::test::pumpFor (200);
    SUCCEED();
}

TEST (PluginEditorKeys, TheHookKeysPressTheirButtonsOncePerHold)
{
    KeysFixture f;
    auto& bottom = f.face().getBottom();
    struct Case
    {
        PhysicalKey key;
        tulo::ButtonComponent& button;
    };
    const Case cases[] = {
        { PhysicalKey::enter, f.master().getNavButton (3) },
        { PhysicalKey::leftAlt, bottom.getBankSelector().getBankButton() },
        { PhysicalKey::rightAlt, bottom.getRecEditButton() },
        { PhysicalKey::rightShift, bottom.getTapRepeatButton() },
    };
    ASSERT_FALSE (f.p().getRecorder().isRecording());
    for (const auto& c : cases)
    {
        SCOPED_TRACE (keyNumber (c.key));
        PressCount count (c.button);
        f.hook (c.key, true);
        f.hook (c.key, true);
        EXPECT_TRUE (c.button.isPressed());
        EXPECT_EQ (count.presses, 1);
        f.hook (c.key, false);
        EXPECT_FALSE (c.button.isPressed());
        EXPECT_EQ (count.releases, 1);
    }
    // Rec/Edit pressed once: the recording pass started, and only once.
    EXPECT_TRUE (f.p().getRecorder().isRecording());

    auto& modes = *f.view().getPerformanceModeManager();
    f.hook (PhysicalKey::leftShift, true);
    f.hook (PhysicalKey::leftShift, true);
    EXPECT_EQ (modes.getMode(), 1);
    f.hook (PhysicalKey::leftShift, false);
    f.hook (PhysicalKey::leftShift, true);
    EXPECT_EQ (modes.getMode(), 2);
}

TEST (PluginEditorKeys, RightAltRunsTheOpenDrumGridAndTheMixerLetsOnlyLeftAltThrough)
{
    KeysFixture f;
    // Each Run/Stop flips the stopped transport; a repeat of the held key flips nothing.
    const auto& playing = f.p().getAudioEngine().getInternalTransport().playing;
    ASSERT_FALSE (playing.load());
    PressCount recEdit (f.face().getBottom().getRecEditButton());
    ASSERT_TRUE (f.view().openView (0, 4, nullptr));
    f.hook (PhysicalKey::rightAlt, true);
    EXPECT_TRUE (playing.load());
    f.hook (PhysicalKey::rightAlt, true);
    EXPECT_TRUE (playing.load());
    f.hook (PhysicalKey::rightAlt, false);
    f.hook (PhysicalKey::rightAlt, true);
    EXPECT_FALSE (playing.load());
    EXPECT_EQ (recEdit.presses, 0);
    f.hook (PhysicalKey::rightAlt, false);
    // Any other hook key does nothing over the grid.
    PressCount bank (f.face().getBottom().getBankSelector().getBankButton());
    f.hook (PhysicalKey::leftAlt, true);
    EXPECT_EQ (bank.presses, 0);
    f.hook (PhysicalKey::leftAlt, false);
    f.view().getDrumGridEditor()->setVisible (false);

    ASSERT_NE (f.view().getMixerDesk(), nullptr);
    f.view().getMixerDesk()->setVisible (true);
    PressCount enter (f.master().getNavButton (3));
    PressCount tap (f.face().getBottom().getTapRepeatButton());
    for (const auto key : { PhysicalKey::rightAlt, PhysicalKey::enter, PhysicalKey::rightShift, PhysicalKey::leftShift })
    {
        f.hook (key, true);
        f.hook (key, false);
    }
    EXPECT_EQ (recEdit.presses + enter.presses + tap.presses, 0);
    EXPECT_EQ (f.view().getPerformanceModeManager()->getMode(), 0);
    f.hook (PhysicalKey::leftAlt, true);
    EXPECT_EQ (bank.presses, 1);
    f.hook (PhysicalKey::leftAlt, false);
    EXPECT_EQ (bank.releases, 1);
    f.view().getMixerDesk()->setVisible (false);
}

TEST (PluginEditorKeys, ADigitHeldWhenTheEditorLosesFocusIsReleasedAndTheLcdTold)
{
    KeysFixture f;
    // 1 is held on the home screen until its release types it.
    auto& digit = f.master().getNumpadButton (1);
    f.down (PhysicalKey::digit1, juce::KeyPress ('1'));
    ASSERT_TRUE (digit.isPressed());
    ASSERT_EQ (f.master().getHeldDigit(), 1);

    f.ed().focusLost (juce::Component::focusChangedDirectly);
    EXPECT_FALSE (digit.isPressed());
    EXPECT_EQ (f.master().getHeldDigit(), -1);

    // Its latch is clear: the next press of the held key presses again.
    f.repeat (juce::KeyPress ('1'));
    EXPECT_TRUE (digit.isPressed());
}

TEST (PluginEditorKeys, WhileSomethingElseTakesTheKeysHeldControlsStillLetGo)
{
    KeysFixture f;
    auto& recEdit = f.face().getBottom().getRecEditButton();
    f.down (PhysicalKey::z);
    f.hook (PhysicalKey::rightAlt, true);
    ASSERT_TRUE (recEdit.isPressed());

    // A dialog takes the keyboard.
    juce::Component dialog;
    dialog.enterModalState (false);
    ASSERT_TRUE (f.ed().isKeyboardCapturedElsewhere());

    EXPECT_FALSE (f.down (PhysicalKey::x));
    EXPECT_FALSE (f.ed().keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    PressCount songSegment (f.face().getTop().getProgramming().getSongSegmentButton());
    f.hook (PhysicalKey::capsLock, true);
    f.hook (PhysicalKey::rightShift, true);
    EXPECT_EQ (songSegment.presses, 0);
    EXPECT_FALSE (f.face().getBottom().getTapRepeatButton().isPressed());

    f.up (PhysicalKey::z);
    f.hook (PhysicalKey::rightAlt, false);
    EXPECT_EQ (f.pads.events, (std::vector<std::string> { "press 0", "release 0" }));
    EXPECT_FALSE (recEdit.isPressed());
    dialog.exitModalState (0);
}

TEST (PluginEditorKeys, ShortcutHintsNameTheKeysAndFollowTheSetting)
{
    KeysFixture f;
    f.settings().set (tulo::ids::showShortcutHints, true);
    f.ed().assignShortcutHints();
    EXPECT_TRUE (tulo::ShortcutHintBadge::areHintsShown());
    auto& top = f.face().getTop();
    EXPECT_EQ (top.getMainMenus().getSectionButton (1).hint.keyCode, keyNumber (PhysicalKey::w));
    EXPECT_EQ (top.getProgramming().getButton (4).hint.keyCode, keyNumber (PhysicalKey::g));
    EXPECT_EQ (top.getProgramming().getSongSegmentButton().hint.keyCode, keyNumber (PhysicalKey::capsLock));
    EXPECT_EQ (f.master().getNumpadButton (0).hint.keyCode, keyNumber (PhysicalKey::digit0));
    EXPECT_EQ (f.master().getNumpadButton (1).hint.keyCode, keyNumber (PhysicalKey::digit1));
    EXPECT_EQ (top.getPerformance().getModeCycleButton().hint.keyCode, keyNumber (PhysicalKey::leftShift));
    EXPECT_EQ (f.face().getBottom().getBankSelector().getBankButton().hint.keyCode, keyNumber (PhysicalKey::leftAlt));
    EXPECT_TRUE (f.face().getBottom().getRunStopButton().hint.enabled);

    f.settings().set (tulo::ids::showShortcutHints, false);
    f.ed().assignShortcutHints();
    EXPECT_FALSE (tulo::ShortcutHintBadge::areHintsShown());
}

//==============================================================================
// The hook, driven by a fake keyboard through its own timer step.

TEST (PluginEditorKeys, HookKeysActOnlyWhileThisProcessHasTheFocus)
{
    KeysFixture f;
    auto& bottom = f.face().getBottom();
    keyboardHookProc(); // the starting state
    f.keyboard.focused = false;
    f.keyboard.press (PhysicalKey::rightShift);
    keyboardHookProc();
    tulo::test::pumpFor (20);
    EXPECT_FALSE (bottom.getTapRepeatButton().isPressed());

    f.keyboard.release (PhysicalKey::rightShift);
    f.keyboard.focused = true;
    keyboardHookProc();
    f.keyboard.press (PhysicalKey::rightShift);
    keyboardHookProc();
    tulo::test::pumpFor (20);
    EXPECT_TRUE (bottom.getTapRepeatButton().isPressed());

    // Another window takes the focus: the held key lets go.
    f.keyboard.focused = false;
    keyboardHookProc();
    tulo::test::pumpFor (20);
    EXPECT_FALSE (bottom.getTapRepeatButton().isPressed());
}

TEST (PluginEditorKeys, EachEditorHearsTheHookKeysOfItsOwnWindowAndClosingEitherKeepsTheOther)
{
    for (const auto closeOlder : { true, false })
    {
        SCOPED_TRACE (closeOlder);
        KeysFixture older;
        auto newer = std::make_unique<PluginEditor> (older.p());
        older.keyboard.windows[newer.get()] = 2;
        auto& newerTap = newer->getMachineView().getFaceplate()->getBottom().getTapRepeatButton();
        auto& olderTap = older.face().getBottom().getTapRepeatButton();

        const auto holdIn = [&] (unsigned long window)
        {
            older.keyboard.focusWindow = window;
            older.keyboard.press (PhysicalKey::rightShift);
            keyboardHookProc();
            tulo::test::pumpFor (20);
        };
        const auto letGo = [&]
        {
            older.keyboard.release (PhysicalKey::rightShift);
            keyboardHookProc();
            tulo::test::pumpFor (20);
        };
        keyboardHookProc();
        for (const unsigned long window : { 1ul, 2ul, 0ul })
        {
            SCOPED_TRACE (window);
            holdIn (window);
            EXPECT_EQ (olderTap.isPressed(), window == 1);
            EXPECT_EQ (newerTap.isPressed(), window == 2);
            letGo();
            EXPECT_FALSE (olderTap.isPressed() || newerTap.isPressed());
        }

        if (closeOlder)
        {
            older.editor = nullptr;
            holdIn (2);
            EXPECT_TRUE (newerTap.isPressed());
            letGo();
            newer = nullptr;
        }
        else
        {
            newer = nullptr;
            holdIn (1);
            EXPECT_TRUE (olderTap.isPressed());
            letGo();
        }
        EXPECT_EQ (isKeyboardHookInstalled(), ! closeOlder);
    }
}
} // namespace

namespace
{
TEST (PluginEditorKeys, TheZKeySoundsPadOneInTheNextBlocksUntilItsKeyComesUp)
{
    constexpr double rate = 48000.0;
    constexpr int block = 512;
    KeysFixture f;
    f.loadFlatSample (0, 0.5f, 2.0);
    f.p().getPadManager().getPadParametersByIndex (0)->setTriggerMode (1); // gated
    f.p().prepareToPlay (rate, block);

    const auto peak = [&]
    {
        juce::AudioBuffer<float> buffer (2, block);
        auto level = 0.0f;
        for (int b = 0; b < 8; ++b)
        {
            juce::MidiBuffer midi;
            buffer.clear();
            f.p().processBlock (buffer, midi);
            level = std::max (level, buffer.getMagnitude (0, 0, block));
        }
        return level;
    };

    EXPECT_LT (peak(), 1.0e-4f) << "silent before the key";
    f.down (PhysicalKey::z);
    EXPECT_GT (peak(), 0.05f) << "the pad sounds while Z is held";
    f.up (PhysicalKey::z);
    peak(); // the release fades out
    peak();
    EXPECT_LT (peak(), 1.0e-3f) << "a gated pad stops when Z comes up";
}
} // namespace
