/*
 * Runs the items of the pad context menu on pad A3 and follows each to its effect: the sound
 * rendered by the engine, the LCD, the undo history, a dialog or the waveform editor. The tests on
 * MachineViewPadMenu hand an item straight to the menu's result handler, so they need no screen.
 * The one on MachineViewPadMenuDisplay puts the view on the desktop, sends real mouse events and
 * presses an item in the menu window. Items that ask first leave a prompt pending on the LCD,
 * which the test then answers with the machine's own buttons.
 */
#include "ui/machine/MachineViewTestSupport.h"

#include "support/MessagePump.h"
#include "ui/dialogs/PadMidiDialog.h"
#include "ui/dialogs/RenamePadDialog.h"
#include "ui/face/FaceplateComponent.h"
#include "ui/face/MasterControlComponent.h"
#include "ui/face/PadContextMenu.h"
#include "ui/face/PadGridComponent.h"
#include "ui/machine/MachineDialogs.h"
#include "ui/waveform/WaveformEditorComponent.h"

using namespace tulo;
using namespace tulo::test;

namespace
{
// Pads count from zero, so A1 is 0 and A3 is 2.
constexpr int padA3 = 2;

/** The machine view as the product builds it, with the tone of pad A1 on pad A3 too. */
struct MachineViewPadMenu : MachineViewFixture
{
    // With the same sample on both pads, A1 serves as the control: it shows whether a change to A3
    // stayed on A3.
    MachineViewPadMenu() { pad (padA3).assignSampleId ("test:tone"); }

    PadGridComponent& grid() { return view->getFaceplate()->getBottom().getPadGrid(); }
    MasterControlComponent& master() { return *view->getMasterControl(); }

    /** The level of the pad struck now, 0.2 s to 0.4 s after the hit. */
    float levelOf (int index)
    {
        // Voices are stopped and a tenth of a second is rendered and thrown away, so what is left
        // of an earlier hit does not count towards this one. The order matters, because tests call
        // this several times in a row.
        engine().stopAllVoices();
        render (0.1, false);
        engine().triggerPad (index, 1.0f);
        const auto out = render (0.5, false);
        return rms (out, 0, static_cast<int> (rate * 0.2), static_cast<int> (rate * 0.2));
    }

    /** The first tenth of a second of the pad struck now. */
    juce::AudioBuffer<float> onsetOf (int index)
    {
        // Starts from the same quiet state as levelOf, so that two onsets can be compared sample
        // by sample.
        engine().stopAllVoices();
        render (0.1, false);
        engine().triggerPad (index, 1.0f);
        return render (0.1, false);
    }

    juce::String lcdLine (int line)
    {
        // Collects the line cell by cell and trims it, so that callers can compare centred text
        // without knowing its column.
        juce::String text;
        for (int column = 0; column < LCDDisplayComponent::columnCount; ++column)
            text += juce::String::charToString (master().getLcd().cell (column, line));
        return text.trim();
    }

    // Acts as if the menu had closed with this item chosen for A3, without opening a window.
    void choose (int item) { grid().getContextMenu()->handleResult (item, padA3); }
};

// Compares the first channel only, over the length both buffers have. If either is empty the
// result is 0, the same as for equal buffers.
float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    float largest = 0.0f;
    for (int i = 0; i < juce::jmin (a.getNumSamples(), b.getNumSamples()); ++i)
        largest = juce::jmax (largest, std::abs (a.getSample (0, i) - b.getSample (0, i)));
    return largest;
}

/** The same machine on the screen, where the menu really shows. */
struct MachineViewPadMenuDisplay : MachineViewPadMenu
{
    void SetUp() override
    {
        // After a skip here GoogleTest leaves out the test body but still calls TearDown, which
        // therefore must not count on a window having been opened.
        if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
            GTEST_SKIP() << "needs a display (the suite runs under Xvfb)";
        // A menu closes itself while the program is not the active one; the pointer stays off
        // every window, where it cannot move anything.
        juce::Desktop::setMousePosition ({ 1270, 790 });
        // The view covers 1200 by 780 from the corner, which leaves the pointer at 1270, 790
        // outside it.
        view->setBounds (0, 0, 1200, 780);
        // Gives the view the native window whose peer rightClick sends its events to.
        view->addToDesktop (0);
        view->setVisible (true);
        pumpFor (100);
        view->toFront (true);
        // The system decides when the program becomes the active one, so this polls up to 120
        // times. The test asserts the outcome, since the loop may also end without it.
        for (int tries = 0; tries < 120 && ! juce::Process::isForegroundProcess(); ++tries)
            pumpFor (25);
    }

    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        // Dismissed menus finish through the message loop. Pumping until nothing is modal keeps a
        // menu from outliving the view it was opened from.
        for (int tries = 0; tries < 120 && juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0; ++tries)
            pumpFor (25);
    }

    /** A right click on the pad's centre, through the window as the system sends it. */
    void rightClick (PadComponent& padComponent)
    {
        // The view is itself the desktop window, so a point in its coordinates is also a point in
        // its peer's.
        const auto where = view->getLocalPoint (&padComponent, padComponent.getLocalBounds().getCentre()).toFloat();
        auto* peer = view->getPeer();
        const auto send = [peer, where] (juce::ModifierKeys mods)
        {
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, where, mods, juce::MouseInputSource::defaultPressure,
                                    juce::MouseInputSource::defaultOrientation, juce::Time::currentTimeMillis());
            pumpFor (10);
        };
        // First a move with no button down brings the pointer over the pad, then come the press
        // and the release. Each is pumped through before the next is sent.
        send ({});
        send (juce::ModifierKeys (juce::ModifierKeys::popupMenuClickModifier));
        send ({});
    }

    /** The showing menu's window; null when none appeared. */
    static juce::Component* findMenuWindow()
    {
        for (int tries = 0; tries < 120; ++tries)
        {
            // Pumps before it looks, because the menu opens in answer to messages. Modal component
            // 0 is the topmost one, and it counts only once it is really on the screen.
            pumpFor (25);
            auto& modal = *juce::ModalComponentManager::getInstance();
            if (modal.getNumModalComponents() > 0)
                if (auto* c = modal.getModalComponent (0); c != nullptr && c->isShowing())
                    return c;
        }
        return nullptr;
    }

    /** The menu's items as the accessibility tree names them, by title. */
    static std::map<juce::String, juce::AccessibilityHandler*> itemsOf (juce::Component& window)
    {
        // The handlers belong to the menu's components, so the map is good only while that window
        // exists and has to be built again for a reopened menu. Items with the same title share
        // one entry, which limits count to 0 or 1.
        std::map<juce::String, juce::AccessibilityHandler*> items;
        // A std::function, because the lambda calls itself for each child to reach items nested at
        // any depth.
        std::function<void (juce::Component&)> walk = [&] (juce::Component& c)
        {
            for (auto* child : c.getChildren())
            {
                if (auto* handler = child->getAccessibilityHandler(); handler != nullptr && handler->getRole() == juce::AccessibilityRole::menuItem)
                    items[handler->getTitle()] = handler;
                walk (*child);
            }
        };
        walk (window);
        return items;
    }
};
} // namespace

TEST_F (MachineViewPadMenuDisplay, ARightClickOnPadA3OpensItsMenuAndMuteSilencesIt)
{
    ASSERT_TRUE (juce::Process::isForegroundProcess());
    // Shows that the pad sounds at first, without which the silence after muting would prove
    // nothing.
    EXPECT_GT (levelOf (padA3), 0.05f);
    auto* padComponent = grid().getPad (padA3);
    ASSERT_NE (padComponent, nullptr);
    ASSERT_TRUE (padComponent->isShowing());

    rightClick (*padComponent);
    auto* window = findMenuWindow();
    ASSERT_NE (window, nullptr) << "the pad menu shows";
    auto items = itemsOf (*window);
    for (const auto* text : { "Audio Mode", "Channel", "Mute", "Solo", "Load Sound...", "Rename Pad...", "Normalize Sound", "Reverse Sound",
                              "Edit Waveform...", "Delete Sound" })
        EXPECT_EQ (items.count (text), 1u) << text;
    // Checked with an ASSERT because the index operator below would insert a null handler for a
    // missing title and then call through it.
    ASSERT_EQ (items.count ("Mute"), 1u);

    items["Mute"]->getActions().invoke (juce::AccessibilityActionType::press);
    ASSERT_TRUE (pumpUntil ([this]
                            { return master().isPadMuted (padA3); }));
    EXPECT_EQ (undoLabel(), "Mute Pad");
    EXPECT_LT (levelOf (padA3), 1.0e-4f) << "a muted pad is silent";
    EXPECT_GT (levelOf (0), 0.05f) << "the others still play";

    // Opened again, the menu offers to undo it.
    rightClick (*padComponent);
    window = findMenuWindow();
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (itemsOf (*window).count ("Un-mute"), 1u);
}

TEST_F (MachineViewPadMenu, ReverseChangesWhatThePadPlaysAndTellsTheLcd)
{
    ASSERT_NE (grid().getContextMenu(), nullptr) << "the face hands the grid its pad actions";
    // Rendered before the reversal as the reference for both comparisons below.
    const auto forward = onsetOf (padA3);
    choose (PadContextMenu::reverseSound);
    // cell takes the column before the line. The 15 characters of the message start at column 2,
    // after two blanks.
    EXPECT_EQ (master().getLcd().cell (2, 1), 'R') << "Reversed Pad A3, centred on line 1";
    // The reversed sound comes under an id of its own, so A1, which still uses test:tone, is not
    // affected.
    EXPECT_NE (pad (padA3).getSampleId(), "test:tone");
    EXPECT_GT (largestDifference (onsetOf (padA3), forward), 0.05f) << "the reversed tone starts elsewhere in its cycle";

    choose (PadContextMenu::reverseSound);
    EXPECT_EQ (pad (padA3).getSampleId(), "test:tone") << "reversed twice is the sound again";
    // The same pad gives the same onset to within 1.0e-5, so the second reversal has to restore
    // the samples as well as the id.
    EXPECT_LT (largestDifference (onsetOf (padA3), forward), 1.0e-5f);
}

TEST_F (MachineViewPadMenu, DeleteAsksOnTheLcdAndOnlyYesEmptiesThePad)
{
    // A bank has eight pads, so 2 + 8 is pad 10, at A3's position in the next bank. It must not
    // light the A3 shown on the grid.
    grid().flashPad (padA3 + 8);
    EXPECT_FALSE (grid().getPad (padA3)->isHighlightFlashing()) << "a pad of another bank is not on the grid";

    choose (PadContextMenu::deleteSound);
    ASSERT_TRUE (master().getPendingPrompts().deletePadPending);
    EXPECT_TRUE (master().hasActiveLcdPrompt());
    EXPECT_TRUE (grid().getPad (padA3)->isHighlightFlashing()) << "the page shows its pad on the grid";
    EXPECT_FALSE (grid().getPad (0)->isHighlightFlashing());
    // A message over the page gives way to it again, not to the home screen.
    master().showLcdMessage ("Hello");
    // Fires the timer that ends a passing message by hand, so the test does not wait for it to run
    // out.
    master().getTransientTimer()->timerCallback();
    EXPECT_TRUE (master().getPendingPrompts().deletePadPending);
    EXPECT_EQ (lcdLine (1), "Are you sure? (y/n)");
    master().getNavButton (MasterControlComponent::tempo).pressFromKey();
    master().getNavButton (MasterControlComponent::tempo).releaseFromKey();
    EXPECT_TRUE (master().getPendingPrompts().deletePadPending) << "the question holds Tempo";
    // The question is answered on the number pad: 7 is no and 9 is yes, as the normalize test uses
    // it. Enter counts as yes too.
    master().getNumpadButton (7).pressFromKey();
    master().getNumpadButton (7).releaseFromKey();
    EXPECT_FALSE (master().getPendingPrompts().deletePadPending) << "7 answers no";
    EXPECT_EQ (pad (padA3).getSampleId(), "test:tone");

    choose (PadContextMenu::deleteSound);
    master().getNavButton (MasterControlComponent::enter).pressFromKey();
    master().getNavButton (MasterControlComponent::enter).releaseFromKey();
    EXPECT_FALSE (master().getPendingPrompts().deletePadPending);
    EXPECT_TRUE (pad (padA3).getSampleId().isEmpty());
    EXPECT_LT (levelOf (padA3), 1.0e-4f);
    EXPECT_FALSE (master().deleteSound (padA3)) << "an empty pad has nothing to delete";

    // A single undo has to bring back both the sample id and the sound in the engine.
    history().undo();
    EXPECT_EQ (pad (padA3).getSampleId(), "test:tone");
    EXPECT_GT (levelOf (padA3), 0.05f);
}

TEST_F (MachineViewPadMenu, TheInstrumentAndWaveformItemsReachTheMachine)
{
    choose (PadContextMenu::editWaveform);
    EXPECT_TRUE (view->getWaveformEditor()->isVisible());
    EXPECT_FALSE (view->getContentContainer().isVisible());
    EXPECT_EQ (p().getPadManager().getSelectedPad(), padA3);
    EXPECT_EQ (view->getWaveformEditor()->getShownPad(), padA3);

    // No instrument on the pad: not ready, no status, and clearing leaves no step.
    const auto steps = undoSteps();
    // The step count taken above covers everything down to the comparison with it: clearing with
    // nothing to clear, two dialogs opened and dismissed, and the load item must together add no
    // undo step.
    EXPECT_FALSE (master().isInstrumentReady (padA3));
    EXPECT_EQ (master().instrumentStatusText (padA3), "");
    choose (PadContextMenu::clearInstrument);
    choose (PadContextMenu::renamePad);
    ASSERT_TRUE (view->getDialogs().getRenamePadDialog().isVisible());
    EXPECT_EQ (view->getDialogs().getRenamePadDialog().getTitle().getText(), "Rename Pad A3");
    view->getDialogs().getRenamePadDialog().dismiss();
    choose (PadContextMenu::midiNote);
    ASSERT_TRUE (view->getDialogs().getPadMidiDialog().isVisible());
    EXPECT_EQ (view->getDialogs().getPadMidiDialog().getTitle().getText(), "MIDI Note: Pad A3");
    view->getDialogs().getPadMidiDialog().dismiss();
    choose (PadContextMenu::loadInstrument);
    EXPECT_EQ (undoSteps(), steps);

    // Comes last because it leaves the machine in assign mode.
    choose (PadContextMenu::assignMidi);
    EXPECT_TRUE (p().getMidiAssign().isAssignMode());
}

TEST_F (MachineViewPadMenu, NormalizeAsksFirstThenRaisesThePadAndSoloSilencesTheOthers)
{
    const auto before = levelOf (padA3);
    choose (PadContextMenu::normalizeSound);
    ASSERT_TRUE (master().getPendingPrompts().normalizePending);
    EXPECT_EQ (lcdLine (0), "Normalize Sound");
    master().getNumpadButton (7).pressFromKey();
    master().getNumpadButton (7).releaseFromKey();
    // The tolerance is one per cent of the level measured before, so declining must leave the gain
    // as it was.
    EXPECT_NEAR (levelOf (padA3), before, before * 0.01f) << "7 answers no";

    choose (PadContextMenu::normalizeSound);
    master().getNumpadButton (9).pressFromKey();
    master().getNumpadButton (9).releaseFromKey();
    // Raising a peak of 0.3 to full scale is a gain of 1 / 0.3, about 3.3. The bound of 2.5 leaves
    // room for measuring error and still rules out an unchanged level.
    EXPECT_GT (levelOf (padA3), before * 2.5f) << "the 0.3 tone comes up to full scale";

    choose (PadContextMenu::solo);
    EXPECT_EQ (undoLabel(), "Solo Pad");
    EXPECT_LT (levelOf (0), 1.0e-4f) << "A1 is silent while A3 is soloed";
    EXPECT_GT (levelOf (padA3), 0.05f);
    // The item is a toggle: choosing it again ends the solo and A1 is heard once more.
    choose (PadContextMenu::solo);
    EXPECT_GT (levelOf (0), 0.05f);
}

TEST_F (MachineViewPadMenu, AMuteStepUndoneAfterTheViewClosedStillReachesTheEngine)
{
    choose (PadContextMenu::mute);
    ASSERT_LT (levelOf (padA3), 1.0e-4f);
    // The history belongs to the processor and survives the view, so the mute step must do its
    // work, in both directions, without anything the view owned.
    view.reset();
    ASSERT_TRUE (history().undo());
    EXPECT_GT (levelOf (padA3), 0.05f) << "the step's engine update outlives the face";
    ASSERT_TRUE (history().redo());
    EXPECT_LT (levelOf (padA3), 1.0e-4f);
}
