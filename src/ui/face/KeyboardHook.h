#pragma once

#include <juce_events/juce_events.h>

#include <functional>

/** Receives a physical key (PhysicalKey code) and whether it went down. */
using PhysicalKeyHandler = std::function<void (int key, bool isDown)>;

/** The window an owner's keys land in, as KeyboardStateSource::windowOf names it; 0 while it
    has none. */
using HookWindow = std::function<unsigned long()>;

/** The keyboard hook: reports Enter, keypad Enter, Caps Lock and the left and right Alt and Shift
    keys, which the framework's key events report poorly, each to the one owner (an editor
    window) it was typed in, on the message thread. It reads every press and release from the
    keyboard's events in the order they came, which wait for as long as the message thread is
    busy, so no tap is lost however short; a short message-thread timer takes them
    (keyboardHookProc). A change counts for the owner whose window held the keyboard focus when
    it was made, and for no other; an owner that gives no window takes the changes made in any
    window of this process that no owner's window holds (the newest such owner). The focus
    leaving an owner's window releases every key it was told of as down.

    Shift, Alt and Caps Lock are the face's keys only alone: one that goes down while Ctrl is
    held, or is held when Ctrl goes down, is part of a shortcut (Ctrl+Shift+S, Ctrl+Shift+Z) and
    its owner hears nothing of it (one it was told of as down is let go at once). Left Shift and
    Caps Lock, which do one thing per press, are told as one tap, down and up, when they come up
    without Ctrl; the others are told at once. Each change goes to the owner whose window had the
    focus when its key went down.

    Every owner installs its handler for as long as it lives; removing the last stops the hook.
    Message thread. */

/** Makes handler and window the owner's (again, when it was one already: it is first told
    its keys held are up, and a key held now is no press of its until pressed again). */
void installKeyboardHook (const void* owner, PhysicalKeyHandler handler, HookWindow window = {});

/** Drops the owner's handler; an owner that holds none is ignored. */
void removeKeyboardHook (const void* owner);

/** Takes the hook keys' presses and releases since the last call, posting each; the hook's timer
    calls it. Does nothing while no owner is installed. */
void keyboardHookProc();

/** Whether the hook runs (some owner is installed). */
bool isKeyboardHookInstalled();
