#pragma once

#include "ui/face/X11Keyboard.h"

#include <vector>

/** What the keyboard hook and isPhysicalKeyDown ask of the system: the keys held now and whether
    this process has the keyboard focus. The system's form reads the X server; tests put a double
    in its place. Message thread. */
class KeyboardStateSource
{
public:
    virtual ~KeyboardStateSource() = default;

    /** Fills keys with the state of every X key code; false when there is no keyboard to read (no
        display), and then nothing counts as held. */
    virtual bool readKeymap (x11keyboard::Keymap& keys) = 0;

    /** Whether one of this process's windows has the keyboard focus; for the plug-in the host's
        window that holds the editor counts. */
    virtual bool hasKeyboardFocus() = 0;

    /** Appends Caps Lock's presses and releases since the last call, each with its lock just
        before it; false when the system reports none this way, and the keymap then tells. */
    virtual bool takeCapsLockChanges (std::vector<x11keyboard::CapsLockKeyChange>&) { return false; }

    /** Caps Lock's lock; false when it cannot be read. */
    virtual bool readCapsLock (bool&) { return false; }

    /** Sets Caps Lock's lock for the whole system. */
    virtual void setCapsLock (bool) {}

    static bool isKeyCodeDown (const x11keyboard::Keymap& keys, int x11KeyCode);
};

/** The source in use: the system's unless a test set another. */
KeyboardStateSource& keyboardStateSource();

/** Replaces the source in use (nullptr: the system's again); returns the one it replaced, nullptr
    for the system's. The caller keeps the source alive while it is set. */
KeyboardStateSource* setKeyboardStateSource (KeyboardStateSource* source);
