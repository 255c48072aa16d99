#include "ui/face/KeyboardStateSource.h"

#include "ui/face/PhysicalKeys.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
class SystemKeyboardState final : public KeyboardStateSource
{
public:
    bool readKeymap (x11keyboard::Keymap& keys) override { return x11keyboard::readKeymap (keys); }

    bool hasKeyboardFocus() override
    {
        // Only the server can tell: a plug-in's editor lives inside the host's window, and the
        // framework's own flag stays set when a window of ours closes while it has the focus,
        // so keys typed into the program that takes it next would play our pads.
        std::vector<unsigned long> windows;
        for (int i = 0; i < juce::ComponentPeer::getNumPeers(); ++i)
            if (auto* peer = juce::ComponentPeer::getPeer (i))
                windows.push_back (reinterpret_cast<unsigned long> (peer->getNativeHandle()));

        return x11keyboard::focusIsInTopLevelOf (windows);
    }

    bool takeCapsLockChanges (std::vector<x11keyboard::CapsLockKeyChange>& changes) override
    {
        return x11keyboard::takeCapsLockKeyChanges (nativeKeyCodeForPhysicalKey (keyNumber (PhysicalKey::capsLock)), changes);
    }

    bool readCapsLock (bool& locked) override { return x11keyboard::readCapsLock (locked); }

    void setCapsLock (bool locked) override { x11keyboard::setCapsLock (locked); }
};

SystemKeyboardState& systemKeyboardState()
{
    static SystemKeyboardState state;
    return state;
}

KeyboardStateSource* replacement = nullptr;
} // namespace

bool KeyboardStateSource::isKeyCodeDown (const x11keyboard::Keymap& keys, int x11KeyCode)
{
    if (x11KeyCode <= 0 || x11KeyCode >= static_cast<int> (keys.size()) * 8)
        return false;
    return (keys[static_cast<size_t> (x11KeyCode / 8)] & (1u << (x11KeyCode % 8))) != 0;
}

KeyboardStateSource& keyboardStateSource()
{
    return replacement != nullptr ? *replacement : systemKeyboardState();
}

KeyboardStateSource* setKeyboardStateSource (KeyboardStateSource* source)
{
    auto* previous = replacement;
    replacement = source;
    return previous;
}
