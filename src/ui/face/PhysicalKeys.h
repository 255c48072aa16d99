#pragma once

#include <juce_core/juce_core.h>

/** Key positions named after a US keyboard, whatever the current layout prints on them. The
    codes are the ints the keyboard functions and the hook pass around; pad slot i is key i. */
enum class PhysicalKey : int
{
    z,
    x,
    c,
    v,
    b,
    n,
    m,
    comma,
    period,
    slash,
    q,
    w,
    e,
    r,
    t,
    y,
    u,
    i,
    o,
    p,
    a,
    s,
    d,
    f,
    g,
    h,
    j,
    k,
    l,
    semicolon,
    digit1,
    digit2,
    digit3,
    digit4,
    digit5,
    digit6,
    digit7,
    digit8,
    digit9,
    digit0,
    minus,
    equals,
    space,
    enter,
    escape,
    tab,
    backspace,
    capsLock,
    left,
    right,
    up,
    down,
    numpad0,
    numpad1,
    numpad2,
    numpad3,
    numpad4,
    numpad5,
    numpad6,
    numpad7,
    numpad8,
    numpad9,
    numpadEnter,
    leftAlt,
    rightAlt,
    leftShift,
    rightShift,
    none
};

constexpr int keyNumber (PhysicalKey key) { return static_cast<int> (key); }

/** The pad keys are the first eight positions, Z to comma. */
constexpr int numPadKeys = 8;

// On this platform a "virtual key" is the X keysym a key types at its base level in the current
// layout (for Latin-1 characters the character's code); 0 means none.

/** The physical key of an X key code (the server's evdev codes: a set-1 scan code + 8, extended
    keys by their own codes: keypad Enter 104, right Alt 108, the arrows 111, 113, 114, 116);
    67 (none) for keys the machine does not use. */
int physicalKeyFromNative (int x11KeyCode);

/** The X key code of a physical key, 0 for none. */
int nativeKeyCodeForPhysicalKey (int physicalKey);

/** Whether the X key code is one of the Ctrl keys (the server's evdev codes 37 and 105): the
    machine plays no Ctrl key, but a key held with one is part of a shortcut. */
bool isControlKeyCode (int x11KeyCode);

/** The position of a PC set-1 scan code among keys 0..41, else 67. */
int physicalKeyFromScanCode (int scanCode);

/** The set-1 scan code of keys 0..41, else 0. */
int scanCodeForPhysicalKey (int physicalKey);

/** The keysym the key types in the current layout; without a display, or where the layout has
    nothing on the key, the US layout's keysym. 0 for 67 and codes outside the table. */
int padKeyCode (int physicalKey);

/** The pad key (0..7) that types this key code in the current layout, letter case ignored;
    -1 for none. */
int padKeyForKeyCode (int keyCode);

/** The character a keysym types without modifiers; empty for none or a control character. A dead
    key gives its accent. */
juce::String characterForVirtualKey (int virtualKey);

/** The label of a key for the current layout: its character upper-cased, or a name ("Space",
    "Enter", "AltGr" ...); empty where the key has neither. */
juce::String physicalKeyCaption (int physicalKey);

/** True when the current layout types one of the usual programming characters (at sign,
    backslash, braces ...) only with AltGr, so the right Alt key is AltGr there. */
bool layoutHasAltGr();

/** Whether the key is held down now, asked of the key-state source (the X keymap unless a test
    replaced it). Message thread. */
bool isPhysicalKeyDown (int physicalKey);
