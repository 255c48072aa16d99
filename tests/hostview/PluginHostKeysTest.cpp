#include "EditorFacePoints.h"
#include "processor/TemporaryHome.h"
#include "project/format/ContainerReader.h"
#include "state/Identifiers.h"
#include "support/MessagePump.h"
#include "support/ServerKeyboard.h"
#include "support/XSession.h"
#include "ui/face/PhysicalKeys.h"
#include "ui/face/X11Keyboard.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#ifdef TULO_VST3_BUNDLE

// The built VST3's editors in windows of a host built on the framework's own VST3 hosting,
// which gives every editor window one run loop, with keys pressed and the mouse clicked on
// the X server.
namespace
{
using tulo::test::runXTool;
using tulo::test::TemporaryHome;

using tulo::test::editorFace::editorHeight;
using tulo::test::editorFace::editorWidth;
using tulo::test::editorFace::facePoint;

/** The bank button, left of the pads at the foot of the face. */
juce::Point<int> bankButton() { return facePoint (53.0f, 735.0f); }

/** The strip of table above the face, at the editor's x: a click there does nothing but give
    the editor's window the keyboard. */
juce::Point<int> tableAbove (int x) { return { x, facePoint (0.0f, 0.0f).y / 2 }; }

/** One instance of the built plug-in, its editor created before the host attaches it (as a
    VST3 host creates its view and then attaches it to a window of its own). */
struct HostedMachine
{
    explicit HostedMachine (juce::AudioPluginFormatManager& formats)
    {
        juce::OwnedArray<juce::PluginDescription> found;
        formats.getFormat (0)->findAllTypesForFile (found, juce::File (TULO_VST3_BUNDLE).getFullPathName());
        if (found.size() == 1)
        {
            juce::String error;
            instance = formats.createPluginInstance (*found[0], 48000.0, 256, error);
        }
    }

    ~HostedMachine() { close(); }

    /** Opens the editor in a window of its own at (x, y), and waits for the plug-in's size. */
    bool open (int x, int y)
    {
        editor.reset (instance->createEditorIfNeeded());
        if (editor == nullptr)
            return false;
        editor->setTopLeftPosition (x, y);
        editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar | juce::ComponentPeer::windowAppearsOnTaskbar);
        editor->setVisible (true);
        // The server maps the window and the plug-in's inside it a moment later.
        return tulo::test::pumpUntil ([this]
                                      { return editor->getWidth() == editorWidth && editor->getHeight() == editorHeight && editor->isShowing()
                                               && isViewable(); },
                                      10000);
    }

    /** The server shows the window and the plug-in's inside it. */
    bool isViewable() const
    {
        const auto describe = [] (const juce::String& window)
        {
            juce::ChildProcess info;
            return info.start (juce::StringArray { "xwininfo", "-stats", "-children", "-id", window }) ? info.readAllProcessOutput() : juce::String();
        };
        const auto outer = describe (tulo::test::xWindowId (*editor));
        if (! outer.contains ("Map State: IsViewable"))
            return false;
        // The first child listed: the plug-in's window inside the host's.
        const auto child = outer.fromFirstOccurrenceOf ("child", false, false).fromFirstOccurrenceOf ("0x", true, false).upToFirstOccurrenceOf (" ", false, false);
        return child.startsWith ("0x") && describe (child).contains ("Map State: IsViewable");
    }

    /** The keyboard's keys go to the window (or the frame a window manager put it in). */
    bool hasKeyboardFocus() const
    {
        return x11keyboard::focusIsInTopLevelOf ({ static_cast<unsigned long> (tulo::test::xWindowId (*editor).getLargeIntValue()) });
    }

    void close()
    {
        if (editor == nullptr)
            return;
        instance->editorBeingDeleted (editor.get());
        editor = nullptr;
        tulo::test::pumpFor (50);
    }

    /** A click at a point of the editor, as the pointer brings it; the point is taken in the
        window where the server has it (a window manager frames and may move it). */
    bool click (juce::Point<int> local)
    {
        // Not "--sync": it waits for a move that never comes when the pointer is there already.
        const auto clicked = runXTool ({ "xdotool", "mousemove", "--window", tulo::test::xWindowId (*editor), juce::String (local.x),
                                         juce::String (local.y), "sleep", "0.05", "click", "1" });
        // The click has been handled once the window has the keyboard; keys typed then are its.
        return clicked && tulo::test::pumpUntil ([this]
                                                 { return hasKeyboardFocus(); },
                                                 10000);
    }

    /** The active bank (0 for A) as the plug-in's saved state tells a host; -1 when unread. */
    int bank() const
    {
        juce::MemoryBlock hostState;
        instance->getStateInformation (hostState);
        const auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
        auto* component = xml != nullptr ? xml->getChildByName ("IComponent") : nullptr;
        if (component == nullptr)
            return -1;
        juce::MemoryBlock chunk;
        if (! chunk.fromBase64Encoding (component->getAllSubText()))
            return -1;
        tulo::project::ProjectBundle bundle;
        if (! tulo::project::decodeBundleBytes (bundle, chunk.getData(), chunk.getSize(), nullptr).ok)
            return -1;
        return static_cast<int> (bundle.state.getChildWithName (tulo::ids::pads).getProperty (tulo::ids::activeBank, -1));
    }

    std::unique_ptr<juce::AudioPluginInstance> instance;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

/** What the process holds of the system: file descriptors, threads, and connections to the X
    server (the server's ends of them, on the display in use). */
struct Holdings
{
    int fds = 0;
    int threads = 0;
    int xConnections = 0;

    static int entriesOf (const char* folder)
    {
        std::error_code error;
        return static_cast<int> (std::distance (std::filesystem::directory_iterator (folder, error), std::filesystem::directory_iterator()));
    }

    static Holdings now()
    {
        Holdings held;
        held.fds = entriesOf ("/proc/self/fd");
        held.threads = entriesOf ("/proc/self/task");
        // Connected sockets named after the display's own: one per client of the server.
        const auto display = juce::String (std::getenv ("DISPLAY")).fromFirstOccurrenceOf (":", false, false).upToFirstOccurrenceOf (".", false, false);
        const auto path = "/tmp/.X11-unix/X" + display;
        std::ifstream unixSockets ("/proc/net/unix");
        std::string line;
        while (std::getline (unixSockets, line))
        {
            const auto fields = juce::StringArray::fromTokens (juce::String (line), " ", "");
            // Num RefCount Protocol Flags Type St Inode Path; St 03 is a connected socket.
            if (fields.size() >= 8 && fields[5] == "03" && fields[7].endsWith (path))
                ++held.xConnections;
        }
        return held;
    }
};

class PluginHostKeysDisplay : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (std::getenv ("DISPLAY") == nullptr)
            GTEST_SKIP() << "needs a display (runs under Xvfb)";
        if (! keys.isAvailable())
            GTEST_SKIP() << "needs the X server's XTest extension";
        if (! runXTool ({ "xdotool", "version" }))
            GTEST_SKIP() << "needs xdotool (scripts/packages.txt)";
        formats.addFormat (new juce::VST3PluginFormat());
    }

    void TearDown() override
    {
        keys.set (leftAlt, false);
        tulo::test::pumpFor (50);
    }

    std::unique_ptr<HostedMachine> load()
    {
        auto machine = std::make_unique<HostedMachine> (formats);
        return machine->instance != nullptr ? std::move (machine) : nullptr;
    }

    /** A short tap of Left Alt, the face's Bank key, on the server. */
    void tapLeftAlt() { keys.tap (leftAlt, 40); }

    /** Waits until the machine's bank is the one expected (however loaded the machine), and then
        a moment more, in which a second step (a key acting twice) would show. */
    static bool settlesAt (HostedMachine& machine, int expected)
    {
        const auto reached = tulo::test::pumpUntil ([&]
                                                    { return machine.bank() == expected; },
                                                    15000);
        tulo::test::pumpFor (300);
        return reached && machine.bank() == expected;
    }

    const int leftAlt = nativeKeyCodeForPhysicalKey (keyNumber (PhysicalKey::leftAlt));
    const int capsLock = nativeKeyCodeForPhysicalKey (keyNumber (PhysicalKey::capsLock));
    TemporaryHome home;
    tulo::test::ServerKeyboard keys;
    juce::AudioPluginFormatManager formats;
};

TEST_F (PluginHostKeysDisplay, TheFirstEditorsLeftAltStepsItsBankOncePerTap)
{
    auto a = load();
    ASSERT_NE (a, nullptr);
    ASSERT_TRUE (a->open (20, 20));
    ASSERT_EQ (a->bank(), 0);
    ASSERT_TRUE (a->click (tableAbove (500)));

    for (int expected = 1; expected <= 4; ++expected)
    {
        SCOPED_TRACE (expected);
        tapLeftAlt();
        EXPECT_TRUE (settlesAt (*a, expected % 4)) << "bank " << a->bank();
    }
}

TEST_F (PluginHostKeysDisplay, WithTwoEditorsOpenATapStepsOnlyTheOneWhoseWindowHasTheFocus)
{
    auto a = load();
    auto b = load();
    ASSERT_NE (a, nullptr);
    ASSERT_NE (b, nullptr);
    // B overlaps A's right part; A's left and B's right stay clear whichever is in front.
    ASSERT_TRUE (a->open (0, 0));
    ASSERT_TRUE (b->open (386, 129));

    struct Step
    {
        HostedMachine* focused;
        juce::Point<int> where;
        int bankA, bankB;
    };
    const Step steps[] = {
        { a.get(), tableAbove (250), 1, 0 },
        { b.get(), tableAbove (800), 1, 1 },
        { b.get(), tableAbove (800), 1, 2 },
        { a.get(), tableAbove (250), 2, 2 },
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE (juce::String (step.focused == a.get() ? "A" : "B") + " focused, then banks " + juce::String (step.bankA) + ", " + juce::String (step.bankB));
        ASSERT_TRUE (step.focused->click (step.where));
        tapLeftAlt();
        EXPECT_TRUE (settlesAt (*a, step.bankA)) << "A's bank " << a->bank();
        EXPECT_TRUE (settlesAt (*b, step.bankB)) << "B's bank " << b->bank();
    }
}

TEST_F (PluginHostKeysDisplay, ClosingEitherOfTwoEditorsLeavesTheOtherAnsweringClicksAndKeys)
{
    for (const auto closeFirst : { true, false })
    {
        SCOPED_TRACE (closeFirst ? "the first opened closes" : "the last opened closes");
        auto a = load();
        auto b = load();
        ASSERT_NE (a, nullptr);
        ASSERT_NE (b, nullptr);
        ASSERT_TRUE (a->open (0, 0));
        ASSERT_TRUE (b->open (386, 129));

        (closeFirst ? a : b)->close();
        // A window manager hands the keyboard on when a window closes; a click in the middle
        // of that may go to the manager instead.
        tulo::test::pumpUntil ([]
                               { return runXTool ({ "xdotool", "getwindowfocus" }); },
                               2000);
        tulo::test::pumpFor (300);
        auto& left = closeFirst ? *b : *a;
        const auto start = left.bank();
        ASSERT_GE (start, 0);

        // The click reaches the face only while the plug-in's events are still served.
        ASSERT_TRUE (left.click (bankButton()));
        EXPECT_TRUE (settlesAt (left, (start + 1) % 4)) << "a click on the bank button; bank " << left.bank();
        tapLeftAlt();
        EXPECT_TRUE (settlesAt (left, (start + 2) % 4)) << "a Left Alt tap; bank " << left.bank();
    }
}

TEST_F (PluginHostKeysDisplay, ALeftAltInAShortcutWithCtrlLeavesTheBankAndATapAloneStepsIt)
{
    auto a = load();
    ASSERT_NE (a, nullptr);
    ASSERT_TRUE (a->open (20, 20));
    ASSERT_TRUE (a->click (tableAbove (500)));
    const auto start = a->bank();
    ASSERT_GE (start, 0);

    // Each shortcut, then a tap alone: only the tap steps the bank, once.
    const std::vector<juce::StringArray> shortcuts = {
        { "key", "ctrl+alt+s" },
        { "keydown", "Control_L", "keydown", "Alt_L", "key", "z", "keyup", "Alt_L", "keyup", "Control_L" },
    };
    int expected = start;
    for (const auto& typed : shortcuts)
    {
        SCOPED_TRACE (typed.joinIntoString (" "));
        juce::StringArray command { "xdotool" };
        command.addArray (typed);
        ASSERT_TRUE (runXTool (command));
        tapLeftAlt();
        expected = (expected + 1) % 4;
        EXPECT_TRUE (settlesAt (*a, expected)) << "bank " << a->bank();
    }
}

TEST_F (PluginHostKeysDisplay, CapsLockTapsReadInOneBatchLeaveTheRealLockAsItWas)
{
    auto a = load();
    ASSERT_NE (a, nullptr);
    ASSERT_TRUE (a->open (20, 20));
    ASSERT_TRUE (a->click (tableAbove (500)));

    for (const int taps : { 1, 2, 3 })
        for (const bool lockedBefore : { false, true })
        {
            SCOPED_TRACE (juce::String (taps) + " taps, locked before " + juce::String ((int) lockedBefore));
            ASSERT_TRUE (x11keyboard::setCapsLock (lockedBefore));
            ASSERT_TRUE (tulo::test::pumpUntil ([&]
                                                { bool locked = ! lockedBefore;
                                                  return x11keyboard::readCapsLock (locked) && locked == lockedBefore; }));
            const auto start = a->bank();
            // The taps and a Left Alt tap after them, all while this thread (the host's, which
            // serves the plug-in's messages) is busy: the editor reads them in one batch, and
            // the bank steps once it has handled the taps before it.
            for (int tap = 0; tap < taps; ++tap)
                keys.tap (capsLock, 30);
            tapLeftAlt();
            EXPECT_TRUE (settlesAt (*a, (start + 1) % 4)) << "bank " << a->bank();
            bool locked = ! lockedBefore;
            ASSERT_TRUE (x11keyboard::readCapsLock (locked));
            EXPECT_EQ (locked, lockedBefore);
        }
    x11keyboard::setCapsLock (false);
}

/** This binary again, running one test alone, so that it starts with a plug-in no host has
    attached an editor of yet; its output and whether it passed. */
struct ChildRun
{
    juce::String output;
    bool passed = false;
};

ChildRun runAloneInAChild (const juce::String& test)
{
    ChildRun run;
    juce::ChildProcess child;
    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();
    if (! child.start (juce::StringArray { "env", "TULO_HOSTVIEW_CHILD=1", self, "--gtest_filter=" + test },
                       juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return run;
    run.output = child.readAllProcessOutput();
    run.passed = child.waitForProcessToFinish (60000) && child.getExitCode() == 0;
    return run;
}

TEST_F (PluginHostKeysDisplay, AnEditorCreatedAndReleasedUnattachedStartsNoHookAndTripsNoAssertion)
{
    const auto run = runAloneInAChild ("PluginHostUnattachedEditor.*");
    EXPECT_TRUE (run.passed) << run.output;
    EXPECT_TRUE (run.output.contains ("[  PASSED  ] 1 test")) << run.output;
    EXPECT_FALSE (run.output.contains ("JUCE Assertion failure")) << run.output;
}

// Run by the test above in a process of its own: the plug-in's framework then still serves its
// messages on a thread of its own, as it does until a host attaches an editor.
TEST (PluginHostUnattachedEditor, LivesAndGoesWithoutAHook)
{
    if (std::getenv ("TULO_HOSTVIEW_CHILD") == nullptr || std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "run alone in a child process by PluginHostKeysDisplay";
    TemporaryHome home;
    juce::AudioPluginFormatManager formats;
    formats.addFormat (new juce::VST3PluginFormat());
    HostedMachine machine (formats);
    ASSERT_NE (machine.instance, nullptr);

    machine.editor.reset (machine.instance->createEditorIfNeeded());
    ASSERT_NE (machine.editor, nullptr);
    const auto made = Holdings::now();
    // Long past the editor's first ticks, which once started the hook from the plug-in's thread.
    tulo::test::pumpFor (1200);
    const auto later = Holdings::now();
    EXPECT_EQ (later.xConnections, made.xConnections) << "the hook's own connection to the server";
    machine.close();
    tulo::test::pumpFor (300);
}

TEST_F (PluginHostKeysDisplay, FiftyOpensAndClosesBesideAnOpenEditorHoldNothingMore)
{
    auto a = load();
    auto b = load();
    ASSERT_NE (a, nullptr);
    ASSERT_NE (b, nullptr);
    ASSERT_TRUE (b->open (386, 129));

    const auto round = [&]
    {
        if (! a->open (0, 0))
            return false;
        a->click (tableAbove (250));
        tapLeftAlt();
        a->close();
        return true;
    };
    // The first rounds fill what is made once (the face's pictures, the framework's threads).
    for (int warm = 0; warm < 3; ++warm)
        ASSERT_TRUE (round());
    tulo::test::pumpFor (300);
    const auto before = Holdings::now();

    for (int count = 0; count < 50; ++count)
    {
        SCOPED_TRACE (count);
        ASSERT_TRUE (round());
    }
    tulo::test::pumpFor (300);
    const auto after = Holdings::now();
    std::printf ("after 50 editors: fds %d -> %d, threads %d -> %d, X connections %d -> %d\n", before.fds, after.fds,
                 before.threads, after.threads, before.xConnections, after.xConnections);
    EXPECT_LE (after.fds, before.fds);
    EXPECT_LE (after.threads, before.threads);
    EXPECT_LE (after.xConnections, before.xConnections);

    // The editor left open still answers.
    const auto start = b->bank();
    ASSERT_TRUE (b->click (bankButton()));
    EXPECT_TRUE (settlesAt (*b, (start + 1) % 4));
}
} // namespace

#endif
