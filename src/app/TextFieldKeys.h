#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The keys a text field of the editor passes on to the face. While an editable field inside the
    area holds the keyboard, the views' shortcuts (Ctrl and a letter of the View menu) act as they
    do from the face, and Escape, once the field has done its own with it (a cell editor
    cancels), gives the keyboard back to the face, where the next Escape closes the panel as it
    does elsewhere. A field of a modal prompt keeps its keys: the prompt answers them.

    It listens to the keys of the field that holds the keyboard, ahead of the field itself. The
    framework tells the area only when the keyboard comes into it or leaves it, not when it
    moves inside: a click is heard once its component took the keyboard, and any other move
    when the desktop reports it. Message thread. */
class TextFieldKeys final : private juce::KeyListener, private juce::MouseListener, private juce::FocusChangeListener
{
public:
    struct Face
    {
        /** Acts on a view shortcut; true when the key was one. */
        std::function<bool (const juce::KeyPress&)> viewShortcut;
        /** Gives the face the keyboard. */
        std::function<void()> takeKeyboard;
        /** The face took the keyboard from a field on Escape. */
        std::function<void()> leftWithEscape;
    };

    TextFieldKeys (juce::Component& area, Face face);
    ~TextFieldKeys() override;

    /** The keyboard moved into, inside or out of the area. */
    void focusMoved();

    /** The field whose keys are watched; null when none. */
    juce::TextEditor* getWatchedField() const noexcept { return watched.getComponent(); }

private:
    bool keyPressed (const juce::KeyPress& key, juce::Component* origin) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void globalFocusChanged (juce::Component* focused) override;
    bool isRoutedField (const juce::Component* component) const;
    void watch (juce::TextEditor* field);

    juce::Component& area;
    Face face;
    juce::Component::SafePointer<juce::TextEditor> watched;

    JUCE_DECLARE_NON_COPYABLE (TextFieldKeys)
};
