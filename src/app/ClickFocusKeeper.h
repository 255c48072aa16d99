#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

/** Keeps the keyboard with the text field a click gave it to. When the window had lost the
    keyboard (another program's window or a prompt had it), the click's own focus request
    reaches the server before the window has handled the FocusIn that gives the keyboard back,
    and on that FocusIn the framework's window hands the keyboard to the component that had it
    when the window lost it, over the field the click chose. It tells neither the field nor, when
    that component lies inside the editor beside the field (the library panel, the machine view),
    the editor, so the keys typed next would play the face. This undoes that hand-back: from the
    click until the user moves the keyboard on purpose (another click, Tab, Enter or Escape in the
    field) or the window loses it again, whenever the keyboard is found on the component the
    window hands it back to, the field takes it back: when the editor or the window reports a
    focus change, when the desktop reports one, at the first key that reaches that component (the
    key then goes to the field, so the keys queued behind it keep their order) and at a hook key.
    Nothing here waits on the clock, so a busy message thread changes nothing. Message thread. */
class ClickFocusKeeper final : private juce::MouseListener, private juce::KeyListener, private juce::FocusChangeListener
{
public:
    /** Watches the clicks on the area and its children: a field that has the keyboard when a
        press or its release has been handled is the one chosen. */
    explicit ClickFocusKeeper (juce::Component& area);
    ~ClickFocusKeeper() override;

    /** A component's focus changed: when the window handed the keyboard back over the clicked
        field, the field gets it back; when the window lost the keyboard, or the user or the program
        moved it elsewhere, the field is left to itself. */
    void focusMoved (juce::Component::FocusChangeType cause);

    /** Gives the clicked field the keyboard back when the window handed it to another component;
        true when it did. For key events that do not pass through the components (the hook keys). */
    bool reclaimIfHandedBack();

    /** The keyboard leaves the field on purpose (a key the field passes on): the field is left to
        itself. */
    void letGo() { choose (nullptr); }

    /** The field a click chose and that keeps the keyboard for now; null when none. */
    juce::Component* getChosenField() const { return chosen.getComponent(); }

private:
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;
    bool isInArea (const juce::MouseEvent& event) const;
    /** In the field: Enter, Tab and Escape may move the keyboard on purpose, and from then on the
        field is left to itself. In the component the window hands the keyboard back to: a key
        that finds the keyboard there goes to the field instead. */
    bool keyPressed (const juce::KeyPress& key, juce::Component* origin) override;
    void globalFocusChanged (juce::Component* focused) override;
    bool isEditableField (const juce::Component* component) const;
    void choose (juce::Component* field);
    /** The component the field's window gives the keyboard to on its next FocusIn, as the
        framework's window chooses it: the one that had the keyboard when the window lost it, or
        the window itself. */
    static juce::Component* handBackTargetOf (juce::Component& field);

    juce::Component& area;
    juce::Component::SafePointer<juce::Component> chosen;
    /** Where keys that find the keyboard handed back arrive: the component the window hands it
        back to, and the modal component holding the field. */
    std::array<juce::Component::SafePointer<juce::Component>, 2> watched;
    bool reclaiming = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ClickFocusKeeper)
};
