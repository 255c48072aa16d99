#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <optional>

/** Receives a physical key (PhysicalKey code) and whether it went down. */
using PhysicalKeyHandler = std::function<void (int key, bool isDown)>;

/** The process-wide slot of the physical-key handler. Message thread. */
class GlobalUiHook
{
public:
    /** Moves the handler into the slot, destroying the previous one. */
    static void install (PhysicalKeyHandler handler);

    /** Destroys the handler in the slot, if any. */
    static void clear();

    static bool isInstalled();

    /** Calls the handler with the key when one is installed; does nothing otherwise. */
    static void deliver (int key, bool isDown);
};

/** A hook key's change, posted to the message thread and handed to GlobalUiHook's handler when
    it is delivered; dropped when the handler has gone by then. */
class PhysicalKeyMessage : public juce::MessageManager::MessageBase
{
public:
    PhysicalKeyMessage (int key, bool isDown);

    void messageCallback() override;

private:
    int key;
    bool isDown;
};

/** The keyboard hook: reports Enter, keypad Enter, Caps Lock and the left and right Alt and Shift
    keys, which the framework's key events report poorly, as PhysicalKeyMessages. It reads every
    press and release from the keyboard's events in the order they came, which wait for as long
    as the message thread is busy, so no tap is lost however short; a short message-thread timer
    takes them (keyboardHookProc). Only changes made while this process had the keyboard focus
    count, and losing the focus releases every key it reported down. With no keyboard to read
    (no display) nothing is reported.

    Every owner (an editor window) installs its handler for as long as it lives; the newest live
    owner's handler is the one in GlobalUiHook. Removing the newest hands the hook to the newest
    remaining owner; removing an older one leaves it; removing the last stops the hook.
    Message thread. */

/** Makes handler the owner's and the owner the newest (again, when it was one already). */
void installKeyboardHook (const void* owner, PhysicalKeyHandler handler);

/** Drops the owner's handler; an owner that holds none is ignored. */
void removeKeyboardHook (const void* owner);

/** Takes the hook keys' presses and releases since the last call, posting each; the hook's timer
    calls it. Does nothing while no owner is installed. */
void keyboardHookProc();

/** Caps Lock's lock just before the press of Caps Lock the hook reported last; empty before the
    first (or when no hook runs). */
std::optional<bool> capsLockBeforeLastPress();

/** Whether the hook runs (some owner is installed). */
bool isKeyboardHookInstalled();
