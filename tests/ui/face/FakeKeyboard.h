#pragma once

#include "ui/face/KeyboardStateSource.h"
#include "ui/face/PhysicalKeys.h"

#include <cstddef>
#include <cstdint>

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

    void press (PhysicalKey key) { setKey (key, true); }
    void release (PhysicalKey key) { setKey (key, false); }

    bool available = true;
    bool focused = true;

private:
    void setKey (PhysicalKey key, bool down)
    {
        const int keyCode = nativeKeyCodeForPhysicalKey (keyNumber (key));
        auto& byte = keys[static_cast<size_t> (keyCode / 8)];
        const auto bit = static_cast<std::uint8_t> (1u << (keyCode % 8));
        byte = static_cast<std::uint8_t> (down ? (byte | bit) : (byte & ~bit));
    }

    x11keyboard::Keymap keys {};
};

/** Puts the fake keyboard in place of the system's for the scope's life. */
struct FakeKeyboardScope
{
    explicit FakeKeyboardScope (KeyboardStateSource& source) : previous (setKeyboardStateSource (&source)) {}
    ~FakeKeyboardScope() { setKeyboardStateSource (previous); }
    KeyboardStateSource* previous;
};
} // namespace tulo::test
