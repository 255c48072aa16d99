#include "ui/face/KeyboardHook.h"
#include "ui/face/KeyboardStateSource.h"
#include "ui/face/PhysicalKeys.h"

#include "support/MessagePump.h"
#include "support/XSession.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <utility>
#include <vector>

// These tests switch the X server's keyboard layout and press keys on it, so they run only on
// the virtual display that their ctest entry starts (which sets TULO_X11_TEST_DISPLAY), never
// on a desktop that happens to be there.
namespace
{
juce::String skipReason()
{
    if (std::getenv ("TULO_X11_TEST_DISPLAY") == nullptr)
        return "needs the virtual display of the tulo_x11_display_tests entry (TULO_X11_TEST_DISPLAY unset)";
    x11keyboard::Keymap keys {};
    if (! x11keyboard::readKeymap (keys))
        return "no X display can be opened";
    return {};
}

using tulo::test::runXTool;

class PhysicalKeysX11Display : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (const auto reason = skipReason(); reason.isNotEmpty())
            GTEST_SKIP() << reason;
    }

    void TearDown() override
    {
        if (skipReason().isEmpty())
            runXTool ({ "setxkbmap", "us" });
    }

    void useLayout (const char* name) { ASSERT_TRUE (runXTool ({ "setxkbmap", name })) << "setxkbmap " << name; }
};

struct LayoutCase
{
    PhysicalKey key;
    int keySym;
    const char* caption; // UTF-8
};

void expectLayout (const std::vector<LayoutCase>& cases)
{
    for (const auto& c : cases)
    {
        EXPECT_EQ (padKeyCode (keyNumber (c.key)), c.keySym) << "key " << keyNumber (c.key);
        EXPECT_EQ (physicalKeyCaption (keyNumber (c.key)), juce::String::fromUTF8 (c.caption)) << "key " << keyNumber (c.key);
    }
}
} // namespace

TEST_F (PhysicalKeysX11Display, UsLayoutNamesTheKeysAfterTheirPositions)
{
    useLayout ("us");
    expectLayout ({
        { PhysicalKey::z, 'z', "Z" },
        { PhysicalKey::m, 'm', "M" },
        { PhysicalKey::comma, ',', "," },
        { PhysicalKey::slash, '/', "/" },
        { PhysicalKey::q, 'q', "Q" },
        { PhysicalKey::a, 'a', "A" },
        { PhysicalKey::semicolon, ';', ";" },
        { PhysicalKey::digit1, '1', "1" },
        { PhysicalKey::digit0, '0', "0" },
        { PhysicalKey::equals, '=', "=" },
        { PhysicalKey::space, 0x20, "Space" },
        { PhysicalKey::enter, 0xff0d, "Enter" },
        { PhysicalKey::escape, 0xff1b, "Esc" },
        { PhysicalKey::tab, 0xff09, "Tab" },
        { PhysicalKey::backspace, 0xff08, "Backspace" },
        { PhysicalKey::capsLock, 0xffe5, "" },
        { PhysicalKey::left, 0xff51, "\xe2\x86\x90" },
        { PhysicalKey::down, 0xff54, "\xe2\x86\x93" },
        { PhysicalKey::numpad7, 0xffb7, "7" },
        { PhysicalKey::leftAlt, 0xffe9, "Alt" },
        { PhysicalKey::rightAlt, 0xffea, "Alt" },
        { PhysicalKey::leftShift, 0xffe1, "" },
        { PhysicalKey::none, 0, "" },
    });
    EXPECT_FALSE (layoutHasAltGr());
}

TEST_F (PhysicalKeysX11Display, FrenchLayoutKeepsThePositionsAndShowsItsOwnLetters)
{
    useLayout ("fr");
    expectLayout ({
        { PhysicalKey::z, 'w', "W" },
        { PhysicalKey::x, 'x', "X" },
        { PhysicalKey::m, ',', "," },
        { PhysicalKey::comma, ';', ";" },
        { PhysicalKey::slash, '!', "!" },
        { PhysicalKey::q, 'a', "A" },
        { PhysicalKey::w, 'z', "Z" },
        { PhysicalKey::a, 'q', "Q" },
        { PhysicalKey::semicolon, 'm', "M" },
        { PhysicalKey::digit1, '&', "&" },
        { PhysicalKey::digit2, 0xe9, "\xc3\x89" }, // é, upper-cased
        { PhysicalKey::digit0, 0xe0, "\xc3\x80" }, // à
        { PhysicalKey::minus, ')', ")" },
        { PhysicalKey::space, 0x20, "Space" },
        { PhysicalKey::rightAlt, 0xffea, "AltGr" },
    });
    EXPECT_TRUE (layoutHasAltGr());
}

TEST_F (PhysicalKeysX11Display, AKeyHeldOnTheServerIsDownUntilReleased)
{
    useLayout ("us");
    const int z = keyNumber (PhysicalKey::z);
    ASSERT_FALSE (isPhysicalKeyDown (z));

    ASSERT_TRUE (runXTool ({ "xdotool", "keydown", "z" })) << "xdotool is needed (scripts/packages.txt)";
    EXPECT_TRUE (tulo::test::pumpUntil ([&]
                                        { return isPhysicalKeyDown (z); },
                                        2000));
    EXPECT_FALSE (isPhysicalKeyDown (keyNumber (PhysicalKey::x)));

    ASSERT_TRUE (runXTool ({ "xdotool", "keyup", "z" }));
    EXPECT_TRUE (tulo::test::pumpUntil ([&]
                                        { return ! isPhysicalKeyDown (z); },
                                        2000));
}

TEST_F (PhysicalKeysX11Display, TheHookReportsTheServersHookKeysWhileFocused)
{
    // The keys are the server's; only the focus is the test's.
    class FocusedServerKeyboard final : public KeyboardStateSource
    {
    public:
        bool readKeymap (x11keyboard::Keymap& keys) override { return x11keyboard::readKeymap (keys); }
        bool hasKeyboardFocus() override { return focused; }
        bool takeKeyChanges (std::vector<x11keyboard::KeyChange>& changes) override
        {
            const auto first = changes.size();
            if (! x11keyboard::takeKeyChanges ({}, changes))
                return false;
            for (auto i = first; i < changes.size(); ++i)
                changes[i].focused = focused;
            return true;
        }
        void stopKeyChanges() override { x11keyboard::stopKeyChanges(); }
        bool focused = true;
    } keyboard;
    auto* previous = setKeyboardStateSource (&keyboard);

    std::vector<std::pair<int, bool>> events;
    int owner = 0;
    installKeyboardHook (&owner, [&] (int key, bool isDown)
                         { events.emplace_back (key, isDown); });

    // Twice, so the lock ends as it began.
    for (size_t press = 0; press < 2; ++press)
    {
        // Caps Lock is told as one tap, once it comes up.
        runXTool ({ "xdotool", "keydown", "Caps_Lock" });
        tulo::test::pumpFor (100);
        EXPECT_EQ (events.size(), 2 * press);
        runXTool ({ "xdotool", "keyup", "Caps_Lock" });
        EXPECT_TRUE (tulo::test::pumpUntil ([&]
                                            { return events.size() == 2 * press + 2; },
                                            2000));
    }

    keyboard.focused = false;
    runXTool ({ "xdotool", "keydown", "Shift_L" });
    tulo::test::pumpFor (100);
    runXTool ({ "xdotool", "keyup", "Shift_L" });
    tulo::test::pumpFor (100);

    removeKeyboardHook (&owner);
    setKeyboardStateSource (previous);

    const int capsLock = keyNumber (PhysicalKey::capsLock);
    const std::vector<std::pair<int, bool>> expected { { capsLock, true }, { capsLock, false }, { capsLock, true }, { capsLock, false } };
    EXPECT_EQ (events, expected);
}

TEST_F (PhysicalKeysX11Display, OnlyAWindowOfThisProcessHoldingTheFocusCounts)
{
    ASSERT_EQ (setKeyboardStateSource (nullptr), nullptr) << "the system's keyboard is the one in use";
    auto& system = keyboardStateSource();

    juce::Component window;
    window.setBounds (50, 50, 300, 200);
    window.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    window.setVisible (true);
    auto* peer = window.getPeer();
    ASSERT_NE (peer, nullptr);
    const auto ours = juce::String (static_cast<juce::int64> (reinterpret_cast<juce::pointer_sized_int> (peer->getNativeHandle())));

    // The server maps the window a little later; until then it cannot take the focus.
    ASSERT_TRUE (tulo::test::pumpUntil ([&]
                                        { return runXTool (juce::StringArray { "xdotool", "windowfocus", "--sync", ours }); },
                                        5000));
    EXPECT_TRUE (tulo::test::pumpUntil ([&]
                                        { return system.hasKeyboardFocus(); },
                                        2000));

    // Another program's window takes the focus.
    tulo::test::OtherProgramWindow other;
    ASSERT_TRUE (tulo::test::focusAnotherProgram (other, "tulo-keys-other"));
    EXPECT_TRUE (tulo::test::pumpUntil ([&]
                                        { return ! system.hasKeyboardFocus(); },
                                        2000));

    // Back to ours.
    ASSERT_TRUE (runXTool (juce::StringArray { "xdotool", "windowfocus", "--sync", ours }));
    EXPECT_TRUE (tulo::test::pumpUntil ([&]
                                        { return system.hasKeyboardFocus(); },
                                        2000));

    // A second window of ours closes while it has the focus, and another program takes it: the
    // framework hears no loss of focus from a window that is gone, and the keys are not ours.
    {
        juce::Component dialog;
        dialog.setBounds (400, 50, 200, 150);
        dialog.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        dialog.setVisible (true);
        const auto dialogId = tulo::test::xWindowId (dialog);
        ASSERT_TRUE (tulo::test::pumpUntil ([&]
                                            { return runXTool (juce::StringArray { "xdotool", "windowfocus", "--sync", dialogId }); },
                                            5000));
        EXPECT_TRUE (tulo::test::pumpUntil ([&]
                                            { return juce::Process::isForegroundProcess() && system.hasKeyboardFocus(); },
                                            2000));
        dialog.removeFromDesktop();
    }
    tulo::test::OtherProgramWindow next;
    ASSERT_TRUE (tulo::test::focusAnotherProgram (next, "tulo-keys-next"));
    tulo::test::pumpFor (200);
    EXPECT_FALSE (system.hasKeyboardFocus()) << "the main window stands but has lost the focus";

    next.process.kill();
    other.process.kill();
    window.removeFromDesktop();
}
