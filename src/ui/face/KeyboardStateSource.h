#pragma once

#include "ui/face/X11KeyEvents.h"
#include "ui/face/X11Keyboard.h"

#include <vector>

namespace juce
{
class Component;
}

/** What the keyboard hook and isPhysicalKeyDown ask of the system: the keys held now, every key's
    presses and releases in the order they came, and whether this process has the keyboard
    focus. The system's form reads the X server; tests put a double in its place. Message
    thread. */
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

    /** The window of this process's that the keyboard's keys go to now (see
        x11keyboard::focusedWindowAmong); 0 for none, or for one that cannot be told. */
    virtual unsigned long focusedWindow() { return 0; }

    /** The window the component's keys land in, as focusedWindow and the key changes name it;
        0 while it has none. */
    virtual unsigned long windowOf (const juce::Component&) { return 0; }

    /** Appends every key's presses and releases since the last call in the order they came,
        each with whether this process had the keyboard focus then, the window it went to and
        Caps Lock's lock just before it; false when there are none to read (no display), and then nothing changes. */
    virtual bool takeKeyChanges (std::vector<x11keyboard::KeyChange>&) { return false; }

    /** No more changes are wanted until the next takeKeyChanges, which reports only what comes
        after it. */
    virtual void stopKeyChanges() {}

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
