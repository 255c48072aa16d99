#pragma once

#include "ui/face/KeyboardStateSource.h"
#include "ui/face/PhysicalKeys.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tulo::test
{
/** A keyboard whose keys and focus the test sets. */
class FakeKeyboard final : public KeyboardStateSource
{
public:
    bool readKeymap (x11keyboard::Keymap& out) override
    {
        out = keys;
        return available;
    }

    bool hasKeyboardFocus() override { return focused; }

    bool takeCapsLockChanges (std::vector<x11keyboard::CapsLockKeyChange>& out) override
    {
        if (! capsLockEvents)
            return false;
        out.insert (out.end(), capsLockChanges.begin(), capsLockChanges.end());
        capsLockChanges.clear();
        return true;
    }

    bool readCapsLock (bool& locked) override
    {
        locked = capsLocked;
        return true;
    }

    void setCapsLock (bool locked) override { capsLocked = locked; }

    /** Caps Lock pressed or released as the server's lock key: the lock changes as the server's
        does (on at the press, off at the release when it was on before the press). */
    void capsLockKey (bool down)
    {
        capsLockChanges.push_back ({ down, capsLocked });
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

    void press (PhysicalKey key) { setKey (key, true); }
    void release (PhysicalKey key) { setKey (key, false); }

    bool available = true;
    bool focused = true;
    bool capsLockEvents = false;
    bool capsLocked = false;
    std::vector<x11keyboard::CapsLockKeyChange> capsLockChanges;

private:
    void setKey (PhysicalKey key, bool down)
    {
        const int keyCode = nativeKeyCodeForPhysicalKey (keyNumber (key));
        auto& byte = keys[static_cast<size_t> (keyCode / 8)];
        const auto bit = static_cast<std::uint8_t> (1u << (keyCode % 8));
        byte = static_cast<std::uint8_t> (down ? (byte | bit) : (byte & ~bit));
    }

    x11keyboard::Keymap keys {};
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
