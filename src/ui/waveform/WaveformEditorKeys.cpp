/*
 * Translates key presses into editor commands and remembers which of Space and the eight chop
 * digits are held, so that key repeat does not fire them again. A press goes through the bare keys
 * first, then the chop digits when Ctrl is up, then the Ctrl letters. The held flags are set while
 * a press is handled and cleared by the key state and focus calls, so both of those must reach
 * this object.
 */
#include "WaveformEditorKeys.h"

#include "ui/face/PhysicalKeys.h"

namespace tulo
{
namespace
{
    /** Chop key i (0..7) is down: the number row's digit i + 1 or the keypad's. */
    bool isChopKeyDown (int i)
    {
        // Adding i relies on the key numbers of the digits running on without gaps in both groups.
        return isPhysicalKeyDown (keyNumber (PhysicalKey::digit1) + i) || isPhysicalKeyDown (keyNumber (PhysicalKey::numpad1) + i);
    }

    WaveformEditorKeys::Press pressFor (WaveformEditorKeys::Command command) { return { command, -1, true }; }
} // namespace

WaveformEditorKeys::Press WaveformEditorKeys::press (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    const auto bare = ! mods.isShiftDown() && ! mods.isCtrlDown() && ! mods.isAltDown();
    const auto code = key.getKeyCode();
    if (bare && code == juce::KeyPress::escapeKey)
        return pressFor (Command::close);
    if (bare && (code == juce::KeyPress::leftKey || code == juce::KeyPress::rightKey))
        return pressFor (code == juce::KeyPress::rightKey ? Command::stepRight : Command::stepLeft);
    // The exchange marks Space as held and hands back the former state: the first press toggles
    // playback, while a repeat is consumed without a command.
    if (bare && code == juce::KeyPress::spaceKey)
        return std::exchange (spaceHeld, true) ? Press { Command::none, -1, true } : pressFor (Command::togglePlay);
    if (bare && (code == juce::KeyPress::deleteKey || code == juce::KeyPress::backspaceKey))
        return pressFor (Command::deleteRegion);
    // Shift or Alt with a digit still gets here, since only Ctrl is ruled out.
    if (! mods.isCtrlDown())
        return chopPress (key);

    // With Ctrl down the text may be a control character, 26 for Ctrl+Z, which lies below the
    // space; the key code then supplies the letter.
    const auto letter = juce::CharacterFunctions::toUpperCase (key.getTextCharacter() >= ' ' ? key.getTextCharacter() : static_cast<juce::juce_wchar> (code));
    // Tested ahead of the switch, where Ctrl+Shift+Z would otherwise match 'Z' and undo.
    if ((mods.isShiftDown() && letter == 'Z') || letter == 'Y')
        return pressFor (Command::redo);
    switch (letter)
    {
        case 'Z': return pressFor (Command::undo);
        case 'C': return pressFor (Command::copy);
        case 'X': return pressFor (Command::cut);
        case 'M': return pressFor (Command::toggleMove);
        case 'V': return pressFor (Command::paste);
        case 'L': return pressFor (Command::toggleSetLoop);
        default: return {};
    }
}

WaveformEditorKeys::Press WaveformEditorKeys::chopPress (const juce::KeyPress& key)
{
    std::array<bool, 8> down {};
    auto anyDown = false;
    for (int i = 0; i < 8; ++i)
    {
        down[static_cast<size_t> (i)] = isChopKeyDown (i);
        anyDown = anyDown || down[static_cast<size_t> (i)];
    }
    if (anyDown)
    {
        // Of the digits that went down since the last press, the highest plays.
        auto chosen = -1;
        // With 3 held, if 5 and 7 have both gone down since, 7 is chosen and 5 is skipped.
        for (int i = 7; i >= 0 && chosen < 0; --i)
            if (down[static_cast<size_t> (i)] && ! chopKeyHeld[static_cast<size_t> (i)])
                chosen = i;
        // Stores the whole state, so the skipped digit counts as held and does not play on the
        // next repeat.
        chopKeyHeld = down;
        if (chosen < 0)
            return {};
        return { Command::auditionChop, chosen, true };
    }
    // Without the key state (a synthesised press), the typed digit counts.
    const auto typed = key.getTextCharacter();
    if (typed < '1' || typed > '8')
        return {};
    // The digits are one-based and the chops zero-based: '5' gives index 4.
    const auto index = static_cast<size_t> (typed - '1');
    if (std::exchange (chopKeyHeld[index], true))
        return { Command::none, -1, true };
    return { Command::auditionChop, static_cast<int> (index), true };
}

// Clears flags but sets none: marking a digit held here, before its press is handled, would make
// that press look like a repeat.
void WaveformEditorKeys::keysChanged()
{
    if (! isPhysicalKeyDown (keyNumber (PhysicalKey::space)))
        spaceHeld = false;
    for (int i = 0; i < 8; ++i)
        if (! isChopKeyDown (i))
            chopKeyHeld[static_cast<size_t> (i)] = false;
}

// A key still down after this counts as new at its next press or repeat.
void WaveformEditorKeys::releaseAll() noexcept
{
    spaceHeld = false;
    chopKeyHeld.fill (false);
}
} // namespace tulo
