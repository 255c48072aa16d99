/*
 * Drives the machine view through its master control keys and checks that the performance modes,
 * the selected pad, the undo history and the LCD agree. The tests act through numpad digits,
 * navigation keys or the mode manager, then read the result back from the pad, the bank's multi
 * mode, the fader values or the LCD text. The view, its menus and the undo history live as long as
 * one test, so the steps inside a test build on each other and must keep their order.
 */
#include "MachineViewTestSupport.h"

#include "edit/effects/EffectsController.h"
#include "state/BankMultiMode.h"
#include "support/MessagePump.h"
#include "ui/face/FaceplateComponent.h"
#include "ui/face/MasterControlComponent.h"
#include "ui/face/PerformanceComponent.h"
#include "ui/face/PerformanceModeManager.h"

namespace tulo::test
{
namespace
{
    using Mode = PerformanceModeManager::Mode;

    /** The machine view as the product builds it; the master control driven by its keys. */
    struct MachineViewPerformanceModes : MachineViewFixture
    {
        MasterControlComponent& master() { return *view->getMasterControl(); }
        MenuNavigationManager& menus() { return *master().getMenuNavigationManager(); }
        PerformanceModeManager& modes() { return *view->getPerformanceModeManager(); }

        // Reads one LCD row cell by cell and trims it, so the blanks around a short text do not
        // take part in a comparison.
        juce::String line (int index)
        {
            juce::String text;
            for (int column = 0; column < ::LCDDisplayComponent::columnCount; ++column)
                text += juce::String::charToString (master().getLcd().cell (column, index));
            return text.trim();
        }

        // Sends a press and a release for each digit, in order. In the questions these tests open,
        // 9 answers Yes and 7 answers No.
        void type (std::initializer_list<int> digits)
        {
            for (const auto digit : digits)
            {
                master().handleNumpadDigit (digit);
                master().handleNumpadRelease (digit);
            }
        }

        // Closes a menu that is still open first, so the digits are read from the top of the setup
        // menu and not from a page an earlier step left behind. Typing 1 then 2 reaches the
        // Multi-Level question.
        void openItem (std::initializer_list<int> digits)
        {
            if (menus().getCurrentMenuId() != MenuNavigationManager::none)
                menus().closeMenu();
            menus().openMenu (MenuNavigationManager::setup);
            type (digits);
        }

        juce::String undoLabel() { return history().getUndoManager().getUndoDescription(); }
        EditHistory& history() { return p().getEditHistory(); }
    };
} // namespace

TEST_F (MachineViewPerformanceModes, YesOnTheMultiPromptsSpreadsAndExitsTheBank)
{
    const auto* multi = p().getPadManager().getBankMultiMode (0);
    openItem ({ 1, 2 });
    ASSERT_EQ (line (0), "Multi-Level");
    type ({ 9 });
    EXPECT_EQ (multi->getActiveMode(), static_cast<int> (MultiModeKind::multiLevel));
    EXPECT_EQ (undoLabel(), "Multi-Level");
    EXPECT_EQ (menus().getCurrentMenuId(), MenuNavigationManager::none);

    openItem ({ 1, 3 });
    ASSERT_EQ (line (0), "Exit Multi-Mode");
    type ({ 9 });
    EXPECT_EQ (multi->getActiveMode(), 0);
    EXPECT_EQ (undoLabel(), "Exit Multi");

    // The bank passes through Exit Multi-Mode between chop and pitch, so pitch is entered from a
    // bank without an active mode.
    openItem ({ 1, 0 });
    type ({ 9 });
    EXPECT_EQ (multi->getActiveMode(), static_cast<int> (MultiModeKind::multiChop));
    openItem ({ 1, 3 });
    type ({ 9 });
    openItem ({ 1, 1 });
    type ({ 9 });
    EXPECT_EQ (multi->getActiveMode(), static_cast<int> (MultiModeKind::multiPitch));
    EXPECT_EQ (undoLabel(), "Multi-Pitch");
}

TEST_F (MachineViewPerformanceModes, EnterInTruncateModeAsksAndYesCutsThePad)
{
    pad (0).setStartPoint (0.25f);
    pad (0).setEndPoint (0.5f);
    modes().setMode (Mode::truncate);
    master().handleNavKey (MasterControlComponent::enter);
    ASSERT_TRUE (master().getPendingPrompts().truncateCommitPending);
    EXPECT_EQ (line (0), "Make Truncation");
    EXPECT_TRUE (modes().isTruncatePromptOpen());
    // The move to 100 has to be dropped: fader 0 still reads 0 afterwards.
    modes().setFaderValue (0, 100);
    EXPECT_EQ (modes().faderValue (0), 0) << "the faders wait while the question is open";

    type ({ 9 });
    EXPECT_FALSE (modes().isTruncatePromptOpen());
    // The cut gives the pad a sample with a new id, so the old points no longer apply: the start
    // falls from 0.25 to 0 and fader 2 reads 127.
    EXPECT_TRUE (pad (0).getSampleId().startsWith ("test:tone#trunc:")) << pad (0).getSampleId();
    EXPECT_FLOAT_EQ (pad (0).getLiveSnapshot().startPoint.get(), 0.0f);
    EXPECT_EQ (modes().faderValue (2), 127) << "the faders show the reset points";

    // The second round answers No. Both the pending prompt and the manager's open question have to
    // clear, or the faders would go on waiting.
    master().handleNavKey (MasterControlComponent::enter);
    type ({ 7 });
    EXPECT_FALSE (master().getPendingPrompts().truncateCommitPending);
    EXPECT_FALSE (modes().isTruncatePromptOpen());
}

TEST_F (MachineViewPerformanceModes, ChannelAndFilterKeysEditTheSelectedPad)
{
    pad (0).setChannelAssignment (1);
    modes().setMode (Mode::channelAssign);
    // Channels form a ring from 1 to 32: left from 1 gives 32, then two steps right give 1 and 2.
    master().handleNavKey (MasterControlComponent::left);
    EXPECT_EQ (pad (0).getLiveSnapshot().channelAssignment.get(), 32);
    master().handleNavKey (MasterControlComponent::right);
    master().handleNavKey (MasterControlComponent::right);
    EXPECT_EQ (pad (0).getLiveSnapshot().channelAssignment.get(), 2);
    master().handleNavKey (MasterControlComponent::tempo);
    EXPECT_EQ (modes().getMode(), Mode::none);
    EXPECT_EQ (undoLabel(), "Channel Assign");

    modes().setMode (Mode::filters);
    master().handleNavKey (MasterControlComponent::right);
    EXPECT_EQ (modes().filterPage(), 1);
    master().handleNavKey (MasterControlComponent::enter);
    EXPECT_EQ (undoLabel(), "Chebyshev Bypass");
    EXPECT_FALSE (pad (0).getLiveSnapshot().chebyshevBypass.get());
}

TEST_F (MachineViewPerformanceModes, EffectSlotsFollowTheKeypadAndAnUndoReloadsTheFaders)
{
    auto& effects = p().getEffectsController();
    const auto id = effects.addEffect (EffectChainTarget::master, 0, EffectType::ducker, 1);
    modes().setMode (Mode::masterEffects);
    // The keypad counts slots from 1 and getFxSlot from 0, so digit 2 selects slot 1.
    type ({ 2 });
    EXPECT_EQ (modes().getFxSlot(), 1);
    EXPECT_EQ (modes().faderLabel (4), "SIDECHAIN");
    master().handleNavKey (MasterControlComponent::left);
    EXPECT_EQ (modes().getFxSlot(), 0);
    master().handleNavKey (MasterControlComponent::right);

    auto& fader = view->getPerformance()->getFader (5);
    // The begin and end calls enclose the move as one gesture, which the history then holds under
    // a single label.
    modes().beginFaderGesture (5);
    modes().setFaderValue (5, 0);
    modes().endFaderGesture (5);
    EXPECT_EQ (undoLabel(), "Set wet/dry");
    ASSERT_TRUE (history().undo());
    // The faders are reloaded through the message loop after an undo, so the value is awaited and
    // not read at once.
    EXPECT_TRUE (pumpUntil ([this]
                            { return modes().faderValue (5) == 127; }))
        << "the undo shows the slot as it is now";
    EXPECT_DOUBLE_EQ (fader.getValue(), 127.0);
    juce::ignoreUnused (id);
}

TEST_F (MachineViewPerformanceModes, ARenderedPadsFilterValuesReachTheFilterFaders)
{
    auto& section = *view->getPerformance();
    modes().setMode (Mode::tune);
    // Fader 0 rests at 64 in tune mode; taking over the cutoff here would show a filter value as a
    // tuning.
    pad (0).setFilterCutoff (26041.0f);
    section.refreshEnvelopeFaders();
    EXPECT_EQ (modes().faderValue (0), 64) << "only the filter mode re-reads the pad";

    modes().setMode (Mode::filters);
    section.refreshFaderRanges();
    // A cutoff of 26041 puts the fader at its top, 127, and 20 puts it at 0.
    EXPECT_DOUBLE_EQ (section.getFader (0).getValue(), 127.0);
    pad (0).setFilterCutoff (20.0f);
    section.refreshEnvelopeFaders();
    EXPECT_EQ (modes().faderValue (0), 0);
    EXPECT_DOUBLE_EQ (section.getFader (0).getValue(), 0.0);
}
} // namespace tulo::test
