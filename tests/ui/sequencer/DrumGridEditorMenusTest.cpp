/*
 * These tests drive the grid's swing menu and its swing and tempo fields through a real desktop
 * window, because focus and modal menus need one. The fixture opens the window, waits until it
 * holds the keyboard and opens the sequencer view. A test then sends mouse events to the window's
 * peer, reads the open menu through its accessibility handlers and presses items the same way.
 * Results arrive through the message loop, so the tests pump it until the model or field has
 * changed.
 */
#include "ui/sequencer/DrumGridEditorTestSupport.h"

#include "edit/EditHistory.h"
#include "support/MessagePump.h"
#include "ui/sequencer/DrumGridTempoSwing.h"

using namespace tulo;
using namespace tulo::test;

namespace
{
/** The machine view on the screen with its sequencer view open, where the grid's menus and
    entry fields really show and take the keyboard. */
struct DrumGridMenusDisplay : MachineViewFixture
{
    void SetUp() override
    {
        // GTEST_SKIP returns from here and the test body does not run, but TearDown still does, so
        // TearDown must not rely on the window having been opened.
        if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
            GTEST_SKIP() << "needs a display (the suite runs under Xvfb)";
        // A menu closes itself while the program is not the active one; the pointer stays off
        // every window, where it cannot move anything.
        juce::Desktop::setMousePosition ({ 1270, 790 });
        view->setBounds (0, 0, 1200, 780);
        view->addToDesktop (0);
        view->setVisible (true);
        pumpFor (100);
        view->toFront (true);
        // The window of an earlier test may still hold the focus for a moment: wait for ours.
        for (int tries = 0; tries < 120 && ! (juce::Process::isForegroundProcess() && view->getPeer() != nullptr && view->getPeer()->isFocused()); ++tries)
            pumpFor (25);
        view->openView (MachineView::ViewId::sequencer);
        pumpFor (50);
    }

    void TearDown() override
    {
        // Dismissing a menu finishes on the message loop. Waiting up to 120 × 25 ms = 3 s for the
        // modal count to reach zero keeps a closing menu from being taken for the next test's
        // menu.
        juce::PopupMenu::dismissAllActiveMenus();
        for (int tries = 0; tries < 120 && juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0; ++tries)
            pumpFor (25);
    }

    DrumGridEditorComponent& grid() { return *view->getDrumGridEditor(); }
    SegmentModel& segment()
    {
        auto& seq = p().getSequencerModel();
        return seq.getSegment (readActiveSegment (seq));
    }

    /** A left click on a point of the grid, through the window as the system sends it. */
    void clickOnGrid (juce::Point<int> point)
    {
        // The view itself is the desktop window, so its coordinates are the ones the peer expects.
        const auto where = view->getLocalPoint (&grid(), point).toFloat();
        auto* peer = view->getPeer();
        // No button, left button, no button: the move brings the pointer to the spot, and the two
        // changes of button state are what make the press and the release.
        for (const auto mods : { juce::ModifierKeys(), juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), juce::ModifierKeys() })
        {
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, where, mods, juce::MouseInputSource::defaultPressure,
                                    juce::MouseInputSource::defaultOrientation, juce::Time::currentTimeMillis());
            pumpFor (10);
        }
    }

    /** The showing menu's items as the accessibility tree names them; empty when none shows. */
    static std::map<juce::String, juce::AccessibilityHandler*> showingMenuItems()
    {
        // The handlers belong to the menu's item components, so these pointers may be used only
        // while the menu is open.
        std::map<juce::String, juce::AccessibilityHandler*> items;
        juce::Component* window = nullptr;
        for (int tries = 0; tries < 120 && window == nullptr; ++tries)
        {
            pumpFor (25);
            auto& modal = *juce::ModalComponentManager::getInstance();
            if (modal.getNumModalComponents() > 0)
                if (auto* c = modal.getModalComponent (0); c != nullptr && c->isShowing())
                    window = c;
        }
        // A lambda cannot call itself by name, hence the std::function; the items sit at some
        // depth below the menu window.
        std::function<void (juce::Component&)> walk = [&] (juce::Component& c)
        {
            for (auto* child : c.getChildren())
            {
                if (auto* handler = child->getAccessibilityHandler(); handler != nullptr && handler->getRole() == juce::AccessibilityRole::menuItem)
                    items[handler->getTitle()] = handler;
                walk (*child);
            }
        };
        if (window != nullptr)
            walk (*window);
        return items;
    }
};
} // namespace

TEST_F (DrumGridMenusDisplay, TheSwingBoxShowsItsMenuAndAChoiceIsOneSwingStep)
{
    ASSERT_TRUE (grid().isShowing());
    clickOnGrid (grid().getViewState().areas.swing.getCentre());
    auto items = showingMenuItems();
    for (const auto* text : { "50%", "54%", "58%", "63%", "67%", "71%", "Manual\xe2\x80\xa6" })
        EXPECT_EQ (items.count (juce::CharPointer_UTF8 (text)), 1u) << text;
    // This has to be an ASSERT: operator[] on a missing key would insert a null handler, and the
    // press below would dereference it.
    ASSERT_EQ (items.count ("63%"), 1u);

    const auto steps = undoSteps();
    items["63%"]->getActions().invoke (juce::AccessibilityActionType::press);
    ASSERT_TRUE (pumpUntil ([this]
                            { return segment().getSwing() == 63.0; }));
    EXPECT_EQ (undoSteps(), steps + 1);
    EXPECT_EQ (undoLabel(), "Set Swing");
}

TEST_F (DrumGridMenusDisplay, ManualSwingTakesTheKeyboardAndEscapeLeavesTheSwing)
{
    clickOnGrid (grid().getViewState().areas.swing.getCentre());
    auto items = showingMenuItems();
    const juce::String manual (juce::CharPointer_UTF8 ("Manual\xe2\x80\xa6"));
    ASSERT_EQ (items.count (manual), 1u);
    items[manual]->getActions().invoke (juce::AccessibilityActionType::press);
    auto& field = grid().getTempoSwing().getSwingEditor();
    ASSERT_TRUE (pumpUntil ([&field]
                            { return field.isVisible() && field.hasKeyboardFocus (false); }));
    EXPECT_EQ (field.getText(), "50");

    // The swing is read before typing, so the last check compares against the value Escape has to
    // preserve.
    const auto swing = segment().getSwing();
    field.insertTextAtCaret ("70");
    field.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    ASSERT_TRUE (pumpUntil ([&field]
                            { return ! field.isVisible(); }));
    // The extra pumping gives a late commit, such as one caused by the closing field losing focus,
    // time to show up before the swing is checked.
    pumpFor (20);
    EXPECT_EQ (segment().getSwing(), swing) << "Escape applies nothing";
}

TEST_F (DrumGridMenusDisplay, AClickOnTheTempoBoxOpensTheFieldAndLeavingItSetsTheTempo)
{
    clickOnGrid (grid().getViewState().areas.tempo.getCentre());
    auto& field = grid().getTempoSwing().getTempoEditor();
    ASSERT_TRUE (field.isVisible()) << "a click without a drag opens the field";
    EXPECT_TRUE (field.hasKeyboardFocus (false));
    EXPECT_EQ (field.getText(), juce::String (p().getProjectBpm(), 1));

    // insertTextAtCaret replaces only selected text, so ending at exactly 133 also shows that the
    // old tempo was selected when the field opened.
    field.insertTextAtCaret ("133");
    grid().grabKeyboardFocus();
    ASSERT_TRUE (pumpUntil ([&field]
                            { return ! field.isVisible(); }));
    EXPECT_DOUBLE_EQ (p().getProjectBpm(), 133.0) << "losing the keyboard commits the entry";
    EXPECT_TRUE (grid().hasKeyboardFocus (false));
}
