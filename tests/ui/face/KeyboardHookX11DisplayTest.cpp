#include "ui/face/KeyboardHook.h"
#include "ui/face/KeyboardStateSource.h"
#include "ui/face/PhysicalKeys.h"

#include "support/MessagePump.h"
#include "support/ServerKeyboard.h"
#include "support/XSession.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <functional>
#include <utility>
#include <vector>

// The hook on the system's keyboard, against the X server of the tulo_x11_display_tests entry:
// a window of ours holds the focus, and keys go down and up on the server through XTest while
// the message thread is busy, as a program's is while it loads, lays out or draws.
namespace
{
using KeyEvents = std::vector<std::pair<int, bool>>;
using tulo::test::runXTool;

constexpr PhysicalKey everyHookKey[] { PhysicalKey::enter, PhysicalKey::numpadEnter, PhysicalKey::capsLock, PhysicalKey::leftAlt,
                                       PhysicalKey::rightAlt, PhysicalKey::leftShift, PhysicalKey::rightShift };

int keyCodeOf (PhysicalKey key) { return nativeKeyCodeForPhysicalKey (keyNumber (key)); }

class KeyboardHookX11Display : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (std::getenv ("TULO_X11_TEST_DISPLAY") == nullptr)
            GTEST_SKIP() << "needs the virtual display of the tulo_x11_display_tests entry (TULO_X11_TEST_DISPLAY unset)";
        if (! keys.isAvailable())
            GTEST_SKIP() << "no X display with XTest can be opened";
        ASSERT_EQ (setKeyboardStateSource (nullptr), nullptr) << "the system's keyboard is the one in use";
        ASSERT_TRUE (x11keyboard::setCapsLock (false));

        window.setBounds (50, 50, 300, 200);
        window.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        window.setVisible (true);
        focusOurWindow();
        installKeyboardHook (this, [this] (int key, bool isDown)
                             { events.emplace_back (key, isDown); });
        installed = true;
    }

    void TearDown() override
    {
        if (installed)
            removeKeyboardHook (this);
        for (const auto key : everyHookKey)
            keys.set (keyCodeOf (key), false);
        if (keys.isAvailable())
            x11keyboard::setCapsLock (false);
        window.removeFromDesktop();
    }

    void focusOurWindow()
    {
        // The server maps the window a little later; until then it cannot take the focus.
        const auto ours = tulo::test::xWindowId (window);
        ASSERT_TRUE (tulo::test::pumpUntil ([&]
                                            { return runXTool ({ "xdotool", "windowfocus", "--sync", ours }); },
                                            5000));
        ASSERT_TRUE (tulo::test::pumpUntil ([]
                                            { return keyboardStateSource().hasKeyboardFocus(); },
                                            2000));
    }

    /** The message thread does the work and then nothing else until busyMs have passed since it
        began: no message, timer or event of the display is handled meanwhile. */
    static void busyFor (int busyMs, const std::function<void()>& work)
    {
        const auto end = juce::Time::getMillisecondCounterHiRes() + busyMs;
        work();
        while (juce::Time::getMillisecondCounterHiRes() < end)
            juce::Thread::sleep (1);
    }

    /** A tap of Left Shift with the message thread free, once everything before it has come:
        whatever the hook reported more for the keys before would have come before it. */
    void tapTheLastKey (KeyEvents& expected)
    {
        const int key = keyNumber (PhysicalKey::leftShift);
        expected.insert (expected.end(), { { key, true }, { key, false } });
        keys.tap (keyCodeOf (PhysicalKey::leftShift), 20);
        EXPECT_TRUE (tulo::test::pumpUntil ([&]
                                            { return events.size() >= expected.size(); },
                                            5000));
    }

    tulo::test::ServerKeyboard keys;
    juce::Component window;
    KeyEvents events;
    bool installed = false;
};
} // namespace

TEST_F (KeyboardHookX11Display, EveryHookKeyTappedWhileTheMessageThreadIsBusyIsSeenOnceDownAndOnceUp)
{
    KeyEvents expected;
    for (const int heldMs : { 20, 60 })
        for (const auto key : everyHookKey)
        {
            SCOPED_TRACE (juce::String (keyNumber (key)) + " held " + juce::String (heldMs) + " ms");
            busyFor (100, [&]
                     { keys.tap (keyCodeOf (key), heldMs); });
            expected.insert (expected.end(), { { keyNumber (key), true }, { keyNumber (key), false } });
            ASSERT_TRUE (tulo::test::pumpUntil ([&]
                                                { return events.size() >= expected.size(); },
                                                5000));
        }
    tapTheLastKey (expected);

    EXPECT_EQ (events, expected);
    bool locked = true;
    ASSERT_TRUE (x11keyboard::readCapsLock (locked));
    EXPECT_FALSE (locked) << "two taps of Caps Lock leave its lock as it was";
}

TEST_F (KeyboardHookX11Display, TwoHookKeysHeldTogetherAreEachSeenDownAndUpInTheirOrder)
{
    // Both Shift keys, then both Alt keys: the second of a pair changes no modifier of the
    // keyboard's state, the key's own event still counts.
    const std::pair<PhysicalKey, PhysicalKey> pairs[] { { PhysicalKey::leftShift, PhysicalKey::rightShift },
                                                        { PhysicalKey::rightAlt, PhysicalKey::leftAlt } };
    KeyEvents expected;
    for (const auto& [first, second] : pairs)
    {
        busyFor (100, [&]
                 {
                     keys.set (keyCodeOf (first), true);
                     keys.set (keyCodeOf (second), true);
                     keys.set (keyCodeOf (first), false);
                     keys.set (keyCodeOf (second), false); });
        // Left Shift is told as one tap when it comes up; the others as they change.
        if (first == PhysicalKey::leftShift)
            expected.insert (expected.end(), { { keyNumber (second), true }, { keyNumber (first), true }, { keyNumber (first), false }, { keyNumber (second), false } });
        else
            expected.insert (expected.end(), { { keyNumber (first), true }, { keyNumber (second), true }, { keyNumber (first), false }, { keyNumber (second), false } });
    }
    tapTheLastKey (expected);

    EXPECT_EQ (events, expected);
}

TEST_F (KeyboardHookX11Display, LosingTheFocusReleasesEveryKeyReportedDown)
{
    keys.set (keyCodeOf (PhysicalKey::rightShift), true);
    keys.set (keyCodeOf (PhysicalKey::leftAlt), true);
    KeyEvents expected { { keyNumber (PhysicalKey::rightShift), true }, { keyNumber (PhysicalKey::leftAlt), true } };
    ASSERT_TRUE (tulo::test::pumpUntil ([&]
                                        { return events.size() == 2; },
                                        5000));

    tulo::test::OtherProgramWindow other;
    ASSERT_TRUE (tulo::test::focusAnotherProgram (other, "tulo-hook-focus-other"));
    // In the hook's order of keys.
    expected.insert (expected.end(), { { keyNumber (PhysicalKey::leftAlt), false }, { keyNumber (PhysicalKey::rightShift), false } });
    EXPECT_TRUE (tulo::test::pumpUntil ([&]
                                        { return events.size() >= expected.size(); },
                                        5000));

    // Let go in the other program, then back to ours: nothing more.
    keys.set (keyCodeOf (PhysicalKey::rightShift), false);
    keys.set (keyCodeOf (PhysicalKey::leftAlt), false);
    focusOurWindow();
    tapTheLastKey (expected);

    EXPECT_EQ (events, expected);
    other.process.kill();
}

TEST_F (KeyboardHookX11Display, KeysTypedIntoAnotherProgramStayItsOwnThoughTheFocusIsBackBeforeTheyAreRead)
{
    // All of it while the message thread is busy: by the time the hook reads the keys, the
    // focus is ours again, but it was not when they were typed.
    tulo::test::OtherProgramWindow other;
    busyFor (100, [&]
             {
                 ASSERT_TRUE (tulo::test::focusAnotherProgram (other, "tulo-hook-busy-other"));
                 for (const auto key : { PhysicalKey::rightShift, PhysicalKey::enter, PhysicalKey::rightAlt })
                     keys.tap (keyCodeOf (key), 20);
                 ASSERT_TRUE (runXTool ({ "xdotool", "windowfocus", "--sync", tulo::test::xWindowId (window) })); });
    // The focus came back with Right Alt held in the other program: its release is not ours either.
    busyFor (100, [&]
             {
                 ASSERT_TRUE (runXTool ({ "xdotool", "windowfocus", "--sync", other.windowId }));
                 keys.set (keyCodeOf (PhysicalKey::rightAlt), true);
                 ASSERT_TRUE (runXTool ({ "xdotool", "windowfocus", "--sync", tulo::test::xWindowId (window) }));
                 keys.set (keyCodeOf (PhysicalKey::rightAlt), false); });

    KeyEvents expected;
    tapTheLastKey (expected);
    EXPECT_EQ (events, expected);
    other.process.kill();
}

TEST_F (KeyboardHookX11Display, InsideAnotherProgramsWindowTheKeysCountWhileThatWindowHasTheFocus)
{
    // A plug-in's editor as a host holds it: our window inside another program's, whose window
    // the server gives the focus.
    tulo::test::OtherProgramWindow host;
    ASSERT_TRUE (tulo::test::focusAnotherProgram (host, "tulo-hook-host"));
    ASSERT_TRUE (runXTool ({ "xdotool", "windowreparent", tulo::test::xWindowId (window), host.windowId }));
    ASSERT_TRUE (runXTool ({ "xdotool", "windowfocus", "--sync", host.windowId }));
    ASSERT_TRUE (tulo::test::pumpUntil ([]
                                        { return keyboardStateSource().hasKeyboardFocus(); },
                                        2000));

    const int rightShift = keyNumber (PhysicalKey::rightShift);
    KeyEvents expected { { rightShift, true }, { rightShift, false } };
    busyFor (100, [&]
             { keys.tap (keyCodeOf (PhysicalKey::rightShift), 20); });
    EXPECT_TRUE (tulo::test::pumpUntil ([&]
                                        { return events.size() >= expected.size(); },
                                        5000));

    // A third program takes the focus: the host's window no longer holds it.
    tulo::test::OtherProgramWindow other;
    ASSERT_TRUE (tulo::test::focusAnotherProgram (other, "tulo-hook-host-other"));
    busyFor (100, [&]
             { keys.tap (keyCodeOf (PhysicalKey::rightShift), 20); });
    ASSERT_TRUE (runXTool ({ "xdotool", "windowfocus", "--sync", host.windowId }));
    tapTheLastKey (expected);

    EXPECT_EQ (events, expected);
    window.removeFromDesktop();
    other.process.kill();
    host.process.kill();
}

TEST_F (KeyboardHookX11Display, WhereTheFocusFollowsThePointerAKeyGoesToTheWindowItWasInWhenTheKeyWentDown)
{
    // A second owner in a window of its own beside the first, and the focus left to the pointer
    // (as on a display without a window manager before any click).
    juce::Component other;
    other.setBounds (450, 50, 300, 200);
    other.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    other.setVisible (true);
    KeyEvents first, second;
    const auto windowOf = [] (juce::Component& c)
    { return [&c]
      { return keyboardStateSource().windowOf (c); }; };
    removeKeyboardHook (this);
    installed = false;
    installKeyboardHook (
        &first, [&first] (int key, bool isDown)
        { first.emplace_back (key, isDown); },
        windowOf (window));
    installKeyboardHook (
        &second, [&second] (int key, bool isDown)
        { second.emplace_back (key, isDown); },
        windowOf (other));
    // Mapped once it can take the focus.
    const auto otherId = tulo::test::xWindowId (other);
    ASSERT_TRUE (tulo::test::pumpUntil ([&]
                                        { return runXTool ({ "xdotool", "windowfocus", "--sync", otherId }); },
                                        5000));
    ASSERT_TRUE (runXTool ({ "xdotool", "mousemove", "200", "150" }));
    ASSERT_TRUE (x11keyboard::giveFocusTo (1)); // PointerRoot
    tulo::test::pumpFor (200);

    // Each tap is made with the pointer over one window, which then moves over the other, all
    // before the hook reads anything.
    const int rightShift = keyNumber (PhysicalKey::rightShift), leftShift = keyNumber (PhysicalKey::leftShift);
    busyFor (150, [&]
             {
                 keys.tap (keyCodeOf (PhysicalKey::rightShift), 20);
                 runXTool ({ "xdotool", "mousemove", "600", "150" });
                 keys.tap (keyCodeOf (PhysicalKey::leftShift), 20);
                 runXTool ({ "xdotool", "mousemove", "200", "150" }); });
    EXPECT_TRUE (tulo::test::pumpUntil ([&]
                                        { return first.size() >= 2 && second.size() >= 2; },
                                        5000));
    tulo::test::pumpFor (100);
    EXPECT_EQ (first, (KeyEvents { { rightShift, true }, { rightShift, false } }));
    EXPECT_EQ (second, (KeyEvents { { leftShift, true }, { leftShift, false } }));

    removeKeyboardHook (&first);
    removeKeyboardHook (&second);
    other.removeFromDesktop();
}
