#pragma once

#include "ui/face/KeyboardStateSource.h"
#include "ui/face/PhysicalKeys.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

namespace tulo::test
{
/** A keyboard whose keys and focus the test sets. Each press and release is also a change the
    hook takes, with the focus set then (and the window holding it) and Caps Lock's lock before
    it, as the server's events carry them. Every component is in window 1 unless the test puts
    it in another. */
class FakeKeyboard final : public KeyboardStateSource
{
public:
    bool readKeymap (x11keyboard::Keymap& out) override
    {
        out = keys;
        return available;
    }

    bool hasKeyboardFocus() override { return focused; }

    unsigned long focusedWindow() override { return focused ? focusWindow : 0; }

    unsigned long windowOf (const juce::Component& component) override
    {
        const auto found = windows.find (&component);
        return found != windows.end() ? found->second : 1;
    }

    bool takeKeyChanges (std::vector<x11keyboard::KeyChange>& out) override
    {
        if (! available)
            return false;
        out.insert (out.end(), changes.begin(), changes.end());
        changes.clear();
        return true;
    }

    bool readCapsLock (bool& locked) override
    {
        locked = capsLocked;
        return true;
    }

    void setCapsLock (bool locked) override { capsLocked = locked; }

    /** Caps Lock locks as the server's lock key does: on at the press, off at the release when
        it was on before the press. */
    void press (PhysicalKey key) { setKey (key, true); }
    void release (PhysicalKey key) { setKey (key, false); }

    /** A key the machine plays nothing on, by its X key code (left Ctrl is 37). */
    void pressCode (int keyCode) { setKeyCode (keyCode, true); }
    void releaseCode (int keyCode) { setKeyCode (keyCode, false); }

    bool available = true;
    bool focused = true;
    /** The window with the focus while focused; 0 for one that holds no owner's window. */
    unsigned long focusWindow = 1;
    std::map<const juce::Component*, unsigned long> windows;
    bool capsLocked = false;

private:
    void setKeyCode (int keyCode, bool down)
    {
        changes.push_back ({ keyCode, down, focused, capsLocked, focusedWindow() });
        auto& byte = keys[static_cast<size_t> (keyCode / 8)];
        const auto bit = static_cast<std::uint8_t> (1u << (keyCode % 8));
        byte = static_cast<std::uint8_t> (down ? (byte | bit) : (byte & ~bit));
    }

    void setKey (PhysicalKey key, bool down)
    {
        setKeyCode (nativeKeyCodeForPhysicalKey (keyNumber (key)), down);
        if (key != PhysicalKey::capsLock)
            return;
        if (down)
        {
            lockedAtPress = capsLocked;
            capsLocked = true;
        }
        else if (lockedAtPress)
        {
            capsLocked = false;
        }
    }

    x11keyboard::Keymap keys {};
    std::vector<x11keyboard::KeyChange> changes;
    bool lockedAtPress = false;
};

/** Puts the fake keyboard in place of the system's for the scope's life. */
struct FakeKeyboardScope
{
    explicit FakeKeyboardScope (KeyboardStateSource& source) : previous (setKeyboardStateSource (&source)) {}
    ~FakeKeyboardScope() { setKeyboardStateSource (previous); }
    KeyboardStateSource* previous;
};
} // namespace tulo::test
