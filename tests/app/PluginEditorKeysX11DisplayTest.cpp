#include "PluginEditorKeysTestSupport.h"
#include "PluginEditorTestSupport.h"

#include "support/MessagePump.h"
#include "support/XSession.h"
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
using tulo::test::runXTool;
using tulo::test::WrapperKindScope;

TEST (PluginEditorKeysX11Display, TheStandaloneEditorPlaysThePadKeysAndCapsLockOnlyWhileFocused)
{
    if (std::getenv ("TULO_X11_TEST_DISPLAY") == nullptr)
        GTEST_SKIP() << "needs the virtual display of the tulo_x11_display_tests entry (TULO_X11_TEST_DISPLAY unset)";
    x11keyboard::Keymap keys {};
    if (! x11keyboard::readKeymap (keys))
        GTEST_SKIP() << "no X display can be opened";
    ASSERT_EQ (setKeyboardStateSource (nullptr), nullptr) << "the system's keyboard is the one in use";

    WrapperKindScope standalone (juce::AudioProcessor::wrapperType_Standalone);
    EditorFixture f;
    auto& editor = *f.editor;
    auto& face = *f.view().getFaceplate();
    RecordingPads pads (face.getBottom().getPadGrid());
    PressCount songSegment (face.getTop().getProgramming().getSongSegmentButton());

    editor.setTopLeftPosition (40, 40);
    editor.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    editor.setVisible (true);
    const auto ours = tulo::test::xWindowId (editor);
    ASSERT_TRUE (tulo::test::pumpUntil ([&]
                                        { return runXTool ({ "xdotool", "windowfocus", "--sync", ours }); },
                                        5000));
    ASSERT_TRUE (tulo::test::pumpUntil ([&]
                                        { return keyboardStateSource().hasKeyboardFocus(); },
                                        2000));
    editor.grabKeyboardFocus();
    tulo::test::pumpFor (100);

    // Z held for a while plays pad 1 once, whatever the server repeats; its key-up lets go.
    ASSERT_TRUE (runXTool ({ "xdotool", "keydown", "z" })) << "xdotool is needed (scripts/packages.txt)";
    EXPECT_TRUE (tulo::test::pumpUntil ([&]
                                        { return ! pads.events.empty(); },
                                        2000));
    tulo::test::pumpFor (700);
    EXPECT_EQ (pads.events, (std::vector<std::string> { "press 0" }));
    runXTool ({ "xdotool", "keyup", "z" });
    EXPECT_TRUE (tulo::test::pumpUntil ([&]
                                        { return pads.events.size() == 2; },
                                        2000));
    EXPECT_EQ (pads.events, (std::vector<std::string> { "press 0", "release 0" }));

    // Caps Lock held past the button's 100 ms press presses Song/Segment on its down and again
    // on its up; a second round turns the lock off as it was.
    for (int round = 1; round <= 2; ++round)
    {
        runXTool ({ "xdotool", "keydown", "Caps_Lock" });
        EXPECT_TRUE (tulo::test::pumpUntil ([&]
                                            { return songSegment.presses == 2 * round - 1; },
                                            2000));
        tulo::test::pumpFor (250);
        runXTool ({ "xdotool", "keyup", "Caps_Lock" });
        EXPECT_TRUE (tulo::test::pumpUntil ([&]
                                            { return songSegment.presses == 2 * round; },
                                            2000));
        tulo::test::pumpFor (250);
    }
    EXPECT_EQ (songSegment.releases, 4);

    // Another program's window has the focus: nothing acts.
    tulo::test::OtherProgramWindow other;
    ASSERT_TRUE (tulo::test::focusAnotherProgram (other, "tulo-editor-keys-other"));
    EXPECT_TRUE (tulo::test::pumpUntil ([&]
                                        { return ! keyboardStateSource().hasKeyboardFocus(); },
                                        2000));
    for (const auto* key : { "z", "Caps_Lock", "Caps_Lock", "Shift_R" })
    {
        runXTool ({ "xdotool", "keydown", key });
        tulo::test::pumpFor (150);
        runXTool ({ "xdotool", "keyup", key });
        tulo::test::pumpFor (150);
    }
    EXPECT_EQ (pads.events.size(), 2u);
    EXPECT_EQ (songSegment.presses, 4);
    EXPECT_FALSE (face.getBottom().getTapRepeatButton().isPressed());

    other.process.kill();
    editor.removeFromDesktop();
}
} // namespace
