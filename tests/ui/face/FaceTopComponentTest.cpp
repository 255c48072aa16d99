/*
 * Drives a face top over a real processor without a window: its layout, its keys and knobs, and
 * what its LCD shows. Input comes in through key presses, through the "app" controls found in the
 * processor's registry, or through direct calls on the master control. Timers are fired by calling
 * their callbacks, so no test waits out a delay. Results are read back from the LCD cells, the
 * mode managers, the recorder, the transport and the engine. Each test builds its own fixture, so
 * no mode or edit carries over to the next.
 */
#include "ui/face/FaceTopComponent.h"

#include "edit/EditHistory.h"
#include "edit/Recorder.h"
#include "engine/interfaces/ISampleLoader.h"
#include "midi/ControlRegistry.h"
#include "processor/ProcessorTestSupport.h"
#include "state/SequencerModel.h"
#include "support/MessagePump.h"
#include "ui/face/DropOntoPads.h"
#include "ui/face/MasterControlTempoPage.h"
#include "ui/face/MasterControlTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using tulo::FaceTopComponent;
using tulo::MasterControlComponent;

/** A face top over a real processor, in a 1053 × 500 landscape frame. */
struct FaceTopFixture : tulo::test::ProcessorFixture
{
    // The face top is a member and the processor belongs to the base class, so the face is
    // destroyed first and can still let go of its hooks.
    FaceTopFixture()
    {
        top = std::make_unique<FaceTopComponent> (tulo::FaceServices::of (p()));
        top->setBounds (0, 0, 1053, 500);
    }

    MasterControlComponent& master() { return top->getMasterControl(); }
    tulo::ButtonComponent& programmingKey (int index) { return top->getProgramming().getButton (index); }

    // Looks the control up on each call and throws with the id when it is missing, so a wrong name
    // fails the test by name instead of through a null pointer. Keep no returned reference past
    // the face top: its controls leave the registry with it.
    const tulo::ControlDescriptor& app (const char* id)
    {
        const auto* control = p().getControlRegistry().findByStableIdentity (tulo::ControlAddress::makeNamed ("app", id));
        if (control == nullptr)
            throw std::runtime_error (std::string ("no app control ") + id);
        return *control;
    }

    /** One line of the master control's LCD as it shows, trailing blanks cut. */
    juce::String lcdLine (int line)
    {
        // Reads the characters from the LCD's cells, so the tests compare what is displayed rather
        // than the strings that were handed over.
        juce::String text;
        for (int column = 0; column < ::LCDDisplayComponent::columnCount; ++column)
            text += juce::String::charToString (master().getLcd().cell (column, line));
        return text.trimEnd();
    }

    /** The lines with the blanks a centred line starts with cut too. */
    juce::StringArray shownLines()
    {
        auto lines = lcdLines();
        for (auto& line : lines)
            line = line.trim();
        return lines;
    }

    // Keeps the blanks at the start of a line, so that a test can check where the text is placed
    // as well as what it says.
    juce::StringArray lcdLines()
    {
        juce::StringArray lines;
        for (int line = 0; line < ::LCDDisplayComponent::lineCount; ++line)
            lines.add (lcdLine (line));
        return lines;
    }

    // Presses and releases Erase. With fireLongPress the timer's callback runs in between, in
    // place of holding the key for 800 ms; it has to come before the release, which ends the hold.
    void tapErase (bool fireLongPress)
    {
        programmingKey (tulo::ProgrammingComponent::eraseKey).pressFromKey();
        if (fireLongPress)
            top->getEraseLongPressTimer().timerCallback();
        programmingKey (tulo::ProgrammingComponent::eraseKey).releaseFromKey();
    }

    std::unique_ptr<FaceTopComponent> top;
};

/** Completes every load at once with success. */
struct InstantLoader final : tulo::ISampleLoader
{
    tulo::LoadResult loadSampleToPad (int, const juce::File&) override { return tulo::LoadResult::failure ("unused"); }
    void clearPadSample (int) override {}
    void deletePadSample (int) override {}
    void assignSampleToPadAsync (int, const juce::URL&, std::function<void (tulo::LoadResult)> done) override
    {
        // Runs the callback before returning, so the whole drop has finished by the time the call
        // that started it comes back.
        done (tulo::LoadResult::success());
    }
};
} // namespace

TEST (FaceTopComponent, TheLandscapeColumnsFollowTheWidthAndCompactness)
{
    struct Case
    {
        int width;
        bool compact;
        int leftColumn;
    };
    // Without compactness the left column stays at 782 and the master control takes the rest; at
    // 700 the column fills the face and leaves it no width. In compact form the master control is
    // 311 wide at both 1213 and 1500 (1213 - 902 and 1500 - 1189), so between those two the extra
    // width goes to the left column.
    const Case cases[] = {
        { 1053, false, 782 },
        { 1400, false, 782 },
        { 1053, true, 782 },
        { 1213, true, 902 },
        { 1100, true, 818 },
        { 1500, true, 1189 },
        { 700, false, 700 },
    };

    FaceTopFixture f;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + (c.compact ? " compact" : ""));
        // The cases share one face, so each also checks that nothing of the layout before it
        // remains.
        f.top->setCompactLayout (c.compact);
        f.top->setBounds (0, 0, c.width, 500);

        // The performance section gets what the two upper sections leave of the 500: 147 in the
        // plain form (500 - 223 - 130) and 244 in the compact one (500 - 118 - 138).
        const auto menus = c.compact ? 118 : 223;
        const auto programming = c.compact ? 138 : 130;
        EXPECT_EQ (f.top->getMainMenus().getBounds(), juce::Rectangle<int> (0, 0, c.leftColumn, menus));
        EXPECT_EQ (f.top->getProgramming().getBounds(), juce::Rectangle<int> (0, menus, c.leftColumn, programming));
        EXPECT_EQ (f.top->getPerformance().getBounds(), juce::Rectangle<int> (0, menus + programming, c.leftColumn, 500 - menus - programming));
        EXPECT_EQ (f.master().getBounds(), juce::Rectangle<int> (c.leftColumn, 0, c.width - c.leftColumn, 500));
        EXPECT_EQ (f.top->getMainMenus().isCompactLayout(), c.compact);
        EXPECT_EQ (f.master().isCompactLayout(), c.compact);
    }
}

TEST (FaceTopComponent, TheNarrowLayoutLendsTheKeypadAndHandsEveryKeyBack)
{
    FaceTopFixture f;
    // The 10 is the gap between the stacked sections: the menus end at 306 and programming starts
    // at 316, programming ends at 450 and performance starts at 460, which then reaches the bottom
    // at 900.
    f.top->setNarrowLayout (true, 10);
    f.top->setBounds (0, 0, 540, 900);

    auto& numpad = f.top->getPortraitNumpad();
    for (int digit = 0; digit < MasterControlComponent::numDigits; ++digit)
        EXPECT_EQ (f.master().getNumpadButton (digit).getParentComponent(), &numpad) << digit;
    EXPECT_EQ (f.top->getMainMenus().getBounds(), juce::Rectangle<int> (0, 0, 540, 306));
    EXPECT_EQ (f.top->getProgramming().getBounds(), juce::Rectangle<int> (0, 316, 540, 134));
    EXPECT_EQ (f.top->getPerformance().getBounds(), juce::Rectangle<int> (0, 460, 540, 440));
    EXPECT_EQ (f.master().getX(), 102);
    EXPECT_EQ (f.master().getWidth(), 540 - 204);
    EXPECT_EQ (f.master().getNarrowKnobSize(), 74) << "knobs sized from the performance section, at most 74";
    // The keypad is centred on the 584 below the main menus: 316 + 292 - 198 = 410. The other
    // limit, 900 - 396 = 504, is the lowest top at which it still fits, so here 410 holds.
    EXPECT_EQ (numpad.getBounds(), juce::Rectangle<int> (270 - 132, juce::jmin (900 - 396, 316 + 584 / 2 - 198), 264, 396));
    EXPECT_FALSE (numpad.isVisible()) << "no prompt asks for digits";

    // A click on the glass opens and closes the keypad in the narrow layout only.
    ASSERT_TRUE (f.master().getLcd().onClick);
    f.master().getLcd().onClick();
    EXPECT_TRUE (numpad.isVisible());
    f.master().getLcd().onClick();
    EXPECT_FALSE (numpad.isVisible());
    // Leaves the keypad open on purpose, so that the switch back to landscape has something to
    // close.
    f.master().getLcd().onClick();

    // The bounds are still 540 wide at this point, less than the 782 of the landscape column, so
    // the column is cut to the face.
    f.top->setNarrowLayout (false, 0);
    EXPECT_EQ (f.top->getMainMenus().getWidth(), 540) << "the left column, no wider than the face";
    f.top->setBounds (0, 0, 1053, 500);
    EXPECT_FALSE (numpad.isVisible());
    EXPECT_FALSE (f.master().getLcd().onClick);
    for (int digit = 0; digit < MasterControlComponent::numDigits; ++digit)
    {
        auto& key = f.master().getNumpadButton (digit);
        // The digit keys were children of the keypad, so going back needs the old parent,
        // visibility and a place in the layout; any one missing would lose the key from the
        // screen.
        EXPECT_EQ (key.getParentComponent(), &f.master()) << digit;
        EXPECT_TRUE (key.isVisible()) << digit;
        EXPECT_FALSE (key.getBounds().isEmpty()) << digit;
    }
}

TEST (FaceTopComponent, EraseTogglesItsPageAndArmsLiveEraseOnlyWhenHeldWhileRecording)
{
    FaceTopFixture f;
    auto& liveErase = f.top->getLiveErase();

    f.tapErase (false);
    EXPECT_FALSE (liveErase.isArmed());
    EXPECT_FALSE (f.top->getEraseLongPressTimer().isTimerRunning());

    // Held 800 ms without recording: the same as a short press, nothing more on release.
    f.programmingKey (5).pressFromKey();
    EXPECT_EQ (f.top->getEraseLongPressTimer().getTimerInterval(), 800);
    // The timer stops itself when it fires, so a longer hold does not fire it again.
    f.top->getEraseLongPressTimer().timerCallback();
    EXPECT_FALSE (f.top->getEraseLongPressTimer().isTimerRunning());
    f.programmingKey (5).releaseFromKey();
    EXPECT_FALSE (liveErase.isArmed());

    // Arming depends on a running recorder, so recording is started before the key is pressed.
    f.p().getRecorder().startRecording();
    ASSERT_TRUE (f.p().getRecorder().isRecording());
    // This press has to open the Erase page, so the two presses before recording must have left it
    // closed between them.
    f.tapErase (false);
    EXPECT_FALSE (liveErase.isArmed()) << "a short press while recording does not arm";
    EXPECT_TRUE (f.master().isErasePageOpen()) << "it opens the Erase page";
    f.tapErase (false);
    EXPECT_FALSE (f.master().isErasePageOpen()) << "and the next closes it";

    f.tapErase (true);
    EXPECT_TRUE (liveErase.isArmed());
    EXPECT_TRUE (f.master().isLiveEraseHelpShown());
    EXPECT_TRUE (f.top->isPadInputTaken());
    EXPECT_TRUE (f.top->pressSlotForErase (2)) << "an armed erase takes the pad";
    f.top->releaseSlotForErase (2);
    // Pads are counted through the banks and slots within one: pad 11 is 8 + 3, the fourth pad of
    // the second bank, so it lands in slot 3.
    EXPECT_TRUE (f.top->pressPadForModifier (11)) << "a MIDI or key hit of pad B4 is held in slot 3";
    EXPECT_EQ (liveErase.getHeldPad (3), 11);
    f.top->releasePadForErase (11);
    // -1 marks a slot in which no pad is held.
    EXPECT_EQ (liveErase.getHeldPad (3), -1);

    f.tapErase (false);
    EXPECT_FALSE (liveErase.isArmed()) << "the next press stops it";
    EXPECT_FALSE (f.master().isLiveEraseHelpShown());
    EXPECT_FALSE (f.top->pressSlotForErase (2));
    f.p().getRecorder().stopRecording();
}

TEST (FaceTopComponent, AMenuOrAModeTakingTheLcdFromTheLiveEraseHelpEndsLiveErase)
{
    FaceTopFixture f;
    auto& liveErase = f.top->getLiveErase();
    f.p().getRecorder().startRecording();
    ASSERT_TRUE (f.p().getRecorder().isRecording());

    f.tapErase (true);
    ASSERT_TRUE (liveErase.isArmed());
    ASSERT_TRUE (f.master().getPageFlags().liveEraseHelpVisible);
    EXPECT_EQ (f.shownLines()[0], "[Live Erase]");

    // Opening a menu puts other text on the LCD, and the help is the sign that live erase is on;
    // so both have to end together.
    f.top->getMenuNavigationManager().openMenu (MenuNavigationManager::disk);
    EXPECT_FALSE (liveErase.isArmed()) << "a held pad would go on erasing unseen";
    EXPECT_FALSE (f.master().getPageFlags().liveEraseHelpVisible);
    EXPECT_EQ (f.shownLines()[0], "Disk Function?");
    EXPECT_FALSE (f.top->pressSlotForErase (2));
    // The menu has to close first, or the second arming would not start from the ordinary page.
    f.top->getMenuNavigationManager().closeMenu();

    f.tapErase (true);
    ASSERT_TRUE (liveErase.isArmed());
    EXPECT_EQ (f.shownLines()[0], "[Live Erase]") << "each arming shows the help again";
    // The second way to lose the LCD: a performance mode, entered through its manager and not by a
    // key.
    f.top->getPerformanceModeManager().setMode (tulo::PerformanceModeManager::tune);
    EXPECT_FALSE (liveErase.isArmed());
    EXPECT_FALSE (f.master().getPageFlags().liveEraseHelpVisible);
    EXPECT_NE (f.shownLines()[0], "[Live Erase]");
    f.p().getRecorder().stopRecording();
}

TEST (FaceTopComponent, UndoAlternatesOnASingleEditAndRedoesOnlyWhenNothingIsLeftToUndo)
{
    FaceTopFixture f;
    auto& sequencer = f.p().getSequencerModel();
    auto& undo = f.programmingKey (7);

    // Pressed with nothing to undo or redo, to show that an empty history is harmless.
    undo.pressFromKey();
    undo.releaseFromKey();
    EXPECT_FALSE (sequencer.isPadMuted (3)) << "an empty history does nothing";

    f.master().toggleMute (3);
    ASSERT_TRUE (sequencer.isPadMuted (3));
    // With one edit in the history the presses go undo, redo, undo, redo. The loop therefore ends
    // with pad 3 muted, which the next part relies on.
    for (const auto muted : { false, true, false, true })
    {
        undo.pressFromKey();
        undo.releaseFromKey();
        EXPECT_EQ (sequencer.isPadMuted (3), muted);
    }

    // A second edit now lies on top of the first. The first press undoes pad 4; if the key simply
    // alternated, the second would mute pad 4 again instead of undoing pad 3.
    f.master().toggleMute (4);
    undo.pressFromKey();
    undo.releaseFromKey();
    undo.pressFromKey();
    undo.releaseFromKey();
    EXPECT_FALSE (sequencer.isPadMuted (4));
    EXPECT_FALSE (sequencer.isPadMuted (3)) << "both edits undone before any redo";
}

TEST (FaceTopComponent, ProgrammingKeysToggleTheirPerformanceModes)
{
    FaceTopFixture f;
    auto& modes = f.top->getPerformanceModeManager();
    // Pairs of key index and the mode it selects. The keys are pressed one after another without
    // leaving a mode, so each press also has to replace the mode before it.
    const std::pair<int, int> keys[] = { { 0, 15 }, { 1, 14 }, { 3, 13 }, { 4, 12 }, { 6, 11 } };
    for (const auto& [key, mode] : keys)
    {
        f.programmingKey (key).pressFromKey();
        f.programmingKey (key).releaseFromKey();
        EXPECT_EQ (modes.getMode(), mode) << key;
    }
    // Key 6 was the last in the loop, so its mode is the one in force and this press has to switch
    // it off.
    f.programmingKey (6).pressFromKey();
    f.programmingKey (6).releaseFromKey();
    EXPECT_EQ (modes.getMode(), 0) << "a second press leaves the mode";
}

TEST (FaceTopComponent, TheSampleGainKnobSetsTheEngineGainThroughItsAction)
{
    FaceTopFixture f;
    EXPECT_FLOAT_EQ (f.engine().getSampleGain(), 1.0f) << "the knob's value is pushed at construction";

    // The gain is the knob value divided by 64: 127 / 64 = 1.984375, 96 / 64 = 1.5, and 64 gives
    // unity, the value found at the start.
    const std::pair<float, float> cases[] = { { 127.0f, 1.984375f }, { 0.0f, 0.0f }, { 96.0f, 1.5f }, { 64.0f, 1.0f } };
    const auto& knob = f.app ("sampleGain");
    for (const auto& [value, gain] : cases)
    {
        knob.setValue (value);
        EXPECT_FLOAT_EQ (f.engine().getSampleGain(), gain) << value;
        EXPECT_FLOAT_EQ (knob.getValue(), value);
    }
    // A value between steps counts as the step below: 127.9 gives the gain of 127, not 127.9 / 64,
    // which would be about 1.998.
    EXPECT_FLOAT_EQ (tulo::MainMenusComponent::gainForKnobValue (127.9), 1.984375f);
}

TEST (FaceTopComponent, FaderActionsRoundHalvesToEvenAndClamp)
{
    FaceTopFixture f;
    // 64.5 is the telling case: rounding halves up would give 65, rounding to even gives 64, the
    // same as 63.5. Values outside 0 to 127 stop at the nearer end.
    const std::pair<float, int> cases[] = { { 63.5f, 64 }, { 64.5f, 64 }, { 200.0f, 127 }, { -5.0f, 0 }, { 10.4f, 10 } };
    // Takes every seventh fader from 0 as a sample instead of going through them all.
    for (int fader = 0; fader < tulo::PerformanceComponent::numFaders; fader += 7)
    {
        const auto& control = f.app (("fader" + std::to_string (fader)).c_str());
        for (const auto& [value, stored] : cases)
        {
            control.setValue (value);
            EXPECT_EQ (control.getValue(), static_cast<float> (stored)) << fader << " " << value;
            EXPECT_EQ (f.top->getPerformance().getFader (fader).getValue(), stored);
        }
    }
}

TEST (FaceTopComponent, KeyActionsPressTheFaceControlsOnce)
{
    FaceTopFixture f;
    auto& enter = f.master().getNavButton (MasterControlComponent::enter);
    int presses = 0, releases = 0;
    // These take the place of the key's handlers, so the stop all checked further down must work
    // without them.
    enter.onPress = [&]
    { ++presses; };
    enter.onRelease = [&]
    { ++releases; };

    const auto& navEnter = f.app ("navEnter");
    // For this control the value is the state of the key: 1 holds it down until a 0 comes. A
    // repeated value is no new press or release.
    navEnter.setValue (1.0f);
    navEnter.setValue (1.0f);
    EXPECT_TRUE (enter.isPressed());
    EXPECT_EQ (presses, 1) << "a second press of a held key changes nothing";
    auto& transport = f.p().getAudioEngine().getInternalTransport();
    ASSERT_TRUE (f.p().hasStopAllModifierQuery());
    f.p().toggleRunStop();
    EXPECT_FALSE (transport.playing.load()) << "Run/Stop stops all while Enter is held";
    navEnter.setValue (0.0f);
    navEnter.setValue (0.0f);
    EXPECT_EQ (releases, 1);
    f.p().toggleRunStop();
    EXPECT_TRUE (transport.playing.load()) << "and toggles once it is let go";
    f.p().toggleRunStop();

    auto& pads = f.p().getPadManager();
    // Each 1 is a full press here, with no 0 needed in between, unlike navEnter. The order also
    // checks the wrap from the last bank to bank 0.
    for (const auto bank : { 1, 2, 3, 0 })
    {
        f.app ("bank").setValue (1.0f);
        EXPECT_EQ (pads.getActiveBank(), bank);
    }

    // This control is a toggle whose value names the wanted state, 1 for song and 0 for segment,
    // so one press has to change the screen mode, the lamps, the flashing key and the processor's
    // playback together.
    f.app ("songSegment").setValue (1.0f);
    EXPECT_EQ (f.top->getScreenModeManager().getMode(), ::ScreenModeManager::songMode);
    EXPECT_TRUE (f.top->getProgramming().getSongLamp().isLit());
    EXPECT_TRUE (f.p().isSongMode()) << "playback follows the song";
    EXPECT_TRUE (f.top->getProgramming().getSongSegmentButton().isFlashing());
    f.app ("songSegment").setValue (1.0f);
    EXPECT_TRUE (f.p().isSongMode()) << "the toggle presses only for a change";
    f.app ("songSegment").setValue (0.0f);
    EXPECT_FALSE (f.p().isSongMode());
    EXPECT_TRUE (f.top->getProgramming().getSegmentLamp().isLit());
}

TEST (FaceTopComponent, TheModeActionCyclesTheFaderModesAsAClickDoes)
{
    FaceTopFixture f;
    auto& modes = f.top->getPerformanceModeManager();
    // Goes once round the four modes and one step further, so that the test ends in mode 1, where
    // the flashing key and the tune lamp can be checked.
    for (const auto mode : { 1, 2, 3, 0, 1 })
    {
        f.app ("mode").setValue (1.0f);
        EXPECT_EQ (modes.getMode(), mode);
    }
    EXPECT_TRUE (f.top->getPerformance().getModeCycleButton().isFlashing());
    EXPECT_TRUE (f.top->getPerformance().getModeLamp (tulo::PerformanceComponent::tuneLamp).isLit());
}

TEST (FaceTopComponent, TapTempoPressesTheTapKeyOnceTheFaceBottomGaveIt)
{
    FaceTopFixture f;
    const auto& tap = f.app ("tapTempo");
    tap.setValue (1.0f);
    tap.setValue (0.0f); // no key known: the release does nothing
    EXPECT_DOUBLE_EQ (f.top->getScreenModeManager().getTempo(), 90.0) << "one tap sets no tempo";

    tulo::ButtonComponent tapKey (tulo::ButtonType::button);
    int presses = 0, releases = 0;
    tapKey.onPress = [&]
    { ++presses; };
    tapKey.onRelease = [&]
    { ++releases; };
    // From here on the action presses this key, so its handlers run and it shows as pressed until
    // the value returns to 0.
    f.top->setTapRepeatButton (&tapKey);
    tap.setValue (1.0f);
    EXPECT_TRUE (tapKey.isPressed());
    tap.setValue (0.0f);
    EXPECT_FALSE (tapKey.isPressed());
    EXPECT_EQ (presses, 1);
    EXPECT_EQ (releases, 1);
    // The key is a local that is destroyed before the fixture, so the face top has to forget the
    // pointer while the key still exists.
    f.top->setTapRepeatButton (nullptr);
}

TEST (FaceTopComponent, TheFaceTopLetsGoOfTheProcessorWhenItGoes)
{
    FaceTopFixture f;
    ASSERT_NE (f.p().getControlRegistry().findByStableIdentity (tulo::ControlAddress::makeNamed ("app", "prog1")), nullptr);
    // Destroys the face top alone; the processor stays, so its registry and hooks can be asked.
    // The fixture's helpers that go through the face must not be used after this.
    f.top.reset();
    EXPECT_EQ (f.p().getControlRegistry().findByStableIdentity (tulo::ControlAddress::makeNamed ("app", "prog1")), nullptr);
    EXPECT_FALSE (f.p().hasStopAllModifierQuery());
    EXPECT_FALSE (f.p().hasSwingListeners());
}

TEST (MasterControlComponent, ADropOfTwoFilesShowsItsSummaryForItsTimeThenThePage)
{
    FaceTopFixture f;
    const auto home = f.lcdLines();
    ASSERT_TRUE (home[0].startsWith ("Seg 01"));

    InstantLoader loader;
    // The files need not exist: the loader reports success without opening them.
    const std::vector<juce::URL> urls { juce::URL (juce::File ("/drops/kick.wav")), juce::URL (juce::File ("/drops/snare.wav")) };
    tulo::machine::authorDropOntoPads (0, urls, loader, f.p().getPadManager(), f.top->sampleLoadUI(), {});

    // The text has 16 characters and starts after two blanks, which centres it on a line of 20.
    // Comparing the lines untrimmed checks that too.
    EXPECT_EQ (f.lcdLines(), juce::StringArray ({ "", "  Loaded 2 samples", "", "" }));
    EXPECT_EQ (f.master().getTransientTimer()->getTimerInterval(), 1500);

    // Stands for the 1500 ms passing. The page from before must come back exactly, not merely some
    // page.
    f.master().getTransientTimer()->timerCallback();
    EXPECT_EQ (f.lcdLines(), home);
    EXPECT_FALSE (f.master().isTransientMessageShowing());
}

TEST (MasterControlComponent, ProjectReportsEndTheLoadAndShowOnTheLcd)
{
    FaceTopFixture f;
    std::vector<juce::File> hooked;
    // Replaces the load hook with one that notes the file, so no project is opened and the test
    // itself reports how the load ended.
    tulo::test::changeServices (f.master(), &tulo::MasterControlServices::disk, [&] (auto& services)
                                { services.loadHook = [&] (const juce::File& file)
                                  { hooked.push_back (file); }; });

    const juce::File song ("/projects/Groove.tulo");
    f.master().startLoad (song);
    EXPECT_TRUE (f.master().isLoading());
    EXPECT_EQ (f.lcdLine (1).trim(), "Loading");
    EXPECT_EQ (f.lcdLine (2).trim(), "Groove");
    EXPECT_TRUE (hooked.empty()) << "the load waits for a later turn of the message loop";
    // Runs the message loop until the hook is called; the LCD already shows the loading text
    // before that.
    ASSERT_TRUE (tulo::test::pumpUntil ([&]
                                        { return ! hooked.empty(); }));
    ASSERT_EQ (hooked.size(), 1u);
    EXPECT_EQ (hooked[0], song);

    // The hook loaded nothing, so this report is what ends the loading state. The three fixed
    // values come in as a number and are shown as a line below the note.
    f.master().onProjectLoaded (true, "Groove", 3, "1 pad missing", "");
    EXPECT_FALSE (f.master().isLoading());
    EXPECT_EQ (f.shownLines(), juce::StringArray ({ "Loaded Groove", "1 pad missing", "3 values fixed", "" }));
    EXPECT_EQ (f.master().getTransientTimer()->getTimerInterval(), 2500);

    // The line break in the message is kept and longer lines are wrapped as well: "header wrong at
    // byte" is exactly 20 characters, so "12 of 40" moves to the last line.
    f.master().onProjectLoaded (false, "Bad zip\nheader wrong at byte 12 of 40", 0, "", "");
    EXPECT_EQ (f.shownLines(), juce::StringArray ({ "Load failed", "Bad zip", "header wrong at byte", "12 of 40" })) << "broken between words";
    EXPECT_EQ (f.master().getTransientTimer()->getTimerInterval(), 3000);

    // Arrives while the load failure is still showing, so a new report has to replace the old one
    // at once without waiting for its timer.
    f.master().onProjectSaveFinished (false, "Disk full");
    EXPECT_EQ (f.shownLines(), juce::StringArray ({ "Save failed", "Disk full", "", "" }));
    f.master().getTransientTimer()->timerCallback();
    EXPECT_TRUE (f.lcdLine (0).startsWith ("Seg 01"));
}

TEST (FaceTopComponent, ThePadRendersReachTheEngineAndTheHistory)
{
    FaceTopFixture f;
    f.loadFlatSample (0, 0.25f, 0.1);
    auto* renderer = f.master().getPadDerivedRenderer();
    ASSERT_NE (renderer, nullptr);
    const auto before = f.p().getPadManager().getPadParametersByIndex (0)->getSampleId();
    // The pad has to end up with another sample id, which shows that the render reached it, and
    // the change has to be there for undo.
    EXPECT_EQ (renderer->normalizePad (0), 0);
    EXPECT_NE (f.p().getPadManager().getPadParametersByIndex (0)->getSampleId(), before);
    EXPECT_TRUE (f.p().getEditHistory().getUndoManager().canUndo());
}

TEST (FaceTopComponent, PaintsTheLcdGlassInTheMasterControlColumn)
{
    FaceTopFixture f;
    f.top->setBounds (0, 0, 1213, 500);
    // The compact switch comes after the bounds here, so the face has to lay itself out again
    // without a new size.
    f.top->setCompactLayout (true);
    const auto image = f.top->createComponentSnapshot (f.top->getLocalBounds(), true, 1.0f);
    // The glass bounds are relative to the LCD, the LCD's position to the master control, and that
    // one's to the face top. Adding both offsets gives the place in the snapshot, which is taken
    // at scale 1.
    const auto glass = f.master().getLcd().glassBounds().toNearestInt() + f.master().getLcd().getPosition() + f.master().getPosition();
    ASSERT_FALSE (glass.isEmpty());
    // 902 is the width of the left column at 1213 in compact form, so the glass must start to the
    // right of it.
    EXPECT_GE (glass.getX(), 902);
    const auto centre = image.getPixelAt (glass.getCentreX(), glass.getCentreY());
    EXPECT_EQ (centre.getAlpha(), 255) << "the glass is drawn";
    EXPECT_GT (centre.getGreen(), centre.getRed()) << "a green backlight";
}

TEST (MasterControlComponent, TapTempoAveragesTheLastFourIntervalsAndRestartsAfterAPause)
{
    FaceTopFixture f;
    double now = 1000.0;
    // The clock reads the local variable by reference, so adding to it moves time forward without
    // waiting.
    f.master().getTempoPage().setTapClock ([&now]
                                           { return now; });
    auto& screen = f.top->getScreenModeManager();
    // Taps count on the tempo page only.
    f.master().getNavButton (MasterControlComponent::tempo).pressFromKey();
    f.master().getNavButton (MasterControlComponent::tempo).releaseFromKey();
    ASSERT_TRUE (f.master().getTempoPage().isTempoEntryActive());

    struct Tap
    {
        double gapMs, tempo;
    };
    // The tempo is 60000 divided by the mean interval in ms: 500, 500 and 250 average 416.67 and
    // give 144; 500 and three times 250 average 312.5 and give 192. The pause of 2500 is not
    // averaged in and leaves the tempo at 192, and the 400 after it counts alone, which gives 150.
    const Tap taps[] = {
        { 0.0, 90.0 }, // one tap sets nothing
        { 500.0, 120.0 },
        { 500.0, 120.0 },
        { 250.0, 144.0 }, // mean of 500, 500, 250
        { 250.0, 160.0 }, // mean of 500, 500, 250, 250
        { 250.0, 192.0 }, // the oldest interval drops out: 500, 250, 250, 250
        { 2500.0, 192.0 }, // a pause starts again
        { 400.0, 150.0 },
    };
    for (const auto& tap : taps)
    {
        now += tap.gapMs;
        // One press and release make one tap. No tap key was handed to the face in this test, so
        // the taps must reach the tempo page without one.
        f.app ("tapTempo").setValue (1.0f);
        f.app ("tapTempo").setValue (0.0f);
        EXPECT_NEAR (screen.getTempo(), tap.tempo, 1.0e-9) << tap.gapMs;
    }
}
