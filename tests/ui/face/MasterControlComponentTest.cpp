/*
 * Drives the master control panel through the complete face top over a real processor, pressing
 * its keys and reading the result back as text from the LCD cells. The fixture owns the face and
 * wraps key presses and LCD reading; the tests then cover menus, messages, page choice, keys,
 * tempo entry, layout and timers. Outside effects are observed by replacing single service
 * functions, and time is moved by calling timer callbacks directly or by a replaced tap clock.
 * State is changed either through the keys or straight through the editable flags and prompts,
 * which take effect on the LCD at the next redraw.
 */
#include "ui/face/FaceTopComponent.h"

#include "edit/EditHistory.h"
#include "processor/ProcessorTestSupport.h"
#include "state/IPadManager.h"
#include "state/SequencerModel.h"
#include "ui/face/FaceTestSupport.h"
#include "ui/face/MasterControlMixPages.h"
#include "ui/face/MasterControlScreen.h"
#include "ui/face/MasterControlTempoPage.h"
#include "ui/face/MasterControlTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
using tulo::MasterControlComponent;
using Page = tulo::MasterControlLcdPage;
using MenuId = MenuNavigationManager::MenuId;

/** The master control as the face top builds it, over a real processor and its history. */
struct MasterFixture : tulo::test::ProcessorFixture
{
    // The processor comes from the base fixture and exists before this body runs, so the face can
    // take its services from it. The bounds are set at once because nothing else here lays the
    // face out.
    MasterFixture()
    {
        top = std::make_unique<tulo::FaceTopComponent> (tulo::FaceServices::of (p()));
        top->setBounds (0, 0, 1053, 500);
    }

    MasterControlComponent& master() { return top->getMasterControl(); }
    MenuNavigationManager& menus() { return top->getMenuNavigationManager(); }
    ScreenModeManager& screen() { return top->getScreenModeManager(); }

    juce::String lcdLine (int line)
    {
        juce::String text;
        for (int column = 0; column < LCDDisplayComponent::columnCount; ++column)
            text += juce::String::charToString (master().getLcd().cell (column, line));
        // Only trailing blanks go. Leading ones stay, so tests can check the centring, and those
        // that care only for the words trim again.
        return text.trimEnd();
    }

    juce::StringArray lcdLines()
    {
        juce::StringArray lines;
        for (int line = 0; line < LCDDisplayComponent::lineCount; ++line)
            lines.add (lcdLine (line));
        return lines;
    }

    // Both halves of the key stroke are sent, so that no key stays held when the next one is
    // pressed.
    void pressNav (int key)
    {
        master().getNavButton (key).pressFromKey();
        master().getNavButton (key).releaseFromKey();
    }

    // The release matters as much as the press: a held digit can still turn into a pad modifier or
    // be typed by the next digit, so a press alone is not a finished entry.
    void typeDigit (int digit)
    {
        master().getNumpadButton (digit).pressFromKey();
        master().getNumpadButton (digit).releaseFromKey();
    }

    void typeDigits (std::initializer_list<int> digits)
    {
        for (const auto digit : digits)
            typeDigit (digit);
    }

    // Being a member of the derived struct, the face is destroyed before the processor in the base
    // fixture, whose services it uses.
    std::unique_ptr<tulo::FaceTopComponent> top;
};

// Records each menu choice in order. It unregisters itself from the manager in its destructor, so
// it must be declared after the fixture in a test: locals are destroyed in reverse, and the
// manager has to be alive still.
struct ChosenItems final : MenuNavigationManager::Listener
{
    explicit ChosenItems (MenuNavigationManager& m) : menus (m) { menus.addListener (this); }
    ~ChosenItems() override { menus.removeListener (this); }
    void submenuSelected (MenuId id, int number) override { chosen.push_back ({ id, number }); }

    MenuNavigationManager& menus;
    std::vector<std::pair<MenuId, int>> chosen;
};
} // namespace

//==============================================================================
// Menus through the face.

TEST (MasterControlMenus, AClickOnALabelOpensItsMenuHighlightsAndChoosesTheItem)
{
    MasterFixture f;
    ChosenItems heard (f.menus());
    // Select Mix keeps its menu open (the Disk items with a page of their own close it).
    auto& label = *f.top->getMainMenus().getLabels (1)[9];
    EXPECT_EQ (label.getComponentID(), "label-disk-9");
    label.mouseDown (tulo::test::pointerEvent (label));

    EXPECT_EQ (f.menus().getCurrentMenuId(), MenuId::disk);
    EXPECT_EQ (f.menus().getHighlightedIndex(), 9);
    ASSERT_EQ (heard.chosen.size(), 1u);
    // The listener gets the item number counted from 1, while the highlight is an index from 0:
    // the label at index 9 reports item 10.
    EXPECT_EQ (heard.chosen[0], std::make_pair (MenuId::disk, 10));
    EXPECT_TRUE (f.top->getMainMenus().getMenuButton (1)->getLed().isLit());
    EXPECT_FALSE (f.top->getMainMenus().getMenuButton (0)->getLed().isLit());
}

TEST (MasterControlMenus, TheColumnKeysOpenAndCloseTheirMenuAndTheLcdShowsItsTitle)
{
    MasterFixture f;
    // The same key toggles: the first stroke opens Set-up, and the second one further down closes
    // it even though a digit has been typed in between.
    f.top->getMainMenus().getSectionButton (0).pressFromKey();
    f.top->getMainMenus().getSectionButton (0).releaseFromKey();
    EXPECT_EQ (f.menus().getCurrentMenuId(), MenuId::setup);
    EXPECT_EQ (f.lcdLine (0).trim(), "Set-up Function?");

    f.typeDigit (1);
    EXPECT_EQ (f.lcdLine (1).trim(), "1") << "the typed digit under the title";
    EXPECT_TRUE (f.master().getLcd().cursorShown()) << "the cursor waits for the second digit";

    f.top->getMainMenus().getSectionButton (0).pressFromKey();
    f.top->getMainMenus().getSectionButton (0).releaseFromKey();
    EXPECT_EQ (f.menus().getCurrentMenuId(), MenuId::none);
    EXPECT_TRUE (f.lcdLine (0).startsWith ("Seg 01"));
}

//==============================================================================
// Messages.

TEST (MasterControlMessages, TextsFillTheLcdCentredFromTheMiddleAndLongOnesAreShortened)
{
    // Eighty characters are exactly one full LCD, four rows of twenty.
    const auto x80 = juce::String::repeatedString ("x", 80);
    const auto row = juce::String::repeatedString ("x", 20);
    const auto longPath = "Load failed: /home/someone/Music/samples/very/deep/folder/of/drums/kick-hard.wav is not audio";
    struct Case
    {
        juce::String text;
        juce::StringArray lines;
    };
    // Short texts start on the second row. Twenty-one letters without a blank are broken after the
    // twentieth, and the one left over gets (20 - 1) / 2 = 9 blanks before it. "Loaded to pad A1"
    // has 16 characters and so gets 2.
    const Case cases[] = {
        { x80, { row, row, row, row } },
        // Past four rows a text scrolls: its first four fill the LCD.
        { x80 + "y", { row, row, row, row } },
        { juce::String::repeatedString ("a", 21), { "", juce::String::repeatedString ("a", 20), juce::String::repeatedString (" ", 9) + "a", "" } },
        { "Loaded to pad A1", { "", "  Loaded to pad A1", "", "" } },
        { "", { "", "", "", "" } },
    };
    for (const auto& c : cases)
    {
        // Each case gets a new fixture, so no message or timer of the case before can affect the
        // LCD.
        MasterFixture f;
        f.master().showLcdMessage (c.text);
        EXPECT_EQ (f.lcdLines(), c.lines) << c.text;
    }

    // The message has 93 characters, more than the 80 that fit, so it is shortened. Dropping the
    // folder leaves 39, and the words on both sides of the path survive.
    EXPECT_EQ (tulo::MasterControlScreen::shortenMessage (longPath), "Load failed: kick-hard.wav is not audio") << "only the folder goes";
    EXPECT_EQ (tulo::MasterControlScreen::shortenMessage (juce::String::repeatedString ("x", 75) + "/dir/file.wav"), "file.wav")
        << "a path with no space before it loses everything up to its separator";
    // Eighteen words with their blanks make 90 characters, so the text exceeds 80 even after the
    // folder is gone. Four words fill a row with 19 characters, which leaves two words and the
    // file name for the fifth row.
    const auto words = juce::String::repeatedString ("word ", 18);
    EXPECT_EQ (tulo::MasterControlScreen::shortenMessage (words + "/tmp/x.wav"), words + "x.wav");
    const auto rows = tulo::MasterControlScreen::messageRows (words + "/tmp/x.wav");
    EXPECT_EQ (rows.size(), 5);
    EXPECT_EQ (rows[4], "word word x.wav") << "still too long for one screen: nothing is cut, it scrolls";
    EXPECT_EQ (tulo::MasterControlScreen::messageRows (x80 + "y")[4], "y");
    // A text that would hold the LCD for long ends after a whole word in its last row.
    const auto endless = tulo::MasterControlScreen::messageRows (juce::String::repeatedString ("word ", 200));
    // Two hundred words at four to a row would need 50 rows. The last permitted row drops to three
    // words, since a fourth one and the dots would take 22 characters.
    EXPECT_EQ (endless.size(), tulo::MasterControlScreen::maxScrollRows);
    EXPECT_EQ (endless[endless.size() - 1], "word word word...");
    // A path in a message that fits stays whole: its folder is part of what it says.
    EXPECT_EQ (tulo::MasterControlScreen::shortenMessage ("Saved to /tmp/x.wav"), "Saved to /tmp/x.wav");
}

TEST (MasterControlMessages, ASecondMessageReplacesTheFirstAndThePageReturnsAfterIt)
{
    MasterFixture f;
    const auto home = f.lcdLines();
    f.master().showLcdMessage ("First");
    auto* first = f.master().getTransientTimer();
    ASSERT_NE (first, nullptr);
    f.master().showLcdMessage ("Second");
    // The timer is fetched again after the second message, so the test does not rely on both
    // messages sharing one object.
    auto* second = f.master().getTransientTimer();
    EXPECT_EQ (f.lcdLine (1).trim(), "Second");
    EXPECT_EQ (second->getTimerInterval(), 1500);
    EXPECT_TRUE (second->isTimerRunning());

    // The callback is called by hand in place of waiting 1500 ms. It must bring back the page that
    // was there before both messages, not the first message.
    second->timerCallback();
    EXPECT_EQ (f.lcdLines(), home);
    EXPECT_FALSE (second->isTimerRunning()) << "one shot";

    f.master().showLcdLinesTransient ({ "Top", "", "Third" }, 2500);
    // Given lines keep their rows, including the empty one, and are only centred across: "Top"
    // gets (20 - 3) / 2 = 8 blanks and "Third" gets 7.
    EXPECT_EQ (f.lcdLines(), juce::StringArray ({ "        Top", "", "       Third", "" }));
    EXPECT_EQ (f.master().getTransientTimer()->getTimerInterval(), 2500);
}

namespace
{
/** The four LCD lines that show rows `top` to `top + 3`, each centred as the LCD centres it. */
juce::StringArray centredRows (const juce::StringArray& rows, int top)
{
    juce::StringArray lines;
    for (int line = 0; line < LCDDisplayComponent::lineCount; ++line)
    {
        // The caller keeps top + 3 within the rows. For an odd remainder the integer division puts
        // the spare blank on the right, where trimEnd removes it, just as the fixture does when it
        // reads the LCD.
        const auto row = rows[top + line];
        lines.add ((juce::String::repeatedString (" ", (LCDDisplayComponent::columnCount - row.length()) / 2) + row).trimEnd());
    }
    return lines;
}
} // namespace

TEST (MasterControlMessages, ATextLongerThanTheLcdScrollsARowAtATimeUntilItsLastRowHasBeenRead)
{
    const juce::String text ("Alpha bravo charlie delta echo foxtrot golf hotel india juliett kilo lima mike november oscar papa quebec romeo sierra tango");
    const auto rows = tulo::MasterControlScreen::messageRows (text);
    ASSERT_EQ (rows.size(), 7);
    // Joining the rows with single blanks has to give the text back, which shows that no word was
    // split, dropped or repeated.
    EXPECT_EQ (rows.joinIntoString (" "), text) << "broken only at blanks";

    MasterFixture f;
    const auto home = f.lcdLines();
    f.master().showLcdMessage (text);
    auto* timer = f.master().getTransientTimer();
    std::vector<int> intervals;
    // Seven rows seen through four lines give the views 0 to 3. The callback at the end of the
    // fourth pass finds no further row and restores the page, which is checked after the loop.
    for (int top = 0; top + LCDDisplayComponent::lineCount <= rows.size(); ++top)
    {
        EXPECT_EQ (f.lcdLines().joinIntoString ("|"), centredRows (rows, top).joinIntoString ("|")) << "view " << top;
        EXPECT_TRUE (f.master().isTransientMessageShowing()) << "view " << top;
        // The interval is read before the callback, because the callback moves to the next view
        // and sets the time for that one.
        intervals.push_back (timer->getTimerInterval());
        timer->timerCallback();
    }
    EXPECT_EQ (intervals, (std::vector<int> { 2000, 1000, 1000, 2000 })) << "its ends stay longer than the rows between";
    EXPECT_EQ (f.lcdLines(), home) << "the page is back once the last row has been read";
    EXPECT_FALSE (f.master().isTransientMessageShowing());
}

TEST (MasterControlMessages, ATextThatScrollsGivesWayToAKeyOrAPageDrawnOverIt)
{
    const juce::String text ("Load failed: Could not read audio file: nanfloat.wav (samples that are not finite)");
    const auto rows = tulo::MasterControlScreen::messageRows (text);
    // The text needs more than four rows, otherwise it would not scroll and the dismissals below
    // would test nothing.
    ASSERT_EQ (rows.size(), 5);

    {
        MasterFixture f;
        const auto home = f.lcdLines();
        f.master().showLcdMessage (text);
        // The return value says whether a scrolling text was really put away. A caller can
        // therefore tell a key stroke spent on the text from one that found nothing to dismiss.
        EXPECT_TRUE (f.master().dismissScrollingMessage());
        EXPECT_EQ (f.lcdLines(), home);
        EXPECT_FALSE (f.master().isTransientMessageShowing());
        EXPECT_FALSE (f.master().dismissScrollingMessage()) << "nothing left to put away";

        // A short text keeps its time, whatever key comes.
        f.master().showLcdMessage ("Loaded to pad A1");
        EXPECT_FALSE (f.master().dismissScrollingMessage());
        EXPECT_EQ (f.lcdLine (1).trim(), "Loaded to pad A1");
        EXPECT_TRUE (f.master().isTransientMessageShowing());
    }
    {
        // A menu's title page drawn over the text: the scroll never writes over it.
        MasterFixture f;
        f.master().showLcdMessage (text);
        f.top->getMainMenus().getSectionButton (0).pressFromKey();
        f.top->getMainMenus().getSectionButton (0).releaseFromKey();
        // The page is captured after the menu has drawn it, as the reference for the late timer
        // callback below.
        const auto menuPage = f.lcdLines();
        ASSERT_EQ (menuPage[0].trim(), "Set-up Function?");
        EXPECT_FALSE (f.master().dismissScrollingMessage()) << "the text is no longer on the LCD";
        // The timer of the covered text may still fire. That must leave the menu page as it is,
        // and it also ends the state in which a message counts as showing.
        f.master().getTransientTimer()->timerCallback();
        EXPECT_EQ (f.lcdLines(), menuPage);
        EXPECT_FALSE (f.master().isTransientMessageShowing());
    }
}

TEST (MasterControlMessages, AMessageOutlivingThePanelDoesNothing)
{
    MasterFixture f;
    f.master().showLcdMessage ("Bye");
    // The timer goes with the panel: nothing is left to fire.
    f.top.reset();
    SUCCEED();
}

//==============================================================================
// Page state.

TEST (MasterControlPages, FlagsModesAndMenusDecideThePageAndBothPredicates)
{
    // One row of the table: how to bring the panel into a state, the page that must win there, and
    // the answers of the idle and prompt predicates. The two are not opposites, as the save page
    // is neither idle nor a prompt.
    struct Case
    {
        const char* name;
        std::function<void (MasterFixture&)> set;
        Page page;
        bool idle, prompt;
    };
    using tulo::PerformanceModeManager;
    // Several cases set two states at once, so the expected page tells which of them takes
    // precedence.
    const Case cases[] = {
        { "home", [] (MasterFixture&) {}, Page::home, true, false },
        { "mix knob over a menu", [] (MasterFixture& f)
          {
              f.menus().openMenu (MenuId::disk);
              // The dragged knob wins the display, but the menu beneath stays open.
              f.master().editPageFlags().mixKnobDragging = true;
          },
          Page::outputGain, false, true },
        { "menu title", [] (MasterFixture& f)
          { f.menus().openMenu (MenuId::disk); },
          Page::menuTitle, false, true },
        { "menu preview", [] (MasterFixture& f)
          {
              f.menus().openMenu (MenuId::disk);
              // Opening a menu shows only its title. Moving the highlight is what turns the page
              // into the preview.
              f.menus().highlightNext();
          },
          Page::menuPreview, false, true },
        { "envelope mode stays idle", [] (MasterFixture& f)
          { f.top->getPerformanceModeManager().setMode (PerformanceModeManager::envelope); },
          Page::performancePage, true, false },
        { "channel assign takes digits", [] (MasterFixture& f)
          { f.top->getPerformanceModeManager().setMode (PerformanceModeManager::channelAssign); },
          Page::performancePage, false, true },
        { "a confirm page under the filter mode", [] (MasterFixture& f)
          {
              // The confirm page is opened first and then covered by the mode's page, yet the
              // panel must still report a prompt and must not count as idle.
              f.master().showConfirmPage ("Sure?", "", {});
              f.top->getPerformanceModeManager().setMode (PerformanceModeManager::filters);
          },
          Page::performancePage, false, true },
        { "confirm over save", [] (MasterFixture& f)
          {
              f.master().editPageFlags().saveProjectPageActive = true;
              f.master().showConfirmPage ("Sure?", "", {});
          },
          Page::confirm, false, true },
        { "save page", [] (MasterFixture& f)
          { f.master().editPageFlags().saveProjectPageActive = true; },
          Page::saveProject, false, false },
        { "undo history before the SP-1200 page", [] (MasterFixture& f)
          {
              // Both flags are set at once, and the order of the assignments plays no part: the
              // undo history is shown.
              f.master().editPageFlags().sp1200ModePageActive = true;
              f.master().editPageFlags().undoHistoryPageActive = true;
          },
          Page::undoHistory, false, false },
        { "erase over the select-mix page's absence", [] (MasterFixture& f)
          { f.master().editPageFlags().eraseStage = 1; },
          Page::erase, false, true },
        { "swing takes digits only outside the SP-1200 mode", [] (MasterFixture& f)
          {
              // The setting is replaced before the mode is chosen, so that the swing page already
              // finds the SP-1200 mode off when it opens.
              tulo::test::changeServices (f.master(), &tulo::MasterControlServices::mode, [&] (auto& services)
                                          { services.sp1200ModeSetting = []
                                            { return 0; }; });
              f.top->getPerformanceModeManager().setMode (PerformanceModeManager::swing);
          },
          Page::settingPage, false, true },
        { "tune mode", [] (MasterFixture& f)
          { f.top->getPerformanceModeManager().setMode (PerformanceModeManager::tune); },
          Page::faderMode, true, false },
        { "a pending normalize", [] (MasterFixture& f)
          { f.master().editPendingPrompts().normalizePending = true; },
          Page::home, false, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        MasterFixture f;
        c.set (f);
        EXPECT_EQ (f.master().currentPage(), c.page);
        EXPECT_EQ (f.master().isLcdIdle(), c.idle);
        EXPECT_EQ (f.master().hasActiveLcdPrompt(), c.prompt);
        // Entry counts as active in exactly the cases that have a prompt, so both predicates are
        // held to the same column.
        EXPECT_EQ (f.master().isEntryActive(), c.prompt);
    }

    MasterFixture f;
    // A null manager is accepted, and the panel must then answer that the LCD is not idle rather
    // than read through the pointer.
    f.master().setScreenModeManager (nullptr);
    EXPECT_FALSE (f.master().isLcdIdle()) << "no screen mode, no idle LCD";
}

TEST (MasterControlPages, AFullRedrawEndsAPendingPromptAndAnUnchangedOneRepaintsNothing)
{
    MasterFixture f;
    // This is a reference to the live prompts, so the assignments below change the panel directly,
    // without a redraw. The redraw is called separately because it is the step under test.
    auto& prompts = f.master().editPendingPrompts();
    prompts.normalizePending = true;
    prompts.normalizePad = 3;
    f.master().refreshLcdPage();
    EXPECT_FALSE (f.master().getPendingPrompts().normalizePending);
    // The pad index is cleared along with the flag, and -1 stands for no pad.
    EXPECT_EQ (f.master().getPendingPrompts().normalizePad, -1);

    // The Erase page above it keeps it.
    prompts.deletePadPending = true;
    prompts.deletePadIndex = 4;
    f.master().editPageFlags().eraseStage = 1;
    f.master().refreshLcdPage();
    EXPECT_TRUE (f.master().getPendingPrompts().deletePadPending);
    // With the Erase page gone, the next redraw is free to end the prompt and show the page below.
    f.master().editPageFlags().eraseStage = 0;

    // The first redraw brings the LCD up to date and may repaint. Counting starts after it, so the
    // next two must find each line unchanged.
    f.master().refreshLcdPage();
    const auto before = f.master().getLcd().repaintCount();
    f.master().refreshLcdPage();
    f.master().refreshLcdPage();
    EXPECT_EQ (f.master().getLcd().repaintCount(), before);
}

// The sound and fader pages are drawn again on every fader move and full redraw: one that
// did not change repaints nothing, and one that did repaints only its changed lines, never a
// blank page first.
TEST (MasterControlPages, AnUnchangedSoundOrFaderPageRepaintsNothingAndAChangeOnlyItsLines)
{
    // Each case names a mode and a fader whose movement shows on that mode's page. The second half
    // of the test needs such a fader, as it requires at least one line to change.
    struct Case
    {
        const char* name;
        int mode;
        int fader;
    };
    using Modes = tulo::PerformanceModeManager;
    for (const auto& c : { Case { "Envelope", Modes::envelope, 0 }, Case { "Truncate", Modes::truncate, 2 },
                           Case { "Tune", Modes::tune, 3 }, Case { "Mix", Modes::mix, 0 } })
    {
        SCOPED_TRACE (c.name);
        MasterFixture f;
        f.loadFlatSample (0, 0.5f, 0.5);
        f.p().getPadManager().selectPad (0);
        auto& modes = f.top->getPerformanceModeManager();
        modes.setMode (c.mode);
        auto& lcd = f.master().getLcd();
        const auto shown = f.lcdLines();
        // A blank page would pass the comparisons for an unchanged page without proving anything,
        // so the page must hold some text first.
        ASSERT_TRUE (shown.joinIntoString ("").isNotEmpty());

        const auto before = lcd.repaintCount();
        for (int tick = 0; tick < 5; ++tick)
        {
            f.master().refreshLcdPage();
            // Writing the fader's own value back takes the path of a fader move without changing
            // what the page shows.
            modes.setFaderValue (c.fader, modes.faderValue (c.fader));
        }
        EXPECT_EQ (lcd.repaintCount(), before) << "ticks of a page that did not change";
        EXPECT_EQ (f.lcdLines(), shown);

        // The new value is at least 40 away from the old one on either branch: a value above 60
        // goes to 20, and one of 60 or less goes to 100. The move can therefore not end where it
        // started.
        modes.setFaderValue (c.fader, modes.faderValue (c.fader) > 60 ? 20 : 100);
        const auto after = f.lcdLines();
        auto changedLines = 0;
        for (int line = 0; line < LCDDisplayComponent::lineCount; ++line)
            changedLines += after[line] != shown[line] ? 1 : 0;
        EXPECT_GT (changedLines, 0);
        // The count has to match exactly. Clearing the page before drawing would add repaints for
        // lines whose text ends up the same.
        EXPECT_EQ (lcd.repaintCount() - before, changedLines) << "one repaint per changed line";
    }
}

TEST (MasterControlPages, TheMixKnobShowsTheOutputGainWhileDragged)
{
    // Position 64 is unity gain. Half of that position reads -6 dB, the figure for half the
    // amplitude, and position 0 has no decibel value, so it reads OFF.
    EXPECT_EQ (tulo::MasterControlMixPages::outputGainText (127), "Output Gain: +12dB");
    EXPECT_EQ (tulo::MasterControlMixPages::outputGainText (64), "Output Gain: +00dB");
    EXPECT_EQ (tulo::MasterControlMixPages::outputGainText (32), "Output Gain: -06dB");
    EXPECT_EQ (tulo::MasterControlMixPages::outputGainText (0), "Output Gain: OFF");

    MasterFixture f;
    // The start value is negative, which the expected gain is not, so a service that was not
    // called is noticed.
    float lastGain = -1.0f;
    tulo::test::changeServices (f.master(), &tulo::MasterControlServices::mix, [&] (auto& services)
                                { services.setMasterFader = [&] (float gain)
                                  { lastGain = gain; }; });
    auto& knob = f.master().getKnob (0);
    // Setting the value in code does not make a drag, so the drag callbacks are called by hand
    // around it. The synchronous notification makes the LCD and the gain current as soon as
    // setValue returns.
    knob.onDragStart();
    knob.setValue (127.0, juce::sendNotificationSync);
    EXPECT_EQ (f.lcdLine (1).trim(), "Output Gain: +12dB");
    EXPECT_NEAR (lastGain, tulo::gainFromFaderPosition (127.0f), 1.0e-6);
    knob.setValue (0.0, juce::sendNotificationSync);
    EXPECT_EQ (f.lcdLine (1).trim(), "Output Gain: OFF");
    knob.onDragEnd();
    EXPECT_TRUE (f.lcdLine (0).startsWith ("Seg 01"));
}

//==============================================================================
// Keys.

TEST (MasterControlKeys, TwoDigitsOnTheHomeScreenSelectTheirSegment)
{
    MasterFixture f;
    f.typeDigit (1);
    EXPECT_GT (f.master().getLcd().cursorBlinkInterval(), 0) << "the cursor blinks after the first digit";
    f.typeDigit (2);
    EXPECT_EQ (f.screen().getSegment(), 12);
    // The segment is held both by the screen state and by the sequencer model, and the typed
    // number must reach the two of them.
    EXPECT_EQ (tulo::readActiveSegment (f.p().getSequencerModel()), 12);
    EXPECT_TRUE (f.lcdLine (0).startsWith ("Seg 12"));

    // 3 pressed while 1 is held types the 1 first.
    f.master().getNumpadButton (1).pressFromKey();
    f.master().getNumpadButton (3).pressFromKey();
    f.master().getNumpadButton (3).releaseFromKey();
    // The 1 was already typed when the 3 went down, so letting go of it now must add nothing. Were
    // it typed again, a new entry would be left open.
    f.master().getNumpadButton (1).releaseFromKey();
    EXPECT_EQ (f.screen().getSegment(), 13);

    f.pressNav (MasterControlComponent::left);
    EXPECT_EQ (f.screen().getSegment(), 12);
}

TEST (MasterControlKeys, HoldingZeroWhileAPadIsPressedMutesThatPadAndTypesNothing)
{
    MasterFixture f;
    // Pads are numbered from 0 with eight to a bank, so the third pad of bank B is 8 + 2 = 10.
    const int b3 = 8 + 2;
    f.master().getNumpadButton (0).pressFromKey();
    EXPECT_EQ (f.master().heldPadModifier(), 1);
    EXPECT_TRUE (f.top->pressPadForModifier (b3));
    // The release comes after the pad press on purpose. Since the held 0 has been used as a
    // modifier, its release must not type it, which the segment and the held digit confirm below.
    f.master().getNumpadButton (0).releaseFromKey();

    EXPECT_TRUE (f.p().getSequencerModel().isPadMuted (b3));
    auto& history = f.p().getEditHistory();
    EXPECT_EQ (history.getUndoManager().getUndoDescription(), "Mute Pad");
    history.undo();
    EXPECT_FALSE (history.getUndoManager().canUndo()) << "one step";
    // The pad is still selected after the undo, so selecting it is not part of the step that was
    // undone.
    EXPECT_EQ (f.p().getPadManager().getSelectedPad(), b3);
    EXPECT_EQ (f.screen().getSegment(), 1) << "the 0 was not typed";
    EXPECT_EQ (f.master().getHeldDigit(), -1);
}

TEST (MasterControlKeys, EnterOnAFreshDiskMenuChoosesItsFirstItem)
{
    MasterFixture f;
    ChosenItems heard (f.menus());
    f.menus().openMenu (MenuId::disk);
    // Nothing has been highlighted by a key yet. Enter takes the first item, reported as number 1.
    f.pressNav (MasterControlComponent::enter);
    ASSERT_EQ (heard.chosen.size(), 1u);
    EXPECT_EQ (heard.chosen[0], std::make_pair (MenuId::disk, 1));

    f.pressNav (MasterControlComponent::left);
    EXPECT_EQ (f.menus().getHighlightedIndex(), 0) << "Disk stops at its first item";
    f.menus().openMenu (MenuId::setup);
    f.pressNav (MasterControlComponent::left);
    EXPECT_EQ (f.menus().getHighlightedIndex(), 11) << "Set-up wraps";
}

TEST (MasterControlKeys, TempoUnderAnExternalClockWarnsForTwoAndAHalfSeconds)
{
    MasterFixture f;
    // The external clock blocks manual tempo only in the standalone application, so the flag is
    // set together with the replaced clock source.
    f.master().setStandalone (true);
    tulo::test::changeServices (f.master(), &tulo::MasterControlServices::midi, [&] (auto& services)
                                { services.clockSyncSource = []
                                  { return juce::String ("external"); }; });
    f.pressNav (MasterControlComponent::tempo);
    EXPECT_FALSE (f.master().getTempoPage().isTempoEntryActive());
    auto lines = f.lcdLines();
    // The lines are centred on the LCD. Trimming them leaves only the wording to compare.
    for (auto& line : lines)
        line = line.trim();
    EXPECT_EQ (lines, juce::StringArray ({ "External Sync", "is enabled", "Tempo can't be", "changed manually" }));
    EXPECT_EQ (f.master().getTransientTimer()->getTimerInterval(), 2500);

    // The plug-in's clock source is not its own to choose: the page opens.
    f.master().setStandalone (false);
    f.pressNav (MasterControlComponent::tempo);
    EXPECT_TRUE (f.master().getTempoPage().isTempoEntryActive());
}

TEST (MasterControlKeys, AnOverrideTakesEveryNavigationKey)
{
    MasterFixture f;
    std::vector<int> keys;
    f.master().setNameDialogKeyHandler ([&] (int key)
                                        { keys.push_back (key); });
    f.menus().openMenu (MenuId::disk);
    // While a handler is set, each key goes to it and nowhere else: Left and Right do not move the
    // highlight, Enter chooses nothing and Tempo leaves the menu open.
    for (int key = 0; key < MasterControlComponent::numNavButtons; ++key)
        f.pressNav (key);
    EXPECT_EQ (keys, std::vector<int> ({ 0, 1, 2, 3 }));
    EXPECT_EQ (f.menus().getHighlightedIndex(), 0);
    EXPECT_EQ (f.menus().getCurrentMenuId(), MenuId::disk) << "Tempo did not close the menu";

    // An empty function takes the override away, and the Tempo key then works as usual again: it
    // closes the menu and opens its page.
    f.master().setNameDialogKeyHandler ({});
    f.pressNav (MasterControlComponent::tempo);
    EXPECT_EQ (f.menus().getCurrentMenuId(), MenuId::none);
    EXPECT_TRUE (f.master().getTempoPage().isTempoEntryActive());
}

//==============================================================================
// Tempo.

TEST (MasterControlTempo, TypedTempiAreReadAsThreeOrTwoWholeDigitsAndClamped)
{
    struct Case
    {
        std::vector<int> digits;
        int sp1200Mode;
        double tempo;
    };
    // The last two digits are decimals, so 1 2 0 5 0 reads 120.50. A first digit above 4 leaves
    // only two whole digits, so 9 5 0 0 is complete after four keys. 450.00 and 499.99 are cut to
    // 400, and 250.00 is cut to 240 with the SP-1200 setting at 1.
    const Case cases[] = {
        { { 1, 2, 0, 5, 0 }, 0, 120.5 },
        { { 9, 5, 0, 0 }, 0, 95.0 },
        { { 4, 5, 0, 0, 0 }, 0, 400.0 },
        { { 4, 9, 9, 9, 9 }, 0, 400.0 },
        { { 2, 5, 0, 0, 0 }, 1, 240.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.tempo);
        MasterFixture f;
        std::vector<double> reported;
        tulo::test::changeServices (f.master(), &tulo::MasterControlServices::transport, [&] (auto& services)
                                    { services.onTempoChanged = [&] (double bpm)
                                      { reported.push_back (bpm); }; });
        tulo::test::changeServices (f.master(), &tulo::MasterControlServices::mode, [&] (auto& services)
                                    { services.sp1200ModeSetting = [mode = c.sp1200Mode]
                                      { return mode; }; });
        f.pressNav (MasterControlComponent::tempo);
        ASSERT_TRUE (f.master().getTempoPage().isTempoEntryActive());
        for (size_t i = 0; i < c.digits.size(); ++i)
        {
            f.typeDigit (c.digits[i]);
            // A first digit above 4 would exceed the limit of 400 in the hundreds place. The entry
            // puts a 0 there and takes the digit as tens, and this is visible right after the
            // first key.
            if (i == 0 && c.digits[0] > 4)
            {
                EXPECT_EQ (f.master().getLcd().cell (14, 0), '0') << "two whole digits";
            }
        }
        // The last digit commits the tempo and closes the entry by itself, without Enter.
        EXPECT_FALSE (f.master().getTempoPage().isTempoEntryActive());
        EXPECT_NEAR (f.screen().getTempo(), c.tempo, 1.0e-9);
        // The service hears only the finished, clamped tempo, once, and not a value for each
        // digit.
        EXPECT_EQ (reported.size(), 1u);
        EXPECT_TRUE (f.lcdLine (0).endsWith (" = " + f.screen().formatTempo().trimStart())) << "the home screen shows it";
    }
}

TEST (MasterControlTempo, LeftAndRightStepAndRepeatOnlyOnTheTempoPage)
{
    MasterFixture f;
    f.pressNav (MasterControlComponent::tempo);
    auto& right = f.master().getNavButton (MasterControlComponent::right);
    right.pressFromKey();
    // The step from 90 to 91 is checked before the key is released, because it happens on the
    // press.
    EXPECT_NEAR (f.screen().getTempo(), 91.0, 1.0e-9);
    right.releaseFromKey();
    EXPECT_TRUE (f.lcdLine (0).endsWith ("91.00")) << "the tempo notification redraws";

    f.pressNav (MasterControlComponent::enter);
    EXPECT_FALSE (f.master().getTempoPage().isTempoEntryActive()) << "Enter with nothing typed closes";
    right.pressFromKey();
    right.releaseFromKey();
    EXPECT_EQ (f.screen().getSegment(), 2) << "Right on the home screen steps the segment";
    // The tempo is checked once more, as the same key has just been used to step the segment and
    // must not have changed both.
    EXPECT_NEAR (f.screen().getTempo(), 91.0, 1.0e-9);
}

TEST (MasterControlTempo, TapsFollowTheMeanOfTheLastFourIntervalsAndAPauseRestarts)
{
    MasterFixture f;
    double now = 10000.0;
    // The page reads its time from this function, in milliseconds, so the gaps between taps are
    // exact and the test does not wait.
    f.master().getTempoPage().setTapClock ([&now]
                                           { return now; });
    f.master().handleTapTempo();
    EXPECT_NEAR (f.screen().getTempo(), 90.0, 1.0e-9) << "off the tempo page taps count nothing";

    f.pressNav (MasterControlComponent::tempo);
    // Advances the clock by the gap, taps once and returns the tempo that results.
    const auto tap = [&] (double gapMs)
    {
        now += gapMs;
        f.master().handleTapTempo();
        return f.screen().getTempo();
    };
    EXPECT_NEAR (tap (0.0), 90.0, 1.0e-9) << "the first tap arms";
    EXPECT_NEAR (tap (500.0), 120.0, 1.0e-9);
    tap (500.0);
    tap (500.0);
    EXPECT_NEAR (tap (500.0), 120.0, 1.0e-9);
    // This is the fifth interval, so the oldest drops out and the mean covers 500, 500, 500 and
    // 600, which is 525 ms. 60000 / 525 gives 114.29 beats per minute.
    EXPECT_NEAR (tap (600.0), 60000.0 / 525.0, 1.0e-9);
    EXPECT_EQ (f.screen().formatTempo().trim(), "114.29");
    EXPECT_NEAR (tap (2500.0), 60000.0 / 525.0, 1.0e-9) << "a pause restarts without a change";
    // Only the 400 ms since the restart count, hence 60000 / 400 = 150. Had the earlier intervals
    // been kept, the mean of 500, 500, 600 and 400 would give 120.
    EXPECT_NEAR (tap (400.0), 150.0, 1.0e-9);
    EXPECT_TRUE (f.master().getTempoPage().isTempoEntryActive()) << "the page stays open for more";
}

//==============================================================================
// Layout and painting.

TEST (MasterControlLayout, TheNormalLayoutStacksItsPartsAndShrinkingCutsTheKeypadFirst)
{
    MasterFixture f;
    auto& master = f.master();
    master.setBounds (0, 0, 300, 600);
    EXPECT_EQ (master.getTitle().getBounds(), juce::Rectangle<int> (0, 0, 300, 34));
    // The LCD starts 8 pixels below the title, which ends at 34, and ends at 157. The keys follow
    // 20 pixels further down, at 177.
    EXPECT_EQ (master.getLcd().getBounds(), juce::Rectangle<int> (0, 42, 300, 115));
    EXPECT_EQ (master.getNavButton (0).getY(), 177);
    EXPECT_EQ (master.getKnob (0).getBounds().getY(), 245);
    EXPECT_EQ (master.getKnob (0).getWidth(), 60);
    EXPECT_LT (master.getKnob (0).getX(), master.getKnob (1).getX());
    EXPECT_GE (master.getNumpadButton (1).getY(), 359 + 18) << "under the caption band";
    EXPECT_LE (master.getNumpadButton (0).getBottom(), 567);
    EXPECT_GT (master.getNumpadButton (0).getY(), master.getNumpadButton (7).getBottom());

    // The bounds at full height are kept as the reference for the two smaller sizes, in which the
    // LCD must not move at all.
    const auto lcd = master.getLcd().getBounds();
    const auto knob = master.getKnob (0).getBounds();
    master.setBounds (0, 0, 300, 400);
    EXPECT_EQ (master.getLcd().getBounds(), lcd);
    EXPECT_EQ (master.getKnob (0).getBounds(), knob) << "the keypad gives way first";
    // At the full height the first keypad row begins at 377 or below, so a smaller value shows
    // that the keypad has moved up.
    EXPECT_LT (master.getNumpadButton (1).getY(), 377);

    master.setBounds (0, 0, 300, 300);
    EXPECT_EQ (master.getLcd().getBounds(), lcd);
    EXPECT_LT (master.getKnob (0).getY(), knob.getY()) << "then the knob area";
}

TEST (MasterControlLayout, CompactShowsTheSettingsRowAndPortraitHandsTheLcdTapOn)
{
    MasterFixture f;
    auto& master = f.master();
    master.setBounds (0, 0, 300, 600);
    EXPECT_FALSE (master.getSettingsButton().isVisible());
    master.setCompactLayout (true);
    EXPECT_TRUE (master.getSettingsButton().isVisible());
    EXPECT_TRUE (master.getUndoButton().isVisible());
    EXPECT_TRUE (master.getRedoButton().isVisible());
    EXPECT_FALSE (master.getKnob (0).isVisible());
    // The button sits flush with the right edge: 256 + 44 = 300, the width of the panel.
    EXPECT_EQ (master.getSettingsButton().getBounds(), juce::Rectangle<int> (256, 1, 44, 44));
    // A click on the button must leave the keyboard focus where it was.
    EXPECT_FALSE (master.getSettingsButton().getMouseClickGrabsKeyboardFocus());
    master.setCompactLayout (false);
    EXPECT_FALSE (master.getSettingsButton().isVisible());
    EXPECT_TRUE (master.getKnob (0).isVisible());

    int taps = 0;
    master.setOnLcdTapped ([&taps]
                           { ++taps; });
    // The handler has been stored but not attached to the LCD. Only the narrow layout attaches it,
    // so the same check succeeds further down.
    ASSERT_FALSE (master.getLcd().onClick) << "outside portrait a tap does nothing";
    master.setNarrowLayout (true);
    master.setBounds (0, 0, 300, 500);
    EXPECT_EQ (master.getLcd().getPosition(), juce::Point<int> (4, 6));
    // The width is 300 less the inset of 4 on each side.
    EXPECT_EQ (master.getLcd().getWidth(), 292);
    EXPECT_FALSE (master.getTitle().isVisible());
    ASSERT_TRUE (master.getLcd().onClick);
    master.getLcd().onClick();
    EXPECT_EQ (taps, 1);
}

TEST (MasterControlLayout, TheBlueLineRunsAcrossTheFootOfTheSection)
{
    MasterFixture f;
    auto& master = f.master();
    master.setBounds (0, 0, 300, 600);
    const auto image = tulo::test::snapshotOf (master);
    const juce::Colour blue (0xff2796dd);
    // The columns are near both ends and in the middle, so the line must span the section. Its
    // rows are 589 to 591, and the checks after the loop on 588 and 592 hold it to three pixels.
    for (const auto x : { 2, 150, 297 })
        for (const auto y : { 589, 590, 591 })
            EXPECT_EQ (image.getPixelAt (x, y), blue) << x << ", " << y;
    EXPECT_NE (image.getPixelAt (150, 592), blue);
    EXPECT_NE (image.getPixelAt (150, 588), blue);
}

TEST (MasterControlTimers, TheTransientTimerFiresOnceAndTheOthersKeepTicking)
{
    int transient = 0, repeating = 0, progress = 0;
    tulo::TransientLcdTimer once ([&transient]
                                  { ++transient; });
    tulo::RepeatingLcdTimer meter ([&repeating]
                                   { ++repeating; });
    tulo::SaveProgressTimer save ([&progress]
                                  { ++progress; });
    // The timers are started only so that they count as running. Their callbacks are called by
    // hand below, which keeps the counts independent of real time.
    once.startTimer (1500);
    meter.startTimer (33);
    save.startTimer (125);
    for (int tick = 0; tick < 3; ++tick)
    {
        // The guard stands in for JUCE, which does not call a stopped timer. The transient one
        // stops itself on the first pass, so the second and third passes skip it.
        if (once.isTimerRunning())
            once.timerCallback();
        meter.timerCallback();
        save.timerCallback();
    }
    EXPECT_EQ (transient, 1);
    EXPECT_FALSE (once.isTimerRunning());
    EXPECT_EQ (repeating, 3);
    EXPECT_TRUE (meter.isTimerRunning());
    EXPECT_EQ (progress, 3);
    EXPECT_TRUE (save.isTimerRunning());
}
