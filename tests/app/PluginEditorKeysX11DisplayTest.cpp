#include "MachineWindowFixture.h"
#include "PluginEditorKeysTestSupport.h"
#include "PluginEditorTestSupport.h"

#include "edit/Recorder.h"
#include "processor/SettingsStore.h"
#include "state/Identifiers.h"
#include "state/PadManager.h"
#include "state/SequencerModel.h"
#include "support/MessagePump.h"
#include "support/XSession.h"
#include "ui/face/FaceplateComponent.h"
#include "ui/face/KeyboardStateSource.h"
#include "ui/face/MasterControlComponent.h"
#include "ui/face/PerformanceModeManager.h"
#include "ui/library/LibraryBrowserComponent.h"
#include "ui/machine/MachineView.h"
#include "ui/machine/MachineViewSwitcher.h"
#include "ui/plugins/PluginBrowserComponent.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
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

/** The standalone program's window on the display, held by the X focus, for a user who has
    seen the help intro (over it, Escape would put it away first); the window's own FocusIn is
    handled before the keys come. */
void showWithFocus (tulo::test::MachineWindow& w)
{
    w.f.p().getSettingsStore().set (tulo::ids::helpIntroSeen, true);
    auto& window = *w.f.window;
    window.addToDesktop();
    window.setVisible (true);
    const auto ours = tulo::test::xWindowId (window);
    ASSERT_TRUE (tulo::test::pumpUntil ([&]
                                        { return runXTool ({ "xdotool", "windowfocus", "--sync", ours }); },
                                        5000));
    ASSERT_TRUE (tulo::test::pumpUntil ([&]
                                        { return keyboardStateSource().hasKeyboardFocus() && window.getPeer()->isFocused(); },
                                        5000));
    tulo::test::pumpFor (200);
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

    // Caps Lock as Song/Segment: a tap and an unhurried press each toggle song mode once, and
    // the system's lock ends as it was before the press, on or off.
    auto& songLamp = face.getTop().getProgramming().getSongLamp();
    struct CapsCase
    {
        const char* heldFor;
        bool lockedBefore;
    };
    for (const auto& c : { CapsCase { "0.02", false }, CapsCase { "0.3", false }, CapsCase { "0.02", true }, CapsCase { "0.3", true } })
    {
        SCOPED_TRACE (juce::String (c.heldFor) + (c.lockedBefore ? " locked" : " unlocked"));
        ASSERT_TRUE (x11keyboard::setCapsLock (c.lockedBefore));
        ASSERT_TRUE (tulo::test::pumpUntil ([&]
                                            { bool locked = ! c.lockedBefore;
                                              return x11keyboard::readCapsLock (locked) && locked == c.lockedBefore; },
                                            2000));
        tulo::test::pumpFor (50);
        const auto presses = songSegment.presses;
        const auto wasSongMode = songLamp.isLit();
        ASSERT_TRUE (runXTool ({ "xdotool", "keydown", "Caps_Lock", "sleep", c.heldFor, "keyup", "Caps_Lock" }));
        EXPECT_TRUE (tulo::test::pumpUntil ([&]
                                            { return songSegment.presses == presses + 1; },
                                            2000));
        tulo::test::pumpFor (300);
        EXPECT_EQ (songSegment.presses, presses + 1);
        EXPECT_NE (songLamp.isLit(), wasSongMode);
        bool locked = ! c.lockedBefore;
        ASSERT_TRUE (x11keyboard::readCapsLock (locked));
        EXPECT_EQ (locked, c.lockedBefore);
    }
    EXPECT_EQ (songSegment.releases, songSegment.presses);
    const auto capsPresses = songSegment.presses;

    // In a text field Caps Lock is the ordinary lock key: it locks, and the face hears nothing.
    juce::TextEditor field;
    editor.addAndMakeVisible (field);
    field.setBounds (10, 10, 120, 24);
    ASSERT_TRUE (x11keyboard::setCapsLock (false));
    field.grabKeyboardFocus();
    ASSERT_TRUE (tulo::test::pumpUntil ([&]
                                        { return editor.isKeyboardCapturedElsewhere(); },
                                        2000));
    ASSERT_TRUE (runXTool ({ "xdotool", "keydown", "Caps_Lock", "sleep", "0.05", "keyup", "Caps_Lock" }));
    tulo::test::pumpFor (300);
    EXPECT_EQ (songSegment.presses, capsPresses);
    bool fieldLocked = false;
    ASSERT_TRUE (x11keyboard::readCapsLock (fieldLocked));
    EXPECT_TRUE (fieldLocked);
    editor.removeChildComponent (&field);
    ASSERT_TRUE (x11keyboard::setCapsLock (false));
    editor.grabKeyboardFocus();
    tulo::test::pumpFor (50);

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
    EXPECT_EQ (songSegment.presses, capsPresses);
    EXPECT_FALSE (face.getBottom().getTapRepeatButton().isPressed());

    other.process.kill();
    editor.removeFromDesktop();
}

/** The first text field inside `parent`, at any depth, that `matches`. */
juce::TextEditor* fieldInside (juce::Component& parent, const std::function<bool (juce::TextEditor&)>& matches)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* text = dynamic_cast<juce::TextEditor*> (child); text != nullptr && matches (*text))
            return text;
        if (auto* found = fieldInside (*child, matches))
            return found;
    }
    return nullptr;
}

juce::TextEditor* searchBoxOf (juce::Component& browser)
{
    return fieldInside (browser, [] (juce::TextEditor& text)
                        { return text.getTextToShowWhenEmpty() == "Search..."; });
}

TEST (PluginEditorKeysX11Display, AClickInTheLibrarySearchBoxKeepsTheKeysThatFollowItAfterAnotherProgramHadThem)
{
    if (std::getenv ("TULO_X11_TEST_DISPLAY") == nullptr)
        GTEST_SKIP() << "needs the virtual display of the tulo_x11_display_tests entry (TULO_X11_TEST_DISPLAY unset)";
    x11keyboard::Keymap keys {};
    if (! x11keyboard::readKeymap (keys))
        GTEST_SKIP() << "no X display can be opened";

    WrapperKindScope standalone (juce::AudioProcessor::wrapperType_Standalone);
    EditorFixture f;
    auto& editor = *f.editor;
    auto& face = *f.view().getFaceplate();
    RecordingPads pads (face.getBottom().getPadGrid());

    editor.setTopLeftPosition (40, 40);
    editor.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    editor.setVisible (true);
    const auto ours = tulo::test::xWindowId (editor);
    ASSERT_TRUE (tulo::test::pumpUntil ([&]
                                        { return runXTool ({ "xdotool", "windowfocus", "--sync", ours }); },
                                        5000));
    // The window's own FocusIn is handled before anything else moves the focus.
    tulo::test::pumpFor (200);
    f.view().toggleSampleLibrary();
    ASSERT_TRUE (f.view().getViewSwitcher().isLibraryPanelOpen());
    auto* box = searchBoxOf (*f.view().getLibraryBrowser());
    ASSERT_NE (box, nullptr);
    // The face has the keyboard when the window loses it: that is what the window remembers.
    editor.grabKeyboardFocus();
    ASSERT_TRUE (tulo::test::pumpUntil ([&]
                                        { return editor.hasKeyboardFocus (false); },
                                        2000));

    tulo::test::OtherProgramWindow other;
    ASSERT_TRUE (tulo::test::focusAnotherProgram (other, "tulo-search-box-other"));

    ASSERT_TRUE (tulo::test::pumpUntil ([&]
                                        { return juce::Component::getCurrentlyFocusedComponent() == nullptr; },
                                        2000));
    const auto page = f.view().getMasterControl()->currentPage();

    // A real click, so the window takes the focus from the server as it does for a user; the
    // keys follow as soon as the click has reached the box, through the window's peer.
    const auto centre = box->getScreenBounds().getCentre();
    struct ClickSeen : juce::MouseListener
    {
        void mouseDown (const juce::MouseEvent&) override { seen = true; }
        bool seen = false;
    } click;
    box->addMouseListener (&click, false);
    ASSERT_TRUE (runXTool ({ "xdotool", "mousemove", juce::String (centre.x), juce::String (centre.y), "click", "1" }));
    ASSERT_TRUE (tulo::test::pumpUntil ([&]
                                        { return click.seen; },
                                        2000));
    box->removeMouseListener (&click);
    auto* peer = editor.getPeer();
    ASSERT_NE (peer, nullptr);
    for (const auto character : juce::String ("clap"))
    {
        peer->handleKeyPress (juce::KeyPress (static_cast<int> (character), {}, character));
        // The server's FocusIn and anything else queued are handled between the keys.
        tulo::test::pumpFor (20);
    }
    tulo::test::pumpFor (200);

    EXPECT_EQ (box->getText(), "clap");
    EXPECT_TRUE (box->hasKeyboardFocus (false));
    EXPECT_TRUE (pads.events.empty());
    EXPECT_EQ (f.view().getMasterControl()->currentPage(), page);
    EXPECT_TRUE (keyboardStateSource().hasKeyboardFocus());

    other.process.kill();
    editor.removeFromDesktop();
}
TEST (PluginEditorKeysX11Display, RightAltStartsAndStopsTheRecordingRightAfterTheSampleLibraryClosesEveryWay)
{
    if (std::getenv ("TULO_X11_TEST_DISPLAY") == nullptr)
        GTEST_SKIP() << "needs the virtual display of the tulo_x11_display_tests entry (TULO_X11_TEST_DISPLAY unset)";
    x11keyboard::Keymap keys {};
    if (! x11keyboard::readKeymap (keys))
        GTEST_SKIP() << "no X display can be opened";
    ASSERT_EQ (setKeyboardStateSource (nullptr), nullptr) << "the system's keyboard is the one in use";

    enum class Close
    {
        ctrlL,
        closeButton,
        escape
    };
    for (const auto close : { Close::ctrlL, Close::closeButton, Close::escape })
    {
        SCOPED_TRACE (static_cast<int> (close));
        tulo::test::MachineWindow w;
        ASSERT_NO_FATAL_FAILURE (showWithFocus (w));
        ASSERT_FALSE (w.editor().isIntroShowing());

        ASSERT_TRUE (runXTool ({ "xdotool", "key", "ctrl+l" }));
        ASSERT_TRUE (tulo::test::pumpUntil ([&]
                                            { return w.view().getViewSwitcher().isLibraryPanelOpen(); },
                                            5000));
        tulo::test::pumpFor (100);

        // The close and the first tap in one go, as a user's hands do them, while the message
        // thread is busy (it waits for the tool): the tap is over before the program reads a key.
        auto& recorder = w.f.p().getRecorder();
        ASSERT_FALSE (recorder.isRecording());
        juce::StringArray closeAndTap { "xdotool" };
        if (close == Close::ctrlL)
            closeAndTap.addArray ({ "key", "ctrl+l" });
        else if (close == Close::escape)
            closeAndTap.addArray ({ "key", "Escape" });
        else
        {
            auto& browser = *w.view().getLibraryBrowser();
            const auto button = browser.getCloseArea().getCentre() + browser.getScreenPosition();
            closeAndTap.addArray ({ "mousemove", juce::String (button.x), juce::String (button.y), "click", "1" });
        }
        closeAndTap.addArray ({ "keydown", "Alt_R", "sleep", "0.06", "keyup", "Alt_R" });
        ASSERT_TRUE (runXTool (closeAndTap));
        EXPECT_TRUE (tulo::test::pumpUntil ([&]
                                            { return recorder.isRecording(); },
                                            5000));
        EXPECT_FALSE (w.view().getViewSwitcher().isLibraryPanelOpen());

        ASSERT_TRUE (runXTool ({ "xdotool", "keydown", "Alt_R", "sleep", "0.15", "keyup", "Alt_R" }));
        EXPECT_TRUE (tulo::test::pumpUntil ([&]
                                            { return ! recorder.isRecording(); },
                                            5000));
        w.f.window->removeFromDesktop();
    }
}

// Shift, Alt and Caps Lock in a shortcut with Ctrl, in either order, are the shortcut's: the
// face's keys of those names act only on a tap alone. In the standalone program's window, keys
// from the server as a user types them.
TEST (PluginEditorKeysX11Display, ShiftAltAndCapsLockInACtrlShortcutLeaveTheFaceAndATapAloneActs)
{
    if (std::getenv ("TULO_X11_TEST_DISPLAY") == nullptr)
        GTEST_SKIP() << "needs the virtual display of the tulo_x11_display_tests entry (TULO_X11_TEST_DISPLAY unset)";
    x11keyboard::Keymap keys {};
    if (! x11keyboard::readKeymap (keys))
        GTEST_SKIP() << "no X display can be opened";
    ASSERT_EQ (setKeyboardStateSource (nullptr), nullptr) << "the system's keyboard is the one in use";

    tulo::test::MachineWindow w;
    ASSERT_NO_FATAL_FAILURE (showWithFocus (w));
    ASSERT_TRUE (x11keyboard::setCapsLock (false));

    auto& modes = *w.view().getPerformanceModeManager();
    auto& pads = w.f.p().getPadManager();
    auto& songLamp = w.view().getFaceplate()->getTop().getProgramming().getSongLamp();
    struct Face
    {
        int faderMode, bank;
        bool songMode;
        bool operator== (const Face& o) const { return faderMode == o.faderMode && bank == o.bank && songMode == o.songMode; }
    };
    const auto face = [&]
    { return Face { modes.getMode(), pads.getActiveBank(), songLamp.isLit() }; };
    // Until the keys typed are handled: a Left Alt tap after them steps the bank once they are.
    const auto settle = [&] (const Face& before)
    {
        if (! runXTool ({ "xdotool", "keydown", "Alt_L", "sleep", "0.04", "keyup", "Alt_L" }))
            return false;
        const auto reached = tulo::test::pumpUntil ([&]
                                                    { return pads.getActiveBank() != before.bank; },
                                                    5000);
        tulo::test::pumpFor (150);
        return reached;
    };

    struct Case
    {
        const char* keys;
        juce::StringArray typed; // xdotool's words
        bool savesAs;
    };
    const Case shortcuts[] = {
        { "Ctrl+Shift+S", { "key", "ctrl+shift+s" }, true },
        { "Ctrl+Shift+Z", { "key", "ctrl+shift+z" }, false },
        { "Shift held, then Ctrl+S", { "keydown", "Shift_L", "keydown", "Control_L", "key", "s", "keyup", "Control_L", "keyup", "Shift_L" }, true },
        { "Ctrl+Alt+S", { "key", "ctrl+alt+s" }, false },
        { "Ctrl+Caps Lock", { "key", "ctrl+Caps_Lock" }, false },
    };
    for (const auto& c : shortcuts)
    {
        SCOPED_TRACE (c.keys);
        const auto before = face();
        const auto chooserCount = w.f.prompts.choosers.size();
        juce::StringArray command { "xdotool" };
        command.addArray (c.typed);
        ASSERT_TRUE (runXTool (command));
        ASSERT_TRUE (settle (before)) << "the keys after it were never handled";
        const auto after = face();
        EXPECT_EQ (after.faderMode, before.faderMode);
        EXPECT_EQ (after.songMode, before.songMode);
        EXPECT_EQ (after.bank, (before.bank + 1) % 4) << "only the Left Alt tap after it steps the bank";
        if (c.savesAs)
        {
            // The shortcut did its own work: Save As asks for a file.
            EXPECT_EQ (w.f.prompts.choosers.size(), chooserCount + 1);
            while (w.f.prompts.choosers.size() > chooserCount)
                w.f.prompts.choose ({});
        }
    }
    // Ctrl+Caps Lock locked the lock as the key does elsewhere; the face put nothing back.
    bool locked = false;
    ASSERT_TRUE (x11keyboard::readCapsLock (locked));
    EXPECT_TRUE (locked);
    ASSERT_TRUE (x11keyboard::setCapsLock (false));

    // Alone, each is the face's key again.
    const auto before = face();
    ASSERT_TRUE (runXTool ({ "xdotool", "key", "Shift_L" }));
    EXPECT_TRUE (tulo::test::pumpUntil ([&]
                                        { return modes.getMode() != before.faderMode; },
                                        5000));
    ASSERT_TRUE (runXTool ({ "xdotool", "key", "Caps_Lock" }));
    EXPECT_TRUE (tulo::test::pumpUntil ([&]
                                        { return songLamp.isLit() != before.songMode; },
                                        5000));
    ASSERT_TRUE (settle (before));
    EXPECT_EQ (pads.getActiveBank(), (before.bank + 1) % 4);
    w.f.window->removeFromDesktop();
}

juce::TextEditor* childFieldWithId (juce::Component& parent, const juce::String& id)
{
    return fieldInside (parent, [&id] (juce::TextEditor& text)
                        { return text.getComponentID() == id; });
}

// The window hands the keyboard back, on the FocusIn that follows a click, to whatever had it when
// another program took it; nothing tells the editor when that lies inside it beside the field.
// The click is handled first and the keys are typed while the message thread is busy, so they
// wait in the queue behind the FocusIn. The field is the library's search box, which takes the
// keyboard when pressed, or one that opens its editor when the click ends, as an editable box's
// text and the drum grid's tempo do.
TEST (PluginEditorKeysX11Display, KeysTypedAtOnceAfterAClickInAFieldReachItWhateverHadTheKeyboardBefore)
{
    if (std::getenv ("TULO_X11_TEST_DISPLAY") == nullptr)
        GTEST_SKIP() << "needs the virtual display of the tulo_x11_display_tests entry (TULO_X11_TEST_DISPLAY unset)";
    x11keyboard::Keymap keys {};
    if (! x11keyboard::readKeymap (keys))
        GTEST_SKIP() << "no X display can be opened";

    using Give = std::function<juce::Component*(PluginEditor&, MachineView&, tulo::LibraryBrowserComponent&)>;
    const Give panel = [] (PluginEditor&, MachineView&, tulo::LibraryBrowserComponent& browser)
    { return &browser; };
    const Give view = [] (PluginEditor&, MachineView& machine, tulo::LibraryBrowserComponent&)
    {
        machine.grabKeyboardFocus();
        return &machine;
    };
    const Give editorItself = [] (PluginEditor& editor, MachineView&, tulo::LibraryBrowserComponent&)
    {
        editor.grabKeyboardFocus();
        return &editor;
    };
    const Give otherField = [] (PluginEditor&, MachineView&, tulo::LibraryBrowserComponent& browser) -> juce::Component*
    {
        browser.getViewModel().filtersVisible = true;
        browser.resized();
        auto* field = childFieldWithId (browser, "library.filter.bpm");
        if (field != nullptr)
            field->grabKeyboardFocus();
        return field;
    };
    struct Case
    {
        const char* road;
        Give hadTheKeyboard;
        bool opensOnRelease;
    };
    const std::vector<Case> cases {
        { "the library panel had it, as Ctrl+L leaves it", panel, false },
        { "the machine view had it, as the answer to a prompt leaves it", view, false },
        { "the editor had it", editorItself, false },
        { "another field of the panel had it", otherField, false },
        { "the library panel had it, and the field opens when the click ends", panel, true },
        { "the machine view had it, and the field opens when the click ends", view, true },
    };

    WrapperKindScope standalone (juce::AudioProcessor::wrapperType_Standalone);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.road);
        EditorFixture f;
        auto& editor = *f.editor;
        RecordingPads pads (f.view().getFaceplate()->getBottom().getPadGrid());

        editor.setTopLeftPosition (40, 40);
        editor.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        editor.setVisible (true);
        const auto ours = tulo::test::xWindowId (editor);
        ASSERT_TRUE (tulo::test::pumpUntil ([&]
                                            { return runXTool ({ "xdotool", "windowfocus", "--sync", ours }); },
                                            5000));
        tulo::test::pumpFor (200);
        f.view().toggleSampleLibrary();
        auto* browser = f.view().getLibraryBrowser();
        ASSERT_NE (browser, nullptr);
        auto* box = searchBoxOf (*browser);
        ASSERT_NE (box, nullptr);
        juce::Label opensOnRelease;
        opensOnRelease.setEditable (true, false, false);
        opensOnRelease.setBounds (editor.getWidth() - 160, editor.getHeight() - 40, 140, 24);
        if (c.opensOnRelease)
            editor.addAndMakeVisible (opensOnRelease);
        const auto typed = [&]
        { return c.opensOnRelease ? opensOnRelease.getText (true) : box->getText(); };
        const auto fieldHasTheKeyboard = [&]
        {
            auto* field = c.opensOnRelease ? static_cast<juce::Component*> (opensOnRelease.getCurrentTextEditor()) : box;
            return field != nullptr && field->hasKeyboardFocus (false);
        };

        auto* before = c.hadTheKeyboard (editor, f.view(), *browser);
        ASSERT_NE (before, nullptr);
        ASSERT_TRUE (tulo::test::pumpUntil ([&]
                                            { return before->hasKeyboardFocus (false); },
                                            2000));

        tulo::test::OtherProgramWindow other;
        ASSERT_TRUE (tulo::test::focusAnotherProgram (other, "tulo-field-queued-other"));
        ASSERT_TRUE (tulo::test::pumpUntil ([&]
                                            { return juce::Component::getCurrentlyFocusedComponent() == nullptr; },
                                            2000));
        const auto page = f.view().getMasterControl()->currentPage();
        auto* modes = f.view().getPerformanceModeManager();
        ASSERT_NE (modes, nullptr);
        const auto faderMode = modes->getMode();

        auto& clicked = c.opensOnRelease ? static_cast<juce::Component&> (opensOnRelease) : *box;
        struct ClickSeen : juce::MouseListener
        {
            void mouseUp (const juce::MouseEvent&) override { seen = true; }
            bool seen = false;
        } click;
        clicked.addMouseListener (&click, false);
        const auto centre = clicked.getScreenBounds().getCentre();
        ASSERT_TRUE (runXTool ({ "xdotool", "mousemove", juce::String (centre.x), juce::String (centre.y), "click", "1" }));
        ASSERT_TRUE (tulo::test::pumpUntil ([&]
                                            { return click.seen; },
                                            2000));
        clicked.removeMouseListener (&click);
        // Typed while this thread handles nothing: the window's FocusIn and the keys queue up.
        ASSERT_TRUE (runXTool ({ "xdotool", "type", "--delay", "5", "Clap" }));
        tulo::test::pumpUntil ([&]
                               { return typed() == "Clap"; },
                               3000);
        tulo::test::pumpFor (200);

        EXPECT_EQ (typed(), "Clap");
        EXPECT_TRUE (fieldHasTheKeyboard());
        if (auto* field = dynamic_cast<juce::TextEditor*> (before))
        {
            EXPECT_EQ (field->getText(), "");
        }
        EXPECT_TRUE (pads.events.empty());
        EXPECT_EQ (f.view().getMasterControl()->currentPage(), page);
        // The Shift of the capital is a hook key, which must not reach the face either.
        EXPECT_EQ (modes->getMode(), faderMode);

        other.process.kill();
        editor.removeChildComponent (&opensOnRelease);
        editor.removeFromDesktop();
    }
}
// A text field passes on the keys it does not type, through the window as the server sends
// them: the views' shortcuts act as they do on the face, and Escape, once the field has had it,
// gives the face the keyboard, so the next Escape closes the panel and mutes nothing. In the
// standalone (the library's fields) and in the plug-in (the plug-in browser's filter), where
// only the drum grid keeps its shortcut.
TEST (PluginEditorKeysX11Display, AFieldPassesTheViewShortcutsAndEscapeOnToTheFace)
{
    if (std::getenv ("TULO_X11_TEST_DISPLAY") == nullptr)
        GTEST_SKIP() << "needs the virtual display of the tulo_x11_display_tests entry (TULO_X11_TEST_DISPLAY unset)";
    x11keyboard::Keymap keys {};
    if (! x11keyboard::readKeymap (keys))
        GTEST_SKIP() << "no X display can be opened";

    using Check = std::function<bool (EditorFixture&)>;
    struct Case
    {
        const char* road;
        juce::AudioProcessor::WrapperType wrapper;
        const char* field; // a library field's component ID; empty: the panel's search or filter box
        const char* key;
        Check acted;
        bool faceHasTheKeyboard;
        bool introSeen = true; // false: the first start's help intro shows over the face
    };
    const auto panelOpen = [] (EditorFixture& f)
    {
        const auto& switcher = f.view().getViewSwitcher();
        return f.p().isStandaloneWrapper() ? switcher.isLibraryPanelOpen() : switcher.isPluginPanelOpen();
    };
    const Check panelClosed = [panelOpen] (EditorFixture& f)
    { return ! panelOpen (f); };
    const auto showing = [] (MachineView::ViewId view) -> Check
    { return [view] (EditorFixture& f)
      { return f.view().getViewSwitcher().showingView() == view; }; };
    const auto standalone = juce::AudioProcessor::wrapperType_Standalone;
    const auto plugIn = juce::AudioProcessor::wrapperType_VST3;
    const std::vector<Case> cases {
        { "Ctrl+L in the search box closes the library", standalone, "", "ctrl+l", panelClosed, true },
        { "Ctrl+L in a filter field closes the library", standalone, "library.filter.bpm", "ctrl+l", panelClosed, true },
        { "Ctrl+P in the search box opens the piano roll", standalone, "", "ctrl+p", showing (MachineView::ViewId::pianoRoll), false },
        { "Escape in the search box leaves the library open", standalone, "", "Escape", panelOpen, true },
        { "Escape in a filter field leaves the library open", standalone, "library.filter.length", "Escape", panelOpen, true },
        { "Escape in the search box over the first start's intro leaves the library open", standalone, "", "Escape", panelOpen, true, false },
        { "Ctrl+G in the plug-in browser's filter opens the drum grid", plugIn, "", "ctrl+g", showing (MachineView::ViewId::sequencer), false },
        { "Escape in the plug-in browser's filter leaves the panel open", plugIn, "", "Escape", panelOpen, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.road);
        WrapperKindScope kind (c.wrapper);
        EditorFixture f;
        auto& editor = *f.editor;
        f.p().getSettingsStore().set (tulo::ids::helpIntroSeen, c.introSeen);
        RecordingPads pads (f.view().getFaceplate()->getBottom().getPadGrid());
        editor.setTopLeftPosition (40, 40);
        editor.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        editor.setVisible (true);
        const auto ours = tulo::test::xWindowId (editor);
        ASSERT_TRUE (tulo::test::pumpUntil ([&]
                                            { return runXTool ({ "xdotool", "windowfocus", "--sync", ours }); },
                                            5000));
        tulo::test::pumpFor (200);
        juce::TextEditor* field = nullptr;
        if (c.wrapper == standalone)
        {
            f.view().toggleSampleLibrary();
            auto* browser = f.view().getLibraryBrowser();
            ASSERT_NE (browser, nullptr);
            browser->getViewModel().filtersVisible = true;
            browser->resized();
            field = juce::String (c.field).isEmpty() ? searchBoxOf (*browser) : childFieldWithId (*browser, c.field);
        }
        else
        {
            f.view().openPluginBrowser();
            field = fieldInside (*f.view().getPluginBrowser(), [] (juce::TextEditor& text)
                                 { return text.getTextToShowWhenEmpty() == "Filter plugins..."; });
        }
        ASSERT_NE (field, nullptr);
        ASSERT_TRUE (panelOpen (f));
        if (! c.introSeen)
        {
            ASSERT_TRUE (tulo::test::pumpUntil ([&]
                                                { return editor.isIntroShowing(); },
                                                3000));
        }
        const auto centre = field->getScreenBounds().getCentre();
        ASSERT_TRUE (runXTool ({ "xdotool", "mousemove", juce::String (centre.x), juce::String (centre.y), "click", "1", "type", "12" }));
        ASSERT_TRUE (tulo::test::pumpUntil ([&]
                                            { return field->getText() == "12"; },
                                            3000));
        ASSERT_TRUE (field->hasKeyboardFocus (false));
        const auto muted = f.p().getSequencerModel().isPadMuted (f.p().getPadManager().getSelectedPad());

        ASSERT_TRUE (runXTool ({ "xdotool", "key", c.key }));
        EXPECT_TRUE (tulo::test::pumpUntil ([&]
                                            { return c.acted (f); },
                                            3000));
        tulo::test::pumpFor (200);
        EXPECT_TRUE (c.acted (f));
        EXPECT_EQ (field->getText(), "12") << "the field typed nothing of the key";
        EXPECT_FALSE (field->hasKeyboardFocus (false));
        if (c.faceHasTheKeyboard)
        {
            EXPECT_TRUE (editor.hasKeyboardFocus (false)) << "the face has the keyboard";
        }

        // A second Escape closes the panel the field was in, before the intro over the face; no
        // pad is muted.
        if (juce::String (c.key) == "Escape")
        {
            ASSERT_TRUE (runXTool ({ "xdotool", "key", "Escape" }));
            EXPECT_TRUE (tulo::test::pumpUntil ([&]
                                                { return panelClosed (f); },
                                                3000));
            EXPECT_EQ (editor.isIntroShowing(), ! c.introSeen);
        }
        tulo::test::pumpFor (100);
        EXPECT_EQ (f.p().getSequencerModel().isPadMuted (f.p().getPadManager().getSelectedPad()), muted);
        EXPECT_TRUE (pads.events.empty());
        editor.removeFromDesktop();
    }
}
} // namespace
