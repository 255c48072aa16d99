#include "PluginEditorTestSupport.h"

#include "support/MessagePump.h"

#include <gtest/gtest.h>

namespace
{
using tulo::test::EditorFixture;

/** The editor in a window of its own, focused. */
struct OnScreenEditor : EditorFixture
{
    bool show()
    {
        editor->addToDesktop (juce::ComponentPeer::windowIsTemporary);
        editor->setVisible (true);
        const auto focused = tulo::test::pumpUntil ([this]
                                                    {
                                                        editor->getPeer()->grabFocus();
                                                        return editor->getPeer()->isFocused(); });
        tulo::test::pumpFor (200); // the window's own focus events settle first
        return focused;
    }

    bool focus (juce::Component& component)
    {
        return tulo::test::pumpUntil ([&component]
                                      {
                                          component.grabKeyboardFocus();
                                          return component.hasKeyboardFocus (false); });
    }

    ~OnScreenEditor()
    {
        if (editor != nullptr)
            editor->removeFromDesktop();
    }
};

TEST (PluginEditorOnScreen, EscapeOnTheStorePanelReturnsFocusToItsOpenerOrTheMachine)
{
    if (! EditorFixture::hasDisplay())
        GTEST_SKIP() << "needs a display (runs under Xvfb)";
    OnScreenEditor f;
    ASSERT_TRUE (f.show());
    auto& storeButton = f.view().getHeader().getStoreButton();
    auto& panel = f.editor->getStorePanel();

    ASSERT_TRUE (f.focus (storeButton));
    storeButton.triggerClick();
    ASSERT_TRUE (tulo::test::pumpUntil ([&panel]
                                        { return panel.isVisible(); }));
    EXPECT_TRUE (panel.getCloseButton().hasKeyboardFocus (false));
    EXPECT_TRUE (panel.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (panel.isVisible());
    EXPECT_TRUE (storeButton.hasKeyboardFocus (false));

    // Opened from the menu, with no component behind it: the machine view takes focus.
    f.editor->openStore (1, nullptr);
    EXPECT_TRUE (panel.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_TRUE (f.view().hasKeyboardFocus (false));
}

TEST (PluginEditorOnScreen, NewsTakesFocusToCloseAndGivesItBackToTheMachine)
{
    if (! EditorFixture::hasDisplay())
        GTEST_SKIP() << "needs a display (runs under Xvfb)";
    OnScreenEditor f;
    ASSERT_TRUE (f.show());
    f.editor->showNews();
    auto* overlay = f.editor->getNewsOverlay();
    EXPECT_TRUE (overlay->getCloseButton().hasKeyboardFocus (false));
    overlay->getCloseButton().triggerClick();
    ASSERT_TRUE (tulo::test::pumpUntil ([overlay]
                                        { return ! overlay->isVisible(); }));
    EXPECT_TRUE (f.view().hasKeyboardFocus (false));
}

TEST (PluginEditorOnScreen, TheHeaderMenuPopsUpAndADismissalCallsNothing)
{
    if (! EditorFixture::hasDisplay())
        GTEST_SKIP() << "needs a display (runs under Xvfb)";
    OnScreenEditor f;
    ASSERT_TRUE (f.show());

    struct Counter : AppMenuBarModel::Listener
    {
        int calls = 0;
        void newsRequested() override { ++calls; }
        void storeRequested() override { ++calls; }
        void aboutRequested() override { ++calls; }
    } counter;

    auto& menuButton = f.view().getHeader().getMenuButton();
    for (int round = 0; round < 2; ++round)
    {
        menuButton.triggerClick();
        ASSERT_TRUE (tulo::test::pumpUntil ([]
                                            { return juce::PopupMenu::getNumActivePopups() > 0; }));
        auto* model = f.editor->getMenuModel();
        ASSERT_NE (model, nullptr);
        model->addListener (&counter);
        juce::PopupMenu::dismissAllActiveMenus();
        ASSERT_TRUE (tulo::test::pumpUntil ([]
                                            { return juce::PopupMenu::getNumActivePopups() == 0; }));
        tulo::test::pumpFor (50);
        model->removeListener (&counter);
        EXPECT_EQ (model, &f.editor->getOrCreateMenuModel());
    }
    EXPECT_EQ (counter.calls, 0);
}
} // namespace
