#pragma once

#include "PluginEditorKeysTestSupport.h"
#include "PluginEditorTestSupport.h"

#include "ui/face/FaceplateComponent.h"
#include "ui/face/FakeKeyboard.h"

namespace tulo::test
{
/** An editor whose keyboard the test holds: keys go down and up on a fake keymap, and the
    framework's events follow as they would. */
struct KeysFixture : EditorFixture
{
    KeysFixture() : EditorFixture() {}
    ~KeysFixture() { editor = nullptr; }

    tulo::FaceplateComponent& face() { return *view().getFaceplate(); }
    tulo::MasterControlComponent& master() { return *view().getMasterControl(); }
    PluginEditor& ed() { return *editor; }

    /** The key goes down: the key-state event, then the key press (with the key's code). */
    bool down (PhysicalKey key, juce::KeyPress press = {})
    {
        keyboard.press (key);
        ed().keyStateChanged (true);
        return ed().keyPressed (press.isValid() ? press : juce::KeyPress ('a'));
    }

    /** The key's auto-repeat: another press while it is held. */
    bool repeat (juce::KeyPress press = juce::KeyPress ('a')) { return ed().keyPressed (press); }

    void up (PhysicalKey key)
    {
        keyboard.release (key);
        ed().keyStateChanged (false);
    }

    void hook (PhysicalKey key, bool isDown) { ed().handleNativeKeyEvent (keyNumber (key), isDown); }

    FakeKeyboard keyboard;
    FakeKeyboardScope scope { keyboard };
    RecordingPads pads { face().getBottom().getPadGrid() };
};
} // namespace tulo::test
