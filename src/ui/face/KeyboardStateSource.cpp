#include "ui/face/KeyboardStateSource.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
class SystemKeyboardState final : public KeyboardStateSource
{
public:
    bool readKeymap (x11keyboard::Keymap& keys) override { return x11keyboard::readKeymap (keys); }

    // Only the server can tell the focus: a plug-in's editor lives inside the host's window, and
    // the framework's own flag stays set when a window of ours closes while it has the focus,
    // so keys typed into the program that takes it next would play our pads.
    bool hasKeyboardFocus() override { return x11keyboard::focusIsInTopLevelOf (ourWindows()); }

    unsigned long focusedWindow() override { return x11keyboard::focusedWindowAmong (ourWindows()); }

    unsigned long windowOf (const juce::Component& component) override
    {
        auto* peer = component.getPeer();
        return peer != nullptr ? reinterpret_cast<unsigned long> (peer->getNativeHandle()) : 0;
    }

    bool takeKeyChanges (std::vector<x11keyboard::KeyChange>& changes) override
    {
        return x11keyboard::takeKeyChanges (ourWindows(), changes);
    }

    void stopKeyChanges() override { x11keyboard::stopKeyChanges(); }

    bool readCapsLock (bool& locked) override { return x11keyboard::readCapsLock (locked); }

    void setCapsLock (bool locked) override { x11keyboard::setCapsLock (locked); }

private:
    const std::vector<unsigned long>& ourWindows()
    {
        windows.clear();
        for (int i = 0; i < juce::ComponentPeer::getNumPeers(); ++i)
            if (auto* peer = juce::ComponentPeer::getPeer (i))
                windows.push_back (reinterpret_cast<unsigned long> (peer->getNativeHandle()));
        return windows;
    }

    std::vector<unsigned long> windows;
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
