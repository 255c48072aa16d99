/*
 * Tests the settings page inside the machine view: how it opens over the face, how it gives way to
 * other views, and how its rows and entries act on the rest of the machine. Opening and closing
 * are judged by visibility, the page's timer and the active view number in the status snapshot.
 * The mode row is tried while a save is running, when the switch must be refused, and again once
 * the save has ended. The manual and news entries are followed from the page to the hooks
 * installed by the window.
 */
#include "ui/machine/MachineView.h"

#include "project/document/ExportDocumentSupport.h"
#include "ui/face/HeaderComponent.h"
#include "ui/machine/MachineViewTestSupport.h"
#include "ui/plugins/EmbeddedPluginEditorOverlay.h"
#include "ui/plugins/HostedEditorTestSupport.h"
#include "ui/sequencer/DrumGridEditorComponent.h"
#include "ui/settings/SettingsView.h"
#include "ui/settings/SettingsViewTestSupport.h"

#include <gtest/gtest.h>

namespace
{
namespace id = tulo::ids;
using ViewId = MachineView::ViewId;
using MachineViewSettingsView = tulo::test::MachineViewFixture;

// Finds the mode row's combo box by its component id, since other children may carry the same id
// without being a combo box. Returns nullptr when the current content has no such row, so callers
// check before use.
juce::ComboBox* modeBox (tulo::SettingsView& settings)
{
    for (auto* child : settings.getContent().getChildren())
        if (child->getComponentID() == tulo::SettingsView::settingHelpId (id::sp1200Mode))
            if (auto* box = dynamic_cast<juce::ComboBox*> (child))
                return box;
    return nullptr;
}
} // namespace

TEST_F (MachineViewSettingsView, TheHeadersSettingsButtonShowsTheSettingsOverTheFace)
{
    view->setSize (1280, 800);
    auto* settings = view->getSettingsView();
    ASSERT_NE (settings, nullptr);
    EXPECT_FALSE (settings->isVisible());
    EXPECT_EQ (settings->getParentComponent(), view.get());
    // An embedded plug-in editor is open: the settings take its place.
    tulo::test::FakeHostedPlugin plugin;
    auto& overlay = *view->getEmbeddedEditorOverlay();
    ASSERT_TRUE (overlay.open ([&plugin]
                               { return &plugin; },
                               []
                               { return 48000.0; }));

    tulo::test::clickOn (view->getHeader().getSettingsButton());
    EXPECT_TRUE (settings->isVisible());
    // The page runs its tick only while it is showing; the checks further down expect it to stop
    // whenever something else takes over.
    EXPECT_TRUE (settings->isTimerRunning());
    EXPECT_EQ (settings->getTimerInterval(), 125);
    EXPECT_EQ (settings->getBounds(), view->getLocalBounds());
    // In the snapshot 13 stands for the settings and 0, seen at the end of the test, for the plain
    // face.
    EXPECT_EQ (view->makeStatusSnapshot().activeView, 13);
    EXPECT_TRUE (view->isAnyEditorShowing());
    EXPECT_FALSE (overlay.isOpen());
    EXPECT_FALSE (view->getContentContainer().isVisible());
    EXPECT_EQ (settings->getCurrentTab(), tulo::SettingsView::Tab::engine);
    EXPECT_NE (modeBox (*settings), nullptr);

    // Another view closes it and stops its tick; the close box gives the face back.
    ASSERT_TRUE (view->openView (static_cast<int> (ViewId::sequencer), 0, nullptr));
    EXPECT_FALSE (settings->isVisible());
    EXPECT_FALSE (settings->isTimerRunning());
    view->showSettings();
    EXPECT_TRUE (settings->isVisible());
    EXPECT_FALSE (view->getDrumGridEditor()->isVisible());
    settings->mouseDown (tulo::test::settingsMouseEvent (*settings, settings->getCloseBounds().getCentre()));
    EXPECT_FALSE (settings->isVisible());
    EXPECT_TRUE (view->getContentContainer().isVisible());
    EXPECT_EQ (view->makeStatusSnapshot().activeView, 0);
}

namespace
{
struct ModeSwitchFixture : tulo::test::ExportDocumentFixture
{
    ModeSwitchFixture()
    {
        view = std::make_unique<MachineView> (p());
        view->setProjectLcd (&lcd);
        view->setSize (1280, 800);
    }
    // Destroys the view first, while the LCD it was given a pointer to and the base fixture's
    // processor still exist.
    ~ModeSwitchFixture() override { view.reset(); }

    tulo::test::LcdRecorder lcd;
    std::unique_ptr<MachineView> view;
};
} // namespace

TEST (MachineViewSettings, TheModeRowGoesThroughTheMachinesGuardedSwitch)
{
    ModeSwitchFixture f;
    f.setting (id::sp1200Mode, 1);
    f.view->showSettings();
    auto* box = modeBox (*f.view->getSettingsView());
    ASSERT_NE (box, nullptr);
    // Item ids are the mode plus one, because a juce::ComboBox keeps id 0 for "nothing selected":
    // mode 1 is item 2, and mode 2 is item 3.
    EXPECT_EQ (box->getSelectedId(), 2);

    // The save is only begun here. It stays in progress until the message loop is pumped, which is
    // the busy state the first switch has to meet.
    ASSERT_TRUE (f.doc().beginSave (f.root.getChildFile ("quiet.tulo"), false, {}, true).ok);
    // A synchronous notification runs the change handler before the call returns, so the message,
    // the engine's mode and the box can be checked at once.
    box->setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (f.lcd.last().joinIntoString ("|"), "Cannot switch now|Busy - try again");
    EXPECT_EQ (f.engine().getSp1200Mode(), 1);
    // After a refusal the box goes back to the mode still in force, so it never shows one the
    // engine did not take.
    EXPECT_EQ (box->getSelectedId(), 2);
    ASSERT_TRUE (tulo::test::pumpUntil ([&f]
                                        { return ! f.doc().isSaving() && ! f.doc().isSavingQuietly(); }));

    box->setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (f.engine().getSp1200Mode(), 2);
    EXPECT_EQ (box->getSelectedId(), 3);
}

TEST_F (MachineViewSettingsView, TheManualAndNewsEntriesReachTheWindowsHooks)
{
    view->setSize (1280, 800);
    auto& settings = *view->getSettingsView();
    int manuals = 0, news = 0;
    MachineWindowHooks hooks;
    hooks.userManualHook = [&manuals]
    { ++manuals; };
    hooks.newsHook = [&news]
    { ++news; };
    view->setWindowHooks (std::move (hooks));
    ASSERT_TRUE (settings.getHooks().onOpenManual);
    settings.getHooks().onOpenManual();
    EXPECT_EQ (manuals, 1);

    // The news entry exists only while news is available. The hook is set and cleared with that
    // flag, so it has to be looked up again after each change.
    EXPECT_FALSE (settings.getHooks().onShowNews);
    view->setNewsAvailable (true);
    ASSERT_TRUE (settings.getHooks().onShowNews);
    view->showSettings();
    ASSERT_TRUE (settings.isVisible());
    // Showing the news also closes the settings page and stops its timer.
    settings.getHooks().onShowNews();
    EXPECT_EQ (news, 1);
    EXPECT_FALSE (settings.isVisible());
    EXPECT_FALSE (settings.isTimerRunning());
    view->setNewsAvailable (false);
    EXPECT_FALSE (settings.getHooks().onShowNews);
}
