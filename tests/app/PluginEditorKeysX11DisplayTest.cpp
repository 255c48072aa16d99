#include "PluginEditorKeysTestSupport.h"
#include "PluginEditorTestSupport.h"

#include "support/MessagePump.h"
#include "ui/face/FaceplateComponent.h"
#include "ui/face/KeyboardStateSource.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

// The standalone's editor in a real window on the virtual display of the tulo_x11_display_tests
// entry, with keys pressed on the X server.
namespace
{
using tulo::test::EditorFixture;
using tulo::test::PressCount;
using tulo::test::RecordingPads;
using tulo::test::WrapperKindScope;

bool run (const juce::StringArray& command)
{
    juce::ChildProcess process;
    if (! process.start (command, 0))
        return false;
    process.waitForProcessToFinish (10000);
    return process.getExitCode() == 0;
}

juce::String windowId (juce::Component& window)
{
    return juce::String (static_cast<juce::int64> (reinterpret_cast<juce::pointer_sized_int> (window.getPeer()->getNativeHandle())));
}

TEST (PluginEditorKeysX11Display, TheStandaloneEditorPlaysThePadKeysAndCapsLockOnlyWhileFocused)
{
    if (std::getenv ("TULO_X11_TEST_DISPLAY") == nullptr)
        GTEST_SKIP() << "needs the virtual display of the tulo_x11_display_tests entry (TULO_X11_TEST_DISPLAY unset)";
    x11keyboard::Keymap keys {};
    if (! x11keyboard::readKeymap (keys))
        GTEST_SKIP() << "no X display can be opened";
    ASSERT_EQ (setKeyboardStateSource (nullptr), nullptr) << "the system's keyboard is the one in use";

    WrapperKindScope standalone (juce::AudioProcessor::wrapperType_Standalone);
    EditorFixture f (false);
    auto& editor = *f.editor;
    auto& face = *f.view().getFaceplate();
    RecordingPads pads (face.getBottom().getPadGrid());
    PressCount songSegment (face.getTop().getProgramming().getSongSegmentButton());

    editor.setTopLeftPosition (40, 40);
    editor.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    editor.setVisible (true);
    const auto ours = windowId (editor);
    ASSERT_TRUE (tulo::test::pumpUntil ([&]
                                        { return run ({ "xdotool", "windowfocus", "--sync", ours }); },
                                        5000));
    ASSERT_TRUE (tulo::test::pumpUntil ([&]
                                        { return keyboardStateSource().hasKeyboardFocus(); },
                                        2000));
    editor.grabKeyboardFocus();
    tulo::test::pumpFor (100);

    // Z held for a while plays pad 1 once, whatever the server repeats; its key-up lets go.
    ASSERT_TRUE (run ({ "xdotool", "keydown", "z" })) << "xdotool is needed (scripts/packages.txt)";
    EXPECT_TRUE (tulo::test::pumpUntil ([&]
                                        { return ! pads.events.empty(); },
                                        2000));
    tulo::test::pumpFor (700);
    EXPECT_EQ (pads.events, (std::vector<std::string> { "press 0" }));
    run ({ "xdotool", "keyup", "z" });
    EXPECT_TRUE (tulo::test::pumpUntil ([&]
                                        { return pads.events.size() == 2; },
                                        2000));
    EXPECT_EQ (pads.events, (std::vector<std::string> { "press 0", "release 0" }));

    // Caps Lock held past the button's 100 ms press presses Song/Segment on its down and again
    // on its up; a second round turns the lock off as it was.
    for (int round = 1; round <= 2; ++round)
    {
        run ({ "xdotool", "keydown", "Caps_Lock" });
        EXPECT_TRUE (tulo::test::pumpUntil ([&]
                                            { return songSegment.presses == 2 * round - 1; },
                                            2000));
        tulo::test::pumpFor (250);
        run ({ "xdotool", "keyup", "Caps_Lock" });
        EXPECT_TRUE (tulo::test::pumpUntil ([&]
                                            { return songSegment.presses == 2 * round; },
                                            2000));
        tulo::test::pumpFor (250);
    }
    EXPECT_EQ (songSegment.releases, 4);

    // Another program's window has the focus: nothing acts.
    juce::ChildProcess other;
    ASSERT_TRUE (other.start (juce::StringArray { "xmessage", "-title", "tulo-editor-keys-other", "another program" }, 0));
    juce::ChildProcess search;
    ASSERT_TRUE (search.start (juce::StringArray { "xdotool", "search", "--sync", "--name", "tulo-editor-keys-other" }));
    const auto theirs = search.readAllProcessOutput().trim().upToFirstOccurrenceOf ("\n", false, false);
    ASSERT_TRUE (theirs.isNotEmpty());
    ASSERT_TRUE (run ({ "xdotool", "windowfocus", "--sync", theirs }));
    EXPECT_TRUE (tulo::test::pumpUntil ([&]
                                        { return ! keyboardStateSource().hasKeyboardFocus(); },
                                        2000));
    for (const auto* key : { "z", "Caps_Lock", "Caps_Lock", "Shift_R" })
    {
        run ({ "xdotool", "keydown", key });
        tulo::test::pumpFor (150);
        run ({ "xdotool", "keyup", key });
        tulo::test::pumpFor (150);
    }
    EXPECT_EQ (pads.events.size(), 2u);
    EXPECT_EQ (songSegment.presses, 4);
    EXPECT_FALSE (face.getBottom().getTapRepeatButton().isPressed());

    other.kill();
    editor.removeFromDesktop();
}
} // namespace
