#include "app/StandaloneMenuBar.h"

#include "MachineWindowFixture.h"
#include "support/MessagePump.h"
#include "support/XSession.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <cstdlib>

// The standalone window's menu bar clicked through the X server, on the virtual display of the
// tulo_x11_display_tests entry, with the ConfigureNotify a window manager sends for a click
// (openbox sends one for every click that raises a window).
namespace
{
using tulo::test::pumpFor;
using tulo::test::pumpUntil;
using tulo::test::runXTool;

bool menuOpen()
{
    return juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0;
}

/** What a window manager tells the window after a click: where it is, as a synthetic event. */
void sendConfigureNotify (juce::Component& window)
{
    auto* display = XOpenDisplay (nullptr);
    ASSERT_NE (display, nullptr);
    const auto id = static_cast<::Window> (reinterpret_cast<juce::pointer_sized_int> (window.getPeer()->getNativeHandle()));
    const auto bounds = window.getScreenBounds();
    XEvent event {};
    event.xconfigure.type = ConfigureNotify;
    event.xconfigure.display = display;
    event.xconfigure.event = id;
    event.xconfigure.window = id;
    event.xconfigure.x = bounds.getX();
    event.xconfigure.y = bounds.getY();
    event.xconfigure.width = bounds.getWidth();
    event.xconfigure.height = bounds.getHeight();
    event.xconfigure.above = None;
    event.xconfigure.override_redirect = False;
    XSendEvent (display, id, False, StructureNotifyMask, &event);
    XCloseDisplay (display);
}

bool click (juce::Point<int> screen)
{
    return runXTool ({ "xdotool", "mousemove", juce::String (screen.x), juce::String (screen.y), "click", "1" });
}

TEST (StandaloneMenuBarX11Display, AClickedMenuOutlivesTheWindowManagersReplyAndStillClosesForTheUser)
{
    if (std::getenv ("TULO_X11_TEST_DISPLAY") == nullptr)
        GTEST_SKIP() << "needs the virtual display of the tulo_x11_display_tests entry (TULO_X11_TEST_DISPLAY unset)";

    enum class Then
    {
        nothing,
        fileAgain,
        face
    };
    struct Case
    {
        const char* name;
        Then then;
        bool stillOpen;
    };
    for (const auto& c : { Case { "a click on File", Then::nothing, true },
                           Case { "File clicked twice", Then::fileAgain, false },
                           Case { "File, then a click on the face", Then::face, false } })
    {
        SCOPED_TRACE (c.name);
        tulo::test::MachineWindow w;
        w.f.p().getSettingsStore().set (tulo::ids::helpIntroSeen, true);
        auto& window = *w.f.window;
        window.addToDesktop();
        window.setVisible (true);
        ASSERT_TRUE (pumpUntil ([&]
                                { return runXTool ({ "xdotool", "windowfocus", "--sync", tulo::test::xWindowId (window) }); },
                                5000))
            << "xdotool is needed (scripts/packages.txt)";
        ASSERT_TRUE (pumpUntil ([&]
                                { return window.getPeer()->isFocused(); },
                                5000));
        pumpFor (200);
        auto* bar = dynamic_cast<StandaloneMenuBar*> (window.getMenuBarComponent());
        ASSERT_NE (bar, nullptr);
        ASSERT_GT (bar->getNumChildComponents(), 0);
        const auto file = bar->localPointToGlobal (bar->getChildComponent (0)->getBounds().getCentre());
        // Where nothing on the face answers a click: the corner beside the menu bar.
        const auto face = window.localPointToGlobal (juce::Point<int> (window.getWidth() - 24, bar->getBottom() + 16));

        // The message thread waits while the tool runs: the clicks and the reply are read in
        // the order the server gave them, the reply after the menu has opened.
        ASSERT_TRUE (click (file));
        if (c.then != Then::nothing)
        {
            ASSERT_TRUE (click (c.then == Then::fileAgain ? file : face));
        }
        sendConfigureNotify (window);
        pumpFor (static_cast<int> (StandaloneMenuBar::reopenWithinMs) + 400);
        EXPECT_EQ (menuOpen(), c.stillOpen);

        juce::PopupMenu::dismissAllActiveMenus();
        pumpUntil ([]
                   { return ! menuOpen(); });
        window.removeFromDesktop();
    }
}
} // namespace
