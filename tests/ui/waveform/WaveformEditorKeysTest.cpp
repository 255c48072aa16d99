/*
 * Presses keys on the key handler and checks the command, the consumed flag and the chop index
 * that come back. The first test is a table in which each row gets a handler of its own. The
 * second drives one handler through press, repeat and release, with a fake keyboard supplying
 * which keys are physically down, so there the order of calls is the subject of the test.
 */
#include "ui/waveform/WaveformEditorKeys.h"

#include "ui/face/FakeKeyboard.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using namespace tulo;
using Command = WaveformEditorKeys::Command;

// The letter serves as both key code and text character, and stays lower case even when Shift is
// added.
juce::KeyPress ctrl (char letter, bool shift = false)
{
    const auto mods = shift ? juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier : juce::ModifierKeys::ctrlModifier;
    return juce::KeyPress (letter, mods, static_cast<juce::juce_wchar> (letter));
}

TEST (WaveformEditorKeys, EachPressAsksForItsCommand)
{
    struct Case
    {
        const char* what;
        juce::KeyPress key;
        Command command;
        bool consumed;
    };
    // Unbound keys must come back unconsumed as well as without a command, as Shift+Escape and
    // Ctrl+3 do.
    const std::vector<Case> cases {
        { "Escape", juce::KeyPress (juce::KeyPress::escapeKey), Command::close, true },
        { "Shift+Escape", juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0), Command::none, false },
        { "Left", juce::KeyPress (juce::KeyPress::leftKey), Command::stepLeft, true },
        { "Right", juce::KeyPress (juce::KeyPress::rightKey), Command::stepRight, true },
        { "Delete", juce::KeyPress (juce::KeyPress::deleteKey), Command::deleteRegion, true },
        { "Backspace", juce::KeyPress (juce::KeyPress::backspaceKey), Command::deleteRegion, true },
        { "Ctrl+Z", ctrl ('z'), Command::undo, true },
        { "Ctrl+Shift+Z", ctrl ('z', true), Command::redo, true },
        { "Ctrl+Y", ctrl ('y'), Command::redo, true },
        { "Ctrl+C", ctrl ('c'), Command::copy, true },
        { "Ctrl+X", ctrl ('x'), Command::cut, true },
        { "Ctrl+M", ctrl ('m'), Command::toggleMove, true },
        { "Ctrl+V", ctrl ('v'), Command::paste, true },
        { "Ctrl+L", ctrl ('l'), Command::toggleSetLoop, true },
        { "Ctrl+Q", ctrl ('q'), Command::none, false },
        { "Ctrl+3", ctrl ('3'), Command::none, false },
        { "9", juce::KeyPress ('9', {}, '9'), Command::none, false },
    };
    test::FakeKeyboard keyboard;
    test::FakeKeyboardScope scope { keyboard };
    for (const auto& c : cases)
    {
        // A fresh handler per row keeps any held-key state of one press from affecting the next.
        WaveformEditorKeys keys;
        const auto press = keys.press (c.key);
        EXPECT_EQ (press.command, c.command) << c.what;
        EXPECT_EQ (press.consumed, c.consumed) << c.what;
    }
}

// A key held down repeats its press; it acts again only once it went up.
TEST (WaveformEditorKeys, AHeldSpaceOrChopDigitActsOnceUntilItGoesUp)
{
    test::FakeKeyboard keyboard;
    test::FakeKeyboardScope scope { keyboard };
    WaveformEditorKeys keys;
    const juce::KeyPress space (juce::KeyPress::spaceKey);

    // The fake keyboard is told before the handler, so the key already counts as down when its
    // press arrives.
    keyboard.press (PhysicalKey::space);
    EXPECT_EQ (keys.press (space).command, Command::togglePlay);
    const auto repeat = keys.press (space);
    EXPECT_EQ (repeat.command, Command::none);
    EXPECT_TRUE (repeat.consumed) << "the editor keeps a held Space";
    // A key change alone does not re-arm Space; the key must also be up, which is the state set
    // before the second call.
    keys.keysChanged();
    EXPECT_EQ (keys.press (space).command, Command::none) << "still down";
    keyboard.release (PhysicalKey::space);
    keys.keysChanged();
    EXPECT_EQ (keys.press (space).command, Command::togglePlay);

    keyboard.press (PhysicalKey::digit3);
    const auto three = keys.press (juce::KeyPress ('3', {}, '3'));
    EXPECT_EQ (three.command, Command::auditionChop);
    // Chops count from zero, so digit 3 auditions chop 2.
    EXPECT_EQ (three.chop, 2);
    EXPECT_EQ (keys.press (juce::KeyPress ('3', {}, '3')).command, Command::none);
    // The fake keyboard still has digit 3 down here, so only releaseAll can explain the next press
    // acting again.
    keys.releaseAll();
    EXPECT_EQ (keys.press (juce::KeyPress ('3', {}, '3')).chop, 2) << "a lost focus forgets the held keys";
}
} // namespace
