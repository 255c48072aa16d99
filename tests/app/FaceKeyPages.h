#pragma once

#include "app/PluginEditor.h"

#include "support/MessagePump.h"
#include "ui/face/FaceplateComponent.h"
#include "ui/face/FakeKeyboard.h"
#include "ui/face/KeyboardHook.h"
#include "ui/face/LCDDisplayComponent.h"
#include "ui/face/MasterControlComponent.h"
#include "ui/face/MenuNavigationManager.h"
#include "ui/face/PhysicalKeys.h"
#include "ui/machine/MachineView.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tulo::test
{
/** Runs every message posted so far: a marker posted now runs after them. */
inline bool runPostedMessages()
{
    auto delivered = std::make_shared<bool> (false);
    juce::MessageManager::callAsync ([delivered]
                                     { *delivered = true; });
    return pumpUntil ([delivered]
                      { return *delivered; });
}

/** One computer key of the face as a user's keyboard brings it to the editor: a key press
    with its code, or, for the keys the framework reports no press for, the keyboard hook. */
struct FaceKey
{
    const char* name; // as the README's key table names it
    PhysicalKey key;
    int keyCode; // 0 for a hook key

    /** Down and up, as the window's peer and the hook deliver them: a hook key's press and
        release are changes the hook reads and posts, each once. */
    void tap (PluginEditor& editor, FakeKeyboard& keyboard) const
    {
        keyboard.press (key);
        if (keyCode == 0)
        {
            keyboardHookProc();
            runPostedMessages();
        }
        editor.keyStateChanged (true);
        if (keyCode != 0)
            editor.keyPressed (juce::KeyPress (keyCode));
        keyboard.release (key);
        if (keyCode == 0)
        {
            keyboardHookProc();
            runPostedMessages();
        }
        editor.keyStateChanged (false);
        // Caps Lock lets its face key go a moment later.
        if (key == PhysicalKey::capsLock)
        {
            auto& songSegment = editor.getMachineView().getFaceplate()->getTop().getProgramming().getSongSegmentButton();
            EXPECT_TRUE (pumpUntil ([&songSegment]
                                    { return ! songSegment.isPressed(); }));
        }
        pumpFor (5);
    }
};

inline FaceKey typedKey (const char* name, PhysicalKey key, int code) { return { name, key, code }; }
inline FaceKey hookKey (const char* name, PhysicalKey key) { return { name, key, 0 }; }

/** The keypad digit's computer key, the top row's. */
inline FaceKey digitKey (int digit)
{
    static const char* const names[] = { "0", "1", "2", "3", "4", "5", "6", "7", "8", "9" };
    const auto key = digit == 0 ? PhysicalKey::digit0 : static_cast<PhysicalKey> (keyNumber (PhysicalKey::digit1) + digit - 1);
    return typedKey (names[digit], key, '0' + digit);
}

/** The menu keys Q W E R (Set-up, Disk, MIDI, Sample) and the programming keys A to K. */
inline FaceKey menuKey (int column)
{
    static const char* const names[] = { "Q", "W", "E", "R" };
    return typedKey (names[column], static_cast<PhysicalKey> (keyNumber (PhysicalKey::q) + column), juce::String (names[column]).toLowerCase()[0]);
}

inline FaceKey programmingKey (int index)
{
    static const char* const names[] = { "A", "S", "D", "F", "G", "H", "J", "K" };
    return typedKey (names[index], static_cast<PhysicalKey> (keyNumber (PhysicalKey::a) + index), juce::String (names[index]).toLowerCase()[0]);
}

/** A key of the face and what the LCD shows once it is tapped on the home screen: a text on
    one of its lines, or nothing when the key opens no page there. */
struct FaceKeyPage
{
    FaceKey key;
    const char* shows;
};

/** Every computer key that presses a face control (the README's key table lists them), with
    the page each opens from the home screen of a fresh machine in segment mode. */
inline std::vector<FaceKeyPage> faceKeyPages()
{
    std::vector<FaceKeyPage> pages;
    const char* const padNames[] = { "Z", "X", "C", "V", "B", "N", "M", "," };
    for (int slot = 0; slot < 8; ++slot)
        pages.push_back ({ typedKey (padNames[slot], static_cast<PhysicalKey> (slot), padKeyCode (slot)), nullptr });

    const char* const menuPages[] = { "Set-up Function?", "Disk Function?", "MIDI Function?", "Sample Mode" };
    for (int column = 0; column < 4; ++column)
        pages.push_back ({ menuKey (column), menuPages[column] });

    // Count-In, Swing, Copy, Time Signature, Segment Length, Erase, Quantize; Undo opens none.
    const char* const programmingPages[] = { "Count-In", "Swing", "Copy Seg", "Time-Signature", "Length", "Erase", "Auto-Correct", nullptr };
    for (int index = 0; index < 8; ++index)
        pages.push_back ({ programmingKey (index), programmingPages[index] });

    // A typed digit waits on the home screen for the second one.
    for (int digit = 0; digit < 10; ++digit)
        pages.push_back ({ digitKey (digit), "" });
    pages.push_back ({ typedKey ("=", PhysicalKey::equals, '='), "" });

    pages.push_back ({ hookKey ("Enter", PhysicalKey::enter), nullptr });
    pages.push_back ({ typedKey ("Left", PhysicalKey::left, juce::KeyPress::leftKey), nullptr });
    pages.push_back ({ typedKey ("Right", PhysicalKey::right, juce::KeyPress::rightKey), nullptr });
    pages.push_back ({ typedKey ("Up", PhysicalKey::up, juce::KeyPress::upKey), nullptr });
    pages.push_back ({ typedKey ("Down", PhysicalKey::down, juce::KeyPress::downKey), nullptr });
    pages.push_back ({ typedKey ("Space", PhysicalKey::space, juce::KeyPress::spaceKey), nullptr });
    pages.push_back ({ hookKey ("Caps Lock", PhysicalKey::capsLock), nullptr });
    pages.push_back ({ hookKey ("Left Alt", PhysicalKey::leftAlt), nullptr });
    pages.push_back ({ hookKey ("Right Alt", PhysicalKey::rightAlt), nullptr });
    pages.push_back ({ hookKey ("Left Shift", PhysicalKey::leftShift), "TUNE" });
    pages.push_back ({ hookKey ("Right Shift", PhysicalKey::rightShift), nullptr });
    return pages;
}

/** The menu key that opens a function menu, then the keys that choose its item at `index`:
    its number typed where the keypad takes it (the Disk menu's items past 9 it does not),
    else Right to the item and Enter. */
inline std::vector<FaceKey> keysForMenuItem (int menuColumn, int index, int number)
{
    std::vector<FaceKey> keys { menuKey (menuColumn) };
    const auto typed = menuColumn == 0 || number <= 9;
    if (! typed)
    {
        for (int step = 0; step < index; ++step)
            keys.push_back (typedKey ("Right", PhysicalKey::right, juce::KeyPress::rightKey));
        keys.push_back (hookKey ("Enter", PhysicalKey::enter));
        return keys;
    }
    if (number >= 10)
        keys.push_back (digitKey (number / 10));
    keys.push_back (digitKey (number % 10));
    return keys;
}

/** What the LCD shows the user: its four lines and whether its cursor blinks. */
struct LcdView
{
    juce::StringArray lines;
    bool cursorBlinks = false;

    bool operator== (const LcdView& other) const { return lines == other.lines && cursorBlinks == other.cursorBlinks; }
    bool contains (const juce::String& text) const
    {
        for (const auto& line : lines)
            if (line.contains (text))
                return true;
        return false;
    }
    juce::String text() const { return lines.joinIntoString (" | ") + (cursorBlinks ? " (cursor)" : ""); }
};

inline LcdView lcdViewOf (MachineView& view)
{
    auto& lcd = view.getMasterControl()->getLcd();
    LcdView seen;
    for (int line = 0; line < LCDDisplayComponent::lineCount; ++line)
    {
        juce::String text;
        for (int column = 0; column < LCDDisplayComponent::columnCount; ++column)
            text += juce::String::charToString (lcd.cell (column, line));
        seen.lines.add (text);
    }
    seen.cursorBlinks = lcd.cursorBlinkInterval() > 0;
    return seen;
}
} // namespace tulo::test
