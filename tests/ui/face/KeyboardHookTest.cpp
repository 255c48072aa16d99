/*
 * Drives the hook that watches the keyboard's state and posts presses and releases of a few keys
 * to the open editors. The fixture puts a FakeKeyboard in place of the real source; a test changes
 * its keys or focus, step() makes the hook compare that with what it knew and delivers the posted
 * messages, and the RecordingOwner objects list what arrived. The tests settle which keys are
 * reported, which owner hears them, and how a held key ends when the focus, the owners or Ctrl
 * change.
 */
#include "ui/face/KeyboardHook.h"

#include "support/MessagePump.h"
#include "ui/face/FakeKeyboard.h"
#include "ui/face/KeyboardStateSource.h"
#include "ui/face/PhysicalKeys.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace
{
using KeyEvents = std::vector<std::pair<int, bool>>;

/** An editor as the hook sees it: an owner that records what its handler receives. */
struct RecordingOwner
{
    // The returned handler points at this owner, so the owner must stay alive and in place until
    // its hook is removed. TearDown sees to that before the fixture's members go.
    PhysicalKeyHandler handler()
    {
        return [this] (int key, bool isDown)
        { events.emplace_back (key, isDown); };
    }

    /** Its window, which the test may move it out of (0). */
    HookWindow inWindow()
    {
        // Reads the member at the time of the call, so a test can move an installed owner to
        // another window, or to none, by assigning to window.
        return [this]
        { return window; };
    }

    KeyEvents events;
    unsigned long window = 0;
};

using tulo::test::FakeKeyboard;

class KeyboardHook : public ::testing::Test
{
protected:
    void SetUp() override { previous = setKeyboardStateSource (&keyboard); }

    void TearDown() override
    {
        // The order matters: the owners go first, then the queue empties, and the fake is replaced
        // last, so a read during the pump does not reach the real keyboard. Both removals run
        // whatever the test installed, since removing an absent owner changes nothing.
        removeKeyboardHook (&first);
        removeKeyboardHook (&second);
        tulo::test::pumpFor (20); // messages still queued find no handler and are dropped
        setKeyboardStateSource (previous);
    }

    /** One comparison of the hook, then the posted messages delivered. */
    void step()
    {
        // Calling the hook directly saves waiting for its timer, but delivers nothing by itself:
        // the events are posted and reach the handlers while the queue is pumped. Should the timer
        // poll as well in those 15 ms, it finds no further change to report.
        keyboardHookProc();
        tulo::test::pumpFor (15);
    }

    FakeKeyboard keyboard;
    KeyboardStateSource* previous = nullptr;
    RecordingOwner first, second;
};
} // namespace

TEST_F (KeyboardHook, PostsEachHookKeyOnceDownAndOnceUp)
{
    // Installed without a window, the owner hears the keys whenever the program has the focus.
    installKeyboardHook (&first, first.handler());

    // Held across reads, or tapped and let go before the hook reads again (a busy moment).
    for (const bool tappedBetweenReads : { false, true })
        for (const auto key : { PhysicalKey::enter, PhysicalKey::numpadEnter, PhysicalKey::capsLock, PhysicalKey::leftAlt,
                                PhysicalKey::rightAlt, PhysicalKey::leftShift, PhysicalKey::rightShift })
        {
            SCOPED_TRACE (juce::String (keyNumber (key)) + (tappedBetweenReads ? " tapped" : " held"));
            first.events.clear();
            keyboard.press (key);
            if (! tappedBetweenReads)
            {
                step();
                keyboard.press (key); // its repeat: nothing more, however long it is held
                step();
            }
            // In the tapped case the press and this release both come before the first step, so
            // the key reads as up before and after. Comparing held states alone would miss it; the
            // hook has to learn of the tap from what the source noted in between.
            keyboard.release (key);
            step();
            step();
            EXPECT_EQ (first.events, (KeyEvents { { keyNumber (key), true }, { keyNumber (key), false } }));
        }
}

TEST_F (KeyboardHook, TheTimerPollsWithoutBeingAsked)
{
    installKeyboardHook (&first, first.handler());
    keyboard.press (PhysicalKey::rightShift);

    // step() is left out on purpose: pumping alone must lead to the event. The wait ends with the
    // first event and gives up after 1000 ms.
    EXPECT_TRUE (tulo::test::pumpUntil ([&]
                                        { return ! first.events.empty(); },
                                        1000));
    EXPECT_EQ (first.events, (KeyEvents { { keyNumber (PhysicalKey::rightShift), true } }));
}

TEST_F (KeyboardHook, IgnoresKeysTheFrameworkReportsItself)
{
    installKeyboardHook (&first, first.handler());

    // The keys are left held, so the step has real changes to see and must still post nothing.
    // Posting them would make them arrive twice.
    for (const auto key : { PhysicalKey::z, PhysicalKey::space, PhysicalKey::digit1, PhysicalKey::left, PhysicalKey::escape })
        keyboard.press (key);
    step();

    EXPECT_TRUE (first.events.empty());
}

TEST_F (KeyboardHook, KeysTypedWhileAnotherProgramHasTheFocusDoNothing)
{
    installKeyboardHook (&first, first.handler());
    keyboard.focused = false;

    // Without the focus the hook must still follow the keys, or one held on return would look
    // newly pressed.
    keyboard.press (PhysicalKey::capsLock);
    step();
    keyboard.release (PhysicalKey::capsLock);
    keyboard.press (PhysicalKey::rightAlt); // AltGr typing a character elsewhere
    step();

    // Coming back with AltGr still held is not a press; its release is not ours either.
    keyboard.focused = true;
    step();
    keyboard.release (PhysicalKey::rightAlt);
    step();

    // A tap made elsewhere stays elsewhere though the focus is back before the hook reads it.
    keyboard.focused = false;
    keyboard.press (PhysicalKey::rightShift);
    keyboard.release (PhysicalKey::rightShift);
    keyboard.focused = true;
    step();

    EXPECT_TRUE (first.events.empty());
}

TEST_F (KeyboardHook, LosingTheFocusReleasesEveryHeldKeyOnce)
{
    installKeyboardHook (&first, first.handler());
    keyboard.press (PhysicalKey::leftAlt);
    keyboard.press (PhysicalKey::rightShift);
    step();
    ASSERT_EQ (first.events.size(), 2u);
    first.events.clear();

    // Both keys stay physically down. The hook has to send the releases itself, because a key let
    // go in another program would otherwise leave its control held here.
    keyboard.focused = false;
    step();
    step();
    EXPECT_EQ (first.events,
               (KeyEvents { { keyNumber (PhysicalKey::leftAlt), false }, { keyNumber (PhysicalKey::rightShift), false } }));

    first.events.clear();
    keyboard.focused = true;
    step();
    keyboard.release (PhysicalKey::leftAlt);
    keyboard.release (PhysicalKey::rightShift);
    step();
    EXPECT_TRUE (first.events.empty());
}

TEST_F (KeyboardHook, WithoutAKeyboardToReadNothingComes)
{
    // Set before the hook starts, so it has no reading to begin from; installing and polling must
    // cope with that.
    keyboard.available = false;
    installKeyboardHook (&first, first.handler());

    keyboard.press (PhysicalKey::enter);
    step();
    keyboard.release (PhysicalKey::enter);
    step();

    EXPECT_TRUE (first.events.empty());
}

TEST_F (KeyboardHook, AKeyHeldWhenTheHookStartsIsNotAPress)
{
    // Keys already down at installation are the hook's starting point. The release that follows
    // has no press to match and is dropped; the next tap is complete and gives the one pair
    // expected.
    keyboard.press (PhysicalKey::leftShift);
    installKeyboardHook (&first, first.handler());
    step();
    keyboard.release (PhysicalKey::leftShift);
    step();
    keyboard.press (PhysicalKey::leftShift);
    keyboard.release (PhysicalKey::leftShift);
    step();

    EXPECT_EQ (first.events, (KeyEvents { { keyNumber (PhysicalKey::leftShift), true }, { keyNumber (PhysicalKey::leftShift), false } }));
}

TEST_F (KeyboardHook, ClosingTheOlderOwnerKeepsTheNewerOnesHook)
{
    installKeyboardHook (&first, first.handler());
    installKeyboardHook (&second, second.handler());
    removeKeyboardHook (&first);

    keyboard.press (PhysicalKey::enter);
    step();

    EXPECT_TRUE (first.events.empty());
    EXPECT_EQ (second.events, (KeyEvents { { keyNumber (PhysicalKey::enter), true } }));
}

TEST_F (KeyboardHook, ClosingTheNewerOwnerPassesTheHookBack)
{
    installKeyboardHook (&first, first.handler());
    installKeyboardHook (&second, second.handler());
    keyboard.press (PhysicalKey::leftAlt);
    step();
    ASSERT_EQ (second.events.size(), 1u);

    // The removed owner gets no release for the key it held, so its count stays at 1, and the
    // older owner receives new presses from here on.
    removeKeyboardHook (&second);
    keyboard.release (PhysicalKey::leftAlt); // held across the hand-over: the older owner never saw it go down
    step();
    keyboard.press (PhysicalKey::rightShift);
    step();

    EXPECT_EQ (first.events, (KeyEvents { { keyNumber (PhysicalKey::rightShift), true } }));
    EXPECT_EQ (second.events.size(), 1u);
}

TEST_F (KeyboardHook, AKeyHeldWhenAnotherOwnerArrivesIsReleasedToTheOneThatSawItGoDown)
{
    installKeyboardHook (&first, first.handler());
    keyboard.press (PhysicalKey::leftAlt);
    step();

    // Of two owners without windows the newer hears new keys, but a held key belongs to the one
    // that got its press. The test leaves open whether the release is sent at this call or when
    // the key goes up; it must come once, and not to the newer owner.
    installKeyboardHook (&second, second.handler());
    keyboard.release (PhysicalKey::leftAlt);
    step();
    EXPECT_EQ (first.events,
               (KeyEvents { { keyNumber (PhysicalKey::leftAlt), true }, { keyNumber (PhysicalKey::leftAlt), false } }));
    EXPECT_TRUE (second.events.empty());
}

TEST_F (KeyboardHook, EachKeyActsOnTheOwnerWhoseWindowHoldsTheFocusAndOnNoOther)
{
    first.window = 11;
    second.window = 12;
    installKeyboardHook (&first, first.handler(), first.inWindow());
    installKeyboardHook (&second, second.handler(), second.inWindow());
    // Sets the focus before the key goes down, because the window at that moment decides who hears
    // the tap. Press and release fall in one batch.
    const auto tapIn = [&] (unsigned long window, bool focused, PhysicalKey key)
    {
        keyboard.focusWindow = window;
        keyboard.focused = focused;
        keyboard.press (key);
        keyboard.release (key);
        step();
    };
    const auto tapped = [] (PhysicalKey key)
    { return KeyEvents { { keyNumber (key), true }, { keyNumber (key), false } }; };

    struct Case
    {
        const char* where;
        unsigned long window;
        bool focused;
        RecordingOwner* hears; // nullptr: no one
    };
    // Where no owner's window has the focus both must stay silent, with no fallback to the newest.
    // In the last row window 11 still matches the first owner, but focused is false and counts for
    // more.
    const Case cases[] = {
        { "the older owner's window", 11, true, &first },
        { "the newer owner's window", 12, true, &second },
        { "the older again", 11, true, &first },
        { "a window of this process that is no owner's (a dialog)", 0, true, nullptr },
        { "another program", 0, false, nullptr },
        { "another program, with a stale window", 11, false, nullptr },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.where);
        first.events.clear();
        second.events.clear();
        for (const auto key : { PhysicalKey::leftAlt, PhysicalKey::enter, PhysicalKey::capsLock })
            tapIn (c.window, c.focused, key);
        const auto expected = [&] (RecordingOwner& owner)
        {
            // For nullptr neither address matches, so both lists must be empty. The owner that
            // hears gets three taps as six events: down and up for left Alt, Enter and Caps Lock
            // in turn.
            if (&owner != c.hears)
                return KeyEvents {};
            auto all = tapped (PhysicalKey::leftAlt);
            for (const auto key : { PhysicalKey::enter, PhysicalKey::capsLock })
                for (const auto& event : tapped (key))
                    all.push_back (event);
            return all;
        };
        EXPECT_EQ (first.events, expected (first));
        EXPECT_EQ (second.events, expected (second));
    }

    // An owner that has left its window (its editor is off the desktop) hears nothing.
    first.window = 0;
    first.events.clear();
    // Focus window and owner window are now both 0. That must not count as a match, since 0 stands
    // for no window.
    tapIn (0, true, PhysicalKey::rightShift);
    EXPECT_TRUE (first.events.empty());
}

TEST_F (KeyboardHook, TheFocusMovingToAnotherOwnersWindowLetsTheHeldKeyGoThere)
{
    first.window = 11;
    second.window = 12;
    installKeyboardHook (&first, first.handler(), first.inWindow());
    installKeyboardHook (&second, second.handler(), second.inWindow());
    keyboard.focusWindow = 11;
    keyboard.press (PhysicalKey::leftAlt);
    step();
    ASSERT_EQ (first.events, (KeyEvents { { keyNumber (PhysicalKey::leftAlt), true } }));

    // A click in the other window, no key changing: the first lets go, the second hears nothing
    // of the key held across, not even its release.
    keyboard.focusWindow = 12;
    // No key has changed, so the hook must compare the focused window as well as the keys.
    step();
    EXPECT_EQ (first.events,
               (KeyEvents { { keyNumber (PhysicalKey::leftAlt), true }, { keyNumber (PhysicalKey::leftAlt), false } }));
    keyboard.press (PhysicalKey::rightShift);
    keyboard.release (PhysicalKey::leftAlt);
    // One batch, two outcomes: the press of right Shift belongs to window 12, while left Alt was
    // already released to the first owner and its real release is ignored.
    step();
    EXPECT_EQ (second.events, (KeyEvents { { keyNumber (PhysicalKey::rightShift), true } }));
    EXPECT_EQ (first.events.size(), 2u);

    // The key pressed in the second window and held back into the first is let go in the
    // second: the first hears nothing of it.
    keyboard.focusWindow = 11;
    keyboard.release (PhysicalKey::rightShift);
    step();
    EXPECT_EQ (second.events,
               (KeyEvents { { keyNumber (PhysicalKey::rightShift), true }, { keyNumber (PhysicalKey::rightShift), false } }));
    EXPECT_EQ (first.events.size(), 2u);
}

TEST_F (KeyboardHook, InstallingAnOwnerAgainReleasesWhatItHeldAndLeavesTheOthers)
{
    first.window = 11;
    second.window = 12;
    installKeyboardHook (&first, first.handler(), first.inWindow());
    installKeyboardHook (&second, second.handler(), second.inWindow());
    keyboard.focusWindow = 11;
    keyboard.press (PhysicalKey::rightAlt);
    step();

    // Another thread has taken the messages over: the editor starts its hook again.
    installKeyboardHook (&first, first.handler(), first.inWindow());
    // Checked without a step in between: the release has to reach the handler before the install
    // call returns, not through the queue.
    EXPECT_EQ (first.events,
               (KeyEvents { { keyNumber (PhysicalKey::rightAlt), true }, { keyNumber (PhysicalKey::rightAlt), false } }));
    keyboard.release (PhysicalKey::rightAlt); // held across: no release heard twice
    keyboard.press (PhysicalKey::rightShift);
    step();
    EXPECT_EQ (first.events.size(), 3u);
    EXPECT_EQ (first.events.back(), (std::pair<int, bool> { keyNumber (PhysicalKey::rightShift), true }));
    EXPECT_TRUE (second.events.empty());
}

TEST_F (KeyboardHook, ClosingTheLastOwnerStopsTheHookAndDropsQueuedKeys)
{
    installKeyboardHook (&first, first.handler());
    keyboard.press (PhysicalKey::rightAlt);
    keyboardHookProc(); // posted, not yet delivered
    // The press is still queued when its owner goes, so delivery has to find out that the owner is
    // gone and drop the event.
    removeKeyboardHook (&first);
    tulo::test::pumpFor (30);

    EXPECT_FALSE (isKeyboardHookInstalled());
    EXPECT_TRUE (first.events.empty());

    // An owner that was never installed, or already removed, changes nothing.
    removeKeyboardHook (&second);
    removeKeyboardHook (&first);
    EXPECT_FALSE (isKeyboardHookInstalled());
}

TEST_F (KeyboardHook, AnOwnerMayCloseFromItsOwnHandler)
{
    installKeyboardHook (&second, second.handler());
    // An Enter that closes the editor it reached.
    installKeyboardHook (&first, [this] (int key, bool isDown)
                         {
        // Recorded before the removal. The hook loses this owner while the owner's handler is
        // still running, so it must not depend on the entry once the call returns.
        first.events.emplace_back (key, isDown);
        removeKeyboardHook (&first); });

    keyboard.press (PhysicalKey::enter);
    step();
    // This release goes to no one: the owner that heard the press is gone, and the other did not
    // see the key go down.
    keyboard.release (PhysicalKey::enter);
    step();
    keyboard.press (PhysicalKey::leftAlt);
    step();

    EXPECT_EQ (first.events, (KeyEvents { { keyNumber (PhysicalKey::enter), true } }));
    EXPECT_EQ (second.events, (KeyEvents { { keyNumber (PhysicalKey::leftAlt), true } }));
}

TEST_F (KeyboardHook, ShiftAltAndCapsLockHeldWithCtrlArePartOfAShortcutAndNoFaceKey)
{
    installKeyboardHook (&first, first.handler());
    constexpr int leftCtrl = 37, rightCtrl = 105;
    const int keyS = nativeKeyCodeForPhysicalKey (keyNumber (PhysicalKey::s));
    const auto down = [] (PhysicalKey key)
    { return std::pair<int, bool> { keyNumber (key), true }; };
    const auto up = [] (PhysicalKey key)
    { return std::pair<int, bool> { keyNumber (key), false }; };

    struct Case
    {
        const char* what;
        PhysicalKey modifier;
        bool ctrlFirst; // Ctrl goes down before the modifier, else after it
        int ctrl;
        KeyEvents heard;
    };
    // A modifier held when Ctrl goes down lets go of the control it holds; one that acts only
    // as a tap never acted.
    const Case cases[] = {
        { "Ctrl+Shift+S", PhysicalKey::leftShift, true, leftCtrl, {} },
        { "Shift, then Ctrl+S", PhysicalKey::leftShift, false, leftCtrl, {} },
        { "right Ctrl+Shift+S", PhysicalKey::leftShift, true, rightCtrl, {} },
        { "Ctrl+Caps Lock+S", PhysicalKey::capsLock, true, leftCtrl, {} },
        { "Caps Lock, then Ctrl+S", PhysicalKey::capsLock, false, leftCtrl, {} },
        { "Ctrl+right Shift+S", PhysicalKey::rightShift, true, leftCtrl, {} },
        { "right Shift, then Ctrl+S", PhysicalKey::rightShift, false, leftCtrl, { down (PhysicalKey::rightShift), up (PhysicalKey::rightShift) } },
        { "Ctrl+Alt+S", PhysicalKey::leftAlt, true, leftCtrl, {} },
        { "Alt, then Ctrl+S", PhysicalKey::leftAlt, false, leftCtrl, { down (PhysicalKey::leftAlt), up (PhysicalKey::leftAlt) } },
        { "Ctrl+AltGr+S", PhysicalKey::rightAlt, true, rightCtrl, {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        first.events.clear();
        if (c.ctrlFirst)
            keyboard.pressCode (c.ctrl);
        keyboard.press (c.modifier);
        // When Ctrl comes second, this read sees the modifier alone. Right Shift and left Alt act
        // at once, so their press goes out here and a release must follow when Ctrl arrives. Left
        // Shift and Caps Lock act as taps, so nothing has been sent yet and their expected lists
        // are empty.
        step();
        if (! c.ctrlFirst)
            keyboard.pressCode (c.ctrl);
        keyboard.pressCode (keyS);
        step();
        keyboard.releaseCode (keyS);
        keyboard.release (c.modifier);
        step();
        // Ctrl goes up after the modifier, so the modifier's release happens inside the shortcut
        // and must not be taken for the end of a tap.
        keyboard.releaseCode (c.ctrl);
        step();
        EXPECT_EQ (first.events, c.heard);

        // Alone again, each is the face's key.
        first.events.clear();
        keyboard.press (c.modifier);
        keyboard.release (c.modifier);
        step();
        EXPECT_EQ (first.events, (KeyEvents { down (c.modifier), up (c.modifier) }));
    }

    // Enter is no modifier: Ctrl+Enter is still the face's Enter.
    first.events.clear();
    keyboard.pressCode (leftCtrl);
    keyboard.press (PhysicalKey::enter);
    keyboard.release (PhysicalKey::enter);
    keyboard.releaseCode (leftCtrl);
    step();
    EXPECT_EQ (first.events, (KeyEvents { down (PhysicalKey::enter), up (PhysicalKey::enter) }));
}

TEST_F (KeyboardHook, ATapGoesToTheOwnerWhoseWindowHadTheFocusWhenItsKeyWentDown)
{
    first.window = 11;
    second.window = 12;
    installKeyboardHook (&first, first.handler(), first.inWindow());
    installKeyboardHook (&second, second.handler(), second.inWindow());

    // Both in one batch, the focus moved between them: each goes where it went down.
    keyboard.focusWindow = 11;
    keyboard.press (PhysicalKey::leftShift);
    // The focus moves while the key is down and before any read. By the time of the step it is
    // back at 11, so the hook has to use the window noted with each press and not the current one.
    keyboard.focusWindow = 12;
    keyboard.release (PhysicalKey::leftShift);
    keyboard.press (PhysicalKey::capsLock);
    keyboard.focusWindow = 11;
    keyboard.release (PhysicalKey::capsLock);
    step();

    EXPECT_EQ (first.events, (KeyEvents { { keyNumber (PhysicalKey::leftShift), true }, { keyNumber (PhysicalKey::leftShift), false } }));
    EXPECT_EQ (second.events, (KeyEvents { { keyNumber (PhysicalKey::capsLock), true }, { keyNumber (PhysicalKey::capsLock), false } }));
}

TEST_F (KeyboardHook, PhysicalKeysAreDownAsTheKeyboardSays)
{
    // No hook is installed here: isPhysicalKeyDown answers from the source, and does so for z,
    // which the hook does not report.
    keyboard.press (PhysicalKey::z);
    keyboard.press (PhysicalKey::numpadEnter);

    EXPECT_TRUE (isPhysicalKeyDown (keyNumber (PhysicalKey::z)));
    EXPECT_TRUE (isPhysicalKeyDown (keyNumber (PhysicalKey::numpadEnter)));
    // The two Enter keys are told apart, and numbers such as -1 and 500 count as up instead of
    // failing.
    for (const int up : { keyNumber (PhysicalKey::x), keyNumber (PhysicalKey::enter), keyNumber (PhysicalKey::none), -1, 500 })
        EXPECT_FALSE (isPhysicalKeyDown (up)) << "key " << up;

    keyboard.available = false;
    // z is still pressed in the fake, but without a keyboard to read the answer is up.
    EXPECT_FALSE (isPhysicalKeyDown (keyNumber (PhysicalKey::z)));
}
