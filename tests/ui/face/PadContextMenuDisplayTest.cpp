#include "ui/face/PadMenuTestSupport.h"

#include "support/MessagePump.h"

#include <gtest/gtest.h>

namespace
{
using namespace tulo;

struct PadContextMenuDisplay : ::testing::Test
{
    void SetUp() override
    {
        if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
            GTEST_SKIP() << "needs a display (the suite runs under Xvfb)";

        // A menu closes itself while the program is not the active one, so the window takes
        // the focus first; the pointer stays off every window, where it cannot move it.
        juce::Desktop::setMousePosition ({ 1270, 790 });
        window.setBounds (100, 0, 600, 800);
        window.addAndMakeVisible (padComponent);
        padComponent.setBounds (260, 10, 80, 60);
        window.setWantsKeyboardFocus (true);
        window.addToDesktop (0);
        window.setVisible (true);
        test::pumpFor (100);
    }

    /** Gives the window the focus and waits until the program is the active one. */
    bool activate()
    {
        window.toFront (true);
        for (int tries = 0; tries < 120 && ! juce::Process::isForegroundProcess(); ++tries)
            test::pumpFor (25);
        return juce::Process::isForegroundProcess();
    }

    void TearDown() override { dismissMenus(); }

    /** Closes every menu and waits until its window is gone, even on a loaded machine. */
    static void dismissMenus()
    {
        juce::PopupMenu::dismissAllActiveMenus();
        for (int tries = 0; tries < 120 && juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0; ++tries)
            test::pumpFor (25);
        test::pumpFor (25);
    }

    /** The menu's window while it shows (it runs modally); null when none appeared. */
    juce::Component* findMenuWindow()
    {
        for (int tries = 0; tries < 120; ++tries)
        {
            test::pumpFor (25);
            auto& modal = *juce::ModalComponentManager::getInstance();
            if (modal.getNumModalComponents() > 0)
                if (auto* c = modal.getModalComponent (0); c != nullptr && c->isShowing())
                    return c;
        }
        return nullptr;
    }

    test::MenuFixture f;
    juce::Component window, padComponent;
};

TEST_F (PadContextMenuDisplay, ThePopupOpensCentredOnThePadWhereThereIsRoom)
{
    for (const bool padAtTop : { true, false })
    {
        padComponent.setTopLeftPosition (padAtTop ? 260 : 400, padAtTop ? 10 : 720);
        ASSERT_TRUE (activate());
        f.menu.open (4, &padComponent);
        auto* popup = findMenuWindow();
        ASSERT_NE (popup, nullptr);

        const auto pad = padComponent.getScreenBounds();
        const auto menu = popup->getScreenBounds();
        EXPECT_NEAR (menu.getCentreX(), pad.getCentreX(), 3) << menu.toString() << " / " << pad.toString();
        if (padAtTop)
            EXPECT_GE (menu.getY(), pad.getBottom() - 2) << "below the pad " << menu.toString();
        else
            EXPECT_LE (menu.getBottom(), pad.getY() + 2) << "above the pad " << menu.toString();

        dismissMenus();
    }
    EXPECT_TRUE (f.actions.calls.isEmpty()) << "dismissing chooses nothing";
}

TEST_F (PadContextMenuDisplay, AResultAfterTheMenuObjectIsGoneIsDropped)
{
    auto menu = std::make_unique<PadContextMenu> (f.pads, f.actions);
    ASSERT_TRUE (activate());
    menu->open (4, &padComponent);
    ASSERT_NE (findMenuWindow(), nullptr);
    menu.reset();
    dismissMenus();
    EXPECT_TRUE (f.actions.calls.isEmpty());
}
} // namespace
